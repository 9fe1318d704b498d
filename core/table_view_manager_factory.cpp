// The installed maker of table-view managers.
#include "core/table_view_manager_factory.h"

namespace Tirova {

namespace {
TableViewManagerFactory g_factory = nullptr;
}

void SetTableViewManagerFactory(TableViewManagerFactory factory) { g_factory = factory; }

TableViewManagerFactory GetTableViewManagerFactory() { return g_factory; }

ITableViewManager* CreateTableViewManager() { return g_factory ? g_factory() : nullptr; }

} // namespace Tirova
