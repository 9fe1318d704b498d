// Number text in the user's notation, the locale record and its global locale, and the date reader.
#include <gtest/gtest.h>

#include <win32_test.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <cmath>
#include <ctime>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "base/classic_number.h"
#include "base/format_stream.h"
#include "base/locale_info.h"
#include "base/number_text.h"
#include "base/string_stream.h"
#include "test_string_table.h"

using Qor::String;

namespace {

// Builds LocaleInfo afresh for a user locale; puts en-US back afterwards.
class LocaleTest : public testing::Test {
protected:
    void UseLocale(const wchar_t* name) {
        ASSERT_TRUE(Win32Test::SetUserLocale(name));
        LocaleInfo::Rebuild();
    }
    void SetUp() override {
        Win32Test::ClearPromptLog();
        UseLocale(L"en-US");
    }
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        Win32Test::ResetLocale();
        LocaleInfo::Rebuild();
        Win32Test::ClearPromptLog();
    }

    static size_t MessageBoxes() {
        size_t n = 0;
        for (const Win32Test::PromptRecord& p : Win32Test::PromptLog())
            n += p.kind == Win32Test::PromptKind::MessageBox;
        return n;
    }

    // The host executable's texts for locale problems, as this test knows them.
    TestStringTable hostTexts{{
        {{kLangEnglishUS, 20007}, u"TRAZEL locale"},
        {{kLangEnglishUS, 20008}, u"Cannot read the locale."},
        {{kLangEnglishUS, 20009}, u"Date separator equals the decimal separator."},
        {{kLangEnglishUS, 20010}, u"List separator equals the decimal separator."},
        {{kLangEnglishUS, 20011}, u"Unusual decimal separator (%1)."},
        {{kLangEnglishUS, 20018}, u"Numbers cannot follow your settings: %1"},
    }};
};

using NumberTextTest = LocaleTest;

std::wstring D(double v, int p, bool sci = false) { return DoubleToWString(v, p, sci); }

struct NumberCase {
    double value;
    int precision;
    const wchar_t* expected;
};

template <std::size_t N> void ExpectTexts(const NumberCase (&cases)[N], bool sci) {
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " p=" << c.precision);
        EXPECT_EQ(std::wstring(c.expected), D(c.value, c.precision, sci));
    }
}

} // namespace

TEST_F(NumberTextTest, GeneralNotation) {
    const NumberCase cases[] = {
        {1234.5678, 4, L"1235"},
        {1234.5678, 6, L"1234.57"},
        {1234.5678, 8, L"1234.5678"},
        {12345.5, 6, L"12345.5"}, // no digit grouping
        {0.5, 3, L"0.5"},
        {100, 3, L"100"},
        {1000, 3, L"1e+003"}, // exponent not below the precision: scientific, three exponent digits
        {123456789, 6, L"1.23457e+008"},
        {0.0001234, 3, L"0.000123"},
        {0.00001234, 3, L"1.23e-005"},
        {1e-7, 6, L"1e-007"},
        {1.5e300, 4, L"1.5e+300"},
        {-2.5, 6, L"-2.5"},
        {0, 6, L"0"},
        {9.999, 3, L"10"}, // rounding carries into a new digit
        {99999.5, 5, L"1e+005"},
        {0.125, 2, L"0.13"},               // an exact tie rounds away from zero
        {0.12499999999999999, 2, L"0.12"}, // the double just below the tie: below half, whatever its digits look like
        {-0.125, 2, L"-0.13"},
        {2.5, 1, L"3"},
        {2.675, 3, L"2.67"}, // 2.675 is 2.67499999... in binary
        {1.0 / 3, 6, L"0.333333"},
        {5e-324, 3, L"4.94e-324"},
        {1.7976931348623157e308, 17, L"1.7976931348623157e+308"},
        {0.1, 17, L"0.10000000000000001"},
        {1234.5678, 0, L"1234.57"}, // a precision of 0 takes the stream default of 6
    };
    ExpectTexts(cases, false);
}

