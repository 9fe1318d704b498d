// The fake visual style: themed drawing by part and state, the classic mode, failure injection and lookup by
// name as a late binding would do it.
#include <gtest/gtest.h>

#include <uxtheme.h>
#include <vssym32.h>
#include <dlfcn.h>

#include "gdi_canvas.h"

namespace {

// Exercises the theme functions against a fake style and checks what they draw, measure and
// record. Tests open a theme by class name, draw or query parts with the handle on a small canvas,
// and compare the result with its pixels, with plain GDI or with the fake's own colour table.
// Theme mode, injected failures and the call log are shared state, so the fixture resets the fake
// before and after each test. Without that, the expected starting mode and the log positions would
// depend on test order.
struct ThemeTest : ::testing::Test {
    void SetUp() override { Win32Test::ResetGdi(); }
    void TearDown() override { Win32Test::ResetGdi(); }
};

TEST_F(ThemeTest, ThemedPartsAndStatesDrawTheirOwnColours) {
    ASSERT_TRUE(IsThemeActive());
    ASSERT_TRUE(IsAppThemed());
    HTHEME button = OpenThemeData(nullptr, L"Button");
    ASSERT_TRUE(button);
    Canvas c(60, 20);
    // Three squares of 20 pixels side by side, one for each state; the samples at x = 10, 30 and
    // 50 are their centres.
    RECT normal{0, 0, 20, 20}, hot{20, 0, 40, 20}, pressed{40, 0, 60, 20};
    EXPECT_EQ(DrawThemeBackground(button, c.dc, BP_PUSHBUTTON, PBS_NORMAL, &normal, nullptr), S_OK);
    EXPECT_EQ(DrawThemeBackground(button, c.dc, BP_PUSHBUTTON, PBS_HOT, &hot, nullptr), S_OK);
    EXPECT_EQ(DrawThemeBackground(button, c.dc, BP_PUSHBUTTON, PBS_PRESSED, &pressed, nullptr), S_OK);
    c.Save(OutputPath("theme_push_states.png"));
    COLORREF a = c.At(10, 10), b = c.At(30, 10), p = c.At(50, 10);
    // The theme was opened as "Button" and the colour is looked up as "BUTTON": letter case in
    // class names makes no difference.
    EXPECT_EQ(a, Win32Test::GetThemePartColor(L"BUTTON", BP_PUSHBUTTON, PBS_NORMAL));
    EXPECT_EQ(b, Win32Test::GetThemePartColor(L"BUTTON", BP_PUSHBUTTON, PBS_HOT));
    EXPECT_NE(a, b);
    EXPECT_NE(b, p);
    // The clip rectangle limits the drawing.
    c.Clear(RGB(255, 255, 255));
    RECT clip{0, 0, 5, 5};
    DrawThemeBackground(button, c.dc, BP_CHECKBOX, CBS_CHECKEDNORMAL, &normal, &clip);
    // The canvas was cleared first because the ink box covers everything drawn so far. The part's
    // rectangle is 20 x 20, so a box of 5 x 5 shows that the clip did the limiting.
    EXPECT_EQ(c.InkBox(), clip);
    SIZE check{};
    EXPECT_EQ(GetThemePartSize(button, c.dc, BP_CHECKBOX, CBS_UNCHECKEDNORMAL, nullptr, TS_DRAW, &check), S_OK);
    EXPECT_EQ(check.cx, 13);
    auto log = Win32Test::GetThemeCallLog();
    ASSERT_GE(log.size(), 5u);
    // Entries stand in call order: index 1 is the first push button and index 2 the hot one.
    // Another logged call placed before them would shift both.
    EXPECT_EQ(log[1].function, "DrawThemeBackground");
    EXPECT_EQ(log[1].part, BP_PUSHBUTTON);
    EXPECT_EQ(log[2].state, PBS_HOT);
    EXPECT_EQ(CloseThemeData(button), S_OK);
}

TEST_F(ThemeTest, TooltipBalloonRegionTextAndExtent) {
    HTHEME tip = OpenThemeData(nullptr, L"TOOLTIP");
    ASSERT_TRUE(tip);
    Canvas c(120, 60);
    RECT r{0, 0, 100, 50};
    HRGN balloon = nullptr;
    EXPECT_EQ(GetThemeBackgroundRegion(tip, c.dc, TTP_BALLOON, TTBS_NORMAL, &r, &balloon), S_OK);
    ASSERT_TRUE(balloon);
    EXPECT_FALSE(PtInRegion(balloon, 0, 0)) << "rounded corners";
    EXPECT_TRUE(PtInRegion(balloon, 50, 25));
    // The region is a new GDI object that belongs to the caller, so each one obtained in this test
    // is deleted.
    DeleteObject(balloon);
    // The stem's point lies on the wall its state names: four rows from its point, only that side is covered.
    const struct {
        int state;
        bool left, middle, right; // (1, y), (10, y) and (18, y) inside, y four rows from the point
    } stems[] = {
        {TTBSS_POINTINGUPLEFTWALL, true, false, false},   {TTBSS_POINTINGUPCENTERED, false, true, false},
        {TTBSS_POINTINGUPRIGHTWALL, false, false, true},  {TTBSS_POINTINGDOWNLEFTWALL, true, false, false},
        {TTBSS_POINTINGDOWNCENTERED, false, true, false}, {TTBSS_POINTINGDOWNRIGHTWALL, false, false, true},
    };
    for (const auto& t : stems) {
        HRGN stem = nullptr;
        RECT s{0, 0, 20, 18};
        GetThemeBackgroundRegion(tip, c.dc, TTP_BALLOONSTEM, t.state, &s, &stem);
        // Relies on the order of the state constants, in which the three upward stems come before
        // the three downward ones.
        const bool up = t.state <= TTBSS_POINTINGUPRIGHTWALL;
        // The rectangle has rows 0 to 17. An upward stem has its point at row 0, so four rows in
        // is 4; a downward one has it at row 17, giving 17 - 4 = 13. The base row is taken one row
        // inside the opposite, wide edge.
        const int y = up ? 4 : 13, base = up ? 16 : 1;
        EXPECT_TRUE(PtInRegion(stem, 10, base)) << t.state << ": the stem's base spans the rectangle";
        EXPECT_EQ(bool(PtInRegion(stem, 1, y)), t.left) << t.state;
        EXPECT_EQ(bool(PtInRegion(stem, 10, y)), t.middle) << t.state;
        EXPECT_EQ(bool(PtInRegion(stem, 18, y)), t.right) << t.state;
        DeleteObject(stem);
    }
    RECT text{5, 5, 115, 55}, extent{};
    EXPECT_EQ(GetThemeTextExtent(tip, c.dc, TTP_BALLOONTITLE, 0, L"Title", -1, DT_SINGLELINE, &text, &extent), S_OK);
    SIZE measured;
    GetTextExtentPoint32W(c.dc, L"Title", 5, &measured);
    // The theme's extent must agree with GDI's own measurement on the same DC. The length -1
    // stands for terminated text, and the 5 passed to GDI is the length of "Title".
    EXPECT_EQ(extent.right - extent.left, measured.cx);
    EXPECT_EQ(DrawThemeText(tip, c.dc, TTP_BALLOONTITLE, 0, L"Title", -1, DT_SINGLELINE, 0, &text), S_OK);
    RECT ink = c.InkBox();
    EXPECT_GE(ink.left, 5);
    // Glyphs need not fill their advance width, so the ink is only bounded by the text's start at
    // 5 and its measured end, not compared exactly.
    EXPECT_LE(ink.right, 5 + measured.cx);
    CloseThemeData(tip);
}

TEST_F(ThemeTest, ClassicModeAndInjectedFailures) {
    Win32Test::SetThemeMode(Win32Test::ThemeMode::Classic);
    EXPECT_FALSE(IsThemeActive());
    EXPECT_FALSE(IsAppThemed());
    // In classic mode even a known class gives no handle, so a null handle is the caller's sign to
    // draw unthemed.
    EXPECT_EQ(OpenThemeData(nullptr, L"BUTTON"), nullptr);
    Win32Test::SetThemeMode(Win32Test::ThemeMode::Themed);
    EXPECT_EQ(OpenThemeData(nullptr, L"NoSuchClass"), nullptr);
    // The list is searched from left to right: "Foo" is unknown, so the handle is for TOOLTIP,
    // whose balloon part is drawn below.
    HTHEME t = OpenThemeData(nullptr, L"Foo;TOOLTIP");
    ASSERT_TRUE(t) << "the first known class of a list";
    // The last argument limits the failure to one call; the same draw succeeds the second time.
    Win32Test::FailThemeCall("DrawThemeBackground", E_FAIL, 1);
    Canvas c(20, 20);
    RECT r{0, 0, 20, 20};
    EXPECT_EQ(DrawThemeBackground(t, c.dc, TTP_BALLOON, 1, &r, nullptr), E_FAIL);
    EXPECT_EQ(c.PixelsOf(RGB(255, 255, 255)).size(), 400u) << "a failed call draws nothing";
    EXPECT_EQ(DrawThemeBackground(t, c.dc, TTP_BALLOON, 1, &r, nullptr), S_OK) << "only once";
    Win32Test::FailThemeCall("GetThemeBackgroundRegion", E_OUTOFMEMORY);
    // Starts as a non-null value so that the check below proves the failing call itself wrote
    // null.
    HRGN rgn = (HRGN)1;
    EXPECT_EQ(GetThemeBackgroundRegion(t, c.dc, TTP_BALLOON, 1, &r, &rgn), E_OUTOFMEMORY);
    EXPECT_EQ(rgn, nullptr);
    Win32Test::FailThemeCall("OpenThemeData", E_FAIL);
    EXPECT_EQ(OpenThemeData(nullptr, L"BUTTON"), nullptr);
    Win32Test::ClearThemeFailures();
    CloseThemeData(t);
}

TEST_F(ThemeTest, EntryPointsAreFoundByTheirWindowsNames) {
    // dlsym looks for the exact exported symbol, so these functions need C linkage; a mangled C++
    // name would not be found here.
    for (const char* name : {"OpenThemeData", "CloseThemeData", "DrawThemeBackground", "DrawThemeText",
                             "GetThemePartSize", "GetThemeTextExtent", "GetThemeBackgroundRegion", "IsThemeActive",
                             "IsAppThemed", "DrawThemeParentBackground", "GetThemeColor"})
        EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
    // The late binding the module does.
    HMODULE ux = LoadLibraryW(L"uxtheme.dll");
    ASSERT_TRUE(ux);
    auto open =
        reinterpret_cast<HTHEME (*)(HWND, LPCWSTR)>(reinterpret_cast<void*>(GetProcAddress(ux, "OpenThemeData")));
    // The cast spells out the signature by hand and the compiler cannot check it against the real
    // function, so the two must be kept in step.
    ASSERT_TRUE(open);
    HTHEME t = open(nullptr, L"TEXTSTYLE");
    COLORREF link = 0;
    // The handle came through the looked-up pointer but is used with the directly linked function,
    // so both routes must share the same theme data.
    EXPECT_EQ(GetThemeColor(t, TEXT_HYPERLINKTEXT, TS_HYPERLINK_HOT, TMT_TEXTCOLOR, &link), S_OK);
    EXPECT_EQ(link, RGB(0, 102, 204));
    CloseThemeData(t);
    FreeLibrary(ux);
}

} // namespace

