// ParseLocaleDouble over any text, under each built-in user locale (en-US, de-DE, fr-FR). The bytes are the
// text's characters (Latin-1; byte 1 stands for U+202F, the narrow no-break space that groups digits in fr-FR).
//
// Properties: a refused text gives false and 0; an accepted one gives a finite value and has a digit; every
// locale reads the text alike (the last separator is the decimal point whatever the user's); an accepted value
// written back with DoubleToWString (17 digits, general and scientific) reads back to itself with
// ParseLocaleDouble and LocaleWtof in that locale.
#include <cmath>
#include <cstring>
#include <string>

#include "base/number_text.h"
#include "fuzz/fuzz_support.h"

namespace {

bool SameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::wstring TextOf(const uint8_t* data, std::size_t size) {
    std::wstring text;
    for (std::size_t i = 0; i < size && data[i]; ++i)
        text += data[i] == 1 ? wchar_t(0x202F) : wchar_t(data[i]);
    return text;
}

void CheckRendersBack(double value) {
    for (bool scientific : {false, true}) {
        const std::wstring shown = DoubleToWString(value, 17, scientific);
        double again = 1;
        FUZZ_REQUIRE(ParseLocaleDouble(shown.c_str(), again));
        FUZZ_REQUIRE(SameDouble(again, value));
        FUZZ_REQUIRE(SameDouble(LocaleWtof(shown.c_str()), value));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::wstring text = TextOf(data, size);
    bool firstAccepted = false;
    double firstValue = 0;
    for (const wchar_t* locale : kFuzzLocales) {
        FuzzUseLocale(locale);
        double value = 12345;
        const bool accepted = ParseLocaleDouble(text.c_str(), value);
        if (locale == kFuzzLocales[0]) {
            firstAccepted = accepted;
            firstValue = value;
        }
        FUZZ_REQUIRE(accepted == firstAccepted);
        FUZZ_REQUIRE(SameDouble(value, firstValue));
        if (!accepted) {
            FUZZ_REQUIRE(SameDouble(value, 0.0));
            continue;
        }
        FUZZ_REQUIRE(std::isfinite(value));
        FUZZ_REQUIRE(text.find_first_of(L"0123456789") != std::wstring::npos);
        CheckRendersBack(value);
    }
    return 0;
}

std::vector<FuzzSeed> MakeFuzzSeeds() {
    std::vector<FuzzSeed> seeds;
    // The module's own number texts in each locale.
    const double values[] = {1234.5678, -0.0, 0.5, 12345.5, 1e-300, 5e-324, 1.7976931348623157e308, -2.5e-7, 100};
    int n = 0;
    for (const wchar_t* locale : kFuzzLocales) {
        FuzzUseLocale(locale);
        for (double v : values) {
            for (int precision : {4, 17}) {
                const std::wstring shown = DoubleToWString(v, precision, n % 2 == 1);
                FuzzBytes bytes;
                for (wchar_t c : shown)
                    bytes.push_back(c == 0x202F ? 1 : uint8_t(c));
                seeds.push_back({"written_" + std::to_string(n++), bytes});
            }
        }
    }
    // By hand: what users type, and the edges of the reading.
    const char* typed[] = {"12 mM",
                           "mM",
                           "1e5e2",
                           "-",
                           "1 234,5",
                           "1,234.5",
                           "1.234,5",
                           "1e999",
                           "1e-999",
                           "+-5",
                           "--5",
                           "1e+",
                           ".e1",
                           "1;5",
                           "1\x01"
                           "234,5",
                           "\xa0"
                           "7",
                           "0,000001",
                           "1e99999999999999999999",
                           "-.5E-3",
                           "+",
                           "e",
                           "1.2.3,4;5",
                           "00012",
                           "9999999999999999999999999"};
    int h = 0;
    for (const char* t : typed)
        seeds.push_back({"hand_" + std::to_string(h++), FuzzBytes(t, t + std::strlen(t))});
    return seeds;
}
