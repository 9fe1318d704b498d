// UTF-8 encoding of one code point. Header-only so that the resource compiler, an executable of its own, writes
// UTF-8 the same way as the kernel parts.
#pragma once

#include <cstdint>
#include <string>

namespace Win32Impl {

// Surrogates and values above U+10FFFF are no characters: UTF-8 cannot carry them.
inline bool IsValidCodePoint(uint32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

// Appends c as UTF-8; an invalid code point is written as U+FFFD.
inline void AppendUtf8(std::string& out, uint32_t c) {
    if (!IsValidCodePoint(c))
        c = 0xFFFD;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace Win32Impl
