#include "tableview/snap_gadget_window.h"

#include "controls/gdiplus_bitmap.h"
#include "controls/ux_button_gadget.h"
#include "controls/ux_theme_dll.h"
#include "resources/resource.h"
#include "tableview/grid_control.h"

namespace TVF_Grid {

DEFINE_RESPONSE_TABLE1(SnapGadgetWindowBase, QorControls::UxBorderlessGadgetWindow)
EV_WM_ERASEBKGND
EV_COMMAND_ENABLE(kCmShowLatestRow, CeToggleShowLatestRow)
END_RESPONSE_TABLE;

SnapGadgetWindowBase::SnapGadgetWindowBase(owl::TWindow* parent, owl::TFont* font)
    : QorControls::UxBorderlessGadgetWindow(parent, font) {
    // The toolbar is exactly as wide as the scroll bar above it: the button needs every pixel of it.
    owl::TGadget::TMargins none;
    SetMargins(none);
}

void SnapGadgetWindowBase::SetupWindow() {
    if (button) {
        Remove(*button);
        delete button;
    }
    button = new UxSizableButtonGadget(int(kCmShowLatestRow), owl::TResId(IDP_GRID_LATEST_ROW),
                                       owl::TButtonTextGadget::sBitmap, owl::TButtonGadget::NonExclusive, true,
                                       owl::TButtonGadget::Up);
    // The gadget owns its face from here on; what it held before is ours to delete.
    delete button->SetFace(0, LoadPngResourceBitmap(IDP_GRID_LATEST_ROW));
    // The click is the grid's command, not the toolbar's.
    button->SetFlags(button->GetFlags() & ~UINT(owl::TGadget::gfPostToWindow));
    button->SetShrinkWrap(true, true);
    owl::TGadget::TMargins margins;
    margins.Units = owl::TGadget::TMargins::Pixels;
    margins.Left = 1;
    margins.Right = 1;
    margins.Top = 3;
    margins.Bottom = 4;
    button->SetMargins(margins);
    button->SetBorders(owl::TGadget::TBorders{3, 3, 3, 3});
    Insert(*button);
    QorControls::UxBorderlessGadgetWindow::SetupWindow();
    ShrinkWrapHeight = true;
}

bool SnapGadgetWindowBase::EvEraseBkgnd(HDC dc) {
    QorLinkingUtils::UxThemeDLL::DrawThemeParentBackground(HWindow, dc, nullptr);
    return true;
}

void SnapGadgetWindowBase::CeToggleShowLatestRow(owl::TCommandEnabler& enabler) {
    enabler.Enable(true);
    enabler.SetText(ToggleText);
}

} // namespace TVF_Grid
