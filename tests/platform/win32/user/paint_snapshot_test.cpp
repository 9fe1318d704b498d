// Invalidation and painting order, pixels in window snapshots with children composited, scrolling, regions.
#include "user_fixture.h"

#include <cstdio>
#include <string>

#include <unistd.h>

using namespace UserTest;

// Checks painting by giving windows handlers that fill or record, then comparing pixels and
// messages. Filled makes windows of one solid colour, so a pixel tells which window was drawn on
// top. Several tests pump until idle before they start, so that the first paint of a new window
// does not mix with the one being tested. Others read pixels straight after a change, relying on
// WindowPixel to bring pending painting up to date.
class Painting : public UserFixture {
protected:
    // A window that fills its client area with one colour when painted.
    HWND Filled(HWND parent, int x, int y, int w, int h, COLORREF color, int id = 0, DWORD extra = 0) {
        // Without a parent the window is a bare popup, so unless extra adds a frame its window and
        // client coordinates are the same.
        HWND hwnd = parent ? Child(parent, x, y, w, h, id, WS_CHILD | WS_VISIBLE | extra)
                           : TopLevel(x, y, w, h, WS_POPUP | WS_VISIBLE | extra);
        // The handle and colour are captured by value, since the handler is kept after this
        // function returns.
        Handlers()[hwnd] = [hwnd, color](UINT m, WPARAM, LPARAM, LRESULT& r) {
            if (m != WM_PAINT)
                return false;
            PAINTSTRUCT ps;
            // BeginPaint also validates the update region; without it WM_PAINT would keep coming.
            HDC dc = BeginPaint(hwnd, &ps);
            RECT rc;
            GetClientRect(hwnd, &rc);
            HBRUSH br = CreateSolidBrush(color);
            FillRect(dc, &rc, br);
            DeleteObject(br);
            EndPaint(hwnd, &ps);
            r = 0;
            return true;
        };
        return hwnd;
    }
};

TEST_F(Painting, EraseComesBeforePaintAndParentsPaintFirst) {
    HWND top = TopLevel(0, 0, 200, 200);
    HWND child = Child(top, 10, 10, 50, 50, 1);
    // Uses up the paints caused by creation, which would otherwise be recorded in order.
    Win32Test::PumpUntilIdle();
    std::vector<std::pair<HWND, UINT>> order;
    for (HWND h : {top, child})
        Handlers()[h] = [&order, h](UINT m, WPARAM, LPARAM, LRESULT&) {
            if (m == WM_PAINT || m == WM_ERASEBKGND)
                order.push_back({h, m});
            return false;
        };
    InvalidateRect(top, nullptr, TRUE);
    Win32Test::PumpUntilIdle();
    // WM_PAINT is recorded first because BeginPaint, called in the course of handling it, is what
    // sends WM_ERASEBKGND. The background is still erased before anything is drawn.
    std::vector<std::pair<HWND, UINT>> expected{
        {top, WM_PAINT}, {top, WM_ERASEBKGND}, {child, WM_PAINT}, {child, WM_ERASEBKGND}};
    EXPECT_EQ(order, expected);
    // WS_CLIPCHILDREN keeps the children out of the parent's invalidation.
    order.clear();
    SetWindowLongW(top, GWL_STYLE, GetWindowLongW(top, GWL_STYLE) | WS_CLIPCHILDREN);
    InvalidateRect(top, nullptr, FALSE);
    // Sends the paint at once instead of waiting for the queue. No erase was asked for, so one
    // message is expected.
    UpdateWindow(top);
    EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{top, WM_PAINT}}));
}

TEST_F(Painting, SnapshotCompositesChildrenAtTheirPlaces) {
    HWND top = Filled(nullptr, 50, 50, 120, 80, RGB(0, 0, 255));
    HWND child = Filled(top, 20, 10, 30, 20, RGB(255, 0, 0), 1);
    HWND hidden = Filled(top, 60, 10, 30, 20, RGB(0, 255, 0), 2);
    ShowWindow(hidden, SW_HIDE);
    EXPECT_EQ(Win32Test::WindowPixel(top, 5, 5), RGB(0, 0, 255));
    EXPECT_EQ(Win32Test::WindowPixel(top, 20, 10), RGB(255, 0, 0));
    // The child covers x 20 to 49 and y 10 to 29. Right and bottom edges are exclusive, so (49,
    // 29) is its last pixel and (50, 30) already shows the parent.
    EXPECT_EQ(Win32Test::WindowPixel(top, 49, 29), RGB(255, 0, 0));
    EXPECT_EQ(Win32Test::WindowPixel(top, 50, 30), RGB(0, 0, 255));
    EXPECT_EQ(Win32Test::WindowPixel(top, 70, 15), RGB(0, 0, 255)); // hidden windows are not drawn
    EXPECT_EQ(Win32Test::WindowPixel(child, 0, 0), RGB(255, 0, 0));
    // x 500 lies outside the window, which is 120 wide.
    EXPECT_EQ(Win32Test::WindowPixel(top, 500, 5), CLR_INVALID);
    // Named for this process: a parallel run (the sanitizer build, say) writes its own.
    std::string path = ::testing::TempDir() + "user_snapshot_" + std::to_string(::getpid()) + ".png";
    EXPECT_TRUE(Win32Test::SaveWindowPng(top, path));
    HBITMAP back = Win32Test::LoadPngAsBitmap(path);
    ASSERT_TRUE(back);
    BITMAP bm{};
    GetObjectW(back, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 120);
    EXPECT_EQ(bm.bmHeight, 80);
    DeleteObject(back);
    std::remove(path.c_str());
}

