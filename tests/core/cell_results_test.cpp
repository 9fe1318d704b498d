// Add Response and the cell results: the central cell update with its placeholders and run labels, the number
// texts of responses, the full recalculation, and a cell shown in the Trazel View and the Results View.
#include "core_fixture.h"

#include <cmath>

#include "base/locale_info.h"
#include "base/number_text.h"
#include "core/missing_result.h"
#include "core/response_plugins.h"
#include "core/module_texts.h"
#include "host/msg_id.h"

using namespace Tirova;

namespace {

VelmoraTest::RecordingDesc Recording() {
    return CoreTest::MakeRecording(2, {{0.001, 4000}},
                                   [](int, int c, size_t i) { return float(c * 100) + float(i % 1000) * 0.01f; });
}

class CellResults : public CoreTest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        Open(Recording());
    }
    DWORD Attribute(int row, int column) { return Cell(row, column).attribute; }
};

} // namespace

TEST_F(CellResults, EnteringDosesAndRunLabelsOpensTheNextRowAndRun) {
    doc->SetCellText(1, 2, L"  Agonist ");
    EXPECT_EQ(Text(1, 2), L"Agonist");
    EXPECT_EQ(Attribute(1, 2), 0x12u);
    ASSERT_EQ(doc->matrix->GetColumnCount(), 4u);
    EXPECT_EQ(Text(1, 3), L"<Run 2 Label>") << "the new run's default label carries its column index - 1";
    EXPECT_EQ(Attribute(1, 3), 0x92u);
    EXPECT_EQ(Attribute(3, 3), 0x9Au);

    doc->SetCellText(4, 1, L"0.5");
    EXPECT_EQ(Attribute(4, 1), 0x805u);
    EXPECT_EQ(Cell(4, 1).value, 0.5);
    ASSERT_EQ(doc->matrix->GetRowCount(), 6u);
    EXPECT_EQ(Text(5, 1), L"<Enter Dose>");
    EXPECT_EQ(Text(5, 0), L"2");

    doc->SetCellText(3, 2, L"1");
    EXPECT_EQ(Attribute(3, 2), 0x1Au) << "a chosen channel";
    doc->SetCellText(3, 2, L"-1");
    EXPECT_EQ(Attribute(3, 2), 0x9Au) << "no channel again";

    doc->SetCellText(4, 1, L"");
    EXPECT_EQ(Text(4, 1), L"<Enter Dose>");
    EXPECT_EQ(Attribute(4, 1), 0x83u);
    EXPECT_EQ(Cell(4, 1).value, 0.0);
    doc->SetCellText(1, 2, L"");
    EXPECT_EQ(Text(1, 2), L"<Run 1 Label>");
    EXPECT_EQ(Attribute(1, 2), 0x92u);
    doc->SetCellText(3, 1, L"");
    EXPECT_EQ(Text(3, 1), L"Dose");
}

TEST_F(CellResults, RunsThatShareALabelAreNumberedAsRepeats) {
    doc->SetCellText(1, 2, L"A");
    doc->SetCellText(1, 3, L"a");
    doc->SetCellText(1, 4, L"A");
    EXPECT_EQ(Text(2, 2), L"");
    EXPECT_EQ(Text(2, 3), L"Repeat 1");
    EXPECT_EQ(Text(2, 4), L"Repeat 2");
    doc->SetCellText(1, 3, L"B");
    EXPECT_EQ(Text(2, 3), L"");
    EXPECT_EQ(Text(2, 4), L"Repeat 1");
}

TEST_F(CellResults, OnlyAChangeBeyondLetterCaseMakesTheDocumentDirty) {
    doc->SetCellText(1, 2, L"Agonist");
    doc->settings->dirty = false;
    doc->SetCellText(1, 2, L"AGONIST");
    EXPECT_EQ(doc->settings->IsDirty(), S_FALSE);
    EXPECT_EQ(Text(1, 2), L"AGONIST") << "the case is kept";
    doc->SetCellText(1, 2, L"Agonists");
    EXPECT_EQ(doc->settings->IsDirty(), S_OK);
}

TEST_F(CellResults, ResponsesAreShownWithTheSettingsNumberFormat) {
    struct Case {
        double result;
        int figures;
        bool scientific;
        const wchar_t* text;
    } cases[] = {
        {1234.5678, 4, false, L"1235"},       {1234.5678, 4, true, L"1.235e+003"},
        {0.000123456, 3, false, L"0.000123"}, {3.16227766e-7, 4, false, L"3.162e-007"},
        {-0.5, 4, true, L"-5.000e-001"},      {2.0, 4, false, L"2"},
        {MissingResult(), 4, false, L"NaN"},
    };
    Cell(4, 2).hasResponse = 1;
    for (const Case& c : cases) {
        Cell(4, 2).result = c.result;
        doc->settings->record.significantFigures = c.figures;
        doc->settings->record.scientific = c.scientific;
        doc->ShowCellResult(4, 2);
        EXPECT_EQ(Text(4, 2), c.text) << c.result;
    }
    ASSERT_TRUE(Win32Test::SetUserLocale(L"de-DE"));
    LocaleInfo::Rebuild();
    Cell(4, 2).result = 1234.5678;
    doc->settings->record.scientific = true;
    doc->ShowCellResult(4, 2);
    EXPECT_EQ(Text(4, 2), L"1,235e+003");
    Win32Test::ResetLocale();
    LocaleInfo::Rebuild();
}

