// The window tree and states: z-order and enumeration, showing without activation, maximizing, owners and
// pop-ups, window data and the cursor a class sets.
#include "user_fixture.h"

using namespace UserTest;

class WindowTree : public UserFixture {};

TEST_F(WindowTree, ChildrenKeepCreationOrderAndTopLevelWindowsStackNewestFirst) {
    HWND a = TopLevel(), b = TopLevel();
    HWND topmost =
        CreateWindowExW(WS_EX_TOPMOST, L"Recorder", L"", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    HWND c = TopLevel();
    std::vector<HWND> order;
    EnumWindows(
        [](HWND h, LPARAM p) {
            ((std::vector<HWND>*)p)->push_back(h);
            return TRUE;
        },
        (LPARAM)&order);
    EXPECT_EQ(order, (std::vector<HWND>{topmost, c, b, a})); // a topmost window stays above the rest
    HWND k1 = Child(a, 0, 0, 5, 5, 11), k2 = Child(a, 0, 0, 5, 5, 12), k3 = Child(k1, 0, 0, 2, 2, 13);
    EXPECT_EQ(GetWindow(a, GW_CHILD), k1);
    EXPECT_EQ(GetWindow(k1, GW_HWNDNEXT), k2);
    EXPECT_EQ(GetDlgItem(a, 12), k2);
    EXPECT_EQ(GetDlgItem(a, 13), nullptr); // only direct children
    std::vector<HWND> all;
    EnumChildWindows(
        a,
        [](HWND h, LPARAM p) {
            ((std::vector<HWND>*)p)->push_back(h);
            return TRUE;
        },
        (LPARAM)&all);
    EXPECT_EQ(all, (std::vector<HWND>{k1, k3, k2}));
    EXPECT_TRUE(IsChild(a, k3));
    EXPECT_EQ(GetParent(k3), k1);
    EXPECT_EQ(GetAncestor(k3, GA_ROOT), a);
    SetWindowPos(k2, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(a, GW_CHILD), k2);
}

TEST_F(WindowTree, ShowingWithoutActivationLeavesFocusAndActiveWindowAlone) {
    HWND main = TopLevel(0, 0, 300, 300);
    HWND field = Child(main, 0, 0, 50, 20, 1);
    SetFocus(field);
    HWND popup = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"Recorder", L"", WS_POPUP, 10, 10, 50, 20, main,
                                 nullptr, nullptr, nullptr);
    ShowWindow(popup, SW_SHOWNA);
    EXPECT_TRUE(IsWindowVisible(popup));
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(GetFocus(), field);
    ShowWindow(popup, SW_HIDE);
    ShowWindow(popup, SW_SHOWNOACTIVATE);
    EXPECT_EQ(GetFocus(), field);
    // GetParent of a pop-up is its owner; its last active pop-up is what the owner shows.
    EXPECT_EQ(GetParent(popup), main);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), main);
    EXPECT_EQ(GetLastActivePopup(main), popup);
    DestroyWindow(main); // owned windows go with their owner
    EXPECT_FALSE(IsWindow(popup));
}

TEST_F(WindowTree, MaximizeFillsTheWorkAreaAndRestoreGivesTheOldPlaceBack) {
    HWND w = TopLevel(10, 20, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ShowWindow(w, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(w));
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 1280);
    EXPECT_EQ(r.bottom, 984);
    ShowWindow(w, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(w));
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 310);
}

TEST_F(WindowTree, WindowDataStylesAndProperties) {
    HWND w = TopLevel();
    SetWindowLongPtrW(w, GWLP_USERDATA, 1234);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 1234);
    LONG style = GetWindowLongW(w, GWL_STYLE);
    EXPECT_TRUE(style & WS_VISIBLE);
    SetWindowLongW(w, GWL_EXSTYLE, WS_EX_TRANSPARENT);
    EXPECT_EQ(GetWindowLongW(w, GWL_EXSTYLE), WS_EX_TRANSPARENT);
    EXPECT_TRUE(SetPropW(w, L"owl", (HANDLE)0x55));
    EXPECT_EQ(GetPropW(w, L"owl"), (HANDLE)0x55);
    EXPECT_EQ(RemovePropW(w, L"owl"), (HANDLE)0x55);
    EXPECT_EQ(GetPropW(w, L"owl"), nullptr);
    SetWindowTextW(w, L"Tirova Table View");
    EXPECT_EQ(GetWindowTextLengthW(w), 17);
    wchar_t cls[32];
    GetClassNameW(w, cls, 32);
    EXPECT_EQ(std::wstring(cls), L"Recorder");
    // A destroyed window's handle stays invalid: handles are never reused.
    DestroyWindow(w);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 0);
    HWND again = TopLevel();
    EXPECT_NE(again, w);
}

TEST_F(WindowTree, TheClassCursorIsSetOverTheClientAreaUnlessTheParentClaimsIt) {
    HWND top = TopLevel(0, 0, 200, 200);
    HWND child = Child(top, 10, 10, 50, 50, 1);
    POINT p{20, 20};
    ClientToScreen(top, &p);
    Win32Test::MoveMouse(p);
    EXPECT_EQ(Win32Test::CursorId(Win32Test::CurrentCursor()), 32512);
    Handlers()[top] = [](UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m == WM_SETCURSOR) {
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            r = TRUE;
            return true;
        }
        return false;
    };
    Win32Test::MoveMouse({p.x + 1, p.y});
    EXPECT_EQ(Win32Test::CursorId(GetCursor()), 32514);
    (void)child;
    POINT where;
    GetCursorPos(&where);
    EXPECT_EQ(where.x, p.x + 1);
}

TEST_F(WindowTree, ASizingHitShowsTheSizingPointer) {
    HWND top = TopLevel(0, 0, 200, 200);
    HWND view = Child(top, 0, 0, 100, 100, 1);
    // A size grip in the view's bottom-right corner answers as the frame's corner would.
    Handlers()[view] = [view](UINT m, WPARAM, LPARAM lp, LRESULT& r) {
        if (m != WM_NCHITTEST)
            return false;
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ScreenToClient(view, &p);
        r = p.x >= 80 && p.y >= 80 ? HTBOTTOMRIGHT : HTCLIENT;
        return true;
    };
    struct Case {
        POINT client;
        int cursor;
    };
    for (Case c : {Case{{90, 90}, 32642}, Case{{10, 10}, 32512}}) {
        POINT p = c.client;
        ClientToScreen(view, &p);
        Win32Test::MoveMouse(p);
        EXPECT_EQ(Win32Test::CursorId(GetCursor()), c.cursor) << c.client.x;
    }
}
