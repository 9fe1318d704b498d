// The Analysis Plot against a real document over a recording: the cursors a refresh places for each method, the
// ranges of a first refresh (also for a flat trace and an empty window), the user's drags of Start, Stop, the
// baseline and its handles recomputing the cell from where they were let go, the user's axis changes, and the
// pictures of the plot and its printout.
#include "analysis_fixture.h"

#include <limits>

#include <owl/color.h>

using namespace Tirova;
using namespace PlotTest;

namespace {

class AnalysisPlots : public PlotTest::AnalysisCellFixture {
protected:
    TirovaAnalysisPlot* Plot() override { return analysisPlot; }
};

} // namespace

TEST_F(AnalysisPlots, ACellWithoutAResponseShowsNoCursorsAndLeavesTheAxes) {
    OpenRecording();
    TirovaAnalysisPlot* plot = MakeAnalysisPlot();
    plot->Refresh();
    for (const MGraph1::Queen* q : std::initializer_list<const MGraph1::Queen*>{
             &plot->doseLine, &plot->start, &plot->stop, &plot->baseline, &plot->boxA, &plot->boxB, &plot->responseLine,
             &plot->minimumLine, &plot->maximumLine})
        EXPECT_FALSE(q->IsVisible());
    double low, high;
    plot->GetDrawer()->GetDomain(&low, &high);
    EXPECT_EQ(low, -1.0) << "the settings' range";
    EXPECT_EQ(high, 1.0);
    EXPECT_EQ(plot->GetDrawer()->GetYUnits(), L"No Response");
    EXPECT_EQ(plot->doseLine.label, L"QZ");
    EXPECT_EQ(plot->GetDrawer()->GetXUnits(), L"s");
    EXPECT_EQ(plot->GetDrawer()->GetXTitle(), L"Time");
}

TEST_F(AnalysisPlots, ARefreshPlacesTheCursorsForTheMethodAndTheBaseline) {
    struct Case {
        int method;
        bool perDose;
        bool baseline, handles, response, extremes;
        COLORREF area;
    };
    const Case cases[] = {
        {CalcAverage, false, false, false, true, false, owl::TColor::LtGray},
        {CalcAverage, true, true, true, true, false, owl::TColor::LtGray},
        {CalcMaximum, true, true, true, true, false, owl::TColor::LtGray},
        {CalcMaxMin, true, false, false, false, true, owl::TColor::LtGray},
        {CalcIntegral, false, true, false, false, false, owl::TColor::LtYellow},
        {CalcIntegral, true, true, true, false, false, owl::TColor::LtYellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " per-dose " << c.perDose);
        OpenRecording();
        TirovaAnalysisPlot* plot = MakeAnalysisPlot();
        MakeCell(c.method, c.perDose);
        EXPECT_TRUE(plot->doseLine.IsVisible() && plot->start.IsVisible() && plot->stop.IsVisible());
        EXPECT_DOUBLE_EQ(plot->start.anchorX, TimeOf(kWindowStart));
        EXPECT_DOUBLE_EQ(plot->stop.anchorX, TimeOf(kWindowEnd - 1));
        EXPECT_EQ(plot->doseLine.label, L"QZ: <0.5> <A>");
        EXPECT_EQ(plot->baseline.IsVisible(), c.baseline);
        EXPECT_EQ(plot->boxA.IsVisible(), c.handles);
        EXPECT_EQ(plot->baseline.pickable, c.handles);
        EXPECT_EQ(plot->responseLine.IsVisible(), c.response);
        EXPECT_EQ(plot->minimumLine.IsVisible(), c.extremes);
        EXPECT_FALSE(plot->responseBoxA.IsVisible());
        const TableViewElem& cell = Cell(4, 2);
        const BaselineLine line = cell.GetEffectiveBaseline();
        const double level = c.method == CalcIntegral && !c.perDose ? 0.0 : line.level;
        if (c.baseline) {
            EXPECT_DOUBLE_EQ(plot->boxA.anchorY, level + line.slope * TimeOf(kWindowStart));
            EXPECT_DOUBLE_EQ(plot->baseline.anchorY, level);
        }
        if (c.response) {
            const double shift = c.baseline ? level + line.slope * TimeOf(kWindowStart) : 0.0;
            EXPECT_DOUBLE_EQ(plot->responseBoxA.anchorY, cell.result + shift);
        }
        if (c.extremes) {
            EXPECT_DOUBLE_EQ(plot->minimumLine.anchorY, doc->GetCellMinimum(4, 2));
            EXPECT_DOUBLE_EQ(plot->maximumLine.anchorY, doc->GetCellMaximum(4, 2));
        }
        int count = 0;
        const MGraph1::GlyphArea* areas = nullptr;
        ASSERT_TRUE(plot->GetGlyphs(-100, 100, 0, &count, &areas));
        ASSERT_EQ(count, 1);
        EXPECT_EQ(areas[0].colour, c.area);
        EXPECT_DOUBLE_EQ(areas[0].xStart, TimeOf(kWindowStart) - kInterval / 2);
        EXPECT_EQ(plot->GetDrawer()->GetYUnits(), L"mN");
        EXPECT_EQ(plot->GetDrawer()->GetYTitle(), L"Tension 1");
        EXPECT_TRUE(plot->GetDrawer()->GetYAxisFlag());
        TearDown();
        SetUp();
    }
}

