// Pictures for a person to look at: an analysis-style plot (a trace with gaps, response areas, Start, Stop and
// Baseline cursors, strips and grid) and a results-style plot (runs of points with glyphs, fitted curves, the
// legend and the highlight), each in a graph window, printed through DrawDirect onto a PDF page and recorded
// into a metafile played back at twice the size.
#include "graph_window_fixture.h"

#include <cmath>
#include <filesystem>

#include "graph/area_glyph_plotter.h"
#include "graph/queen_kinds.h"
#include "graph/xyc_plotter.h"
#include "graph/yc_plotter.h"

namespace {

using namespace MGraph1;

const COLORREF kTraceBlue = RGB(0, 0, 255);
const COLORREF kIntegralYellow = RGB(255, 255, 0);
const COLORREF kAreaGrey = RGB(128, 128, 128);

// A recorded response: a baseline near 1, a response after the dose at 2 s, and samples missing at 6.8 s.
class TraceData : public YCPlotDataEx {
public:
    TraceData() {
        for (int i = 0; i < 5000; ++i) {
            const double t = i * dx;
            double v = 1.0 + 0.05 * std::sin(i * 1.7) + 0.03 * std::cos(i * 0.31);
            if (t > 2.0)
                v += 2.0 * (1 - std::exp(-(t - 2.0) / 0.4)) * std::exp(-(t - 2.0) / 3.0);
            values.push_back(float(v));
        }
        for (int i = 3400; i < 3450; ++i)
            values[size_t(i)] = std::nanf("");
    }
    bool GetSeries(int, int* count, double* first, double* step, const float** v, const COLORREF** c, COLORREF* colour,
                   DWORD* flags) override {
        *count = int(values.size());
        *first = 0.0;
        *step = dx;
        *v = values.data();
        *c = nullptr;
        *colour = kTraceBlue;
        *flags = 0;
        return true;
    }
    std::vector<float> values;
    double dx = 0.002;
};

class ResponseAreas : public GlyphPlotData {
public:
    bool GetGlyphs(double, double, int, int* count, const GlyphArea** out) override {
        *count = 2;
        *out = areas;
        return true;
    }
    GlyphArea areas[2] = {{2.0, 1.0, 5.0, 1.0, 0, kIntegralYellow}, {7.5, 1.0, 9.0, 1.0, 0, kAreaGrey}};
};

void TitleAxes(Graph2DDrawer& d, const wchar_t* xTitle, const wchar_t* xUnits, const wchar_t* yTitle,
               const wchar_t* yUnits) {
    d.SetXTitle(xTitle);
    d.SetXUnits(xUnits);
    d.SetXAxisFlag(true);
    d.SetYTitle(yTitle);
    d.SetYUnits(yUnits);
    d.SetYAxisFlag(true);
}

// Builds the analysis plot on any drawer: the trace and areas as plotters (owned by the drawer), the cursors
// (owned too).
void BuildAnalysis(Graph2DDrawer& d, TraceData& trace, ResponseAreas& areas) {
    TitleAxes(d, L"Time", L"s", L"Response", L"mV");
    GraphDisplayInfo grid;
    grid.colour = RGB(190, 190, 230);
    d.SetDisplayInfo(grid);
    auto* area = new AreaGlyphPlotter;
    area->SetData(&trace, 0, false);
    area->SetData2(&areas, 2, false);
    d.AddPlotter(area, true);
    auto* line = new YCPlotterEx;
    line->SetData(&trace, 0, false);
    d.AddPlotter(line, true);
    auto* start = new QueenLineV(1, RGB(0, 140, 0), RGB(180, 180, 180));
    auto* stop = new QueenLineV(2, RGB(200, 0, 0), RGB(180, 180, 180));
    start->label = L"Start";
    stop->label = L"Stop";
    start->anchorX = start->currentX = 2.0;
    stop->anchorX = stop->currentX = 5.0;
    start->AddLimit(QueenLimit{stop, 0.0, kNotAboveOtherX});
    stop->AddLimit(QueenLimit{start, 0.0, kNotBelowOtherX});
    auto* a = new QueenBox(5, RGB(160, 0, 160), RGB(180, 180, 180));
    auto* b = new QueenBox(6, RGB(160, 0, 160), RGB(180, 180, 180));
    a->halfWidth = a->halfHeight = b->halfWidth = b->halfHeight = 4;
    a->anchorX = a->currentX = 1.0;
    b->anchorX = b->currentX = 6.0;
    a->anchorY = a->currentY = 0.9;
    b->anchorY = b->currentY = 1.1;
    auto* baseline = new QueenLine(3, RGB(160, 0, 160), RGB(180, 180, 180));
    baseline->endA = a;
    baseline->endB = b;
    baseline->anchorX = baseline->currentX = 3.5;
    baseline->anchorY = baseline->currentY = 1.0;
    d.AddQueen(a, true);
    d.AddQueen(b, true);
    d.AddQueen(baseline, true);
    d.AddQueen(start, true);
    d.AddQueen(stop, true);
    d.SetDomain(0.0, 10.0);
    d.SetRange(0.0, 3.5);
}

double Logistic(double logDose) { return 5 + 95 / (1 + std::pow(10.0, (-6.5 - logDose) * 1.2)); }

// One run of measured points, with its glyph and legend row.
VectorXYCData RunPoints(COLORREF colour, DWORD shape, int legendRow, const wchar_t* name, double shift) {
    VectorXYCData run;
    run.single = colour;
    run.flags = kXYCGlyphs | kXYCLegend | shape;
    run.legend.index = legendRow;
    run.name = name;
    for (int i = 0; i < 7; ++i) {
        const double logDose = -9 + i * 0.75;
        run.x.push_back(float(logDose));
        run.y.push_back(float(Logistic(logDose + shift) + 4 * std::sin(i * 2.1 + shift)));
    }
    return run;
}

// A fitted curve, sampled past the plot on both sides and above it.
VectorXYCData FittedCurve(COLORREF colour, double shift) {
    VectorXYCData curve;
    curve.single = colour;
    curve.flags = kXYCJoin | kXYCNoPixelRecord;
    for (int i = 0; i <= 300; ++i) {
        const double logDose = -11 + i * 0.03;
        curve.x.push_back(float(logDose));
        curve.y.push_back(float(Logistic(logDose + shift) * 1.15));
    }
    return curve;
}

struct ResultsData {
    ResultsData() {
        runs.push_back(RunPoints(RGB(220, 0, 0), kXYCFilledSquare, 0, L"Run 1 ch1", 0.0));
        runs.push_back(RunPoints(RGB(0, 0, 220), kXYCFilledTriangleUp, 1, L"Run 2 ch1", 0.6));
        runs.push_back(RunPoints(RGB(0, 150, 0), kXYCDiamond, 2, L"Run 3 ch2", -0.5));
        curves.push_back(FittedCurve(RGB(220, 0, 0), 0.0));
        curves.push_back(FittedCurve(RGB(0, 0, 220), 0.6));
        curves.push_back(FittedCurve(RGB(0, 150, 0), -0.5));
        runs[1].selectedX = runs[1].x[3];
        runs[1].selectedY = runs[1].y[3];
        runs[1].markerFactor = 3;
        runs[1].markerColour = RGB(0, 0, 0);
    }
    std::vector<VectorXYCData> runs;
    std::vector<VectorXYCData> curves;
};

void BuildResults(Graph2DDrawer& d, ResultsData& data) {
    TitleAxes(d, L"Dose", L"log M", L"Response", L"%");
    for (auto& curve : data.curves) {
        auto* p = new XYCPlotter;
        p->SetData(&curve, 0, false);
        d.AddPlotter(p, true);
    }
    for (auto& run : data.runs) {
        run.Reset();
        auto* p = new XYCPlotter;
        p->SetData(&run, 0, false);
        d.AddPlotter(p, true);
    }
    d.SetDomain(-9.5, -4.0);
    d.SetRange(0.0, 110.0);
}

// Resets the legend states before a drawing, as the plots do.
void PrepareLegends(ResultsData& data) {
    const wchar_t* names[] = {L"Run 1 ch1", L"Run 2 ch1", L"Run 3 ch2"};
    for (size_t i = 0; i < data.runs.size(); ++i) {
        data.runs[i].Reset();
        data.runs[i].name = names[i];
        data.runs[i].legend.index = int(i);
        data.runs[i].changed = true;
    }
}

class Pictures : public GraphWindowTest {};

TEST_F(Pictures, AnAnalysisPlotInAWindow) {
    TraceData trace;
    ResponseAreas areas;
    MakeGraph(640, 400);
    BuildAnalysis(*window, trace, areas);
    window->Invalidate();
    const std::string png = (GraphOutputDir() / "analysis_plot_window.png").string();
    ASSERT_TRUE(Win32Test::SaveWindowPng(Handle(), png));
    // The yellow area is blended with the white under it; the grey one too.
    const COLORREF yellow = Win32Test::WindowPixel(Handle(), PixelOf(3.5, 1.4).x, PixelOf(3.5, 1.4).y);
    EXPECT_NEAR(GetRValue(yellow), 255, 1);
    EXPECT_NEAR(GetBValue(yellow), 128, 1);
    const COLORREF grey = Win32Test::WindowPixel(Handle(), PixelOf(8.0, 1.1).x, PixelOf(8.0, 1.1).y);
    EXPECT_NEAR(GetRValue(grey), 191, 1);
    // No trace in the gap of missing samples.
    const POINT gap = PixelOf(6.85, 1.0);
    int blue = 0;
    for (int y = 0; y < 400; ++y)
        blue += Win32Test::WindowPixel(Handle(), gap.x, y) == kTraceBlue;
    EXPECT_EQ(blue, 0);
    EXPECT_EQ(Win32Test::WindowPixel(Handle(), PixelOf(5.0, 3.0).x, PixelOf(5.0, 3.0).y), RGB(200, 0, 0)); // Stop
}

TEST_F(Pictures, AResultsPlotInAWindow) {
    ResultsData data;
    MakeGraph(640, 400);
    BuildResults(*window, data);
    PrepareLegends(data);
    window->Invalidate();
    const std::string png = (GraphOutputDir() / "results_plot_window.png").string();
    ASSERT_TRUE(Win32Test::SaveWindowPng(Handle(), png));
    // The legend rows were drawn: their box lies in the plot's upper left corner, in client pixels.
    const RECT p = window->GetPlotRect(window->GetRect());
    EXPECT_GT(data.runs[0].legend.left, p.left);
    EXPECT_LT(data.runs[2].legend.top, data.runs[2].legend.bottom);
    // A fitted curve's segments stay inside the plot: no red pixels left of it.
    for (int y = p.top; y < p.bottom; ++y)
        EXPECT_NE(Win32Test::WindowPixel(Handle(), p.left - 1, y), RGB(220, 0, 0));
}

TEST_F(Pictures, BothPlotsPrintedOntoPdfPagesAndIntoAMetafile) {
    Win32Test::PrinterSetup printer = Win32Test::GetPrinter();
    printer.dpiX = printer.dpiY = 300;
    printer.pdfPath = (GraphOutputDir() / "plots_printed.pdf").string();
    Win32Test::SetPrinter(printer);
    TraceData trace;
    ResponseAreas areas;
    ResultsData results;
    auto build = [&](Graph2DDrawer& drawer, int which) {
        if (which == 0) {
            BuildAnalysis(drawer, trace, areas);
        } else {
            BuildResults(drawer, results);
            PrepareLegends(results);
        }
    };
    HDC dc = ::CreateDCW(L"WINSPOOL", L"Printer", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = L"Plots";
    ASSERT_GT(::StartDocW(dc, &doc), 0);
    const RECT page{150, 150, 2330, 1650};
    for (int which = 0; which < 2; ++which) {
        ::StartPage(dc);
        Graph2DDrawer drawer(-1, -1);
        build(drawer, which);
        drawer.SetRect(page);
        drawer.Layout(page, false);
        drawer.LayoutForDC(dc);
        drawer.UpdateQueenFonts(dc);
        drawer.DrawDirect(dc, dc, page);
        EXPECT_EQ(drawer.GetLeftMargin(), 188); // the strips measured for 300 dpi
        ::EndPage(dc);
    }
    ::EndDoc(dc);
    ::DeleteDC(dc);
    EXPECT_EQ(Win32Test::GetPrintedPageCount(), 2);
    EXPECT_TRUE(std::filesystem::exists(printer.pdfPath));
    EXPECT_TRUE(Win32Test::RenderPrintedPagePng(0, (GraphOutputDir() / "analysis_plot_printed.png").string(), 0.3));
    EXPECT_TRUE(Win32Test::RenderPrintedPagePng(1, (GraphOutputDir() / "results_plot_printed.png").string(), 0.3));

    // Recorded at 600 by 400 screen pixels, played back at twice the size.
    for (int which = 0; which < 2; ++which) {
        HDC screen = ::GetDC(nullptr);
        RECT frame{0, 0, 600 * 2540 / 96, 400 * 2540 / 96}; // 0.01 mm
        HDC recorder = ::CreateEnhMetaFileW(screen, nullptr, &frame, nullptr);
        {
            Graph2DDrawer drawer(-1, -1);
            build(drawer, which);
            const RECT r{0, 0, 600, 400};
            drawer.SetRect(r);
            drawer.LayoutForDC(screen);
            drawer.DrawDirect(recorder, screen, r);
        }
        HENHMETAFILE picture = ::CloseEnhMetaFile(recorder);
        ASSERT_NE(picture, nullptr);
        Canvas big(1200, 800);
        RECT target{0, 0, 1200, 800};
        ASSERT_TRUE(::PlayEnhMetaFile(big.dc, picture, &target));
        EXPECT_TRUE(big.Save(which == 0 ? "analysis_plot_metafile_2x.png" : "results_plot_metafile_2x.png"));
        ::DeleteEnhMetaFile(picture);
        ::ReleaseDC(nullptr, screen);
    }
}

} // namespace
