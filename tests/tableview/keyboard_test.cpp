// Keys on the grid: moving and widening the selection, paging, clearing cells, and which grid the keys act on.
#include <owl/applicat.h>

#include "table_fixture.h"

namespace TableViewTest {
namespace {

using TVF_Grid::GridPos;
using TVF_Grid::GridRanges;

class Keys : public TableViewFixture {
protected:
    void SetUp() override {
        TableViewFixture::SetUp();
        table.main = NumberedTable(60, 5);
        for (auto& row : table.main)
            for (auto& cell : row)
                cell.attr &= ~ULONG(TCA_EditText);
    }
    void Press(int vk, bool shift = false) {
        if (shift)
            Win32Test::SetKeyState(VK_LSHIFT, true);
        Win32Test::PressKey(vk);
        if (shift)
            Win32Test::SetKeyState(VK_LSHIFT, false);
    }
    void SelectOnly(LONG row, LONG column) {
        Main()->selection->SetSelection(GridRanges{row, 1, row + 1, 1, column, 1, column + 1, 1});
    }
};

struct MoveCase {
    const char* name;
    LONG row, column; // the selected cell before
    int key;
    bool shift;
    std::vector<LONG> after; // first row, end row, first column, end column
};

class KeyMoves : public Keys, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(KeyMoves, MoveOrWidenTheSelection) {
    const MoveCase& c = GetParam();
    Show(0x100);
    ClickCell(Main(), c.row, c.column);
    Press(c.key, c.shift);
    EXPECT_EQ(SelectionOf(Main()), c.after);
}

INSTANTIATE_TEST_SUITE_P(Table, KeyMoves,
                         ::testing::Values(MoveCase{"Left", 3, 2, VK_LEFT, false, {3, 4, 1, 2}},
                                           MoveCase{"LeftAtFirstColumn", 3, 1, VK_LEFT, false, {3, 4, 1, 2}},
                                           MoveCase{"Right", 3, 2, VK_RIGHT, false, {3, 4, 3, 4}},
                                           MoveCase{"TabOnLastColumnStays", 3, 4, VK_TAB, false, {3, 4, 4, 5}},
                                           MoveCase{"Up", 3, 2, VK_UP, false, {2, 3, 2, 3}},
                                           MoveCase{"UpAtFirstRow", 1, 2, VK_UP, false, {1, 2, 2, 3}},
                                           MoveCase{"Down", 3, 2, VK_DOWN, false, {4, 5, 2, 3}},
                                           MoveCase{"Enter", 3, 2, VK_RETURN, false, {4, 5, 2, 3}},
                                           MoveCase{"ShiftLeft", 3, 2, VK_LEFT, true, {3, 4, 1, 3}},
                                           MoveCase{"ShiftRight", 3, 2, VK_RIGHT, true, {3, 4, 2, 4}},
                                           MoveCase{"ShiftRightToTheLastColumn", 3, 3, VK_RIGHT, true, {3, 4, 3, 5}},
                                           MoveCase{
                                               "ShiftRightOnTheLastColumnStays", 3, 4, VK_RIGHT, true, {3, 4, 4, 5}},
                                           MoveCase{"ShiftTabWidensToTheRight", 3, 2, VK_TAB, true, {3, 4, 2, 4}},
                                           MoveCase{"ShiftUp", 3, 2, VK_UP, true, {2, 4, 2, 3}},
                                           MoveCase{"ShiftDown", 3, 2, VK_DOWN, true, {3, 5, 2, 3}},
                                           MoveCase{"ShiftHome", 5, 2, VK_HOME, true, {1, 6, 2, 3}},
                                           MoveCase{"ShiftEnd", 5, 2, VK_END, true, {5, 60, 2, 3}},
                                           MoveCase{"Escape", 3, 2, VK_ESCAPE, false, {-1, -1, -1, -1}}),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(Keys, DownOnTheLastRowKeepsItAndTheLastPage) {
    Show(0x100);
    ASSERT_EQ(manager->SelectCell(0, 2, 59, 60), S_OK);
    Main()->pane->SetFocus();
    const int top = Main()->TopRow();
    Press(VK_DOWN);
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{59, 60, 2, 3}));
    EXPECT_EQ(Main()->TopRow(), top);
    EXPECT_EQ(Main()->TopRow(), Main()->RowCount() - Main()->VisibleRows());
}

TEST_F(Keys, DownBelowTheVisibleRowsScrollsTheRowToTheBottom) {
    Show(0x100);
    const int visible = Main()->VisibleRows();
    ClickCell(Main(), visible, 1);
    Press(VK_DOWN);
    EXPECT_EQ(Main()->TopRow(), 1);
    EXPECT_TRUE(Main()->IsRowVisible(GridPos{visible + 1, 1}));
}

TEST_F(Keys, TabMovesDownFromACellThatAsksForIt) {
    table.main[3][2].attr |= TCA_TabDown;
    Show(0x100);
    ClickCell(Main(), 3, 2);
    Press(VK_TAB);
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{4, 5, 2, 3}));
}

