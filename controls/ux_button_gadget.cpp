#include "controls/ux_button_gadget.h"

#include <owl/applicat.h>
#include <owl/celarray.h>
#include <owl/gadgetwi.h>
#include <owl/system.h>

#include <vssym32.h>

#include <algorithm>

#include "base/version_test.h"
#include "controls/gdiplus_bitmap.h"
#include "controls/gdiplus_starter.h"
#include "controls/ux_theme_dll.h"
#include "controls/ux_theme_ui_face.h"

using QorLinkingUtils::UxThemeDLL;

UxSizableButtonGadget::UxSizableButtonGadget(int id, owl::TResId glyph)
    : owl::TButtonTextGadget(id, glyph, sBitmap, NonExclusive, true, Up, false, 4), Qor::LowPriorityTimer(0) {
    Init();
}

UxSizableButtonGadget::UxSizableButtonGadget(int id, owl::TResId glyph, TStyle style, TType type, bool enabled,
                                             TState state, bool sharedGlyph, UINT numChars)
    : owl::TButtonTextGadget(id, glyph, style, type, enabled, state, sharedGlyph, numChars), Qor::LowPriorityTimer(0) {
    Init();
}

void UxSizableButtonGadget::Init() {
    GdiplusStarter::EnsureStarted();
    if (IsWindowsXPOrLater())
        if (owl::TApplication* app = owl::GetApplicationObject())
            if (owl::TWindow* main = app->GetMainWindow())
                OpenTheme(main->GetHandle());
    UpdateFaceSize();
}

UxSizableButtonGadget::~UxSizableButtonGadget() {
    CloseTheme();
    delete DownFace;
    delete Face;
}

void UxSizableButtonGadget::OpenTheme(HWND window) { Theme = UxThemeDLL::OpenThemeData(window, ThemeClass); }

void UxSizableButtonGadget::CloseTheme() {
    if (Theme)
        UxThemeDLL::CloseThemeData(Theme);
    Theme = nullptr;
}

void UxSizableButtonGadget::OnTimer() {
    Invalidate(true);
    Update();
}

void UxSizableButtonGadget::UpdateFaceSize() {
    if (Face)
        FaceSize = owl::TSize(static_cast<int>(Face->GetWidth()), static_cast<int>(Face->GetHeight()));
}

bool UxSizableButtonGadget::GetFaceSize(owl::TSize& size) {
    if (!Face && !ResId.IsNull() && Window && Window->GetModule()) {
        HINSTANCE instance = Window->GetModule()->GetHandle();
        if (!ResId.IsString())
            Face = LoadPngResourceBitmap(instance, static_cast<UINT>(ResId.GetInt()));
        // Not a PNG: a bitmap resource of the same id. One GDI+ could not make still stands, at 0 x 0.
        if (!Face)
            Face = Gdiplus::Bitmap::FromResource(instance, ResId);
        UpdateFaceSize();
    }
    if (!Face)
        return false;
    size = FaceSize;
    return true;
}

Gdiplus::Bitmap* UxSizableButtonGadget::SetFace(int which, Gdiplus::Bitmap* image) {
    Gdiplus::Bitmap* previous = nullptr;
    if (which == 0) {
        previous = Face;
        Face = image;
        UpdateFaceSize();
    } else if (which == 1) {
        previous = DownFace;
        DownFace = image;
    } else {
        delete image;
        return nullptr;
    }
    if (Window) {
        owl::TRect inner, textRect, faceRect;
        GetInnerRect(inner);
        Layout(inner, textRect, faceRect);
        if ((Style & sBitmap) && Window->GetHandle()) {
            // Painted at once, with the origin at the gadget's top-left.
            owl::TClientDC dc(Window->GetHandle());
            owl::TPoint old;
            dc.SetViewportOrg(Bounds.TopLeft(), &old);
            PaintFace(dc, faceRect);
            dc.SetViewportOrg(old);
        }
    }
    return previous;
}

