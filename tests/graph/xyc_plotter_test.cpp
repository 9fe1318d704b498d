// The point plotters: the outside rule, the pixel record, joined lines, glyph shapes, the legend row and its
// box, and the highlight marker.
#include "graph_fixture.h"

#include <algorithm>
#include <cmath>

#include "graph/line_clip.h"
#include "graph/xyc_plotter.h"

namespace {

using namespace MGraph1;

class PointPlotter : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        plotter.SetTransform(GraphDrawer::kX, &x, false);
        plotter.SetTransform(GraphDrawer::kY, &y, false);
        plotter.SetData(&data, 0, false);
    }
    void Draw(Canvas& canvas) { plotter.OnDraw(canvas.dc, canvas.dc, plot, plot); }
    RECT plot{0, 0, 100, 100};
    GraphMap x{1.0, 0.0};
    GraphMap y{1.0, 0.0};
    VectorXYCData data;
    XYCPlotter plotter;
};

TEST_F(PointPlotter, PointsOnTheLastRowOrPastTheEdgesAreOutside) {
    data.x = {10, 20, 100, 99, -1};
    data.y = {10, 99, 10, 98, 10};
    Canvas canvas(120, 120);
    canvas.Log();
    Draw(canvas);
    auto pixels = canvas.Calls("SetPixel");
    ASSERT_EQ(pixels.size(), 2u);
    EXPECT_EQ(pixels[0].args[0], 10);
    EXPECT_EQ(pixels[1].args[0], 99);
    EXPECT_EQ(data.cells.size(), 2u);
    EXPECT_FALSE(data.locked); // the grid was set for the draw and unlocked after it
    EXPECT_EQ(data.nx, 100);
}

TEST_F(PointPlotter, APixelGetsOneGlyphPerColourAndDraw) {
    data.x = {30.2f, 30.7f, 30.5f};
    data.y = {40.1f, 40.6f, 40.3f};
    data.colours = {RGB(255, 0, 0), RGB(255, 0, 0), RGB(0, 0, 255)};
    data.first = 10;
    Canvas canvas(120, 120);
    canvas.Log();
    Draw(canvas);
    auto pixels = canvas.Calls("SetPixel");
    ASSERT_EQ(pixels.size(), 2u); // the second red point is not drawn again; the blue one is
    EXPECT_EQ(COLORREF(pixels[1].args[2]), RGB(0, 0, 255));
    XYCCell cell;
    ASSERT_TRUE(data.GetCell(30, 40, &cell));
    EXPECT_EQ(cell.index, 12); // the cell keeps the last point
    EXPECT_EQ(cell.colour, RGB(0, 0, 255));
    EXPECT_EQ(cell.serial, CurrentXYCDrawSerial());
    // The next draw has a new serial: the points are drawn again.
    canvas.Log();
    data.changed = true;
    Draw(canvas);
    EXPECT_EQ(canvas.Calls("SetPixel").size(), 2u);
}

// The lines of a log, {x1, y1, x2, y2}, from its LineTo calls and its PolyPolyline figures, leaving out the
// one-pixel figures that mark points.
std::vector<std::vector<long>> LinesOf(const Canvas& canvas) {
    std::vector<std::vector<long>> out;
    for (auto& c : Win32Test::GetGdiCallLog(canvas.dc)) {
        if (c.op == "PolyPolyline") {
            const long n = c.args[0];
            size_t p = 1 + size_t(n);
            for (long i = 0; i < n; ++i, p += 4)
                if (!(c.args[p + 2] == c.args[p] + 1 && c.args[p + 3] == c.args[p + 1]))
                    out.push_back({c.args[p], c.args[p + 1], c.args[p + 2], c.args[p + 3]});
        } else if (c.op == "LineTo") {
            out.push_back(c.args);
        }
    }
    return out;
}

TEST_F(PointPlotter, LinesToPointsOutsideAreClipped) {
    data.x = {10, 50, 200, 60};
    data.y = {10, 50, 50, 20};
    data.flags = kXYCJoin;
    Canvas canvas(120, 120);
    canvas.Log();
    Draw(canvas);
    auto lines = LinesOf(canvas);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (std::vector<long>{10, 10, 50, 50}));
    // Into the outside: the clip moved this point, so from the clipped end (x = right - 1) back to the start.
    EXPECT_EQ(lines[1], (std::vector<long>{99, 50, 50, 50}));
    // Back from outside: the clip moved the start, drawn from the clipped start to the point.
    EXPECT_EQ(lines[2][2], 60);
    EXPECT_EQ(lines[2][3], 20);
    EXPECT_EQ(lines[2][0], 99);
}

