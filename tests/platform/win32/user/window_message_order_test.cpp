// Message order of window creation, destruction, focus changes, clicks, double clicks and capture.
#include "user_fixture.h"

using namespace UserTest;

class WindowMessages : public UserFixture {};

TEST_F(WindowMessages, CreationSendsTheWindowsSequenceAndTheVisibleBitComesLast) {
    bool visibleDuringCreate = true;
    std::wstring textAtCreate;
    Log().clear();
    HWND top = TopLevel(10, 10, 200, 100, WS_POPUP | WS_VISIBLE);
    std::vector<UINT> order = Messages(top, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                                             WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_ACTIVATE, WM_SETFOCUS});
    // Showing activates the window before WM_WINDOWPOSCHANGED tells it what changed.
    std::vector<UINT> expected{WM_NCCREATE,   WM_NCCALCSIZE,        WM_CREATE,   WM_SIZE,     WM_MOVE,
                               WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_ACTIVATE, WM_SETFOCUS, WM_WINDOWPOSCHANGED};
    EXPECT_EQ(order, expected);

    // During WM_CREATE the window is not yet visible, and the text is already set (by WM_NCCREATE's default).
    HWND probe = nullptr;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = L"CreateProbe";
    static bool* vis;
    static std::wstring* txt;
    vis = &visibleDuringCreate;
    txt = &textAtCreate;
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_CREATE) {
            *vis = IsWindowVisible(h) != FALSE;
            wchar_t b[32];
            GetWindowTextW(h, b, 32);
            *txt = b;
        }
        return DefWindowProcW(h, m, w, l);
    };
    RegisterClassExW(&wc);
    probe = CreateWindowExW(0, L"CreateProbe", L"caption", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_TRUE(probe);
    EXPECT_FALSE(visibleDuringCreate);
    EXPECT_EQ(textAtCreate, L"caption");
    EXPECT_TRUE(IsWindowVisible(probe));
}

TEST_F(WindowMessages, CreateRefusedByNcCreateOrCreateGivesNoWindow) {
    for (UINT refuse : {(UINT)WM_NCCREATE, (UINT)WM_CREATE}) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        static UINT which;
        which = refuse;
        wc.lpszClassName = refuse == WM_NCCREATE ? L"RefuseNc" : L"RefuseCreate";
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == which)
                return m == WM_NCCREATE ? FALSE : -1;
            return DefWindowProcW(h, m, w, l);
        };
        RegisterClassExW(&wc);
        EXPECT_EQ(CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
                  nullptr);
    }
}

TEST_F(WindowMessages, DestroyTellsParentsFirstAndFinishesChildrenFirst) {
    HWND top = TopLevel();
    HWND a = Child(top, 0, 0, 10, 10, 1);
    HWND b = Child(a, 0, 0, 5, 5, 2);
    Log().clear();
    DestroyWindow(top);
    std::vector<std::pair<HWND, UINT>> seq;
    for (auto& m : Log())
        if (m.msg == WM_DESTROY || m.msg == WM_NCDESTROY)
            seq.push_back({m.hwnd, m.msg});
    std::vector<std::pair<HWND, UINT>> expected{{top, WM_DESTROY}, {a, WM_DESTROY},   {b, WM_DESTROY},
                                                {b, WM_NCDESTROY}, {a, WM_NCDESTROY}, {top, WM_NCDESTROY}};
    EXPECT_EQ(seq, expected);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(b));
    // Nothing posted for a dead window survives it.
    EXPECT_EQ(Win32Test::PumpUntilIdle(), 0);
}

TEST_F(WindowMessages, FocusChangeKillsTheOldWindowBeforeTellingTheNewOne) {
    HWND top = TopLevel();
    HWND a = Child(top, 0, 0, 50, 50, 1);
    HWND b = Child(top, 60, 0, 50, 50, 2);
    SetFocus(a);
    Log().clear();
    EXPECT_EQ(SetFocus(b), a);
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].hwnd, a);
    EXPECT_EQ(Log()[0].msg, (UINT)WM_KILLFOCUS);
    EXPECT_EQ((HWND)Log()[0].wParam, b);
    EXPECT_EQ(Log()[1].hwnd, b);
    EXPECT_EQ(Log()[1].msg, (UINT)WM_SETFOCUS);
    EXPECT_EQ((HWND)Log()[1].wParam, a);
    EXPECT_EQ(GetFocus(), b);

    // Hiding the focused child gives the focus to its parent; a disabled window cannot take it.
    ShowWindow(b, SW_HIDE);
    EXPECT_EQ(GetFocus(), top);
    EnableWindow(a, FALSE);
    EXPECT_EQ(SetFocus(a), nullptr);
    EXPECT_EQ(GetFocus(), top);
}

