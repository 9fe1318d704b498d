// The grid's model: rows and the top row, columns and their edges, which scroll bars it needs, its layout.
#include "table_fixture.h"
#include "tableview/grid_cell_data.h"
#include "tableview/grid_scroll_bars.h"

namespace TableViewTest {
namespace {

using TVF_Grid::GridPos;

class GridModel : public TableViewFixture {
protected:
    // Shows the table in a grid of exactly `rows` visible rows (with a horizontal scroll bar shown).
    void ShowWithVisibleRows(int rows, ULONG style = 0x101) {
        Show(style, 300, 300);
        const int extra = Main()->titleHeight + 1 + (Main()->hBarShown ? Main()->hScrollHeight : 0);
        ASSERT_EQ(manager->MoveView(0, 0, 0, 300, rows * 16 + extra + 4, 60, 100, 50), S_OK);
        Pump();
        ASSERT_EQ(Main()->VisibleRows(), rows);
    }
};

TEST_F(GridModel, AShorterTableMovesTheTopRowBackFromPastTheLastPage) {
    table.main = NumberedTable(101, 12);
    ShowWithVisibleRows(20);
    Main()->SetTopRow(GridPos{81, 1});
    ASSERT_EQ(Main()->TopRow(), 80);
    Main()->SetRowCount(91, 1);
    EXPECT_EQ(Main()->TopRow(), 60);
    Main()->SetTopRow(GridPos{81, 1});
    EXPECT_EQ(Main()->TopRow(), 70); // no further than the last page
    Main()->SetRowCount(51, 1);
    EXPECT_EQ(Main()->TopRow(), 30);
    Main()->SetTopRow(GridPos{0, 1}); // an index below its base is ignored
    EXPECT_EQ(Main()->TopRow(), 30);
}

TEST_F(GridModel, AnEmptyGridStaysAtItsTopAndNeedsNoVerticalBar) {
    table.main = NumberedTable(1, 4);
    Show(0x101);
    EXPECT_EQ(Main()->RowCount(), 0);
    Main()->SetTopRow(GridPos{7, 1});
    EXPECT_EQ(Main()->TopRow(), 0);
    EXPECT_FALSE(Main()->vBarShown);
    EXPECT_FALSE(::IsWindowVisible(Main()->vBar->GetHandle()));
}

TEST_F(GridModel, ScrollBarsAppearWhenTheTableOutgrowsThePane) {
    table.main = NumberedTable(5, 3);
    Show(0x101, 480, 300);
    EXPECT_FALSE(Main()->vBarShown);
    EXPECT_FALSE(Main()->hBarShown);
    table.main = NumberedTable(40, 8);
    ASSERT_EQ(manager->Refresh(0), S_OK);
    EXPECT_TRUE(Main()->vBarShown);
    EXPECT_TRUE(Main()->hBarShown);
    EXPECT_TRUE(::IsWindowVisible(Main()->vBar->GetHandle()));
    // The bar counts rows: range 0 to rows - 1, a page of the visible rows.
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    ::GetScrollInfo(Main()->vBar->GetHandle(), SB_CTL, &info);
    EXPECT_EQ(info.nMax, 38);
    EXPECT_EQ(int(info.nPage), Main()->VisibleRows());
}

TEST_F(GridModel, ChildrenAreLaidOutAroundTheCellPane) {
    table.main = NumberedTable(40, 8);
    Show(0x101, 480, 300, 60);
    const int W = 480, H = 300, th = Main()->titleHeight, rn = 60;
    const int vb = Main()->vScrollWidth, hb = Main()->hScrollHeight;
    auto rectOf = [&](HWND child) {
        RECT r{};
        ::GetWindowRect(child, &r);
        POINT o{0, 0};
        ::ClientToScreen(Main()->GetHandle(), &o);
        return std::vector<LONG>{r.left - o.x, r.top - o.y, r.right - r.left, r.bottom - r.top};
    };
    const int pw = W - rn - 1 - vb, ph = H - th - 1 - hb;
    EXPECT_EQ(rectOf(PaneOf(Main())), (std::vector<LONG>{rn + 1, th + 1, pw, ph}));
    EXPECT_EQ(rectOf(Main()->titleBar->GetHandle()), (std::vector<LONG>{rn + 1, 1, pw, th}));
    EXPECT_EQ(rectOf(Main()->rowNumbers->GetHandle()), (std::vector<LONG>{1, th + 1, rn, ph}));
    EXPECT_EQ(rectOf(Main()->vBar->GetHandle()), (std::vector<LONG>{W - vb, th + 1, vb, ph + 2}));
    EXPECT_EQ(rectOf(Main()->hBar->GetHandle()), (std::vector<LONG>{rn + 1, H - hb, pw, hb}));
}

TEST_F(GridModel, TheFirstLabelWidthTakesEffectWhenTheViewKeepsItsSize) {
    // The view already has its size, so the move resizes no grid and no grid hears WM_WINDOWPOSCHANGED.
    ASSERT_EQ(manager->CreateView(0x101, frame->GetHandle(), frameObject, recording->RootHandler(), &table, &table,
                                  &actions, &table),
              S_OK);
    ::MoveWindow(View()->GetHandle(), 0, 0, 480, 300, FALSE);
    Pump();
    ASSERT_EQ(manager->MoveView(0, 0, 0, 480, 300, 60, 100, 50), S_OK);
    Pump();
    RECT r{};
    ::GetWindowRect(Main()->rowNumbers->GetHandle(), &r);
    EXPECT_EQ(r.right - r.left, 60);
    EXPECT_EQ(Main()->rowNumberWidth, 60);
}

TEST_F(GridModel, DraggingAnEdgeLeftShrinksTheColumnsBeforeItNoneBelowItsMinimum) {
    table.main = NumberedTable(5, 5);
    Show(0x101);
    TVF_Grid::GridPane* pane = Main()->pane;
    pane->SetColumnRightEdge(2, pane->Column(2)->x + 40);
    EXPECT_EQ(pane->Column(2)->width, 40);
    pane->SetColumnRightEdge(2, 12);
    for (int c = 0; c < pane->ColumnCount(); ++c) {
        EXPECT_GE(pane->Column(c)->width, 5) << c;
        EXPECT_GE(pane->Column(c)->x, 0) << c;
        if (c > 0) {
            EXPECT_EQ(pane->Column(c)->x, pane->Column(c - 1)->Right() + 1) << c;
        }
    }
    EXPECT_EQ(pane->Column(2)->width, 5);
    EXPECT_EQ(pane->Column(1)->width, 5);
    // A column that may not be resized keeps its width; the first resizable one to its left takes the edge.
    pane->Column(3)->resizable = false;
    const int fixed = pane->Column(3)->width, before = pane->Column(2)->width;
    pane->SetColumnRightEdge(3, pane->Column(3)->Right() + 25);
    EXPECT_EQ(pane->Column(3)->width, fixed);
    EXPECT_EQ(pane->Column(2)->width, before + 1 + fixed + 25);
    EXPECT_EQ(pane->Column(3)->x, pane->Column(2)->Right() + 1);
}

TEST_F(GridModel, VisibleColumnsCountThePartlyShownOne) {
    table.main = NumberedTable(5, 10);
    Show(0x101, 400, 300, 60);
    // Columns are 90 wide with a 1-pixel line: those that fit, plus the partly shown one.
    const int fit = Main()->paneWidth / 91;
    EXPECT_TRUE(Main()->IsColumnVisible(GridPos{fit + 1, 1}));
    EXPECT_FALSE(Main()->IsColumnVisible(GridPos{fit + 2, 1}));
    Main()->SetLeftColumn(GridPos{3, 1});
    EXPECT_EQ(Main()->LeftColumn(), 2);
    EXPECT_FALSE(Main()->IsColumnVisible(GridPos{2, 1}));
    // Past the end: the last column, capped at the first column of the last page.
    Main()->SetLeftColumn(GridPos{99, 1});
    EXPECT_EQ(Main()->LeftColumn(), Main()->pane->LastPageFirstColumn());
}

TEST_F(GridModel, CellValuesForEditing) {
    table.main = NumberedTable(4, 3);
    table.main[1][1] = Cell{L"oops", TCA_Channel};
    table.main[2][1] = Cell{L"12", TCA_Channel};
    Show(0x101);
    TVF_Grid::CellData* data = nullptr;
    Main()->MakeCellData(data, 1, 1, 1, 1);
    auto* value = dynamic_cast<TVF_Grid::CellUint32Data*>(data);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->GetValue(), 0x80000001u);
    Qor::String text;
    value->GetText(text);
    EXPECT_EQ(text.wstr(), L"-2147483647");
    Main()->MakeCellData(data, 2, 1, 1, 1);
    EXPECT_EQ(dynamic_cast<TVF_Grid::CellUint32Data*>(data)->GetValue(), 12u);
    Main()->MakeCellData(data, 3, 1, 2, 1);
    ASSERT_TRUE(dynamic_cast<TVF_Grid::CellStringData*>(data));
    data->GetText(text);
    EXPECT_EQ(text.wstr(), L"r3c2");
    delete data;
}

TEST_F(GridModel, AnAutoWidthColumnIsItsTitlePlusTen) {
    Show(0x101);
    const Qor::String title(L"A rather long title");
    TVF_Grid::UniformGridColumn column(Main()->pane, 0, title, TVF_Grid::kAutoWidth);
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, *Main()->cellFont);
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, title.c_str(), int(title.Length()), &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    EXPECT_EQ(column.width, extent.cx + 10);
}