TEST_F(NumberTextTest, ScientificNotation) {
    const NumberCase cases[] = {
        {1234.5678, 4, L"1.235e+003"},
        {1234.5678, 1, L"1e+003"},
        {0.000123, 3, L"1.23e-004"},
        {1, 3, L"1.00e+000"},
        {0, 2, L"0.0e+000"},
        {-9.96, 2, L"-1.0e+001"},
        {6.02214076e23, 5, L"6.0221e+023"},
        {1e100, 2, L"1.0e+100"},
        {1234.5678, 0, L"1.234568e+003"},
    };
    ExpectTexts(cases, true);
}

// The digits of |v| rounded to p significant digits from its full exact expansion, ties away from zero, in
// scientific notation: what every shortcut of the formatter must agree with.
std::wstring ExactScientific(double v, int p) {
    char full[800];
    char* const end = std::to_chars(full, full + sizeof full - 1, std::fabs(v), std::chars_format::scientific, 770).ptr;
    *end = '\0'; // to_chars does not end the text, and atoi below reads up to the end
    std::string digits;
    const char* e = std::find(full, end, 'e');
    for (const char* c = full; c < e; ++c)
        if (*c != '.')
            digits += *c;
    int exponent = std::atoi(e + 1);
    const bool up = digits[std::size_t(p)] >= '5';
    digits.resize(std::size_t(p));
    if (up) {
        int i = p - 1;
        for (; i >= 0 && digits[std::size_t(i)] == '9'; --i)
            digits[std::size_t(i)] = '0';
        if (i >= 0) {
            ++digits[std::size_t(i)];
        } else {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        }
    }
    std::wstring text = std::signbit(v) ? L"-" : L"";
    text += wchar_t(digits[0]);
    if (p > 1)
        text += L'.';
    for (int i = 1; i < p; ++i)
        text += wchar_t(digits[std::size_t(i)]);
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    for (const char* c = exp; *c; ++c)
        text += wchar_t(*c);
    return text;
}

// Each value at 1 to 17 digits in scientific notation against its exact expansion; stops at the first that differs.
void ExpectExactAtEveryPrecision(const std::vector<double>& values) {
    for (const double v : values)
        for (int p = 1; p <= 17; ++p) {
            const std::wstring shown = D(v, p, true);
            if (shown != ExactScientific(v, p))
                FAIL() << "value " << std::setprecision(17) << v << " at " << p << " digits shows "
                       << std::string(shown.begin(), shown.end());
        }
}

TEST_F(NumberTextTest, DigitsAreTheExactValueRoundedWhateverTheirShortestForm) {
    // Values whose shortest digits end in a 5 just behind the kept ones (true ties and near ties), values whose
    // shortest digits are fewer than those kept, carries, subnormals and the largest doubles.
    std::vector<double> values = {0.125,
                                  0.15,
                                  0.25,
                                  0.35,
                                  2.675,
                                  1.0000000000005,
                                  9.5,
                                  0.95,
                                  1e23,
                                  5e-324,
                                  2.2250738585072014e-308,
                                  2.225073858507201e-308,
                                  1.7976931348623157e308,
                                  0.5,
                                  999999999999995.0,
                                  0.1,
                                  1.0 / 3,
                                  4.35,
                                  1.45,
                                  8.125,
                                  1e-7,
                                  123456789012345.5};
    // A fixed sequence: random bit patterns over the normal range, and halves of decimals with few digits.
    unsigned long long state = 0x9E3779B97F4A7C15ull;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 4000; ++i) {
        unsigned long long bits = next() & 0x7FFFFFFFFFFFFFFFull;
        if ((bits >> 52) == 0x7FF)
            bits &= ~(1ull << 62);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(i % 2 ? -v : v);
        const double half = (double(next() % 200000) + 0.5) / std::pow(10.0, double(next() % 12));
        values.push_back(half);
        values.push_back(std::nextafter(half, 0.0));
        values.push_back(std::nextafter(half, 1e300));
    }
    ExpectExactAtEveryPrecision(values);
}

