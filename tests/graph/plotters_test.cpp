// The series plotter (gaps, clipping, batches, colours, glyphs, the column reduction) and the area plotter
// (translucent or lightened areas, the colour order of DIB pixels).
#include "graph_fixture.h"

#include <cmath>
#include <random>

#include "graph/area_glyph_plotter.h"
#include "graph/yc_plotter.h"

namespace {

using namespace MGraph1;

// A plotter with its maps, drawing into a canvas.
struct PlotterRig {
    GraphMap x{1.0, 0.0};
    GraphMap y{1.0, 0.0};
    template <class P> void Attach(P& plotter) {
        plotter.SetTransform(GraphDrawer::kX, &x, false);
        plotter.SetTransform(GraphDrawer::kY, &y, false);
    }
};

// Segments drawn, from the PolyPolyline and LineTo calls of a log: {x1, y1, x2, y2}.
std::vector<std::vector<long>> Segments(const Canvas& canvas) {
    std::vector<std::vector<long>> out;
    for (auto& c : Win32Test::GetGdiCallLog(canvas.dc)) {
        if (c.op == "PolyPolyline") {
            const long n = c.args[0];
            size_t p = 1 + size_t(n);
            for (long i = 0; i < n; ++i, p += 4)
                out.push_back({c.args[p], c.args[p + 1], c.args[p + 2], c.args[p + 3]});
        } else if (c.op == "LineTo") {
            out.push_back(c.args);
        }
    }
    return out;
}

class SeriesPlotter : public GraphTest {
protected:
    void Draw(Canvas& canvas, RECT plot = RECT{0, 0, 200, 100}) {
        rig.Attach(plotter);
        plotter.SetData(&data, 0, false);
        plotter.OnDraw(canvas.dc, canvas.dc, plot, plot);
    }
    PlotterRig rig;
    VectorYCData data;
    YCPlotterEx plotter;
};

TEST_F(SeriesPlotter, MissingValuesLeaveGaps) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::vector<float> values;
        std::vector<std::vector<long>> segments;
    } cases[] = {
        {{10, nan, 30}, {}},
        {{10, nan, 30, 40}, {{2, 30, 3, 40}}},
        {{10, 20, inf, 40, 50}, {{0, 10, 1, 20}, {3, 40, 4, 50}}},
    };
    for (const Case& c : cases) {
        Canvas canvas(200, 100);
        canvas.Log();
        data.values = c.values;
        Draw(canvas);
        EXPECT_EQ(Segments(canvas), c.segments);
    }
}

// The variant that joins every point, for a plotter that draws its series with it.
class GaplessPlotter : public YCPlotterEx {
public:
    void DrawSeries(HDC dc, HDC attributeDc, const SeriesRecord& record) override {
        DrawSeriesWithoutGaps(dc, attributeDc, record);
    }
};

TEST_F(SeriesPlotter, WithoutGapsEveryPointIsJoinedOnceAPixel) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<float> values;
        double x0, dx;
        std::vector<std::vector<long>> segments;
        const char* what;
    } cases[] = {
        {{10, nan, 30}, 0.0, 1.0, {{0, 10, 2, 30}}, "across a missing value"},
        {{10, 20, nan, nan, 40}, 0.0, 1.0, {{0, 10, 1, 20}, {1, 20, 4, 40}}, "across two"},
        {{10, 10.5f, 30}, 0.0, 0.4, {{0, 10, 0, 30}}, "the second point falls on the first one's pixel"},
        {{50, nan, 50}, 10.0, 500.0, {{10, 50, 199, 50}}, "to a point far outside, clipped"},
    };
    for (const Case& c : cases) {
        Canvas canvas(200, 100);
        canvas.Log();
        GaplessPlotter gapless;
        rig.Attach(gapless);
        data.values = c.values;
        data.x0 = c.x0;
        data.dx = c.dx;
        gapless.SetData(&data, 0, false);
        gapless.OnDraw(canvas.dc, canvas.dc, RECT{0, 0, 200, 100}, RECT{0, 0, 200, 100});
        EXPECT_EQ(Segments(canvas), c.segments) << c.what;
    }
    // As the user sees the first case: the line runs through the missing sample's column.
    Canvas canvas(200, 100);
    GaplessPlotter gapless;
    rig.Attach(gapless);
    data.values = {10, nan, 30};
    data.x0 = 0.0;
    data.dx = 1.0;
    gapless.SetData(&data, 0, false);
    gapless.OnDraw(canvas.dc, canvas.dc, RECT{0, 0, 200, 100}, RECT{0, 0, 200, 100});
    EXPECT_EQ(canvas.Pixel(1, 20), RGB(0, 0, 255));
}

