// Whole files as bytes and UTF-8 texts (paths, recordings) as wide texts, for the host's own file formats.
#pragma once

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

namespace Velmora {

// False when the file cannot be opened.
inline bool ReadFileBytes(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
    return true;
}

inline std::wstring WideFromUtf8(const std::string& text) {
    std::wstring out(text.size(), L'\0');
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), int(out.size()));
    out.resize(size_t(n > 0 ? n : 0));
    return out;
}

} // namespace Velmora
