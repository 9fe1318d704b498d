// Where the document gets its table-view managers: one for the Table View's grid and one for the fitted-parameter
// grid, made anew whenever the document rebuilds its table models. The module installs the table-view
// framework's maker once at start-up; without one the document has no managers (no grid, no column layout).
#pragma once

#include "tableview/table_view_interfaces.h"

namespace Tirova {

// Makes a manager without a window and hands it out with one reference, or null.
using TableViewManagerFactory = ITableViewManager* (*)();

void SetTableViewManagerFactory(TableViewManagerFactory factory);
TableViewManagerFactory GetTableViewManagerFactory();
// A new manager from the installed factory (one reference for the caller), or null.
ITableViewManager* CreateTableViewManager();

} // namespace Tirova