TEST_F(SeriesPlotter, PixelsTruncateXAndFloorY) {
    // x = -0.5 truncates to 0, y = -0.5 floors to -1: seen in the cross glyph drawn at the point.
    Canvas canvas(200, 100);
    canvas.Log();
    data.values = {49.5f};
    data.x0 = 49.5;
    data.flags = kYCGlyphFlag;
    Draw(canvas, RECT{-50, -50, 50, 50});
    // Half sizes 1 at 96 dpi: (px - 1, py + 1) to (px + 2, py - 2) and (px - 1, py - 1) to (px + 2, py + 2).
    EXPECT_EQ(Segments(canvas), (std::vector<std::vector<long>>{{-1, 0, 2, -3}, {-1, -2, 2, 1}}));
}

TEST_F(SeriesPlotter, ASegmentToFarOutsideEndsOnTheLastColumn) {
    Canvas canvas(200, 100);
    canvas.Log();
    data.values = {50, 50};
    data.x0 = 10.0;
    data.dx = 1000.0;
    Draw(canvas);
    EXPECT_EQ(Segments(canvas), (std::vector<std::vector<long>>{{10, 50, 199, 50}}));
    // The line reaches the column before it: LineTo leaves its end point out.
    EXPECT_EQ(canvas.Pixel(198, 50), RGB(0, 0, 255));
    EXPECT_EQ(canvas.Pixel(199, 50), RGB(255, 255, 255));
}

TEST_F(SeriesPlotter, BatchesHoldALittleOverA128PointsAndTheLastPenGoes) {
    Canvas canvas(1000, 100);
    canvas.Log();
    const int before = Win32Test::GetLiveGdiObjectCount();
    for (int i = 0; i < 400; ++i)
        data.values.push_back(float(50 + 40 * std::sin(i / 9.0)));
    Draw(canvas, RECT{0, 0, 1000, 100});
    auto calls = canvas.Calls("PolyPolyline");
    ASSERT_GT(calls.size(), 2u);
    size_t segments = 0;
    for (auto& c : calls) {
        EXPECT_LE(c.args[0] * 2, 130);
        segments += size_t(c.args[0]);
        EXPECT_EQ(c.penColor, RGB(0, 0, 255));
    }
    EXPECT_EQ(segments, 399u);
    EXPECT_EQ(Win32Test::GetLiveGdiObjectCount(), before);
    EXPECT_FALSE(plotter.IsDirty());
    EXPECT_FALSE(data.changed);
}

TEST_F(SeriesPlotter, ColourArraysChangeThePenPerSegment) {
    Canvas canvas(200, 100);
    canvas.Log();
    data.values = {10, 20, 30, 40};
    data.colours = {RGB(255, 0, 0), RGB(0, 128, 0), RGB(255, 0, 0), RGB(0, 128, 0)};
    Draw(canvas);
    auto lines = canvas.Calls("LineTo");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].penColor, RGB(0, 128, 0)); // each segment in its end point's colour
    EXPECT_EQ(lines[1].penColor, RGB(255, 0, 0));
    EXPECT_EQ(lines[2].penColor, RGB(0, 128, 0));
    EXPECT_TRUE(canvas.Calls("PolyPolyline").empty());
}

TEST_F(SeriesPlotter, GlyphsGrowWithTheResolution) {
    Win32Test::PrinterSetup printer = Win32Test::GetPrinter();
    printer.dpiX = printer.dpiY = 600;
    printer.pdfPath = (GraphOutputDir() / "unused_glyph_printer.pdf").string();
    Win32Test::SetPrinter(printer);
    HDC attribute = ::CreateDCW(L"WINSPOOL", L"Printer", nullptr, nullptr);
    ASSERT_NE(attribute, nullptr);
    Canvas canvas(200, 100);
    canvas.Log();
    data.values = {50};
    data.x0 = 100;
    data.flags = kYCGlyphFlag;
    rig.Attach(plotter);
    plotter.SetData(&data, 0, false);
    RECT plot{0, 0, 200, 100};
    plotter.OnDraw(canvas.dc, attribute, plot, plot);
    // 600 dpi: half size max(2, 16) / 2 = 8.
    EXPECT_EQ(Segments(canvas), (std::vector<std::vector<long>>{{92, 58, 109, 41}, {92, 42, 109, 59}}));
    ::DeleteDC(attribute);
}

