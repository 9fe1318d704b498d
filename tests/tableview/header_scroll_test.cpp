// The column header bar (resizing, moving, clicking titles) and the grid's own scroll bars.
#include "table_fixture.h"
#include "tableview/grid_scroll_bars.h"

namespace TableViewTest {
namespace {

using TVF_Grid::GridPos;

class HeaderBar : public TableViewFixture {
protected:
    void SetUp() override {
        TableViewFixture::SetUp();
        table.main = NumberedTable(40, 10);
    }
    POINT OnBar(int x, int y = 5) const {
        POINT p{x, y};
        ::ClientToScreen(Main()->titleBar->GetHandle(), &p);
        return p;
    }
    int RightEdge(int column) const { return Main()->pane->Column(column)->Right() - Main()->pane->hOffset; }
    void Drag(POINT from, POINT to) {
        Win32Test::MoveMouse(from);
        Win32Test::MouseDown();
        Win32Test::MoveMouse(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
        Win32Test::MoveMouse(to);
        Win32Test::MouseUp();
    }
    std::vector<VelmoraTest::Notification> ViewNotifications(DWORD id) const {
        std::vector<VelmoraTest::Notification> out;
        for (const auto& n : VelmoraTest::Notifications())
            if (n.id == id && n.subject == static_cast<ISubject*>(View()))
                out.push_back(n);
        return out;
    }
};

TEST_F(HeaderBar, TheResizeCursorShowsWithinThreePixelsOfAnEdge) {
    Show(0x101);
    const int edge = RightEdge(1);
    Win32Test::MoveMouse(OnBar(edge - 3));
    EXPECT_EQ(Win32Test::CursorId(Win32Test::CurrentCursor()), int(reinterpret_cast<INT_PTR>(IDC_SIZEWE)));
    Win32Test::MoveMouse(OnBar(edge - 4));
    EXPECT_EQ(Win32Test::CursorId(Win32Test::CurrentCursor()), int(reinterpret_cast<INT_PTR>(IDC_ARROW)));
    Main()->resizable = false;
    Win32Test::MoveMouse(OnBar(edge + 1));
    EXPECT_EQ(Win32Test::CursorId(Win32Test::CurrentCursor()), int(reinterpret_cast<INT_PTR>(IDC_ARROW)));
}

TEST_F(HeaderBar, DraggingAnEdgeResizesTheColumnAndTheWindowStoresAndPublishesIt) {
    Show(0x101);
    Drag(OnBar(RightEdge(0)), OnBar(RightEdge(0) + 25));
    EXPECT_EQ(Main()->pane->Column(0)->width, 115);
    EXPECT_EQ(manager->columnWidths[1], 125u);
    const auto published = ViewNotifications(TVF_Grid::kNotifyColumnResized);
    ASSERT_EQ(published.size(), 1u);
    // The refresh keeps the new width.
    EXPECT_EQ(Main()->pane->Column(0)->width, 115);

    // Far to the left: while dragging, the columns before give way down to their minimum and x 0; the edge stays
    // above the sum of their minimum widths.
    Win32Test::MoveMouse(OnBar(RightEdge(2)));
    Win32Test::MouseDown();
    Win32Test::MoveMouse(OnBar(-200));
    EXPECT_EQ(Main()->pane->Column(2)->width, 5);
    EXPECT_EQ(Main()->pane->Column(1)->width, 5);
    for (int c = 0; c < 4; ++c)
        EXPECT_GE(Main()->pane->Column(c)->x, 0);
    Win32Test::MouseUp();
    EXPECT_EQ(manager->columnWidths[3], 15u);
}

TEST_F(HeaderBar, ATitleDroppedOnItsOwnColumnIsAClickAndOnAnotherAMove) {
    Show(0x111);
    const int middle1 = RightEdge(0) + 45;
    Drag(OnBar(middle1), OnBar(middle1 + 10));
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{1, 40, 2, 3}));
    EXPECT_FALSE(actions.Of("begin").empty());
    EXPECT_TRUE(ViewNotifications(TVF_Grid::kNotifyColumnMoved).empty());

    Win32Test::AdvanceTime(1000); // a second press at once would be a double click
    Drag(OnBar(middle1), OnBar(RightEdge(3) - 20));
    ASSERT_EQ(ViewNotifications(TVF_Grid::kNotifyColumnMoved).size(), 1u);
    EXPECT_EQ(manager->columnOrder, (std::vector<ULONG>{0, 1, 3, 4, 2, 5, 6, 7, 8, 9}));
    EXPECT_EQ(Main()->pane->Column(1)->title.wstr(), L"T3");