TEST_F(WindowMessages, FocusMovedInsideKillFocusIsNotOverwritten) {
    HWND top = TopLevel();
    HWND a = Child(top, 0, 0, 50, 50, 1);
    HWND b = Child(top, 60, 0, 50, 50, 2);
    HWND c = Child(top, 120, 0, 50, 50, 3);
    SetFocus(a);
    // An editor that gives the focus elsewhere while it loses it.
    Handlers()[a] = [&](UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m == WM_KILLFOCUS)
            SetFocus(c);
        return false;
    };
    SetFocus(b);
    EXPECT_EQ(GetFocus(), c);
}

TEST_F(WindowMessages, ClickOnAnInactiveWindowActivatesItThenPressesAndReleases) {
    HWND other = TopLevel(500, 500, 100, 100);
    HWND top = TopLevel(10, 10, 200, 200);
    SetActiveWindow(other);
    HWND child = Child(top, 20, 20, 50, 50, 7);
    Log().clear();
    Win32Test::Click(child, 5, 6);
    auto order = Messages(nullptr, {WM_MOUSEACTIVATE, WM_ACTIVATE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE});
    std::vector<UINT> expected{WM_MOUSEMOVE, WM_MOUSEACTIVATE, WM_MOUSEACTIVATE, WM_ACTIVATE,
                               WM_ACTIVATE,  WM_LBUTTONDOWN,   WM_LBUTTONUP};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(GetActiveWindow(), top);
    for (auto& m : Log())
        if (m.msg == WM_LBUTTONDOWN) {
            EXPECT_EQ(m.hwnd, child);
            EXPECT_EQ(GET_X_LPARAM(m.lParam), 5);
            EXPECT_EQ(GET_Y_LPARAM(m.lParam), 6);
            EXPECT_EQ(m.wParam, (WPARAM)MK_LBUTTON);
        }
}

TEST_F(WindowMessages, DoubleClickNeedsTheClassStyleTheTimeAndTheRectangle) {
    HWND top = TopLevel();
    HWND dbl = Child(top, 0, 0, 100, 100, 1);
    HWND plain = Child(top, 100, 0, 100, 100, 2, WS_CHILD | WS_VISIBLE, L"RecorderNoDbl");
    std::vector<UINT> buttons{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
    Log().clear();
    Win32Test::DoubleClick(dbl, 10, 10);
    EXPECT_EQ(Messages(dbl, buttons),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    Log().clear();
    Win32Test::DoubleClick(plain, 10, 10);
    EXPECT_EQ(Messages(plain, buttons),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    // Too late, too far, or a third click: plain presses.
    Win32Test::AdvanceTime(1000);
    Log().clear();
    Win32Test::Click(dbl, 10, 10);
    Win32Test::AdvanceTime(GetDoubleClickTime() + 1);
    Win32Test::Click(dbl, 10, 10);
    Win32Test::Click(dbl, 40, 10);
    EXPECT_EQ(Messages(dbl, {WM_LBUTTONDBLCLK}).size(), 0u);
    Win32Test::Click(dbl, 40, 10);
    Win32Test::Click(dbl, 40, 10);
    EXPECT_EQ(Messages(dbl, {WM_LBUTTONDBLCLK}).size(), 1u);
}

TEST_F(WindowMessages, RightButtonUpBecomesAContextMenuThatClimbsToTheParent) {
    HWND top = TopLevel(100, 100, 200, 200);
    HWND child = Child(top, 10, 10, 50, 50, 1);
    Log().clear();
    Win32Test::Click(child, 3, 4, Win32Test::Button::Right);
    std::vector<Msg> menus;
    for (auto& m : Log())
        if (m.msg == WM_CONTEXTMENU)
            menus.push_back(m);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0].hwnd, child);
    EXPECT_EQ(menus[1].hwnd, top);
    EXPECT_EQ((HWND)menus[1].wParam, child);
    POINT p{3, 4};
    ClientToScreen(child, &p);
    EXPECT_EQ(GET_X_LPARAM(menus[0].lParam), p.x);
    EXPECT_EQ(GET_Y_LPARAM(menus[0].lParam), p.y);
}

TEST_F(WindowMessages, CaptureRoutesTheMouseAndTellsTheLoser) {
    HWND top = TopLevel(100, 100, 300, 300);
    HWND a = Child(top, 0, 0, 50, 50, 1);
    HWND b = Child(top, 100, 100, 50, 50, 2);
    SetCapture(a);
    Log().clear();
    POINT far{150, 150};
    ClientToScreen(top, &far);
    Win32Test::MoveMouse(far); // over b, but a has the capture
    ASSERT_FALSE(Messages(a, {WM_MOUSEMOVE}).empty());
    EXPECT_TRUE(Messages(b, {WM_MOUSEMOVE}).empty());
    for (auto& m : Log())
        if (m.msg == WM_MOUSEMOVE && m.hwnd == a) {
            EXPECT_EQ(GET_X_LPARAM(m.lParam), 150);
            EXPECT_EQ(GET_Y_LPARAM(m.lParam), 150);
        }
    POINT outside{-20, -30};
    ClientToScreen(a, &outside);
    Win32Test::MoveMouse(outside);
    EXPECT_EQ(GET_X_LPARAM(Log().back().lParam), -20);
    EXPECT_EQ(GET_Y_LPARAM(Log().back().lParam), -30);

    Log().clear();
    SetCapture(b);
    ASSERT_EQ(Messages(a, {WM_CAPTURECHANGED}).size(), 1u);
    EXPECT_EQ((HWND)Log()[0].lParam, b);
    ReleaseCapture();
    EXPECT_EQ(Messages(b, {WM_CAPTURECHANGED}).size(), 1u);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowMessages, MouseSkipsDisabledChildrenAndTransparentHits) {
    HWND top = TopLevel(0, 0, 200, 200);
    HWND child = Child(top, 10, 10, 50, 50, 1);
    EnableWindow(child, FALSE);
    Log().clear();
    Win32Test::Click(child, 5, 5);
    EXPECT_TRUE(Messages(child, {WM_LBUTTONDOWN}).empty());
    EXPECT_EQ(Messages(top, {WM_LBUTTONDOWN}).size(), 1u);

    EnableWindow(child, TRUE);
    Win32Test::AdvanceTime(1000); // no double click with the press before
    Handlers()[child] = [](UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m == WM_NCHITTEST) {
            r = HTTRANSPARENT;
            return true;
        }
        return false;
    };
    Log().clear();
    Win32Test::Click(child, 5, 5);
    EXPECT_TRUE(Messages(child, {WM_LBUTTONDOWN}).empty());
    EXPECT_EQ(Messages(top, {WM_LBUTTONDOWN}).size(), 1u);
}

