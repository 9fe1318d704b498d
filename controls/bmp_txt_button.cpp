#include "controls/bmp_txt_button.h"

#include <owl/uihelper.h>

#include <vssym32.h>

#include <cwchar>

#include "base/version_test.h"
#include "controls/disabled_image.h"
#include "controls/gdiplus_starter.h"
#include "controls/resource_instance.h"
#include "controls/ux_theme_dll.h"

namespace QorControls {

using QorLinkingUtils::UxThemeDLL;

namespace {
constexpr UINT HoverTimerId = 1;
constexpr int HoverTick = 500; // ms
constexpr DWORD AddedStyle = 0xE;
} // namespace

DEFINE_RESPONSE_TABLE1(TBmpTxtButton, owl::TGlyphButton)
EV_WM_MOUSEMOVE
EV_WM_LBUTTONDOWN
EV_WM_LBUTTONUP
OWL_MSG_VOID(WM_LBUTTONDBLCLK, EvLButtonUp((UINT)wParam_, OWL_LPARAM_POINT))
EV_WM_KEYUP
EV_WM_KEYDOWN
EV_MESSAGE(WM_MOUSELEAVE, EvMouseLeave)
EV_WM_TIMER
EV_WM_THEMECHANGED
OWL_MSG_VOID(WM_RBUTTONDOWN, EvOtherButtonDown((UINT)wParam_, OWL_LPARAM_POINT))
OWL_MSG_VOID(WM_MBUTTONDOWN, EvOtherButtonDown((UINT)wParam_, OWL_LPARAM_POINT))
EV_WM_CANCELMODE
EV_WM_KILLFOCUS
EV_WM_ENABLE
END_RESPONSE_TABLE;

TBmpTxtButton::TBmpTxtButton(owl::TWindow* parentDialog, const Qor::String& hoverText, owl::TModule* module)
    : owl::TGlyphButton(parentDialog, DialogControlId, btCustom, module) {
    Init(hoverText, module);
}

TBmpTxtButton::TBmpTxtButton(owl::TWindow* parent, const Qor::String& hoverText, bool isDefault, owl::TModule* module)
    : owl::TGlyphButton(parent, CreatedId, L"", 0, 0, 0, 0, btCustom, isDefault, module) {
    Init(hoverText, module);
}

TBmpTxtButton::TBmpTxtButton(owl::TWindow* parent, int id, LPCWSTR text, int x, int y, int w, int h, TBtnType type,
                             bool isDefault, owl::TModule* module)
    : owl::TGlyphButton(parent, id, text, x, y, w, h, type, isDefault, module) {
    Init(Qor::String(), module);
}

TBmpTxtButton::TBmpTxtButton(owl::TWindow* parentDialog, int controlId, const Qor::String& hoverText)
    : owl::TGlyphButton(parentDialog, controlId, btCustom, nullptr) {
    Init(hoverText, nullptr);
}

void TBmpTxtButton::Init(const Qor::String& hoverText, owl::TModule* module) {
    HoverText = hoverText;
    ResourceModule = module;
    // The disabled glyph is drawn with GDI+, which may not have been started by any toolbar yet.
    GdiplusStarter::EnsureStarted();
}

TBmpTxtButton::~TBmpTxtButton() {
    HoverPopup.reset();
    if (Theme)
        UxThemeDLL::CloseThemeData(Theme);
}

void TBmpTxtButton::SetGlyph(UINT bitmapResId) {
    HINSTANCE instance = ResourceModule ? ResourceModule->GetHandle() : GetLibraryResourceInstance();
    owl::TGlyphButton::SetGlyph(new owl::TBtnBitmap(instance, bitmapResId), gtNormal, owl::AutoDelete);
    Invalidate(false);
}

bool TBmpTxtButton::IsToolbarClass() const { return std::wcscmp(ThemeClass, L"TOOLBAR") == 0; }

void TBmpTxtButton::SetupWindow() {
    if (IsWindowsXPOrLater())
        Theme = UxThemeDLL::OpenThemeData(HWindow, ThemeClass);
    Classic = Theme == nullptr;
    Hot = TipDone = KeyboardCue = LeaveTracking = TipShown = false;
    Elapsed = 0;
    ModifyStyle(0, AddedStyle);
    owl::TGlyphButton::SetupWindow();
}

void TBmpTxtButton::EvThemeChanged() {
    if (Theme)
        UxThemeDLL::CloseThemeData(Theme);
    Theme = nullptr;
    if (!IsWindowsXPOrLater()) {
        Classic = true;
        return;
    }
    Theme = UxThemeDLL::OpenThemeData(HWindow, ThemeClass);
    Classic = false;
}

void TBmpTxtButton::CloseHover() {
    HoverPopup.reset();
    TipShown = false;
}

void TBmpTxtButton::StopHover() {
    KillTimer(HoverTimerId);
    HoverTimer = 0;
    HoverPopup.reset();
}

void TBmpTxtButton::TurnCold() {
    if (!Hot)
        return;
    Hot = false;
    Clear(biFocus);
    if (IsSet(biPushed) && !Latching)
        SendMessage(BM_SETSTATE, FALSE);
    if (::GetCapture() == HWindow)
        ReleaseCapture();
    Invalidate(false);
}

void TBmpTxtButton::EvMouseMove(UINT modKeys, const owl::TPoint& point) {
    if (!LeaveTracking) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, HWindow, 0};
        ::TrackMouseEvent(&track);
        LeaveTracking = true;
    }
    if (TipDone) {
        // After a release nothing more until the pointer leaves.
        owl::TGlyphButton::EvMouseMove(modKeys, point);
        return;
    }
    if (!TipShown && !HoverText.IsEmpty())
        HoverTimer = SetTimer(HoverTimerId, HoverTick);
    if (GetClientRect().Contains(point)) {
        if (!Hot) {
            Hot = true;
            // The themed look and the classic toolbar look draw a hot button through the focus flag.
            if (!Classic || IsToolbarClass())
                owl::TGlyphButton::EvSetFocus(nullptr);
            Invalidate(false);
        }
    } else {
        TurnCold();
    }
}

