// The doses-by-channels matrix and the Table View model: layout, structure edits, what the grid reads, and the
// Table View stream with its older versions.
#include "core_fixture.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/bin_stream.h"
#include "base/locale_info.h"
#include "base/number_text.h"
#include "base/storage_stream.h"
#include "core/table_view_data.h"

using namespace Tirova;

namespace {

struct CellKind {
    int row, column;
    const wchar_t* text;
    DWORD attribute;
};

void ExpectCells(TableViewMatrix& m, const std::vector<CellKind>& cells) {
    for (const CellKind& k : cells) {
        TableViewElem* cell = m.GetCell(k.row, k.column);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text.wstr(), k.text) << k.row << "," << k.column;
        EXPECT_EQ(cell->attribute, k.attribute) << k.row << "," << k.column;
    }
}

std::wstring TextOf(IQorString* s) {
    Qor::String t;
    t.Attach(s);
    return t.wstr();
}

class TableModel : public ::testing::Test {
protected:
    void SetUp() override {
        matrix = new TableViewMatrix(nullptr);
        matrix->AddRef();
        data = new TableViewData(matrix);
        data->AddRef();
    }
    void TearDown() override {
        data->Release();
        matrix->Release();
    }
    std::wstring Summary(int row, int column, ULONG flags = 0) {
        IQorString* s = nullptr;
        data->GetCellText(flags, row, ULONG(column), &s);
        return TextOf(s);
    }
    TableViewMatrix* matrix = nullptr;
    TableViewData* data = nullptr;
};

} // namespace

TEST_F(TableModel, NewMatrixHasThreeColumnsOfFiveCellsWithTheirTextsAndAttributes) {
    ASSERT_EQ(matrix->GetColumnCount(), 3u);
    ASSERT_EQ(matrix->GetRowCount(), 5u);
    ExpectCells(*matrix, {{0, 0, L"", 0x20},
                          {3, 0, L"", 0x20},
                          {4, 0, L"1", 0x20},
                          {0, 1, L"A", 0x10},
                          {1, 1, L"", 0x110},
                          {2, 1, L"", 0x10},
                          {3, 1, L"Dose", 0x12},
                          {4, 1, L"<Enter Dose>", 0x83},
                          {0, 2, L"B", 0x10},
                          {1, 2, L"<Run 1 Label>", 0x92},
                          {2, 2, L"", 0x10},
                          {3, 2, L"-1", 0x9A},
                          {4, 2, L"", 0x01}});
    const TableViewElem& data = *matrix->GetCell(4, 2);
    EXPECT_EQ(data.channel, -1);
    EXPECT_TRUE(data.doseBaseline.set);
    EXPECT_FALSE(data.explicitBaseline.set);
    EXPECT_EQ(data.windowStart, RecordPosition(0, 0));
}

TEST_F(TableModel, ColumnLettersRepeatOneLetterRatherThanCountingOnLikeASpreadsheet) {
    const std::pair<unsigned, const wchar_t*> cases[] = {{1, L"A"}, {26, L"Z"}, {27, L"AA"}, {28, L"BB"}, {53, L"AAA"}};
    for (const auto& [column, letters] : cases)
        EXPECT_EQ(TableViewMatrix::ColumnLetters(column).wstr(), letters) << column;
}

TEST_F(TableModel, StructureEditsRenumberRowsAndRenameDefaultRunLabelsOnly) {
    matrix->AppendRow();
    matrix->AppendRow();
    matrix->AppendRow(); // rows 4-7
    matrix->DeleteRow(5);
    EXPECT_EQ(matrix->GetRowCount(), 7u);
    for (int r = 4; r < 7; ++r)
        EXPECT_EQ(matrix->GetCell(r, 0)->text.wstr(), std::to_wstring(r - 3));
    matrix->InsertRow(4);
    EXPECT_EQ(matrix->GetCell(4, 1)->text.wstr(), L"<Enter Dose>");
    for (int r = 4; r < 8; ++r)
        EXPECT_EQ(matrix->GetCell(r, 0)->text.wstr(), std::to_wstring(r - 3));

    data->AppendColumn(); // column 3
    matrix->GetCell(1, 3)->text = L"Agonist";
    matrix->GetCell(1, 3)->attribute = 0x12;
    data->InsertColumn(16, 2);
    EXPECT_EQ(matrix->GetColumnCount(), 4u) << "only the matrix pane's request inserts";
    data->InsertColumn(8, 2);
    ASSERT_EQ(matrix->GetColumnCount(), 5u);
    ExpectCells(*matrix, {{0, 2, L"B", 0x10},
                          {1, 2, L"<Run 1 Label>", 0x92},
                          {0, 3, L"C", 0x10},
                          {1, 3, L"<Run 2 Label>", 0x92},
                          {0, 4, L"D", 0x10},
                          {1, 4, L"Agonist", 0x12}});
    EXPECT_EQ(matrix->columns[2].GetCount(), matrix->GetRowCount());
    matrix->DeleteColumn(2);
    ExpectCells(*matrix, {{0, 2, L"B", 0x10}, {1, 2, L"<Run 1 Label>", 0x92}, {1, 3, L"Agonist", 0x12}});
}

