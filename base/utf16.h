// Conversion between the process's wide characters and UTF-16 code units, for the byte boundaries that count in
// UTF-16. Where wchar_t is 32 bits (Linux) a wide character is a code point and characters above U+FFFF become
// surrogate pairs at the boundary; where it is 16 bits (Windows) wide text already is UTF-16 and pairs pass
// through as two units. The templates take the wide type so that both widths are exercised on either target.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Qor {

// UTF-16 code units needed for count wide characters.
std::size_t Utf16Length(const wchar_t* text, std::size_t count);

// Writes count wide characters as UTF-16 code units into out (room for Utf16Length units); returns the units
// written. Lone surrogate values pass through unchanged; values beyond U+10FFFF become U+FFFD.
std::size_t ToUtf16(const wchar_t* text, std::size_t count, char16_t* out);

// Same, as little-endian bytes (2 per unit) into out; returns the bytes written.
std::size_t ToUtf16LE(const wchar_t* text, std::size_t count, unsigned char* out);

// Wide characters that count UTF-16 code units decode to (a pair gives one character where wchar_t holds a code
// point, two where it is itself a UTF-16 unit).
std::size_t WideLengthOfUtf16(const char16_t* units, std::size_t count);

// Decodes count UTF-16 code units into out (room for WideLengthOfUtf16 characters); returns the characters
// written. An unpaired surrogate is kept as it is.
std::size_t FromUtf16(const char16_t* units, std::size_t count, wchar_t* out);

// Reads unit i of a little-endian UTF-16 byte array.
inline char16_t Utf16LEUnit(const unsigned char* bytes, std::size_t i) {
    return char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}

namespace Utf16Detail {
inline bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// A wide character as a code point; a 16-bit wide character is one UTF-16 unit and is never split.
template <class Wide> uint32_t CodePoint(Wide c) {
    const uint32_t v = uint32_t(c);
    return v > 0x10FFFF ? 0xFFFD : v;
}

// Calls put for each UTF-16 unit of count wide characters.
template <class Wide, class Put> void EachUnit(const Wide* text, std::size_t count, Put put) {
    for (std::size_t i = 0; i < count; ++i) {
        uint32_t v = CodePoint(text[i]);
        if (v > 0xFFFF) {
            v -= 0x10000;
            put(char16_t(0xD800 + (v >> 10)));
            put(char16_t(0xDC00 + (v & 0x3FF)));
        } else {
            put(char16_t(v));
        }
    }
}

// Whether a wide character can hold a whole code point beyond the basic plane.
template <class Wide> constexpr bool kWideHoldsCodePoint = sizeof(Wide) >= 4;
} // namespace Utf16Detail

template <class Wide> std::size_t BasicUtf16Length(const Wide* text, std::size_t count) {
    std::size_t n = 0;
    Utf16Detail::EachUnit(text, count, [&](char16_t) { ++n; });
    return n;
}

template <class Wide> std::size_t BasicToUtf16(const Wide* text, std::size_t count, char16_t* out) {
    std::size_t n = 0;
    Utf16Detail::EachUnit(text, count, [&](char16_t u) { out[n++] = u; });
    return n;
}

template <class Wide> std::size_t BasicToUtf16LE(const Wide* text, std::size_t count, unsigned char* out) {
    std::size_t bytes = 0;
    Utf16Detail::EachUnit(text, count, [&](char16_t u) {
        out[bytes++] = static_cast<unsigned char>(u & 0xFF);
        out[bytes++] = static_cast<unsigned char>(u >> 8);
    });
    return bytes;
}

template <class Wide> std::size_t BasicWideLengthOfUtf16(const char16_t* units, std::size_t count) {
    if constexpr (!Utf16Detail::kWideHoldsCodePoint<Wide>) {
        return count;
    } else {
        std::size_t n = 0;
        for (std::size_t i = 0; i < count; ++i, ++n)
            if (Utf16Detail::IsHigh(units[i]) && i + 1 < count && Utf16Detail::IsLow(units[i + 1]))
                ++i;
        return n;
    }
}

template <class Wide> std::size_t BasicFromUtf16(const char16_t* units, std::size_t count, Wide* out) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t u = units[i];
        if constexpr (Utf16Detail::kWideHoldsCodePoint<Wide>) {
            if (Utf16Detail::IsHigh(u) && i + 1 < count && Utf16Detail::IsLow(units[i + 1])) {
                out[n++] = Wide(0x10000 + ((uint32_t(u) - 0xD800) << 10) + (uint32_t(units[i + 1]) - 0xDC00));
                ++i;
                continue;
            }
        }
        out[n++] = Wide(u);
    }
    return n;
}

} // namespace Qor
