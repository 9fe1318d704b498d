#include "base/decimal_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace Qor {

namespace {

// The exact decimal expansion of |v| (a double has at most 767 significant decimal digits): its digits, the
// first standing for 10^exponent.
struct ExactDecimal {
    std::string digits;
    int exponent = 0;

    // The digit standing for 10^power ('0' outside the digits held).
    char DigitFor(int power) const {
        const long index = long(exponent) - power;
        return index >= 0 && index < long(digits.size()) ? digits[std::size_t(index)] : '0';
    }
};

constexpr int kAllDigits = 770;

ExactDecimal ExpandWith(double v, int precision) {
    char buffer[800];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v), std::chars_format::scientific, precision);
    ExactDecimal exact;
    const char* e = std::find(buffer, result.ptr, 'e');
    for (const char* p = buffer; p < e; ++p)
        if (*p != '.')
            exact.digits += *p;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), result.ptr, exact.exponent);
    if (v == 0)
        exact.exponent = 0;
    return exact;
}

// Digits enough to round |v| to `keep` significant digits exactly as the full expansion would: 20 guard digits
// decide every case but a "5" followed by zeros only, which may be a true tie or a rounded-up tail; that case
// takes all the digits.
ExactDecimal Expand(double v, int keep = kAllDigits) {
    if (keep + 20 >= kAllDigits)
        return ExpandWith(v, kAllDigits);
    ExactDecimal d = ExpandWith(v, keep + 20);
    const std::size_t k = std::size_t(keep);
    if (d.digits.size() > k && d.digits[k] == '5' && d.digits.find_first_not_of('0', k + 1) == std::string::npos)
        return ExpandWith(v, kAllDigits);
    return d;
}

// Keeps n >= 1 significant digits. Rounding rule: the exact binary value is rounded to nearest, and a tie -
// which only an exactly representable half such as 0.125 can produce - goes away from zero (0.125 at 2 digits
// gives 0.13, 2.5 at 1 digit gives 3). That is the school rule that users check table values against, and
// the rule of the run time whose texts the module's documents already hold; values that only look like halves
// in decimal round by their true value (2.675 is 2.67499999... and gives 2.67).
void RoundTo(ExactDecimal& d, int n) {
    const bool up = std::size_t(n) < d.digits.size() && d.digits[std::size_t(n)] >= '5';
    d.digits.resize(std::size_t(n), '0');
    if (!up)
        return;
    int i = n - 1;
    for (; i >= 0 && d.digits[std::size_t(i)] == '9'; --i)
        d.digits[std::size_t(i)] = '0';
    if (i >= 0) {
        ++d.digits[std::size_t(i)];
    } else {
        d.digits.insert(d.digits.begin(), '1'); // 9.99 -> 10.0: one more digit in front
        d.digits.pop_back();
        ++d.exponent;
    }
}

void AppendExponent(std::wstring& out, int exponent, bool upperCase) {
    // At least three exponent digits, as the run time writes them ("e+003", "e-007").
    out += upperCase ? L'E' : L'e';
    out += exponent < 0 ? L'-' : L'+';
    const std::wstring digits = std::to_wstring(std::abs(exponent));
    out.append(digits.size() < 3 ? 3 - digits.size() : 0, L'0');
    out += digits;
}

std::wstring Sign(double value) { return std::signbit(value) ? L"-" : L""; }

} // namespace

std::wstring FormatScientific(double value, int after, const DecimalStyle& style) {
    after = std::max(after, 0);
    std::wstring out = Sign(value);
    ExactDecimal d = Expand(value, after + 1);
    RoundTo(d, after + 1);
    out += wchar_t(d.digits[0]);
    if (after > 0 || style.showPoint)
        out += style.point;
    for (int i = 1; i <= after; ++i)
        out += wchar_t(d.digits[std::size_t(i)]);
    AppendExponent(out, d.exponent, style.upperCase);
    return out;
}

std::wstring FormatGeneral(double value, int significant, const DecimalStyle& style) {
    const int p = std::max(significant, 1);
    std::wstring out = Sign(value);
    ExactDecimal d = Expand(value, p);
    RoundTo(d, p);
    const int x = d.exponent;
    std::wstring whole, fraction;
    const bool scientific = x < -4 || x >= p;
    if (scientific) {
        whole = wchar_t(d.digits[0]);
        for (int i = 1; i < p; ++i)
            fraction += wchar_t(d.digits[std::size_t(i)]);
    } else {
        for (int power = std::max(x, 0); power >= 0; --power)
            whole += wchar_t(d.DigitFor(power));
        for (int power = -1; power >= x - p + 1; --power)
            fraction += wchar_t(d.DigitFor(power));
    }
    if (!style.showPoint)
        while (!fraction.empty() && fraction.back() == L'0')
            fraction.pop_back();
    out += whole;
    if (!fraction.empty() || style.showPoint)
        out += style.point + fraction;
    if (scientific)
        AppendExponent(out, x, style.upperCase);
    return out;
}

std::wstring FormatFixed(double value, int after, const DecimalStyle& style) {
    after = std::max(after, 0);
    std::wstring out = Sign(value);
    ExactDecimal d = Expand(value);
    // Significant digits that reach down to 10^-after.
    const long keep = long(d.exponent) + 1 + after;
    if (keep <= 0) {
        // Below the last place shown: 0, or one unit of the last place when at least half of it.
        const bool up = keep == 0 && value != 0 && d.digits[0] >= '5';
        d.digits.assign(1, up ? '1' : '0');
        d.exponent = up ? -after : 0;
    } else {
        RoundTo(d, int(keep));
    }
    for (int power = std::max(d.exponent, 0); power >= 0; --power)
        out += wchar_t(d.DigitFor(power));
    if (after > 0 || style.showPoint)
        out += style.point;
    for (int power = -1; power >= -after; --power)
        out += wchar_t(d.DigitFor(power));
    return out;
}

} // namespace Qor