// Where the digits come from integer arithmetic on the binary value, its edges: each side of every power of ten
// (the decimal exponent is estimated from the binary one), magnitudes where the scaled value stops fitting 128
// bits, integers beyond 2^53, and values that round up to the next power of ten.
TEST_F(NumberTextTest, DigitsAreExactAtTheEdgesOfEveryMagnitude) {
    std::vector<double> values;
    for (int k = -40; k <= 40; ++k) {
        const double power = std::pow(10.0, double(k));
        for (double v : {power, std::nextafter(power, 0.0), std::nextafter(power, 1e300), 9.5 * power / 10,
                         9.9995 * power, 0.99995 * power, 5.0 * power / 10})
            values.push_back(v);
    }
    for (int e = -140; e <= 140; ++e) {
        values.push_back(std::ldexp(1.0, e));
        values.push_back(std::ldexp(1.0, e) * 1.5);
        values.push_back(std::nextafter(std::ldexp(1.0, e), 0.0));
    }
    unsigned long long state = 0x2545F4914F6CDD1Dull;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 3000; ++i) {
        // Any mantissa at binary exponents from 2^-100 to 2^100.
        const unsigned long long mantissa = (next() & ((1ull << 52) - 1)) | (1ull << 52);
        values.push_back(std::ldexp(double(mantissa), int(next() % 201) - 152));
    }
    ExpectExactAtEveryPrecision(values);
}

TEST_F(NumberTextTest, NonFiniteValues) {
    for (bool sci : {false, true}) {
        EXPECT_EQ(L"infinity", D(std::numeric_limits<double>::infinity(), 4, sci));
        EXPECT_EQ(L"-infinity", D(-std::numeric_limits<double>::infinity(), 4, sci));
        EXPECT_EQ(L"NaN", D(std::numeric_limits<double>::quiet_NaN(), 4, sci));
        EXPECT_EQ(L"NaN", D(-std::numeric_limits<double>::quiet_NaN(), 4, sci));
    }
}

TEST_F(NumberTextTest, GermanDecimalSeparatorInOutput) {
    UseLocale(L"de-DE");
    EXPECT_EQ(L"0,5", D(0.5, 6));
    EXPECT_EQ(L"12345,5", D(12345.5, 6));
    EXPECT_EQ(L"1,235e+003", D(1234.5678, 4, true));
    // The global locale is ours: any wide stream created now writes the same way, without groups.
    std::wostringstream stream;
    stream << 0.5 << L' ' << 12345.5 << L' ' << 1234567;
    EXPECT_EQ(L"0,5 12345,5 1234567", stream.str());
    Qor::OStringStream own;
    own << 2.25;
    EXPECT_EQ(L"2,25", own.str().wstr());
}

TEST_F(NumberTextTest, StreamsOfTheGlobalLocaleWriteTheSameForms) {
    auto text = [](auto&& write) {
        std::wostringstream stream;
        write(stream);
        return stream.str();
    };
    EXPECT_EQ(L"1e-007", text([](std::wostream& s) { s << 1e-7; }));
    EXPECT_EQ(L"1234.57", text([](std::wostream& s) { s << 1234.5678; }));
    EXPECT_EQ(L"1.235e+003", text([](std::wostream& s) { s << std::scientific << std::setprecision(3) << 1234.5678; }));
    EXPECT_EQ(L"1.500000E+000", text([](std::wostream& s) { s << std::scientific << std::uppercase << 1.5; }));
    EXPECT_EQ(L"0.13 2.67 0.00 0.01 -0.00 1.00e+002", text([](std::wostream& s) {
                  s << std::fixed << std::setprecision(2) << 0.125 << L' ' << 2.675 << L' ' << 1e-5 << L' ' << 0.005
                    << L' ' << -0.001 << L' ' << std::scientific << 100.0;
              }));
    EXPECT_EQ(L"12345678901234567168.0", // the exact value of that double
              text([](std::wostream& s) { s << std::fixed << std::setprecision(1) << 12345678901234567890.0; }));
    EXPECT_EQ(L"+1.5 1.500", text([](std::wostream& s) {
                  s << std::showpos << 1.5 << std::noshowpos << L' ' << std::showpoint << std::setprecision(4) << 1.5;
              }));
    EXPECT_EQ(L"[*****1.5][1.5*****][-****1.5]", text([](std::wostream& s) {
                  s << std::setfill(L'*') << L'[' << std::setw(8) << 1.5 << L"][" << std::left << std::setw(8) << 1.5
                    << L"][" << std::internal << std::setw(8) << -1.5 << L']';
              }));
    EXPECT_EQ(L"42 -7", text([](std::wostream& s) { s << 42 << L' ' << -7L; }));
    EXPECT_EQ(L"1e-007", Qor::Format(String(L"%1"), 1e-7).wstr());
    UseLocale(L"de-DE");
    Qor::OStringStream own;
    own << 1e-7 << L' ' << 0.5;
    EXPECT_EQ(L"1e-007 0,5", own.str().wstr());
    EXPECT_EQ(L"Dosis 0,25", Qor::Format(String(L"Dosis %1"), 0.25).wstr());
}

