// The table-view window: its two grids, their layout, keeping them in step, relaying grid events, key routing,
// the wheel and the host's channel titles.
#include "table_fixture.h"

namespace TableViewTest {
namespace {

using TVF_Grid::GridPos;

class TableViewWindow : public TableViewFixture {};

TEST_F(TableViewWindow, SecondGridTakesTheBottomStripOnlyWhenTheStyleAsksForIt) {
    Show(0x101, 480, 300, 60, 100, 50);
    RECT r{};
    ::GetWindowRect(Main()->GetHandle(), &r);
    EXPECT_EQ(r.bottom - r.top, 300);
    EXPECT_FALSE(::IsWindowVisible(Second()->GetHandle()));

    ASSERT_EQ(manager->SetStyle(0x103), S_OK);
    ::GetWindowRect(Main()->GetHandle(), &r);
    EXPECT_EQ(r.bottom - r.top, 250);
    RECT s{};
    ::GetWindowRect(Second()->GetHandle(), &s);
    EXPECT_TRUE(::IsWindowVisible(Second()->GetHandle()));
    EXPECT_EQ(s.bottom - s.top, 50);
    EXPECT_EQ(s.top, r.bottom);
}

TEST_F(TableViewWindow, SnapshotShowsTheGrid) {
    Show(0x101);
    ASSERT_TRUE(Win32Test::SaveWindowPng(View()->GetHandle(), (OutputDir() / "smoke.png").string()));
}

} // namespace
} // namespace TableViewTest

