// The analysed cell (window times, baseline, samples and the cursor moves of the Analysis View) and the results
// model of the Results View.
#include "core_fixture.h"

#include <algorithm>
#include <cmath>

#include "core/response_plugins.h"
#include "core/text_helpers.h"

using namespace Tirova;

namespace {

constexpr double kDt = 0.002;

VelmoraTest::RecordingDesc Recording() {
    return CoreTest::MakeRecording(2, {{0.001, 100}, {kDt, 1000}},
                                   [](int, int c, size_t i) { return float(i) * (c ? -1.0f : 1.0f); });
}

class AnalysedCell : public CoreTest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        Open(Recording());
        AttachViews();
        doc->SetCellText(4, 1, L"0.5");
        doc->SetCellText(1, 2, L"A");
        // Marked at sample 100 of record 1, the response over samples 150 to 249.
        Select({100, 1}, {110, 1});
        ASSERT_TRUE(doc->MarkDose(L"0.5", L"A", 0, 4, 2, false, false));
        Select({150, 1}, {250, 1});
        doc->AddResponse(4, 2, 0, L"0.5");
        ASSERT_TRUE(Cell(4, 2).hasResponse);
        CoreTest::ViewLog().clear();
    }
    CellAnalysis& analysed() { return *doc->cellAnalysis; }
};

} // namespace

TEST_F(AnalysedCell, BeforeAnySelectionTheStoredCurrentCellIsSelectedFirst) {
    doc->settings->record.currentRow = 4;
    doc->settings->record.currentColumn = 2;
    double start = 0, stop = 0, dt = 0, result = 0;
    int channel = -5;
    Qor::String title;
    BaselineLine line;
    ASSERT_TRUE(analysed().GetAnalysisRange(&start, &stop, &channel, &title, &line, &dt, &result));
    EXPECT_EQ(table->row, 4);
    EXPECT_TRUE(analysed().active);
    EXPECT_EQ(CoreTest::ViewLog().front(), "table:SetCurrentCell 4,2");
    EXPECT_EQ(CoreTest::ViewLog().back(), "analysis:Refresh reset") << "the Analysis View resets its range";
    EXPECT_DOUBLE_EQ(start, 50 * kDt) << "seconds after the dose mark";
    EXPECT_DOUBLE_EQ(stop, 149 * kDt) << "the last sample of the window, one before its end";
    EXPECT_EQ(dt, kDt);
    EXPECT_EQ(channel, 0);
    EXPECT_EQ(title.wstr(), L"Tension 1");
    EXPECT_EQ(result, Cell(4, 2).result);
    EXPECT_EQ(line.level, 100.0) << "the dose baseline: the smaller of the mark's and the window's first sample";
    Qor::String comment;
    ASSERT_TRUE(analysed().GetDoseCommentText(&comment));
    EXPECT_EQ(comment.wstr(), L"QZ: <0.5> <A>");
}