void UxSizableButtonGadget::Layout(owl::TRect& rect, owl::TRect& textRect, owl::TRect& faceRect) {
    const bool bitmap = (Style & sBitmap) != 0, text = (Style & sText) != 0;
    if (bitmap && !text) {
        faceRect = rect;
        return;
    }
    if (text && !bitmap) {
        textRect = rect;
        return;
    }
    owl::TSize t(0, 0), f(0, 0);
    GetTextSize(t);
    GetFaceSize(f);
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    switch (LayoutStyle) {
    case lTextLeft:
        textRect = owl::TRect(L, T, L + t.cx, B);
        faceRect = owl::TRect(L + t.cx + 2, T, R, B);
        break;
    case lTextTop:
        textRect = owl::TRect(L, T, R, T + t.cy);
        faceRect = owl::TRect(L, T + t.cy + 2, R, B + 2);
        break;
    case lTextRight:
        faceRect = owl::TRect(L, T, L + f.cx, B);
        textRect = owl::TRect(faceRect.right + 2, T, R, B);
        break;
    case lTextBottom:
        textRect = owl::TRect(L, B - t.cy, R, B);
        faceRect = owl::TRect(L, T, R, B - t.cy);
        break;
    default:
        break;
    }
}

void UxSizableButtonGadget::SetBounds(const owl::TRect& rect) {
    owl::TGadget::SetBounds(rect);
    if (!(Style & sBitmap))
        return;
    owl::TRect inner;
    GetInnerRect(inner);
    owl::TRect area = inner;
    if (Style & sText) {
        owl::TRect textRect;
        Layout(inner, textRect, area);
    }
    // The face centred in its area, each division truncating toward zero.
    owl::TSize face(0, 0);
    GetFaceSize(face);
    BitmapOrigin = owl::TPoint(area.left + (area.right - face.cx - area.left) / 2,
                               area.top + (area.bottom - face.cy - area.top) / 2);
}

void UxSizableButtonGadget::GetFaceDesiredSize(owl::TSize& size) {
    owl::TGadget::GetDesiredSize(size);
    owl::TSize face(0, 0);
    if (!GetFaceSize(face))
        return;
    if (ShrinkWrapWidth)
        size.cx += face.cx;
    if (ShrinkWrapHeight)
        size.cy += face.cy;
}

void UxSizableButtonGadget::GetDesiredSize(owl::TSize& size) {
    if (!Visible) {
        size = owl::TSize(0, 0);
        return;
    }
    if (Style & sBitmap)
        GetFaceDesiredSize(size);
    else
        owl::TGadget::GetDesiredSize(size);
    if (!(Style & sText))
        return;
    owl::TSize t(0, 0), g(0, 0);
    GetTextSize(t);
    owl::TGadget::GetDesiredSize(g);
    if (LayoutStyle == lTextLeft || LayoutStyle == lTextRight) {
        if (ShrinkWrapWidth)
            size.cx += t.cx;
        if (ShrinkWrapHeight)
            size.cy = std::max<int>(size.cy, t.cy + g.cy);
    } else {
        // Text and face share the width: the gadget needs the wider of the two.
        if (ShrinkWrapWidth)
            size.cx = std::max<int>(size.cx, t.cx + g.cx);
        if (ShrinkWrapHeight)
            size.cy += t.cy;
    }
}

void UxSizableButtonGadget::Paint(owl::TDC& dc) {
    if (!Visible)
        return;
    owl::TRect inner, textRect, faceRect;
    GetInnerRect(inner);
    Layout(inner, textRect, faceRect);
    // Background, overlay, text and face go to a memory bitmap first, then to the screen in one copy.
    const int w = Bounds.Width(), h = Bounds.Height();
    owl::TBitmap bitmap(dc, std::max(w, 1), std::max(h, 1));
    owl::TMemoryDC memory(dc);
    memory.SelectObject(bitmap);
    memory.BitBlt(0, 0, w, h, dc, 0, 0, SRCCOPY);
    PaintBorder(memory);
    if (Style & sText)
        PaintText(memory, textRect, Text);
    if (Style & sBitmap)
        PaintFace(memory, faceRect);
    dc.BitBlt(0, 0, w, h, memory, 0, 0, SRCCOPY);
}

