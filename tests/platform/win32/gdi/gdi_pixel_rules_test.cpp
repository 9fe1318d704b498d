// GDI's raster rules: end points, half-open rectangles, pen styles, fills and raster operations.
#include <gtest/gtest.h>

#include "gdi_canvas.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

TEST(GdiPixelRules, LineLeavesOutItsEndPointInEveryDirection) {
    struct Case {
        POINT a, b;
    } cases[] = {{{5, 5}, {15, 5}}, {{15, 8}, {5, 8}}, {{3, 2}, {3, 12}}, {{20, 20}, {30, 25}}, {{30, 40}, {20, 30}}};
    for (const auto& c : cases) {
        Canvas canvas;
        MoveToEx(canvas.dc, c.a.x, c.a.y, nullptr);
        LineTo(canvas.dc, c.b.x, c.b.y);
        EXPECT_EQ(canvas.At(c.a.x, c.a.y), kBlack) << "start is drawn";
        EXPECT_EQ(canvas.At(c.b.x, c.b.y), kWhite) << "end is left out";
        int n = std::max(std::abs(c.b.x - c.a.x), std::abs(c.b.y - c.a.y));
        EXPECT_EQ(canvas.PixelsOf(kBlack).size(), (size_t)n) << "one pixel per step of the major axis";
        POINT pos;
        GetCurrentPositionEx(canvas.dc, &pos);
        EXPECT_EQ(pos, c.b);
    }
}

TEST(GdiPixelRules, PolylineDrawsSharedVerticesOnceAndLeavesOutTheLast) {
    Canvas canvas;
    POINT pts[] = {{2, 2}, {10, 2}, {10, 10}};
    Polyline(canvas.dc, pts, 3);
    EXPECT_EQ(canvas.At(10, 2), kBlack);
    EXPECT_EQ(canvas.At(10, 9), kBlack);
    EXPECT_EQ(canvas.At(10, 10), kWhite);
    EXPECT_EQ(canvas.PixelsOf(kBlack).size(), 16u);
}

TEST(GdiPixelRules, RectangleExcludesRightAndBottomEdges) {
    Canvas canvas;
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(canvas.dc, red);
    Rectangle(canvas.dc, 10, 10, 20, 16);
    // Outline on columns 10 and 19, rows 10 and 15; interior red.
    EXPECT_EQ(canvas.InkBox(), (RECT{10, 10, 20, 16}));
    EXPECT_EQ(canvas.At(10, 12), kBlack);
    EXPECT_EQ(canvas.At(19, 12), kBlack);
    EXPECT_EQ(canvas.At(14, 15), kBlack);
    EXPECT_EQ(canvas.At(14, 12), kRed);
    EXPECT_EQ(canvas.At(20, 12), kWhite);
    // Without a pen the filled area loses another pixel to the right and bottom.
    canvas.Clear(kWhite);
    SelectObject(canvas.dc, GetStockObject(NULL_PEN));
    Rectangle(canvas.dc, 10, 10, 20, 16);
    EXPECT_EQ(canvas.InkBox(), (RECT{10, 10, 19, 15}));
    SelectObject(canvas.dc, old);
    DeleteObject(red);
}

TEST(GdiPixelRules, FillRectFrameRectAndInvertRectAreHalfOpen) {
    Canvas canvas;
    HBRUSH blue = CreateSolidBrush(kBlue);
    RECT r{4, 6, 12, 9};
    FillRect(canvas.dc, &r, blue);
    EXPECT_EQ(canvas.InkBox(), r);
    EXPECT_EQ(canvas.PixelsOf(kBlue).size(), 8u * 3u);
    canvas.Clear(kWhite);
    FrameRect(canvas.dc, &r, blue);
    EXPECT_EQ(canvas.InkBox(), r);
    EXPECT_EQ(canvas.At(5, 7), kWhite) << "a frame is one pixel wide, inside the rectangle";
    EXPECT_EQ(canvas.PixelsOf(kBlue).size(), 8u * 2u + 2u);
    InvertRect(canvas.dc, &r);
    EXPECT_EQ(canvas.At(4, 6), RGB(255, 255, 0));
    EXPECT_EQ(canvas.At(5, 7), kBlack);
    DeleteObject(blue);
}