TEST_F(AnalysedCell, WithNoResponseAnywhereNothingIsAnalysed) {
    doc->SetCellHasResponse(4, 2, false);
    doc->settings->record.currentRow = 4;
    doc->settings->record.currentColumn = 2;
    EXPECT_FALSE(analysed().GetAnalysisRange(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(table->row, -1);
    double lo = 0, hi = 0;
    EXPECT_FALSE(analysed().GetValueRange(&lo, &hi));
}

TEST_F(AnalysedCell, TheCursorsMoveTheWindowWithinTheRecord) {
    analysed().Select(4, 2);
    double start = 0, stop = 0;
    analysed().GetAnalysisRange(&start, &stop, nullptr, nullptr, nullptr, nullptr, nullptr);
    analysed().MoveWindowStop(stop);
    EXPECT_EQ(Cell(4, 2).windowEnd, RecordPosition(250, 1)) << "dragging to the reported stop time changes nothing";
    analysed().MoveWindowStart(-10.0);
    EXPECT_EQ(Cell(4, 2).windowStart, RecordPosition(0, 1));
    analysed().MoveWindowStop(1e9);
    EXPECT_EQ(Cell(4, 2).windowEnd, RecordPosition(1000, 1)) << "no further than the record's length";
    analysed().MoveWindowStart(20 * kDt + 0.4 * kDt);
    EXPECT_EQ(Cell(4, 2).windowStart, RecordPosition(120, 1)) << "the nearest sample";
    EXPECT_NEAR(Cell(4, 2).result, (120 + 999) / 2.0, 1e-9) << "recalculated";
    EXPECT_EQ(Text(4, 2), L"559.5");
    double lo = 0, hi = 0;
    ASSERT_TRUE(analysed().GetValueRange(&lo, &hi));
    EXPECT_EQ(lo, 120.0);
    EXPECT_EQ(hi, 999.0);
}

TEST_F(AnalysedCell, TheBaselineShownFollowsTheMethodAndTheSetting) {
    analysed().Select(4, 2);
    struct Case {
        int method;
        bool perDose;
        bool show;
        double level;
    } cases[] = {
        {CalcAverage, false, false, 100.0}, {CalcAverage, true, true, 100.0},  {CalcMaxMin, true, false, 100.0},
        {CalcIntegral, false, true, 0.0},   {CalcIntegral, true, true, 100.0},
    };
    for (const Case& c : cases) {
        doc->settings->record.method = c.method;
        doc->settings->record.perDoseBaseline = c.perDose;
        bool show = !c.show;
        double slope = 9, level = 9;
        analysed().GetBaseline(&show, &slope, &level, nullptr);
        EXPECT_EQ(show, c.show) << c.method << " " << c.perDose;
        EXPECT_EQ(level, c.level) << c.method << " " << c.perDose;
        EXPECT_EQ(slope, 0.0);
    }
}

TEST_F(AnalysedCell, DraggingTheBaselineRecalculatesAndShowsTheResult) {
    analysed().Select(4, 2);
    doc->settings->record.perDoseBaseline = true;
    CoreTest::ViewLog().clear();
    analysed().SetBaseline(true, 100.0, 0.0);
    EXPECT_TRUE(Cell(4, 2).explicitBaseline.set);
    EXPECT_NEAR(Cell(4, 2).result, (150 + 249) / 2.0 - 100.0, 1e-9);
    EXPECT_EQ(Text(4, 2), L"99.5");
    EXPECT_NE(std::find(CoreTest::ViewLog().begin(), CoreTest::ViewLog().end(), "table:Refresh"),
              CoreTest::ViewLog().end());
}

TEST_F(AnalysedCell, SamplesAreReadAroundTheDoseMarkAndClampedToTheRecord) {
    analysed().Select(4, 2);
    double lo = 0, hi = 0, first = 0, dt = 0;
    int count = 0;
    float* data = nullptr;
    analysed().ReadSamples(&lo, &hi, &count, &first, &dt, &data, -1.0, 10.5 * kDt);
    EXPECT_EQ(count, 111) << "from the record's start to the sample after 10.5 samples past the mark";
    EXPECT_DOUBLE_EQ(first, -100 * kDt);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], 0.0f);
    EXPECT_EQ(hi, 110.0);
    analysed().ReadSamples(&lo, &hi, &count, &first, &dt, &data, 1.0 + 0.5 * kDt, 100.0);
    EXPECT_EQ(count, 400) << "from 500 samples after the mark to the record's end";
    EXPECT_EQ(lo, 600.0);
}

// ---- The results model ------------------------------------------------------------------------------------------

TEST(ResultsModel, DefaultsPaddingAndTheFallbackForDegenerateRanges) {
    ResultsData data(nullptr);
    EXPECT_EQ(data.curveColours[0], 0xFF0000u);
    EXPECT_EQ(data.curveColours[7], 0x8E2323u);
    double x0, x1, y0, y1;
    EXPECT_TRUE(data.ValidateAxisRanges(&x0, &x1, &y0, &y1));
    EXPECT_DOUBLE_EQ(x0, -1.2);
    EXPECT_DOUBLE_EQ(y1, 1.2);
    EXPECT_EQ(data.xMinimum, -1.0) << "the ranges themselves are not padded";

    struct Case {
        double xMin, xMax, yMin, yMax;
        bool usable;
    } cases[] = {
        {2.0, 2.00000001, 0, 5, false}, {0.0, 1e-31, 0, 5, false}, {-3, 4, 7, 7, false},
        {-3, 4, 1e-31, 0, false},       {-3, 4, 0, 5, true},       {1e-31, 1e-20, 0, 5, true},
    };
    for (const Case& c : cases) {
        data.xMinimum = c.xMin;
        data.xMaximum = c.xMax;
        data.yMinimum = c.yMin;
        data.yMaximum = c.yMax;
        data.rangesReset = 0;
        data.ValidateAxisRanges(&x0, &x1, &y0, &y1);
        EXPECT_EQ(data.rangesReset, c.usable ? 0 : 1) << c.xMin << " " << c.xMax << " " << c.yMin << " " << c.yMax;
        EXPECT_DOUBLE_EQ(x0, c.usable ? c.xMin - 0.1 * (c.xMax - c.xMin) : -1.2);
    }
}