// A joined series of one colour draws its lines and points in batches; the same series with a colour for every
// point draws each line and point at once. Both must set the same pixels: lines clipped at every edge, points
// on one pixel, lines of no length, gaps at missing values, points on the last row.
TEST_F(PointPlotter, AJoinedSeriesOfOneColourSetsThePixelsOfEveryLineAndPoint) {
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        std::vector<float> x, y;
    };
    const Case cases[] = {
        {"inside", {10, 20, 20.4f, 35, 60, 61, 95}, {10, 40, 40.2f, 12, 90, 90, 3}},
        {"out and back on every side", {50, 130, 70, -20, 40, 45, 80, 99.5f}, {50, 60, -30, 20, 140, 70, 99, 20}},
        {"many on few pixels", {}, {}},
        {"gaps", {5, 15, 25, 35, 45, 55, nan, 65}, {5, nan, 30, 40, nan, 50, 60, 70}},
        {"last row and column", {0, 99, 99, 0, 50}, {98, 98, 0, 99, 99}},
    };
    for (const Case& c : cases) {
        std::vector<float> xs = c.x, ys = c.y;
        if (xs.empty())
            for (int i = 0; i < 700; ++i) {
                xs.push_back(-5.0f + 0.16f * float(i));
                ys.push_back(50.0f + 45.0f * std::sin(0.05f * float(i)));
            }
        std::vector<COLORREF> raster[2];
        for (int each = 0; each < 2; ++each) {
            data.x = xs;
            data.y = ys;
            data.colours = each ? std::vector<COLORREF>(xs.size(), RGB(0, 128, 0)) : std::vector<COLORREF>{};
            data.single = RGB(0, 128, 0);
            data.flags = kXYCJoin;
            data.changed = true;
            data.ClearCells();
            Canvas canvas(120, 120);
            Draw(canvas);
            raster[each] = canvas.Pixels();
        }
        EXPECT_EQ(raster[0], raster[1]) << c.what;
        EXPECT_NE(std::count(raster[0].begin(), raster[0].end(), RGB(0, 128, 0)), 0) << c.what;
    }
}

// A joined series wandering far off the plot on every side, in long runs beyond one edge and across corners, sets
// the pixels of its segments as each is clipped on its own (the clipped part from the clip's end point, as drawn
// one line at a time) and of its points inside.
TEST_F(PointPlotter, AJoinedSeriesFarOffThePlotDrawsEverySegmentAsClippedAlone) {
    std::vector<float> xs, ys;
    unsigned seed = 7;
    auto next = [&seed](float low, float high) {
        seed = seed * 1103515245u + 12345u;
        return low + (high - low) * float((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    for (int i = 0; i < 600; ++i) {
        // Runs of steps beyond one edge, then jumps anywhere, some inside.
        const bool jump = i % 23 == 0;
        const float lastX = xs.empty() ? 50.0f : xs.back(), lastY = ys.empty() ? 50.0f : ys.back();
        xs.push_back(jump ? next(-80, 180) : lastX + next(-9, 9));
        ys.push_back(jump ? next(-80, 180) : lastY + next(-9, 9));
    }
    data.x = xs;
    data.y = ys;
    data.single = RGB(0, 0, 200);
    data.flags = kXYCJoin;
    data.changed = true;
    Canvas drawn(120, 120), expected(120, 120);
    Draw(drawn);

    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 200));
    HGDIOBJ old = ::SelectObject(expected.dc, pen);
    auto line = [&](int x1, int y1, int x2, int y2) {
        ::MoveToEx(expected.dc, x1, y1, nullptr);
        ::LineTo(expected.dc, x2, y2);
    };
    int inside = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
        const double px = xs[i], py = ys[i];
        const bool in = px >= 0 && px < 100 && py >= 0 && py < 99;
        if (in) {
            ::SetPixel(expected.dc, int(px), int(py), RGB(0, 0, 200));
            ++inside;
        }
        if (i == 0)
            continue;
        const double qx = xs[i - 1], qy = ys[i - 1];
        const bool previousIn = qx >= 0 && qx < 100 && qy >= 0 && qy < 99;
        if (in && previousIn) {
            line(int(qx), int(qy), int(px), int(py));
            continue;
        }
        ClipSegment segment{float(qx), float(qy), float(px), float(py), 1, 0, 100, 99};
        if (ClipLine(segment)) {
            if (segment.x2 == float(px) && segment.y2 == float(py))
                line(int(segment.x1), int(segment.y1), int(px), int(py));
            else
                line(int(segment.x2), int(segment.y2), int(segment.x1), int(segment.y1));
        }
    }
    ::SelectObject(expected.dc, old);
    ::DeleteObject(pen);
    ASSERT_GT(inside, 20);
    EXPECT_EQ(drawn.Pixels(), expected.Pixels());
}

