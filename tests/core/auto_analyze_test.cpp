// Auto-Analyze Selection: the window of each dose comment, the run over a recording whose responses the test
// computes itself, its notices, its stop, the comments it cannot place, and the dialog's two helpers.
#include "core_fixture.h"

#include <cmath>
#include <numeric>

#include "core/analysis_window.h"

using namespace Tirova;

namespace {

// Samples that differ from sample to sample and channel to channel, so a window in the wrong place shows.
float Signal(int channel, size_t i) { return float(channel * 100) + float(i % 97) * 0.5f + float(i) * 0.001f; }

double MeanOf(int channel, LONG from, LONG to) {
    double sum = 0;
    for (LONG i = from; i < to; ++i)
        sum += double(Signal(channel, size_t(i)));
    return sum / double(to - from);
}

class AutoAnalyze : public CoreTest::DocumentTest {
protected:
    void OpenWith(std::vector<VelmoraTest::CommentDesc> comments, double dt = 0.001) {
        auto desc = CoreTest::MakeRecording(2, {{dt, 20000}}, [](int, int c, size_t i) { return Signal(c, i); });
        desc.comments = std::move(comments);
        Open(desc);
        AttachViews();
        rec->OpenComplete();
    }
    void Run(double start, double stop, int channel = -2) {
        doc->settings->record.autoAnalyzeStart = start;
        doc->settings->record.autoAnalyzeStop = stop;
        doc->settings->record.autoAnalyzeChannel = channel;
        rec->SelectRange(selStart, selEnd);
        doc->AutoAnalyzeSelection();
    }
    // The cell of a dose and a run label, or null.
    TableViewElem* CellOf(const wchar_t* dose, const wchar_t* label) {
        int row = 0;
        if (!doc->FindDoseRow(dose, row))
            return nullptr;
        for (int c = 2; c < int(doc->matrix->GetColumnCount()); ++c)
            if (Text(1, c) == label)
                return &Cell(row, c);
        return nullptr;
    }
    RecordPosition selStart{0, 0}, selEnd{20000, 0};
};

} // namespace

TEST(AnalysisWindow, EachStepOfTheClamp) {
    const RecordPosition sel0(0, 0), sel1(10000, 0);
    struct Case {
        const char* what;
        RecordPosition comment;
        double start, stop, dt;
        LONG n;
        RecordPosition selStart, selEnd;
        LONG first, last;
        bool shortened, analysable;
    } cases[] = {
        {"1 s to 5 s at 1 kHz", {100, 0}, 1, 5, 0.001, 10000, sel0, sel1, 1100, 5100, false, true},
        {"before the record", {100, 0}, -1, 5, 0.001, 10000, sel0, sel1, 0, 5100, true, true},
        {"stop at start", {100, 0}, 1, 1, 0.001, 10000, sel0, sel1, 1100, 1101, false, false},
        {"past the record", {9500, 0}, 1, 5, 0.001, 10000, sel0, sel1, 9998, 9999, false, false},
        {"over the record's end", {8000, 0}, 1, 5, 0.001, 10000, sel0, sel1, 9000, 9999, true, true},
        {"before the selection", {100, 0}, 1, 5, 0.001, 10000, {2000, 0}, sel1, 2000, 5100, true, true},
        {"ends before the selection", {0, 0}, 0.1, 0.5, 0.001, 10000, {2000, 0}, sel1, 2000, 2001, true, false},
        {"after the selection", {2900, 0}, 1, 5, 0.001, 10000, sel0, {3000, 0}, 2999, 3000, false, false},
        {"over the selection's end", {100, 0}, 1, 5, 0.001, 10000, sel0, {3000, 0}, 1100, 3000, true, true},
        {"truncated toward zero", {0, 0}, 0.3, 0.7, 0.1, 10000, sel0, sel1, 2, 6, false, true},
    };
    for (const Case& c : cases) {
        const AnalysisWindow w = ComputeAnalysisWindow(c.comment, c.start, c.stop, c.dt, c.n, c.selStart, c.selEnd);
        EXPECT_EQ(w.start.sample, c.first) << c.what;
        EXPECT_EQ(w.end.sample, c.last) << c.what;
        EXPECT_EQ(w.shortened, c.shortened) << c.what;
        EXPECT_EQ(w.Analysable(), c.analysable) << c.what;
    }
    const AnalysisWindow far = ComputeAnalysisWindow({0, 0}, 1e300, 2e300, 1e-300, 100, sel0, {100, 0});
    EXPECT_EQ(far.end.sample, 99) << "no overflow of the sample offset: past the record";
}

