// The grid's selection as clicks, drags, Shift and Ctrl make it, in the cell pane, the row numbers and the
// column titles, and what the client hears of it.
#include "table_fixture.h"

namespace TableViewTest {
namespace {

using TVF_Grid::GridPos;
using TVF_Grid::GridRanges;

class Selection : public TableViewFixture {
protected:
    void SetUp() override {
        TableViewFixture::SetUp();
        table.main = NumberedTable(12, 5);
        for (auto& row : table.main)
            for (auto& cell : row)
                cell.attr &= ~ULONG(TCA_EditText); // clicks here select; editing has its own tests
    }
    POINT ScreenPointOf(TVF_Grid::GridControl* grid, int row, int column) const {
        POINT p = CellPoint(grid, row, column);
        ::ClientToScreen(PaneOf(grid), &p);
        return p;
    }
    POINT RowNumberPoint(int row) const {
        POINT p{10, (row - 1) * 16 + 8};
        ::ClientToScreen(Main()->rowNumbers->GetHandle(), &p);
        return p;
    }
    POINT TitlePoint(int column) const {
        const TVF_Grid::GridColumn* c = Main()->pane->Column(column - 1);
        POINT p{c->x + c->width / 2, 5};
        ::ClientToScreen(Main()->titleBar->GetHandle(), &p);
        return p;
    }
    void ClickAt(POINT screen) {
        Win32Test::MoveMouse(screen);
        Win32Test::MouseDown();
        Win32Test::MouseUp();
    }
};

TEST_F(Selection, APressSelectsTheCellAndTheReleaseReportsAClick) {
    Show(0x100);
    Win32Test::MoveMouse(ScreenPointOf(Main(), 3, 2));
    Win32Test::MouseDown();
    ASSERT_EQ(actions.calls.size(), 1u);
    EXPECT_EQ(actions.calls[0].op, "selection");
    EXPECT_EQ(actions.calls[0].flags, 0x8u | 0x1u);
    ASSERT_EQ(actions.calls[0].spans.size(), 1u);
    EXPECT_EQ(actions.calls[0].spans[0].column, 2u);
    EXPECT_EQ(actions.calls[0].spans[0].firstRow, 3);
    EXPECT_EQ(actions.calls[0].spans[0].endRow, 4);
    // A drag within the cell and the release on it.
    POINT p = ScreenPointOf(Main(), 3, 2);
    Win32Test::MoveMouse(POINT{p.x + 3, p.y + 2});
    Win32Test::MouseUp();
    ASSERT_EQ(actions.calls.size(), 2u);
    EXPECT_EQ(actions.calls[1].op, "begin");
    EXPECT_EQ(actions.calls[1].flags, 0x8u | 0x1u);
    EXPECT_EQ(actions.calls[1].row, 3);
    EXPECT_EQ(actions.calls[1].column, 2u);
}

TEST_F(Selection, DoubleAndRightClicksReportTheirKinds) {
    Show(0x100);
    POINT p = CellPoint(Main(), 2, 1);
    Win32Test::DoubleClick(PaneOf(Main()), p.x, p.y);
    std::vector<ULONG> kinds;
    for (const ActionCall& c : actions.Of("begin"))
        kinds.push_back(c.flags & 0x7);
    EXPECT_EQ(kinds, (std::vector<ULONG>{1, 2, 1})); // down-up, then the double click, then its up
    actions.calls.clear();
    table.lists[{2, 1}] = {L"First", L"Second"};
    Win32Test::QueueMenuChoice(2);
    Win32Test::Click(PaneOf(Main()), p.x, p.y, Win32Test::Button::Right);
    ASSERT_FALSE(actions.Of("begin").empty());
    EXPECT_EQ(actions.Of("begin").back().flags & 0x7, 0x4u);
    ASSERT_EQ(actions.Of("list").size(), 1u);
    EXPECT_EQ(actions.Of("list")[0].kind, 2u);
    EXPECT_EQ(actions.Of("list")[0].index, 1u);
    ASSERT_FALSE(Win32Test::PromptLog().empty());
    const auto& menu = Win32Test::PromptLog().back();
    ASSERT_EQ(menu.items.size(), 2u);
    EXPECT_EQ(menu.items[1].text, L"Second");
    EXPECT_EQ(menu.flags & (TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON),
              UINT(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON));

    // No list: no menu.
    Win32Test::ClearPromptLog();
    p = CellPoint(Main(), 3, 1);
    Win32Test::Click(PaneOf(Main()), p.x, p.y, Win32Test::Button::Right);
    EXPECT_TRUE(Win32Test::PromptLog().empty());
}

TEST_F(Selection, ADragExtendsFromThePressedCellAndFollowsThePointerBack) {
    Show(0x100);
    Win32Test::MoveMouse(RowNumberPoint(5));
    Win32Test::MouseDown();
    Win32Test::MoveMouse(RowNumberPoint(8));
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{5, 9, 1, 5}));
    Win32Test::MoveMouse(RowNumberPoint(3));
    Win32Test::MouseUp();
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{3, 6, 1, 5}));
    // The release announces the larger selection.
    EXPECT_EQ(actions.calls.back().op, "selection");

    // Cells: from (2, 1) to (4, 3).
    Win32Test::MoveMouse(ScreenPointOf(Main(), 2, 1));
    Win32Test::MouseDown();
    Win32Test::MoveMouse(ScreenPointOf(Main(), 4, 3));
    Win32Test::MouseUp();
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{2, 5, 1, 4}));
}