TEST(GdiPixelRules, DottedPenRepeatsThreeOnThreeOffAcrossSegments) {
    Canvas canvas;
    SetBkMode(canvas.dc, TRANSPARENT);
    HPEN dot = CreatePen(PS_DOT, 0, kBlack);
    HGDIOBJ old = SelectObject(canvas.dc, dot);
    POINT pts[] = {{0, 5}, {7, 5}, {20, 5}};
    Polyline(canvas.dc, pts, 3);
    std::string row;
    for (int x = 0; x < 20; ++x)
        row += canvas.At(x, 5) == kBlack ? '#' : '.';
    EXPECT_EQ(row, "###...###...###...##");
    // In opaque mode the gaps take the background colour.
    SetBkMode(canvas.dc, OPAQUE);
    SetBkColor(canvas.dc, kRed);
    MoveToEx(canvas.dc, 0, 9, nullptr);
    LineTo(canvas.dc, 12, 9);
    EXPECT_EQ(canvas.At(3, 9), kRed);
    EXPECT_EQ(canvas.At(6, 9), kBlack);
    SelectObject(canvas.dc, old);
    DeleteObject(dot);
}

TEST(GdiPixelRules, NullPenDrawsNothingAndWidePensAreSolid) {
    Canvas canvas;
    HGDIOBJ old = SelectObject(canvas.dc, GetStockObject(NULL_PEN));
    MoveToEx(canvas.dc, 0, 0, nullptr);
    LineTo(canvas.dc, 30, 30);
    EXPECT_TRUE(canvas.PixelsOf(kBlack).empty());
    HPEN wide = CreatePen(PS_DOT, 5, kBlue); // styles do not apply to wide pens
    SelectObject(canvas.dc, wide);
    MoveToEx(canvas.dc, 10, 20, nullptr);
    LineTo(canvas.dc, 40, 20);
    for (int x = 12; x < 38; ++x)
        ASSERT_EQ(canvas.At(x, 20), kBlue) << x;
    EXPECT_EQ(canvas.At(25, 18), kBlue);
    EXPECT_EQ(canvas.At(25, 22), kBlue);
    EXPECT_EQ(canvas.At(25, 24), kWhite);
    SelectObject(canvas.dc, old);
    DeleteObject(wide);
}

TEST(GdiPixelRules, WideLinesAreTheSameRoundCapsulesWhateverTheClip) {
    // A one-rectangle clip sets a wide line's pixels straight; a clip of many rectangles strokes it through the
    // general path. Both must light the same pixels for every width and direction, lines of no length included,
    // and where the clip cuts them.
    struct Segment {
        POINT a, b;
    };
    const Segment segments[] = {
        {{30, 30}, {30, 30}}, {{30, 10}, {30, 50}}, {{30, 50}, {30, 10}}, {{10, 30}, {50, 30}}, {{50, 31}, {11, 31}},
        {{20, 20}, {21, 45}}, {{20, 20}, {45, 21}}, {{40, 12}, {17, 49}}, {{12, 12}, {52, 52}}, {{31, 8}, {32, 9}},
        {{50, 40}, {70, 45}}, {{40, 50}, {42, 80}}, {{33, 33}, {33, 34}}, {{25, 40}, {26, 40}},
    };
    for (int width : {2, 3, 4, 5, 8})
        for (const Segment& s : segments) {
            Canvas one, many;
            IntersectClipRect(one.dc, 5, 5, 58, 58);
            IntersectClipRect(many.dc, 5, 5, 58, 58);
            ExcludeClipRect(many.dc, 5, 5, 6, 6); // far from every segment
            for (Canvas* c : {&one, &many}) {
                HPEN pen = CreatePen(PS_SOLID, width, kBlue);
                HGDIOBJ old = SelectObject(c->dc, pen);
                MoveToEx(c->dc, s.a.x, s.a.y, nullptr);
                LineTo(c->dc, s.b.x, s.b.y);
                SelectObject(c->dc, old);
                DeleteObject(pen);
            }
            EXPECT_FALSE(one.PixelsOf(kBlue).empty());
            EXPECT_EQ(one.Pixels(), many.Pixels()) << "width " << width << " from (" << s.a.x << ", " << s.a.y
                                                   << ") to (" << s.b.x << ", " << s.b.y << ")";
        }
}

TEST(GdiPixelRules, PolyPolylineDrawsEachFigureAsItsOwnPolyline) {
    // One call for many figures lights what one call per figure lights, for a plain, an inverting and a dotted
    // pen (whose pattern starts again with each figure).
    const POINT points[] = {{2, 2}, {40, 9}, {40, 9}, {40, 50}, {5, 30}, {60, 30}, {30, 5}, {30, 60}, {10, 50}};
    const DWORD counts[] = {2, 2, 3, 2};
    struct Pen {
        int style, rop;
    };
    for (Pen p : {Pen{PS_SOLID, R2_COPYPEN}, Pen{PS_SOLID, R2_NOT}, Pen{PS_DOT, R2_COPYPEN}}) {
        Canvas together, apart;
        for (Canvas* c : {&together, &apart}) {
            HPEN pen = CreatePen(p.style, 0, kBlue);
            HGDIOBJ old = SelectObject(c->dc, pen);
            SetROP2(c->dc, p.rop);
            if (c == &together) {
                PolyPolyline(c->dc, points, counts, 4);
            } else {
                size_t start = 0;
                for (DWORD n : counts) {
                    Polyline(c->dc, points + start, int(n));
                    start += n;
                }
            }
            SelectObject(c->dc, old);
            DeleteObject(pen);
        }
        EXPECT_EQ(together.Pixels(), apart.Pixels()) << "style " << p.style << ", raster operation " << p.rop;
    }
}

