// Code pages: Windows-1252 (the ANSI code page), ISO 8859-1 and UTF-8, and the UTF conversions shared by the
// kernel parts.
#include <algorithm>
#include <cstring>
#include <string>

#include "utf8_encode.h"
#include "wide_utf8.h"
#include "winbase.h"
#include "winnls.h"

namespace {

using Win32Impl::AppendUtf8;
using Win32Impl::IsValidCodePoint;

// Stands in for malformed UTF-8 sequences, for values IsValidCodePoint rejects and for unpaired
// surrogates.
constexpr wchar_t kReplacement = 0xFFFD;

// 0x80..0x9F of Windows-1252. The five bytes the code page leaves undefined map to the C1 control of the same
// value, as Windows does, so every byte round-trips.
constexpr wchar_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only 0x80..0x9F goes through the table: 0x80 gives 0x20AC, while 0xE9 stays 0xE9 because the
// code page agrees with Latin-1 there.
wchar_t Cp1252ToWide(unsigned char b) { return (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : wchar_t(b); }

// -1 when the code page has no byte for the character.
int WideToCp1252(wchar_t c) {
    // 0x80..0x9F is left out on purpose, as those values have to be looked up. 0x81 is in the
    // table and gives 0x81, but 0x85 is not, since byte 0x85 means 0x2026, so it ends as -1.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    // The index is the offset from 0x80: 0x2122 sits at index 25 and gives byte 0x99.
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c)
            return 0x80 + i;
    return -1;
}

// Decodes UTF-8; `bad` is set when a malformed sequence was replaced.
std::wstring DecodeUtf8(const unsigned char* s, size_t n, bool& bad) {
    std::wstring out;
    // Each byte yields at most one wide character, so n is an upper bound.
    out.reserve(n);
    bad = false;
    size_t i = 0;
    while (i < n) {
        unsigned char b = s[i];
        if (b < 0x80) {
            out += wchar_t(b);
            ++i;
            continue;
        }
        int extra = 0;
        // `min` is the smallest value that needs this sequence length; anything below it is an
        // overlong form.
        uint32_t c = 0, min = 0;
        if ((b & 0xE0) == 0xC0) {
            extra = 1, c = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, c = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, c = b & 0x07, min = 0x10000;
        } else {
            // A stray continuation byte or an impossible lead byte costs one replacement, and
            // decoding resumes at the very next byte.
            out += kReplacement;
            bad = true;
            ++i;
            continue;
        }
        size_t j = 1;
        // Stops at the end of the input or at the first byte that is not a continuation byte,
        // leaving that byte for the outer loop. For E2 82 AC, c goes 0x2, 0x82, 0x20AC.
        for (; j <= size_t(extra) && i + j < n && (s[i + j] & 0xC0) == 0x80; ++j)
            c = (c << 6) | (s[i + j] & 0x3F);
        // E2 82 41 stops with j = 2 and gives one replacement, then 'A'. C0 80 is complete, but
        // its value 0 is below 0x80, so both bytes become one replacement.
        if (j != size_t(extra) + 1 || c < min || !IsValidCodePoint(c)) {
            // A truncated or overlong sequence: replace its lead byte and resume after the continuation bytes
            // that were read.
            out += kReplacement;
            bad = true;
            i += (j == size_t(extra) + 1) ? j : std::max<size_t>(1, j);
            continue;
        }
        // One wide character holds the whole code point, so the code counts on a wchar_t wider
        // than 16 bits.
        out += wchar_t(c);
        i += j;
    }
    return out;
}

enum class CodePage { Windows1252, Latin1, Utf8, Unsupported };

// The system and thread ANSI pages are both fixed to Windows-1252, in step with GetACP.
CodePage Resolve(UINT codePage) {
    switch (codePage) {
    case CP_ACP:
    case CP_THREAD_ACP:
    case 1252:
        return CodePage::Windows1252;
    case 28591:
        return CodePage::Latin1;
    case CP_UTF8:
        return CodePage::Utf8;
    default:
        return CodePage::Unsupported;
    }
}

// Gives the converters' failure result, so a check can set the error and return in one statement.
int Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

} // namespace