TEST_F(CellResults, AddResponseFromTheTableViewMarksTheDoseAndFillsTheCell) {
    AttachViews();
    doc->SetCellText(4, 1, L"0.5");
    doc->SetCellText(3, 2, L"0");
    table->row = 4;
    table->column = 2;
    Select({1000, 0}, {1500, 0});
    // The Table View's button and its hotkey send the module's message; the document hands it to the view.
    ASSERT_EQ(doc->AddResponse(), S_OK);
    EXPECT_EQ(table->addResponseClicks, 1);
    std::vector<std::wstring> comments;
    for (const auto& c : rec->Comments())
        comments.push_back(c.text);
    EXPECT_EQ(comments, std::vector<std::wstring>{L"QZ: <0.5> <Run 1>"}) << "the cleaned default run label";
    const TableViewElem& cell = Cell(4, 2);
    EXPECT_TRUE(cell.marked && cell.hasResponse);
    EXPECT_EQ(cell.doseMark, RecordPosition(1000, 0));
    EXPECT_EQ(cell.windowEnd, RecordPosition(1500, 0));
    double expected = 0;
    for (size_t i = 1000; i < 1500; ++i)
        expected += float(i % 1000) * 0.01f;
    expected /= 500;
    EXPECT_NEAR(cell.result, expected, 1e-9);
    EXPECT_EQ(Text(4, 2), DoubleToWString(cell.result, 4, false));
    EXPECT_EQ(cell.doseText.wstr(), L"0.5");
    Qor::String dose, label;
    EXPECT_TRUE(Document::ParseDoseComment(Qor::String(comments[0]), dose, label));
    EXPECT_EQ(label.wstr(), L"Run 1") << "the module's own comment reads back to its run";
}

TEST_F(CellResults, NoResponseIsStoredForARowWithoutADose) {
    AttachViews();
    table->row = 4;
    table->column = 2;
    Select({1000, 0}, {1500, 0});
    doc->AddResponse(); // the dose cell still shows "<Enter Dose>"
    EXPECT_TRUE(rec->Comments().empty()) << "no comment is written";
    EXPECT_FALSE(Cell(4, 2).hasResponse);
    EXPECT_FALSE(Cell(4, 2).marked);
    EXPECT_EQ(Text(4, 2), L"");
}

TEST_F(CellResults, AnUnusableChannelMakesAddResponseDoNothing) {
    doc->SetCellText(4, 1, L"0.5");
    Select({1000, 0}, {1500, 0});
    rec->SetSelectedChannels({1});
    doc->AddResponse(4, 2, 0, L"0.5");
    EXPECT_FALSE(Cell(4, 2).hasResponse);
    doc->AddResponse(4, 2, -2, L"0.5");
    EXPECT_TRUE(Cell(4, 2).hasResponse) << "-2 stands for any channel";
}

TEST_F(CellResults, RecalculatingFollowsTheSettingsAndResetsTheAxisRanges) {
    doc->SetCellText(4, 1, L"0.5");
    Select({1000, 0}, {1500, 0});
    doc->AddResponse(4, 2, 0, L"0.5");
    doc->settings->record.method = CalcMaximum;
    doc->resultsData->xMaximum = 7.0;
    doc->resultsData->rangesReset = 0;
    EXPECT_TRUE(doc->RecalculateAll());
    EXPECT_NEAR(Cell(4, 2).result, 4.99, 1e-6);
    EXPECT_EQ(doc->resultsData->xMaximum, 1.0);
    EXPECT_EQ(doc->resultsData->rangesReset, 1);
    doc->settings->record.method = 9;
    EXPECT_FALSE(doc->RecalculateAll()) << "a method the module does not know fails";
    EXPECT_EQ(Text(4, 2), L"NaN") << "and shows no number";
    doc->matrix->columns.Clear();
    EXPECT_TRUE(doc->RecalculateAll()) << "an empty table";
}

