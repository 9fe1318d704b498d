// Whole files as bytes and UTF-8 texts (paths, recordings) as wide texts, for the host's own file formats.
#pragma once

#include <windows.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <string>

namespace Velmora {

// Opens the file at its start and tells its size; false (errno tells why) when it cannot be opened or measured.
inline bool OpenMeasured(const std::string& path, std::ifstream& in, std::streamoff& size) {
    errno = 0;
    in.open(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    size = in.tellg();
    if (size < 0)
        return false;
    in.seekg(0);
    return true;
}

// False when the file cannot be opened or read (errno tells why). Read in one go into a string of the file's size,
// so that a large file is held once.
inline bool ReadFileBytes(const std::string& path, std::string& bytes) {
    std::ifstream in;
    std::streamoff size = 0;
    if (!OpenMeasured(path, in, size))
        return false;
    std::string all;
    all.resize(size_t(size));
    if (size > 0 && !in.read(all.data(), size))
        return false;
    bytes = std::move(all);
    return true;
}

// A whole file in one block that nothing fills before the read does: for a file that is only parsed (a document
// file), a pass over memory fewer than a string of its size, which starts zeroed.
class FileBlock {
public:
    const char* data() const { return bytes_.get(); }
    size_t size() const { return size_; }
    const char& operator[](size_t i) const { return bytes_[i]; }

private:
    friend bool ReadFileBlock(const std::string& path, FileBlock& block);
    std::unique_ptr<char[]> bytes_;
    size_t size_ = 0;
};

// False when the file cannot be opened or read (errno tells why).
inline bool ReadFileBlock(const std::string& path, FileBlock& block) {
    std::ifstream in;
    std::streamoff size = 0;
    if (!OpenMeasured(path, in, size))
        return false;
    std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(size_t(size) + 1);
    if (size > 0 && !in.read(bytes.get(), size))
        return false;
    block.bytes_ = std::move(bytes);
    block.size_ = size_t(size);
    return true;
}

inline std::wstring WideFromUtf8(const std::string& text) {
    std::wstring out(text.size(), L'\0');
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), int(out.size()));
    out.resize(size_t(n > 0 ? n : 0));
    return out;
}

// The system's text of a Win32 error code, without its line break.
inline std::wstring SystemErrorText(DWORD error) {
    wchar_t buffer[512] = {};
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, buffer, 511,
                             nullptr);
    while (n > 0 && (buffer[n - 1] == L'\n' || buffer[n - 1] == L'\r' || buffer[n - 1] == L' '))
        buffer[--n] = 0;
    return n ? std::wstring(buffer) : L"error " + std::to_wstring(error);
}

} // namespace Velmora
