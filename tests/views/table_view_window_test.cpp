// The Table View's window: its buttons and their layout, the grid it shows, the host's messages and help.
#include "views_fixture.h"

#include <win32_test_gdi.h>

namespace ViewsTest {
namespace {

using Tirova::TirovaTableView;

class TableViewWindow : public TableViewTest {};

TEST_F(TableViewWindow, AnEmptyTableView) {
    Open();
    ASSERT_TRUE(Win32Test::SaveWindowPng(ViewWindow(), (OutputDir() / "table_view_empty.png").string()));
}

} // namespace
} // namespace ViewsTest
