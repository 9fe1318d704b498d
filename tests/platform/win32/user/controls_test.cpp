// The built-in controls: the notifications the module relies on, for what a user does and what a program sets.
#include "user_fixture.h"

using namespace UserTest;

class Controls : public UserFixture {
protected:
    HWND top = nullptr;
    std::vector<std::pair<int, int>> commands; // (id, code) of WM_COMMAND at the parent
    void SetUp() override {
        UserFixture::SetUp();
        top = TopLevel(0, 0, 400, 300);
        Handlers()[top] = [this](UINT m, WPARAM w, LPARAM, LRESULT&) {
            if (m == WM_COMMAND)
                commands.push_back({LOWORD(w), HIWORD(w)});
            return false;
        };
    }
    HWND Control(const wchar_t* cls, DWORD style, int id, const wchar_t* text = L"", int x = 10, int y = 10,
                 int w = 100, int h = 24) {
        return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, top, (HMENU)(INT_PTR)id,
                               nullptr, nullptr);
    }
    int Count(int id, int code) { return (int)std::count(commands.begin(), commands.end(), std::make_pair(id, code)); }
    std::wstring Text(HWND h) {
        wchar_t b[256];
        GetWindowTextW(h, b, 256);
        return b;
    }
};

TEST_F(Controls, EditSendsChangeForTypingAndForSetTextAndKeepsItsLimit) {
    HWND e = Control(L"Edit", WS_BORDER | ES_AUTOHSCROLL, 100);
    SendMessageW(e, EM_LIMITTEXT, 5, 0);
    SetFocus(e);
    commands.clear();
    Win32Test::TypeText(L"12.3456");
    EXPECT_EQ(Text(e), L"12.34");
    // A key refused at the limit says EN_MAXTEXT and then, as for any key, that the text may have changed.
    EXPECT_EQ(Count(100, EN_CHANGE), 7);
    EXPECT_EQ(Count(100, EN_MAXTEXT), 2);
    Win32Test::PressKey(VK_BACK);
    EXPECT_EQ(Text(e), L"12.3");
    commands.clear();
    SetWindowTextW(e, L"7");
    EXPECT_EQ(Count(100, EN_CHANGE), 1);
    // Selection, replacement and deletion.
    SetWindowTextW(e, L"abcdef");
    SendMessageW(e, EM_SETSEL, 1, 3);
    DWORD a = 0, b = 0;
    SendMessageW(e, EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 3u);
    Win32Test::TypeText(L"X");
    EXPECT_EQ(Text(e), L"aXdef");
    Win32Test::PressKey(VK_DELETE);
    EXPECT_EQ(Text(e), L"aXef");
    SendMessageW(e, EM_SETSEL, 0, -1);
    Win32Test::PressKey(VK_DELETE);
    EXPECT_EQ(Text(e), L"");
    // WM_GETTEXT truncates to the buffer and counts what it copied.
    SetWindowTextW(e, L"hello");
    wchar_t small[4];
    EXPECT_EQ(GetWindowTextW(e, small, 4), 3);
    EXPECT_EQ(std::wstring(small), L"hel");
    EXPECT_EQ(GetWindowTextLengthW(e), 5);
}

TEST_F(Controls, ReadOnlyAndNumberEditsRefuseWhatTheyMust) {
    HWND num = Control(L"Edit", ES_NUMBER, 101);
    SetFocus(num);
    Win32Test::TypeText(L"1a2");
    EXPECT_EQ(Text(num), L"12");
    HWND ro = Control(L"Edit", ES_READONLY, 102, L"fixed", 10, 50);
    SetFocus(ro);
    commands.clear();
    Win32Test::TypeText(L"zz");
    Win32Test::PressKey(VK_BACK);
    EXPECT_EQ(Text(ro), L"fixed");
    EXPECT_EQ(Count(102, EN_CHANGE), 0);
}