TEST_F(SeriesPlotter, ANewDomainOrRangeGoesToTheData) {
    Canvas canvas(200, 100);
    data.values = {1};
    plotter.SetInterval1(0.0, 10.0);
    plotter.SetInterval3(5.0, 5.0); // empty: kept from the data
    Draw(canvas);
    EXPECT_EQ(data.domain.high, 10.0);
    EXPECT_EQ(data.range.low, -DBL_MAX);
    EXPECT_TRUE(data.IsRecomputeRequested());
    data.failSeries = true;
    data.changed = true;
    plotter.SetDirty(true);
    EXPECT_TRUE(plotter.IsDirty());
    Draw(canvas);
    EXPECT_TRUE(data.changed); // nothing drawn, nothing cleared
    Plotter base;
    PointInfo hint;
    EXPECT_TRUE(base.GetHint(&hint));
    EXPECT_EQ(hint.text, L"Dummy hint");
    EXPECT_FALSE(base.GetHint(nullptr));
    EXPECT_EQ(base.GetColour(), COLORREF(255));
    EXPECT_EQ(base.SetPenStyle(PS_DOT), PS_SOLID);
}

// Traces with many samples per pixel column, gaps, excursions past the plot and samples on the clip edges:
// drawn into a raster their columns are reduced, and the picture is the one that drawing every segment gives.
TEST_F(SeriesPlotter, ReducedColumnsGiveTheVeryPixelsOfEverySegment) {
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.f, 6.f);
    struct Trace {
        const char* name;
        std::vector<float> values;
        GraphMap x, y;
    };
    std::vector<Trace> traces;
    {
        Trace t{"noisy waves with gaps and excursions", {}, {400.0 / 40000.0 * 0.98, 0.0}, {-1.0, -100.0}};
        float level = 50.f;
        for (int i = 0; i < 40000; ++i) {
            level += (50.f - level) * 0.01f + noise(random) * 0.2f;
            float v = level + noise(random) + 30.f * float(std::sin(i / 700.0));
            if (i % 5000 == 17)
                v = std::numeric_limits<float>::quiet_NaN();
            if (i % 7000 > 6900)
                v += 80.f; // out at the top for a while
            t.values.push_back(v);
        }
        traces.push_back(std::move(t));
    }
    {
        // Around the bottom clip edge (rows 97 to 100 of a plot 100 high), running past both sides.
        Trace t{"on the edges", {}, {420.0 / 20000.0, -0.5}, {1.0, 0.0}};
        for (int i = 0; i < 20000; ++i)
            t.values.push_back(96.5f + float(i % 7) * 0.6f);
        traces.push_back(std::move(t));
    }
    {
        // Fewer samples than columns in parts: runs of one sample between dense stretches.
        Trace t{"sparse and dense", {}, {1.0, 0.0}, {-1.0, -100.0}};
        for (int i = 0; i < 400; ++i)
            t.values.push_back(50.f + 45.f * float(std::sin(i / 9.0)));
        traces.push_back(std::move(t));
    }
    const RECT plot{0, 0, 400, 100};
    // The one-pixel pen, the Analysis Plot's two-pixel trace pen and a wider one: a wide line's round ends make
    // their own column-end rule.
    for (float width : {1.0f, 2.0f, 3.0f})
        for (Trace& t : traces) {
            rig.x = t.x;
            rig.y = t.y;
            plotter.SetLineWidth(width);
            Canvas reduced(400, 100), full(400, 100);
            reduced.Log();
            full.Log();
            data.values = t.values;
            data.colours.clear();
            Draw(reduced, plot);
            // The same segments with an array of one colour are drawn one by one.
            data.colours.assign(t.values.size(), data.single);
            Draw(full, plot);
            EXPECT_EQ(reduced.Pixels(), full.Pixels()) << t.name << ", pen width " << width;
            if (&t == &traces.front()) {
                EXPECT_LT(Segments(reduced).size() * 4, Segments(full).size()); // far fewer segments drawn
                if (width == 1.0f)
                    reduced.Save("trace_reduced_columns.png");
                else if (width == 2.0f)
                    reduced.Save("trace_reduced_columns_2px.png");
            }
        }
}