TEST_F(AnalysisPlots, TheFirstRefreshFitsTheRangesAndLaterOnesKeepTheUsers) {
    OpenRecording();
    TirovaAnalysisPlot* plot = MakeAnalysisPlot();
    MakeCell(CalcAverage, false);
    double low, high;
    plot->GetDrawer()->GetDomain(&low, &high);
    const double stop = TimeOf(kWindowEnd - 1);
    EXPECT_DOUBLE_EQ(low, -0.1 * stop) << "0 to the stop, a tenth more on each side";
    EXPECT_DOUBLE_EQ(high, 1.1 * stop);
    // The samples over that time, a tenth of their span more on each side.
    const size_t from = size_t(std::floor((kDoseSample * kInterval + low) / kInterval));
    const size_t to = size_t(std::ceil((kDoseSample * kInterval + high) / kInterval));
    const auto [mn, mx] = std::minmax_element(samples.begin() + long(from), samples.begin() + long(to));
    plot->GetDrawer()->GetRange(&low, &high);
    EXPECT_NEAR(low, *mn - 0.1 * (*mx - *mn), 1e-6);
    EXPECT_NEAR(high, *mx + 0.1 * (*mx - *mn), 1e-6);
    EXPECT_FALSE(plot->FirstRefresh());

    // The user's range is written into the settings and kept by later refreshes.
    plot->GetDrawer()->SetDomain(-3.0, 12.0);
    EXPECT_EQ(doc->settings->record.axisRanges[4], -3.0);
    EXPECT_EQ(doc->settings->record.axisRanges[5], 12.0);
    doc->RefreshAllViews();
    plot->GetDrawer()->GetDomain(&low, &high);
    EXPECT_EQ(low, -3.0);
    // Selecting the cell again fits the ranges anew, unless the axes are locked.
    doc->cellAnalysis->Select(4, 2);
    plot->GetDrawer()->GetDomain(&low, &high);
    EXPECT_DOUBLE_EQ(low, -0.1 * stop);
    plot->GetDrawer()->SetDomain(-3.0, 12.0);
    doc->settings->record.axisRangesLoaded = true;
    doc->cellAnalysis->Select(4, 2);
    plot->GetDrawer()->GetDomain(&low, &high);
    EXPECT_EQ(low, -3.0);
    plot->GetDrawer()->GetXDataExtents(&low, &high);
    EXPECT_DOUBLE_EQ(low, -0.1 * stop) << "the data extents follow the cell in any case";
}

float Flat2(size_t) { return 2.0f; }
float Flat0(size_t) { return 0.0f; }
float FlatMinus3(size_t) { return -3.0f; }

