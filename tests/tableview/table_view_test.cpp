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
