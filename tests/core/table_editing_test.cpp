// The document's table editing: the tests before an edit, the rewriting of dose comments after a dose or a run
// label changed, and inserting and deleting rows and columns.
#include "core_fixture.h"

using namespace Tirova;

namespace {

std::vector<std::wstring> CommentTexts(VelmoraTest::Recording* rec) {
    std::vector<std::wstring> out;
    for (const auto& c : rec->Comments())
        out.push_back(c.text + L"/" + std::to_wstring(c.channel));
    return out;
}

class TableEditing : public CoreTest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        Open(CoreTest::MakeRecording(3, {{0.001, 2000}}, [](int, int c, size_t i) { return float(c + i % 10); }));
        rec->OpenComplete();
        doc->SetCellText(4, 1, L"0.5");
        doc->SetCellText(5, 1, L"1");
        doc->SetCellText(1, 2, L"A");
        doc->SetCellText(3, 2, L"0");
    }
    // Marks the dose of (row, column) on `channel` at `at` and adds its response over the next 100 samples.
    void MarkAndRespond(int row, int column, int channel, LONG at) {
        Select({at, 0}, {at + 100, 0});
        ASSERT_TRUE(doc->MarkDose(Text(row, 1).c_str(), Text(1, column).c_str(), channel, row, column, false, false));
        doc->AddResponse(row, column, channel, Text(row, 1).c_str());
        ASSERT_TRUE(Cell(row, column).hasResponse);
    }
};

} // namespace

TEST_F(TableEditing, TheTestsLookAtMarksAndResponses) {
    EXPECT_FALSE(doc->HasAnyDoseMark());
    EXPECT_FALSE(doc->HasAnyResponse());
    MarkAndRespond(5, 2, 0, 1100);
    EXPECT_TRUE(doc->HasAnyDoseMark());
    EXPECT_TRUE(doc->HasAnyResponse());
    EXPECT_TRUE(doc->RowHasDoseMark(5));
    EXPECT_FALSE(doc->RowHasDoseMark(4));
    EXPECT_TRUE(doc->ColumnHasDoseMark(2));
    EXPECT_FALSE(doc->ColumnHasDoseMark(3));
    EXPECT_FALSE(doc->ColumnHasDoseMark(99));
    const std::pair<RecordPosition, bool> from[] = {
        {{1100, 0}, true}, {{1101, 0}, false}, {{0, 0}, true}, {{5, 1}, false}, {{5000, -1}, true}};
    for (const auto& [position, expected] : from)
        EXPECT_EQ(doc->HasDoseMarkFrom(position), expected) << position.record << ":" << position.sample;
}

TEST_F(TableEditing, ANewDoseRewritesOrRemovesTheRowsDoseComments) {
    doc->SetCellText(1, 3, L"B");
    doc->SetCellText(3, 3, L"1");
    MarkAndRespond(4, 2, 0, 100);
    MarkAndRespond(4, 3, 1, 300);
    doc->SetCellText(4, 1, L"2");
    doc->RewriteRowDoseComments(4, L"0.5");
    EXPECT_EQ(CommentTexts(rec), (std::vector<std::wstring>{L"QZ: <2> <A>/0", L"QZ: <2> <B>/1"}));

    doc->SetCellText(4, 1, L""); // the row's prompt comes back
    ASSERT_EQ(Text(4, 1), L"<Enter Dose>");
    doc->RewriteRowDoseComments(4, L"2");
    EXPECT_TRUE(CommentTexts(rec).empty()) << "a row without a dose keeps no dose comment";
}

TEST_F(TableEditing, ARenamedRunRewritesItsCommentsAndTheOtherChannelsAsAsked) {
    MarkAndRespond(4, 2, 0, 100);
    MarkAndRespond(5, 2, 2, 300); // a cell of the run marked on another channel than the run's
    doc->SetCellText(1, 2, L"C");
    doc->RewriteColumnDoseComments(2, L"A", true);
    EXPECT_EQ(CommentTexts(rec), (std::vector<std::wstring>{L"QZ: <0.5> <C>/0", L"QZ: <1> <A>/2"}))
        << "the comment on another channel stays as it was";
    doc->RewriteColumnDoseComments(2, L"A", false);
    EXPECT_EQ(CommentTexts(rec), (std::vector<std::wstring>{L"QZ: <0.5> <C>/0"})) << "unless it is to go";
}

TEST_F(TableEditing, AChannelForADefaultLabelTurnsItIntoARealOne) {
    ASSERT_EQ(Text(1, 3), L"<Run 2 Label>");
    doc->SetCellText(3, 3, L"1");
    doc->RewriteColumnDoseComments(3, L"<Run 2 Label>", false);
    EXPECT_EQ(Text(1, 3), L"Run 2");
    EXPECT_FALSE(Cell(1, 3).attribute & TCA_Placeholder);
}

TEST_F(TableEditing, TheTableKeepsOneDataRowAndOneRunColumn) {
    DocumentTest::TearDown();
    DocumentTest::SetUp();
    Open(CoreTest::MakeRecording(1, {{0.001, 100}}, [](int, int, size_t) { return 0.0f; }));
    ASSERT_EQ(doc->GetTableRowCount(), 5);
    doc->DeleteRow(8, 4);
    EXPECT_EQ(doc->GetTableRowCount(), 5);
    EXPECT_EQ(Text(4, 0), L"1");
    EXPECT_EQ(Text(4, 1), L"<Enter Dose>");
    doc->DeleteColumn(8, 2);
    ASSERT_EQ(doc->matrix->GetColumnCount(), 3u);
    EXPECT_EQ(Text(0, 2), L"B");
    EXPECT_EQ(Text(1, 2), L"<Run 1 Label>");
}

TEST_F(TableEditing, EditsStartAfreshInTheAnalysisViewAndOnlyTheMatrixPaneChangesCells) {
    AttachViews();
    doc->cellAnalysis->Select(4, 2);
    CoreTest::ViewLog().clear();
    doc->InsertRow(8, 5);
    EXPECT_FALSE(doc->cellAnalysis->active);
    EXPECT_EQ(doc->cellAnalysis->row, 0);
    EXPECT_TRUE(analysis->plot.rebuild);
    EXPECT_EQ(Text(5, 1), L"<Enter Dose>") << "a new row before the second dose";
    EXPECT_EQ(Text(6, 1), L"1");
    doc->InsertRow(16, 5);
    EXPECT_EQ(doc->GetTableRowCount(), 8) << "the summary pane changes nothing";

    doc->resultsData->xMaximum = 7;
    doc->fittedParams->Rows()[0][1] = Qor::String(L"A");
    const unsigned columns = doc->matrix->GetColumnCount();
    doc->DeleteColumn(16, 2);
    doc->DeleteRow(16, 4);
    EXPECT_EQ(doc->matrix->GetColumnCount(), columns);
    EXPECT_EQ(doc->GetTableRowCount(), 8);
    EXPECT_EQ(doc->resultsData->xMaximum, 1.0) << "a column delete resets the results";
    EXPECT_EQ(doc->fittedParams->Text(0, 1).wstr(), L"") << "a row delete empties the fitted parameters";
    EXPECT_NE(std::find(CoreTest::ViewLog().begin(), CoreTest::ViewLog().end(), "table:Refresh"),
              CoreTest::ViewLog().end());

    doc->SetCellText(1, 3, L"a");
    doc->SetCellText(1, 4, L"A");
    EXPECT_EQ(Text(2, 4), L"Repeat 2");
    doc->DeleteColumn(8, 3);
    EXPECT_EQ(Text(2, 3), L"Repeat 1") << "the repeats are counted again";
}