TEST_F(Controls, PushButtonClicksOnlyWhenReleasedInside) {
    HWND b = Control(L"Button", BS_PUSHBUTTON, 200, L"Go");
    commands.clear();
    Win32Test::Click(b, 5, 5);
    EXPECT_EQ(Count(200, BN_CLICKED), 1);
    EXPECT_EQ(GetFocus(), b);
    // Pressed, dragged out and released outside: nothing.
    POINT in{5, 5}, out{300, 200};
    ClientToScreen(b, &in);
    ClientToScreen(top, &out);
    Win32Test::AdvanceTime(1000);
    Win32Test::MoveMouse(in);
    Win32Test::MouseDown();
    EXPECT_TRUE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    Win32Test::MoveMouse(out);
    EXPECT_FALSE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    Win32Test::MouseUp();
    EXPECT_EQ(Count(200, BN_CLICKED), 1);
    EXPECT_EQ(GetCapture(), nullptr);
    // The space bar clicks a focused button; a disabled one takes no click of the mouse, though BM_CLICK still
    // sends it the press and the release.
    Win32Test::PressKey(VK_SPACE);
    EXPECT_EQ(Count(200, BN_CLICKED), 2);
    EnableWindow(b, FALSE);
    Win32Test::AdvanceTime(1000);
    Win32Test::Click(b, 5, 5);
    EXPECT_EQ(Count(200, BN_CLICKED), 2);
    SendMessageW(b, BM_CLICK, 0, 0);
    EXPECT_EQ(Count(200, BN_CLICKED), 3);
}

