// The fitted-parameter tables: their rows, attributes and columns, the texts of a fit in the document's number
// format, and what the document does with them after a fit.
#include "core_fixture.h"

using namespace Tirova;

namespace {

// GetCellText hands back the text through an out pointer. Attach gives that string to the local
// wrapper, and the characters are copied into a std::wstring before the wrapper goes out of scope.
// The return code is not looked at, so callers judge a cell by its text alone.
std::wstring TextOf(FittedParamsData& t, LONG row, ULONG column) {
    IQorString* text = nullptr;
    t.GetCellText(0, row, column, &text);
    Qor::String s;
    s.Attach(text);
    return s.wstr();
}

// The attribute starts at 0 and the return code is ignored, so a call that wrote nothing would
// show up as 0, which differs from every value expected below.
ULONG AttrOf(FittedParamsData& t, LONG row, ULONG column) {
    ULONG attr = 0;
    t.GetCellAttr(0, row, column, &attr);
    return attr;
}

// The count includes the title column 0: a result of 1 means no curve column is shown.
ULONG ColumnsOf(FittedParamsData& t) {
    ULONG n = 0;
    t.GetCount(8, &n);
    return n;
}

// A four-parameter fit of 9 points, hence 5 degrees of freedom. Several values carry more digits
// than the table prints, so rounding shows: 1.23456 becomes 1.235 and 98.7654 becomes 98.77 at
// four figures.
FitResult GoodFit() {
    FitResult f;
    f.bottom = {1.23456, 0.0123, 1.2, 1.3};
    f.top = {98.7654, 0.5, 97.5, 99.9};
    f.logEC50 = {-6.5, 0.01487, -6.54, -6.46};
    f.hillSlope = {0.876, 0.0265, 0.81, 0.94};
    f.degreesOfFreedom = 5;
    f.rSquared = 0.98765432;
    f.sumOfSquares = 2.6261906;
    f.syx = 0.72473314;
    f.points = 9;
    f.fitOk = f.statisticsOk = true;
    return f;
}

class FittedParams : public CoreTest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        Open(CoreTest::MakeRecording(1, {{0.001, 1000}}, [](int, int, size_t i) { return float(i); }));
    }
};

} // namespace

TEST(FittedParamsTable, RowsAttributesAndColumns) {
    // Built without a document, so this test keeps to titles, attributes and counts and never
    // fills a column, which would need the document's number format.
    FittedParamsData t(nullptr);
    ULONG rows = 0;
    t.GetStoredRowCount(0, &rows);
    EXPECT_EQ(rows, 25u);
    const std::pair<LONG, const wchar_t*> titles[] = {{0, L""},
                                                      {1, L"Best-fit values"},
                                                      {5, L"EC50"},
                                                      {12, L"95% Confidence Intervals"},
                                                      {19, L"Degrees of Freedom"},
                                                      {22, L"Sy.x"},
                                                      {24, L"Analyzed"}};
    for (const auto& [row, title] : titles)
        EXPECT_EQ(TextOf(t, row, 0), title) << row;
    // These rows hold no fitted numbers: they are section headings or blank separators, and they
    // share one attribute in the title column.
    for (LONG row : {1, 7, 12, 18, 23})
        EXPECT_EQ(AttrOf(t, row, 0), 0x1020u) << row;
    EXPECT_EQ(AttrOf(t, 2, 0), 0x21u);
    EXPECT_EQ(AttrOf(t, 0, 3), 0x1010u);
    EXPECT_EQ(AttrOf(t, 1, 3), 0x1010u);
    EXPECT_EQ(AttrOf(t, 24, 8), 0x1001u);
    // Valid rows are 0 to 24 and curve columns 1 to 8, so these two reads are each one step
    // outside the table and must give an empty text.
    EXPECT_EQ(TextOf(t, 25, 0), L"") << "past the last row";
    EXPECT_EQ(TextOf(t, 3, 9), L"") << "past the last curve";

    EXPECT_EQ(ColumnsOf(t), 1u) << "no curve has a name";
    // Row 0 holds the curve names, and the count is the highest named column plus one: names in
    // columns 1 and 3 give 4, with the unnamed column 2 still counted.
    t.Rows()[0][1] = Qor::String(L"A");
    t.Rows()[0][3] = Qor::String(L"C");
    EXPECT_EQ(ColumnsOf(t), 4u) << "a gap before the last named curve never hides it";

    ULONG count = 0;
    // The call reports E_FAIL and yet writes the count, so both the code and the out value are
    // pinned.
    EXPECT_EQ(t.GetListKind(0, 2, 1, &count), E_FAIL);
    EXPECT_EQ(count, 1u);
    IQorString* item = nullptr;
    t.GetListItem(0, 2, 1, 0, &item);
    Qor::String itemText;
    itemText.Attach(item);
    EXPECT_EQ(itemText.wstr(), L"Copy Fitted Parameters");
}