TEST_F(TableModel, LookupsOutsideTheMatrixAnswerTheSpareCell) {
    EXPECT_EQ(matrix->GetCell(5, 0)->text.wstr(), L"BADF00D");
    EXPECT_EQ(matrix->GetCell(-1, 1)->text.wstr(), L"BADF00D");
    EXPECT_EQ(matrix->GetCell(0, 3), &matrix->emptyCell);
    matrix->GetCell(9, 9)->text = L"x";
    EXPECT_EQ(matrix->GetCell(4, 2)->text.wstr(), L"") << "a write through such a lookup stays in the spare cell";
}

TEST_F(TableModel, StoredRowCountAnswersTheGridsTwoKindsOfRequest) {
    const std::pair<ULONG, ULONG> cases[] = {{0, 2}, {16, 2}, {8, 5}, {24, 5}};
    for (const auto& [flags, expected] : cases) {
        ULONG n = 0;
        EXPECT_EQ(matrix->GetStoredRowCount(flags, &n), S_OK);
        EXPECT_EQ(n, expected) << flags;
    }
    matrix->columns.Clear();
    ULONG n = 7;
    EXPECT_EQ(matrix->GetStoredRowCount(8, &n), S_FALSE);
    EXPECT_EQ(n, 0u);
    ULONG columns = 7;
    EXPECT_EQ(data->GetCount(8, &columns), S_FALSE);
}

TEST_F(TableModel, TheHostsCopyIsIndependentAndTheClassIdComesFromTheIdRegistry) {
    VelmoraTest::StartFramework();
    ITrazelDataChildData* copy = nullptr;
    ASSERT_EQ(matrix->Clone(0, 0, 0, 0, 0, 0, &copy), S_OK);
    matrix->GetCell(4, 1)->text = L"changed";
    EXPECT_EQ(static_cast<TableViewMatrix*>(copy)->GetCell(4, 1)->text.wstr(), L"<Enter Dose>");
    EXPECT_EQ(static_cast<TableViewMatrix*>(copy)->emptyCell.text.wstr(), L"BADF00D");
    copy->Release();
    DWORD id = 0;
    matrix->GetClassId(&id);
    EXPECT_EQ(id, DWORD(VelmoraTest::IndexOf(GUID_ChildDataClass)) << 16);
    IUnknown* rows = nullptr;
    EXPECT_EQ(matrix->QueryInterface(__uuidof(ITableStoredRowInfo), (void**)&rows), S_OK);
    rows->Release();
    EXPECT_EQ(matrix->QueryInterface(__uuidof(ITableDataManager), (void**)&rows), E_NOINTERFACE);
}

TEST_F(TableModel, SummaryCountsEnteredDosesAndResponses) {
    EXPECT_EQ(Summary(1, 0), L"Count");
    EXPECT_EQ(Summary(0, 0), L"");
    EXPECT_EQ(Summary(0, 1), L"A");
    EXPECT_EQ(Summary(0, 2), L"B");
    EXPECT_EQ(Summary(1, 1), L"0");
    EXPECT_EQ(Summary(1, 2), L"0");
    matrix->GetCell(4, 1)->attribute = 0x805;
    matrix->GetCell(4, 2)->hasResponse = 1;
    EXPECT_EQ(Summary(1, 1), L"1");
    EXPECT_EQ(Summary(1, 2), L"1");
    EXPECT_EQ(Summary(4, 1, 8), L"<Enter Dose>") << "a matrix request reads the cell itself";
    EXPECT_EQ(Summary(4, 1, 24), L"<Enter Dose>");
    ULONG attribute = 0;
    data->GetCellAttr(0, 0, 2, &attribute);
    EXPECT_EQ(attribute, 0x10u);
    data->GetCellAttr(0, 1, 2, &attribute);
    EXPECT_EQ(attribute, 1u);
    data->GetCellAttr(8, 1, 2, &attribute);
    EXPECT_EQ(attribute, 0x92u);
    EXPECT_EQ(Summary(0, 0, 8), L"");
    IQorString* s = nullptr;
    data->GetSourceName(0, &s);
    EXPECT_EQ(TextOf(s), L"Tirova");
    data->GetTitle(0, &s);
    EXPECT_EQ(TextOf(s), L"Tirova Table View");
}