TEST_F(AutoAnalyze, TheSampleIntervalFallsBackToAMillisecond) {
    for (double dt : {0.0, std::nan(""), 0.002}) {
        DocumentTest::TearDown();
        DocumentTest::SetUp();
        OpenWith({}, dt);
        EXPECT_EQ(doc->SampleIntervalAt({10, 0}), dt == 0.002 ? 0.002 : 0.001) << dt;
    }
}

TEST_F(AutoAnalyze, EveryDoseCommentGetsItsCellAndTheResponseOfItsWindow) {
    const std::vector<VelmoraTest::CommentDesc> comments = {
        {0, 1000, 1, L"QZ: <1> <A>"},  {0, 2000, 0, L"QZ: <1> <B>"},   {0, 5000, 1, L"QZ: <3> <A>"},
        {0, 9000, 1, L"QZ: <10> <A>"}, {0, 13000, 0, L"QZ: <30> <B>"}, {0, 15000, -1, L"QZ: <99> <All>"}};
    OpenWith(comments);
    Run(0.5, 2.5);
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u) << "no window was cut: no notice";
    for (const auto& c : comments) {
        if (c.channel < 0)
            continue;
        Qor::String dose, label;
        ASSERT_TRUE(SplitDoseComment(Qor::String(c.text), dose, label));
        TableViewElem* cell = CellOf(dose.c_str(), label.c_str());
        ASSERT_NE(cell, nullptr) << dose.NarrowStr() << " " << label.NarrowStr();
        EXPECT_TRUE(cell->marked);
        EXPECT_TRUE(cell->hasResponse);
        EXPECT_EQ(cell->doseMark, RecordPosition(c.sample, 0));
        EXPECT_EQ(cell->windowStart, RecordPosition(c.sample + 500, 0));
        EXPECT_EQ(cell->windowEnd, RecordPosition(c.sample + 2500, 0));
        EXPECT_NEAR(cell->result, MeanOf(c.channel, c.sample + 500, c.sample + 2500), 1e-9) << c.sample;
    }
    EXPECT_EQ(CellOf(L"99", L"All"), nullptr) << "a comment of all channels is no run's";
    int row = 0;
    ASSERT_TRUE(doc->FindDoseRow(L"10", row));
    EXPECT_EQ(Text(3, 2), L"1");
    const auto windows = VelmoraTest::ProgressWindows();
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(windows.back().title, L"Auto-Analyzing Selection");
    EXPECT_EQ(windows.back().positions, (std::vector<LONG>{0, 20, 40, 60, 80}));
}

TEST_F(AutoAnalyze, ALimitedWindowAndATooShortOneAreEachToldOnce) {
    OpenWith({{0, 1000, 0, L"QZ: <1> <A>"}, {0, 5000, 0, L"QZ: <2> <A>"}});
    selEnd = RecordPosition(7000, 0);
    Win32Test::QueueMessageBoxAnswer(IDOK, L"limited to fit within the original selection");
    Run(1, 5);
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
    EXPECT_EQ(CellOf(L"2", L"A")->windowEnd, RecordPosition(7000, 0)) << "the window ends at the selection's end";

    DocumentTest::TearDown();
    DocumentTest::SetUp();
    OpenWith({{0, 1000, 0, L"QZ: <1> <A>"}, {0, 5000, 0, L"QZ: <2> <A>"}, {0, 6990, 0, L"QZ: <3> <A>"}});
    selEnd = RecordPosition(7000, 0);
    Win32Test::QueueMessageBoxAnswer(IDOK, L"did not contain at least 2 samples");
    Run(1, 5);
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u) << "only that notice, not the other";
    EXPECT_EQ(Win32Test::PromptLog().size(), 1u);
    EXPECT_FALSE(CellOf(L"3", L"A")->hasResponse);
    EXPECT_TRUE(CellOf(L"1", L"A")->hasResponse);
}