// The classic stream and narrow streams write numbers in the same forms as the wide streams of the global locale:
// three-digit exponents, ties away from zero; the classic one with "." whatever the user's separator.
TEST_F(NumberTextTest, ClassicAndNarrowStreamsWriteTheSameForms) {
    auto narrow = [] {
        std::ostringstream s;
        s << 1e-7 << ' ' << std::scientific << std::setprecision(3) << 1234.5678 << ' ' << std::fixed
          << std::setprecision(2) << 0.125 << ' ' << std::setw(6) << std::setfill('*') << 2.5;
        return s.str();
    };
    auto classic = [] {
        Qor::Automation::ClassicOStringStream s;
        s << 1e-7 << L' ' << 0.5 << L' ' << std::fixed << std::setprecision(2) << 0.125;
        return s.str().wstr();
    };
    EXPECT_EQ("1e-007 1.235e+003 0.13 **2.50", narrow());
    EXPECT_EQ(L"1e-007 0.5 0.13", classic());
    UseLocale(L"de-DE");
    EXPECT_EQ("1e-007 1,235e+003 0,13 **2,50", narrow());
    EXPECT_EQ(L"1e-007 0.5 0.13", classic()) << "the classic decimal point";
}

TEST_F(NumberTextTest, IntegersHaveNoGrouping) {
    EXPECT_EQ(L"0", IntToWString(0));
    EXPECT_EQ(L"1234567", IntToWString(1234567));
    EXPECT_EQ(L"-2147483648", IntToWString(std::numeric_limits<int>::min()));
    UseLocale(L"de-DE");
    EXPECT_EQ(L"2147483647", IntToWString(std::numeric_limits<int>::max()));
}

namespace {
struct ParseCase {
    const wchar_t* text;
    bool ok;
    double value;
};

void CheckParses(const std::vector<ParseCase>& cases) {
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "text \"" << std::string(c.text, c.text + wcslen(c.text)) << "\"");
        double value = -99;
        EXPECT_EQ(c.ok, ParseLocaleDouble(c.text, value));
        EXPECT_DOUBLE_EQ(c.value, value);
    }
}

const std::vector<ParseCase> kParseCases = {
    {L"12 mM", true, 12},
    {L"mM", false, 0},
    {L"1e5e2", false, 0},
    {L"-", false, 0},
    {L"+", false, 0}, // a lone sign is no number
    {L"e", false, 0},
    {L"E", false, 0},
    {L"1 234,5", true, 1234.5},
    {L"1,234.5", true, 1234.5},
    {L"1.234,5", true, 1234.5},
    {L"2.5", true, 2.5},
    {L"2,5", true, 2.5},
    {L"2;5", true, 2.5},
    {L"1,000", true, 1}, // every separator can be the decimal point
    {L"-3.5e-2", true, -0.035},
    {L"+7", true, 7},
    {L".5", true, 0.5},
    {L"5.", true, 5},
    {L"  42  ", true, 42},
    {L"3 10", true, 310}, // blanks go before the run is taken
    {L"12-3", true, 12},
    {L"1e", true, 1},
    {L".", false, 0}, // a run without digits does not start with a
                      // number
    {L"E5", false, 0},
    {L"+.", false, 0},
    {L"--5", false, 0},
    {L"", false, 0},
    {L"1e999", false, 0}, // beyond the range of double: no number, not infinity
    {L"-1e999", false, 0},
    {L"1e-999", true, 0},
};
} // namespace

TEST_F(NumberTextTest, ParseInEnglish) { CheckParses(kParseCases); }

