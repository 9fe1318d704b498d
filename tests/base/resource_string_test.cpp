// Resource strings in the user-interface language first, brand tokens, HRESULT texts and XQor.
#include <gtest/gtest.h>

#include <owl/applicat.h>
#include <win32_test.h>

#include <memory>

#include "base/brand_tokens.h"
#include "base/qor_string.h"
#include "base/xqor.h"
#include "test_string_table.h"

using Qor::String;

namespace {

HINSTANCE Exe() { return GetModuleHandleW(nullptr); }

// The gaps in the table matter: 101 has no German text and so needs the fallback, and 106 has no
// text at all. The locale is reset before and after each test, so that no language setting passes
// from one to the next.
class ResourceStringTest : public testing::Test {
protected:
    void SetUp() override { Win32Test::ResetLocale(); }
    void TearDown() override { Win32Test::ResetLocale(); }

    TestStringTable table{{
        {{kLangEnglishUS, 100}, u"Settings"},
        {{kLangGerman, 100}, u"Einstellungen"},
        {{kLangEnglishUS, 101}, u"Only in English"},
        {{kLangEnglishUS, 102}, u"TRAZEL saves TRAZEL files"},
        {{kLangGerman, 102}, u"TRAZEL speichert"},
        {{kLangEnglishUS, 103}, u"TRAZELFORWINDOWS by Qor (OEM) for PULVEX, NORVANE"},
        {{kLangEnglishUS, 104}, u"Smile \U0001F600"},
        {{kLangEnglishUS, 105}, u"TRAZELTRAZEL"},
    }};
};

} // namespace

TEST_F(ResourceStringTest, WithoutAnApplicationTheDefaultLanguageIsUsed) {
    // An application object left alive by another test would supply its own language, and the
    // results below would no longer show the default.
    ASSERT_EQ(nullptr, owl::GetApplicationObject());
    EXPECT_EQ(L"Settings", String(Exe(), 100, false).wstr());
    EXPECT_EQ(L"Settings", String(nullptr, 100, false).wstr()) << "a null module is the host executable";
}

TEST_F(ResourceStringTest, TheApplicationsLanguageComesFirstThenTheDefault) {
    // The application isn't passed to the strings, which find it by themselves, so it has to stay
    // alive while they are built. A language set later applies to strings constructed from then
    // on.
    owl::TApplication app(L"test");
    app.SetLangId(kLangGerman);
    EXPECT_EQ(L"Einstellungen", String(nullptr, 100, false).wstr());
    EXPECT_EQ(L"Only in English", String(nullptr, 101, false).wstr()) << "an entry missing in German";
    app.SetLangId(kLangEnglishUS);
    EXPECT_EQ(L"Settings", String(nullptr, 100, false).wstr());
}

// Windows stores string resources in blocks of 16 ids. Id 106 falls into the block from 96 to 111
// that holds the other texts, so only its entry is empty, while 4000 belongs to a block the table
// doesn't have. Both give the shared empty representation.
TEST_F(ResourceStringTest, MissingEntriesGiveTheEmptyString) {
    EXPECT_TRUE(String(nullptr, 0, true).IsEmpty());
    EXPECT_TRUE(String(nullptr, 106, true).IsEmpty());
    EXPECT_TRUE(String(nullptr, 4000, true).IsEmpty());
    EXPECT_EQ(String::EmptyRep()->CharArray(), String(nullptr, 106, true).c_str());
}

TEST_F(ResourceStringTest, BrandTokensAreReplacedWhenAsked) {
    EXPECT_EQ(L"Velmora saves Velmora files", String(nullptr, 102, true).wstr());
    EXPECT_EQ(L"TRAZEL saves TRAZEL files", String(nullptr, 102, false).wstr());
    // The longest token has to win: taking TRAZEL first would leave "VelmoraFORWINDOWS". Two
    // different tokens, Qor and OEM, give the same word.
    EXPECT_EQ(L"Velmora by Norvane (Norvane) for Pulvex, Norvane", String(nullptr, 103, true).wstr());
    EXPECT_EQ(L"VelmoraVelmora", String(nullptr, 105, true).wstr());
    owl::TApplication app(L"test");
    app.SetLangId(kLangGerman);
    EXPECT_EQ(L"Velmora speichert", String(nullptr, 102, true).wstr());
}