// Responses are typed into their cells: the grid hears that a key or a double-click edits them, while the cells
// keep the attribute they are stored with.
TEST_F(TableModel, ResponseDataCellsAreEditedByKeysWhileTheirStoredAttributeStays) {
    matrix->AppendRow(); // rows 4, 5
    struct Case {
        int row, column;
        ULONG flags, attribute;
    } cases[] = {
        {4, 2, 8, 0x01 | TCA_EditList},
        {5, 2, 8, 0x01 | TCA_EditList},
        {4, 2, 24, 0x01 | TCA_EditList},
        {4, 2, 16, 0x01},
        {3, 2, 8, 0x9A},
        {1, 2, 8, 0x92},
        {4, 1, 8, 0x83},
        {4, 0, 8, 0x20},
        {6, 2, 8, 0x01}, // past the table
        {4, 3, 8, 0x01}, // past the columns
    };
    for (const Case& c : cases) {
        ULONG attribute = 0;
        ASSERT_EQ(data->GetCellAttr(c.flags, c.row, ULONG(c.column), &attribute), S_OK);
        EXPECT_EQ(attribute, c.attribute) << c.row << "," << c.column << " flags " << c.flags;
    }
    EXPECT_EQ(matrix->GetCell(4, 2)->attribute, 0x01u);
    EXPECT_EQ(matrix->GetCell(5, 2)->attribute, 0x01u);
}

TEST_F(TableModel, ContextListsOfferInsertAndDeleteWhereTheyApply) {
    matrix->AppendRow(); // rows 4, 5
    struct Case {
        int row, column;
        ULONG count;
        HRESULT hr;
    } cases[] = {
        {0, 0, 0, S_OK}, {0, 1, 0, S_OK}, {2, 0, 0, S_OK},   {0, 2, 1, S_OK}, // column 2 is the last column
        {4, 0, 2, S_OK}, {5, 0, 1, S_OK}, {4, 2, 0, E_FAIL},                  // the last row offers only Insert Row
    };
    for (const Case& c : cases) {
        ULONG n = 99;
        EXPECT_EQ(data->GetListKind(8, c.row, ULONG(c.column), &n), c.hr) << c.row << "," << c.column;
        EXPECT_EQ(n, c.count) << c.row << "," << c.column;
    }
    data->AppendColumn();
    ULONG n = 0;
    data->GetListKind(8, 0, 2, &n);
    EXPECT_EQ(n, 2u);
    IQorString* s = nullptr;
    EXPECT_EQ(data->GetListItem(8, 0, 2, 1, &s), S_OK);
    EXPECT_EQ(TextOf(s), L"Delete Column");
    EXPECT_EQ(data->GetListItem(8, 4, 0, 0, &s), S_OK);
    EXPECT_EQ(TextOf(s), L"Insert Row");
    EXPECT_EQ(data->GetListItem(8, 4, 2, 0, &s), E_FAIL);
    EXPECT_EQ(TextOf(s), L"");
}

// ---- The Table View stream ----------------------------------------------------------------------------------------