TEST_F(FittedParams, AFitIsWrittenInTheDocumentsNumberFormat) {
    FittedParamsData& t = *doc->fittedParamsCopy;
    // The curve index is zero-based while column 0 holds the titles, so curve 1 lands in column 2.
    t.FillFittedColumn(1, Qor::String(L"Run A"), GoodFit());
    // EC50 and its interval are powers of ten of the LOGEC50 values: 10^-6.5 gives 3.162e-007, and
    // the bounds -6.54 and -6.46 give 2.884e-007 and 3.467e-007. Numbers are rounded to four
    // figures without trailing zeros, except R squared, which shows six.
    const std::pair<LONG, const wchar_t*> expected[] = {{0, L"Run A"},
                                                        {1, L""},
                                                        {2, L"1.235"},
                                                        {3, L"98.77"},
                                                        {4, L"-6.5"},
                                                        {5, L"3.162e-007"},
                                                        {6, L"0.876"},
                                                        {8, L"0.0123"},
                                                        {10, L"0.01487"},
                                                        {13, L"1.2 to 1.3"},
                                                        {15, L"-6.54 to -6.46"},
                                                        {16, L"2.884e-007 to 3.467e-007"},
                                                        {19, L"5"},
                                                        {20, L"0.987654"},
                                                        {21, L"2.626"},
                                                        {22, L"0.7247"},
                                                        {23, L""},
                                                        {24, L"9"}};
    for (const auto& [row, text] : expected)
        EXPECT_EQ(TextOf(t, row, 2), text) << row;
    EXPECT_EQ(TextOf(t, 4, 1), L"") << "other curves keep their cells";

    // Only statisticsOk is cleared and fitOk stays true, which is already enough for the failure
    // text. Refilling the same column also checks that the numbers of the earlier fill are wiped.
    FitResult failed = GoodFit();
    failed.statisticsOk = false;
    t.FillFittedColumn(1, Qor::String(L"Run A"), failed);
    EXPECT_EQ(TextOf(t, 0, 2), L"Run A (FIT FAILED)");
    for (LONG row = 1; row < 24; ++row)
        EXPECT_EQ(TextOf(t, row, 2), L"") << row;
    EXPECT_EQ(TextOf(t, 24, 2), L"9") << "only the number of points stays";

    // Two figures in scientific form turn 1.23456 into 1.2e+000, but R squared does not go below
    // six figures.
    doc->settings->record.significantFigures = 2;
    doc->settings->record.scientific = true;
    t.FillFittedColumn(0, Qor::String(L"B"), GoodFit());
    EXPECT_EQ(TextOf(t, 2, 1), L"1.2e+000");
    EXPECT_EQ(TextOf(t, 20, 1), L"9.87654e-001") << "R squared with 6 figures at least";
}

// The texts of a filled column are made when the table is read: they must still be those of the fit and the
// number format at the time of filling, whatever came between, and a refill before any read shows the last fit.
TEST_F(FittedParams, TextsReadLaterAreThoseOfTheFillAndItsNumberFormat) {
    FittedParamsData& t = *doc->fittedParamsCopy;
    FitResult first = GoodFit(), second = GoodFit();
    second.bottom.value = 2.5;
    // Curve 0 is filled twice with no read between, so column 1 must show the second name and 2.5.
    // Curve 2 is filled before the format changes and curve 3 after it, so the same 1.23456 must
    // read 1.235 in column 3 and 1.2e+000 in column 4.
    t.FillFittedColumn(0, Qor::String(L"A"), first);
    t.FillFittedColumn(0, Qor::String(L"A2"), second);
    t.FillFittedColumn(2, Qor::String(L"C"), first);
    doc->settings->record.significantFigures = 2;
    doc->settings->record.scientific = true;
    t.FillFittedColumn(3, Qor::String(L"D"), first);
    first.bottom.value = 7.0; // the table keeps its own copy of the fit
    struct Case {
        LONG row;
        ULONG column;
        const wchar_t* text;
    };
    const Case cases[] = {{0, 1, L"A2"},    {2, 1, L"2.5"}, {3, 1, L"98.77"},    {0, 3, L"C"},
                          {2, 3, L"1.235"}, {0, 4, L"D"},   {2, 4, L"1.2e+000"}, {0, 2, L""}};
    for (const Case& c : cases)
        EXPECT_EQ(TextOf(t, c.row, c.column), c.text) << c.row << "," << c.column;
    EXPECT_EQ(ColumnsOf(t), 5u) << "the last named column counts before any text was read";

    // The fill is still unread when the titles are rebuilt. The rebuild must drop the waiting
    // column too, or a later read would bring the name back.
    t.FillFittedColumn(0, Qor::String(L"E"), GoodFit());
    t.BuildFittedRowTitles();
    EXPECT_EQ(TextOf(t, 0, 1), L"") << "a column filled before the titles were rebuilt stays empty";
    EXPECT_EQ(ColumnsOf(t), 1u);
}