TEST_F(ResourceStringTest, TextsBeyondTheBasicPlaneAreDecoded) {
    const String s(nullptr, 104, false);
    EXPECT_EQ(L"Smile \U0001F600", s.wstr());
    // Six characters and the emoji. The resource stores it as two UTF-16 units, and they must be
    // joined into one wide character to give 7 instead of 8.
    EXPECT_EQ(7u, s.Length());
}

// The search continues after the word just inserted, so "QorQor" gives two replacements side by
// side and inserted text is not examined again.
TEST(BrandTokenTest, ReplacementGoesOnBehindTheInsertedWord) {
    String s(L"NORVANE Qor QorQor");
    Qor::ReplaceBrandTokens(s);
    EXPECT_EQ(L"Norvane Norvane NorvaneNorvane", s.wstr());
    String lower(L"trazel qor oem");
    Qor::ReplaceBrandTokens(lower);
    EXPECT_EQ(L"trazel qor oem", lower.wstr()) << "tokens are case-sensitive";
}

// The host executable's texts for the module's own codes, replaced by ones this test knows.
class HResultTextTest : public testing::Test {
protected:
    TestStringTable hostTexts{{
        {{kLangEnglishUS, 57345}, u"Text 57345"},
        {{kLangEnglishUS, 57348}, u"Corrupt data in TRAZEL file."},
        {{kLangEnglishUS, 57349}, u"Newer version."},
        {{kLangEnglishUS, 57358}, u"Text 57358"},
        {{kLangEnglishUS, 57360}, u"Text 57360"},
    }};
};

TEST_F(HResultTextTest, OwnCodesTakeTheHostsStrings) {
    struct Case {
        ULONG code;
        const wchar_t* text;
    };
    // The string id is not the code plus a fixed distance: 0x8203 gives 57348 and 0x8204 gives
    // 57349, but 0x8205 gives 57349 again and 0x8212 gives 57358. The cases take both sides of
    // such jumps.
    const Case cases[] = {
        {0xA0048200, L"Text 57345"},
        {0xA0048203, L"Corrupt data in Velmora file."}, // brand tokens replaced
        {0xA0048204, L"Newer version."},
        {0xA0048205, L"Newer version."},
        {0x80030105, L"Newer version."}, // the storage layer's code is read as 0xA0048205
        {0xA0048212, L"Text 57358"},
        {0xA004821B, L"Text 57360"},
        {0xA004820A, L""}, // no string id
        {0xA004820F, L""}, // cancelled: always empty
        {0xA0048210, L""},
        {0xA0048211, L""},
        {0xA004821C, L""}, // above the table
        {0xA004FFFF, L""},
        {0xA0048100, L""}, // own form, below the table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        // The cast picks the constructor for HRESULT, a signed type, while the table keeps the
        // codes unsigned so that they can be written in hexadecimal.
        EXPECT_EQ(std::wstring(c.text), String(HRESULT(c.code)).wstr());
    }
}

// The expected text is made from the system's own message, so the test doesn't depend on its
// wording: the final CR LF is cut off and a point added only where none is there.
TEST_F(HResultTextTest, SystemTextsLoseTheirLineBreakAndEndWithAPoint) {
    bool sawTextWithoutPoint = false;
    for (HRESULT hr : {E_OUTOFMEMORY, E_FAIL, E_NOTIMPL, E_INVALIDARG}) {
        SCOPED_TRACE(testing::Message() << std::hex << ULONG(hr));
        wchar_t raw[512] = {};
        const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, DWORD(hr),
                                       LANG_USER_DEFAULT, raw, 510, nullptr);
        // Stops the test here if the message is too short, because the comparison two characters
        // before the end needs them to exist.
        ASSERT_GT(n, 2u);
        std::wstring expected(raw, n);
        ASSERT_EQ(0, expected.compare(expected.size() - 2, 2, L"\r\n"));
        expected.resize(expected.size() - 2);
        if (expected.back() != L'.') {
            sawTextWithoutPoint = true;
            expected += L'.';
        }
        const String text(hr);
        EXPECT_EQ(expected, text.wstr());
    }
    EXPECT_TRUE(sawTextWithoutPoint) << "some system text must exercise the added point";
}