TEST_F(NumberTextTest, ParseInGerman) {
    UseLocale(L"de-DE");
    CheckParses(kParseCases);
    double value = 0;
    EXPECT_TRUE(ParseLocaleDouble(String(D(0.125, 6).c_str()), value)); // our own output reads back
    EXPECT_EQ(0.125, value);
}

// Out of a double's range, only the decimal power of the leading digit tells an overflow (no number) from an
// underflow (0): an exponent too long for any integer, or zeros before the first digit, must not mislead it.
TEST_F(NumberTextTest, OutOfRangeNumbersWithExtremeExponentsOrLeadingZeros) {
    const std::wstring zeros(400, L'0');
    const std::wstring tinyWithPositiveExponent = L"0." + zeros + L"1e50"; // 1e-351
    const std::wstring hugeWithNegativeExponent = L"1" + zeros + L"e-50";  // 1e350
    CheckParses({
        {L"1e99999999999999999999", false, 0},
        {L"-1e99999999999999999999", false, 0},
        {L"1e-99999999999999999999", true, 0},
        {L"0.1e310", false, 0},
        {L"0.001e-400", true, 0},
        {tinyWithPositiveExponent.c_str(), true, 0},
        {hugeWithNegativeExponent.c_str(), false, 0},
    });
    EXPECT_EQ(HUGE_VAL, LocaleWtof(L"1e99999999999999999999"));
    EXPECT_EQ(0, LocaleWtof(tinyWithPositiveExponent.c_str()));
}

TEST_F(NumberTextTest, ParseIgnoresTheRunTimesLocale) {
    // Whatever numeric locale the C library is given, the texts read the same.
    // A comma locale where the system has one installed; the checks hold under any, so "C" (always there) serves
    // where none is.
    const char* chosen = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8", "C"})
        if ((chosen = std::setlocale(LC_ALL, name)) != nullptr)
            break;
    ASSERT_NE(nullptr, chosen);
    SCOPED_TRACE(chosen);
    for (const wchar_t* locale : {L"en-US", L"de-DE", L"fr-FR"}) {
        SCOPED_TRACE(testing::Message() << std::string(locale, locale + 5));
        UseLocale(locale);
        CheckParses(kParseCases);
        EXPECT_EQ(2.5, LocaleWtof(D(2.5, 6).c_str()));
    }
}

TEST_F(NumberTextTest, OwnNumberTextsDoNotDependOnTheGlobalLocale) {
    // As when the record could not install its locale: the writer and the readers still take the user's
    // separator from LocaleInfo, so a cell text written by the module reads back whole.
    UseLocale(L"de-DE");
    const std::locale installed = std::locale::global(std::locale::classic());
    EXPECT_EQ(L"0,25", D(0.25, 6));
    double value = 0;
    EXPECT_TRUE(ParseLocaleDouble(String(D(0.25, 6).c_str()), value));
    EXPECT_EQ(0.25, value);
    EXPECT_EQ(0.25, LocaleWtof(D(0.25, 6).c_str()));
    std::locale::global(installed);
}

TEST_F(NumberTextTest, WtofReadsTheUsersDecimalSeparator) {
    EXPECT_EQ(2.5, LocaleWtof(L"2.5"));
    EXPECT_EQ(2, LocaleWtof(L"2,5"));
    EXPECT_EQ(-1500, LocaleWtof(L"  -1.5e3 mV"));
    EXPECT_EQ(0, LocaleWtof(L"abc"));
    EXPECT_EQ(0, LocaleWtof(L""));
    UseLocale(L"de-DE");
    EXPECT_EQ(2.5, LocaleWtof(L"2,5"));
    EXPECT_EQ(2, LocaleWtof(L"2.5"));
    EXPECT_EQ(2.5, LocaleWtof(D(2.5, 6).c_str()));
}

