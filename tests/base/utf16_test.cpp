// UTF-16 at the byte boundary for both widths of wide character: a code point (32-bit wchar_t) and a UTF-16 unit
// (16-bit wchar_t). Text beyond the basic plane must come back as it went out either way.
#include "base/utf16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    const char* what;
    std::u32string codePoints;
    std::u16string units;
};

const Case kCases[] = {
    {"plain", U"abc", u"abc"},
    {"basic plane", U"\u00e4\u20ac\uFFFD", u"\u00e4\u20ac\uFFFD"},
    {"one pair", U"\U0001F600", u"\xD83D\xDE00"},
    {"pairs among others", U"a\U0001F600b\U00010000\U0010FFFF",
     u"a\xD83D\xDE00"
     u"b\xD800\xDC00\xDBFF\xDFFF"},
};

template <class Wide> std::basic_string<Wide> WideOf(const Case& c) {
    if constexpr (sizeof(Wide) >= 4)
        return std::basic_string<Wide>(c.codePoints.begin(), c.codePoints.end());
    else
        return std::basic_string<Wide>(c.units.begin(), c.units.end());
}

template <class Wide> void CheckRoundTrip(const Case& c) {
    SCOPED_TRACE(c.what);
    const std::basic_string<Wide> wide = WideOf<Wide>(c);
    ASSERT_EQ(c.units.size(), Qor::BasicUtf16Length(wide.data(), wide.size()));
    std::u16string units(c.units.size(), u'\0');
    EXPECT_EQ(c.units.size(), Qor::BasicToUtf16(wide.data(), wide.size(), units.data()));
    EXPECT_EQ(c.units, units);

    std::vector<unsigned char> bytes(2 * c.units.size());
    EXPECT_EQ(bytes.size(), Qor::BasicToUtf16LE(wide.data(), wide.size(), bytes.data()));
    for (std::size_t i = 0; i < c.units.size(); ++i)
        EXPECT_EQ(c.units[i], Qor::Utf16LEUnit(bytes.data(), i)) << "unit " << i;

    ASSERT_EQ(wide.size(), Qor::BasicWideLengthOfUtf16<Wide>(c.units.data(), c.units.size()));
    std::basic_string<Wide> back(wide.size(), Wide(0));
    EXPECT_EQ(wide.size(), Qor::BasicFromUtf16(c.units.data(), c.units.size(), back.data()));
    EXPECT_TRUE(wide == back) << "text beyond the basic plane comes back whole";
}

TEST(Utf16Test, TextRoundTripsWhereWideCharactersAreCodePoints) {
    for (const Case& c : kCases)
        CheckRoundTrip<char32_t>(c);
}

TEST(Utf16Test, TextRoundTripsWhereWideCharactersAreUtf16Units) {
    for (const Case& c : kCases)
        CheckRoundTrip<char16_t>(c);
}

TEST(Utf16Test, ThisTargetsWideCharactersRoundTrip) {
    for (const Case& c : kCases)
        CheckRoundTrip<wchar_t>(c);
}

TEST(Utf16Test, UnpairedSurrogatesAndOutOfRangeValuesAreKeptOrReplaced) {
    const std::u16string lone = u"\xD83Dx\xDE00";
    std::u32string wide(Qor::BasicWideLengthOfUtf16<char32_t>(lone.data(), lone.size()), U'\0');
    Qor::BasicFromUtf16(lone.data(), lone.size(), wide.data());
    EXPECT_EQ(std::u32string(U"\xD83Dx\xDE00"), wide);

    const char32_t beyond[] = {0x110000, U'a'};
    char16_t out[2];
    ASSERT_EQ(2u, Qor::BasicToUtf16(beyond, 2, out));
    EXPECT_EQ(u'\uFFFD', out[0]);
}

} // namespace