class ResultsOfATable : public CoreTest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        Open(Recording());
    }
};

TEST_F(ResultsOfATable, NormalisedGraphsFallBackToZeroToHundred) {
    doc->settings->record.normalize = true;
    ResultsData& data = *doc->resultsData;
    data.xMaximum = data.xMinimum = 3.0;
    double x0, x1, y0, y1;
    data.ValidateAxisRanges(&x0, &x1, &y0, &y1);
    EXPECT_EQ(data.yMinimum, 0.0);
    EXPECT_EQ(data.yMaximum, 100.0);
    EXPECT_DOUBLE_EQ(y0, -10.0);
}

TEST_F(ResultsOfATable, FitResultsAndRunSeriesStayTheSameLengthOverATableWithGaps) {
    // Three runs; the second is hidden, the third has an empty cell, a zero and a negative dose.
    const wchar_t* doses[] = {L"0.001", L"0.01", L"0", L"-1", L"0.1", L"1", L"10"};
    for (int i = 0; i < 7; ++i)
        doc->SetCellText(4 + i, 1, doses[i]);
    for (const wchar_t* label : {L"A", L"B", L"C"})
        doc->SetCellText(1, int(doc->matrix->GetColumnCount()) - 1, label);
    ASSERT_EQ(doc->matrix->GetColumnCount(), 6u);
    for (int c = 2; c <= 4; ++c)
        for (int i = 0; i < 7; ++i)
            if (!(c == 4 && i == 5)) {
                Cell(4 + i, c).hasResponse = 1;
                Cell(4 + i, c).text = Qor::String(std::to_wstring(10 + 80 / (1 + std::pow(10.0, -i + 3.0 + c))));
            }
    ResultsData& data = *doc->resultsData;
    const std::vector<int> shown = {2, 4}; // run 3 is hidden
    // A rebuild as the Results Plot makes one: fits and points reset, then one fit and one series per slot.
    auto rebuild = [&] {
        data.ResetFitResults();
        data.ResetCurveSeries();
        for (size_t slot = 0; slot < shown.size(); ++slot) {
            RunSeries points;
            for (int r = 4; r < int(doc->tableData->GetRowCount()); ++r) {
                const double dose = StringToDouble(doc->tableData->GetCell(r, 1)->text);
                const TableViewElem& cell = *doc->tableData->GetCell(r, shown[slot]);
                if (dose > 0 && cell.hasResponse) {
                    points.dose.push_back(dose);
                    points.response.push_back(StringToDouble(cell.text));
                    points.x.push_back(std::log10(dose));
                    points.row.push_back(r);
                }
            }
            FitResult fit;
            fit.Fit(points.dose, points.response, true);
            if (data.fitResults.size() <= slot) {
                data.fitResults.resize(slot + 1);
                data.dataSeries.resize(slot + 1);
                data.curveSeries.resize(slot + 1);
            }
            data.fitResults[slot] = fit;
            data.dataSeries[slot] = points;
            data.curveSeries[slot].x = {0.0, 1.0};
            data.firstSlots[slot] = DWORD(shown[slot]);
        }
    };
    rebuild();
    ASSERT_EQ(data.fitResults.size(), 2u);
    EXPECT_EQ(data.dataSeries[0].dose.size(), 5u) << "zero and negative doses are left out";
    EXPECT_EQ(data.dataSeries[1].dose.size(), 4u) << "and so is the empty cell";
    EXPECT_EQ(data.fitResults[0].points, 5);
    EXPECT_EQ(data.fitResults[1].points, 4);
    data.ResetFitResults();
    EXPECT_EQ(data.fitResults.size(), 2u) << "reset results keep their storage";
    EXPECT_EQ(data.fitResults[0].points, 0);
    EXPECT_TRUE(data.dataSeries[1].dose.empty());
    EXPECT_EQ(data.curveSeries[1].x.size(), 2u) << "the curves are the other reset's";
    data.ResetCurveSeries();
    EXPECT_TRUE(data.curveSeries[1].x.empty());
    rebuild();
    EXPECT_EQ(data.fitResults.size(), data.dataSeries.size());
    data.dataSeries.pop_back();
    EXPECT_THROW(data.ResetFitResults(), std::out_of_range) << "a fit without its series is a programming error";
    data.Reset();
    EXPECT_TRUE(data.fitResults.empty() && data.dataSeries.empty() && data.curveSeries.empty());
    EXPECT_EQ(data.firstSlots[1], 0u);
    EXPECT_EQ(data.curveColours[2], 0x3373B8u);
}

