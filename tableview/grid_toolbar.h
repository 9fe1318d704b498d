// The grid's one-button toolbar with the show-latest-row toggle, below its vertical scroll bar. The grid reaches
// it only through these calls, so that the grid works the same with or without it.
#pragma once

namespace TVF_Grid {

class GridControl;
class SnapGadgetWindowBase;

// A new toolbar of the grid with its window created, or null when none can be made.
SnapGadgetWindowBase* MakeGridToolbar(GridControl* grid);
void DestroyGridToolbar(SnapGadgetWindowBase* toolbar);
void ShowGridToolbar(SnapGadgetWindowBase* toolbar, bool show);
int GridToolbarHeight(SnapGadgetWindowBase* toolbar);
void MoveGridToolbar(SnapGadgetWindowBase* toolbar, int x, int y, int w, int h);
// The toggle's pressed look, without telling the owner.
void SetGridToolbarToggle(SnapGadgetWindowBase* toolbar, bool down);

} // namespace TVF_Grid