TEST_F(LocaleTest, FieldsComeFromTheUserLocale) {
    UseLocale(L"de-DE");
    const LocaleInfo& info = LocaleInfo::Get();
    EXPECT_STREQ(L",", info.m_decimal);
    EXPECT_STREQ(",", info.m_decimalA);
    EXPECT_STREQ(L".", info.m_thousand);
    EXPECT_STREQ(L";", info.m_list);
    EXPECT_STREQ(L";", GetLocaleListSeparator());
    EXPECT_FALSE(info.m_shortDate.IsEmpty());
    EXPECT_TRUE(info.m_installed);
    EXPECT_EQ(0u, MessageBoxes());
    UseLocale(L"en-US");
    EXPECT_STREQ(L",", GetLocaleListSeparator());
    EXPECT_EQ(L'.', LocaleInfo::Get().DecimalPoint());
}

TEST_F(LocaleTest, DateSeparatorEqualToTheDecimalOneWarnsOnce) {
    Win32Test::SetLocaleInfoOverride(LOCALE_SDATE, L".");
    LocaleInfo::Rebuild();
    double value = 0;
    for (int i = 0; i < 3; ++i)
        ParseLocaleDouble(L"1.5", value);
    (void)D(1.5, 3);
    ASSERT_EQ(1u, MessageBoxes());
    const Win32Test::PromptRecord& box = Win32Test::PromptLog().back();
    EXPECT_EQ(L"Date separator equals the decimal separator.", box.text);
    EXPECT_EQ(L"Velmora locale", box.title);
    EXPECT_EQ(UINT(MB_TASKMODAL), box.flags & MB_TASKMODAL);
    EXPECT_EQ(nullptr, box.owner);
    EXPECT_TRUE(LocaleInfo::Get().m_installed) << "warnings stop nothing";
}

TEST_F(LocaleTest, OnlyTheLastFindingIsShown) {
    Win32Test::SetLocaleInfoOverride(LOCALE_SDATE, L".");
    Win32Test::SetLocaleInfoOverride(LOCALE_SLIST, L".");
    LocaleInfo::Rebuild();
    ASSERT_EQ(1u, MessageBoxes());
    EXPECT_EQ(L"List separator equals the decimal separator.", Win32Test::PromptLog().back().text);
}

TEST_F(LocaleTest, UnusualDecimalSeparatorShowsItsCodes) {
    Win32Test::SetLocaleInfoOverride(LOCALE_SDECIMAL, L"\u00b7");
    LocaleInfo::Rebuild();
    ASSERT_EQ(1u, MessageBoxes());
    EXPECT_EQ(L"Unusual decimal separator (0x00B7).", Win32Test::PromptLog().back().text);
    EXPECT_EQ(L"1\u00b75", D(1.5, 3));
    double value = 0;
    EXPECT_TRUE(ParseLocaleDouble(L"1,5", value));
    EXPECT_EQ(1.5, value);
}

TEST_F(LocaleTest, AFailedReadStopsTheBuildWithOneBox) {
    Win32Test::FailLocaleInfo(LOCALE_SLIST);
    LocaleInfo::Rebuild();
    ASSERT_EQ(1u, MessageBoxes());
    EXPECT_EQ(L"Cannot read the locale.", Win32Test::PromptLog().back().text);
    const LocaleInfo& info = LocaleInfo::Get();
    EXPECT_FALSE(info.m_installed);
    EXPECT_STREQ(L"", info.m_list);
    EXPECT_TRUE(info.m_timeFormat.IsEmpty());
    // Readers still work: the decimal point falls back to ".".
    double value = 0;
    EXPECT_TRUE(ParseLocaleDouble(L"1.5", value));
    EXPECT_EQ(1.5, value);
    EXPECT_EQ(1.5, LocaleWtof(L"1.5"));
}

