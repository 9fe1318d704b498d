// The Results Plot against a real document: the runs' points and fitted curves as a drawing gathers them (fits once
// per change of a run's points, never a domain change or a second paint inside a drawing), the axis ranges and
// texts, the staged redraw of the highlight on the virtual clock, clicks on points, curves and legend rows, the
// context menu, drawing into another device context, and the pictures.
#include "plot_fixture.h"

#include <algorithm>
#include <cmath>

#include "base/locale_info.h"
#include "core/module_texts.h"

using namespace Tirova;
using PlotTest::ResponseText;

namespace {

const std::vector<std::wstring> kDoses = {L"1e-9", L"3e-9", L"1e-8", L"3e-8", L"1e-7",
                                          L"3e-7", L"1e-6", L"3e-6", L"1e-5"};
constexpr COLORREF kMarkerRed = 0x0000FF;

// Watches a graph's drawings and the domain and range changes it announces: none may come while it draws, and
// a drawing may leave nothing to draw again behind it.
class PaintWatch : public MessSys::MessageReceiver {
public:
    explicit PaintWatch(HWND window) : window_(window) {}
    bool Receive(MessSys::Message& m) override {
        if (dynamic_cast<MGraph1::MsgGraph2DDrawerNotifyBeginRedraw*>(&m)) {
            drawing = true;
        } else if (dynamic_cast<MGraph1::MsgGraph2DDrawerNotifyEndRedraw*>(&m)) {
            drawing = false;
            ++drawings;
            if (::GetUpdateRect(window_, nullptr, FALSE))
                ++invalidatedWhileDrawing;
        } else if (dynamic_cast<MGraph1::MsgGraph2DDrawerOnDomainChanged*>(&m) ||
                   dynamic_cast<MGraph1::MsgGraph2DDrawerOnRangeChanged*>(&m)) {
            ++changes;
            changesWhileDrawing += drawing ? 1 : 0;
        }
        return false;
    }
    bool drawing = false;
    int drawings = 0;
    int changes = 0;
    int changesWhileDrawing = 0;
    int invalidatedWhileDrawing = 0;

private:
    HWND window_;
};

// What one series hands its plotter.
struct Series {
    int count = 0;
    COLORREF colour = 0;
    DWORD flags = 0;
    std::wstring name; // the data name after a point series
};

class ResultsPlots : public PlotTest::PlotFixture {
protected:
    // Three channels in mN (the second in `secondUnits`), 20 s at 10 ms.
    void OpenRecording(const std::wstring& secondUnits = L"mN") {
        VelmoraTest::RecordingDesc desc =
            CoreTest::MakeRecording(3, {{0.01, 2000}}, [](int, int c, size_t i) { return float(c) + 0.001f * i; });
        desc.channels[1].units = secondUnits;
        Open(desc);
    }
    // The demo's table: three preparations on channels 0 to 2, nine doses, logistic responses.
    void FillDemo() {
        std::vector<std::vector<std::wstring>> responses(3);
        for (int j = 0; j < 3; ++j)
            for (size_t i = 0; i < kDoses.size(); ++i)
                responses[size_t(j)].push_back(ResponseText(std::stod(kDoses[i]), 0.5 * j - 0.5, int(i) + 3 * j));
        FillTable({L"Prep 1", L"Prep 2", L"Prep 3"}, kDoses, responses, {0, 1, 2});
    }
    // The sixteen series in the drawing order 0, 8, 1, 9, ..., as the plotters ask for them.
    std::vector<Series> DrawSeries(TirovaResultsPlot* plot) {
        std::vector<Series> out(16);
        for (int k = 0; k < 8; ++k)
            for (int s : {k, k + 8}) {
                int reserved = 0;
                const float *x = nullptr, *y = nullptr;
                const COLORREF* colours = nullptr;
                Series& r = out[size_t(s)];
                EXPECT_TRUE(plot->GetSeries(s, &r.count, &reserved, &x, &y, &colours, &r.colour, &r.flags));
                EXPECT_EQ(reserved, 0);
                EXPECT_EQ(colours, nullptr);
                if (s >= 8)
                    r.name = plot->SeriesName();
            }
        return out;
    }
    POINT PointPixel(TirovaResultsPlot* plot, int slot, size_t index) {
        const RunSeries& points = doc->resultsData->curveSeries.at(size_t(slot));
        return PixelOf(plot, points.x.at(index), points.y.at(index));
    }
    // Pixels of the highlight's colour in the graph window.
    int MarkerPixels(TirovaResultsPlot* plot) {
        RECT client;
        ::GetClientRect(GraphHandle(plot), &client);
        int n = 0;
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x)
                n += Win32Test::WindowPixel(GraphHandle(plot), x, y) == kMarkerRed;
        return n;
    }
    Qor::String GridHeader() { return doc->fittedParams->Text(0, 1); }
};

} // namespace