TEST_F(FittedParams, AfterAFitTheResultsViewAndTheTableViewShowIt) {
    AttachViews();
    rec->OpenComplete();
    // These cells supply the texts checked below: the 1 in row 4 and the A in row 1 appear in the
    // offered comment, and A also heads the curve's column in both tables. The dose mark set on
    // cell (4, 2) becomes the comment's position.
    doc->SetCellText(4, 1, L"1");
    doc->SetCellText(1, 2, L"A");
    doc->SetCellText(3, 2, L"0");
    Cell(4, 2).doseMark = RecordPosition(250, 0);
    Cell(4, 2).channel = 0;
    auto* manager = static_cast<CoreTest::LayoutManager*>(doc->resultsManager);
    // Earlier set-up may have left entries here, so the lists are emptied and the refresh count
    // noted to measure ShowFittedParams alone.
    manager->selectRows.clear();
    const int refreshes = manager->refreshes;
    CoreTest::ViewLog().clear();

    doc->ShowFittedParams(2, GoodFit(), 4, 2, false);
    EXPECT_EQ(TextOf(*doc->fittedParams, 0, 1), L"A") << "the grid's one curve column";
    EXPECT_EQ(TextOf(*doc->fittedParamsCopy, 0, 3), L"A") << "the copy table's column of the curve";
    EXPECT_EQ(TextOf(*doc->fittedParamsCopy, 0, 1), L"");
    ASSERT_EQ(manager->selectRows.size(), 1u);
    EXPECT_EQ(manager->selectRows[0].flags + manager->selectRows[0].first + manager->selectRows[0].end, 0);
    EXPECT_EQ(manager->refreshes, refreshes + 1);
    EXPECT_NE(std::find(CoreTest::ViewLog().begin(), CoreTest::ViewLog().end(), "results:UpdateRunButtons"),
              CoreTest::ViewLog().end());
    ASSERT_EQ(table->offers.size(), 1u);
    const auto& offer = table->offers[0];
    EXPECT_EQ(offer.comment.text.wstr(), L"QZ: <1> <A>");
    EXPECT_EQ(offer.comment.position, RecordPosition(250, 0));
    EXPECT_FALSE(offer.earliest);
    EXPECT_TRUE(offer.reported);
    EXPECT_FALSE(offer.again);
    // The offer saw the flag off, yet the table's own flag is on after the call, so the
    // suppression must not outlast the offer.
    EXPECT_FALSE(offer.trazelViewUpdates) << "without the keep flag the view does not follow in the Trazel View";
    EXPECT_TRUE(table->trazelViewUpdates);
    EXPECT_TRUE(table->offered);

    doc->ShowFittedParams(0, GoodFit(), 4, 2, true);
    EXPECT_TRUE(table->offers.back().trazelViewUpdates);
    doc->ShowFittedParams(0, GoodFit(), 3, 2, true);
    EXPECT_EQ(table->offers.size(), 2u) << "a header row offers nothing";

    // A curve index of -1 with a default result empties both tables down to their title column.
    doc->ShowFittedParams(-1, FitResult(), 0, 0, true);
    for (FittedParamsData* t : {doc->fittedParams, doc->fittedParamsCopy}) {
        EXPECT_EQ(ColumnsOf(*t), 1u);
        EXPECT_EQ(TextOf(*t, 2, 0), L"BOTTOM") << "titles only";
    }
}
