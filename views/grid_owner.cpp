#include "views/grid_owner.h"

#include "tableview/table_view.h"
#include "tableview/table_view_mgr.h"

namespace Tirova {

HRESULT QueryGridActionHandler(ITableUserActionHandler* handler, REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid != __uuidof(IUnknown) && iid != __uuidof(ITableUserActionHandler))
        return E_NOINTERFACE;
    *out = handler;
    handler->AddRef();
    return S_OK;
}

HWND ManagedGridWindow(ITableViewManager* manager) {
    auto* mgr = dynamic_cast<TVF_TableViewMgr*>(manager);
    return mgr && mgr->view ? mgr->view->GetHandle() : nullptr;
}

} // namespace Tirova