// A metafile keeps what the plotter asked for: the lines and points of a joined series call by call, as they play
// back at any size.
TEST_F(PointPlotter, AJoinedSeriesIntoAMetafileKeepsEveryLineAndPointCall) {
    data.x = {10, 30, 50, 70};
    data.y = {10, 40, 20, 60};
    data.flags = kXYCJoin;
    HDC emf = ::CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(emf, nullptr);
    Win32Test::EnableGdiCallLog(emf, true);
    plotter.OnDraw(emf, emf, plot, plot);
    size_t lines = 0, pixels = 0, batches = 0;
    for (const auto& c : Win32Test::GetGdiCallLog(emf)) {
        lines += c.op == "LineTo";
        pixels += c.op == "SetPixel";
        batches += c.op == "PolyPolyline";
    }
    ::DeleteEnhMetaFile(::CloseEnhMetaFile(emf));
    EXPECT_EQ(lines, 3u);
    EXPECT_EQ(pixels, 4u);
    EXPECT_EQ(batches, 0u);
}

struct GlyphCase {
    DWORD bit;
    const char* op;
    std::vector<long> args; // Polyline: the points; FillRgn: the region's box
};

TEST_F(PointPlotter, EveryShapeBitDrawsItsGlyph) {
    // At 96 dpi gx = gy = 2, so fx = fy = 5; the point is at (50, 40). A filled shape's region holds the pixels whose
    // top-left corner lies inside it, on a left or top edge but not on a right or bottom one: a slanted edge that
    // crosses a row half-way between two columns takes the right-hand one. The log gives the region's box.
    const GlyphCase cases[] = {
        {kXYCFilledTriangleUp, "FillRgn", {46, 36, 55, 45}},
        {kXYCFilledSquare, "FillRgn", {45, 35, 55, 45}},
        {kXYCFilledDiamond, "FillRgn", {45, 36, 55, 45}},
        {kXYCFilledTriangleDown, "FillRgn", {45, 35, 55, 45}},
        {kXYCTriangleUp, "Polyline", {50, 36, 46, 44, 54, 44, 50, 36}},
        {kXYCSquare, "Polyline", {46, 36, 54, 36, 54, 44, 46, 44, 46, 36}},
        {kXYCDiamond, "Polyline", {45, 40, 50, 45, 55, 40, 50, 35, 45, 40}},
        {kXYCTriangleDown, "Polyline", {50, 44, 46, 36, 54, 36, 50, 44}},
        {kXYCSquare | kXYCDiamond, "Polyline", {46, 36, 54, 36, 54, 44, 46, 44, 46, 36}}, // the lowest bit wins
    };
    data.x = {50};
    data.y = {40};
    for (const GlyphCase& c : cases) {
        data.flags = kXYCGlyphs | c.bit;
        data.changed = true;
        Canvas canvas(120, 120);
        canvas.Log();
        Draw(canvas);
        auto calls = canvas.Calls(c.op);
        ASSERT_EQ(calls.size(), 1u) << std::hex << c.bit;
        EXPECT_EQ(calls[0].args, c.args) << std::hex << c.bit;
        if (std::string(c.op) == "FillRgn") {
            EXPECT_EQ(calls[0].brushColor, RGB(255, 0, 0));
            EXPECT_EQ(canvas.Pixel(50, 40), RGB(255, 0, 0)) << std::hex << c.bit;
        }
    }
}