TEST_F(Selection, ADragPastTheLastRowStopsAtTheTable) {
    table.main = NumberedTable(4, 3);
    Show(0x100);
    Win32Test::MoveMouse(ScreenPointOf(Main(), 2, 1));
    Win32Test::MouseDown();
    POINT below = ScreenPointOf(Main(), 2, 2);
    below.y += 150;
    Win32Test::MoveMouse(below);
    Win32Test::MouseUp();
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{2, 4, 1, 3}));
    for (const ActionCall& c : actions.calls)
        for (const TableColumnSpan& s : c.spans)
            EXPECT_LE(s.endRow, 4);
}

TEST_F(Selection, ShiftClickSpansFromTheAnchorAndCtrlClickWidensToTheBoundingRectangle) {
    Show(0x100);
    // Shift-click with no anchor: the clicked cell alone.
    Win32Test::SetKeyState(VK_LSHIFT, true);
    ClickCell(Main(), 4, 2);
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{4, 5, 2, 3}));
    Win32Test::SetKeyState(VK_LSHIFT, false);

    ClickCell(Main(), 2, 1);
    Win32Test::SetKeyState(VK_LSHIFT, true);
    ClickCell(Main(), 4, 3);
    Win32Test::SetKeyState(VK_LSHIFT, false);
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{2, 5, 1, 4}));

    Win32Test::SetKeyState(VK_LCONTROL, true);
    ClickCell(Main(), 7, 4);
    Win32Test::SetKeyState(VK_LCONTROL, false);
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{2, 8, 1, 5}));
}

TEST_F(Selection, OnlyTheLeftShiftKeyCountsForTheMouse) {
    Show(0x100);
    ClickCell(Main(), 2, 1);
    Win32Test::SetKeyState(VK_RSHIFT, true);
    ClickCell(Main(), 4, 3);
    Win32Test::SetKeyState(VK_RSHIFT, false);
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{4, 5, 3, 4}));
}

TEST_F(Selection, HeadersSelectWholeRowsAndColumns) {
    Show(0x100);
    ClickAt(RowNumberPoint(3));
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{3, 4, 1, 5}));
    ClickAt(TitlePoint(2));
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{1, 12, 2, 3}));
    // A drag along the titles widens the column range.
    Win32Test::MoveMouse(TitlePoint(1));
    Win32Test::MouseDown();
    Win32Test::MoveMouse(TitlePoint(3));
    Win32Test::MouseUp();
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{1, 12, 1, 4}));
}

TEST_F(Selection, CtrlClickOnAHeaderWithNothingSelectedSelectsIt) {
    Show(0x100);
    ASSERT_FALSE(Main()->selection->HasSelection());
    Win32Test::SetKeyState(VK_LCONTROL, true);
    ClickAt(RowNumberPoint(4));
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{4, 5, 1, 5}));
    Main()->selection->Clear();
    ClickAt(TitlePoint(3));
    Win32Test::SetKeyState(VK_LCONTROL, false);
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{1, 12, 3, 4}));
}

TEST_F(Selection, AClickOnAColumnTitleOfAOneRowTableReportsTheClickTwice) {
    table.main = NumberedTable(2, 3);
    Show(0x100);
    ClickAt(TitlePoint(1));
    EXPECT_EQ(actions.Of("begin").size(), 2u);
}

TEST_F(Selection, FullRowModeSelectsWholeRows) {
    Show(0x108);
    ClickCell(Main(), 3, 2);
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{3, 4, 1, 5}));
    ASSERT_TRUE(Main()->selection->SetSelection(GridRanges{5, 1, 7, 1, 2, 1, 3, 1}));
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{5, 7, 1, 5}));
}

TEST_F(Selection, AnEmptySelectionIsToldAsOneSpanOfZeros) {
    Show(0x100);
    ClickCell(Main(), 2, 2);
    actions.calls.clear();
    Main()->selection->Clear();
    ASSERT_EQ(actions.calls.size(), 1u);
    ASSERT_EQ(actions.calls[0].spans.size(), 1u);
    EXPECT_EQ(actions.calls[0].spans[0].column, 0u);
    EXPECT_EQ(actions.calls[0].spans[0].firstRow, 0);
    EXPECT_EQ(actions.calls[0].spans[0].endRow, 0);
    EXPECT_EQ(actions.calls[0].flags, 0x8u);
}

TEST_F(Selection, ClickingTheGridOutsideItsPanesClearsBothGrids) {
    Show(0x103, 480, 300, 60, 100, 80);
    ClickCell(Main(), 2, 2);
    ClickCell(Second(), 1, 1);
    ASSERT_TRUE(Main()->selection->HasSelection());
    Win32Test::Click(Main()->GetHandle(), 3, 3); // the top-left corner box
    EXPECT_FALSE(Main()->selection->HasSelection());
    EXPECT_FALSE(Second()->selection->HasSelection());
}

} // namespace
} // namespace TableViewTest
