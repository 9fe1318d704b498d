// FixedGadgetWindow and BorderlessGadgetWindow: the plain gadget windows of the Results View's run buttons. The
// gadgets' commands take OWL's ordinary window route, so that they reach the view that owns the window.
#pragma once

#include <owl/gadgetwi.h>

class FixedGadgetWindow : public owl::TGadgetWindow {
public:
    // Horizontal, with the font given (owned by the window), without a module.
    FixedGadgetWindow(owl::TWindow* parent, owl::TFont* font);

protected:
    LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;
};

class BorderlessGadgetWindow : public FixedGadgetWindow {
public:
    // A child window without a border.
    BorderlessGadgetWindow(owl::TWindow* parent, owl::TFont* font);
};