// A series' filled glyphs, at any place and in any order, cover the pixels that each glyph's own polygon region
// covers (the plotter moves one region from glyph to glyph).
TEST_F(PointPlotter, FilledGlyphsCoverWhatEachGlyphsOwnRegionCovers) {
    // Places on both sides of each other, overlapping, at the edges and beside the last one.
    const std::vector<POINT> at = {{50, 40}, {12, 90}, {93, 7},  {51, 41}, {47, 38},
                                   {5, 5},   {94, 94}, {30, 61}, {30, 61}};
    for (DWORD bit : {kXYCFilledTriangleUp, kXYCFilledSquare, kXYCFilledDiamond, kXYCFilledTriangleDown}) {
        data.x.clear();
        data.y.clear();
        for (const POINT& p : at) {
            data.x.push_back(float(p.x) + 0.25f);
            data.y.push_back(float(p.y) + 0.75f);
        }
        data.flags = kXYCGlyphs | bit;
        data.changed = true;
        Canvas drawn(120, 120), expected(120, 120);
        Draw(drawn);
        HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
        for (const POINT& p : at) {
            const int x = p.x, y = p.y, f = 5;
            std::vector<POINT> corners;
            if (bit == kXYCFilledTriangleUp)
                corners = {{x, y - f}, {x - f, y + f}, {x + f, y + f}};
            else if (bit == kXYCFilledSquare)
                corners = {{x - f, y - f}, {x + f, y - f}, {x + f, y + f}, {x - f, y + f}};
            else if (bit == kXYCFilledDiamond)
                corners = {{x - f, y}, {x, y + f}, {x + f, y}, {x, y - f}};
            else
                corners = {{x, y + f}, {x - f, y - f}, {x + f, y - f}};
            HRGN region = ::CreatePolygonRgn(corners.data(), int(corners.size()), ALTERNATE);
            ::FillRgn(expected.dc, region, red);
            ::DeleteObject(region);
        }
        ::DeleteObject(red);
        EXPECT_EQ(drawn.Pixels(), expected.Pixels()) << std::hex << bit;
    }
}

TEST_F(PointPlotter, AGlyphOnThePlotsLastRowOrBelowItIsNotDrawn) {
    // Filled squares of half size 5: each would cover ten rows around its point, well inside the canvas.
    data.x = {50, 30, 70};
    data.y = {97, 99, 100}; // inside; the plot's last row; the first row below the plot
    data.flags = kXYCGlyphs | kXYCFilledSquare;
    Canvas canvas(120, 120);
    canvas.Log();
    Draw(canvas);
    EXPECT_EQ(canvas.Calls("FillRgn").size(), 1u);
    EXPECT_EQ(canvas.Pixel(50, 96), RGB(255, 0, 0));
    EXPECT_NE(canvas.Pixel(30, 96), RGB(255, 0, 0)) << "no glyph for the point on the last row";
    EXPECT_NE(canvas.Pixel(70, 97), RGB(255, 0, 0)) << "no glyph for the point below the plot";
}

TEST_F(PointPlotter, CrossesGrowNarrowerWithThickerLines) {
    data.x = {50};
    data.y = {40};
    data.flags = kXYCGlyphs;
    for (float width : {1.0f, 2.0f}) {
        plotter.SetLineWidth(width);
        data.changed = true;
        Canvas canvas(120, 120);
        canvas.Log();
        Draw(canvas);
        auto lines = canvas.Calls("LineTo");
        ASSERT_EQ(lines.size(), 2u);
        const long w = long(2 - width);
        EXPECT_EQ(lines[0].args, (std::vector<long>{48, 42, 52 + w, 38 - w})) << width;
        EXPECT_EQ(lines[1].args, (std::vector<long>{48, 38, 52 + w, 42 + w})) << width;
    }
}