TEST_F(SeriesPlotter, OnlySamplesAroundTheShownDomainAreDrawnAndTheEdgeSegmentsStay) {
    // Samples 40 pixels apart, from far left of the plot to far right of it: the segments that cross the plot's
    // edges start and end at the first sample outside, which must be drawn.
    struct Case {
        const char* name;
        GraphMap x;
        float width;
    };
    const Case cases[] = {
        {"thin pen", {40.0, -2000.5}, 1.0f},
        {"trace pen", {40.0, -2000.5}, 2.0f},
        {"dense, thin pen", {0.25, -2000.5}, 1.0f},
        {"dense, trace pen", {0.25, -2000.5}, 2.0f},
    };
    const RECT plot{0, 0, 200, 100};
    for (const Case& c : cases) {
        rig.x = c.x;
        rig.y = {-1.0, -100.0};
        plotter.SetLineWidth(c.width);
        data.values.clear();
        for (int i = 0; i < 100000; ++i)
            data.values.push_back(50.f + 40.f * float(std::sin(i * 0.9)));
        data.colours.clear();
        Canvas all(200, 100);
        all.Log();
        Draw(all, plot);
        // The samples of the whole series that reach the plot, drawn alone from the same positions (the offset
        // moves the series by whole samples, so every pixel position is the same).
        const double first = std::floor(-c.x.offset / 1.0) - 2, last = std::ceil(-c.x.offset + 200 / c.x.scale) + 2;
        std::vector<float> part(data.values.begin() + ptrdiff_t(first), data.values.begin() + ptrdiff_t(last));
        data.values = part;
        rig.x = {c.x.scale, c.x.offset + first};
        Canvas alone(200, 100);
        Draw(alone, plot);
        EXPECT_EQ(all.Pixels(), alone.Pixels()) << c.name;
        // Far fewer segments than samples were drawn, and the segments crossing the edges reach the clip.
        EXPECT_LT(Segments(all).size(), 2000u) << c.name;
        auto drawnIn = [&](int column) {
            for (int row = 0; row < 100; ++row)
                if (all.Pixel(column, row) != RGB(255, 255, 255))
                    return true;
            return false;
        };
        EXPECT_TRUE(drawnIn(1)) << c.name;
        EXPECT_TRUE(drawnIn(198)) << c.name;
    }
}

TEST_F(SeriesPlotter, MetafilesGetEveryPoint) {
    HDC screen = ::GetDC(nullptr);
    HDC metafile = ::CreateEnhMetaFileW(screen, nullptr, nullptr, nullptr);
    ::ReleaseDC(nullptr, screen);
    for (int i = 0; i < 1000; ++i)
        data.values.push_back(float(i % 50));
    rig.x = {0.1, 0.0};
    rig.Attach(plotter);
    plotter.SetData(&data, 0, false);
    RECT plot{0, 0, 200, 100};
    plotter.OnDraw(metafile, metafile, plot, plot);
    HENHMETAFILE picture = ::CloseEnhMetaFile(metafile);
    size_t segments = 0;
    for (auto& c : Win32Test::GetEnhMetaFileCallLog(picture))
        if (c.op == "PolyPolyline")
            segments += size_t(c.args[0]);
    EXPECT_EQ(segments, 999u);
    ::DeleteEnhMetaFile(picture);
}

// Counts its deletions.
class CountedData : public VectorYCData {
public:
    explicit CountedData(int& deletions) : deletions(deletions) {}
    ~CountedData() override { ++deletions; }
    int& deletions;
};

TEST_F(SeriesPlotter, OwnedDataIsDeletedWhenReplacedButNotWhenGivenAgain) {
    int deletions = 0;
    auto* first = new CountedData(deletions);
    {
        YCPlotterEx p;
        p.SetData(first, 0, true);
        p.SetData(first, 1, true);
        EXPECT_EQ(deletions, 0);
        auto* second = new CountedData(deletions);
        p.SetData(second, 0, true);
        EXPECT_EQ(deletions, 1);
        EXPECT_EQ(p.GetData(), second);
    }
    EXPECT_EQ(deletions, 2);
}

// ---- Areas ------------------------------------------------------------------------------------------------------

class AreaData : public GlyphPlotData {
public:
    bool GetGlyphs(double, double, int, int* count, const GlyphArea** out) override {
        *count = int(areas.size());
        *out = areas.data();
        return !areas.empty();
    }
    std::vector<GlyphArea> areas;
};