TEST_F(WindowMessages, SubclassingSeesMessagesFirstAndPassesTheRestOn) {
    HWND top = TopLevel();
    static WNDPROC original;
    static std::vector<UINT> seen;
    seen.clear();
    original = (WNDPROC)SetWindowLongPtrW(
        top, GWLP_WNDPROC, (LONG_PTR) + [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            seen.push_back(m);
            if (m == WM_USER + 1)
                return 42;
            return CallWindowProcW(original, h, m, w, l);
        });
    EXPECT_EQ(original, (WNDPROC)RecorderProc);
    Log().clear();
    EXPECT_EQ(SendMessageW(top, WM_USER + 1, 0, 0), 42);
    EXPECT_EQ(SendMessageW(top, WM_USER + 2, 0, 0), 0);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    EXPECT_EQ(Messages(top), (std::vector<UINT>{WM_USER + 2}));
}

TEST_F(WindowMessages, PostedMessagesWaitForThePumpInOrder) {
    HWND top = TopLevel();
    Win32Test::PumpUntilIdle(); // its first paint
    Log().clear();
    PostMessageW(top, WM_USER + 1, 1, 0);
    PostMessageW(top, WM_USER + 2, 2, 0);
    SendMessageW(top, WM_USER + 3, 3, 0);
    EXPECT_EQ(Messages(top), (std::vector<UINT>{WM_USER + 3}));
    EXPECT_EQ(Win32Test::PumpUntilIdle(), 2);
    EXPECT_EQ(Messages(top), (std::vector<UINT>{WM_USER + 3, WM_USER + 1, WM_USER + 2}));
    // GetMessage answers as for WM_QUIT when nothing is left, and PostQuitMessage ends a loop.
    PostMessageW(top, WM_USER + 4, 0, 0);
    PostQuitMessage(3);
    MSG m;
    int got = 0;
    while (GetMessageW(&m, nullptr, 0, 0)) {
        ++got;
        DispatchMessageW(&m);
    }
    EXPECT_EQ(got, 1);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(GetMessageW(&m, nullptr, 0, 0));
}

TEST_F(WindowMessages, MovingAndSizingGoThroughWindowPosChangedToSizeAndMove) {
    HWND top = TopLevel(0, 0, 300, 300);
    HWND child = Child(top, 10, 10, 50, 50, 1, WS_CHILD | WS_VISIBLE | WS_BORDER);
    Log().clear();
    MoveWindow(child, 20, 30, 80, 60, TRUE);
    EXPECT_EQ(Messages(child, {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    for (auto& m : Log())
        if (m.msg == WM_SIZE) {
            EXPECT_EQ(LOWORD(m.lParam), 78); // less the one-pixel border
            EXPECT_EQ(HIWORD(m.lParam), 58);
        }
    RECT wr, cr;
    GetWindowRect(child, &wr);
    GetClientRect(child, &cr);
    EXPECT_EQ(wr.left, 20);
    EXPECT_EQ(wr.top, 30);
    EXPECT_EQ(cr.right, 78);
    POINT p{0, 0};
    MapWindowPoints(child, top, &p, 1);
    EXPECT_EQ(p.x, 21);
    EXPECT_EQ(p.y, 31);
    Log().clear();
    SetWindowPos(child, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(Messages(child, {WM_SIZE, WM_MOVE}).empty());
}