TEST_F(PointPlotter, APointWithoutAValueIsMarkedOnTheTopEdge) {
    data.x = {30, 50, 70};
    data.y = {20, std::nanf(""), 20};
    data.flags = kXYCGlyphs | kXYCJoin | kXYCSquare;
    Canvas canvas(120, 120);
    canvas.Log();
    Draw(canvas);
    auto lines = canvas.Calls("LineTo");
    ASSERT_EQ(lines.size(), 1u); // no line joins the point without a value
    EXPECT_EQ(lines[0].args, (std::vector<long>{48, 0, 53, 0}));
    EXPECT_EQ(data.cells.size(), 2u); // and it has no cell
}

TEST_F(PointPlotter, TheLegendRowFollowsTheFontAndWidensTheBoxInClientPixels) {
    data.x = {50};
    data.y = {50};
    data.flags = kXYCGlyphs | kXYCLegend | kXYCFilledSquare;
    data.name = L"Run 2";
    data.legend.index = 1;
    plot = RECT{10, 20, 110, 120};
    plotter.SetClientOrigin(POINT{5, 5});
    Canvas canvas(200, 200);
    canvas.Log();
    Draw(canvas);
    auto texts = canvas.Calls("TextOutW");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, L"Run 2");
    // The metrics of the font the legend selects.
    LOGFONTW lf = texts[0].font;
    HFONT font = ::CreateFontIndirectW(&lf);
    HGDIOBJ old = ::SelectObject(canvas.dc, font);
    TEXTMETRICW tm;
    ::GetTextMetricsW(canvas.dc, &tm);
    ::SelectObject(canvas.dc, old);
    ::DeleteObject(font);
    EXPECT_EQ(std::wstring(lf.lfFaceName), L"MS Shell Dlg 2");
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    const int h = tm.tmHeight, cw = tm.tmAveCharWidth, rh = int(1.5 * h);
    const int textX = int(15 * cw + rh * 0.5), rowY = 20 + 2 * rh;
    EXPECT_EQ(texts[0].args, (std::vector<long>{10 + textX, rowY - int(h * 0.5)}));
    EXPECT_EQ(texts[0].textAlign, UINT(TA_LEFT | TA_TOP));
    auto lines = canvas.Calls("LineTo");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().args, (std::vector<long>{10 + rh, rowY, 10 + 15 * cw, rowY}));
    EXPECT_EQ(data.legend.left, 5 + 10 + rh);
    EXPECT_EQ(data.legend.top, 5 + rowY - rh / 2);
    EXPECT_EQ(data.legend.bottom, 5 + rowY + rh / 2);
    EXPECT_EQ(data.legend.right, 5 + 10 + textX + int(5 * cw * 1.3));
    EXPECT_EQ(data.legend.rowHeight, rh);
    EXPECT_EQ(::GetTextAlign(canvas.dc), UINT(TA_LEFT | TA_TOP));
}

TEST_F(PointPlotter, TheLegendFontIsDeletedEveryDraw) {
    data.x = {50};
    data.y = {50};
    data.flags = kXYCGlyphs | kXYCLegend | kXYCTriangleUp;
    data.name = L"Run 1";
    Canvas canvas(120, 120);
    const int before = Win32Test::GetLiveGdiObjectCount();
    for (int i = 0; i < 5; ++i) {
        data.changed = true;
        Draw(canvas);
    }
    EXPECT_EQ(Win32Test::GetLiveGdiObjectCount(), before);
}

struct MarkerCase {
    const char* name;
    double x, y;
    int factor;
    bool drawn;
    long halfWidth, halfHeight;
};

TEST_F(PointPlotter, TheHighlightSquareAroundTheSelectedPoint) {
    // gx = gy = 2: half sizes factor x 8, shrunk at the right and bottom edges.
    const MarkerCase cases[] = {
        {"factor 3", 50, 50, 3, true, 24, 24},
        {"factor 1", 50, 50, 1, true, 8, 8},
        {"near the right edge", 95, 50, 2, true, 4, 16},
        {"near the bottom edge", 50, 97, 1, true, 8, 2},
        {"too near the edge", 98, 50, 1, false, 0, 0},
        {"none selected", 2147483647.0, 50, 3, false, 0, 0},
        {"not a number", std::nan(""), 50, 3, false, 0, 0},
        {"factor 0", 50, 50, 0, false, 0, 0},
    };
    data.x = {10};
    data.y = {10};
    data.markerColour = RGB(0, 160, 0);
    for (const MarkerCase& c : cases) {
        data.selectedX = c.x;
        data.selectedY = c.y;
        data.markerFactor = c.factor;
        data.changed = true;
        Canvas canvas(120, 120);
        canvas.Log();
        Draw(canvas);
        auto squares = canvas.Calls("Polyline");
        ASSERT_EQ(squares.size(), c.drawn ? 1u : 0u) << c.name;
        if (!c.drawn)
            continue;
        const long px = long(c.x), py = long(c.y);
        EXPECT_EQ(squares[0].args[0], px - c.halfWidth) << c.name;
        EXPECT_EQ(squares[0].args[1], py - c.halfHeight) << c.name;
        EXPECT_EQ(squares[0].args[4], px + c.halfWidth) << c.name;
        EXPECT_EQ(squares[0].penColor, RGB(0, 160, 0)) << c.name;
    }
}

