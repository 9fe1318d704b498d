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

// The system's text of a Win32 error code, without its line break.
inline std::wstring SystemErrorText(DWORD error) {
    wchar_t buffer[512] = {};
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, buffer, 511,
                             nullptr);
    while (n > 0 && (buffer[n - 1] == L'\n' || buffer[n - 1] == L'\r' || buffer[n - 1] == L' '))
        buffer[--n] = 0;
    return n ? std::wstring(buffer) : L"error " + std::to_wstring(error);
}

// Writes `bytes` as the whole file at `path`: into a new file beside it, moved over the old one only when
// complete, so that a failed write keeps the file that was there. False with "cannot write PATH: reason" in
// `error`.
inline bool ReplaceFileBytes(const std::string& path, const std::string& bytes, std::wstring& error) {
    const std::wstring target = WideFromUtf8(path);
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD failure = ERROR_SUCCESS;
    for (unsigned attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt) + L".tmp";
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        failure = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        if (failure != ERROR_SUCCESS && failure != ERROR_FILE_EXISTS)
            break;
    }
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) || written != bytes.size() ||
            !FlushFileBuffers(file))
            failure = GetLastError();
        if (!CloseHandle(file) && failure == ERROR_SUCCESS)
            failure = GetLastError();
        if (failure == ERROR_SUCCESS &&
            !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            failure = GetLastError();
        if (failure != ERROR_SUCCESS)
            DeleteFileW(temporary.c_str());
    }
    if (failure == ERROR_SUCCESS)
        return true;
    error = L"cannot write " + target + L": " + SystemErrorText(failure);
    return false;
}

} // namespace Velmora
