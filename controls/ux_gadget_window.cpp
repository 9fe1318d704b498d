#include "controls/ux_gadget_window.h"

#include "base/version_test.h"
#include "controls/ux_button_gadget.h"
#include "controls/ux_theme_dll.h"

namespace QorControls {

using QorLinkingUtils::UxThemeDLL;

DEFINE_RESPONSE_TABLE1(UxGadgetWindow, owl::TGadgetWindow)
EV_MESSAGE(WM_THEMECHANGED, EvThemeChanged)
EV_WM_MOUSEMOVE
EV_MESSAGE(WM_MOUSELEAVE, EvMouseLeave)
END_RESPONSE_TABLE;

UxGadgetWindow::UxGadgetWindow(owl::TWindow* parent, owl::TFont* font)
    : UxGadgetWindow(parent, Horizontal, font, nullptr) {}

UxGadgetWindow::UxGadgetWindow(owl::TWindow* parent, TTileDirection direction, owl::TFont* font, owl::TModule* module)
    : owl::TGadgetWindow(parent, direction, font, module) {
    // Asked before the window exists, as the theme of no window.
    OpenTheme();
}

UxGadgetWindow::~UxGadgetWindow() {
    if (Theme)
        UxThemeDLL::CloseThemeData(Theme);
}

void UxGadgetWindow::OpenTheme() {
    if (IsWindowsXPOrLater())
        Theme = UxThemeDLL::OpenThemeData(HWindow, ThemeClass);
}

LPCWSTR UxGadgetWindow::GetClassName() { return L"UxGadgetWindow"; }

LRESULT UxGadgetWindow::EvThemeChanged(WPARAM, LPARAM) {
    if (Theme)
        UxThemeDLL::CloseThemeData(Theme);
    Theme = nullptr;
    OpenTheme();
    LayoutSession();
    return Theme != nullptr;
}

void UxGadgetWindow::EvMouseMove(UINT modKeys, const owl::TPoint& point) {
    if (!LeaveTracking) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, HWindow, 0};
        LeaveTracking = ::TrackMouseEvent(&track) != 0;
    }
    if (auto* gadget = dynamic_cast<UxSizableButtonGadget*>(GadgetWithMouse()))
        gadget->MouseEnter(modKeys, point - gadget->GetBounds().TopLeft());
    Invalidate(true);
    owl::TGadgetWindow::EvMouseMove(modKeys, point);
}

LRESULT UxGadgetWindow::EvMouseLeave(WPARAM, LPARAM) {
    // The message carries no point.
    if (auto* gadget = dynamic_cast<UxSizableButtonGadget*>(GadgetWithMouse()))
        gadget->MouseLeave(0, owl::TPoint(0, 0) - gadget->GetBounds().TopLeft());
    LeaveTracking = false;
    return 0;
}

UxBorderlessGadgetWindow::UxBorderlessGadgetWindow(owl::TWindow* parent, owl::TFont* font)
    : UxBorderlessGadgetWindow(parent, Horizontal, font, nullptr) {}

UxBorderlessGadgetWindow::UxBorderlessGadgetWindow(owl::TWindow* parent, TTileDirection direction, owl::TFont* font,
                                                   owl::TModule* module)
    : UxGadgetWindow(parent, direction, font, module) {
    Attr.Style &= ~WS_BORDER;
    Attr.Style |= WS_CHILD;
}

void UxBorderlessGadgetWindow::SetupWindow() {
    owl::TGadgetWindow::SetupWindow();
    ShrinkWrapHeight = true;
}

} // namespace QorControls