void UxSizableButtonGadget::PaintBorder(owl::TDC& dc) {
    if (Theme)
        PaintBackground(dc, owl::TRect(0, 0, Bounds.Width(), Bounds.Height()));
    else
        owl::TButtonTextGadget::PaintBorder(dc);
}

int UxSizableButtonGadget::ThemeState() const {
    if (StateBits & StateDisabled)
        return PBS_DISABLED;
    if (IsDown())
        return PBS_PRESSED;
    if (StateBits & StateHot)
        return PBS_HOT;
    return PBS_NORMAL;
}

namespace {
// The pushed overlay, 2 pixels inside the rectangle.
void PaintPushedOverlay(owl::TDC& dc, const owl::TRect& rect) {
    Gdiplus::Graphics graphics(dc.GetHDC());
    Gdiplus::SolidBrush overlay{Gdiplus::Color(UxSizableButtonGadget::PushedOverlay)};
    graphics.FillRectangle(&overlay, rect.left + 2, rect.top + 2, rect.Width() - 4, rect.Height() - 4);
}
} // namespace

void UxSizableButtonGadget::PaintBackground(owl::TDC& dc, const owl::TRect& rect) {
    if (!Enabled) {
        StateBits |= StateDisabled;
        StateBits &= ~StateHot;
    } else {
        StateBits &= ~StateDisabled;
    }
    if (Window)
        UxThemeDLL::DrawThemeParentBackground(Window->GetHandle(), dc, &rect);
    UxThemeDLL::DrawThemeBackground(Theme, dc, BP_PUSHBUTTON, ThemeState(), &rect);
    if (Enabled && IsDown())
        PaintPushedOverlay(dc, rect);
}

void UxCustomButtonGadget::PaintBackground(owl::TDC& dc, const owl::TRect& rect) {
    if (!Window)
        return;
    if (!Enabled)
        StateBits |= StateDisabled;
    else
        StateBits &= ~StateDisabled;
    UxThemeDLL::DrawThemeBackground(Theme, dc, BP_PUSHBUTTON, ThemeState(), &rect);
    if (Enabled && IsDown())
        PaintPushedOverlay(dc, rect);
}

void UxSizableButtonGadget::PaintFace(owl::TDC& dc, const owl::TRect& faceRect) {
    if (!Face)
        return;
    owl::TSize size(0, 0);
    GetFaceSize(size);
    owl::TPoint destination = BitmapOrigin - faceRect.TopLeft();
    Gdiplus::Bitmap* image = (DownFace && State == Down) ? DownFace : Face;
    UxThemeUIFace::TState state = UxThemeUIFace::Normal;
    if (!Enabled) {
        state = UxThemeUIFace::Disabled;
    } else if (State == Indeterminate) {
        state = UxThemeUIFace::Indeterminate;
    } else if (State == Down) {
        state = UxThemeUIFace::Down;
        // A flat gadget window shows a down face one pixel down and right while the pointer is on the gadget.
        if (Window && Window->GetFlatStyle() && IsHaveMouse())
            destination.Offset(1, 1);
    }
    UxThemeUIFace(faceRect, image, size.cx, size.cy).Paint(dc, owl::TRect(0, 0, size.cx, size.cy), destination, state);
}

