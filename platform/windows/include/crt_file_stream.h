// The run time's file streams opened by wide file names: on Windows the C++ run time opens them itself, in text
// mode unless std::ios::binary is asked for.
#pragma once

#include <fstream>
#include <string>

namespace Win32Crt {

template <class Char> class CrtFileStream : public std::basic_ofstream<Char> {
public:
    CrtFileStream() = default;
    explicit CrtFileStream(const wchar_t* path, std::ios::openmode mode = std::ios::out) { open(path, mode); }
    void open(const wchar_t* path, std::ios::openmode mode = std::ios::out) {
        std::basic_ofstream<Char>::open(path, mode | std::ios::out);
    }
};

using WideFileStream = CrtFileStream<wchar_t>;
using FileStream = CrtFileStream<char>;

} // namespace Win32Crt
