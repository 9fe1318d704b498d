// Whole files as bytes and UTF-8 texts (paths, recordings) as wide texts, for the host's own file formats.
#pragma once

#include <windows.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace Velmora {

// False when the file cannot be opened or read (errno tells why). Read in one go into a string of the file's size,
// so that a large file is held once.
inline bool ReadFileBytes(const std::string& path, std::string& bytes) {
    errno = 0;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    if (size < 0)
        return false;
    in.seekg(0);
    std::string all;
    all.resize(size_t(size));
    if (size > 0 && !in.read(all.data(), size))
        return false;
    bytes = std::move(all);
    return true;
}

inline std::wstring WideFromUtf8(const std::string& text) {
    std::wstring out(text.size(), L'\0');
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), int(out.size()));
    out.resize(size_t(n > 0 ? n : 0));
    return out;
}

} // namespace Velmora