namespace {

// For WM_ERASEBKGND, wp carries the DC to paint on, and returning 1 reports the background as
// erased. The square is drawn in the parent's client coordinates, so it lands correctly on a
// child's canvas only if the caller has shifted the DC's origin first.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ERASEBKGND) {
        // The parent's background: a red square at (10, 10)-(15, 15) of its client area.
        RECT r{10, 10, 15, 15};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect((HDC)wp, &r, red);
        DeleteObject(red);
        return 1;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

TEST_F(ThemeTest, ParentBackgroundIsPaintedAtTheChildsPosition) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"GdiTestParent";
    RegisterClassExW(&wc);
    HWND parent =
        CreateWindowExW(0, L"GdiTestParent", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(parent);
    HWND child =
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 8, 8, 20, 20, parent, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(child);
    Canvas c(20, 20);
    EXPECT_EQ(DrawThemeParentBackground(child, c.dc, nullptr), S_OK);
    // The child sits at (8, 8) in the parent, so the square from 10 to 15 appears from 10 - 8 = 2
    // to 15 - 8 = 7 on the child's canvas.
    EXPECT_EQ(c.InkBox(), (RECT{2, 2, 7, 7}));
    POINT org;
    GetViewportOrgEx(c.dc, &org);
    EXPECT_EQ(org.x, 0) << "the DC is given back as it was";
    // Destroying the parent destroys its child window as well.
    DestroyWindow(parent);
}

} // namespace
