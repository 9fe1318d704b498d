// System tables, monitors, AnimateWindow, colour translation, the drawing helpers' log and image lists.
#include <olectl.h>

#include "user_fixture.h"

using namespace UserTest;

// Changes emulated system settings through Win32Test and checks that the ordinary Windows calls
// report them, then tests drawing by pixels and by logs of the calls. Colours, metrics and
// parameters are shared state that lasts until ResetUser restores the defaults. Drawing tests pump
// until idle first, so that the window's own first paint cannot cover what they draw through
// GetDC. They release that DC before reading the pixels back.
class SystemTables : public UserFixture {};

TEST_F(SystemTables, MonitorsAnswerNearestAndWorkAreas) {
    // Each entry is the monitor's rectangle followed by its work area. The first is reported as
    // primary, with 40 rows at the bottom kept out of its work area.
    Win32Test::SetMonitors({{{0, 0, 1280, 1024}, {0, 0, 1280, 984}}, {{1280, 0, 2560, 1024}, {1280, 0, 2560, 1024}}});
    MONITORINFO mi{};
    // The size has to be set before the call, as GetMonitorInfoW uses it to tell which structure
    // it was given.
    mi.cbSize = sizeof mi;
    HMONITOR second = MonitorFromPoint({1500, 10}, MONITOR_DEFAULTTONULL);
    ASSERT_TRUE(second);
    ASSERT_TRUE(GetMonitorInfoW(second, &mi));
    EXPECT_EQ(mi.rcWork.left, 1280);
    EXPECT_EQ(mi.dwFlags, 0u);
    // x -50 is left of both monitors, so there is no match unless the nearest is asked for.
    EXPECT_EQ(MonitorFromPoint({-50, 10}, MONITOR_DEFAULTTONULL), nullptr);
    HMONITOR nearest = MonitorFromPoint({-50, 10}, MONITOR_DEFAULTTONEAREST);
    GetMonitorInfoW(nearest, &mi);
    EXPECT_EQ(mi.rcWork.bottom, 984);
    EXPECT_EQ(mi.dwFlags, (DWORD)MONITORINFOF_PRIMARY);
    RECT straddle{1200, 0, 1500, 100};
    // The rectangle covers 80 columns of the first monitor and 220 of the second, and the larger
    // overlap wins.
    EXPECT_EQ(MonitorFromRect(&straddle, MONITOR_DEFAULTTONEAREST), second);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    // Two monitors of 1280 side by side make 2560.
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 2560);
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(work.bottom, 984);
}

TEST_F(SystemTables, ColoursMetricsAndParametersCanBeSetAndAreRestored) {
    EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
    // Taken before the colour changes, to show that the same handle then carries the new colour.
    HBRUSH face = GetSysColorBrush(COLOR_3DFACE);
    Win32Test::SetSysColorValue(COLOR_3DFACE, RGB(1, 2, 3));
    EXPECT_EQ(GetSysColor(COLOR_3DFACE), RGB(1, 2, 3));
    EXPECT_EQ(GetSysColorBrush(COLOR_3DFACE), face);
    LOGBRUSH lb{};
    GetObjectW(face, sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
    DeleteObject(face); // a system brush survives
    EXPECT_EQ(GetSysColorBrush(COLOR_3DFACE), face);
    Win32Test::SetSystemMetric(SM_CXVSCROLL, 21);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 21);
    // Starts as FALSE so that the TRUE checked below must come from the call.
    BOOL fade = FALSE;
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETTOOLTIPFADE, 0, &fade, 0));
    EXPECT_TRUE(fade);
    Win32Test::SetSystemParameter(SPI_GETTOOLTIPFADE, FALSE);
    SystemParametersInfoW(SPI_GETTOOLTIPFADE, 0, &fade, 0);
    EXPECT_FALSE(fade);
    // Resets in mid-test to check that the defaults come back.
    Win32Test::ResetUser();
    EXPECT_EQ(GetSysColor(COLOR_3DFACE), RGB(212, 208, 200));
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
}