TEST_F(AutoAnalyze, WithoutAProgressWindowEveryCommentIsAnalysed) {
    OpenWith({{0, 1000, 0, L"QZ: <1> <A>"}, {0, 5000, 0, L"QZ: <2> <A>"}, {0, 9000, 0, L"QZ: <3> <A>"}});
    VelmoraTest::SetServiceAvailable(VelmoraTest::IdOf(GUID_C203FC30, 16), false);
    Run(1, 2);
    VelmoraTest::SetServiceAvailable(VelmoraTest::IdOf(GUID_C203FC30, 16), true);
    for (const wchar_t* dose : {L"1", L"2", L"3"})
        EXPECT_TRUE(CellOf(dose, L"A") && CellOf(dose, L"A")->hasResponse) << dose;
}

TEST_F(AutoAnalyze, StopKeepsTheResponsesSoFar) {
    OpenWith({{0, 1000, 0, L"QZ: <1> <A>"}, {0, 5000, 0, L"QZ: <2> <A>"}, {0, 9000, 0, L"QZ: <3> <A>"}});
    VelmoraTest::SetProgressStopAfter(1);
    Run(1, 2);
    VelmoraTest::SetProgressStopAfter(-1);
    EXPECT_TRUE(CellOf(L"1", L"A")->hasResponse);
    EXPECT_EQ(CellOf(L"2", L"A"), nullptr) << "the run ended after the first comment";
    EXPECT_TRUE(Win32Test::PromptLog().empty());
}

TEST_F(AutoAnalyze, CommentsNoCellCanTakeAreCountedAndTold) {
    OpenWith({{0, 1000, 0, L"QZ: <1.0> <A>"}, {0, 5000, 0, L"QZ: <2> <A> washed"}, {0, 9000, 0, L"QZ: <3> <A>"}});
    doc->SetCellText(4, 1, L"1");
    Win32Test::QueueMessageBoxAnswer(IDOK, L"2 dose comments of the selection could not be analyzed");
    Run(1, 2);
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
    EXPECT_EQ(doc->unplacedComments, 2u);
    EXPECT_TRUE(Cell(4, 2).marked) << "1.0 found the row of 1";
    EXPECT_FALSE(Cell(4, 2).hasResponse) << "but its expected comment reads qz: <1> <a>";
    EXPECT_TRUE(CellOf(L"3", L"A")->hasResponse);
}

TEST_F(AutoAnalyze, RunsOfOneLabelTakeTheFirstUnmarkedCell) {
    OpenWith({{0, 1000, 0, L"QZ: <1> <A>"}, {0, 5000, 0, L"QZ: <1> <A>"}});
    Run(1, 2);
    EXPECT_TRUE(Cell(4, 2).hasResponse);
    EXPECT_TRUE(Cell(4, 3).hasResponse) << "the second comment of that dose opens a repeat of the run";
    EXPECT_EQ(Text(1, 3), L"A");
    EXPECT_EQ(Text(2, 3), L"Repeat 1");
}

TEST_F(AutoAnalyze, TheDialogsColumnTextAndRangeCheck) {
    OpenWith({{0, 1000, 0, L"QZ: <1> <A>"}, {0, 5000, 1, L"QZ: <2> <B>"}});
    doc->SetCellText(1, 2, L"A");
    rec->SelectRange({0, 0}, {20000, 0});
    EXPECT_EQ(doc->CountDoseComments(0).wstr(), L"B") << "the letters of run A's column";
    EXPECT_EQ(doc->CountDoseComments(1).wstr(), L"C") << "a new label goes to the last column";
    EXPECT_EQ(doc->CountDoseComments(-2).wstr(), L"Many");
    rec->SelectRange({6000, 0}, {7000, 0});
    EXPECT_EQ(doc->CountDoseComments(-2).wstr(), L"C") << "no comment: the last column";
    EXPECT_FALSE(doc->GetAutoAnalyzeRange(-2, 1, 5));
    rec->SelectRange({0, 0}, {20000, 0});
    EXPECT_TRUE(doc->GetAutoAnalyzeRange(-2, 1, 5));
    EXPECT_FALSE(doc->GetAutoAnalyzeRange(-2, 1, 1.001)) << "one sample is too few";
}
