#include <owl/glyphbtn.h>
#include <owl/uihelper.h>

namespace owl {

namespace {
// The light grey of a button bitmap's background becomes the face colour.
void MapFaceColor(HBITMAP bitmap, const TColor& faceColor) {
    if (!bitmap)
        return;
    TDib dib(bitmap, NoAutoDelete);
    dib.MapUIColors(TDib::MapFace, &faceColor);
}
} // namespace

TBtnBitmap::TBtnBitmap(HINSTANCE instance, TResId resId, const TColor& faceColor)
    : TBitmap(instance, resId), FaceColor(faceColor) {
    MapFaceColor(*this, FaceColor);
}

TBtnBitmap::TBtnBitmap(HBITMAP handle, const TColor& faceColor) : TBitmap(handle, AutoDelete), FaceColor(faceColor) {
    MapFaceColor(*this, FaceColor);
}

DEFINE_RESPONSE_TABLE1(TGlyphButton, TButton)
EV_WM_PAINT
EV_WM_ERASEBKGND
EV_WM_SETFOCUS
EV_WM_KILLFOCUS
EV_WM_GETDLGCODE
EV_WM_LBUTTONDOWN
EV_WM_LBUTTONDBLCLK
EV_WM_LBUTTONUP
EV_WM_MOUSEMOVE
EV_WM_KEYDOWN
EV_WM_KEYUP
EV_WM_ENABLE
EV_WM_CANCELMODE
EV_MESSAGE(BM_GETSTATE, BmGetState)
EV_MESSAGE(BM_SETSTATE, BmSetState)
EV_MESSAGE(BM_SETSTYLE, BmSetStyle)
EV_MESSAGE(WM_SETFONT, EvSetFontMessage)
EV_MESSAGE(WM_GETFONT, EvGetFontMessage)
END_RESPONSE_TABLE;

TGlyphButton::TGlyphButton(TWindow* parent, int id, LPCWSTR text, int x, int y, int w, int h, TBtnType type,
                           bool isDefault, TModule* module)
    : TButton(parent, id, text, x, y, w, h, isDefault, module), BtnType(type) {
    // OWL draws the button itself in a class of its own.
    ClearFlag(wfPredefinedClass);
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    if (isDefault)
        Flags |= biDefault;
}

TGlyphButton::TGlyphButton(TWindow* parent, int resourceId, TBtnType type, TModule* module)
    : TButton(parent, resourceId, module), BtnType(type) {}

TGlyphButton::~TGlyphButton() {
    delete CelArray;
    for (int i = 0; i < 3; ++i)
        if (OwnsGlyph[i])
            delete Glyphs[i];
}

LPCWSTR TGlyphButton::GetClassName() { return L"OWL_GlyphBtn"; }

void TGlyphButton::GetWindowClass(WNDCLASSW& wndClass) {
    TButton::GetWindowClass(wndClass);
    wndClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
}

void TGlyphButton::SetupWindow() {
    TButton::SetupWindow();
    if (!IsWindowEnabled())
        Flags |= biDisabled;
    if (!Font)
        Font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    BuildCelArray();
}

void TGlyphButton::SetGlyph(TBitmap* bitmap, TGlyphType type, TAutoDelete autoDelete) {
    if (OwnsGlyph[type])
        delete Glyphs[type];
    Glyphs[type] = bitmap;
    OwnsGlyph[type] = autoDelete == AutoDelete;
    BuildCelArray();
}

void TGlyphButton::SetGlyph(TResId resId, TModule* module, TGlyphType type) {
    TModule* source = module ? module : GetModule();
    SetGlyph(new TBtnBitmap(source ? source->GetHandle() : nullptr, resId), type, AutoDelete);
}

void TGlyphButton::BuildCelArray() {
    delete CelArray;
    CelArray = nullptr;
    CelOf[0] = CelOf[1] = CelOf[2] = -1;
    if (!Glyphs[gtNormal])
        return;
    auto* button = dynamic_cast<TBtnBitmap*>(Glyphs[gtNormal]);
    CelFaceColor = button ? button->GetFaceColor() : TColor(TColor::Sys3dFace);
    // The glyphs side by side in one bitmap, each cel the normal glyph's size.
    TSize cel = Glyphs[gtNormal]->Size();
    int count = 0;
    for (int type = 0; type < 3; ++type)
        if (Glyphs[type])
            CelOf[type] = count++;
    TScreenDC screen;
    auto* strip = new TBitmap(screen, cel.cx * count, cel.cy);
    {
        TMemoryDC to(screen);
        to.SelectObject(*strip);
        for (int type = 0; type < 3; ++type) {
            if (CelOf[type] < 0)
                continue;
            TMemoryDC from(screen);
            from.SelectObject(*Glyphs[type]);
            to.BitBlt(CelOf[type] * cel.cx, 0, cel.cx, cel.cy, from, 0, 0);
        }
    }
    CelArray = new TCelArray(strip, count);
}

void TGlyphButton::Paint(TDC& dc, bool, TRect&) { PaintButton(dc); }

void TGlyphButton::PaintButton(TDC& dc) {
    TRect rect = GetClientRect();
    TBrush face(TColor::Sys3dFace);
    dc.FillRect(rect, face);
    PaintDefaultRect(dc, rect);
    PaintFrame(dc, rect);
    PaintFace(dc, rect);
    if (IsSet(biFocus))
        PaintFocusRect(dc, rect);
}

void TGlyphButton::PaintDefaultRect(TDC& dc, TRect& rect) {
    if (!IsSet(biDefault))
        return;
    TBrush frame(TColor::SysWindowFrame);
    dc.FrameRect(rect, frame);
    rect.Inflate(-1, -1);
}

void TGlyphButton::PaintFrame(TDC& dc, TRect& rect) {
    TUIBorder border(rect, IsSet(biPushed) ? TUIBorder::ButtonDn : TUIBorder::ButtonUp);
    border.Paint(dc);
    rect = border.GetClientRect();
}

void TGlyphButton::LayoutTextGlyph(const TRect& faceRect, TRect& textRect, TRect& glyphRect) {
    TSize glyphSize = CelArray && IsSet(biShowGlyph) ? CelArray->CelSize() : TSize(0, 0);
    tstring text = IsSet(biShowText) ? GetWindowText() : tstring();
    TSize textSize(0, 0);
    if (!text.empty()) {
        TClientDC dc(HWindow);
        HGDIOBJ old = ::SelectObject(dc, Font);
        textSize = dc.GetTextExtent(text);
        ::SelectObject(dc, old);
    }
    int gap = (glyphSize.cx && textSize.cx) ? 4 : 0;
    bool vertical = LayStyle == lsV_SGST || LayStyle == lsV_GSST;
    if (vertical) {
        int total = glyphSize.cy + gap + textSize.cy;
        int top = faceRect.top + (faceRect.Height() - total) / 2;
        glyphRect = TRect(TPoint(faceRect.left + (faceRect.Width() - glyphSize.cx) / 2, top), glyphSize);
        textRect = TRect(faceRect.left, glyphRect.bottom + gap, faceRect.right, glyphRect.bottom + gap + textSize.cy);
    } else {
        int total = glyphSize.cx + gap + textSize.cx;
        int left = faceRect.left + (faceRect.Width() - total) / 2;
        glyphRect = TRect(TPoint(left, faceRect.top + (faceRect.Height() - glyphSize.cy) / 2), glyphSize);
        textRect = TRect(glyphRect.right + gap, faceRect.top, glyphRect.right + gap + textSize.cx, faceRect.bottom);
    }
}

void TGlyphButton::PaintFace(TDC& dc, const TRect& rect) {
    TRect textRect, glyphRect;
    LayoutTextGlyph(rect, textRect, glyphRect);
    if (IsSet(biPushed)) {
        textRect.Offset(1, 1);
        glyphRect.Offset(1, 1);
    }
    bool disabled = IsSet(biDisabled);
    if (CelArray && !glyphRect.IsEmpty()) {
        // A disabled button shows its disabled glyph, else its normal glyph embossed.
        int cel = disabled && CelOf[gtDisabled] >= 0 ? CelOf[gtDisabled] : CelOf[gtNormal];
        TUIFace face(CelArray->CelRect(cel), CelArray->GetBitmap(), CelFaceColor);
        face.Paint(dc, glyphRect.TopLeft(), disabled && CelOf[gtDisabled] < 0 ? TUIFace::Disabled : TUIFace::Normal,
                   false, false);
    }
    tstring text = IsSet(biShowText) ? GetWindowText() : tstring();
    if (!text.empty()) {
        HGDIOBJ old = ::SelectObject(dc, Font);
        TUIFace::PaintText(dc, textRect, text, disabled ? TUIFace::Disabled : TUIFace::Normal,
                           DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        ::SelectObject(dc, old);
    }
}

void TGlyphButton::PaintFocusRect(TDC& dc, const TRect& faceRect) { dc.DrawFocusRect(faceRect.InflatedBy(-2, -2)); }

bool TGlyphButton::EvEraseBkgnd(HDC) { return true; }

void TGlyphButton::EvSetFocus(HWND) {
    Set(biFocus);
    Invalidate(false);
}

void TGlyphButton::EvKillFocus(HWND) {
    Clear(biFocus);
    if (IsSet(biPushed)) {
        Clear(biPushed);
        if (::GetCapture() == HWindow)
            ReleaseCapture();
    }
    Invalidate(false);
}

UINT TGlyphButton::EvGetDlgCode(const MSG*) {
    return DLGC_BUTTON | (IsSet(biDefault) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

void TGlyphButton::EvLButtonDown(UINT, const TPoint&) {
    SetCapture();
    if (::GetFocus() != HWindow)
        SetFocus();
    Set(biPushed);
    Invalidate(false);
}

void TGlyphButton::EvLButtonDblClk(UINT modKeys, const TPoint& point) { EvLButtonDown(modKeys, point); }

void TGlyphButton::EvLButtonUp(UINT, const TPoint& point) {
    if (::GetCapture() != HWindow)
        return;
    ReleaseCapture();
    bool wasPushed = IsSet(biPushed);
    Clear(biPushed);
    Invalidate(false);
    if (wasPushed && GetClientRect().Contains(point))
        ClickButton();
}

void TGlyphButton::EvMouseMove(UINT, const TPoint& point) {
    if (::GetCapture() != HWindow)
        return;
    bool inside = GetClientRect().Contains(point);
    if (inside != IsSet(biPushed)) {
        if (inside)
            Set(biPushed);
        else
            Clear(biPushed);
        Invalidate(false);
    }
}

void TGlyphButton::EvKeyDown(UINT key, UINT, UINT) {
    if (key == VK_SPACE && !IsSet(biPushed)) {
        Set(biPushed);
        Invalidate(false);
    }
}

void TGlyphButton::EvKeyUp(UINT key, UINT, UINT) {
    if (key == VK_SPACE && IsSet(biPushed)) {
        Clear(biPushed);
        Invalidate(false);
        ClickButton();
    }
}

void TGlyphButton::EvEnable(bool enabled) {
    if (enabled)
        Clear(biDisabled);
    else
        Set(biDisabled);
    if (!enabled)
        Clear(biPushed);
    Invalidate(false);
}

void TGlyphButton::EvCancelMode() {
    if (::GetCapture() == HWindow)
        ReleaseCapture();
    Clear(biPushed);
    Invalidate(false);
}

void TGlyphButton::ClickButton() {
    HWND parent = ::GetParent(HWindow);
    if (parent)
        ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetId(), BN_CLICKED), reinterpret_cast<LPARAM>(HWindow));
}

LRESULT TGlyphButton::BmGetState(WPARAM, LPARAM) { return IsSet(biPushed) ? BST_PUSHED : 0; }

LRESULT TGlyphButton::BmSetState(WPARAM wParam, LPARAM) {
    bool pushed = wParam != 0;
    if (pushed != IsSet(biPushed)) {
        if (pushed)
            Set(biPushed);
        else
            Clear(biPushed);
        Invalidate(false);
    }
    return 0;
}

LRESULT TGlyphButton::BmSetStyle(WPARAM wParam, LPARAM lParam) {
    if ((wParam & 0xF) == BS_DEFPUSHBUTTON)
        Set(biDefault);
    else
        Clear(biDefault);
    if (lParam)
        Invalidate(false);
    return 0;
}

LRESULT TGlyphButton::EvSetFontMessage(WPARAM wParam, LPARAM lParam) {
    Font = reinterpret_cast<HFONT>(wParam);
    if (LOWORD(lParam))
        Invalidate(false);
    return 0;
}

LRESULT TGlyphButton::EvGetFontMessage(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(Font); }

} // namespace owl