TEST_F(Keys, PagesGoOneVisiblePageUpAndToTheRowAfterTheVisibleOnesDown) {
    Show(0x100);
    const int visible = Main()->VisibleRows();
    Main()->SetTopRow(GridPos{4, 1});
    ClickCell(Main(), 5, 1);
    Press(VK_PRIOR);
    EXPECT_EQ(Main()->TopRow(), 0);
    Press(VK_NEXT);
    EXPECT_EQ(Main()->TopRow(), visible);
    Press(VK_END);
    EXPECT_EQ(Main()->TopRow(), Main()->RowCount() - visible);
    Press(VK_HOME);
    EXPECT_EQ(Main()->TopRow(), 0);
    // Shift widens the selection to the target row first.
    Press(VK_NEXT, true);
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{5, visible + 2, 1, 2}));
}

TEST_F(Keys, WithoutASelectionArrowsScroll) {
    Show(0x100);
    Main()->pane->SetFocus();
    Press(VK_DOWN);
    EXPECT_EQ(Main()->TopRow(), 1);
    Press(VK_UP);
    EXPECT_EQ(Main()->TopRow(), 0);
    EXPECT_FALSE(Main()->selection->HasSelection());
}

TEST_F(Keys, WithoutAnAnchorArrowsStartFromTheSelectionsTopLeftCell) {
    Show(0x100);
    Main()->pane->SetFocus();
    ASSERT_TRUE(Main()->selection->SetSelection(GridRanges{4, 1, 7, 1, 2, 1, 4, 1}));
    ASSERT_FALSE(Main()->selection->anchorRow.IsValid());
    Press(VK_RIGHT);
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{4, 5, 3, 4}));
}

TEST_F(Keys, DeleteClearsEveryCellWithItsCode) {
    Show(0x100);
    ASSERT_TRUE(Main()->selection->SetSelection(GridRanges{2, 1, 4, 1, 1, 1, 3, 1}));
    Main()->pane->SetFocus();
    actions.calls.clear();
    Press(VK_DELETE);
    std::vector<ULONG> codes;
    std::vector<std::pair<LONG, ULONG>> cells;
    for (const ActionCall& c : actions.Of("list")) {
        EXPECT_EQ(c.kind, 1u);
        codes.push_back(c.flags);
        cells.emplace_back(c.row, c.column);
    }
    EXPECT_EQ(codes, (std::vector<ULONG>{10, 8, 8, 12}));
    EXPECT_EQ(cells, (std::vector<std::pair<LONG, ULONG>>{{2, 1}, {2, 2}, {3, 1}, {3, 2}}));

    // An owner that does not clear cells gets an edit to the empty text.
    actions.calls.clear();
    actions.clearAnswer = S_FALSE;
    ClickCell(Main(), 5, 3);
    Press(VK_BACK);
    ASSERT_EQ(actions.Of("list").size(), 1u);
    EXPECT_EQ(actions.Of("list")[0].flags, 1u);
    ASSERT_EQ(actions.Of("edited").size(), 1u);
    EXPECT_EQ(actions.Of("edited")[0].text, L"");
    EXPECT_EQ(actions.Of("edited")[0].row, 5);
}

TEST_F(Keys, WithCtrlHeldTheKeysAreNotPreProcessed) {
    Show(0x100);
    ClickCell(Main(), 3, 2);
    MSG down{PaneOf(Main()), WM_KEYDOWN, VK_DOWN, 1, 0, {0, 0}};
    Win32Test::SetKeyState(VK_LCONTROL, true);
    EXPECT_FALSE(owl::TApplication::ProcessAppMsg(down)); // left to the host's shortcuts
    Win32Test::SetKeyState(VK_LCONTROL, false);
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{3, 4, 2, 3}));
    EXPECT_TRUE(owl::TApplication::ProcessAppMsg(down));
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{4, 5, 2, 3}));
}

TEST_F(Keys, KeysActOnTheGridThatHasTheFocus) {
    table.second = NumberedTable(4, 5);
    Show(0x102, 480, 300, 60, 100, 80);
    ClickCell(Main(), 3, 2);
    ClickCell(Second(), 1, 1);
    actions.calls.clear();
    Press(VK_DELETE);
    ASSERT_EQ(actions.Of("list").size(), 1u);
    EXPECT_EQ(actions.Of("list")[0].row, 1);
    Press(VK_DOWN);
    EXPECT_EQ(SelectionOf(Second()), (std::vector<LONG>{2, 3, 1, 2}));
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{3, 4, 2, 3}));
}

TEST_F(Keys, AnEmptyTableSwallowsTheMoves) {
    table.main = CellGrid(1, std::vector<Cell>(3, Cell{L"t", TCA_Bold}));
    Show(0x100);
    Main()->pane->SetFocus();
    for (int vk : {VK_RETURN, VK_ESCAPE, VK_HOME, VK_UP, VK_PRIOR, VK_DOWN, VK_END, VK_NEXT, VK_TAB})
        EXPECT_TRUE(Main()->OnKeyDown(UINT(vk), 1, 0)) << vk;
    EXPECT_EQ(Main()->TopRow(), 0);
}

} // namespace
} // namespace TableViewTest