namespace {

// A binary output stream into memory: the stream header, then what the test writes.
struct MemoryOut {
    std::stringbuf buffer;
    Qor::BinOStream out{&buffer};
    std::string Bytes() { return buffer.str(); }
};

struct MemoryIn {
    explicit MemoryIn(const std::string& bytes) : buffer(bytes) {}
    std::stringbuf buffer;
    Qor::BinIStream in{&buffer};
};

// The code a load of the table stream is refused with, or S_OK when it is not.
HRESULT LoadRefusal(TableViewData& data, Qor::BinIStream& in) {
    try {
        data.LoadTableData(in, false, 4, false);
    } catch (const XQor& e) {
        return e.GetHResult();
    }
    return S_OK;
}

// One cell record of a table version, written field by field in the stored order.
void WriteRecord(Qor::BinOStream& out, unsigned version, const wchar_t* text, DWORD attribute, bool response,
                 double result) {
    out.WriteString(Qor::String(L"dose"));
    out.WriteDouble(7.0);
    out.WriteUInt32(1);
    for (int i = 0; i < 6; ++i)
        out.WriteUInt32(unsigned(i));
    out.WriteString(Qor::String(text));
    out.WriteDouble(result);
    out.WriteUInt32(attribute);
    out.WriteUInt32(1);
    out.WriteUInt32(response ? 1 : 0);
    if (version == 2) {
        out.WriteDouble(3.0);
        out.WriteUInt32(1);
        out.WriteDouble(4.0);
    } else if (version >= 3) {
        for (double set : {1.0, 0.51}) {
            out.WriteUInt32(1);
            out.WriteDouble(2.5);
            out.WriteDouble(0.25);
            out.WriteDouble(set);
        }
    }
}

// A stored table (version 4) of a row-label column and a dose column of `rows` cells each; dose(out, row) writes
// the dose cells.
std::string LabelsAndDoses(int rows, const std::function<void(Qor::BinOStream&, int)>& dose) {
    MemoryOut m;
    m.out.WriteUInt32(4);
    m.out.WriteUInt32(2);
    m.out.WriteUInt32(unsigned(rows));
    for (int r = 0; r < rows; ++r)
        WriteRecord(m.out, 4, L"", 0x20, false, 0.0);
    for (int r = 0; r < rows; ++r)
        dose(m.out, r);
    m.out.WriteUInt32(123456);
    return m.Bytes();
}

} // namespace

TEST_F(TableModel, ANewTableIsStoredAsItsCountsFifteenRecordsAndTheEndMarker) {
    MemoryOut m;
    ASSERT_EQ(data->SaveTableData(m.out, false), S_OK);
    const std::string bytes = m.Bytes();
    std::vector<BYTE> b(bytes.begin(), bytes.end());
    EXPECT_EQ(CoreTest::WordAt(b, 4), 4u);
    EXPECT_EQ(CoreTest::WordAt(b, 8), 3u);
    EXPECT_EQ(CoreTest::WordAt(b, 12), 5u);
    // A reset record with empty texts takes 140 bytes; each text character adds two.
    const size_t texts = (1 + 4) /* "A" "Dose" */ + 12 /* "<Enter Dose>" */ + 1 + 13 /* "B" "<Run 1 Label>" */ +
                         2 /* "-1" */ + 1 /* "1" */;
    EXPECT_EQ(b.size(), 4 + 12 + 15 * 140 + 2 * texts + 4);
    EXPECT_EQ(CoreTest::WordAt(b, b.size() - 4), 123456u);
    // The first record: empty dose text, value 0, channel -1, three positions record first.
    EXPECT_EQ(CoreTest::WordAt(b, 16 + 14 + 8), 0xFFFFFFFFu);
}

TEST_F(TableModel, ReducedSaveKeepsHeadersDosesAndLabelsOnly) {
    matrix->AppendRow();
    TableViewElem& response = *matrix->GetCell(4, 2);
    response.text = L"12.5";
    response.hasResponse = 1;
    response.result = 12.5;
    matrix->GetCell(4, 1)->text = L"0.5";
    matrix->GetCell(4, 1)->attribute = 0x805;
    matrix->GetCell(1, 2)->text = L"Agonist";
    MemoryOut m;
    data->SaveTableData(m.out, true);
    TableViewMatrix* loaded = new TableViewMatrix(nullptr);
    loaded->AddRef();
    TableViewData model(loaded);
    MemoryIn in(m.Bytes());
    ASSERT_EQ(model.LoadTableData(in.in, false, 4, false), S_OK);
    EXPECT_EQ(loaded->GetCell(4, 2)->text.wstr(), L"");
    EXPECT_FALSE(loaded->GetCell(4, 2)->hasResponse);
    EXPECT_EQ(loaded->GetCell(4, 1)->text.wstr(), L"0.5");
    EXPECT_EQ(loaded->GetCell(1, 2)->text.wstr(), L"Agonist");
    loaded->Release();
}

