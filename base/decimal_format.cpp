#include "base/decimal_format.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Qor {

namespace {

constexpr int kAllDigits = 770;

// Decimal digits of |v| (a double has at most 767 significant decimal digits), the first standing for
// 10^exponent. Held in place: the texts of a large table are made one after another, and an allocation per
// text cost more than the digits themselves.
struct Digits {
    char digit[kAllDigits + 32];
    int count = 0;
    int exponent = 0;

    // The digit standing for 10^power ('0' outside the digits held).
    char DigitFor(int power) const { return DigitAt(long(exponent) - power); }
    // The i-th digit ('0' behind the digits held).
    char DigitAt(long i) const { return i >= 0 && i < long(count) ? digit[i] : '0'; }
};

// Reads the digits and exponent of to_chars' scientific form ("d.ddde+xx").
void TakeScientific(const char* begin, const char* end, double v, Digits& d) {
    const char* e = std::find(begin, end, 'e');
    d.count = 0;
    for (const char* p = begin; p < e; ++p)
        if (*p != '.')
            d.digit[d.count++] = *p;
    d.exponent = 0;
    if (e < end)
        std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, d.exponent);
    if (v == 0)
        d.exponent = 0;
}

void ExpandWith(double v, int precision, Digits& d) {
    char buffer[kAllDigits + 32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v), std::chars_format::scientific, precision);
    TakeScientific(buffer, result.ptr, v, d);
}

// The shortest digits that read back as |v|. For a normal double and up to 14 kept digits they round exactly as
// the full expansion does: they lie within half a unit in the last place of |v|, much closer than half a step of
// 14 or 15 significant digits, and being the shortest and nearest such digits, no rounding boundary of `keep`
// digits can lie between them and |v| unless they are that boundary itself (a "5" right after the kept digits
// and nothing behind it), which the full expansion has to decide.
bool ExpandShortest(double v, int keep, Digits& d) {
    if (keep > 14 || !(std::fabs(v) >= DBL_MIN) || std::isinf(v))
        return false;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v), std::chars_format::scientific);
    TakeScientific(buffer, result.ptr, v, d);
    return !(d.count == keep + 1 && d.digit[keep] == '5');
}

#ifdef __SIZEOF_INT128__
using Wide = unsigned __int128;

constexpr int kMostExactDigits = 17;

struct PowersOfTen {
    Wide power[39]; // 10^38 is the largest in 128 bits
    constexpr PowersOfTen() : power() {
        power[0] = 1;
        for (int n = 1; n < 39; ++n)
            power[n] = power[n - 1] * 10;
    }
};
constexpr PowersOfTen kPowersOfTen;

// "00" to "99".
struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text() {
        for (int n = 0; n < 100; ++n) {
            text[2 * n] = char('0' + n / 10);
            text[2 * n + 1] = char('0' + n % 10);
        }
    }
};
constexpr DigitPairs kDigitPairs;

// 10^n for 0 <= n <= 38.
Wide PowerOfTen(int n) { return kPowersOfTen.power[n]; }