TEST_F(ResultsPlots, EachDrawingFitsARunOnlyWhenItsPointsChanged) {
    OpenRecording();
    FillDemo();
    ShowColumns({2, 3, 4});
    TirovaResultsPlot* plot = MakeResultsPlot();
    PaintWatch watch(GraphHandle(plot));
    plot->GetDrawer()->AddRedrawReceiver(&watch);
    plot->GetDrawer()->AddDomainRangeReceiver(&watch);

    EXPECT_EQ(plot->FitCount(), 3) << "one fit for each shown run, however often it was drawn";
    ResultsData& data = *doc->resultsData;
    ASSERT_GE(data.fitResults.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(data.fitResults[size_t(k)].fitOk && data.fitResults[size_t(k)].statisticsOk) << k;
        EXPECT_EQ(data.curveSeries[size_t(k)].x.size(), kDoses.size()) << "the points of run " << k;
        EXPECT_NEAR(double(data.dataSeries[size_t(k)].x.size()), 701.0, 1.0) << "the curve over 7 spans, R/100 apart";
    }
    EXPECT_NEAR(data.fitResults[0].logEC50.value, -7.5, 0.2);

    // A redraw of the same data fits nothing, draws once and changes no axis.
    const int passes = plot->PassCount();
    Redraw(plot);
    EXPECT_EQ(plot->FitCount(), 3);
    EXPECT_EQ(plot->PassCount(), passes + 1);
    EXPECT_EQ(watch.drawings, 1);

    // A changed response refits its run alone; a fixed slope refits them all.
    SetResponse(8, 3, L"33");
    Redraw(plot);
    EXPECT_EQ(plot->FitCount(), 4);
    doc->settings->record.fixHillSlope = true;
    Redraw(plot);
    EXPECT_EQ(plot->FitCount(), 7);
    EXPECT_EQ(data.fitResults[1].hillSlope.value, 1.0);

    // New data widen the axes: after the drawing, not inside it, and with nothing left to draw again.
    SetResponse(12, 2, L"250");
    doc->SetCellText(12, 1, L"1e-4");
    Redraw(plot);
    EXPECT_GE(watch.changes, 1);
    EXPECT_EQ(watch.changesWhileDrawing, 0);
    EXPECT_EQ(watch.invalidatedWhileDrawing, 0);
    double low, high;
    plot->GetDrawer()->GetRange(&low, &high);
    EXPECT_GT(high, 250.0) << "the range follows the data";
    plot->GetDrawer()->RemoveRedrawReceiver(&watch);
    plot->GetDrawer()->RemoveDomainRangeReceiver(&watch);
}

// The doses are read once a drawing for all runs: an edited dose reaches every run at the next drawing.
TEST_F(ResultsPlots, ADoseEditedBetweenDrawingsMovesThePointsOfEveryRun) {
    OpenRecording();
    FillDemo();
    ShowColumns({2, 3, 4});
    TirovaResultsPlot* plot = MakeResultsPlot();
    const ResultsData& data = *doc->resultsData;
    ASSERT_GE(data.curveSeries.size(), 3u);
    EXPECT_FLOAT_EQ(data.curveSeries[2].x.at(4), float(std::log10(1e-7)));

    doc->SetCellText(8, 1, L"2e-7");
    Redraw(plot);
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(data.curveSeries[size_t(k)].x.at(4), float(std::log10(2e-7))) << "run " << k;
    EXPECT_EQ(plot->FitCount(), 6) << "every run's points changed";

    // A dose that is no number drops that row from every run, in the series handed out alone too.
    doc->SetCellText(8, 1, L"none");
    const std::vector<Series> series = DrawSeries(plot);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(series[size_t(8 + k)].count, int(kDoses.size()) - 1) << "run " << k;
}

