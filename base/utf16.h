// Conversion between the process's wide characters (UTF-32 wchar_t) and UTF-16 code units, for the byte
// boundaries that count in UTF-16: characters above U+FFFF become surrogate pairs there.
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

// Wide characters that count UTF-16 code units decode to (a pair gives one character).
std::size_t WideLengthOfUtf16(const char16_t* units, std::size_t count);

// Decodes count UTF-16 code units into out (room for WideLengthOfUtf16 characters); returns the characters
// written. An unpaired surrogate is kept as it is.
std::size_t FromUtf16(const char16_t* units, std::size_t count, wchar_t* out);

// Reads unit i of a little-endian UTF-16 byte array.
inline char16_t Utf16LEUnit(const unsigned char* bytes, std::size_t i) {
    return char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}

} // namespace Qor
