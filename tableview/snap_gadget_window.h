// The grid's toolbar: a themed borderless gadget window holding the one toggle button whose command flips the
// grid's show-latest-row state. The button's command goes to the toolbar's parent, the grid, which handles it.
#pragma once

#include "controls/ux_gadget_window.h"

class UxSizableButtonGadget;

namespace TVF_Grid {

class SnapGadgetWindowBase : public QorControls::UxBorderlessGadgetWindow {
public:
    // The window owns the font.
    SnapGadgetWindowBase(owl::TWindow* parent, owl::TFont* font);

    // The toggle button; null until the window is set up. It belongs to the gadget window.
    UxSizableButtonGadget* Button() const { return button; }

    // The text the toggle's command enabling sets.
    static constexpr const wchar_t* ToggleText = L"Toggle 'always show latest row when sampling'";

protected:
    void SetupWindow() override;
    bool EvEraseBkgnd(HDC dc);
    void CeToggleShowLatestRow(owl::TCommandEnabler& enabler);

private:
    UxSizableButtonGadget* button = nullptr;

    DECLARE_RESPONSE_TABLE(SnapGadgetWindowBase);
};

} // namespace TVF_Grid