// |v| rounded to `keep` significant digits, ties away from zero, in integer arithmetic: |v| is m * 2^e exactly,
// so |v| * 10^s is the fraction m * 10^s / 2^-e (or m * 2^e / 10^-s), whose quotient and remainder decide the
// rounding without any decimal expansion. For normal values whose fraction fits 128 bits - every magnitude a
// table or a fit shows - and up to 17 digits; false, with d untouched, otherwise.
bool ExpandExact(double v, int keep, Digits& d) {
    if (keep > kMostExactDigits)
        return false;
    unsigned long long bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int field = int((bits >> 52) & 0x7FF);
    if (field == 0 || field == 0x7FF)
        return false; // zero, subnormal or not finite
    const Wide m = (bits & ((1ull << 52) - 1)) | (1ull << 52);
    const int e = field - 1075; // |v| = m * 2^e, 2^52 <= m < 2^53
    // floor(log10 2^k) for |v| in [2^k, 2^(k+1)) (78913 / 2^18 gives it exactly for every normal k): the
    // exponent of |v| or one less.
    int exponent = int(((long long)(field - 1023) * 78913) >> 18);
    const Wide top = PowerOfTen(keep), bottom = PowerOfTen(keep - 1); // keep digits lie in [bottom, top)
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int s = keep - 1 - exponent;
        if (s > 22 || s < -38)
            return false; // 10^s * m would not fit; 10^38 is the largest power in 128 bits
        // |v| * 10^s = numerator / denominator, or numerator / 2^shift.
        Wide numerator = s >= 0 ? m * PowerOfTen(s) : m; // below 2^53 * 10^22 < 2^127
        Wide denominator = s >= 0 ? 1 : PowerOfTen(-s);
        int shift = 0;
        if (e >= 0) {
            if (e > 126 || (numerator >> (127 - e)) != 0)
                return false;
            numerator <<= e;
        } else if (denominator == 1) {
            if (-e > 126)
                return false;
            shift = -e;
        } else {
            if (-e > 126 || (denominator >> (127 + e)) != 0)
                return false;
            denominator <<= -e;
        }
        Wide quotient, remainder, half;
        if (shift > 0) {
            quotient = numerator >> shift;
            remainder = numerator & ((Wide(1) << shift) - 1);
            half = Wide(1) << (shift - 1);
        } else {
            quotient = numerator / denominator;
            remainder = numerator % denominator;
            half = denominator - remainder; // remainder >= half: 2 * remainder >= denominator
        }
        // Before rounding the quotient has keep digits exactly when the exponent is right.
        if (quotient >= top) {
            ++exponent;
            continue;
        }
        if (remainder >= half)
            ++quotient;
        if (quotient == top) {
            quotient = bottom; // 9.995 to 3 digits: 10.0
            ++exponent;
        }
        // Two digits a division, from the last.
        unsigned long long q = (unsigned long long)quotient;
        int i = keep;
        for (; i >= 2; i -= 2, q /= 100) {
            const unsigned pair = unsigned(q % 100);
            d.digit[i - 2] = kDigitPairs.text[2 * pair];
            d.digit[i - 1] = kDigitPairs.text[2 * pair + 1];
        }
        if (i == 1)
            d.digit[0] = char('0' + q);
        d.count = keep;
        d.exponent = exponent;
        return true;
    }
    return false;
}
#else
bool ExpandExact(double, int, Digits&) { return false; }
#endif

// Digits enough to round |v| to `keep` significant digits exactly as the full expansion would: 20 guard digits
// decide every case but a "5" followed by zeros only, which may be a true tie or a rounded-up tail; that case
// takes all the digits.
void Expand(double v, Digits& d, int keep = kAllDigits) {
    if (keep + 20 >= kAllDigits) {
        ExpandWith(v, kAllDigits, d);
        return;
    }
    if (ExpandExact(v, keep, d) || ExpandShortest(v, keep, d))
        return;
    ExpandWith(v, keep + 20, d);
    if (d.count > keep && d.digit[keep] == '5' &&
        std::all_of(d.digit + keep + 1, d.digit + d.count, [](char c) { return c == '0'; }))
        ExpandWith(v, kAllDigits, d);
}

// Keeps n >= 1 significant digits. Rounding rule: the exact binary value is rounded to nearest, and a tie -
// which only an exactly representable half such as 0.125 can produce - goes away from zero (0.125 at 2 digits
// gives 0.13, 2.5 at 1 digit gives 3). That is the school rule that users check table values against, and
// the rule of the run time whose texts the module's documents already hold; values that only look like halves
// in decimal round by their true value (2.675 is 2.67499999... and gives 2.67).
void RoundTo(Digits& d, int n) {
    // Digits behind those held are zeros: nothing to round.
    if (n >= d.count)
        return;
    const bool up = d.digit[n] >= '5';
    d.count = n;
    if (!up)
        return;
    int i = n - 1;
    for (; i >= 0 && d.digit[i] == '9'; --i)
        d.digit[i] = '0';
    if (i >= 0) {
        ++d.digit[i];
    } else {
        // 9.99 -> 10.0: one more digit in front
        std::memmove(d.digit + 1, d.digit, std::size_t(n - 1));
        d.digit[0] = '1';
        ++d.exponent;
    }
}

// Appends to a text being written in place.
struct Writer {
    wchar_t* out;
    std::size_t n = 0;
    void Put(wchar_t c) { out[n++] = c; }
};

