// The grid's toolbar calls, over the toolbar window.
#include "tableview/grid_toolbar.h"

#include <owl/except.h>

#include "controls/ux_button_gadget.h"
#include "tableview/grid_control.h"
#include "tableview/snap_gadget_window.h"

namespace TVF_Grid {

SnapGadgetWindowBase* MakeGridToolbar(GridControl* grid) {
    if (!grid || !grid->GetHandle())
        return nullptr;
    auto* toolbar = new SnapGadgetWindowBase(grid, new owl::TGadgetWindowFont2());
    try {
        toolbar->Create();
    } catch (const owl::TXWindow&) {
        // The grid works the same without its toolbar.
        delete toolbar;
        return nullptr;
    }
    // Shown only together with the vertical bar; the grid shows and hides both from here on.
    toolbar->ShowWindow(grid->vBarShown ? SW_SHOW : SW_HIDE);
    return toolbar;
}

void DestroyGridToolbar(SnapGadgetWindowBase* toolbar) { delete toolbar; }

void ShowGridToolbar(SnapGadgetWindowBase* toolbar, bool show) {
    if (toolbar && toolbar->GetHandle())
        toolbar->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

int GridToolbarHeight(SnapGadgetWindowBase* toolbar) {
    if (!toolbar)
        return 0;
    owl::TSize size(0, 0);
    toolbar->GetDesiredSize(size);
    return size.cy;
}

void MoveGridToolbar(SnapGadgetWindowBase* toolbar, int x, int y, int w, int h) {
    if (toolbar && toolbar->GetHandle())
        toolbar->MoveWindow(x, y, w, h, true);
}

void SetGridToolbarToggle(SnapGadgetWindowBase* toolbar, bool down) {
    if (toolbar && toolbar->Button())
        toolbar->Button()->SetButtonState(down ? owl::TButtonGadget::Down : owl::TButtonGadget::Up);
}

} // namespace TVF_Grid
