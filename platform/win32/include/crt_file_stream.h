// What the Windows C++ run time gives a module for file output: file streams opened by wide file names, text
// mode's line ends, and the one-byte-per-character output of a wide file stream in the run time's "C" locale.
// Here glibc's "C" conversion fails on the first character above U+007F (and libstdc++ then throws from
// close()), and a std::filesystem::path made from a non-ASCII wide name throws: the module's exports open their
// files through here.
#pragma once

#include <cwchar>
#include <fstream>
#include <string>

#include "platform_api.h"

namespace Win32Crt {

PLATFORM_VISIBLE_BEGIN

// The name under which this machine's file system knows a wide file name (its UTF-8 bytes).
std::string FileSystemName(const wchar_t* path);

PLATFORM_VISIBLE_END

// The buffer of the run time's file streams. Opened without std::ios::binary (text mode) each line feed is
// written as carriage return and line feed, as the Windows run time does. A wide stream writes each character up
// to U+00FF as the one byte of that value, the conversion of the run time's "C" locale; a character above that is
// a conversion failure, which ends the output there (the stream goes bad, the characters before it are kept). A
// narrow stream writes its bytes as they are.
template <class Char> class CrtFileBuf : public std::basic_streambuf<Char> {
public:
    using int_type = typename std::basic_streambuf<Char>::int_type;
    using traits_type = typename std::basic_streambuf<Char>::traits_type;

    CrtFileBuf* open(const wchar_t* path, std::ios::openmode mode) {
        text_ = !(mode & std::ios::binary);
        return file_.open(FileSystemName(path), mode | std::ios::out | std::ios::binary) ? this : nullptr;
    }
    bool is_open() const { return file_.is_open(); }
    CrtFileBuf* close() { return file_.close() ? this : nullptr; }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        Char ch = traits_type::to_char_type(c);
        unsigned long code = static_cast<unsigned long>(ch);
        if constexpr (sizeof(Char) == 1)
            code &= 0xFF;
        if (code > 0xFF)
            return traits_type::eof();
        if (text_ && code == '\n' && !Put('\r'))
            return traits_type::eof();
        return Put(static_cast<char>(static_cast<unsigned char>(code))) ? c : traits_type::eof();
    }
    std::streamsize xsputn(const Char* s, std::streamsize n) override {
        std::streamsize done = 0;
        while (done < n && !traits_type::eq_int_type(overflow(traits_type::to_int_type(s[done])), traits_type::eof()))
            ++done;
        return done;
    }
    int sync() override { return file_.pubsync(); }

private:
    bool Put(char byte) {
        return !std::filebuf::traits_type::eq_int_type(file_.sputc(byte), std::filebuf::traits_type::eof());
    }

    std::filebuf file_;
    bool text_ = true;
};

// A file stream opened by a wide name, as the Windows run time's wide-name overloads do (the file is created or
// truncated unless std::ios::app or std::ios::in asks otherwise). It formats with the global locale of the
// moment it was made (the module's, with its own facets). Failures stay in the stream's state: nothing throws.
template <class Char> class CrtFileStream : public std::basic_ostream<Char> {
public:
    using openmode = std::ios::openmode;

    CrtFileStream() : std::basic_ostream<Char>(&buf_) {}
    explicit CrtFileStream(const wchar_t* path, openmode mode = std::ios::out) : CrtFileStream() { open(path, mode); }

    void open(const wchar_t* path, openmode mode = std::ios::out) {
        if (buf_.open(path, mode))
            this->clear();
        else
            this->setstate(std::ios::failbit);
    }
    bool is_open() const { return buf_.is_open(); }
    void close() {
        if (!buf_.close())
            this->setstate(std::ios::failbit);
    }

private:
    CrtFileBuf<Char> buf_;
};

using WideFileStream = CrtFileStream<wchar_t>;
using FileStream = CrtFileStream<char>;

} // namespace Win32Crt
