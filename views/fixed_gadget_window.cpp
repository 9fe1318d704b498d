#include "views/fixed_gadget_window.h"

FixedGadgetWindow::FixedGadgetWindow(owl::TWindow* parent, owl::TFont* font)
    : owl::TGadgetWindow(parent, Horizontal, font, nullptr) {}

LRESULT FixedGadgetWindow::EvCommand(UINT id, HWND control, UINT notifyCode) {
    return owl::TWindow::EvCommand(id, control, notifyCode);
}

BorderlessGadgetWindow::BorderlessGadgetWindow(owl::TWindow* parent, owl::TFont* font)
    : FixedGadgetWindow(parent, font) {
    Attr.Style = (Attr.Style & ~WS_BORDER) | WS_CHILD;
}
