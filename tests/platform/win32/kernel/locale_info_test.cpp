// The built-in user locales, the length query, overrides and injected failures.
#include <gtest/gtest.h>

#include <string>

#include "win32_test.h"
#include "windows.h"

namespace {

// Checks locale values through the two-call pattern: Info asks for the length, fetches the text
// into a buffer of that size and drops the terminator, or returns "<failed>" when the length is 0.
// Win32Test chooses the user locale, overrides single values and makes single types fail, and the
// tests then read the effect through the ordinary functions. That state is shared, so the fixture
// resets it around each test; a reset leaves en-US as the user locale.
std::wstring Info(LCTYPE type, LCID lcid = LOCALE_USER_DEFAULT) {
    int n = GetLocaleInfoW(lcid, type, nullptr, 0);
    // An empty value still has a length of 1 for its terminator, so 0 can only mean failure; the
    // German AM text is such an empty value.
    if (n == 0)
        return L"<failed>";
    std::wstring value(size_t(n), L'\0');
    EXPECT_EQ(GetLocaleInfoW(lcid, type, value.data(), n), n);
    EXPECT_EQ(value.back(), L'\0');
    value.pop_back();
    return value;
}

class LocaleInfoTest : public ::testing::Test {
protected:
    void SetUp() override { Win32Test::ResetKernel(); }
    void TearDown() override { Win32Test::ResetKernel(); }
};

TEST_F(LocaleInfoTest, ValuesOfTheThreeLocales) {
    struct Row {
        const wchar_t* locale;
        LCID lcid;
        const wchar_t* decimal;
        const wchar_t* thousand;
        const wchar_t* list;
        const wchar_t* date;
        const wchar_t* time;
        const wchar_t* am;
        const wchar_t* itime;
        const wchar_t* codePage;
        const wchar_t* timeFormat;
        const wchar_t* shortDate;
        const wchar_t* longDate;
        const wchar_t* monday;
        const wchar_t* march;
    } rows[] = {
        {L"en-US", 0x0409, L".", L",", L",", L"/", L":", L"AM", L"0", L"437", L"h:mm:ss tt", L"M/d/yyyy",
         L"dddd, MMMM d, yyyy", L"Monday", L"March"},
        {L"de-DE", 0x0407, L",", L".", L";", L".", L":", L"", L"1", L"850", L"HH:mm:ss", L"dd.MM.yyyy",
         L"dddd, d. MMMM yyyy", L"Montag", L"M\u00E4rz"},
        {L"fr-FR", 0x040C, L",", L"\u00A0", L";", L"/", L":", L"", L"1", L"850", L"HH:mm:ss", L"dd/MM/yyyy",
         L"dddd d MMMM yyyy", L"lundi", L"mars"},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(Win32Test::SetUserLocale(r.locale));
        EXPECT_EQ(GetUserDefaultLCID(), r.lcid);
        // The language id is the low 16 bits of the locale id.
        EXPECT_EQ(GetUserDefaultLangID(), LANGID(r.lcid));
        EXPECT_EQ(Info(LOCALE_SDECIMAL), r.decimal) << r.locale;
        EXPECT_EQ(Info(LOCALE_STHOUSAND), r.thousand) << r.locale;
        EXPECT_EQ(Info(LOCALE_SLIST), r.list) << r.locale;
        EXPECT_EQ(Info(LOCALE_SDATE), r.date) << r.locale;
        EXPECT_EQ(Info(LOCALE_STIME), r.time) << r.locale;
        EXPECT_EQ(Info(LOCALE_S1159), r.am) << r.locale;
        EXPECT_EQ(Info(LOCALE_ITIME), r.itime) << r.locale;
        EXPECT_EQ(Info(LOCALE_ITIMEMARKPOSN), L"0") << r.locale;
        EXPECT_EQ(Info(LOCALE_IDEFAULTCODEPAGE), r.codePage) << r.locale;
        EXPECT_EQ(Info(LOCALE_IDEFAULTANSICODEPAGE), L"1252") << r.locale;
        EXPECT_EQ(Info(LOCALE_STIMEFORMAT), r.timeFormat) << r.locale;
        EXPECT_EQ(Info(LOCALE_SSHORTDATE), r.shortDate) << r.locale;
        EXPECT_EQ(Info(LOCALE_SLONGDATE), r.longDate) << r.locale;
        // Day names count from Monday, so number 1 is not Sunday.
        EXPECT_EQ(Info(LOCALE_SDAYNAME1), r.monday) << r.locale;
        EXPECT_EQ(Info(LOCALE_SMONTHNAME3), r.march) << r.locale;
        // An explicit id reads the same table; the system locale stays en-US.
        EXPECT_EQ(Info(LOCALE_SDECIMAL, r.lcid), r.decimal);
        EXPECT_EQ(Info(LOCALE_SDECIMAL, LOCALE_SYSTEM_DEFAULT), L".");
    }
    // A locale without a built-in table is refused, and the last one chosen in the loop stays.
    EXPECT_FALSE(Win32Test::SetUserLocale(L"ja-JP"));
    EXPECT_EQ(Win32Test::UserLocaleName(), L"fr-FR");
}

TEST_F(LocaleInfoTest, LengthQueryAndBufferRules) {
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLONGDATE, nullptr, 0), 19); // 18 characters + NUL
    wchar_t small[4];
    // A buffer that is too small gives 0 and an error, not a cut text.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLONGDATE, small, 4), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, 0x7777, small, 4), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FLAGS));
    // 0x0411 is Japanese, which has no table here; an unknown locale and an unknown type give
    // different errors.
    EXPECT_EQ(GetLocaleInfoW(0x0411, LOCALE_SDECIMAL, small, 4), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    DWORD number = 0;
    // The number goes into the buffer as a binary DWORD. Sizes count wide characters, and with a
    // 4-byte WCHAR the DWORD takes just 1, which is also the result.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTCODEPAGE | LOCALE_RETURN_NUMBER,
                             reinterpret_cast<LPWSTR>(&number), sizeof number / sizeof(WCHAR)),
              1);
    EXPECT_EQ(number, 437u);
}

