// Conversions between the process's wide characters (code points in wchar_t) and UTF-8 / UTF-16, shared by the
// kernel parts of the stand-in.
#pragma once

#include <string>

namespace Win32Impl {

// Invalid code points (surrogates, > U+10FFFF) become U+FFFD.
std::string WideToUtf8(const wchar_t* text, size_t length);
inline std::string WideToUtf8(const std::wstring& text) { return WideToUtf8(text.data(), text.size()); }
// Malformed sequences become U+FFFD, one per bad byte.
std::wstring Utf8ToWide(const char* text, size_t length);
inline std::wstring Utf8ToWide(const std::string& text) { return Utf8ToWide(text.data(), text.size()); }

// UTF-16 code units, surrogate pairs for characters above U+FFFF; unpaired surrogates become U+FFFD.
std::u16string WideToUtf16(const std::wstring& text);
std::wstring Utf16ToWide(const char16_t* text, size_t length);

// A path for the file system: UTF-8 of the wide path.
inline std::string FileSystemPath(const wchar_t* path) { return path ? WideToUtf8(path, wcslen(path)) : std::string(); }

} // namespace Win32Impl