TEST_F(SystemTables, OleColoursNameSystemColours) {
    COLORREF c = 0;
    // The high bit marks a system colour and the low byte is its index: 0x18 is 24, COLOR_INFOBK,
    // and 0x17 is 23, COLOR_INFOTEXT.
    EXPECT_EQ(OleTranslateColor(0x80000018, nullptr, &c), S_OK);
    EXPECT_EQ(c, GetSysColor(COLOR_INFOBK));
    EXPECT_EQ(OleTranslateColor(0x80000017, nullptr, &c), S_OK);
    EXPECT_EQ(c, GetSysColor(COLOR_INFOTEXT));
    // An ordinary RGB value passes through unchanged.
    EXPECT_EQ(OleTranslateColor(RGB(9, 8, 7), nullptr, &c), S_OK);
    EXPECT_EQ(c, RGB(9, 8, 7));
    // Index 255 names no system colour.
    EXPECT_EQ(OleTranslateColor(0x800000FF, nullptr, &c), E_INVALIDARG);
}

TEST_F(SystemTables, AnimateWindowShowsAtOnceOrFailsWhenTold) {
    // Created without WS_VISIBLE, because showing a window that is already visible is expected to
    // fail.
    HWND w = TopLevel(0, 0, 50, 50, WS_POPUP);
    EXPECT_TRUE(AnimateWindow(w, 200, AW_BLEND));
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_FALSE(AnimateWindow(w, 200, AW_BLEND)); // already shown
    EXPECT_TRUE(AnimateWindow(w, 200, AW_BLEND | AW_HIDE));
    EXPECT_FALSE(IsWindowVisible(w));
    Win32Test::SetAnimateWindowFails(true);
    EXPECT_FALSE(AnimateWindow(w, 200, AW_BLEND));
    EXPECT_FALSE(IsWindowVisible(w));
    // The two failed calls are logged as well, which puts the hiding call at index 2.
    ASSERT_EQ(Win32Test::AnimateLog().size(), 4u);
    EXPECT_EQ(Win32Test::AnimateLog()[2].flags, (DWORD)(AW_BLEND | AW_HIDE));
}

TEST_F(SystemTables, FrameControlsAreLoggedAndDrawn) {
    HWND w = TopLevel(0, 0, 60, 60);
    Win32Test::PumpUntilIdle();
    HDC dc = GetDC(w);
    RECT box{10, 10, 23, 23};
    DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_MONO | DFCS_FLAT | DFCS_HOT | DFCS_CHECKED);
    RECT close{30, 10, 46, 26};
    DrawFrameControl(dc, &close, DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_FLAT);
    ReleaseDC(w, dc);
    auto& log = Win32Test::FrameControlLog();
    ASSERT_EQ(log.size(), 2u);
    // DFCS_CHECKED 0x0400, DFCS_HOT 0x1000, DFCS_FLAT 0x4000 and DFCS_MONO 0x8000 add up to
    // 0xD400; DFCS_BUTTONCHECK is 0.
    EXPECT_EQ(log[0].state, 0xD400u);
    EXPECT_EQ(log[1].type, (UINT)DFC_CAPTION);
    EXPECT_TRUE(EqualRect(&log[1].rect, &close));
    // The monochrome box has a frame-coloured border and a white inside.
    EXPECT_EQ(Win32Test::WindowPixel(w, 10, 15), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(Win32Test::WindowPixel(w, 12, 20), GetSysColor(COLOR_WINDOW));
}

