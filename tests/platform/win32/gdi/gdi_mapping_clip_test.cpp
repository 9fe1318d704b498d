// Coordinate spaces (mapping modes, origins, extents) and clipping.
#include <gtest/gtest.h>

#include "gdi_canvas.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0);

TEST(GdiMapping, AnisotropicMapsWindowToViewport) {
    Canvas canvas;
    SetMapMode(canvas.dc, MM_ANISOTROPIC);
    SetWindowOrgEx(canvas.dc, 100, 200, nullptr);
    SetWindowExtEx(canvas.dc, 1000, 1000, nullptr);
    SetViewportOrgEx(canvas.dc, 10, 60, nullptr);
    SetViewportExtEx(canvas.dc, 50, -50, nullptr);
    // device = (logical - windowOrg) * viewportExt / windowExt + viewportOrg
    struct Case {
        POINT logical, device;
    } cases[] = {{{100, 200}, {10, 60}}, {{1100, 200}, {60, 60}}, {{100, 1200}, {10, 10}}, {{600, 700}, {35, 35}}};
    for (const auto& c : cases) {
        POINT p = c.logical;
        LPtoDP(canvas.dc, &p, 1);
        EXPECT_EQ(p, c.device);
        DPtoLP(canvas.dc, &p, 1);
        EXPECT_EQ(p, c.logical);
    }
    SIZE we, ve;
    GetWindowExtEx(canvas.dc, &we);
    GetViewportExtEx(canvas.dc, &ve);
    EXPECT_EQ(we.cx, 1000);
    EXPECT_EQ(ve.cy, -50);
    // Drawing follows the mapping: a logical rectangle lands on its device pixels (flipped y normalised).
    HBRUSH red = CreateSolidBrush(kRed);
    RECT r{100, 200, 500, 600};
    FillRect(canvas.dc, &r, red);
    EXPECT_EQ(canvas.InkBox(), (RECT{10, 40, 30, 60}));
    DeleteObject(red);
}

TEST(GdiMapping, IsotropicKeepsUnitsSquareAndFixedModesIgnoreExtents) {
    Canvas canvas;
    SetMapMode(canvas.dc, MM_ISOTROPIC);
    SetWindowExtEx(canvas.dc, 100, 100, nullptr);
    SetViewportExtEx(canvas.dc, 400, 200, nullptr);
    SIZE ve;
    GetViewportExtEx(canvas.dc, &ve);
    EXPECT_EQ(ve.cx, 200) << "the larger scale is reduced to the smaller";
    EXPECT_EQ(ve.cy, 200);
    SetMapMode(canvas.dc, MM_LOMETRIC); // 0.1 mm units, y up
    EXPECT_TRUE(SetWindowExtEx(canvas.dc, 5, 5, nullptr));
    POINT p{254, -254};
    LPtoDP(canvas.dc, &p, 1);
    EXPECT_EQ(p, (POINT{96, 96})) << "25.4 mm is one inch at 96 dpi";
    SetMapMode(canvas.dc, MM_TEXT);
    p = POINT{7, 9};
    LPtoDP(canvas.dc, &p, 1);
    EXPECT_EQ(p, (POINT{7, 9}));
}

TEST(GdiMapping, ViewportOriginMovesDrawingAndOffsetAccumulates) {
    Canvas canvas;
    POINT old;
    SetViewportOrgEx(canvas.dc, 20, 10, &old);
    EXPECT_EQ(old, (POINT{0, 0}));
    OffsetViewportOrgEx(canvas.dc, 5, 5, &old);
    EXPECT_EQ(old, (POINT{20, 10}));
    SetPixel(canvas.dc, 1, 2, kRed);
    EXPECT_EQ(canvas.PixelsOf(kRed), (std::vector<POINT>{{26, 17}}));
    EXPECT_EQ(GetPixel(canvas.dc, 1, 2), kRed) << "GetPixel takes logical coordinates too";
}

TEST(GdiClip, IntersectExcludeAndSelectClipRegion) {
    Canvas canvas;
    HBRUSH red = CreateSolidBrush(kRed);
    RECT all{0, 0, 64, 64};
    RECT box;
    EXPECT_EQ(GetClipBox(canvas.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, all);
    EXPECT_EQ(IntersectClipRect(canvas.dc, 10, 10, 30, 30), SIMPLEREGION);
    EXPECT_EQ(ExcludeClipRect(canvas.dc, 15, 15, 20, 20), COMPLEXREGION);
    FillRect(canvas.dc, &all, red);
    EXPECT_EQ(canvas.InkBox(), (RECT{10, 10, 30, 30}));
    EXPECT_EQ(canvas.At(17, 17), kWhite);
    EXPECT_EQ(canvas.PixelsOf(kRed).size(), 20u * 20u - 25u);
    EXPECT_EQ(GetPixel(canvas.dc, 5, 5), CLR_INVALID) << "outside the clip";
    GetClipBox(canvas.dc, &box);
    EXPECT_EQ(box, (RECT{10, 10, 30, 30}));
    // A selected region replaces the clip; it is in device coordinates, and the DC keeps its own copy.
    SelectClipRgn(canvas.dc, nullptr);
    canvas.Clear(kWhite);
    SetViewportOrgEx(canvas.dc, 5, 0, nullptr);
    HRGN rgn = CreateRectRgn(40, 40, 50, 44);
    EXPECT_EQ(SelectClipRgn(canvas.dc, rgn), SIMPLEREGION);
    DeleteObject(rgn);
    FillRect(canvas.dc, &all, red);
    EXPECT_EQ(canvas.InkBox(), (RECT{40, 40, 50, 44}));
    GetClipBox(canvas.dc, &box);
    EXPECT_EQ(box, (RECT{35, 40, 45, 44})) << "the clip box is logical";
    SelectClipRgn(canvas.dc, nullptr);
    EXPECT_EQ(GetClipRgn(canvas.dc, CreateRectRgn(0, 0, 0, 0)), 0);
    DeleteObject(red);
}

TEST(GdiClip, SaveDCAndRestoreDCRestoreClipAndAttributes) {
    Canvas canvas;
    int level = SaveDC(canvas.dc);
    EXPECT_EQ(level, 1);
    IntersectClipRect(canvas.dc, 0, 0, 4, 4);
    SetTextColor(canvas.dc, kRed);
    SetViewportOrgEx(canvas.dc, 3, 3, nullptr);
    EXPECT_EQ(SaveDC(canvas.dc), 2);
    SetBkMode(canvas.dc, TRANSPARENT);
    EXPECT_TRUE(RestoreDC(canvas.dc, -1));
    EXPECT_EQ(GetBkMode(canvas.dc), OPAQUE);
    EXPECT_EQ(GetTextColor(canvas.dc), kRed);
    EXPECT_TRUE(RestoreDC(canvas.dc, level));
    EXPECT_EQ(GetTextColor(canvas.dc), RGB(0, 0, 0));
    POINT org;
    GetViewportOrgEx(canvas.dc, &org);
    EXPECT_EQ(org, (POINT{0, 0}));
    RECT box;
    GetClipBox(canvas.dc, &box);
    EXPECT_EQ(box, (RECT{0, 0, 64, 64}));
    EXPECT_FALSE(RestoreDC(canvas.dc, 1)) << "that state was used up";
}

} // namespace