TEST_F(TableModel, AResponseShowsItsResultWhateverTextWasStoredForIt) {
    // Stored texts shorter, longer and equal to the shown one, empty, and a text no longer in the result's form.
    struct Case {
        const wchar_t* stored;
        double result;
        int figures;
        bool scientific;
        const wchar_t* shown;
    } const cases[] = {
        {L"", 12.34567, 3, false, L"12.3"},
        {L"1", 12.34567, 6, false, L"12.3457"},
        {L"12.3", 12.34567, 3, false, L"12.3"},
        {L"a much longer text than any number", -0.000123456, 4, true, L"-1.235e-004"},
        {L"0.5", 0.5, 20, false, L"0.5"},
        {L"x", 1.0 / 3, 30, false, L"0.333333333333333314829616256247"},
    };
    for (const Case& c : cases) {
        MemoryOut m;
        m.out.WriteUInt32(4);
        m.out.WriteUInt32(1);
        m.out.WriteUInt32(2);
        WriteRecord(m.out, 4, L"a", 0x20, false, 0.0);
        WriteRecord(m.out, 4, c.stored, 0x01, true, c.result);
        m.out.WriteUInt32(123456);
        MemoryIn in(m.Bytes());
        ASSERT_EQ(data->LoadTableData(in.in, false, c.figures, c.scientific), S_OK) << c.stored;
        EXPECT_EQ(matrix->GetCell(1, 0)->text.wstr(), c.shown) << c.stored;
        EXPECT_EQ(matrix->GetCell(0, 0)->text.wstr(), L"a");
    }
}

TEST_F(TableModel, OlderTableVersionsLoadWithTheirOwnRecords) {
    for (unsigned version : {1u, 2u, 3u, 4u}) {
        MemoryOut m;
        m.out.WriteUInt32(version);
        m.out.WriteUInt32(1);
        m.out.WriteUInt32(2);
        WriteRecord(m.out, version, L"a", 0x20, false, 0.0);
        WriteRecord(m.out, version, L"12.34567", 0x01, true, 12.34567);
        m.out.WriteUInt32(123456);
        MemoryIn in(m.Bytes());
        ASSERT_EQ(data->LoadTableData(in.in, false, 3, false), S_OK) << version;
        ASSERT_EQ(matrix->GetColumnCount(), 1u);
        ASSERT_EQ(matrix->GetRowCount(), 2u);
        const TableViewElem& cell = *matrix->GetCell(1, 0);
        EXPECT_EQ(cell.windowStart, RecordPosition(1, 0)) << "positions are stored record first";
        EXPECT_EQ(cell.doseMark, RecordPosition(5, 4));
        EXPECT_EQ(cell.text.wstr(), L"12.3") << "a response is shown again at the current figures";
        EXPECT_TRUE(cell.marked);
        if (version >= 3) {
            EXPECT_EQ(cell.doseBaseline.level, 2.5);
            EXPECT_TRUE(cell.explicitBaseline.set) << "0.51 reads as set";
        } else {
            EXPECT_TRUE(cell.doseBaseline.set);
            EXPECT_EQ(cell.doseBaseline.level, 0.0) << "records before version 3 keep the reset baselines";
        }
    }
}

TEST_F(TableModel, StoredDosesAreReadInTheUsersNotationAndPlaceholdersKeepTheirValue) {
    ASSERT_TRUE(Win32Test::SetUserLocale(L"de-DE"));
    LocaleInfo::Rebuild();
    MemoryIn in(LabelsAndDoses(6, [](Qor::BinOStream& out, int r) {
        WriteRecord(out, 4, r == 4 ? L"2,5" : L"3,5", r == 4 ? 0x805 : 0x83, false, 0.0);
    }));
    EXPECT_EQ(data->LoadTableData(in.in, false, 4, false), S_OK);
    EXPECT_EQ(matrix->GetCell(4, 1)->value, 2.5);
    EXPECT_EQ(matrix->GetCell(5, 1)->value, 7.0) << "a placeholder dose keeps its stored value";
    Win32Test::ResetLocale();
    LocaleInfo::Rebuild();
}

