// TControl: a window of a system control class, made by this object or attached from a dialog template.
#pragma once

#include <owl/window.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TControl : public TWindow {
public:
    TControl(TWindow* parent, int id, LPCWSTR title, int x, int y, int w, int h, TModule* module = nullptr);
    // Attaches to the control with that id of the parent's dialog template when the parent is set up.
    TControl(TWindow* parent, int resourceId, TModule* module = nullptr);
    // An alias for an existing control window.
    explicit TControl(HWND handle, TModule* module = nullptr);

    // Owner-draw support: the parent hands WM_MEASUREITEM/WM_DRAWITEM of this control here.
    virtual void MeasureItem(MEASUREITEMSTRUCT& measureInfo);
    virtual void DrawItem(DRAWITEMSTRUCT& drawInfo);
    virtual void ODADrawEntire(DRAWITEMSTRUCT& drawInfo);
    virtual void ODAFocus(DRAWITEMSTRUCT& drawInfo);
    virtual void ODASelect(DRAWITEMSTRUCT& drawInfo);

protected:
    TControl();
    // WM_PAINT of a system control: the control paints itself. A derived class that draws the control itself
    // maps WM_PAINT to TWindow::EvPaint (EV_WM_PAINT), which calls Paint.
    void EvPaintControl();

    DECLARE_RESPONSE_TABLE(TControl);
};

} // namespace owl
PLATFORM_VISIBLE_END