void PutExponent(Writer& w, int exponent, bool upperCase) {
    // At least three exponent digits, as the run time writes them ("e+003", "e-007").
    w.Put(upperCase ? L'E' : L'e');
    w.Put(exponent < 0 ? L'-' : L'+');
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, std::abs(exponent)).ptr;
    for (long pad = 3 - (end - digits); pad > 0; --pad)
        w.Put(L'0');
    for (const char* p = digits; p < end; ++p)
        w.Put(wchar_t(*p));
}

void PutSign(Writer& w, double value) {
    if (std::signbit(value))
        w.Put(L'-');
}

std::size_t WriteScientific(double value, int after, const DecimalStyle& style, wchar_t* out) {
    Writer w{out};
    PutSign(w, value);
    Digits d;
    Expand(value, d, after + 1);
    RoundTo(d, after + 1);
    w.Put(wchar_t(d.DigitAt(0)));
    if (after > 0 || style.showPoint)
        w.Put(style.point);
    for (int i = 1; i <= after; ++i)
        w.Put(wchar_t(d.DigitAt(i)));
    PutExponent(w, d.exponent, style.upperCase);
    return w.n;
}

std::size_t WriteGeneral(double value, int p, const DecimalStyle& style, wchar_t* out) {
    Writer w{out};
    PutSign(w, value);
    Digits d;
    Expand(value, d, p);
    RoundTo(d, p);
    const int x = d.exponent;
    const bool scientific = x < -4 || x >= p;
    // The digit for 10^power, the first digit standing for 10^0 in scientific notation.
    auto digitFor = [&](int power) { return scientific ? d.DigitAt(-power) : d.DigitFor(power); };
    if (scientific) {
        w.Put(wchar_t(d.DigitAt(0)));
    } else {
        for (int power = std::max(x, 0); power >= 0; --power)
            w.Put(wchar_t(d.DigitFor(power)));
    }
    // The fraction runs down to the last significant digit; its trailing zeros go unless the point is kept.
    const int fractionDigits = scientific ? p - 1 : std::max(p - 1 - x, 0);
    int keep = fractionDigits;
    if (!style.showPoint)
        while (keep > 0 && digitFor(-keep) == '0')
            --keep;
    if (keep > 0 || style.showPoint)
        w.Put(style.point);
    for (int i = 1; i <= keep; ++i)
        w.Put(wchar_t(digitFor(-i)));
    if (scientific)
        PutExponent(w, x, style.upperCase);
    return w.n;
}

// Room for a text of `digits` significant digits: sign, up to four zeros after the point, point, exponent.
constexpr std::size_t RoomFor(int digits) { return std::size_t(digits) + 16; }

template <class Write> std::wstring Written(int digits, Write write) {
    wchar_t shortText[96];
    if (RoomFor(digits) <= sizeof shortText / sizeof shortText[0])
        return std::wstring(shortText, write(shortText));
    std::vector<wchar_t> text(RoomFor(digits));
    return std::wstring(text.data(), write(text.data()));
}

} // namespace

std::wstring FormatScientific(double value, int after, const DecimalStyle& style) {
    after = std::max(after, 0);
    return Written(after + 1, [&](wchar_t* out) { return WriteScientific(value, after, style, out); });
}

std::wstring FormatGeneral(double value, int significant, const DecimalStyle& style) {
    const int p = std::max(significant, 1);
    return Written(p, [&](wchar_t* out) { return WriteGeneral(value, p, style, out); });
}

std::size_t FormatGeneralTo(wchar_t* out, double value, int significant, const DecimalStyle& style) {
    return WriteGeneral(value, std::max(significant, 1), style, out);
}

std::size_t FormatScientificTo(wchar_t* out, double value, int after, const DecimalStyle& style) {
    return WriteScientific(value, std::max(after, 0), style, out);
}

std::wstring FormatFixed(double value, int after, const DecimalStyle& style) {
    after = std::max(after, 0);
    std::wstring out = std::signbit(value) ? L"-" : L"";
    Digits d;
    Expand(value, d);
    // Significant digits that reach down to 10^-after.
    const long keep = long(d.exponent) + 1 + after;
    if (keep <= 0) {
        // Below the last place shown: 0, or one unit of the last place when at least half of it.
        const bool up = keep == 0 && value != 0 && d.digit[0] >= '5';
        d.digit[0] = up ? '1' : '0';
        d.count = 1;
        d.exponent = up ? -after : 0;
    } else {
        RoundTo(d, int(std::min<long>(keep, kAllDigits + 1)));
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
