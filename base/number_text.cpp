#include "base/number_text.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <locale>
#include <string>
#include <vector>

#include "base/decimal_format.h"
#include "base/locale_info.h"

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == 0x00A0 || c == 0x202F; }

bool IsNumberRunChar(wchar_t c) {
    return (c >= L'0' && c <= L'9') || c == L'-' || c == L'+' || c == L'e' || c == L'E' || c == L'.' || c == L',' ||
           c == L';';
}

// The power of ten of the leading digit of a classic number text [digits] [. digits] [e [sign] digits] that holds
// a digit other than 0, exponent included: 2 for "123", -1 for "0.5", 1 for "0.25e2". The exponent saturates,
// since out-of-range numbers are told apart only by its sign.
long long DecimalMagnitude(const char* p, const char* end) {
    constexpr long long kCap = 1000000;
    // Integer digits from the first non-zero one raise it from -1; zeros of the fraction before it lower it.
    long long lead = -1;
    bool found = false;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        if (found || *p != '0') {
            found = true;
            ++lead;
        }
    }
    if (p < end && *p == '.') {
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p) {
            if (!found && *p == '0')
                --lead;
            else
                found = true;
        }
    }
    long long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+'))
            ++p;
        for (; p < end && *p >= '0' && *p <= '9'; ++p)
            exponent = std::min(kCap, exponent * 10 + (*p - '0'));
        if (negative)
            exponent = -exponent;
    }
    return lead + exponent;
}

// Reads the number at the start of an ASCII text in the classic form ([sign] digits [. digits] [e [sign]
// digits]); false when it holds no number. A value beyond the range of double gives +-infinity, one below it 0.
bool ReadClassicNumber(const std::string& text, double& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::size_t start = i;
    if (i < text.size() && text[i] == '-')
        return false; // from_chars would take a second sign
    double magnitude = 0;
    const auto result =
        std::from_chars(text.data() + start, text.data() + text.size(), magnitude, std::chars_format::general);
    if (result.ptr == text.data() + start)
        return false;
    if (result.ec == std::errc::result_out_of_range)
        magnitude = DecimalMagnitude(text.data() + start, result.ptr) >= 0 ? HUGE_VAL : 0.0;
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

std::wstring IntToWString(int value) {
    std::wstring text;
    long long v = value;
    const bool negative = v < 0;
    if (negative)
        v = -v;
    do {
        text.insert(text.begin(), wchar_t(L'0' + v % 10));
        v /= 10;
    } while (v);
    if (negative)
        text.insert(text.begin(), L'-');
    return text;
}

namespace {

// DoubleToWString's text of a finite value into out (room for DoubleTextRoom); its length.
std::size_t WriteFiniteDouble(wchar_t* out, double value, int precision, bool scientific) {
    // The user's decimal separator, as the installed global locale writes it; taken from LocaleInfo itself so
    // that the module's readers (ParseLocaleDouble, LocaleWtof) always agree with it.
    Qor::DecimalStyle style;
    style.point = LocaleInfo::Get().DecimalPoint();
    // p significant digits either way; a precision of 0 or less takes the stream default of 6.
    if (scientific)
        return Qor::FormatScientificTo(out, value, precision >= 1 ? precision - 1 : 6, style);
    return Qor::FormatGeneralTo(out, value, precision >= 1 ? precision : 6, style);
}

template <class Text> Text FormattedDouble(double value, int precision, bool scientific) {
    const std::size_t room = DoubleTextRoom(precision);
    wchar_t shortText[64];
    if (room <= sizeof shortText / sizeof shortText[0])
        return Text(shortText, int(WriteDoubleText(shortText, value, precision, scientific)));
    std::vector<wchar_t> text(room);
    return Text(text.data(), int(WriteDoubleText(text.data(), value, precision, scientific)));
}

} // namespace

std::size_t DoubleTextRoom(int precision) { return std::size_t(std::max(precision, 6)) + 17; }

std::size_t WriteDoubleText(wchar_t* out, double value, int precision, bool scientific) {
    const wchar_t* word = std::isnan(value)    ? L"NaN"
                          : !std::isinf(value) ? nullptr
                          : value < 0          ? L"-infinity"
                                               : L"infinity";
    if (!word)
        return WriteFiniteDouble(out, value, precision, scientific);
    const std::size_t n = std::wcslen(word);
    std::wmemcpy(out, word, n);
    return n;
}

std::wstring DoubleToWString(double value, int precision, bool scientific) {
    return FormattedDouble<std::wstring>(value, precision, scientific);
}

Qor::String DoubleToText(double value, int precision, bool scientific) {
    return FormattedDouble<Qor::String>(value, precision, scientific);
}

bool ParseLocaleDouble(const wchar_t* text, double& value) {
    value = 0;
    LocaleInfo::Get();
    if (!text)
        return false;
    // Blanks go first (digit groups typed with spaces), then the leading run of number characters.
    std::wstring run;
    for (const wchar_t* p = text; *p; ++p) {
        if (IsBlank(*p))
            continue;
        if (!IsNumberRunChar(*p))
            break;
        run += *p;
    }
    if (run.empty())
        return false;
    if (run.size() == 1 && (run[0] == L'e' || run[0] == L'E' || run[0] == L'-' || run[0] == L'+'))
        return false;
    int letters = 0;
    std::size_t lastSeparator = std::wstring::npos;
    for (std::size_t i = 0; i < run.size(); ++i) {
        if (run[i] == L'e' || run[i] == L'E')
            ++letters;
        if (run[i] == L'.' || run[i] == L',' || run[i] == L';')
            lastSeparator = i;
    }
    if (letters >= 2)
        return false;
    // The last separator is the decimal point; earlier ones (digit grouping) are dropped. Read in the classic
    // form, so that neither the C run time's locale nor the global locale can change the value.
    std::string classic;
    for (std::size_t i = 0; i < run.size(); ++i) {
        const wchar_t c = run[i];
        if (c == L'.' || c == L',' || c == L';') {
            if (i == lastSeparator)
                classic += '.';
            continue;
        }
        classic += char(c);
    }
    // A number beyond the range of double is no number a cell can hold.
    if (!ReadClassicNumber(classic, value) || std::isinf(value)) {
        value = 0;
        return false;
    }
    return true;
}

bool ParseLocaleDouble(const Qor::String& text, double& value) { return ParseLocaleDouble(text.c_str(), value); }

double LocaleWtof(const wchar_t* text) {
    if (!text)
        return 0;
    const wchar_t point = LocaleInfo::Get().DecimalPoint();
    const wchar_t* p = text;
    while (*p && std::iswspace(wint_t(*p)))
        ++p;
    std::string classic;
    if (*p == L'+' || *p == L'-')
        classic += char(*p++);
    bool seenPoint = false;
    for (; *p; ++p) {
        if (*p >= L'0' && *p <= L'9') {
            classic += char(*p);
        } else if (*p == point && !seenPoint) {
            classic += '.';
            seenPoint = true;
        } else {
            break;
        }
    }
    if (*p == L'e' || *p == L'E') {
        const wchar_t* q = p + 1;
        std::string exponent = "e";
        if (*q == L'+' || *q == L'-')
            exponent += char(*q++);
        const std::size_t signLength = exponent.size();
        while (*q >= L'0' && *q <= L'9')
            exponent += char(*q++);
        if (exponent.size() > signLength)
            classic += exponent;
    }
    double value = 0;
    return ReadClassicNumber(classic, value) ? value : 0;
}