TEST(GdiPixelRules, PolygonFillIsEvenOddWithRightAndBottomEdgesOpen) {
    Canvas canvas;
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(canvas.dc, red);
    SelectObject(canvas.dc, GetStockObject(NULL_PEN));
    POINT square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    Polygon(canvas.dc, square, 4);
    EXPECT_EQ(canvas.InkBox(), (RECT{10, 10, 20, 20}));
    // A self-overlapping figure: ALTERNATE leaves the doubly covered part empty, WINDING fills it.
    canvas.Clear(kWhite);
    POINT twice[] = {{30, 30}, {50, 30}, {50, 50}, {30, 50}, {30, 30}, {50, 30}, {50, 50}, {30, 50}};
    INT counts[] = {4, 4};
    PolyPolygon(canvas.dc, twice, counts, 2);
    EXPECT_EQ(canvas.At(40, 40), kWhite);
    SetPolyFillMode(canvas.dc, WINDING);
    PolyPolygon(canvas.dc, twice, counts, 2);
    EXPECT_EQ(canvas.At(40, 40), kRed);
    SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(GdiPixelRules, XorPenTwiceRestoresAndSetPixelIgnoresIt) {
    Canvas canvas;
    canvas.Clear(RGB(10, 200, 30));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(canvas.dc, pen);
    SetROP2(canvas.dc, R2_XORPEN);
    MoveToEx(canvas.dc, 0, 3, nullptr);
    LineTo(canvas.dc, 20, 3);
    EXPECT_EQ(canvas.At(5, 3), RGB(245, 55, 225));
    MoveToEx(canvas.dc, 0, 3, nullptr);
    LineTo(canvas.dc, 20, 3);
    EXPECT_EQ(canvas.At(5, 3), RGB(10, 200, 30));
    SetPixel(canvas.dc, 1, 1, kRed);
    EXPECT_EQ(canvas.At(1, 1), kRed);
    SelectObject(canvas.dc, old);
    DeleteObject(pen);
}

TEST(GdiPixelRules, EllipseAndRoundRectStayInsideTheirBox) {
    Canvas canvas;
    Ellipse(canvas.dc, 10, 10, 30, 24);
    EXPECT_EQ(canvas.InkBox(), (RECT{10, 10, 30, 24}));
    EXPECT_EQ(canvas.At(20, 17), kWhite) << "white brush inside";
    EXPECT_EQ(canvas.At(10, 10), kWhite) << "corners are outside";
    canvas.Clear(kWhite);
    RoundRect(canvas.dc, 5, 5, 45, 35, 12, 12);
    EXPECT_EQ(canvas.InkBox(), (RECT{5, 5, 45, 35}));
    EXPECT_EQ(canvas.At(5, 5), kWhite);
    EXPECT_EQ(canvas.At(25, 5), kBlack);
}

TEST(GdiPixelRules, HatchBrushAndPatBlt) {
    Canvas canvas;
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, kBlue);
    SetBkMode(canvas.dc, TRANSPARENT);
    RECT r{0, 0, 16, 16};
    FillRect(canvas.dc, &r, hatch);
    EXPECT_EQ(canvas.PixelsOf(kBlue).size(), 2u * (16u + 16u) - 4u);
    HGDIOBJ old = SelectObject(canvas.dc, hatch);
    PatBlt(canvas.dc, 20, 20, 4, 4, BLACKNESS);
    EXPECT_EQ(canvas.At(23, 23), kBlack);
    EXPECT_EQ(canvas.At(24, 24), kWhite);
    PatBlt(canvas.dc, 20, 20, 4, 4, DSTINVERT);
    EXPECT_EQ(canvas.At(21, 21), kWhite);
    SelectObject(canvas.dc, old);
    DeleteObject(hatch);
}