TEST_F(GridModel, RowLabelsComeFromTheRendererAndTheLongestIsMeasured) {
    table.main = NumberedTable(12, 3);
    table.main[11][0] = Cell{L"Longest", TCA_Indent};
    Show(0x101);
    EXPECT_EQ(Main()->MaxRowLabelLength(), 10); // three spaces and "Longest"
}

} // namespace
} // namespace TableViewTest

namespace TableViewTest {
namespace {

using TVF_Grid::GridPos;

class RowNumberDrag : public TableViewFixture {
protected:
    POINT RowNumbers(int y) const {
        POINT p{10, y};
        ::ClientToScreen(Main()->rowNumbers->GetHandle(), &p);
        return p;
    }
};

TEST_F(RowNumberDrag, ADragPastTheBottomScrollsOneRowEachTimeThePointerMoves) {
    table.main = NumberedTable(80, 3);
    Show(0x101);
    const int lastVisibleTop = (Main()->VisibleRows() - 1) * 16;
    Win32Test::MoveMouse(RowNumbers(8));
    Win32Test::MouseDown();
    Win32Test::MoveMouse(RowNumbers(lastVisibleTop + 4));
    EXPECT_EQ(Main()->TopRow(), 0);
    Win32Test::AdvanceTime(25);
    EXPECT_EQ(Main()->TopRow(), 1);
    Win32Test::AdvanceTime(200); // a pointer held still scrolls no further
    EXPECT_EQ(Main()->TopRow(), 1);
    Win32Test::MoveMouse(RowNumbers(lastVisibleTop + 6));
    Win32Test::AdvanceTime(25);
    EXPECT_EQ(Main()->TopRow(), 2);
    Win32Test::MouseUp();
    EXPECT_EQ(SelectionOf(Main()).front(), 1);
}

TEST_F(RowNumberDrag, AboveTheTopRowAtZeroNothingScrolls) {
    table.main = NumberedTable(80, 3);
    Show(0x101);
    Win32Test::MoveMouse(RowNumbers(20));
    Win32Test::MouseDown();
    Win32Test::MoveMouse(RowNumbers(-5));
    Win32Test::AdvanceTime(100);
    EXPECT_EQ(Main()->TopRow(), 0);
    Win32Test::MouseUp();

    // On the pane's top edge with rows above: one step up to the row above the pointer's row.
    Main()->SetTopRow(GridPos{11, 1});
    Win32Test::AdvanceTime(1000);
    Win32Test::MoveMouse(RowNumbers(20));
    Win32Test::MouseDown();
    Win32Test::MoveMouse(RowNumbers(0));
    Win32Test::AdvanceTime(25);
    EXPECT_EQ(Main()->TopRow(), 9);
    Win32Test::MouseUp();
}

TEST_F(RowNumberDrag, ANewDefaultWidthResetsTheColumns) {
    table.main = NumberedTable(5, 4);
    Show(0x101);
    ASSERT_EQ(manager->SetColumnWidth(0, 1, 50), S_OK);
    ASSERT_EQ(manager->MoveView(0, 0, 0, 480, 300, 60, 120, 50), S_OK);
    EXPECT_EQ(manager->columnWidths, (std::vector<ULONG>{120, 120, 120, 120}));
    ASSERT_EQ(manager->Refresh(0), S_OK);
    EXPECT_EQ(Main()->pane->Column(0)->width, 110);
}

} // namespace
} // namespace TableViewTest