void UxSizableButtonGadget::PaintText(owl::TDC& dc, owl::TRect& rect, const owl::tstring& text) {
    dc.SelectObject(GetFont());
    COLORREF color = ::GetSysColor(COLOR_BTNTEXT);
    if (!Enabled)
        color = ::GetSysColor(owl::TSystem::Has3dUI() ? COLOR_3DHILIGHT : COLOR_GRAYTEXT);
    owl::TColor oldColor = dc.SetTextColor(owl::TColor(color));
    UINT format = DT_SINGLELINE | DT_NOCLIP | DT_END_ELLIPSIS;
    if (Align == aCenter)
        format |= DT_CENTER;
    else if (Align == aRight)
        format |= DT_RIGHT;
    if (LayoutStyle <= lTextBottom)
        format |= DT_VCENTER;
    UxThemeUIFace::TState state = UxThemeUIFace::Normal;
    if (!Enabled)
        state = owl::TSystem::Has3dUI() ? UxThemeUIFace::Disabled : UxThemeUIFace::Normal;
    else if (State == Down)
        state = UxThemeUIFace::Down;
    else if (State == Indeterminate)
        state = UxThemeUIFace::Indeterminate;
    UxThemeUIFace(rect, text.c_str(), format).Paint(dc, owl::TPoint(0, 0), state);
    dc.SetTextColor(oldColor);
    dc.RestoreFont();
}

void UxSizableButtonGadget::CommandEnable() {
    if (!Window || !Window->GetHandle())
        return;
    UxSizableButtonGadgetEnabler enabler(Window->GetHandle(), this);
    Window->HandleMessage(WM_COMMAND_ENABLE, 0, reinterpret_cast<LPARAM>(&enabler));
}

void UxSizableButtonGadget::Created() {
    owl::TButtonTextGadget::Created();
    if (!Theme && IsWindowsXPOrLater() && Window && Window->GetHandle())
        OpenTheme(Window->GetHandle());
}

void UxSizableButtonGadget::SysColorChange() {
    CloseTheme();
    if (UxThemeDLL::IsAppThemed() && UxThemeDLL::IsThemeActive() && Window)
        OpenTheme(Window->GetHandle());
}

void UxSizableButtonGadget::MouseEnter(UINT modKeys, const owl::TPoint& point) {
    owl::TButtonTextGadget::MouseEnter(modKeys, point);
    if (Enabled) {
        StateBits |= StateHot;
        Invalidate(true);
    }
}

void UxSizableButtonGadget::MouseLeave(UINT modKeys, const owl::TPoint& point) {
    owl::TButtonTextGadget::MouseLeave(modKeys, point);
    if (Enabled) {
        StateBits &= ~StateHot;
        Invalidate(true);
    }
}

void UxSizableButtonGadget::LButtonDown(UINT modKeys, const owl::TPoint& point) {
    owl::TButtonTextGadget::LButtonDown(modKeys, point);
    StateBits |= StatePressed;
    StateBits &= ~StateHot;
    Invalidate(true);
}

void UxSizableButtonGadget::LButtonUp(UINT modKeys, const owl::TPoint& point) {
    owl::TButtonTextGadget::LButtonUp(modKeys, point);
    StateBits &= ~StatePressed;
    Invalidate(true);
}

UxSizableButtonGadgetEnabler::UxSizableButtonGadgetEnabler(HWND receiver, UxSizableButtonGadget* gadget)
    : owl::TCommandEnabler(static_cast<UINT>(gadget->GetId()), receiver), Gadget(gadget) {}

void UxSizableButtonGadgetEnabler::Enable(bool enable) {
    owl::TCommandEnabler::Enable(enable);
    Gadget->SetEnabled(enable);
}

void UxSizableButtonGadgetEnabler::SetText(LPCWSTR text) {
    if (Gadget->GetFlags() & owl::TGadget::gfIgnoreEnablerText)
        return;
    if (!(Gadget->GetStyle() & owl::TButtonTextGadget::sText))
        return;
    const std::wstring before = Gadget->GetText();
    Gadget->SetText(text, false);
    if (before != Gadget->GetText())
        Gadget->Invalidate(true);
}

void UxSizableButtonGadgetEnabler::SetCheck(int state) {
    if (Gadget->GetGadgetWindow() && Gadget->GetGadgetWindow()->IsIgnoreCommandEnableSetCheck())
        return;
    Gadget->SetButtonState(state == Checked     ? owl::TButtonGadget::Down
                           : state == Unchecked ? owl::TButtonGadget::Up
                                                : owl::TButtonGadget::Indeterminate);
}