TEST_F(AnalysisPlots, AFlatTraceOrAnEmptyWindowStillGetsARangeWithRoom) {
    struct Case {
        float (*sample)(size_t);
        LONG start, end;
        double domainLow, domainHigh, rangeLow, rangeHigh;
    };
    const double stop = TimeOf(kWindowEnd - 1);
    const Case cases[] = {
        {&Flat2, kWindowStart, kWindowEnd, -0.1 * stop, 1.1 * stop, 1.8, 2.2}, // 0.9 v to 1.1 v
        {&Flat0, kWindowStart, kWindowEnd, -0.1 * stop, 1.1 * stop, -0.1, 0.1},
        {&FlatMinus3, kWindowStart, kWindowEnd, -0.1 * stop, 1.1 * stop, -3.3, -2.7},
        {&Flat2, kDoseSample, kDoseSample + 1, -0.1, 0.1, 1.8, 2.2}, // start = stop = the dose mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end << ", range " << c.rangeLow);
        OpenRecording(c.sample);
        TirovaAnalysisPlot* plot = MakeAnalysisPlot();
        MakeCell(CalcAverage, false, c.start, c.end);
        double low, high;
        plot->GetDrawer()->GetDomain(&low, &high);
        EXPECT_NEAR(low, c.domainLow, 1e-9);
        EXPECT_NEAR(high, c.domainHigh, 1e-9);
        plot->GetDrawer()->GetRange(&low, &high);
        EXPECT_NEAR(low, c.rangeLow, 1e-6);
        EXPECT_NEAR(high, c.rangeHigh, 1e-6);
        Win32Test::PumpUntilIdle(); // and it draws
        TearDown();
        SetUp();
    }
}

// Samples that cannot be placed (an infinite value, as a text import of "inf" or 1e308 stored as a float gives, or
// a missing one) take no part in the range: it is that of the other samples.
float RampWithInfinity(size_t i) {
    return i == 800 ? std::numeric_limits<float>::infinity() : 1.0f + float(i % 10) * 0.1f;
}
float RampWithMinusInfinity(size_t i) {
    return i == 800 ? -std::numeric_limits<float>::infinity() : RampWithInfinity(i + 1);
}
float RampWithNaN(size_t i) { return i == 800 ? std::numeric_limits<float>::quiet_NaN() : RampWithInfinity(i + 1); }
float RampWithOverflow(size_t i) { return i == 800 ? float(1e308) : RampWithInfinity(i + 1); }
float Infinite(size_t) { return std::numeric_limits<float>::infinity(); }

TEST_F(AnalysisPlots, TheRangeComesFromTheFiniteSamplesOnly) {
    struct Case {
        const char* name;
        float (*sample)(size_t);
        double rangeLow, rangeHigh;
    } cases[] = {
        {"inf", &RampWithInfinity, 0.91, 1.99}, // 1.0 to 1.9, a tenth of the span beyond each end
        {"-inf", &RampWithMinusInfinity, 0.91, 1.99}, {"nan", &RampWithNaN, 0.91, 1.99},
        {"1e308", &RampWithOverflow, 0.91, 1.99},     {"all infinite", &Infinite, -0.1, 0.1}, // as a trace at 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenRecording(c.sample);
        TirovaAnalysisPlot* plot = MakeAnalysisPlot();
        MakeCell(CalcAverage, false);
        double low, high;
        plot->GetDrawer()->GetRange(&low, &high);
        EXPECT_NEAR(low, c.rangeLow, 1e-6);
        EXPECT_NEAR(high, c.rangeHigh, 1e-6);
        Win32Test::PumpUntilIdle(); // and it draws
        TearDown();
        SetUp();
    }
}

TEST_F(AnalysisPlots, DraggingStartAndStopRecomputesTheCellFromWhereTheyWereLetGo) {
    OpenRecording();
    TirovaAnalysisPlot* plot = MakeAnalysisPlot();
    MakeCell(CalcAverage, false);
    Win32Test::PumpUntilIdle();

    // Start 60 pixels to the right.
    const POINT from = OnLine(plot->start);
    Drag(from, POINT{from.x + 60, from.y + 3});
    const double time = TimeOf(kWindowStart) + 60 / XScale();
    const LONG startSample = LONG(time / kInterval + kDoseSample + 0.5);
    EXPECT_EQ(Cell(4, 2).windowStart.sample, startSample);
    EXPECT_EQ(Cell(4, 2).windowEnd.sample, kWindowEnd);
    EXPECT_NEAR(Cell(4, 2).result, WindowMean(startSample, kWindowEnd), 1e-5);
    EXPECT_DOUBLE_EQ(plot->start.anchorX, TimeOf(startSample)) << "the view's refresh put Start on its sample";

    // Stop 80 pixels to the left.
    const POINT stopAt = OnLine(plot->stop);
    Drag(stopAt, POINT{stopAt.x - 80, stopAt.y});
    const LONG endSample = LONG((TimeOf(kWindowEnd - 1) - 80 / XScale()) / kInterval + kDoseSample + 0.5 + 1);
    EXPECT_EQ(Cell(4, 2).windowEnd.sample, endSample);
    EXPECT_NEAR(Cell(4, 2).result, WindowMean(startSample, endSample), 1e-5);

    // Start dragged past Stop stops at Stop.
    Drag(OnLine(plot->start), POINT{OnLine(plot->stop).x + 100, OnLine(plot->stop).y});
    EXPECT_EQ(Cell(4, 2).windowStart.sample, endSample - 1);
}