TEST_F(HResultTextTest, Win32CodesAskForTheirLowWord) {
    wchar_t raw[512] = {};
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                   ERROR_FILE_NOT_FOUND, LANG_USER_DEFAULT, raw, 510, nullptr);
    ASSERT_GT(n, 2u);
    // The macro puts the Win32 code 2 into the low word of 0x80070002. The text must be the one
    // the system gives for plain 2.
    const std::wstring text = String(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)).wstr();
    EXPECT_FALSE(text.empty());
    // The last character is left out because it may be the added point, which the raw message need
    // not contain. Position 0 means the rest matches from the start. An empty text would match
    // there too, hence the check before.
    EXPECT_EQ(0u, std::wstring(raw, n).find(text.substr(0, text.size() - 1)));
}

TEST_F(HResultTextTest, CodesWithoutTextGiveTheEmptyString) { EXPECT_TRUE(String(HRESULT(0x8004DEAD)).IsEmpty()); }

TEST_F(HResultTextTest, XQorCarriesTheCodeAndItsText) {
    try {
        ThrowXQor(QOR_E_CORRUPT_DATA);
        FAIL() << "ThrowXQor must throw";
    } catch (const XQor& e) {
        EXPECT_EQ(QOR_E_CORRUPT_DATA, e.GetHResult());
        EXPECT_EQ(L"Corrupt data in Velmora file.", e.GetMessage().wstr());
        EXPECT_STREQ("Corrupt data in Velmora file.", e.what());
        const XQor copy(e);
        // Equal pointers show that copying the exception only adds a reference to the message and
        // duplicates no text.
        EXPECT_EQ(e.GetMessage().c_str(), copy.GetMessage().c_str()) << "copies share the message";
    }
    // A message given explicitly takes the place of the text that belongs to the code.
    const XQor withText(E_FAIL, String(L"Gr\u00fc\u00dfe"));
    // The literal is split because a hexadecimal escape takes in every hex digit that follows:
    // unsplit, the final e would become part of the escape.
    EXPECT_STREQ("Gr\xfc\xdf"
                 "e",
                 withText.what());
    // A handler that knows only the standard base class must get the same narrow text through the
    // virtual what().
    const std::exception& base = withText;
    EXPECT_STREQ("Gr\xfc\xdf"
                 "e",
                 base.what());
}

#ifdef TIROVA_HAVE_HOST_STRINGS
// The host executable's own table, as linked: every own code with a string id has a text.
TEST(HostStringTableTest, EveryMappedOwnCodeHasAText) {
    // Codes such as 0xA004820A and 0xA004820F to 0xA0048211 are left out, since they have no text
    // by design.
    for (ULONG code : {0xA0048200u, 0xA0048201u, 0xA0048202u, 0xA0048203u, 0xA0048204u, 0xA0048205u, 0xA0048206u,
                       0xA0048207u, 0xA0048208u, 0xA0048209u, 0xA0048212u, 0xA004821Au, 0xA004821Bu}) {
        SCOPED_TRACE(testing::Message() << std::hex << code);
        EXPECT_FALSE(String(HRESULT(code)).IsEmpty());
    }
    // These strings are loaded directly by id instead of through a code, with both ends of the
    // range included.
    for (UINT id = 20007; id <= 20018; ++id)
        EXPECT_FALSE(String(nullptr, id, true).IsEmpty()) << id;
}
#endif
