// Without the control library's gadget windows the grid has no toolbar.
#include "tableview/grid_toolbar.h"

namespace TVF_Grid {

SnapGadgetWindowBase* MakeGridToolbar(GridControl*) { return nullptr; }
void DestroyGridToolbar(SnapGadgetWindowBase*) {}
void ShowGridToolbar(SnapGadgetWindowBase*, bool) {}
int GridToolbarHeight(SnapGadgetWindowBase*) { return 0; }
void MoveGridToolbar(SnapGadgetWindowBase*, int, int, int, int) {}
void SetGridToolbarToggle(SnapGadgetWindowBase*, bool) {}

} // namespace TVF_Grid
