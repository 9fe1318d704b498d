#include "base/utf16.h"

namespace Qor {

namespace {
constexpr uint32_t kReplacement = 0xFFFD;

uint32_t CodePoint(wchar_t c) {
    const uint32_t v = uint32_t(c);
    return v > 0x10FFFF ? kReplacement : v;
}

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
} // namespace

std::size_t Utf16Length(const wchar_t* text, std::size_t count) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i)
        n += CodePoint(text[i]) > 0xFFFF ? 2 : 1;
    return n;
}

std::size_t ToUtf16(const wchar_t* text, std::size_t count, char16_t* out) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i) {
        uint32_t v = CodePoint(text[i]);
        if (v > 0xFFFF) {
            v -= 0x10000;
            out[n++] = char16_t(0xD800 + (v >> 10));
            out[n++] = char16_t(0xDC00 + (v & 0x3FF));
        } else {
            out[n++] = char16_t(v);
        }
    }
    return n;
}

std::size_t ToUtf16LE(const wchar_t* text, std::size_t count, unsigned char* out) {
    std::size_t bytes = 0;
    auto put = [&](uint32_t unit) {
        out[bytes++] = static_cast<unsigned char>(unit & 0xFF);
        out[bytes++] = static_cast<unsigned char>(unit >> 8);
    };
    for (std::size_t i = 0; i < count; ++i) {
        uint32_t v = CodePoint(text[i]);
        if (v > 0xFFFF) {
            v -= 0x10000;
            put(0xD800 + (v >> 10));
            put(0xDC00 + (v & 0x3FF));
        } else {
            put(v);
        }
    }
    return bytes;
}

std::size_t WideLengthOfUtf16(const char16_t* units, std::size_t count) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i, ++n)
        if (IsHigh(units[i]) && i + 1 < count && IsLow(units[i + 1]))
            ++i;
    return n;
}

std::size_t FromUtf16(const char16_t* units, std::size_t count, wchar_t* out) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t u = units[i];
        if (IsHigh(u) && i + 1 < count && IsLow(units[i + 1])) {
            out[n++] = wchar_t(0x10000 + ((uint32_t(u) - 0xD800) << 10) + (uint32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else {
            out[n++] = wchar_t(u);
        }
    }
    return n;
}

} // namespace Qor