TEST_F(TableModel, DamagedTableStreamsAreRefused) {
    {
        MemoryOut m;
        m.out.WriteUInt32(5);
        MemoryIn in(m.Bytes());
        EXPECT_EQ(LoadRefusal(*data, in.in), QOR_E_NEWER_VERSION) << "a newer version loads";
    }
    {
        // Counts that promise far more records than the stream holds are refused before anything is built.
        MemoryOut m;
        m.out.WriteUInt32(4);
        m.out.WriteUInt32(60000);
        m.out.WriteUInt32(60000);
        WriteRecord(m.out, 4, L"", 1, false, 0.0);
        MemoryIn in(m.Bytes());
        EXPECT_EQ(LoadRefusal(*data, in.in), QOR_E_CORRUPT_DATA) << "hostile counts load";
    }
    {
        MemoryOut m;
        m.out.WriteUInt32(4);
        m.out.WriteUInt32(1);
        m.out.WriteUInt32(1);
        WriteRecord(m.out, 4, L"kept", 1, false, 0.0);
        m.out.WriteUInt32(654321);
        MemoryIn in(m.Bytes());
        EXPECT_EQ(data->LoadTableData(in.in, false, 4, false), E_FAIL) << "a wrong end marker";
        EXPECT_EQ(matrix->GetCell(0, 0)->text.wstr(), L"kept") << "the cells read so far stay";
    }
}

TEST_F(TableModel, ColumnsWithoutRowsAreRefusedBeforeAnyIsBuilt) {
    // Columns without rows cost no bytes: their count alone must not make the load build them one by one.
    MemoryOut m;
    m.out.WriteUInt32(0);
    m.out.WriteUInt32(0x3FE00000);
    m.out.WriteUInt32(0);
    m.out.WriteUInt32(123456);
    MemoryIn in(m.Bytes());
    EXPECT_EQ(LoadRefusal(*data, in.in), QOR_E_CORRUPT_DATA) << "a billion empty columns load";
}

TEST_F(TableModel, ADoseCellWithAResponseTakesItsValueFromTheTextItShows) {
    // A damaged dose cell that claims a response is shown with that result: its dose must be the number shown,
    // or every save and load would change it again.
    MemoryIn in(LabelsAndDoses(
        5, [](Qor::BinOStream& out, int r) { WriteRecord(out, 4, L"7", r == 4 ? 0x805 : 0x10, r == 4, 2.5); }));
    ASSERT_EQ(data->LoadTableData(in.in, false, 4, false), S_OK);
    EXPECT_EQ(matrix->GetCell(4, 1)->text.wstr(), L"2.5");
    EXPECT_EQ(matrix->GetCell(4, 1)->value, 2.5);

    MemoryOut again;
    ASSERT_EQ(data->SaveTableData(again.out, false), S_OK);
    MemoryIn reread(again.Bytes());
    ASSERT_EQ(data->LoadTableData(reread.in, false, 4, false), S_OK);
    EXPECT_EQ(matrix->GetCell(4, 1)->value, 2.5);
}

namespace {

// A cell record written field by field in the stored order, from the cell itself.
void WriteCellFieldByField(Qor::BinOStream& out, const TableViewElem& cell) {
    out.WriteString(cell.doseText);
    out.WriteDouble(cell.value);
    out.WriteUInt32(unsigned(cell.channel));
    for (const RecordPosition& p : {cell.windowStart, cell.windowEnd, cell.doseMark}) {
        out.WriteUInt32(unsigned(p.record));
        out.WriteUInt32(unsigned(p.sample));
    }
    out.WriteString(cell.text);
    out.WriteDouble(cell.result);
    out.WriteUInt32(cell.attribute);
    out.WriteUInt32(cell.marked ? 1 : 0);
    out.WriteUInt32(cell.hasResponse ? 1 : 0);
    for (const BaselineLine& line : {cell.doseBaseline, cell.explicitBaseline}) {
        out.WriteUInt32(1);
        out.WriteDouble(line.level);
        out.WriteDouble(line.slope);
        out.WriteDouble(line.set ? 1.0 : 0.0);
    }
}

// Every field of a cell, for comparing two loads.
std::wstring CellFields(const TableViewElem& c) {
    std::wostringstream s;
    s << c.doseText.wstr() << L'|' << c.value << L'|' << c.channel << L'|' << c.windowStart.record << L','
      << c.windowStart.sample << L'|' << c.windowEnd.record << L',' << c.windowEnd.sample << L'|' << c.doseMark.record
      << L',' << c.doseMark.sample << L'|' << c.text.wstr() << L'|' << c.result << L'|' << c.attribute << L'|'
      << int(c.marked) << int(c.hasResponse) << L'|' << int(c.doseBaseline.set) << c.doseBaseline.level << L','
      << c.doseBaseline.slope << L'|' << int(c.explicitBaseline.set) << c.explicitBaseline.level << L','
      << c.explicitBaseline.slope;
    return s.str();
}

} // namespace