TEST_F(AnalysisPlots, AHandleLetGoWithShiftGivesAFlatBaselineAndWithoutItASlopedOne) {
    OpenRecording();
    TirovaAnalysisPlot* plot = MakeAnalysisPlot();
    MakeCell(CalcAverage, true);
    Win32Test::PumpUntilIdle();
    const double xA = plot->boxA.anchorX, yA = plot->boxA.anchorY, xB = plot->boxB.anchorX;

    // Box B 40 pixels up: the baseline now rises from A to there.
    const POINT b = At(plot->boxB);
    Drag(b, POINT{b.x, b.y - 40});
    const BaselineLine sloped = Cell(4, 2).explicitBaseline;
    ASSERT_TRUE(sloped.set);
    EXPECT_NEAR(sloped.slope, (-40 / YScale()) / (xB - xA), 1e-9);
    EXPECT_NEAR(sloped.level, yA - sloped.slope * xA, 1e-9);
    EXPECT_NEAR(Cell(4, 2).result, WindowMean(kWindowStart, kWindowEnd, sloped.level, sloped.slope), 1e-4);

    // Box A 25 pixels down with Shift held: flat, at A's level.
    const POINT a = At(plot->boxA);
    Drag(a, POINT{a.x, a.y + 25}, true);
    const BaselineLine flat = Cell(4, 2).explicitBaseline;
    EXPECT_EQ(flat.slope, 0.0);
    EXPECT_NEAR(flat.level, sloped.level + sloped.slope * xA + 25 / YScale(), 1e-9);
    EXPECT_NEAR(Cell(4, 2).result, WindowMean(kWindowStart, kWindowEnd, flat.level, 0.0), 1e-4);
    EXPECT_DOUBLE_EQ(plot->boxB.anchorY, flat.level) << "both handles on the flat line";
}

TEST_F(AnalysisPlots, TheBaselineLineLetGoElsewhereThanItsLastMoveLiftsBothEndsByTheRelease) {
    OpenRecording();
    TirovaAnalysisPlot* plot = MakeAnalysisPlot();
    MakeCell(CalcAverage, true);
    Win32Test::PumpUntilIdle();
    const BaselineLine before = Cell(4, 2).GetEffectiveBaseline();
    // On the line halfway between its handles.
    const POINT a = At(plot->boxA), b = At(plot->boxB);
    const POINT on{(a.x + b.x) / 2, (a.y + b.y) / 2};
    Press(plot, on);
    MoveTo(plot, POINT{on.x, on.y - 20});
    // The release reaches the window 30 pixels above the press, where no move went before it.
    ::SendMessageW(GraphHandle(plot), WM_LBUTTONUP, 0, MAKELPARAM(on.x, on.y - 30));
    Win32Test::MouseUp();
    const BaselineLine after = Cell(4, 2).explicitBaseline;
    ASSERT_TRUE(after.set);
    EXPECT_NEAR(after.slope, before.slope, 1e-9) << "the line moved as a whole";
    EXPECT_NEAR(after.level, before.level - 30 / YScale(), 1e-9);
}

TEST_F(AnalysisPlots, TheUsersAxisChangesGoIntoTheSettings) {
    OpenRecording();
    TirovaAnalysisPlot* plot = MakeAnalysisPlot();
    plot->GetDrawer()->SetDomain(-2.0, 9.0);
    plot->GetDrawer()->SetRange(0.5, 3.5);
    const DocSettings& s = doc->settings->record;
    EXPECT_EQ(s.axisRanges[4], -2.0);
    EXPECT_EQ(s.axisRanges[5], 9.0);
    EXPECT_EQ(s.axisRanges[6], 0.5);
    EXPECT_EQ(s.axisRanges[7], 3.5);
}