TEST_F(Controls, CheckBoxesAndRadioGroupsFollowTheirAutomaticRules) {
    HWND check = Control(L"Button", BS_AUTOCHECKBOX | WS_TABSTOP, 300, L"&Check", 10, 10);
    commands.clear();
    Win32Test::Click(check, 3, 3);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(Count(300, BN_CLICKED), 1);
    SendMessageW(check, BM_SETCHECK, BST_UNCHECKED, 0); // programmatic: no notification
    EXPECT_EQ(Count(300, BN_CLICKED), 1);

    // r1 and r2 form one group; r3 starts its own with WS_GROUP.
    HWND r1 = Control(L"Button", BS_AUTORADIOBUTTON | WS_GROUP, 301, L"One", 10, 40);
    HWND r2 = Control(L"Button", BS_AUTORADIOBUTTON, 302, L"Two", 10, 70);
    HWND r3 = Control(L"Button", BS_AUTORADIOBUTTON | WS_GROUP, 303, L"Three", 10, 100);
    HWND after = Control(L"Static", WS_GROUP, 304, L"end", 10, 130);
    (void)after;
    SendMessageW(r1, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(r3, BM_SETCHECK, BST_CHECKED, 0);
    Win32Test::AdvanceTime(1000);
    Win32Test::Click(r2, 3, 3);
    EXPECT_EQ(SendMessageW(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(r2, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(r3, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(Count(302, BN_CLICKED), 1);
}

TEST_F(Controls, ComboSelectionNotifiesOnlyForTheUser) {
    HWND c = Control(L"ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL, 400, L"", 10, 10, 120, 200);
    for (const wchar_t* s : {L"Average", L"Maximum", L"Minimum"})
        SendMessageW(c, CB_ADDSTRING, 0, (LPARAM)s);
    RECT r;
    GetWindowRect(c, &r);
    EXPECT_LT(r.bottom - r.top, 200); // the asked height is the list's
    RECT dropped;
    SendMessageW(c, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&dropped);
    EXPECT_EQ(dropped.bottom - dropped.top, 200);
    EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), CB_ERR);
    commands.clear();
    SendMessageW(c, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(Count(400, CBN_SELCHANGE), 0);
    EXPECT_EQ(Text(c), L"Maximum");
    Win32Test::ChooseComboItem(c, 2);
    EXPECT_EQ(Count(400, CBN_SELCHANGE), 1);
    EXPECT_EQ(Count(400, CBN_DROPDOWN), 1);
    EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 2);
    // Arrow keys on the closed list choose too.
    SetFocus(c);
    Win32Test::PressKey(VK_UP);
    EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Count(400, CBN_SELCHANGE), 2);
    EXPECT_EQ(SendMessageW(c, CB_SETCURSEL, (WPARAM)-1, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(c, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)L"minimum"), 2);
}

TEST_F(Controls, ComboWithAnEditReportsEditChangesAndFocusLoss) {
    HWND c = Control(L"ComboBox", CBS_DROPDOWN, 401, L"", 10, 10, 120, 100);
    HWND other = Control(L"Button", BS_PUSHBUTTON, 402, L"x", 200, 10);
    SetFocus(c);
    HWND edit = GetFocus();
    EXPECT_TRUE(IsChild(c, edit));
    commands.clear();
    Win32Test::TypeText(L"1-4");
    EXPECT_EQ(Count(401, CBN_EDITCHANGE), 3);
    EXPECT_EQ(Text(c), L"1-4");
    SetFocus(other);
    EXPECT_EQ(Count(401, CBN_KILLFOCUS), 1);
}

TEST_F(Controls, ExtendedListBoxSelectsRangesAndNotifiesTheUsersChanges) {
    HWND l = Control(L"ListBox", LBS_EXTENDEDSEL | LBS_NOTIFY, 500, L"", 10, 10, 120, 200);
    for (int i = 0; i < 6; ++i)
        SendMessageW(l, LB_ADDSTRING, 0, (LPARAM)(L"item " + std::to_wstring(i)).c_str());
    int h = (int)SendMessageW(l, LB_GETITEMHEIGHT, 0, 0);
    ASSERT_GT(h, 0);
    commands.clear();
    Win32Test::Click(l, 5, h * 1 + 1);
    Win32Test::KeyDown(VK_SHIFT);
    Win32Test::AdvanceTime(1000);
    Win32Test::Click(l, 5, h * 3 + 1);
    Win32Test::KeyUp(VK_SHIFT);
    EXPECT_EQ(SendMessageW(l, LB_GETSELCOUNT, 0, 0), 3);
    Win32Test::KeyDown(VK_CONTROL);
    Win32Test::AdvanceTime(1000);
    Win32Test::Click(l, 5, h * 5 + 1);
    Win32Test::KeyUp(VK_CONTROL);
    int sel[8];
    int n = (int)SendMessageW(l, LB_GETSELITEMS, 8, (LPARAM)sel);
    EXPECT_EQ(std::vector<int>(sel, sel + n), (std::vector<int>{1, 2, 3, 5}));
    EXPECT_EQ(Count(500, LBN_SELCHANGE), 3);
    // Programmatic selection is silent.
    SendMessageW(l, LB_SETSEL, FALSE, -1);
    EXPECT_EQ(SendMessageW(l, LB_GETSELCOUNT, 0, 0), 0);
    EXPECT_EQ(Count(500, LBN_SELCHANGE), 3);
    Win32Test::SelectListItems(l, {0, 4});
    EXPECT_EQ(SendMessageW(l, LB_GETSELCOUNT, 0, 0), 2);
    EXPECT_EQ(Count(500, LBN_SELCHANGE), 4);
    SendMessageW(l, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(SendMessageW(l, LB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(SendMessageW(l, LB_GETSEL, 3, 0), 1);
}

TEST_F(Controls, UpDownStepsWithinItsRangeAndWritesItsBuddy) {
    HWND e = Control(L"Edit", ES_NUMBER, 1193, L"", 10, 10, 60, 22);
    HWND ud = Control(UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_AUTOBUDDY, 1084, L"", 0, 0,
                      16, 22);
    EXPECT_EQ((HWND)SendMessageW(ud, UDM_GETBUDDY, 0, 0), e);
    RECT er, ur;
    GetWindowRect(e, &er);
    GetWindowRect(ud, &ur);
    EXPECT_EQ(ur.right, er.right + 14); // placed at the buddy's right, which made room for it
    SendMessageW(ud, UDM_SETRANGE, 0, MAKELPARAM(10, 1));
    SendMessageW(ud, UDM_SETPOS, 0, MAKELPARAM(9, 0));
    EXPECT_EQ(Text(e), L"9");
    commands.clear();
    Win32Test::UpDownStep(ud, 3);
    EXPECT_EQ(Text(e), L"10");
    EXPECT_EQ(Count(1193, EN_CHANGE), 1);
    SetFocus(e);
    Win32Test::PressKey(VK_DOWN);
    EXPECT_EQ(Text(e), L"9");
    // The position follows what is typed into the buddy.
    SetWindowTextW(e, L"4");
    EXPECT_EQ(LOWORD(SendMessageW(ud, UDM_GETPOS, 0, 0)), 4);
}

TEST_F(Controls, ScrollBarKeepsItsPositionInsideRangeAndPage) {
    HWND sb = Control(L"ScrollBar", SBS_VERT, 100, L"", 300, 0, 17, 200);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 500, 0};
    SetScrollInfo(sb, SB_CTL, &si, TRUE);
    EXPECT_EQ(GetScrollPos(sb, SB_CTL), 90);
    int codes = 0;
    Handlers()[top] = [&](UINT m, WPARAM w, LPARAM l, LRESULT&) {
        if (m == WM_VSCROLL && (HWND)l == sb && LOWORD(w) == SB_THUMBTRACK && HIWORD(w) == 42)
            ++codes;
        return false;
    };
    Win32Test::ScrollBarAction(sb, SB_THUMBTRACK, 42);
    EXPECT_EQ(codes, 1);
    si.fMask = SIF_TRACKPOS;
    GetScrollInfo(sb, SB_CTL, &si);
    EXPECT_EQ(si.nTrackPos, 42);
    // A window's own bar keeps its own record.
    SetScrollRange(top, SB_HORZ, 0, 20, FALSE);
    SetScrollPos(top, SB_HORZ, 30, FALSE);
    EXPECT_EQ(GetScrollPos(top, SB_HORZ), 20);
}

// A window's own bar goes once its range fits the page (the client area takes its place) and comes back when the
// range outgrows the page; SIF_DISABLENOSCROLL keeps it, disabled. A scroll bar control stays as its owner left it.
TEST_F(Controls, OwnScrollBarShowsOnlyWhileThereIsSomethingToScroll) {
    HWND w = Control(L"Static", WS_HSCROLL, 101, L"", 10, 10, 120, 80);
    const int bar = GetSystemMetrics(SM_CYHSCROLL);
    auto shown = [&] { return (GetWindowLongPtrW(w, GWL_STYLE) & WS_HSCROLL) != 0; };
    auto clientHeight = [&] {
        RECT c{};
        GetClientRect(w, &c);
        return int(c.bottom);
    };
    struct Case {
        const char* what;
        UINT mask;
        int min, max;
        UINT page;
        bool shown;
    };
    const Case cases[] = {
        {"range past the page", SIF_RANGE | SIF_PAGE, 0, 199, 50, true},
        {"range fits the page", SIF_RANGE | SIF_PAGE, 0, 49, 100, false},
        {"range outgrows the page again", SIF_RANGE | SIF_PAGE, 0, 199, 50, true},
        {"page exactly the range", SIF_RANGE | SIF_PAGE, 0, 49, 50, false},
        {"empty range, no page", SIF_RANGE | SIF_PAGE, 0, 0, 0, false},
        {"range without a page", SIF_RANGE | SIF_PAGE, 0, 10, 0, true},
        {"fits, but kept disabled", SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 49, 100, true},
    };
    for (const Case& c : cases) {
        SCROLLINFO si{sizeof si, c.mask, c.min, c.max, c.page, 0, 0};
        SetScrollInfo(w, SB_HORZ, &si, TRUE);
        EXPECT_EQ(shown(), c.shown) << c.what;
        EXPECT_EQ(clientHeight(), c.shown ? 80 - bar : 80) << c.what;
    }
    // SetScrollRange with equal ends hides the bar as well.
    SetScrollRange(w, SB_HORZ, 0, 100, TRUE);
    EXPECT_TRUE(shown());
    SetScrollRange(w, SB_HORZ, 5, 5, TRUE);
    EXPECT_FALSE(shown());
    HWND control = Control(L"ScrollBar", SBS_HORZ, 102, L"", 10, 100, 150, bar);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 49, 100, 0, 0};
    SetScrollInfo(control, SB_CTL, &si, TRUE);
    EXPECT_TRUE(IsWindowVisible(control));
}

TEST_F(Controls, TooltipShowsOnPopupAndItsOwnTimerHidesIt) {
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, L"", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, top, nullptr,
                               nullptr, nullptr);
    ASSERT_TRUE(tip);
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = top;
    ti.uId = (UINT_PTR)top;
    ti.lpszText = (LPWSTR)L"Help on this";
    EXPECT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, (LPARAM)&ti));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    SendMessageW(tip, TTM_POPUP, 0, 0);
    EXPECT_TRUE(IsWindowVisible(tip));
    Win32Test::AdvanceTime(4999);
    EXPECT_TRUE(IsWindowVisible(tip));
    Win32Test::AdvanceTime(1);
    EXPECT_FALSE(IsWindowVisible(tip));
    SendMessageW(tip, TTM_POPUP, 0, 0);
    SendMessageW(tip, TTM_POP, 0, 0);
    EXPECT_FALSE(IsWindowVisible(tip));
    // The tip never takes the mouse.
    EXPECT_EQ(SendMessageW(tip, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
}

TEST_F(Controls, StaticWithoutNotifyLetsClicksThroughAndWithItReportsThem) {
    HWND quiet = Control(L"Static", SS_LEFT, 600, L"label", 10, 10);
    HWND loud = Control(L"Static", SS_NOTIFY, 601, L"link", 10, 50);
    Log().clear();
    commands.clear();
    Win32Test::Click(quiet, 2, 2);
    EXPECT_EQ(Messages(top, {WM_LBUTTONDOWN}).size(), 1u);
    Win32Test::AdvanceTime(1000);
    Win32Test::Click(loud, 2, 2);
    EXPECT_EQ(Count(601, STN_CLICKED), 1);
}