TEST_F(SystemTables, DisabledTextIsEmbossedAndEdgesUseTheThreeDColours) {
    HWND w = TopLevel(0, 0, 100, 60);
    Win32Test::PumpUntilIdle();
    HDC dc = GetDC(w);
    RECT r{0, 0, 100, 60};
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    RECT e{50, 10, 90, 50};
    // A sunken edge is two pixels deep: shadow outside and dark shadow inside at the top left,
    // highlight outside at the bottom right. The right and bottom are exclusive, so the last
    // corner pixel is (89, 49).
    DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT);
    DrawStateW(dc, nullptr, nullptr, (LPARAM)L"I", 0, 10, 10, 0, 0, DST_TEXT | DSS_DISABLED);
    ReleaseDC(w, dc);
    EXPECT_EQ(Win32Test::WindowPixel(w, 50, 10), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(Win32Test::WindowPixel(w, 89, 49), GetSysColor(COLOR_3DHILIGHT));
    EXPECT_EQ(Win32Test::WindowPixel(w, 51, 11), GetSysColor(COLOR_3DDKSHADOW));
    // Somewhere the highlight copy shows beside the shadow copy.
    int shadow = 0, highlight = 0;
    // The searched square ends at 29, well left of the edge at x 50, so the edge's own colours are
    // not counted.
    for (int y = 8; y < 30; ++y)
        for (int x = 8; x < 30; ++x) {
            COLORREF c = Win32Test::WindowPixel(w, x, y);
            shadow += c == GetSysColor(COLOR_3DSHADOW);
            highlight += c == GetSysColor(COLOR_3DHILIGHT);
        }
    EXPECT_GT(shadow, 0);
    EXPECT_GT(highlight, 0);
}

TEST_F(SystemTables, ImageListMasksTheKeyColourAndBlacksItInTheSource) {
    HWND w = TopLevel(0, 0, 40, 40);
    Win32Test::PumpUntilIdle();
    HDC screen = GetDC(w);
    HBITMAP bm = CreateCompatibleBitmap(screen, 16, 16);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, bm);
    RECT all{0, 0, 16, 16}, inner{4, 4, 12, 12};
    HBRUSH key = CreateSolidBrush(RGB(255, 0, 255)), red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(mem, &all, key);
    FillRect(mem, &inner, red);
    // The bitmap is taken out of the DC before the list reads it, as a bitmap can be selected into
    // only one DC at a time.
    SelectObject(mem, old);
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 0);
    // The result is the index of the first image added, or -1 on failure.
    EXPECT_EQ(ImageList_AddMasked(list, bm, RGB(255, 0, 255)), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 1);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    EXPECT_EQ(cx, 16);
    old = SelectObject(mem, bm);
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0, 0, 0)); // the source's masked pixels became black
    EXPECT_EQ(GetPixel(mem, 5, 5), RGB(255, 0, 0));
    SelectObject(mem, old);
    RECT bg{0, 0, 40, 40};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(screen, &bg, green);
    // Image pixel (1, 1) has the key colour, so the green stays at (11, 11); pixel (5, 5) is red
    // and lands at (15, 15).
    ImageList_Draw(list, 0, screen, 10, 10, ILD_TRANSPARENT);
    // Set between the two draws: with a background colour, ILD_NORMAL fills the masked pixels, so
    // (21, 21) turns blue.
    ImageList_SetBkColor(list, RGB(0, 0, 255));
    ImageList_Draw(list, 0, screen, 20, 20, ILD_NORMAL);
    ReleaseDC(w, screen);
    EXPECT_EQ(Win32Test::WindowPixel(w, 11, 11), RGB(0, 255, 0)); // transparent where masked
    EXPECT_EQ(Win32Test::WindowPixel(w, 15, 15), RGB(255, 0, 0));
    EXPECT_EQ(Win32Test::WindowPixel(w, 21, 21), RGB(0, 0, 255)); // the background colour where masked
    EXPECT_TRUE(ImageList_Destroy(list));
    // The handle is no longer valid, so destroying the list twice must fail.
    EXPECT_FALSE(ImageList_Destroy(list));
    DeleteDC(mem);
    // The list copied the image when it was added, so the source bitmap still belongs to the test
    // and is deleted with the brushes.
    for (HGDIOBJ o : {(HGDIOBJ)bm, (HGDIOBJ)key, (HGDIOBJ)red, (HGDIOBJ)green})
        DeleteObject(o);
}