void TBmpTxtButton::EvLButtonDown(UINT modKeys, const owl::TPoint& point) {
    owl::TGlyphButton::EvLButtonDown(modKeys, point);
    SetCapture();
    HoverPopup.reset();
    Hot = true;
    Invalidate(false);
}

void TBmpTxtButton::Release(const owl::TPoint& point) {
    if (::GetCapture() == HWindow) {
        const bool wasOn = Toggled != 0;
        if (!Latching || wasOn)
            SendMessage(BM_SETSTATE, FALSE);
        if (Latching)
            Toggled = !Toggled;
        if (GetClientRect().Contains(point))
            ClickButton();
    }
    if (::GetCapture() == HWindow)
        ReleaseCapture();
    TipDone = true;
    Invalidate(false);
}

void TBmpTxtButton::EvLButtonUp(UINT, const owl::TPoint& point) { Release(point); }

void TBmpTxtButton::EvKeyUp(UINT key, UINT repeatCount, UINT flags) {
    owl::TGlyphButton::EvKeyUp(key, repeatCount, flags);
    if (key == VK_TAB) {
        KeyboardCue = true;
        Clear(biDefault);
    }
    Invalidate(false);
}

void TBmpTxtButton::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    owl::TGlyphButton::EvKeyDown(key, repeatCount, flags);
    StopHover();
    Invalidate(false);
}

LRESULT TBmpTxtButton::EvMouseLeave(WPARAM, LPARAM) {
    if (!HoverText.IsEmpty()) {
        StopHover();
        TipShown = false;
    }
    TurnCold();
    LeaveTracking = false;
    TipDone = false;
    return 0;
}

void TBmpTxtButton::EvTimer(UINT) {
    if ((IsSet(biPushed) && !Latching) || TipDone) {
        StopHover();
        return;
    }
    if (HoverText.IsEmpty())
        return;
    Elapsed += HoverTick;
    if (Elapsed < HoverTick)
        return;
    if (Elapsed > HoverLimit) {
        KillTimer(HoverTimerId);
        HoverTimer = 0;
        Elapsed = 0;
        HoverPopup.reset();
        return;
    }
    if (!TipShown) {
        TipShown = true;
        POINT cursor{};
        ::GetCursorPos(&cursor);
        HoverPopup = std::make_unique<Qor::Popup>(
            this, POINT{cursor.x + Qor::PopupOffset.x, cursor.y + Qor::PopupOffset.y}, HoverText);
    }
}

void TBmpTxtButton::EvOtherButtonDown(UINT, const owl::TPoint&) {
    DefaultProcessing();
    StopHover();
}

void TBmpTxtButton::EvCancelMode() {
    if (::GetCapture() == HWindow)
        ReleaseCapture();
    if (!Latching)
        Clear(biPushed);
    Invalidate(false);
}

void TBmpTxtButton::EvKillFocus(HWND) {
    Clear(biFocus);
    if (IsSet(biPushed)) {
        if (::GetCapture() == HWindow)
            ReleaseCapture();
        if (!Latching)
            Clear(biPushed);
    }
    Invalidate(false);
}

void TBmpTxtButton::EvEnable(bool enabled) {
    if (!enabled) {
        if (::GetCapture() == HWindow)
            ReleaseCapture();
        if (!Latching)
            Clear(biPushed);
        Set(biDisabled);
    } else {
        Clear(biDisabled);
    }
    Invalidate(false);
}