// The C library's locale named by the environment, for one test; the fixture puts "C" back.
class EnvironmentLocale {
public:
    explicit EnvironmentLocale(const char* name) {
        if (const char* old = std::getenv("LC_ALL"))
            saved_ = old, hadOne_ = true;
        setenv("LC_ALL", name, 1);
    }
    ~EnvironmentLocale() {
        if (hadOne_)
            setenv("LC_ALL", saved_.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    std::string saved_;
    bool hadOne_ = false;
};

const char* const kCommaLocale = "de_DE.UTF-8";

// The run time's numbers follow the user's locale once LocaleInfo is built; the module's own number texts do not
// change with it.
TEST_F(LocaleTest, TheRunTimesNumericLocaleBecomesTheUsersAndOurNumbersStayTheSame) {
    if (!std::setlocale(LC_NUMERIC, kCommaLocale))
        GTEST_SKIP() << "the locale " << kCommaLocale << " is not installed (scripts/setup.sh generates it)";
    std::setlocale(LC_ALL, "C");
    const EnvironmentLocale environment(kCommaLocale);
    LocaleInfo::Rebuild();
    ASSERT_STREQ(kCommaLocale, std::setlocale(LC_NUMERIC, nullptr));
    ASSERT_STREQ(",", std::localeconv()->decimal_point) << "the run time itself now writes a comma";
    EXPECT_EQ(0u, MessageBoxes());

    const NumberCase written[] = {{1234.5678, 4, L"1235"}, {0.5, 3, L"0.5"}, {-2.25, 6, L"-2.25"}};
    ExpectTexts(written, false);
    EXPECT_EQ(L"1.235e+003", D(1234.5678, 4, true));
    struct ReadCase {
        const wchar_t* text;
        double value;
    } read[] = {{L"1.5", 1.5}, {L"12 mM", 12}, {L"1,234.5", 1234.5}, {L"-0.25", -0.25}};
    for (const ReadCase& c : read) {
        double value = 0;
        EXPECT_TRUE(ParseLocaleDouble(c.text, value)) << c.text;
        EXPECT_EQ(c.value, value) << c.text;
    }
    EXPECT_EQ(1.5, LocaleWtof(L"1.5"));
    std::size_t taken = 0;
    EXPECT_EQ(0.125, ClassicWcstod(L" 0.125x", &taken));
    EXPECT_EQ(6u, taken);
    EXPECT_EQ(L"0.333333", ClassicShortestText(1.0 / 3));
}

TEST_F(LocaleTest, ARunTimeLocaleThatCannotBeSetShowsTheHostsText) {
    std::setlocale(LC_ALL, "C");
    const EnvironmentLocale environment("xx_NOWHERE.UTF-8");
    LocaleInfo::Rebuild();
    ASSERT_EQ(1u, MessageBoxes());
    const Win32Test::PromptRecord& box = Win32Test::PromptLog().back();
    EXPECT_EQ(0u, box.text.find(L"Numbers cannot follow your settings: "))
        << std::string(box.text.begin(), box.text.end());
    EXPECT_EQ(L"Velmora locale", box.title);
    EXPECT_TRUE(LocaleInfo::Get().m_installed) << "the module's own locale stays in force";
    EXPECT_EQ(L"0.5", D(0.5, 3));
}

TEST_F(LocaleTest, DestroyingTheRecordRestoresTheClassicLocale) {
    UseLocale(L"de-DE");
    EXPECT_EQ(L',', std::use_facet<std::numpunct<wchar_t>>(std::locale()).decimal_point());
    EXPECT_EQ(std::string(), std::use_facet<std::numpunct<wchar_t>>(std::locale()).grouping());
    Win32Test::FailLocaleInfo(LOCALE_SDECIMAL);
    LocaleInfo::Rebuild(); // the old record goes, the new one installs nothing
    EXPECT_EQ(L'.', std::use_facet<std::numpunct<wchar_t>>(std::locale()).decimal_point());
}

namespace {
bool ReadTime(const std::wstring& text, std::tm& t) {
    std::wistringstream in(text);
    std::ios_base::iostate state = std::ios_base::goodbit;
    const auto& facet = std::use_facet<std::time_get<wchar_t>>(in.getloc());
    facet.get_time(std::istreambuf_iterator<wchar_t>(in), std::istreambuf_iterator<wchar_t>(), in, state, &t);
    return !(state & std::ios_base::failbit);
}
bool ReadDate(const std::wstring& text, std::tm& t) {
    std::wistringstream in(text);
    std::ios_base::iostate state = std::ios_base::goodbit;
    const auto& facet = std::use_facet<std::time_get<wchar_t>>(in.getloc());
    facet.get_date(std::istreambuf_iterator<wchar_t>(in), std::istreambuf_iterator<wchar_t>(), in, state, &t);
    return !(state & std::ios_base::failbit);
}
} // namespace

TEST_F(LocaleTest, TheInstalledDateAndTimeReader) {
    std::tm t{};
    t.tm_mday = 1; // a time of day
    ASSERT_TRUE(ReadTime(L"13:45:30", t));
    EXPECT_EQ(13, t.tm_hour);
    EXPECT_EQ(45, t.tm_min);
    EXPECT_EQ(30, t.tm_sec);
    EXPECT_FALSE(ReadTime(L"25:00", t));
    EXPECT_FALSE(ReadTime(L"10:60", t));
    std::tm duration{}; // day of month 0: a duration
    ASSERT_TRUE(ReadTime(L"125:30", duration));
    EXPECT_EQ(125, duration.tm_hour);
    ASSERT_TRUE(ReadTime(L"12:34.5", duration));
    EXPECT_EQ(0, duration.tm_hour);
    EXPECT_EQ(12, duration.tm_min);
    EXPECT_EQ(34, duration.tm_sec);

    std::tm d{};
    ASSERT_TRUE(ReadDate(L"12/24/2008", d)); // en-US: month, day, year
    EXPECT_EQ(11, d.tm_mon);
    EXPECT_EQ(24, d.tm_mday);
    EXPECT_EQ(108, d.tm_year);
    ASSERT_TRUE(ReadDate(L"Mar 5 99", d));
    EXPECT_EQ(2, d.tm_mon);
    EXPECT_EQ(99, d.tm_year);
    ASSERT_TRUE(ReadDate(L"1/2/34", d));
    EXPECT_EQ(134, d.tm_year);
    EXPECT_FALSE(ReadDate(L"13/1/2000", d));
    EXPECT_FALSE(ReadDate(L"1/1/2036", d));
    EXPECT_FALSE(ReadDate(L"1/1/1899", d));

    UseLocale(L"de-DE");
    ASSERT_TRUE(ReadDate(L"24.12.2008", d)); // day, month, year with the German date separator
    EXPECT_EQ(11, d.tm_mon);
    EXPECT_EQ(24, d.tm_mday);
    ASSERT_TRUE(ReadDate(L"24.Dez.2008", d)) << "a name without its own point, then the separator";
    EXPECT_EQ(11, d.tm_mon);
}

bool ReadWeekday(const std::wstring& text, std::tm& t, std::wstring& rest) {
    std::wistringstream in(text);
    std::ios_base::iostate state = std::ios_base::goodbit;
    const auto& facet = std::use_facet<std::time_get<wchar_t>>(in.getloc());
    auto it =
        facet.get_weekday(std::istreambuf_iterator<wchar_t>(in), std::istreambuf_iterator<wchar_t>(), in, state, &t);
    rest.assign(it, std::istreambuf_iterator<wchar_t>());
    return !(state & std::ios_base::failbit);
}

// French abbreviations end in a point ("janv.", "sept.", "lun."): the point belongs to the name.
TEST_F(LocaleTest, AbbreviatedNamesThatEndInAPoint) {
    UseLocale(L"fr-FR");
    struct Case {
        const wchar_t* text;
        int month;
    } dates[] = {{L"5 janv. 2008", 0}, {L"5 sept. 2008", 8},      {L"5 SEPT. 2008", 8},    {L"5 sept 2008", 8},
                 {L"5 mars 2008", 2},  {L"5 f\u00E9vr. 2008", 1}, {L"5 septembre 2008", 8}};
    for (const Case& c : dates) {
        std::tm d{};
        EXPECT_TRUE(ReadDate(c.text, d)) << c.month;
        EXPECT_EQ(c.month, d.tm_mon);
        EXPECT_EQ(5, d.tm_mday);
        EXPECT_EQ(108, d.tm_year);
    }
    std::tm t{};
    std::wstring rest;
    ASSERT_TRUE(ReadWeekday(L"lun. 5", t, rest));
    EXPECT_EQ(1, t.tm_wday);
    EXPECT_EQ(L" 5", rest) << "the point is taken with the name";
    ASSERT_TRUE(ReadWeekday(L"dimanche.", t, rest));
    EXPECT_EQ(0, t.tm_wday);
    EXPECT_EQ(L".", rest) << "a full name has no point of its own";
}