TEST_F(ResultsPlots, FittedParametersAreShownForEveryRunDrawnThenTheSelectedOneAndOnlyWhenTheyChanged) {
    OpenRecording();
    FillDemo();
    ShowColumns({2, 3, 4});
    TirovaResultsPlot* plot = MakeResultsPlot();
    auto runs = [&] {
        std::vector<int> out;
        for (const auto& m : resultsView->marks) {
            EXPECT_TRUE(m.mark);
            out.push_back(m.run);
        }
        resultsView->marks.clear();
        return out;
    };
    EXPECT_EQ(runs(), (std::vector<int>{0, 1, 2, 0})) << "each run drawn, then the selection (the first run drawn)";
    EXPECT_EQ(GridHeader(), L"Prep 1");
    for (unsigned c = 1; c <= 3; ++c)
        EXPECT_EQ(doc->fittedParamsCopy->Text(0, c), (L"Prep " + std::to_wstring(c)).c_str());

    // A repaint of the same fits formats nothing again and leaves the grid's selection alone.
    auto* grid = static_cast<CoreTest::LayoutManager*>(doc->resultsManager);
    grid->selectRows.clear();
    Redraw(plot);
    EXPECT_TRUE(runs().empty());
    EXPECT_TRUE(grid->selectRows.empty());

    // A run refitted: its column, then the selected run's grid again.
    SetResponse(7, 3, L"41");
    Redraw(plot);
    EXPECT_EQ(runs(), (std::vector<int>{1, 0}));
    // Tables emptied elsewhere, or another number format: everything again.
    doc->ShowFittedParams(-1, FitResult(), 0, 0, true);
    Redraw(plot);
    EXPECT_EQ(runs(), (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(doc->fittedParamsCopy->Text(0, 2), L"Prep 2");
    doc->settings->record.significantFigures = 6;
    Redraw(plot);
    EXPECT_EQ(runs(), (std::vector<int>{0, 1, 2, 0}));
    // A renamed run.
    Cell(1, 4).text = Qor::String(L"Prep III");
    Redraw(plot);
    EXPECT_EQ(runs(), (std::vector<int>{2, 0}));
    EXPECT_EQ(doc->fittedParamsCopy->Text(0, 3), L"Prep III");
}

TEST_F(ResultsPlots, ARefreshAskedForWhileTheSeriesAreGatheredWaitsForTheDrawingToEnd) {
    OpenRecording();
    FillDemo();
    ShowColumns({2});
    TirovaResultsPlot* plot = MakeResultsPlot();
    bool once = false;
    int passDuringRelabel = -1;
    resultsView->duringRelabel = [&] {
        if (once)
            return;
        once = true;
        passDuringRelabel = plot->PassCount();
        plot->SetClickPoint(-7.0, 50.0);
        plot->Refresh();
    };
    const int passes = plot->PassCount(), deferred = plot->DeferredRefreshCount();
    SetResponse(6, 2, L"22"); // a new fit, so that the drawing shows its parameters
    Redraw(plot);
    EXPECT_EQ(passDuringRelabel, passes) << "asked inside the drawing";
    EXPECT_EQ(plot->DeferredRefreshCount(), deferred + 1) << "and run once after it";
    EXPECT_EQ(plot->PassCount(), passes + 2);
    EXPECT_EQ(plot->MarkerFactor(), 3) << "the staged redraw it started";
}

TEST_F(ResultsPlots, ZeroAndNegativeDosesStayInTheTableButNotInTheFitOrTheLogAxis) {
    OpenRecording();
    FillTable({L"A"}, {L"0", L"-1e-7", L"1e-8", L"1e-7", L"1e-6", L"1e-5"},
              {{L"12", L"13", L"20", L"50", L"80", L"90"}});
    ShowColumns({2});
    TirovaResultsPlot* plot = MakeResultsPlot();
    const RunSeries& points = doc->resultsData->curveSeries.at(0);
    EXPECT_EQ(points.dose, (std::vector<double>{1e-8, 1e-7, 1e-6, 1e-5}));
    EXPECT_EQ(doc->resultsData->fitResults.at(0).points, 4);
    EXPECT_EQ(Text(4, 1), L"0");
    EXPECT_EQ(Text(5, 1), L"-1e-7");
    EXPECT_EQ(Text(4, 2), L"12");
    double low, high;
    plot->GetDrawer()->GetDomain(&low, &high);
    EXPECT_NEAR(low, -8 - 0.3, 1e-6) << "log doses -8 to -5 padded by a tenth";
    EXPECT_NEAR(high, -5 + 0.3, 1e-6);
}

// A response beyond the plot's numbers ("1e39" is past the largest float) is no point the range can hold: the
// axes keep to the other points.
TEST_F(ResultsPlots, TheRangeComesFromThePointsThatCanBePlaced) {
    OpenRecording();
    FillTable({L"A"}, {L"1e-8", L"1e-7", L"1e-6", L"1e-5", L"1e-4"}, {{L"12", L"1e39", L"50", L"80", L"90"}});
    ShowColumns({2});
    TirovaResultsPlot* plot = MakeResultsPlot();
    Redraw(plot);
    double low, high;
    plot->GetDrawer()->GetRange(&low, &high);
    EXPECT_NEAR(low, 12 - 7.8, 1e-4) << "responses 12 to 90 padded by a tenth";
    EXPECT_NEAR(high, 90 + 7.8, 1e-4);
    plot->GetDrawer()->GetDomain(&low, &high);
    EXPECT_NEAR(low, -8 - 0.4, 1e-6);
    EXPECT_NEAR(high, -4 + 0.4, 1e-6);
}

TEST_F(ResultsPlots, RepeatsJoinTheirRunAndAFailedFitShowsOnlyItsPoints) {
    OpenRecording();
    // Column 3 repeats run "A" (the document writes its repeat text); "B" has three points and a free slope.
    FillTable({L"A", L"a", L"B"}, {L"1e-8", L"1e-7", L"1e-6", L"1e-5"},
              {{L"10", L"30", L"70", L"90"}, {L"12", L"28", L"72", L""}, {L"5", L"", L"9", L"x"}});
    ASSERT_FALSE(Text(2, 3).empty());
    ShowColumns({2, 4});
    TirovaResultsPlot* plot = MakeResultsPlot();
    const std::vector<Series> s = DrawSeries(plot);
    const RunSeries& a = doc->resultsData->curveSeries.at(0);
    EXPECT_EQ(a.column, (std::vector<double>{2, 3, 2, 3, 2, 3, 2})) << "row by row, the run and then its repeat";
    EXPECT_EQ(s[0].count, int(doc->resultsData->dataSeries[0].x.size()));
    EXPECT_EQ(s[8].count, 7);
    EXPECT_EQ(s[8].name, L"A");
    EXPECT_EQ(s[8].flags, 1u | 4u | 8u);
    EXPECT_EQ(s[0].flags, 2u | 8u);
    EXPECT_EQ(s[1].count, 0) << "no curve for a failed fit";
    EXPECT_EQ(s[9].count, 2) << "but its points ('x' has no digit)";
    EXPECT_EQ(s[9].name, L"B " + ModuleText(IDS_FIT_FAILED).wstr());
    EXPECT_EQ(s[9].flags, 1u | 4u | 16u) << "the second colour slot's glyph";
    EXPECT_EQ(s[9].colour, doc->resultsData->curveColours[1]);
    for (int k = 2; k < 8; ++k)
        EXPECT_EQ(s[size_t(k) + 8].count, 0) << "slots without a run are empty";

    doc->settings->record.showLegend = false;
    EXPECT_EQ(DrawSeries(plot)[8].flags & 4u, 0u) << "no legend entry";
}

TEST_F(ResultsPlots, NormalisingEqualResponsesPutsCurveAndPointsAtZero) {
    OpenRecording();
    FillTable({L"A"}, {L"1e-8", L"1e-7", L"1e-6", L"1e-5"}, {{L"40", L"40", L"40", L"40"}});
    ShowColumns({2});
    doc->settings->record.normalize = true;
    MakeResultsPlot();
    for (const std::vector<double>* ys :
         {&doc->resultsData->curveSeries.at(0).y, &doc->resultsData->dataSeries.at(0).y})
        EXPECT_TRUE(std::all_of(ys->begin(), ys->end(), [](double v) { return v == 0.0; }));
}

TEST_F(ResultsPlots, NormalisingMapsTheSmallestResponseToZeroAndTheLargestToAHundred) {
    auto draw = [&](bool normalize) {
        OpenRecording();
        FillTable({L"A"}, {L"1e-8", L"1e-7", L"1e-6", L"1e-5", L"1e-4"}, {{L"10", L"30", L"50", L"70", L"90"}});
        ShowColumns({2});
        doc->settings->record.normalize = normalize;
        MakeResultsPlot();
        auto series = std::make_pair(doc->resultsData->dataSeries.at(0).y, doc->resultsData->curveSeries.at(0).y);
        TearDown();
        SetUp();
        return series;
    };
    const auto [rawCurve, rawPoints] = draw(false);
    const auto [curve, points] = draw(true);
    ASSERT_GT(rawCurve.size(), 100u);
    ASSERT_EQ(curve.size(), rawCurve.size());
    for (size_t i = 0; i < curve.size(); ++i)
        ASSERT_NEAR(curve[i], (rawCurve[i] - 10.0) * 100.0 / (90.0 - 10.0), 1e-3) << "curve sample " << i;
    ASSERT_EQ(points.size(), rawPoints.size());
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_NEAR(points[i], (rawPoints[i] - 10.0) * 100.0 / (90.0 - 10.0), 1e-4) << "point " << i;
}

TEST_F(ResultsPlots, EqualDosesGiveOneCurveSampleAndDefaultAxes) {
    OpenRecording();
    FillTable({L"A"}, {L"1e-7", L"1e-7", L"1e-7", L"1e-7"}, {{L"10", L"20", L"30", L"40"}});
    ShowColumns({2});
    TirovaResultsPlot* plot = MakeResultsPlot();
    EXPECT_EQ(doc->resultsData->dataSeries.at(0).x.size(), 1u);
    double low, high;
    plot->GetDrawer()->GetXDataExtents(&low, &high);
    EXPECT_DOUBLE_EQ(low, -1.2) << "degenerate extents fall back to -1 to 1, padded";
    EXPECT_DOUBLE_EQ(high, 1.2);
}

TEST_F(ResultsPlots, AxisTextsFollowTheDoseLabelAndTheChannelsUnits) {
    struct Case {
        const wchar_t* doseLabel;
        const wchar_t* secondUnits;
        bool normalize;
        const wchar_t* xUnits;
        const wchar_t* yUnits;
        bool yFlag;
    };
    const Case cases[] = {
        {L"dOsE", L"mN", false, L"Log [Dose]", L"mN", true},       {L"Log M", L"mN", false, L"Log M", L"mN", true},
        {L"Dose", L"g", false, L"Log [Dose]", L"Response", false}, // mixed units
        {L"Dose", L"MN", false, L"Log [Dose]", L"MN", true},       // compared without regard to case; the last
        {L"Dose", L"g", true, L"Log [Dose]", L"%", true},
    };
    for (const Case& c : cases) {
        OpenRecording(c.secondUnits);
        FillDemo();
        doc->SetCellText(3, 1, c.doseLabel);
        doc->settings->record.normalize = c.normalize;
        ShowColumns({2, 3});
        TirovaResultsPlot* plot = MakeResultsPlot();
        MGraph1::Graph2DDrawer* d = plot->GetDrawer();
        EXPECT_EQ(d->GetXUnits(), c.xUnits) << c.doseLabel;
        EXPECT_EQ(d->GetXAxisFlag(), std::wstring(c.xUnits) != L"Log [Dose]") << c.doseLabel;
        EXPECT_EQ(d->GetXTitle(), L"Log [Dose]");
        EXPECT_EQ(d->GetYUnits(), c.yUnits) << c.secondUnits;
        EXPECT_EQ(d->GetYAxisFlag(), c.yFlag) << c.secondUnits;
        if (c.yFlag) {
            EXPECT_EQ(d->GetYTitle(), L"Response");
        }
        TearDown();
        SetUp();
    }
}

TEST_F(ResultsPlots, RangesRestoredFromADocumentStayWhileTheDataExtentsMove) {
    OpenRecording();
    doc->settings->record.axisRangesLoaded = true;
    doc->settings->record.axisRanges[0] = -12.0;
    doc->settings->record.axisRanges[1] = -2.0;
    doc->settings->record.axisRanges[2] = -50.0;
    doc->settings->record.axisRanges[3] = 150.0;
    TirovaResultsPlot* plot = MakeResultsPlot();
    FillDemo();
    ShowColumns({2, 3, 4});
    Redraw(plot);
    double low, high;
    plot->GetDrawer()->GetDomain(&low, &high);
    EXPECT_EQ(low, -12.0);
    EXPECT_EQ(high, -2.0);
    plot->GetDrawer()->GetRange(&low, &high);
    EXPECT_EQ(low, -50.0);
    EXPECT_EQ(high, 150.0);
    plot->GetDrawer()->GetXDataExtents(&low, &high);
    EXPECT_NEAR(low, -9.4, 1e-6) << "the extents follow the log doses -9 to -5";
    EXPECT_NEAR(high, -4.6, 1e-6);
}

TEST_F(ResultsPlots, TheStagedRedrawShrinksTheHighlightOnTheClockAndStops) {
    OpenRecording();
    FillDemo();
    ShowColumns({2});
    TirovaResultsPlot* plot = MakeResultsPlot();
    HDC screen = ::GetDC(nullptr);
    const int gx = std::max(2, ::GetDeviceCaps(screen, LOGPIXELSX) * 2 / 72);
    ::ReleaseDC(nullptr, screen);
    EXPECT_EQ(MarkerPixels(plot), 0);

    // A point of the run, as the document starts it when it shows a cell.
    const RunSeries& points = doc->resultsData->curveSeries.at(0);
    doc->SetResultsPlotClickPoint(points.x[4], points.y[4]);
    Win32Test::PumpUntilIdle();
    const int start = plot->PassCount();
    EXPECT_EQ(plot->MarkerFactor(), 3);
    const int three = MarkerPixels(plot);
    EXPECT_NEAR(three, 8 * 3 * 4 * gx, 4) << "a square of half side 3 x 4 glyph units";
    Win32Test::AdvanceTime(24);
    EXPECT_EQ(plot->MarkerFactor(), 3) << "nothing before 25 ms";
    Win32Test::AdvanceTime(1);
    EXPECT_EQ(plot->MarkerFactor(), 2);
    EXPECT_NEAR(MarkerPixels(plot), 8 * 2 * 4 * gx, 4);
    Win32Test::AdvanceTime(25);
    EXPECT_EQ(plot->MarkerFactor(), 1);
    EXPECT_NEAR(MarkerPixels(plot), 8 * 4 * gx, 4);
    EXPECT_EQ(plot->passCounter, 1);
    EXPECT_EQ(plot->PassCount(), start + 2) << "one drawing a tick";
    Win32Test::AdvanceTime(500);
    EXPECT_EQ(plot->PassCount(), start + 2) << "the timer was killed";
    EXPECT_EQ(plot->MarkerFactor(), 1) << "the square stays at its resting size";

    // The none point: the same passes, without a square.
    doc->SetResultsPlotClickPoint(TirovaResultsPlot::kNoPoint, TirovaResultsPlot::kNoPoint);
    Win32Test::PumpUntilIdle();
    EXPECT_EQ(MarkerPixels(plot), 0);
    Win32Test::AdvanceTime(50);
    EXPECT_EQ(plot->PassCount(), start + 5);
    EXPECT_EQ(MarkerPixels(plot), 0);
}

TEST_F(ResultsPlots, ClickingAPointSelectsItsRunAndShowsItsCell) {
    OpenRecording();
    AttachViews(true, false, false);
    FillDemo();
    // Runs 1 and 2 hold the same points at dose 1e-7: the lower slot wins.
    SetResponse(8, 3, Text(8, 2));
    ShowColumns({2, 3, 4});
    TirovaResultsPlot* plot = MakeResultsPlot();

    ClickAt(plot, PointPixel(plot, 2, 6));
    EXPECT_EQ(plot->Model().SelectedSlot(), 2);
    EXPECT_EQ(plot->Model().SelectedColumn(), 4);
    EXPECT_EQ(GridHeader(), L"Prep 3");
    ASSERT_FALSE(table->offers.empty());
    EXPECT_EQ(table->offers.back().comment.text, Document::DoseCommentText(L"1e-6", L"Prep 3"));
    EXPECT_TRUE(table->offers.back().trazelViewUpdates) << "the cell is shown in the Trazel View too";
    EXPECT_EQ(resultsView->marks.back().run, 2);
    EXPECT_TRUE(resultsView->marks.back().mark);
    EXPECT_EQ(plot->passCounter, 3);
    EXPECT_EQ(plot->MarkerFactor(), 3);
    EXPECT_EQ(plot->SelectedX(), doc->resultsData->curveSeries[2].x[6]);

    ClickAt(plot, PointPixel(plot, 1, 4));
    EXPECT_EQ(plot->Model().SelectedSlot(), 0) << "of two points on one pixel the lower slot's";
    EXPECT_EQ(table->offers.back().comment.text, Document::DoseCommentText(L"1e-7", L"Prep 1"));

    // The selection survives redraws: the grid keeps the run.
    Redraw(plot);
    EXPECT_EQ(GridHeader(), L"Prep 1");
}

TEST_F(ResultsPlots, AClickFourPixelsFromACurveSelectsItsRunAndSixPixelsAwayNothing) {
    OpenRecording();
    FillDemo();
    ShowColumns({0, 3});
    TirovaResultsPlot* plot = MakeResultsPlot();
    // A curve sample halfway between the fourth and fifth doses, away from every point.
    const RunSeries& curve = doc->resultsData->dataSeries.at(1);
    const double middle = (std::log10(3e-8) + std::log10(1e-7)) / 2;
    size_t i = 0;
    while (curve.x[i + 1] <= middle)
        ++i;
    const POINT on = PixelOf(plot, curve.x[i], curve.y[i]);
    plot->Model().Select(0, 0);

    ClickAt(plot, POINT{on.x, on.y - 4});
    EXPECT_EQ(plot->Model().SelectedSlot(), 1);
    EXPECT_EQ(plot->Model().SelectedColumn(), 3);
    EXPECT_EQ(plot->MarkerFactor(), 0) << "a curve has no highlight";
    EXPECT_EQ(GridHeader(), L"Prep 2");

    plot->Model().Select(0, 0);
    ClickAt(plot, POINT{on.x, on.y - 6});
    EXPECT_EQ(plot->Model().SelectedColumn(), 0) << "too far";
    EXPECT_EQ(plot->SelectedX(), 0.0) << "a miss outside the legend removes the square";
}

TEST_F(ResultsPlots, ALegendRowSelectsTheRunDrawnInItWhateverRunsAreHidden) {
    OpenRecording();
    AttachViews(true, false, false);
    FillDemo();
    ShowColumns({0, 3, 4}); // run 0 hidden: the legend's rows are runs 1 and 2
    TirovaResultsPlot* plot = MakeResultsPlot();
    EXPECT_EQ(plot->LegendSlots(), (std::vector<int>{1, 2}));
    const MGraph1::XYCLegendState box = plot->Legend();
    ASSERT_LT(box.top, box.bottom);
    ASSERT_EQ(box.bottom - box.top, 2 * box.rowHeight);

    ClickAt(plot, POINT{box.left + 2, box.top + box.rowHeight / 2});
    EXPECT_EQ(plot->Model().SelectedSlot(), 1);
    EXPECT_EQ(plot->Model().SelectedColumn(), 3);
    EXPECT_EQ(GridHeader(), L"Prep 2");
    ASSERT_FALSE(table->offers.empty());
    EXPECT_EQ(table->offers.back().comment.text, Document::DoseCommentText(kDoses[0].c_str(), L"Prep 2"))
        << "the run's first dose row";
    EXPECT_FALSE(table->offers.back().trazelViewUpdates) << "not shown in the Trazel View";

    ClickAt(plot, POINT{box.right, box.top + box.rowHeight + box.rowHeight / 2});
    EXPECT_EQ(plot->Model().SelectedSlot(), 2) << "the right edge is inside";
    ClickAt(plot, POINT{box.left, box.top + box.rowHeight / 2});
    EXPECT_EQ(plot->Model().SelectedSlot(), 1) << "the left edge too";

    // The top and bottom edges are outside: the click misses and the selection stays.
    const size_t offers = table->offers.size();
    ClickAt(plot, POINT{box.left + 2, box.top});
    ClickAt(plot, POINT{box.left + 2, box.bottom});
    EXPECT_EQ(table->offers.size(), offers);
    EXPECT_EQ(plot->Model().SelectedSlot(), 1);

    // Without a legend its place takes no clicks.
    doc->settings->record.showLegend = false;
    Redraw(plot);
    ClickAt(plot, POINT{box.left + 2, box.top + box.rowHeight + box.rowHeight / 2});
    EXPECT_EQ(plot->Model().SelectedSlot(), 1);
    EXPECT_EQ(table->offers.size(), offers);
}

TEST_F(ResultsPlots, TheContextMenuShowsItsFourItemsAndRunsThem) {
    OpenRecording();
    FillDemo();
    ShowColumns({2});
    TirovaResultsPlot* plot = MakeResultsPlot();
    auto open = [&](std::vector<Win32Test::MenuItemRecord>& items, UINT choice) {
        Win32Test::QueueMenuChooser([&items, choice](HMENU menu) {
            items = Win32Test::MenuItems(menu);
            return choice;
        });
        Win32Test::Click(GraphHandle(plot), 300, 200, Win32Test::Button::Right);
        Win32Test::AdvanceTime(1000); // the next click is not a double-click
    };
    for (bool legend : {true, false}) {
        doc->settings->record.showLegend = legend;
        std::vector<Win32Test::MenuItemRecord> items;
        open(items, 0);
        ASSERT_EQ(items.size(), 5u);
        const wchar_t* texts[] = {L"Copy Graphs As Image", L"Print Preview", L"Print Graphs", L"", L"Show Legend"};
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(items[i].text, texts[i]);
            EXPECT_EQ(items[i].flags & MF_GRAYED, 0u);
        }
        EXPECT_TRUE(items[3].flags & MF_SEPARATOR);
        EXPECT_EQ((items[4].flags & MF_CHECKED) != 0, legend);
        EXPECT_EQ(items[0].flags & MF_CHECKED, 0u);
    }

    const size_t dirty = rec->StreamChanges().size();
    std::vector<Win32Test::MenuItemRecord> items;
    open(items, 0); // for the items' command ids
    open(items, items[4].id);
    EXPECT_TRUE(doc->settings->record.showLegend) << "Show Legend toggles the setting";
    EXPECT_EQ(rec->StreamChanges().size(), dirty + 1) << "and marks the document changed";
    CoreTest::ViewLog().clear();
    open(items, items[0].id);
    open(items, items[1].id);
    open(items, items[2].id);
    EXPECT_EQ(CoreTest::ViewLog(),
              (std::vector<std::string>{"results:CopyToClipboard", "results:PrintPreview", "results:Print"}));
}

TEST_F(ResultsPlots, TheUsersAxisChangesGoIntoTheSettingsWithoutMarkingTheDocument) {
    OpenRecording();
    TirovaResultsPlot* plot = MakeResultsPlot();
    const size_t dirty = rec->StreamChanges().size();
    plot->GetDrawer()->SetDomain(-10.0, -3.0);
    plot->GetDrawer()->SetRange(5.0, 95.0);
    const DocSettings& s = doc->settings->record;
    EXPECT_EQ(s.axisRanges[0], -10.0);
    EXPECT_EQ(s.axisRanges[1], -3.0);
    EXPECT_EQ(s.axisRanges[2], 5.0);
    EXPECT_EQ(s.axisRanges[3], 95.0);
    EXPECT_EQ(rec->StreamChanges().size(), dirty);
}

TEST_F(ResultsPlots, ResponsesReadTheUsersDecimalComma) {
    Win32Test::SetUserLocale(L"de-DE");
    LocaleInfo::Rebuild();
    OpenRecording();
    FillTable({L"A"}, {L"1e-8", L"1e-7", L"1e-6", L"1e-5"}, {{L"10,5", L"30,25", L"70", L"90,75"}});
    ShowColumns({2});
    MakeResultsPlot();
    EXPECT_EQ(doc->resultsData->curveSeries.at(0).response, (std::vector<double>{10.5, 30.25, 70, 90.75}));
    Win32Test::ResetLocale();
    LocaleInfo::Rebuild();
}

TEST_F(ResultsPlots, ThePlotAndItsPrintoutAsPictures) {
    OpenRecording();
    AttachViews(true, false, false);
    FillDemo();
    ShowColumns({2, 3, 4});
    TirovaResultsPlot* plot = MakeResultsPlot(720, 500);
    ClickAt(plot, PointPixel(plot, 1, 5));
    Win32Test::AdvanceTime(100);
    ASSERT_TRUE(Win32Test::SaveWindowPng(plot->GetHandle(), (PlotTest::OutputDir() / "results_plot.png").string()));
    // Blue points of the first run, the highlight around the clicked point.
    const POINT p = PointPixel(plot, 0, 3);
    EXPECT_EQ(Win32Test::WindowPixel(GraphHandle(plot), p.x, p.y), doc->resultsData->curveColours[0]);
    EXPECT_GT(MarkerPixels(plot), 0);

    // The printout: the same graph fitted again from the same points (no new fit), into a bitmap of its own.
    const MGraph1::XYCLegendState legend = plot->Legend();
    const int fits = plot->FitCount();
    Canvas printed(1200, 800);
    plot->DrawToDC(printed.dc, nullptr, RECT{0, 0, printed.w, printed.h});
    EXPECT_GT(PlotTest::CountPixels(printed, doc->resultsData->curveColours[0], 2), 100)
        << "the first run's curve and points";
    ASSERT_TRUE(PlotTest::SavePicture(printed, "results_plot_printed.png"));
    EXPECT_EQ(plot->FitCount(), fits);
    EXPECT_EQ(plot->Legend().top, legend.top) << "clicks still find the legend drawn on screen";
    EXPECT_EQ(plot->Legend().left, legend.left);
}
