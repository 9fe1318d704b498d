// The table-view manager: its column layout and the stream that keeps it, the forwarding between grids and
// client, and the operations that need a window.
#include <sstream>

#include "base/bin_stream.h"
#include "base/xqor.h"
#include "table_fixture.h"

namespace TableViewTest {
namespace {

std::vector<ULONG> SavedLayout(ITableViewManager* m) {
    std::stringbuf buffer;
    {
        Qor::BinOStream out(&buffer, false);
        EXPECT_EQ(m->SaveLayout(0, &out), S_OK);
    }
    const std::string bytes = buffer.str();
    std::vector<ULONG> values(bytes.size() / 4);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = ULONG(BYTE(bytes[4 * i])) | ULONG(BYTE(bytes[4 * i + 1])) << 8 |
                    ULONG(BYTE(bytes[4 * i + 2])) << 16 | ULONG(BYTE(bytes[4 * i + 3])) << 24;
    return values;
}

std::string Bytes(const std::vector<ULONG>& values) {
    std::string bytes;
    for (ULONG v : values)
        for (int i = 0; i < 4; ++i)
            bytes += char((v >> (8 * i)) & 0xFF);
    return bytes;
}

HRESULT LoadLayout(ITableViewManager* m, const std::vector<ULONG>& values) {
    std::stringbuf buffer(Bytes(values));
    Qor::BinIStream in(&buffer, false);
    return m->LoadLayout(0, &in);
}

class Manager : public TableViewFixture {
protected:
    void SetUp() override {
        TableViewFixture::SetUp();
        table.main = NumberedTable(5, 3);
    }
};

TEST_F(Manager, SavesVersionOrderStoredWidthsAndTrailer) {
    Show(0x101);
    EXPECT_EQ(SavedLayout(manager), (std::vector<ULONG>{2, 3, 0, 1, 2, 100, 100, 100, 1337}));
}

TEST_F(Manager, WidthsAreStoredTenWiderThanShown) {
    Show(0x101);
    ASSERT_EQ(manager->SetColumnWidth(0, 2, 120), S_OK);
    ULONG width = 0;
    EXPECT_EQ(manager->GetColumnWidth(0, 2, &width), S_OK);
    EXPECT_EQ(width, 120u);
    EXPECT_EQ(SavedLayout(manager), (std::vector<ULONG>{2, 3, 0, 1, 2, 100, 100, 130, 1337}));
    EXPECT_EQ(manager->GetColumnWidth(0, 3, &width), E_FAIL);
    EXPECT_EQ(width, 100u);
    EXPECT_EQ(manager->SetColumnWidth(0, 3, 50), E_FAIL);
}

TEST_F(Manager, MovingAColumnKeepsEachWidthWithItsClientColumn) {
    table.main = NumberedTable(5, 4);
    Show(0x101);
    ASSERT_EQ(manager->SetColumnWidth(0, 2, 70), S_OK); // client column 2
    ASSERT_EQ(manager->MoveColumn(0, 2, 0), S_OK);
    EXPECT_EQ(manager->columnOrder, (std::vector<ULONG>{2, 0, 1, 3}));
    EXPECT_EQ(manager->columnWidths, (std::vector<ULONG>{100, 100, 80, 100}));
    ULONG width = 0;
    manager->GetColumnWidth(0, 0, &width);
    EXPECT_EQ(width, 70u);
    EXPECT_EQ(manager->MoveColumn(0, 4, 0), E_FAIL);
}

TEST_F(Manager, GridReadsClientColumnsThroughTheOrder) {
    table.main = NumberedTable(5, 4);
    Show(0x110);
    ASSERT_EQ(manager->MoveColumn(0, 3, 1), S_OK);
    ASSERT_EQ(manager->Refresh(0), S_OK);
    EXPECT_EQ(Main()->pane->Column(0)->title.wstr(), L"T3");
    Qor::String text;
    manager->GetCellText(8, 2, 1, Qor::IQorStringOutArg(text));
    EXPECT_EQ(text.wstr(), L"r2c3");

    // The client hears of grid position 1 as its column 3.
    ClickCell(Main(), 2, 1);
    ASSERT_FALSE(actions.Of("selection").empty());
    EXPECT_EQ(actions.Of("selection").back().spans[0].column, 3u);
    ASSERT_FALSE(actions.Of("begin").empty());
    EXPECT_EQ(actions.Of("begin").back().column, 3u);
    EXPECT_EQ(manager->SetCurrentCell(0, 2, 3), S_OK);
    EXPECT_EQ(manager->SetCurrentCell(0, 2, 9), S_OK); // not in the order: nothing happens
}

TEST_F(Manager, ATableWithOnlyItsLabelColumnReachesNoClient) {
    table.main = CellGrid(4, std::vector<Cell>(1, Cell{L"label", 0x10}));
    Show(0x101);
    Qor::String text(L"x");
    ULONG attr = 0;
    EXPECT_EQ(manager->GetCellText(8, 1, 0, Qor::IQorStringOutArg(text)), S_OK);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(manager->GetCellAttr(8, 1, 0, &attr), S_OK);
    EXPECT_EQ(attr, 0x1u);
    ULONG width = 0;
    EXPECT_EQ(manager->GetColumnWidth(0, 0, &width), S_OK);
    EXPECT_EQ(width, 100u);
    EXPECT_EQ(manager->SetColumnWidth(0, 0, 33), S_OK);
    EXPECT_EQ(manager->columnWidths, (std::vector<ULONG>{100}));
    actions.calls.clear();
    ClickCell(Main(), 1, 1);
    Win32Test::PressKey(VK_DOWN);
    EXPECT_TRUE(actions.calls.empty());
    // One empty placeholder column as wide as the default.
    ASSERT_EQ(Main()->ColumnCount(), 1);
    EXPECT_EQ(Main()->pane->Column(0)->width, 100);
}

TEST_F(Manager, ACountOfZeroStillGivesOnePlaceholderColumn) {
    table.main = CellGrid(3, std::vector<Cell>{});
    Show(0x101);
    EXPECT_EQ(Main()->ColumnCount(), 1);
    EXPECT_TRUE(View()->mainRenderer->columnEntries.empty());
}

struct LayoutCase {
    const char* name;
    std::vector<ULONG> stream;
    HRESULT result;
    std::vector<ULONG> order; // after loading
    std::vector<ULONG> widths;
};

class LayoutLoad : public Manager, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutLoad, ChecksTheStreamBeforeAnyUse) {
    const LayoutCase& c = GetParam();
    EXPECT_EQ(LoadLayout(manager, c.stream), c.result);
    EXPECT_EQ(manager->columnOrder, c.order);
    EXPECT_EQ(manager->columnWidths, c.widths);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutLoad,
    ::testing::Values(
        LayoutCase{"Good", {2, 3, 2, 0, 1, 110, 120, 130, 1337}, S_OK, {2, 0, 1}, {110, 120, 130}},
        LayoutCase{
            "WrongTrailerKeepsWhatWasRead", {2, 3, 2, 0, 1, 110, 120, 130, 7}, E_FAIL, {2, 0, 1}, {110, 120, 130}},
        LayoutCase{"VersionOneHasNoWidths", {1, 3, 1, 2, 0, 1337}, S_OK, {1, 2, 0}, {}},
        LayoutCase{"NotAPermutation", {2, 3, 0, 0xFFFFFFFF, 1, 110, 120, 130, 1337}, E_FAIL, {}, {}},
        LayoutCase{"ARepeatedColumn", {2, 3, 1, 1, 0, 110, 120, 130, 1337}, E_FAIL, {}, {}},
        LayoutCase{"CutShort", {2, 3, 0, 1}, E_FAIL, {}, {}},
        LayoutCase{"HugeCountWithFewBytes", {2, 0x7FFFFFFF, 0, 1}, E_FAIL, {}, {}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST_F(Manager, ALayoutOfANewerVersionFailsTheLoad) {
    try {
        LoadLayout(manager, {3, 0, 1337});
        FAIL() << "no exception";
    } catch (const XQor& e) {
        EXPECT_EQ(e.GetHResult(), HRESULT(0xA0048205));
    }
}

TEST_F(Manager, ALoadedLayoutOfAnotherColumnCountIsResetByTheNextRefreshOrCreate) {
    Show(0x101);
    ASSERT_EQ(LoadLayout(manager, {2, 5, 4, 3, 2, 1, 0, 10, 20, 30, 40, 50, 1337}), S_OK);
    ASSERT_EQ(manager->Refresh(0), S_OK);
    EXPECT_EQ(manager->columnOrder, (std::vector<ULONG>{0, 1, 2}));
    EXPECT_EQ(manager->columnWidths, (std::vector<ULONG>{100, 100, 100}));

    ASSERT_EQ(LoadLayout(manager, {2, 2, 1, 0, 10, 20, 1337}), S_OK);
    Show(0x101); // CreateView again
    EXPECT_EQ(manager->columnOrder, (std::vector<ULONG>{0, 1, 2}));
}

TEST_F(Manager, AResetLayoutAfterAnInvalidOneUsesTheClientsColumns) {
    Show(0x101);
    EXPECT_EQ(LoadLayout(manager, {2, 3, 0, 7, 1, 110, 120, 130, 1337}), E_FAIL);
    EXPECT_EQ(manager->columnOrder, (std::vector<ULONG>{0, 1, 2}));
    EXPECT_EQ(manager->columnWidths, (std::vector<ULONG>{100, 100, 100}));
}

TEST_F(Manager, DraggedWidthsSurviveSaveAndLoadByteForByte) {
    Show(0x101);
    // Drag the right edge of the first grid column 30 pixels to the right.
    TVF_Grid::GridTitleBar* bar = Main()->titleBar;
    const int edge = Main()->pane->Column(0)->Right();
    POINT from{edge, 5};
    ::ClientToScreen(bar->GetHandle(), &from);
    Win32Test::MoveMouse(from);
    Win32Test::MouseDown();
    Win32Test::MoveMouse(POINT{from.x + 30, from.y});
    Win32Test::MouseUp();
    EXPECT_EQ(manager->columnWidths[1], 130u);
    const std::vector<ULONG> saved = SavedLayout(manager);

    TVF_TableViewMgr* other = new TVF_TableViewMgr;
    other->AddRef();
    EXPECT_EQ(LoadLayout(other, saved), S_OK);
    EXPECT_EQ(SavedLayout(other), saved);
    other->Release();
}

TEST_F(Manager, OperationsThatNeedAWindowFailWithoutOne) {
    EXPECT_EQ(manager->Refresh(0), E_FAIL);
    EXPECT_EQ(manager->MoveView(0, 0, 0, 10, 10, 10, 100, 10), E_FAIL);
    EXPECT_EQ(manager->SetCurrentCell(0, 1, 1), E_FAIL);
    EXPECT_EQ(manager->SelectRows(0, 1, 2), E_FAIL);
    EXPECT_EQ(manager->SelectCell(0, 1, 1, 2), E_FAIL);
    EXPECT_EQ(manager->SetStyle(0x101), E_FAIL);
    EXPECT_EQ(manager->AddToDataPad(0), E_FAIL);
    EXPECT_EQ(manager->ScrollToRow(0, 1), E_FAIL);
    EXPECT_EQ(manager->SetShowLatestRow(0, VARIANT_TRUE), E_FAIL);
    EXPECT_EQ(manager->ExportCsv(0, nullptr), E_FAIL);
    EXPECT_EQ(manager->DestroyView(0), S_OK);
    EXPECT_EQ(manager->Reserved(1, 2, 3, 4), E_NOTIMPL);
    EXPECT_EQ(manager->CreateView(0x101, nullptr, frameObject, nullptr, &table, &table, &actions, &table), E_FAIL);
    EXPECT_EQ(manager->CreateView(0x101, frame->GetHandle(), frameObject, nullptr, nullptr, &table, &actions, &table),
              E_FAIL);
    EXPECT_EQ(manager->CreateView(0x101, frame->GetHandle(), frameObject, nullptr, &table, nullptr, &actions, &table),
              E_FAIL);
    EXPECT_EQ(manager->view, nullptr);
}

TEST_F(Manager, AnswersItsFourFacesAndNothingElse) {
    struct Face {
        IID iid;
        void* expected;
    };
    const Face faces[] = {
        {IID_IUnknown, static_cast<ITableViewManager*>(manager)},
        {__uuidof(ITableViewManager), static_cast<ITableViewManager*>(manager)},
        {__uuidof(ITableViewMgrInternal), static_cast<ITableViewMgrInternal*>(manager)},
        {__uuidof(ITableUserActionHandler), static_cast<ITableUserActionHandler*>(manager)},
        {__uuidof(ITableDataManager), static_cast<ITableDataManager*>(manager)},
    };
    for (const Face& f : faces) {
        void* out = nullptr;
        EXPECT_EQ(manager->QueryInterface(f.iid, &out), S_OK);
        EXPECT_EQ(out, f.expected);
        static_cast<IUnknown*>(out)->Release();
    }
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(manager->QueryInterface(__uuidof(IListGenerator), &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST_F(Manager, ScrollToRowDoesNothingWhileTheLatestRowIsShown) {
    table.main = NumberedTable(200, 3);
    Show(0x101);
    ASSERT_EQ(manager->ScrollToRow(0, 50), S_OK);
    EXPECT_EQ(Main()->TopRow(), 49);
    ASSERT_EQ(manager->SetShowLatestRow(0, VARIANT_TRUE), S_OK);
    EXPECT_TRUE(Main()->showLatestRow);
    ASSERT_EQ(manager->ScrollToRow(0, 120), S_OK);
    EXPECT_EQ(Main()->TopRow(), 49);
    ASSERT_EQ(manager->SetShowLatestRow(0, VARIANT_FALSE), S_OK);
    ASSERT_EQ(manager->ScrollToRow(0, -1), S_OK);
    // The last page, the last data row at the bottom.
    EXPECT_EQ(Main()->TopRow() + Main()->VisibleRows(), Main()->RowCount());
}

TEST_F(Manager, SelectRowsSelectsWholeRowsAndBringsThemIntoView) {
    table.main = NumberedTable(200, 3);
    Show(0x101);
    ASSERT_EQ(manager->SelectRows(0, 40, 43), S_OK);
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{40, 43, 1, 3}));
    EXPECT_EQ(Main()->TopRow(), 39);
    ASSERT_EQ(manager->SelectRows(0, -1, 43), S_OK);
    EXPECT_FALSE(Main()->selection->HasSelection());
    ASSERT_EQ(manager->SelectCell(0, 2, 120, 121), S_OK);
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{120, 121, 2, 3}));
    EXPECT_TRUE(Main()->IsRowVisible(TVF_Grid::GridPos{121, 1}));
    EXPECT_EQ(manager->SelectCell(0, 2, 5, 5), S_OK);
    EXPECT_FALSE(Main()->selection->HasSelection());
}

} // namespace
} // namespace TableViewTest
