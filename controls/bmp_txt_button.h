// QorControls::TBmpTxtButton: a push button with a glyph (and optionally text), drawn with the system's visual
// styles when they are active and in OWL's classic glyph-button look otherwise, that shows a hover text half a
// second after the pointer comes to rest on it. The module's dialogs use it as their help button.
#pragma once

#include <owl/glyphbtn.h>

#include <uxtheme.h>

#include <memory>

#include "base/qor_string.h"
#include "controls/popup.h"

namespace QorControls {

class TBmpTxtButton : public owl::TGlyphButton {
public:
    static constexpr int DialogControlId = 1164; // the help button of the module's dialog templates
    static constexpr int CreatedId = 9;

    // Over the dialog's control 1164.
    TBmpTxtButton(owl::TWindow* parentDialog, const Qor::String& hoverText, owl::TModule* module);
    // A window of its own (id 9, no text, an empty rectangle); its owner places it.
    TBmpTxtButton(owl::TWindow* parent, const Qor::String& hoverText, bool isDefault, owl::TModule* module);
    // The same two as the module's views and dialogs call them: any id and place, or any control of a dialog.
    TBmpTxtButton(owl::TWindow* parent, int id, LPCWSTR text, int x, int y, int w, int h, TBtnType type, bool isDefault,
                  owl::TModule* module);
    TBmpTxtButton(owl::TWindow* parentDialog, int controlId, const Qor::String& hoverText);
    ~TBmpTxtButton() override;

    // The glyph: a bitmap of the button's module (the library's resources without one).
    void SetGlyph(UINT bitmapResId);
    void SetPopupText(const Qor::String& text) { HoverText = text; }

    void SetupWindow() override;

    // A latching button stays pushed on one click and pops out on the next.
    void SetLatching(bool latching) { Latching = latching; }
    bool IsToggled() const { return Toggled != 0; }
    // "BUTTON" (the default) or "TOOLBAR".
    void SetThemeClass(const wchar_t* themeClass) { ThemeClass = themeClass; }
    // The themed background is filled with the parent's WM_CTLCOLORBTN brush instead of its themed background.
    void SetParentBrush(bool parentBrush) { ParentBrush = parentBrush; }
    void SetHoverLimit(int ms) { HoverLimit = ms; }

    bool IsClassic() const { return Classic; }
    bool IsHot() const { return Hot; }
    const Qor::Popup* GetHoverPopup() const { return HoverPopup.get(); }

protected:
    void PaintButton(owl::TDC& dc) override;
    void PaintFrame(owl::TDC& dc, owl::TRect& rect) override;
    void PaintDefaultRect(owl::TDC& dc, owl::TRect& rect) override;
    void PaintFocusRect(owl::TDC& dc, const owl::TRect& faceRect) override;
    void PaintFace(owl::TDC& dc, const owl::TRect& rect) override;

    void EvMouseMove(UINT modKeys, const owl::TPoint& point);
    void EvLButtonDown(UINT modKeys, const owl::TPoint& point);
    void EvLButtonUp(UINT modKeys, const owl::TPoint& point);
    void EvKeyUp(UINT key, UINT repeatCount, UINT flags);
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
    LRESULT EvMouseLeave(WPARAM, LPARAM);
    void EvTimer(UINT timerId);
    void EvThemeChanged();
    void EvOtherButtonDown(UINT modKeys, const owl::TPoint& point);
    void EvCancelMode();
    void EvKillFocus(HWND hWndGetFocus);
    void EvEnable(bool enabled);

private:
    void Init(const Qor::String& hoverText, owl::TModule* module);
    bool IsToolbarClass() const;
    void CloseHover();
    void StopHover();
    void TurnCold();
    void Release(const owl::TPoint& point);
    void PaintThemedFace(owl::TDC& dc, const owl::TRect& rect);

    HTHEME Theme = nullptr;
    bool Classic = false;
    bool Hot = false;
    bool TipDone = false;
    bool KeyboardCue = false;
    bool LeaveTracking = false;
    const wchar_t* ThemeClass = L"BUTTON";
    Qor::String HoverText;
    std::unique_ptr<Qor::Popup> HoverPopup;
    bool TipShown = false;
    UINT_PTR HoverTimer = 0;
    int Elapsed = 0;
    int Latching = 0;
    int Toggled = 0;
    int HoverLimit = 5000;
    bool ParentBrush = false;
    owl::TModule* ResourceModule = nullptr;

    DECLARE_RESPONSE_TABLE(TBmpTxtButton);
};

} // namespace QorControls