TEST_F(CellResults, ACellIsShownInTheTrazelViewOnceTheDocumentIsOpen) {
    doc->SetCellText(4, 1, L"0.5");
    doc->SetCellText(1, 2, L"A");
    Select({1000, 0}, {1500, 0});
    ASSERT_TRUE(doc->MarkDose(L"0.5", L"A", 0, 4, 2, false, false));
    doc->AddResponse(4, 2, 0, L"0.5");
    rec->SelectRange({0, 0}, {10, 0});

    doc->ShowCellInTrazelView(4, 2, 0, Qor::String(), Qor::String(), false);
    TrazelPosition start{}, end{};
    rec->GetSelection(start, end);
    EXPECT_EQ(end.sample, 10) << "nothing before the host reports the document open";

    rec->OpenComplete();
    ASSERT_TRUE(doc->openComplete);
    doc->ShowCellInTrazelView(4, 2, 0, Qor::String(), Qor::String(), true);
    rec->GetSelection(start, end);
    EXPECT_EQ(RecordPosition(start), RecordPosition(1000, 0)) << "the host selects the cell's window";
    EXPECT_EQ(RecordPosition(end), RecordPosition(1500, 0));
    bool shown = false;
    for (const auto& m : VelmoraTest::RoutedMessages())
        shown = shown || m.id == VYN_MSG_SHOW_COMMENT;
    EXPECT_TRUE(shown) << "and shows its dose comment";

    // Mode 2 gives the comment a new text; mode 1 clears the comments-changed flag and deletes the comment, which
    // the host reports back: afterwards the flag tells whether a comment went.
    doc->commentsChanged = true;
    doc->ShowCellInTrazelView(4, 2, 2, Qor::String(L"qz: <0.5> <a>"), Qor::String(L"QZ: <0.5> <B>"), false);
    ASSERT_EQ(rec->Comments().size(), 1u);
    EXPECT_EQ(rec->Comments()[0].text, L"QZ: <0.5> <B>");
    EXPECT_TRUE(doc->commentsChanged);
    doc->ShowCellInTrazelView(4, 2, 1, Qor::String(L"QZ: <0.5> <C>"), Qor::String(), false);
    EXPECT_EQ(rec->Comments().size(), 1u) << "no comment of that text";
    EXPECT_FALSE(doc->commentsChanged);
    doc->ShowCellInTrazelView(4, 2, 1, Qor::String(L"QZ: <0.5> <B>"), Qor::String(), false);
    EXPECT_TRUE(rec->Comments().empty());
    EXPECT_TRUE(doc->commentsChanged);
    doc->ShowCellInTrazelView(4, 1, 0, Qor::String(), Qor::String(), false); // the dose column: nothing
}

TEST_F(CellResults, APlottedCellIsMarkedInTheResultsView) {
    AttachViews(false, true, false);
    rec->OpenComplete();
    doc->SetCellText(4, 1, L"0.01");
    doc->SetCellText(5, 1, L"0.1");
    doc->SetCellText(1, 2, L"A");
    doc->SetCellText(4, 2, L"20");
    doc->SetCellText(5, 2, L"60");
    Cell(4, 2).marked = 1;
    auto show = [&](int row) {
        results->clickX = results->clickY = 0;
        doc->ShowCellInTrazelView(row, 2, 1, Qor::String(L"none"), Qor::String(), true);
    };
    show(4);
    EXPECT_EQ(results->clickX, 2147483647.0) << "a run that is not plotted shows no point";
    doc->resultsData->firstSlots[3] = 2;
    show(4);
    EXPECT_DOUBLE_EQ(results->clickX, -2.0);
    EXPECT_DOUBLE_EQ(results->clickY, 20.0);
    // Normalised: the smallest non-zero response of the rows above the last one is 0, the largest 100.
    doc->settings->record.normalize = true;
    Cell(5, 2).marked = 1;
    doc->SetCellText(6, 2, L"100");
    doc->SetCellText(6, 1, L"1");
    show(5);
    EXPECT_DOUBLE_EQ(results->clickX, -1.0);
    EXPECT_DOUBLE_EQ(results->clickY, 100.0 / 80.0 * 40.0);
}

TEST_F(CellResults, ANormalisedPointOfNegativeResponsesIgnoresTheColumnsEmptyCells) {
    AttachViews(false, true, false);
    rec->OpenComplete();
    const wchar_t* doses[] = {L"0.01", L"0.1", L"1", L"10"};
    const wchar_t* responses[] = {L"-50", L"-30", L"-10", L""}; // the run has no response at the last dose
    for (int i = 0; i < 4; ++i) {
        doc->SetCellText(4 + i, 1, doses[i]);
        doc->SetCellText(4 + i, 2, responses[i]);
    }
    doc->SetCellText(1, 2, L"A");
    doc->resultsData->firstSlots[0] = 2;
    doc->settings->record.normalize = true;
    Cell(5, 2).marked = 1;
    doc->ShowCellInTrazelView(5, 2, 1, Qor::String(L"none"), Qor::String(), true);
    // As the plot draws it: -50 at 0 and -10 at 100; the empty cell is no response of 0.
    EXPECT_DOUBLE_EQ(results->clickX, -1.0);
    EXPECT_DOUBLE_EQ(results->clickY, 50.0);
}
