// What the Table View and the Results View share as owners of a table-view grid.
#pragma once

#include "tableview/table_view_interfaces.h"

namespace Tirova {

// The IUnknown of a view that is its grid's action handler: IUnknown and the handler face, nothing else.
HRESULT QueryGridActionHandler(ITableUserActionHandler* handler, REFIID iid, void** out);
// The grid window that a table-view manager shows; null before it has one.
HWND ManagedGridWindow(ITableViewManager* manager);

} // namespace Tirova