    // Dropped right of the last column: to the end.
    Main()->SetLeftColumn(GridPos{99, 1});
    Pump();
    const int left = Main()->LeftColumn();
    const ULONG dragged = manager->columnOrder[size_t(left) + 1];
    Win32Test::AdvanceTime(1000);
    Drag(OnBar(RightEdge(left) - 20), OnBar(RightEdge(8) + 30));
    EXPECT_EQ(manager->columnOrder.back(), dragged);
    EXPECT_EQ(manager->columnOrder.size(), 10u);
}

TEST_F(HeaderBar, MovesAreAppliedOnlyWhenTheStyleAllowsThem) {
    Show(0x101);
    Main()->movable = true; // the grid lets the title be dragged, the window's style does not apply the move
    const int middle1 = RightEdge(0) + 45;
    Drag(OnBar(middle1), OnBar(RightEdge(3) - 20));
    EXPECT_EQ(ViewNotifications(TVF_Grid::kNotifyColumnMoved).size(), 1u);
    EXPECT_EQ(manager->columnOrder, (std::vector<ULONG>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(HeaderBar, ARightClickPastTheLastColumnClearsAndOpensNoMenu) {
    table.main = NumberedTable(10, 3);
    table.lists[{0, 1}] = {L"Insert Column"};
    Show(0x101);
    ClickCell(Main(), 2, 1);
    Win32Test::MoveMouse(OnBar(RightEdge(1) + 40));
    Win32Test::MouseDown(Win32Test::Button::Right);
    Win32Test::MouseUp(Win32Test::Button::Right);
    EXPECT_FALSE(Main()->selection->HasSelection());
    EXPECT_TRUE(Win32Test::PromptLog().empty());

    // On a title: its context list.
    Win32Test::QueueMenuChoice(1);
    Win32Test::MoveMouse(OnBar(RightEdge(0) - 30));
    Win32Test::MouseDown(Win32Test::Button::Right);
    Win32Test::MouseUp(Win32Test::Button::Right);
    ASSERT_EQ(actions.Of("list").size(), 1u);
    EXPECT_EQ(actions.Of("list")[0].row, 0);
    EXPECT_EQ(actions.Of("list")[0].column, 1u);
    EXPECT_EQ(actions.Of("list")[0].index, 0u);
}

TEST_F(HeaderBar, TitlesThatDoNotFitAreLeftAlignedOrShortened) {
    table.main[0][1].text = L"A title far too wide for its column";
    table.main[0][2].text = L"Another very wide title";
    Show(0x101);
    Main()->pane->Column(1)->shortTitle = Qor::String(L"Short");
    LoggedMemoryDC dc(480, 30);
    {
        owl::TDC tdc(dc.Handle());
        Main()->titleBar->DrawHeaders(tdc, Main()->titleBar->GetClientRect());
    }
    std::map<std::wstring, UINT> align;
    for (const auto& call : dc.Calls("ExtTextOutW"))
        align[call.text] = call.textAlign & (TA_CENTER | TA_RIGHT);
    EXPECT_EQ(align[L"A title far too wide for its column"], UINT(TA_LEFT));
    EXPECT_EQ(align.count(L"Another very wide title"), 0u);
    EXPECT_EQ(align[L"Short"], UINT(TA_CENTER));
    EXPECT_EQ(align[L"T3"], UINT(TA_CENTER));
}

class ScrollBars : public TableViewFixture {
protected:
    void SetUp() override {
        TableViewFixture::SetUp();
        table.main = NumberedTable(60, 12);
    }
};

TEST_F(ScrollBars, TheVerticalBarPagesOneRowUpAndTwoDown) {
    Show(0x101);
    HWND bar = Main()->vBar->GetHandle();
    Win32Test::ScrollBarAction(bar, SB_PAGEDOWN);
    EXPECT_EQ(Main()->TopRow(), 2);
    Win32Test::ScrollBarAction(bar, SB_LINEDOWN);
    EXPECT_EQ(Main()->TopRow(), 3);
    Win32Test::ScrollBarAction(bar, SB_PAGEUP);
    EXPECT_EQ(Main()->TopRow(), 2);
    Win32Test::ScrollBarAction(bar, SB_THUMBTRACK, 20);
    EXPECT_EQ(Main()->TopRow(), 20);
    EXPECT_EQ(Main()->rowNumbers->paintedTopRow, 20);
    Win32Test::ScrollBarAction(bar, SB_BOTTOM);
    EXPECT_EQ(Main()->TopRow(), Main()->RowCount() - Main()->VisibleRows());
    Win32Test::ScrollBarAction(bar, SB_TOP);
    EXPECT_EQ(Main()->TopRow(), 0);
}

TEST_F(ScrollBars, TheHorizontalBarStepsByColumns) {
    Show(0x101);
    HWND bar = Main()->hBar->GetHandle();
    Win32Test::ScrollBarAction(bar, SB_LINERIGHT);
    EXPECT_EQ(Main()->LeftColumn(), 1);
    Win32Test::ScrollBarAction(bar, SB_RIGHT);
    const int last = Main()->LeftColumn();
    EXPECT_EQ(last, Main()->pane->LastPageFirstColumn());
    Win32Test::ScrollBarAction(bar, SB_LINERIGHT); // the last column is in view: nothing
    EXPECT_EQ(Main()->LeftColumn(), last);
    Win32Test::ScrollBarAction(bar, SB_LEFT);
    EXPECT_EQ(Main()->LeftColumn(), 0);
    Win32Test::ScrollBarAction(bar, SB_PAGERIGHT);
    EXPECT_EQ(Main()->LeftColumn(), 1);
    // The thumb snaps to the column under it when released.
    const int x = Main()->pane->Column(3)->x + 20;
    Win32Test::ScrollBarAction(bar, SB_THUMBTRACK, x);
    EXPECT_EQ(Main()->LeftColumn(), 3);
    EXPECT_EQ(Main()->hBar->GetPosition(), x);
    Win32Test::ScrollBarAction(bar, SB_THUMBPOSITION, x);
    EXPECT_EQ(Main()->hBar->GetPosition(), Main()->pane->Column(3)->x);
}

} // namespace
} // namespace TableViewTest