TEST_F(Painting, MovingOrHidingAChildRepaintsWhatWasBelowIt) {
    HWND top = Filled(nullptr, 0, 0, 100, 100, RGB(0, 0, 255));
    HWND child = Filled(top, 10, 10, 20, 20, RGB(255, 0, 0), 1);
    EXPECT_EQ(Win32Test::WindowPixel(top, 15, 15), RGB(255, 0, 0));
    // The child leaves x and y 10 to 29, so the parent has to repaint (15, 15) in blue.
    MoveWindow(child, 50, 50, 20, 20, TRUE);
    EXPECT_EQ(Win32Test::WindowPixel(top, 15, 15), RGB(0, 0, 255));
    EXPECT_EQ(Win32Test::WindowPixel(top, 55, 55), RGB(255, 0, 0));
    ShowWindow(child, SW_HIDE);
    EXPECT_EQ(Win32Test::WindowPixel(top, 55, 55), RGB(0, 0, 255));
}

TEST_F(Painting, BeginPaintClipsToTheUpdateAndReportsIt) {
    HWND top = Filled(nullptr, 0, 0, 100, 100, RGB(255, 255, 255));
    // The white fill has to be finished before the handler is replaced, because the new one never
    // paints white and (25, 25) is checked for it.
    Win32Test::PumpUntilIdle();
    RECT seen{};
    Handlers()[top] = [&, top](UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m != WM_PAINT)
            return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(top, &ps);
        // Holds the bounds of the update region, here expected to equal the invalidated part.
        seen = ps.rcPaint;
        RECT all{0, 0, 100, 100};
        FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH)); // only the update is touched
        EndPaint(top, &ps);
        return true;
    };
    RECT part{10, 10, 20, 20};
    InvalidateRect(top, &part, FALSE);
    Win32Test::PumpUntilIdle();
    EXPECT_TRUE(EqualRect(&seen, &part));
    EXPECT_EQ(Win32Test::WindowPixel(top, 15, 15), RGB(0, 0, 0));
    EXPECT_EQ(Win32Test::WindowPixel(top, 25, 25), RGB(255, 255, 255));
    RECT u;
    // BeginPaint validated the region, so nothing is left to update.
    EXPECT_FALSE(GetUpdateRect(top, &u, FALSE));
}

TEST_F(Painting, ScrollWindowMovesPixelsAndChildrenAndInvalidatesTheStrip) {
    HWND top = TopLevel(0, 0, 100, 100);
    HWND child = Child(top, 0, 50, 20, 10, 1);
    // A paint still pending would be added to the update region and make it larger than the strip.
    Win32Test::PumpUntilIdle();
    HDC dc = GetDC(top);
    RECT band{0, 30, 100, 40};
    // Drawn outside WM_PAINT, so the band exists only as pixels: it can turn up higher only if the
    // scroll really moves them.
    FillRect(dc, &band, (HBRUSH)GetStockObject(BLACK_BRUSH));
    ReleaseDC(top, dc);
    RECT exposed;
    // Moving up by 10 in a client area 100 high uncovers rows 90 to 99, the strip expected below.
    ScrollWindowEx(top, 0, -10, nullptr, nullptr, nullptr, &exposed, SW_INVALIDATE | SW_SCROLLCHILDREN);
    RECT strip{0, 90, 100, 100};
    EXPECT_TRUE(EqualRect(&exposed, &strip));
    RECT u;
    GetUpdateRect(top, &u, FALSE);
    EXPECT_TRUE(EqualRect(&u, &strip));
    HWND probe = top;
    (void)probe;
    RECT cr;
    GetWindowRect(child, &cr);
    // The child went from 50 to 40 with the scrolled content.
    EXPECT_EQ(cr.top, 40);
    // The band moved up by ten pixels.
    Handlers()[top] = [top](UINT m, WPARAM, LPARAM, LRESULT&) {
        // Validates without drawing, so that reading the pixels does not paint over the moved
        // band.
        if (m == WM_PAINT)
            ValidateRect(top, nullptr);
        return m == WM_PAINT;
    };
    Handlers()[child] = Handlers()[top];
    // Rows 30 to 39 are now rows 20 to 29, so 25 is black and 35 no longer is.
    EXPECT_EQ(Win32Test::WindowPixel(top, 50, 25), RGB(0, 0, 0));
    EXPECT_NE(Win32Test::WindowPixel(top, 50, 35), RGB(0, 0, 0));
}

TEST_F(Painting, WindowRegionShapesHitTesting) {
    HWND top = TopLevel(0, 0, 100, 100);
    HWND child = Child(top, 0, 0, 40, 40, 1);
    // The window takes ownership of the region, so it is not deleted here.
    SetWindowRgn(child, CreateRectRgn(0, 0, 10, 10), TRUE);
    POINT inside{5, 5}, cut{30, 30};
    ClientToScreen(top, &inside);
    ClientToScreen(top, &cut);
    EXPECT_EQ(WindowFromPoint(inside), child);
    // The point lies in the child's 40 by 40 rectangle but outside its region, so the hit falls
    // through to the parent.
    EXPECT_EQ(WindowFromPoint(cut), top);
    // GetWindowRgn fills a region that must already exist. The copy belongs to the caller, which
    // deletes it.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(GetWindowRgn(child, copy), 0);
    RECT box;
    GetRgnBox(copy, &box);
    EXPECT_EQ(box.right, 10);
    DeleteObject(copy);
}
