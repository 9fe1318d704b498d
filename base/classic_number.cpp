#include "base/classic_number.h"

#include <charconv>
#include <cwctype>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

double ClassicWcstod(const wchar_t* text, std::size_t* consumed) {
    if (consumed)
        *consumed = 0;
    if (!text)
        return 0;
    std::size_t at = 0;
    while (text[at] && std::iswspace(std::wint_t(text[at])))
        ++at;
    bool negative = false;
    if (text[at] == L'+' || text[at] == L'-')
        negative = text[at++] == L'-';
    // The characters a number can hold are plain ASCII; the first other one ends it.
    std::string narrow;
    for (std::size_t i = at; text[i] && text[i] < 0x80; ++i)
        narrow.push_back(char(text[i]));
    std::chars_format format = std::chars_format::general;
    std::size_t skipped = 0;
    if (narrow.size() > 2 && narrow[0] == '0' && (narrow[1] == 'x' || narrow[1] == 'X')) {
        format = std::chars_format::hex;
        skipped = 2;
    }
    double value = 0;
    const char* first = narrow.data() + skipped;
    const char* last = narrow.data() + narrow.size();
    std::from_chars_result result = std::from_chars(first, last, value, format);
    if (result.ptr == first) {
        if (skipped == 0)
            return 0; // no number: nothing is taken, as wcstod does
        // "0x" without hexadecimal digits: the "0" is the number.
        if (consumed)
            *consumed = at + 1;
        return negative ? -0.0 : 0.0;
    }
    if (result.ec == std::errc::result_out_of_range) {
        // Too large gives HUGE_VAL and too small 0, as wcstod does; the exponent's sign tells which.
        const std::string digits(first, result.ptr);
        const std::size_t e = digits.find_first_of(format == std::chars_format::hex ? "pP" : "eE");
        const bool tiny = e != std::string::npos && e + 1 < digits.size() && digits[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    if (consumed)
        *consumed = std::size_t(result.ptr - narrow.data()) + at;
    return negative ? -value : value;
}

std::wstring ClassicShortestText(double value) {
    std::wostringstream out;
    out.imbue(std::locale::classic());
    out << value; // precision 6 in the default notation: "%lg"
    return out.str();
}