namespace Win32Impl {

std::string WideToUtf8(const wchar_t* text, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
        AppendUtf8(out, uint32_t(text[i]));
    return out;
}

std::wstring Utf8ToWide(const char* text, size_t length) {
    // The flag is dropped: malformed input shows up only as replacement characters in the result.
    bool bad;
    return DecodeUtf8(reinterpret_cast<const unsigned char*>(text), length, bad);
}

std::u16string WideToUtf16(const std::wstring& text) {
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        uint32_t c = uint32_t(wc);
        // Must come before the split below, whose arithmetic holds only for values up to 0x10FFFF.
        if (!IsValidCodePoint(c))
            c = kReplacement;
        if (c >= 0x10000) {
            // 0x1F600 becomes 0xF600 here; its upper bits 0x3D give 0xD83D and its low ten bits
            // 0x200 give 0xDE00.
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

std::wstring Utf16ToWide(const char16_t* text, size_t length) {
    std::wstring out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char16_t u = text[i];
        // The bounds test comes before text[i + 1] is read, so a high surrogate at the end of the
        // input falls through to the replacement.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            out += wchar_t(0x10000 + ((uint32_t(u) - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00));
            // Skips the low surrogate just used. An unpaired surrogate does not skip, so the unit
            // after it is still decoded by itself.
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            out += kReplacement;
        } else {
            out += wchar_t(u);
        }
    }
    return out;
}

} // namespace Win32Impl

UINT GetACP() { return 1252; }
UINT GetOEMCP() { return 437; }

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceBytes, LPWSTR dest, int destChars) {
    CodePage cp = Resolve(codePage);
    // A length of 0 is an error, not an empty result; -1 is the one negative length accepted.
    if (cp == CodePage::Unsupported || !source || sourceBytes == 0 || sourceBytes < -1 || destChars < 0 ||
        (destChars > 0 && !dest))
        return Fail(ERROR_INVALID_PARAMETER);
    // With -1 the terminator is converted and counted, so "A" gives 2. With an explicit length no
    // terminator is added.
    size_t n = sourceBytes == -1 ? std::strlen(source) + 1 : size_t(sourceBytes);
    const auto* bytes = reinterpret_cast<const unsigned char*>(source);

    std::wstring wide;
    if (cp == CodePage::Utf8) {
        bool bad;
        wide = DecodeUtf8(bytes, n, bad);
        // Without the flag, malformed input still succeeds, with replacement characters.
        if (bad && (flags & MB_ERR_INVALID_CHARS))
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
    } else {
        wide.resize(n);
        for (size_t i = 0; i < n; ++i)
            wide[i] = cp == CodePage::Latin1 ? wchar_t(bytes[i]) : Cp1252ToWide(bytes[i]);
    }
    // A destination size of 0 asks for the needed size. It comes after the conversion, so invalid
    // input fails a size query too.
    if (destChars == 0)
        return int(wide.size());
    // Checked before the copy, so a buffer that is too small is left untouched.
    if (wide.size() > size_t(destChars))
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(dest, wide.data(), wide.size() * sizeof(wchar_t));
    return int(wide.size());
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceChars, LPSTR dest, int destBytes,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar) {
    CodePage cp = Resolve(codePage);
    if (cp == CodePage::Unsupported || !source || sourceChars == 0 || sourceChars < -1 || destBytes < 0 ||
        (destBytes > 0 && !dest))
        return Fail(ERROR_INVALID_PARAMETER);
    // UTF-8 has no default character, as on Windows.
    if (cp == CodePage::Utf8 && (defaultChar || usedDefaultChar))
        return Fail(ERROR_INVALID_PARAMETER);
    size_t n = sourceChars == -1 ? wcslen(source) + 1 : size_t(sourceChars);

    std::string bytes;
    bool usedDefault = false;
    if (cp == CodePage::Utf8) {
        for (size_t i = 0; i < n; ++i) {
            // Strict mode fails at the first invalid value, before anything reaches the caller's
            // buffer.
            if (!IsValidCodePoint(uint32_t(source[i])) && (flags & WC_ERR_INVALID_CHARS))
                return Fail(ERROR_NO_UNICODE_TRANSLATION);
            AppendUtf8(bytes, uint32_t(source[i]));
        }
    } else {
        // Only the first byte of the caller's default string is used.
        char fallback = defaultChar ? defaultChar[0] : '?';
        bytes.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            // The euro sign 0x20AC shows the difference: it is above 0xFF, so Latin-1 gives -1 and
            // the fallback, while Windows-1252 gives 0x80.
            int b =
                cp == CodePage::Latin1 ? (uint32_t(source[i]) <= 0xFF ? int(source[i]) : -1) : WideToCp1252(source[i]);
            if (b < 0) {
                bytes += fallback;
                usedDefault = true;
            } else {
                bytes += char(b);
            }
        }
    }
    // Set ahead of the size checks, so a size query or a buffer that is too small still reports
    // whether a default was used.
    if (usedDefaultChar)
        *usedDefaultChar = usedDefault ? TRUE : FALSE;
    if (destBytes == 0)
        return int(bytes.size());
    if (bytes.size() > size_t(destBytes))
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(dest, bytes.data(), bytes.size());
    return int(bytes.size());
}