// The document's streams hand the table their buffer, from which a record's fixed fields are written and read in
// one copy, except where a record crosses the end of the buffer; any other stream goes field by field. Records of
// every length, at every offset from the buffer's ends: the same bytes, and the same cells read back either way.
TEST_F(TableModel, RecordsReadAndWriteTheSameThroughTheStorageBufferAsFieldByField) {
    const unsigned columns = 5, rows = 60;
    while (matrix->GetColumnCount() < columns)
        data->AppendColumn();
    while (matrix->GetRowCount() < rows)
        matrix->AppendRow();
    for (unsigned c = 0; c < columns; ++c)
        for (unsigned r = 0; r < rows; ++r) {
            TableViewElem& cell = *matrix->GetCell(int(r), int(c));
            const unsigned k = c * rows + r;
            cell.doseText = Qor::String(std::wstring(k % 7, L'd'));
            cell.value = 0.25 * k - 3;
            cell.channel = LONG(k % 5) - 1;
            cell.windowStart = RecordPosition(LONG(1000 + k), LONG(k % 3));
            cell.windowEnd = RecordPosition(LONG(2000 + k), LONG(k % 4));
            cell.doseMark = RecordPosition(-LONG(k), LONG(7));
            cell.text = Qor::String(std::wstring(k % 23, wchar_t(L'a' + k % 26)));
            // Results that replace the stored text, a 0.0 and a response without result that keep it.
            cell.result = k % 4 == 0 ? 0.0 : 1.0 / (k + 1);
            cell.hasResponse = k % 3 != 0;
            cell.marked = k % 2;
            cell.attribute = r < 4 ? 0x10 + k % 3 : 0x81 + k % 2;
            cell.doseBaseline = {BYTE(k % 2), 0.5 * k, -0.125 * k};
            cell.explicitBaseline = {BYTE((k + 1) % 2), -1.0 * k, 0.0625};
        }

    MemoryOut fieldByField;
    fieldByField.out.WriteUInt32(TableViewData::kStreamVersion);
    fieldByField.out.WriteUInt32(columns);
    fieldByField.out.WriteUInt32(rows);
    for (unsigned c = 0; c < columns; ++c)
        for (unsigned r = 0; r < rows; ++r)
            WriteCellFieldByField(fieldByField.out, *matrix->GetCell(int(r), int(c)));
    fieldByField.out.WriteUInt32(TableViewData::kEndMarker);
    const std::string expected = fieldByField.Bytes();

    MemoryOut plain;
    ASSERT_EQ(data->SaveTableData(plain.out, false), S_OK);
    EXPECT_EQ(plain.Bytes(), expected);

    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    {
        StorageBinOStreamLite out(stream, 0);
        ASSERT_EQ(data->SaveTableData(out, false), S_OK);
        ASSERT_EQ(out.Close(), S_OK);
    }
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    std::string stored(size_t(stat.cbSize.QuadPart), '\0');
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    stream->Read(stored.data(), ULONG(stored.size()), &got);
    EXPECT_EQ(stored, expected);

    MemoryIn in(expected);
    ASSERT_EQ(data->LoadTableData(in.in, false, 4, false), S_OK);
    std::vector<std::wstring> readFieldByField;
    for (unsigned c = 0; c < columns; ++c)
        for (unsigned r = 0; r < rows; ++r)
            readFieldByField.push_back(CellFields(*matrix->GetCell(int(r), int(c))));

    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    {
        StorageBinIStreamLite storage(stream);
        ASSERT_EQ(data->LoadTableData(storage, false, 4, false), S_OK);
    }
    stream->Release();
    for (unsigned c = 0, i = 0; c < columns; ++c)
        for (unsigned r = 0; r < rows; ++r, ++i) {
            const TableViewElem& cell = *matrix->GetCell(int(r), int(c));
            ASSERT_EQ(CellFields(cell), readFieldByField[i]) << "row " << r << ", column " << c;
            const unsigned k = c * rows + r;
            if (cell.hasResponse && cell.result != 0.0) {
                EXPECT_EQ(cell.text, DoubleToText(cell.result, 4, false));
            } else {
                EXPECT_EQ(cell.text.wstr(), std::wstring(k % 23, wchar_t(L'a' + k % 26)));
            }
        }
}
