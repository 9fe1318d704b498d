// The clipboard: round trips of text and registered formats, the text forms made from each other, ownership of
// what is set, and an open that fails.
#include "user_fixture.h"

using namespace UserTest;

namespace {

// The block has to be movable, as SetClipboardData requires, and the extra character holds the
// terminator that readers of the text rely on. Once the block is set it belongs to the clipboard,
// so the tests never free it.
HGLOBAL WideBlock(const std::wstring& s) {
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, (s.size() + 1) * sizeof(wchar_t));
    wmemcpy((wchar_t*)GlobalLock(g), s.c_str(), s.size() + 1);
    GlobalUnlock(g);
    return g;
}

// Works only while the clipboard is open; otherwise it gives the marker text. The handle stays the
// clipboard's, so the text is copied while locked and the block is unlocked but not freed.
std::wstring ReadWide(UINT format) {
    HANDLE h = GetClipboardData(format);
    if (!h)
        return L"<none>";
    std::wstring s = (const wchar_t*)GlobalLock(h);
    GlobalUnlock(h);
    return s;
}

} // namespace

class Clipboard : public UserFixture {};

TEST_F(Clipboard, UnicodeTextRoundTripsAndAnsiTextIsMadeFromIt) {
    HWND w = TopLevel();
    ASSERT_TRUE(OpenClipboard(w));
    // Emptying is what makes the window that opened the clipboard its owner. Without this call the
    // owner check after closing would not find w.
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_TRUE(SetClipboardData(CF_UNICODETEXT, WideBlock(L"caf\u00E9\t1\r\n")));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(GetClipboardOwner(), w);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    // Nobody set CF_TEXT. It is on offer because it can be made from the Unicode text.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(ReadWide(CF_UNICODETEXT), L"caf\u00E9\t1\r\n");
    HANDLE a = GetClipboardData(CF_TEXT);
    ASSERT_TRUE(a);
    EXPECT_EQ(std::string((const char*)GlobalLock(a)), std::string("caf\xE9\t1\r\n")); // Windows-1252
    GlobalUnlock(a);
    CloseClipboard();
    // Without opening, nothing can be read.
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
}

TEST_F(Clipboard, RegisteredFormatsAreStableAndCaseBlind) {
    UINT f = RegisterClipboardFormatW(L"Tirova Cells");
    // Registered formats get ids from 0xC000 up, clear of the predefined ones such as
    // CF_UNICODETEXT.
    EXPECT_GE(f, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormatW(L"tirova cells"), f);
    EXPECT_NE(RegisterClipboardFormatW(L"Other"), f);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, 4);
    memcpy(GlobalLock(g), "\x01\x02\x03\x04", 4);
    GlobalUnlock(g);
    SetClipboardData(f, g);
    SetClipboardData(CF_UNICODETEXT, WideBlock(L"x"));
    // Starting from 0 gives the first format, and passing each result back gives the next, in the
    // order they were set.
    EXPECT_EQ(EnumClipboardFormats(0), f);
    EXPECT_EQ(EnumClipboardFormats(f), (UINT)CF_UNICODETEXT);
    // Counts just the two formats that were set, not the CF_TEXT that could be made from the
    // second.
    EXPECT_EQ(CountClipboardFormats(), 2);
    HANDLE back = GetClipboardData(f);
    // The very handle that was set comes back, not a copy, so it must not be used after the
    // EmptyClipboard below.
    EXPECT_EQ(back, g);
    EXPECT_EQ(GlobalSize(back), 4u);
    // Emptying frees what the clipboard was given.
    EmptyClipboard();
    EXPECT_EQ(CountClipboardFormats(), 0);
    EXPECT_FALSE(IsClipboardFormatAvailable(f));
    CloseClipboard();
}

TEST_F(Clipboard, OpeningFailsWhileOpenOrWhenToldTo) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, nullptr), nullptr); // not open
    Win32Test::SetClipboardOpenFails(true);
    // The clipboard is closed at this point, so only the switch can make this open fail.
    EXPECT_FALSE(OpenClipboard(nullptr));
    Win32Test::SetClipboardOpenFails(false);
    EXPECT_TRUE(OpenClipboard(nullptr));
    CloseClipboard();
    auto counts = Win32Test::ClipboardCounts();
    // The two opens are the first and the last. The failed ones are the second open while it was
    // already open and the one under the switch. The refused CloseClipboard is not counted among
    // the closes.
    EXPECT_EQ(counts.opens, 2);
    EXPECT_EQ(counts.failedOpens, 2);
    EXPECT_EQ(counts.closes, 2);
    EXPECT_EQ(counts.empties, 0);
}

TEST_F(Clipboard, EditCopiesAndPastesThroughIt) {
    HWND top = TopLevel();
    HWND a =
        CreateWindowExW(0, L"Edit", L"1.5e-3", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, top, (HMENU)1, nullptr, nullptr);
    HWND b = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, 0, 30, 100, 20, top, (HMENU)2, nullptr, nullptr);
    // 0 to -1 selects the whole text; WM_COPY takes only what is selected.
    SendMessageW(a, EM_SETSEL, 0, -1);
    SendMessageW(a, WM_COPY, 0, 0);
    // Key presses go to the window with the focus, so b needs it before the keys are sent.
    SetFocus(b);
    // Control has to be down while V is pressed, or the edit would see a plain letter instead of
    // the paste shortcut.
    Win32Test::KeyDown(VK_CONTROL);
    Win32Test::PressKey('V');
    Win32Test::KeyUp(VK_CONTROL);
    wchar_t buf[32];
    GetWindowTextW(b, buf, 32);
    EXPECT_EQ(std::wstring(buf), L"1.5e-3");
}