TEST(GdiPixelRules, ObjectsSelectRestoreAndDelete) {
    int before = Win32Test::GetLiveGdiObjectCount();
    {
        Canvas canvas;
        HPEN pen = CreatePen(PS_SOLID, 2, kRed);
        HGDIOBJ old = SelectObject(canvas.dc, pen);
        EXPECT_EQ(old, GetStockObject(BLACK_PEN)) << "a new DC has the black pen";
        EXPECT_EQ(SelectObject(canvas.dc, old), (HGDIOBJ)pen);
        LOGPEN lp{};
        EXPECT_EQ(GetObjectW(pen, sizeof lp, &lp), (int)sizeof lp);
        EXPECT_EQ(lp.lopnWidth.x, 2);
        EXPECT_EQ(lp.lopnColor, kRed);
        // Deleting a selected pen is safe: the DC keeps drawing with it until it is replaced.
        SelectObject(canvas.dc, pen);
        EXPECT_TRUE(DeleteObject(pen));
        MoveToEx(canvas.dc, 0, 0, nullptr);
        LineTo(canvas.dc, 10, 0);
        EXPECT_EQ(canvas.At(5, 0), kRed);
        SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
        EXPECT_FALSE(DeleteObject(pen)) << "a deleted handle is no longer valid";
        EXPECT_EQ(GetObjectType(canvas.dc), (DWORD)OBJ_MEMDC);
    }
    EXPECT_EQ(Win32Test::GetLiveGdiObjectCount(), before);
}

} // namespace

namespace {

// A cosmetic pen's lines drawn solid, or alternating pixel by pixel with the background in the pen's colour: the
// second goes through the pen pattern's pixel walk, so both must set the same pixels under any clip and raster
// operation.
std::vector<COLORREF> LinesRaster(const std::vector<std::vector<POINT>>& figures, int clip, int rop2, bool alternate) {
    Canvas canvas(48, 40);
    HBRUSH grey = CreateSolidBrush(RGB(200, 120, 40));
    RECT band{0, 20, 48, 40};
    FillRect(canvas.dc, &band, grey); // a background of two colours, for the raster operations to show
    DeleteObject(grey);
    HRGN region = nullptr;
    if (clip == 1)
        region = CreateRectRgn(4, 3, 40, 33);
    else if (clip == 2) {
        region = CreateRectRgn(2, 2, 20, 30);
        HRGN other = CreateRectRgn(26, 8, 46, 38);
        CombineRgn(region, region, other, RGN_OR);
        DeleteObject(other);
    }
    if (region)
        SelectClipRgn(canvas.dc, region);
    LOGBRUSH lb{BS_SOLID, kBlue, 0};
    HPEN pen = alternate ? ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &lb, 0, nullptr) : CreatePen(PS_SOLID, 1, kBlue);
    HGDIOBJ old = SelectObject(canvas.dc, pen);
    SetBkMode(canvas.dc, OPAQUE);
    SetBkColor(canvas.dc, kBlue);
    SetROP2(canvas.dc, rop2);
    for (const auto& f : figures)
        Polyline(canvas.dc, f.data(), int(f.size()));
    std::vector<DWORD> counts;
    std::vector<POINT> all;
    for (const auto& f : figures) {
        counts.push_back(DWORD(f.size()));
        all.insert(all.end(), f.begin(), f.end());
    }
    // The same figures again in one call, shifted down: an XOR pen restores what the first pass set where both meet.
    for (POINT& p : all)
        p.y += 7;
    PolyPolyline(canvas.dc, all.data(), counts.data(), DWORD(counts.size()));
    SelectObject(canvas.dc, old);
    DeleteObject(pen);
    if (region)
        DeleteObject(region);
    return canvas.Pixels();
}

} // namespace

TEST(GdiPixelRules, SolidVerticalAndHorizontalRunsSetThePixelsOfEveryStep) {
    const std::vector<std::vector<std::vector<POINT>>> shapes = {
        {{{5, 5}, {5, 30}, {40, 30}, {40, 4}, {6, 4}}},                 // runs both ways, corners shared
        {{{44, 35}, {44, 1}}, {{47, 10}, {-5, 10}}, {{0, 0}, {0, 0}}},  // through the clip, and a dot
        {{{3, 3}, {20, 11}, {20, 11}, {20, 30}, {33, 2}, {10, 2}}},     // slanted and straight mixed
        {{{10, 38}, {10, 45}, {60, 45}}, {{-3, 17}, {8, 17}, {8, 17}}}, // partly off the bitmap
    };
    for (size_t shape = 0; shape < shapes.size(); ++shape)
        for (int clip : {0, 1, 2})
            for (int rop2 : {R2_COPYPEN, R2_XORPEN, R2_NOT, R2_MERGEPEN})
                EXPECT_EQ(LinesRaster(shapes[shape], clip, rop2, false), LinesRaster(shapes[shape], clip, rop2, true))
                    << "shape " << shape << " clip " << clip << " rop2 " << rop2;
}