namespace TableViewTest {
namespace {

using TVF_Grid::GridPos;

class TableViewEvents : public TableViewFixture {
protected:
    void SetUp() override {
        TableViewFixture::SetUp();
        table.main = NumberedTable(80, 12);
        table.second = NumberedTable(3, 12);
    }
};

TEST_F(TableViewEvents, ScrollingOneGridSideWaysScrollsTheOther) {
    Show(0x103, 480, 300, 60, 100, 80);
    Win32Test::ScrollBarAction(Second()->hBar->GetHandle(), SB_LINERIGHT);
    EXPECT_EQ(Second()->LeftColumn(), 1);
    EXPECT_EQ(Main()->LeftColumn(), 1);
    // The main grid has no horizontal bar while the second grid is shown.
    EXPECT_FALSE(Main()->hBarShown);
    Main()->ScrollColumns(2);
    EXPECT_EQ(Second()->LeftColumn(), 3);
}

TEST_F(TableViewEvents, TheWheelScrollsWholeNotchesOfTheMainGrid) {
    Show(0x101);
    ClickCell(Main(), 1, 1);
    Win32Test::Wheel(-240);
    EXPECT_EQ(Main()->TopRow(), 2);
    Win32Test::Wheel(60);
    EXPECT_EQ(Main()->TopRow(), 2);
    Win32Test::Wheel(120);
    EXPECT_EQ(Main()->TopRow(), 1);
}

TEST_F(TableViewEvents, TheHostsNotificationFourReadsTheChannelTitlesAgain) {
    Show(0x101);
    EXPECT_EQ(View()->ChannelTitles().size(), 4u);
    View()->channelTitles.clear();
    Main()->listChoices.clear();
    recording->Subject()->Notify(VelmoraTest::RecordingNotificationId(4), nullptr);
    ASSERT_EQ(View()->ChannelTitles().size(), 4u);
    EXPECT_EQ(View()->ChannelTitles().at(1).wstr(), L"Flow");
    EXPECT_EQ(Main()->listChoices.size(), 4u);
    // Notification 0 of the same class changes nothing.
    View()->channelTitles.clear();
    recording->Subject()->Notify(VelmoraTest::RecordingNotificationId(0), nullptr);
    EXPECT_TRUE(View()->ChannelTitles().empty());
}

TEST_F(TableViewEvents, ARefreshKeepsTheHorizontalScrollUnlessColumnsWentAway) {
    Show(0x101);
    Win32Test::ScrollBarAction(Main()->hBar->GetHandle(), SB_PAGERIGHT);
    Win32Test::ScrollBarAction(Main()->hBar->GetHandle(), SB_PAGERIGHT);
    ASSERT_EQ(Main()->LeftColumn(), 2);
    ASSERT_EQ(manager->Refresh(0), S_OK);
    EXPECT_EQ(Main()->LeftColumn(), 2);
    for (auto& row : table.main)
        row.resize(8);
    ASSERT_EQ(manager->Refresh(0), S_OK);
    EXPECT_EQ(Main()->LeftColumn(), 0);
    EXPECT_EQ(Main()->ColumnCount(), 7);
}

TEST_F(TableViewEvents, TheHostsCopyCommandReachesTheWindowThroughItsOwner) {
    table.main = NumberedTable(3, 3);
    Show(0x101);
    ClickCell(Main(), 2, 1);
    IVynClassRegistry* registry = nullptr;
    CoGetClassObject(CLSID_VynFrameWork, CLSCTX_ALL, nullptr, __uuidof(IVynClassRegistry), (void**)&registry);
    registry->Release();
    IVynMessageService* service = nullptr;
    registry->GetService(VYN_SERVICE_MESSAGE, __uuidof(IVynMessageService), (void**)&service);
    IMessage* copy = nullptr;
    service->CreateMessage(0x80010008, 0, nullptr, FALSE, 0, nullptr, &copy);
    service->Release();
    EXPECT_EQ(recording->RootHandler()->Handle(copy), 1u);
    copy->Release();
    ASSERT_TRUE(::OpenClipboard(nullptr));
    auto* text = static_cast<const wchar_t*>(::GlobalLock(::GetClipboardData(CF_UNICODETEXT)));
    ASSERT_TRUE(text);
    EXPECT_STREQ(text, L"r2c1\r\n");
    ::GlobalUnlock(::GetClipboardData(CF_UNICODETEXT));
    ::CloseClipboard();
    EXPECT_EQ(VelmoraTest::ClipboardPreparations(), 1);
}

TEST_F(TableViewEvents, DestroyingTheViewLeavesTheOwnersHandler) {
    Show(0x101);
    ASSERT_EQ(manager->DestroyView(0), S_OK);
    EXPECT_EQ(manager->view, nullptr);
    // The layout outlives the window.
    EXPECT_EQ(manager->columnOrder.size(), 12u);
    Show(0x101);
    EXPECT_EQ(Main()->ColumnCount(), 11);
}

} // namespace
} // namespace TableViewTest

namespace TableViewTest {
namespace {

class TableViewEdges : public TableViewFixture {};

TEST_F(TableViewEdges, AWindowWithoutItsDataStillPaintsAndTakesClicks) {
    ASSERT_EQ(manager->CreateView(0x101, frame->GetHandle(), nullptr, nullptr, &table, &table, &actions, &table), S_OK);
    ASSERT_EQ(manager->MoveView(0, 0, 0, 300, 200, 60, 100, 50), S_OK);
    Pump();
    ASSERT_TRUE(Main()->selection);
    Win32Test::Click(PaneOf(Main()), 10, 10);
    Win32Test::Click(Main()->rowNumbers->GetHandle(), 5, 5);
    Win32Test::PressKey(VK_DOWN);
    EXPECT_EQ(manager->Refresh(0), S_OK);
    EXPECT_TRUE(actions.calls.empty());
}

TEST_F(TableViewEdges, AWindowShorterThanTheSecondGridGivesTheMainGridNoHeight) {
    Show(0x103, 300, 30, 60, 100, 50);
    RECT r{};
    ::GetWindowRect(Main()->GetHandle(), &r);
    EXPECT_EQ(r.bottom - r.top, 0);
}

} // namespace
} // namespace TableViewTest