class AreaPlotter : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        for (int i = 0; i < 100; ++i)
            series.values.push_back(80.f - float(i % 40));
        rig.x = {2.0, 0.0};
        rig.Attach(plotter);
        plotter.SetData(&series, 0, false);
        plotter.SetData2(&areas, 2, false);
    }
    void Draw(Canvas& canvas) { plotter.OnDraw(canvas.dc, canvas.dc, plot, plot); }
    const RECT plot{10, 5, 210, 105};
    PlotterRig rig;
    VectorYCData series;
    AreaData areas;
    AreaGlyphPlotter plotter;
};

TEST_F(AreaPlotter, OnePolygonPointPerColumnThenTheBaseline) {
    Win32Test::SetAlphaBlendAvailable(false);
    series.values = {10, 20, 30, 40, 50, 60};
    rig.x = {0.5, 0.0}; // two samples per pixel column
    areas.areas = {GlyphArea{1.0, 90.0, 5.0, 80.0, 0, RGB(255, 0, 0)}};
    Canvas canvas(220, 110);
    canvas.Log();
    Draw(canvas);
    auto polygons = canvas.Calls("Polygon");
    ASSERT_EQ(polygons.size(), 1u);
    // Samples 1 to 4 (x in [1, 5)) at columns 0, 1, 1, 2 relative to the plot: the columns 0, 1 and 2, then the
    // baseline's end (y 80) and start (y 90).
    EXPECT_EQ(polygons[0].args, (std::vector<long>{0, 20, 1, 30, 2, 50, 2, 80, 0, 90}));
}

TEST_F(AreaPlotter, WithoutBlendingTheAreaIsLightened) {
    Win32Test::SetAlphaBlendAvailable(false);
    areas.areas = {GlyphArea{10.0, 95.0, 60.0, 95.0, 0, RGB(255, 0, 0)}};
    Canvas canvas(220, 110);
    Draw(canvas);
    EXPECT_EQ(canvas.Pixel(plot.left + 40, plot.top + 90), RGB(254, 127, 127));
    EXPECT_EQ(canvas.Pixel(plot.left + 150, plot.top + 90), RGB(255, 255, 255)); // outside the interval
}

TEST_F(AreaPlotter, BlendingMixesHalfAndHalfInEveryColour) {
    struct Case {
        COLORREF area;
        COLORREF under;
    } cases[] = {
        {RGB(255, 255, 160), RGB(255, 255, 255)}, // the Integral's yellow: red and blue swapped would miss it
        {RGB(192, 192, 192), RGB(255, 255, 255)},
        {RGB(0, 0, 0), RGB(255, 255, 255)}, // black may not cover the plot
        {RGB(0, 0, 255), RGB(0, 255, 0)},
    };
    for (const Case& c : cases) {
        areas.areas = {GlyphArea{10.0, 95.0, 60.0, 95.0, 0, c.area}};
        Canvas canvas(220, 110);
        HBRUSH under = ::CreateSolidBrush(c.under);
        RECT all{0, 0, 220, 110};
        ::FillRect(canvas.dc, &all, under);
        ::DeleteObject(under);
        Draw(canvas);
        const COLORREF inside = canvas.Pixel(plot.left + 40, plot.top + 90);
        auto mix = [](int a, int b) { return a * 127 / 255 + b - b * 127 / 255; };
        EXPECT_NEAR(GetRValue(inside), mix(GetRValue(c.area), GetRValue(c.under)), 1) << std::hex << c.area;
        EXPECT_NEAR(GetGValue(inside), mix(GetGValue(c.area), GetGValue(c.under)), 1) << std::hex << c.area;
        EXPECT_NEAR(GetBValue(inside), mix(GetBValue(c.area), GetBValue(c.under)), 1) << std::hex << c.area;
        EXPECT_EQ(canvas.Pixel(plot.left + 150, plot.top + 50), c.under) << std::hex << c.area;
    }
}

TEST_F(AreaPlotter, AFailedSeriesDrawsNoArea) {
    series.failSeries = true;
    areas.areas = {GlyphArea{10.0, 95.0, 60.0, 95.0, 0, RGB(255, 0, 0)}};
    Canvas canvas(220, 110);
    canvas.Log();
    Draw(canvas);
    EXPECT_TRUE(canvas.Calls("AlphaBlend").empty());
    EXPECT_TRUE(canvas.Calls("Polygon").empty());
}

} // namespace
