// QorControls::UxGadgetWindow and UxBorderlessGadgetWindow: OWL gadget windows that hold a "BUTTON" theme handle
// and tell their themed button gadgets when the pointer enters and leaves the window. The grid's toolbar derives
// from the borderless one.
#pragma once

#include <owl/gadgetwi.h>

#include <uxtheme.h>

namespace QorControls {

class UxGadgetWindow : public owl::TGadgetWindow {
public:
    // Horizontal, with the font (the window owns it; the default gadget font without one).
    UxGadgetWindow(owl::TWindow* parent, owl::TFont* font = nullptr);
    UxGadgetWindow(owl::TWindow* parent, TTileDirection direction, owl::TFont* font, owl::TModule* module);
    ~UxGadgetWindow() override;

    LPCWSTR GetClassName() override;
    HTHEME GetTheme() const { return Theme; }

protected:
    LRESULT EvThemeChanged(WPARAM, LPARAM);
    void EvMouseMove(UINT modKeys, const owl::TPoint& point);
    LRESULT EvMouseLeave(WPARAM, LPARAM);

    bool LeaveTracking = false;
    HTHEME Theme = nullptr;
    const wchar_t* ThemeClass = L"BUTTON";

private:
    void OpenTheme();

    DECLARE_RESPONSE_TABLE(UxGadgetWindow);
};

class UxBorderlessGadgetWindow : public UxGadgetWindow {
public:
    // A borderless child window.
    UxBorderlessGadgetWindow(owl::TWindow* parent, owl::TFont* font = nullptr);
    UxBorderlessGadgetWindow(owl::TWindow* parent, TTileDirection direction, owl::TFont* font, owl::TModule* module);

    // OWL's set-up, then the window sizes its height to its gadgets.
    void SetupWindow() override;
};

} // namespace QorControls