TEST_F(LocaleInfoTest, AnsiVersionUsesCodePage1252) {
    ASSERT_TRUE(Win32Test::SetUserLocale(L"fr-FR"));
    char buffer[8];
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8), 2);
    EXPECT_STREQ(buffer, ",");
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buffer, 8), 2);
    // The no-break space is the single byte A0 in code page 1252; the cast avoids a negative value
    // where char is signed.
    EXPECT_EQ(static_cast<unsigned char>(buffer[0]), 0xA0);
    // Seven characters and the terminator; UTF-8 would need 9 bytes, as its "é" takes two.
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME2, nullptr, 0), 8); // "février"
}

TEST_F(LocaleInfoTest, OverridesAndFailuresOfTheUserLocale) {
    Win32Test::SetLocaleInfoOverride(LOCALE_SDATE, L".");
    Win32Test::SetLocaleInfoOverride(LOCALE_SDECIMAL, L"::");
    EXPECT_EQ(Info(LOCALE_SDATE), L".");
    EXPECT_EQ(Info(LOCALE_SDECIMAL), L"::");
    // This flag reads the locale's own value past the override, which stays in force for calls
    // without it.
    EXPECT_EQ(Info(LOCALE_SDECIMAL | LOCALE_NOUSEROVERRIDE), L".");
    // Null removes the override of this one type.
    Win32Test::SetLocaleInfoOverride(LOCALE_SDECIMAL, nullptr);
    EXPECT_EQ(Info(LOCALE_SDECIMAL), L".");

    Win32Test::FailLocaleInfo(LOCALE_STHOUSAND);
    EXPECT_EQ(Info(LOCALE_STHOUSAND), L"<failed>");
    char narrow[4];
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, narrow, 4), 0);
    // The injected failure touches just its own type.
    EXPECT_EQ(Info(LOCALE_SDECIMAL), L".");

    // Choosing a locale drops the overrides.
    Win32Test::SetUserLocale(L"de-DE");
    EXPECT_EQ(Info(LOCALE_SDATE), L".");
    // German dates use "." like the override did, so only the change to en-US proves that the
    // override is gone.
    Win32Test::SetUserLocale(L"en-US");
    EXPECT_EQ(Info(LOCALE_SDATE), L"/");
}

TEST_F(LocaleInfoTest, UserInterfaceLanguageFollowsTheLocaleUnlessSet) {
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x0409);
    Win32Test::SetUserLocale(L"de-DE");
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x0407);
    Win32Test::SetUserUILanguage(MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN));
    EXPECT_EQ(PRIMARYLANGID(GetUserDefaultUILanguage()), LANG_JAPANESE);
    // The interface language is now Japanese, but the thread's locale is still the German one.
    EXPECT_EQ(GetThreadLocale(), 0x0407u);
}

} // namespace
