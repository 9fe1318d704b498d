// Regions: construction, combination, hit tests and painting.
#include <gtest/gtest.h>

#include "gdi_canvas.h"

namespace {

TEST(GdiRegion, CombineModesTable) {
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), d = CreateRectRgn(0, 0, 0, 0);
    struct Case {
        int mode, result;
        RECT box;
        POINT in, out;
    } cases[] = {
        {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, {7, 7}, {2, 2}},
        {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, {12, 12}, {12, 2}},
        {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, {2, 2}, {7, 7}},
        {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, {2, 7}, {7, 7}},
        {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, {9, 9}, {10, 10}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.result) << c.mode;
        RECT box;
        GetRgnBox(d, &box);
        EXPECT_EQ(box, c.box) << c.mode;
        EXPECT_TRUE(PtInRegion(d, c.in.x, c.in.y)) << c.mode;
        EXPECT_FALSE(PtInRegion(d, c.out.x, c.out.y)) << c.mode;
    }
    HRGN none = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(d, a, CreateRectRgn(20, 20, 30, 30), RGN_AND), NULLREGION);
    EXPECT_TRUE(EqualRgn(d, none));
    for (HRGN h : {a, b, d, none})
        DeleteObject(h);
}

TEST(GdiRegion, ShapesHitTestAndCompare) {
    // Round rectangle with 24 x 24 corners: the corner pixel is out, the edge midpoints are in.
    HRGN round = CreateRoundRectRgn(0, 0, 100, 60, 24, 24);
    EXPECT_FALSE(PtInRegion(round, 0, 0));
    EXPECT_FALSE(PtInRegion(round, 2, 2));
    EXPECT_TRUE(PtInRegion(round, 50, 0));
    EXPECT_TRUE(PtInRegion(round, 0, 30));
    EXPECT_TRUE(PtInRegion(round, 6, 6));
    EXPECT_FALSE(PtInRegion(round, 100, 30));
    // A five-pointed star: ALTERNATE leaves the centre out, WINDING keeps it.
    POINT star[] = {{50, 0}, {79, 90}, {2, 34}, {98, 34}, {21, 90}};
    HRGN alt = CreatePolygonRgn(star, 5, ALTERNATE), wind = CreatePolygonRgn(star, 5, WINDING);
    EXPECT_FALSE(PtInRegion(alt, 50, 50));
    EXPECT_TRUE(PtInRegion(wind, 50, 50));
    EXPECT_TRUE(PtInRegion(alt, 50, 10));
    EXPECT_FALSE(EqualRgn(alt, wind));
    // Offsetting and equality.
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15);
    OffsetRgn(a, 5, 5);
    EXPECT_TRUE(EqualRgn(a, b));
    HRGN u = CreateRectRgn(0, 0, 0, 0), v = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(u, CreateRectRgn(0, 0, 5, 10), CreateRectRgn(5, 0, 10, 10), RGN_OR);
    CombineRgn(v, CreateRectRgn(0, 0, 10, 3), CreateRectRgn(0, 3, 10, 10), RGN_OR);
    EXPECT_TRUE(EqualRgn(u, v)) << "the same area built two ways";
    EXPECT_EQ(CombineRgn(u, u, nullptr, RGN_COPY), SIMPLEREGION);
    for (HRGN h : {round, alt, wind, a, b, u, v})
        DeleteObject(h);
}

TEST(GdiRegion, FillRgnAndFrameRgnPaintTheirPixels) {
    Canvas canvas;
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
    HRGN rgn = CreateRectRgn(10, 10, 20, 16);
    FillRgn(canvas.dc, rgn, red);
    EXPECT_EQ(canvas.PixelsOf(RGB(255, 0, 0)).size(), 60u);
    FrameRgn(canvas.dc, rgn, blue, 2, 1);
    EXPECT_EQ(canvas.At(10, 12), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(11, 12), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(12, 12), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(14, 10), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(14, 11), RGB(255, 0, 0));
    EXPECT_EQ(canvas.PixelsOf(RGB(0, 0, 255)).size(), 60u - 6u * 4u);
    // A polygon region painted: a pixel belongs to it when its top-left corner is inside (left and top edges
    // included), so the slanted edge of this triangle keeps the pixels it passes through the corners of.
    canvas.Clear(RGB(255, 255, 255));
    POINT tri[] = {{30, 30}, {50, 30}, {30, 50}};
    HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
    FillRgn(canvas.dc, t, red);
    EXPECT_EQ(canvas.InkBox(), (RECT{30, 30, 50, 50}));
    EXPECT_EQ(canvas.At(30, 49), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(49, 30), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(40, 40), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(39, 40), RGB(255, 0, 0));
    for (HGDIOBJ h : {(HGDIOBJ)red, (HGDIOBJ)blue, (HGDIOBJ)rgn, (HGDIOBJ)t})
        DeleteObject(h);
}

} // namespace