// ---- The range of a long span -----------------------------------------------------------------------------------

namespace {

// The kinds of samples a long record may hold, one channel each: what finds the lowest and highest finite sample
// of a span must answer as one pass over the whole span would, wherever samples that are no number lie.
constexpr size_t kLong = 50000;
constexpr int kPatterns = 9;

float LongSample(int pattern, size_t i) {
    const float wave = float(std::sin(double(i) * 0.001) * 100.0 + double(i % 7));
    const float nan = std::nanf("");
    switch (pattern) {
    case 0:
        return wave;
    case 1:
        return i == 100 ? nan : wave; // the first sample of the span
    case 2:
        return i == 100 + 16384 || i == 100 + 16385 ? nan : wave; // around where a piece may end
    case 3:
        return i % 2 ? nan : wave; // every other sample
    case 4:
        return i == kLong - 1 ? 1000.0f : (i == 101 ? -1000.0f : wave); // the extremes at the ends
    case 5:
        return 3.0f; // all equal
    case 6:
        return i % 3 == 0 ? nan : float(i % 11); // ties and gaps
    case 7:
        return i % 5 == 0 ? -INFINITY : (i % 5 == 1 ? INFINITY : (i % 2 ? 0.0f : -0.0f)); // infinities, zeros
    default:
        return i < 40000 ? nan : wave; // nothing finite until late
    }
}

class LongRecordCell : public CoreTest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        Open(CoreTest::MakeRecording(kPatterns, {{0.001, kLong}},
                                     [](int, int c, size_t i) { return LongSample(c, i); }));
        AttachViews();
        doc->SetCellText(4, 1, L"0.5");
        doc->SetCellText(1, 2, L"A");
        Select({100, 0}, {110, 0});
        ASSERT_TRUE(doc->MarkDose(L"0.5", L"A", 0, 4, 2, false, false));
        Select({150, 0}, {250, 0});
        doc->AddResponse(4, 2, 0, L"0.5");
        ASSERT_TRUE(Cell(4, 2).hasResponse);
        doc->cellAnalysis->Select(4, 2);
    }
};

} // namespace

TEST_F(LongRecordCell, TheRangeOfALongSpanIsThatOfAllItsFiniteSamples) {
    CellAnalysis& cell = *doc->cellAnalysis;
    for (int pattern = 0; pattern < kPatterns; ++pattern) {
        Cell(4, 2).channel = pattern;
        for (double to : {49.8, 30.0, 16.5}) {
            double lo = 12345, hi = 12345, first = 0, dt = 0, fullLo = 12345, fullHi = 12345;
            int count = 0, fullCount = 0;
            float* data = nullptr;
            cell.ReadSamples(&lo, &hi, &count, &first, &dt, nullptr, 0.0, to);
            cell.ReadSamples(&fullLo, &fullHi, &fullCount, &first, &dt, &data, 0.0, to);
            ASSERT_NE(data, nullptr);
            ASSERT_GT(fullCount, 16384);
            EXPECT_EQ(count, fullCount) << pattern;
            // The finite samples in order, folded as a reader of the whole span would.
            bool any = false;
            float low = 0, high = 0;
            for (int i = 0; i < fullCount; ++i)
                if (std::isfinite(data[i])) {
                    low = any ? std::min(low, data[i]) : data[i];
                    high = any ? std::max(high, data[i]) : data[i];
                    any = true;
                }
            const double wantLo = any ? double(low) : 12345, wantHi = any ? double(high) : 12345;
            EXPECT_EQ(lo, wantLo) << "pattern " << pattern << " to " << to;
            EXPECT_EQ(hi, wantHi) << "pattern " << pattern << " to " << to;
            EXPECT_EQ(std::signbit(lo), std::signbit(wantLo)) << "pattern " << pattern << ": the zero kept";
            EXPECT_EQ(fullLo, wantLo) << pattern;
            EXPECT_EQ(fullHi, wantHi) << pattern;
        }
    }
}
