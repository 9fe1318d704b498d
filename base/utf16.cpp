#include "base/utf16.h"

namespace Qor {

std::size_t Utf16Length(const wchar_t* text, std::size_t count) { return BasicUtf16Length(text, count); }

std::size_t ToUtf16(const wchar_t* text, std::size_t count, char16_t* out) { return BasicToUtf16(text, count, out); }

std::size_t ToUtf16LE(const wchar_t* text, std::size_t count, unsigned char* out) {
    return BasicToUtf16LE(text, count, out);
}

std::size_t WideLengthOfUtf16(const char16_t* units, std::size_t count) {
    return BasicWideLengthOfUtf16<wchar_t>(units, count);
}

std::size_t FromUtf16(const char16_t* units, std::size_t count, wchar_t* out) {
    return BasicFromUtf16(units, count, out);
}

} // namespace Qor
