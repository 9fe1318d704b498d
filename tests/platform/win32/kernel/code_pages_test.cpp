// Windows-1252 and UTF-8 conversions.
#include <gtest/gtest.h>

#include <string>

#include "windows.h"

namespace {

// Checks text conversion in both directions, including the failure results and last-error codes.
// The two helpers call the API twice, first with no buffer to learn the length and then to
// convert, and expect both calls to return the same count. They pass explicit lengths, so no
// terminator is added or counted; the last test covers terminated input and short buffers with
// direct calls.
std::wstring ToWide(UINT cp, const std::string& bytes, DWORD flags = 0) {
    int n = MultiByteToWideChar(cp, flags, bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring out(size_t(n), L'\0');
    EXPECT_EQ(MultiByteToWideChar(cp, flags, bytes.data(), int(bytes.size()), out.data(), n), n);
    return out;
}

// usedDefault goes to both calls unchanged. It must stay null for UTF-8, which rejects a non-null
// pointer there.
std::string ToBytes(UINT cp, const std::wstring& text, BOOL* usedDefault = nullptr) {
    int n = WideCharToMultiByte(cp, 0, text.data(), int(text.size()), nullptr, 0, nullptr, usedDefault);
    std::string out(size_t(n), '\0');
    EXPECT_EQ(WideCharToMultiByte(cp, 0, text.data(), int(text.size()), out.data(), n, nullptr, usedDefault), n);
    return out;
}

TEST(CodePagesTest, Windows1252RoundTripsEveryByte) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += char(b);
    // CP_ACP and CP_THREAD_ACP must both behave as 1252 for the comparison with the same bytes to
    // hold.
    for (UINT cp : {UINT(CP_ACP), UINT(CP_THREAD_ACP), 1252u}) {
        std::wstring wide = ToWide(cp, all);
        ASSERT_EQ(wide.size(), all.size());
        EXPECT_EQ(ToBytes(cp, wide), all);
    }
    std::wstring wide = ToWide(CP_ACP, "\x80\x81\x8A\x9F\xA0\xE9\xFF");
    // 0x80 becomes the euro sign, U+20AC. 0x81 has no character of its own in the code page and
    // maps to U+0081, which is what lets every byte survive the round trip.
    EXPECT_EQ(wide, std::wstring(L"\u20AC\u0081\u0160\u0178\u00A0\u00E9\u00FF"));
    EXPECT_EQ(GetACP(), 1252u);
}

TEST(CodePagesTest, Windows1252UsesTheDefaultCharacterForTheRest) {
    BOOL usedDefault = FALSE;
    // U+0100 has no counterpart and becomes '?', the euro sign becomes 0x80, and the emoji gives a
    // single '?'.
    EXPECT_EQ(ToBytes(CP_ACP, L"a\u0100\u20AC\U0001F600", &usedDefault), "a?\x80?");
    EXPECT_TRUE(usedDefault);
    ToBytes(CP_ACP, L"plain", &usedDefault);
    // The flag is written on success too: the TRUE left by the previous conversion is set back to
    // FALSE.
    EXPECT_FALSE(usedDefault);
    char out[4];
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"\u0100", 1, out, 4, "#", nullptr), 1);
    EXPECT_EQ(out[0], '#');
}

TEST(CodePagesTest, Utf8IncludingCharactersBeyondTheBasicPlane) {
    std::wstring text = L"A\u00E9\u20AC\U0001D11E";
    std::string utf8 = ToBytes(CP_UTF8, text);
    // The four characters take 1, 2, 3 and 4 bytes, so each UTF-8 length is covered.
    EXPECT_EQ(utf8, "A\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E");
    EXPECT_EQ(ToWide(CP_UTF8, utf8), text);
    // Malformed input: replaced, or refused with MB_ERR_INVALID_CHARS.
    EXPECT_EQ(ToWide(CP_UTF8, "a\xFF"
                              "b"),
              L"a\uFFFDb");
    // A three-byte sequence cut off after two bytes gives one replacement character, not one for
    // each byte.
    EXPECT_EQ(ToWide(CP_UTF8, "\xE2\x82"), L"\uFFFD");
    // C0 80 is an overlong form of NUL, which strict decoding must reject.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xC0\x80", 3, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
    // UTF-8 takes no default character.
    BOOL used;
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"x", 1, nullptr, 0, nullptr, &used), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(CodePagesTest, TerminatedInputAndBufferRules) {
    // -1: the terminator is converted and counted.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
    wchar_t wide[4];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 4), 4);
    EXPECT_STREQ(wide, L"abc");
    // "abc" needs four places with its terminator. With three the call returns 0, not a shortened
    // count.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 3), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    char narrow[2];
    // The accented letter takes two bytes and the terminator a third, so two are not enough.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u00E9", -1, narrow, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // An empty length and unknown code pages are invalid.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 0, wide, 4), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(MultiByteToWideChar(932, 0, "abc", 3, wide, 4), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

} // namespace