TEST_F(PointPlotter, ARefillKeepsTheCellsAndAChangeRebuildsThem) {
    data.x = {10, 20};
    data.y = {10, 20};
    Canvas canvas(120, 120);
    Draw(canvas);
    EXPECT_EQ(data.cells.size(), 2u);
    EXPECT_FALSE(plotter.IsDirty());
    EXPECT_FALSE(plotter.RedrawEveryDraw());
    data.x = {30};
    data.y = {30};
    data.refill = true; // unchanged data asks for a refill: the cells stay
    EXPECT_TRUE(plotter.IsDirty());
    Draw(canvas);
    EXPECT_FALSE(data.refill);
    EXPECT_EQ(data.cells.size(), 3u);
    data.changed = true; // changed data: the record is rebuilt
    EXPECT_TRUE(plotter.RedrawEveryDraw());
    Draw(canvas);
    EXPECT_EQ(data.cells.size(), 1u);
    data.locked = true; // a grid in use elsewhere: drawn, but no record
    data.x = {40};
    data.y = {40};
    data.changed = true;
    Draw(canvas);
    EXPECT_TRUE(data.cells.empty());
    EXPECT_TRUE(data.locked);
}

TEST_F(PointPlotter, ThePlotterGivesItsIntervalsToTheData) {
    plotter.SetInterval1(1.0, 2.0);
    EXPECT_EQ(data.domain.low, 1.0);
    EXPECT_TRUE(data.IsRecomputeRequested());
    plotter.SetInterval3(3.0, 3.0); // empty: not given
    EXPECT_EQ(data.range.low, -DBL_MAX);
    EXPECT_EQ(plotter.GetTypedData(), &data);
    XYCPlotter other;
    EXPECT_EQ(other.GetPointData(), nullptr);
    EXPECT_TRUE(other.RedrawEveryDraw());
    EXPECT_EQ(ProcessXYCPlotter2().glyphWidth, 2.0);
}

// The iterator kind draws the same points.
class IteratorData : public XYCPlotData2 {
public:
    struct Values : XYCSeriesIterator<double> {
        std::vector<double> v;
        double At(int i) const override { return v[size_t(i)]; }
    };
    bool GetSeries(int, int* count, int* first, const XYCSeriesIterator<double>** px,
                   const XYCSeriesIterator<double>** py, const XYCSeriesIterator<COLORREF>** c, COLORREF* colour,
                   DWORD* flags) override {
        *count = int(x.v.size());
        *first = 0;
        *px = &x;
        *py = &y;
        *c = nullptr;
        *colour = RGB(0, 0, 255);
        *flags = 0;
        return true;
    }
    Values x, y;
};

TEST_F(PointPlotter, IteratorSeriesDrawLikeArrays) {
    IteratorData points;
    points.x.v = {10, 60};
    points.y.v = {20, 70};
    XYCPlotter2 p2;
    p2.SetTransform(GraphDrawer::kX, &x, false);
    p2.SetTransform(GraphDrawer::kY, &y, false);
    p2.SetData(&points, 0, false);
    Canvas canvas(120, 120);
    canvas.Log();
    p2.OnDraw(canvas.dc, canvas.dc, plot, plot);
    EXPECT_EQ(canvas.Calls("SetPixel").size(), 2u);
    EXPECT_EQ(canvas.Pixel(60, 70), RGB(0, 0, 255));
    EXPECT_EQ(points.cells.size(), 2u);
}

} // namespace