void TBmpTxtButton::PaintButton(owl::TDC& dc) {
    if (!Classic) {
        HTHEME theme = UxThemeDLL::OpenThemeData(HWindow, ThemeClass);
        if (theme) {
            // Disabled, pressed, hot, defaulted and normal states of the push-button part.
            int state = PBS_NORMAL;
            if (IsSet(biDisabled))
                state = PBS_DISABLED;
            else if (IsSet(biPushed))
                state = PBS_PRESSED;
            else if (IsSet(biFocus))
                state = PBS_HOT;
            else if (IsSet(biDefault))
                state = PBS_DEFAULTED;
            owl::TRect rect = GetClientRect();
            if (ParentBrush) {
                HBRUSH brush = reinterpret_cast<HBRUSH>(::SendMessageW(::GetParent(HWindow), WM_CTLCOLORBTN,
                                                                       reinterpret_cast<WPARAM>(dc.GetHDC()),
                                                                       reinterpret_cast<LPARAM>(HWindow)));
                if (brush)
                    ::FillRect(dc, &rect, brush);
            } else {
                UxThemeDLL::DrawThemeParentBackground(HWindow, dc, &rect);
            }
            UxThemeDLL::DrawThemeBackground(theme, dc, BP_PUSHBUTTON, state, &rect);
            PaintThemedFace(dc, rect);
            if (IsSet(biFocus))
                PaintFocusRect(dc, rect);
            UxThemeDLL::CloseThemeData(theme);
            return;
        }
        Classic = true;
    }
    owl::TGlyphButton::PaintButton(dc);
}

void TBmpTxtButton::PaintThemedFace(owl::TDC& dc, const owl::TRect& rect) {
    owl::TRect textRect, glyphRect;
    LayoutTextGlyph(rect, textRect, glyphRect);
    owl::TBitmap* glyph = GetGlyph(gtNormal);
    if (glyph && !glyphRect.IsEmpty()) {
        if (!IsSet(biDisabled)) {
            owl::TMemoryDC memory(dc);
            memory.SelectObject(*glyph);
            COLORREF transparent = ::GetPixel(memory, 0, 0);
            ::TransparentBlt(dc, glyphRect.left, glyphRect.top, glyphRect.Width(), glyphRect.Height(), memory, 0, 0,
                             glyphRect.Width(), glyphRect.Height(), transparent);
        } else {
            Gdiplus::Bitmap image(static_cast<HBITMAP>(glyph->GetHandle()), nullptr);
            Gdiplus::Graphics graphics(dc.GetHDC());
            Qor::DrawButtonImage(graphics, image,
                                 Gdiplus::Rect(glyphRect.left, glyphRect.top, glyphRect.Width(), glyphRect.Height()),
                                 Gdiplus::Rect(0, 0, glyphRect.Width(), glyphRect.Height()), true);
        }
    }
    const owl::tstring text = GetWindowText();
    if (!text.empty() && IsSet(biShowText)) {
        int oldMode = dc.SetBkMode(TRANSPARENT);
        owl::TColor oldColor =
            dc.SetTextColor(owl::TColor(::GetSysColor(IsSet(biDisabled) ? COLOR_GRAYTEXT : COLOR_BTNTEXT)));
        HGDIOBJ oldFont = ::SelectObject(dc, Font);
        ::DrawTextW(dc, text.c_str(), -1, &textRect, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        ::SelectObject(dc, oldFont);
        dc.SetTextColor(oldColor);
        dc.SetBkMode(oldMode);
    }
}

void TBmpTxtButton::PaintFrame(owl::TDC& dc, owl::TRect& rect) {
    if (Classic && !IsToolbarClass())
        owl::TGlyphButton::PaintFrame(dc, rect);
}

void TBmpTxtButton::PaintDefaultRect(owl::TDC& dc, owl::TRect& rect) {
    if (Classic)
        owl::TGlyphButton::PaintDefaultRect(dc, rect);
}

void TBmpTxtButton::PaintFocusRect(owl::TDC& dc, const owl::TRect& faceRect) {
    if (Classic && IsToolbarClass()) {
        // A toolbar button shows itself hot with a thin raised frame, not a focus rectangle.
        owl::TPen light(owl::TColor(::GetSysColor(COLOR_3DHILIGHT)));
        owl::TPen shadow(owl::TColor(::GetSysColor(COLOR_3DSHADOW)));
        owl::TRect r = GetClientRect();
        dc.SelectObject(light);
        dc.MoveTo(r.left, r.bottom - 1);
        dc.LineTo(r.left, r.top);
        dc.LineTo(r.right - 1, r.top);
        dc.SelectObject(shadow);
        dc.LineTo(r.right - 1, r.bottom - 1);
        dc.LineTo(r.left, r.bottom - 1);
        dc.RestorePen();
    } else if (KeyboardCue) {
        const int inset = Classic ? 2 : 3;
        owl::TRect r = Classic ? faceRect : GetClientRect();
        r.Inflate(-inset, -inset);
        dc.DrawFocusRect(r);
    }
    KeyboardCue = false;
}

void TBmpTxtButton::PaintFace(owl::TDC& dc, const owl::TRect& rect) {
    if (Classic)
        owl::TGlyphButton::PaintFace(dc, rect);
    else
        PaintThemedFace(dc, rect);
}

} // namespace QorControls