TEST_F(AnalysisPlots, ThePlotAndItsPrintoutAsPictures) {
    OpenRecording();
    TirovaAnalysisPlot* plot = MakeAnalysisPlot(720, 460);
    MakeCell(CalcAverage, true);
    Win32Test::PumpUntilIdle();
    ASSERT_TRUE(Win32Test::SaveWindowPng(plot->GetHandle(), (PlotTest::OutputDir() / "analysis_plot.png").string()));
    // The trace in blue inside the window, shaded grey under it.
    const double t = 3.0;
    const POINT p = PixelOf(plot, t, samples[size_t(kDoseSample + t / kInterval)]);
    int blue = 0;
    for (int dy = -3; dy <= 3; ++dy)
        blue += Win32Test::WindowPixel(GraphHandle(plot), p.x, p.y + dy) == RGB(0, 0, 255);
    EXPECT_GT(blue, 0);
    const POINT shaded = PixelOf(plot, t, (samples[size_t(kDoseSample + t / kInterval)] + plot->boxA.anchorY) / 2);
    EXPECT_NE(Win32Test::WindowPixel(GraphHandle(plot), shaded.x, shaded.y), RGB(255, 255, 255));

    Canvas printed(1000, 700);
    plot->DrawToDC(printed.dc, nullptr, RECT{0, 0, printed.w, printed.h});
    EXPECT_GT(PlotTest::CountPixels(printed, 0x808080), 300) << "the cursors' copies";
    EXPECT_GT(PlotTest::CountPixels(printed, RGB(0, 0, 255)), 300) << "the trace";
    ASSERT_TRUE(PlotTest::SavePicture(printed, "analysis_plot_printed.png"));

    // Integral without a per-dose baseline: flat at 0, shaded light yellow.
    doc->settings->record.method = CalcIntegral;
    doc->settings->record.perDoseBaseline = false;
    doc->cellAnalysis->Select(4, 2);
    Win32Test::PumpUntilIdle();
    ASSERT_TRUE(
        Win32Test::SaveWindowPng(plot->GetHandle(), (PlotTest::OutputDir() / "analysis_plot_integral.png").string()));
}

// The area and the trace plotters of one drawing share one read of the cell's samples; a later drawing reads
// again, so a host edit in between shows at once, even without a refresh of the plot.
TEST_F(AnalysisPlots, EachDrawingReadsTheTraceOnceAndShowsAHostEditAtItsNextDrawing) {
    OpenRecording();
    TirovaAnalysisPlot* plot = MakeAnalysisPlot(720, 460);
    MakeCell(CalcAverage, true);
    Win32Test::PumpUntilIdle();
    CellAnalysis& cell = *doc->cellAnalysis;
    HWND graph = GraphHandle(plot);
    auto repaint = [&] {
        const unsigned before = cell.reads;
        ::InvalidateRect(graph, nullptr, FALSE);
        Win32Test::PumpUntilIdle();
        return cell.reads - before;
    };
    EXPECT_EQ(repaint(), 1u) << "one read for both plotters";
    EXPECT_EQ(repaint(), 1u) << "and one again for the next drawing";

    // Samples behind the dose mark (no question asked), lowered to the level before the dose.
    const LONG from = 1000, length = 60;
    const double t = TimeOf(from + length / 2);
    const POINT low = PixelOf(plot, t, 1.0);
    auto blueAround = [&] {
        int blue = 0;
        for (int dy = -2; dy <= 2; ++dy)
            blue += Win32Test::WindowPixel(graph, low.x, low.y + dy) == RGB(0, 0, 255);
        return blue;
    };
    ASSERT_EQ(blueAround(), 0) << "the trace is far above there before the edit";
    ASSERT_TRUE(rec->EditData(0, 0, from, std::vector<float>(size_t(length), 1.0f)));
    repaint();
    EXPECT_GT(blueAround(), 0) << "the drawing after the edit shows the edited samples";
}
