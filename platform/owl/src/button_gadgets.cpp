#include <owl/btntextg.h>
#include <owl/buttonga.h>
#include <owl/gadgetwi.h>
#include <owl/uihelper.h>

#include <algorithm>

namespace owl {

// TButtonGadgetEnabler
TButtonGadgetEnabler::TButtonGadgetEnabler(HWND receiver, TButtonGadget* gadget)
    : TCommandEnabler(static_cast<UINT>(gadget->GetId()), receiver), Gadget(gadget) {}

void TButtonGadgetEnabler::Enable(bool enable) {
    TCommandEnabler::Enable(enable);
    Gadget->SetEnabled(enable);
}

void TButtonGadgetEnabler::SetText(LPCWSTR text) {
    if (Gadget->GetFlags() & TGadget::gfIgnoreEnablerText)
        return;
    if (auto* textGadget = dynamic_cast<TButtonTextGadget*>(Gadget))
        textGadget->SetText(text);
}

void TButtonGadgetEnabler::SetCheck(int state) {
    Gadget->SetButtonState(state == Checked     ? TButtonGadget::Down
                           : state == Unchecked ? TButtonGadget::Up
                                                : TButtonGadget::Indeterminate);
}

// TButtonGadget
TButtonGadget::TButtonGadget(TResId glyphResIdOrIndex, int id, TType type, bool enabled, TState state, bool repeat)
    : TGadget(id, ButtonUp), ResId(glyphResIdOrIndex), Type(type), State(state), Repeat(repeat) {
    Enabled = enabled;
    TrackMouse = true;
    SetBorderStyle(Plain);
    Margins.Left = Margins.Right = Margins.Top = Margins.Bottom = 2;
}

TButtonGadget::~TButtonGadget() { delete CelArray; }

void TButtonGadget::SetButtonState(TState state) {
    if (state == State)
        return;
    State = state;
    Invalidate(true);
    if (state == Down && (Type == Exclusive || Type == SemiExclusive))
        CheckExclusively();
}

void TButtonGadget::CheckExclusively() {
    // The button goes down and the others of its group come up.
    if (State != Down) {
        State = Down;
        Invalidate(true);
    }
    if (!Window)
        return;
    // The group: the run of exclusive (and semi-exclusive) gadgets around this one.
    TGadget* groupStart = nullptr;
    for (TGadget* g = Window->FirstGadget(); g; g = g->NextGadget()) {
        auto* button = dynamic_cast<TButtonGadget*>(g);
        bool exclusive = button && (button->Type == Exclusive || button->Type == SemiExclusive);
        if (!exclusive) {
            groupStart = nullptr;
            continue;
        }
        if (!groupStart)
            groupStart = g;
        if (g == this)
            break;
    }
    for (TGadget* g = groupStart; g; g = g->NextGadget()) {
        auto* button = dynamic_cast<TButtonGadget*>(g);
        if (!button || (button->Type != Exclusive && button->Type != SemiExclusive))
            break;
        if (button != this && button->State == Down) {
            button->State = Up;
            button->Invalidate(true);
        }
    }
}

TDib* TButtonGadget::GetGlyphDib() {
    if (ResId.IsNull() || !Window || !Window->GetModule())
        return nullptr;
    HBITMAP bitmap = Window->GetModule()->LoadBitmap(ResId);
    if (!bitmap)
        return nullptr;
    auto* dib = new TDib(bitmap, AutoDelete);
    dib->MapUIColors(TDib::MapFace | TDib::MapText | TDib::MapShadow | TDib::MapHighlight);
    return dib;
}

void TButtonGadget::ReleaseGlyphDib(TDib* glyph) { delete glyph; }

void TButtonGadget::BuildCelArray() {
    TDib* dib = GetGlyphDib();
    if (!dib)
        return;
    // The cel array keeps a copy, so the glyph can be released at once.
    TScreenDC screen;
    auto* copy = new TBitmap(screen, dib->Width(), dib->Height());
    {
        TMemoryDC from(screen), to(screen);
        from.SelectObject(*dib);
        to.SelectObject(*copy);
        to.BitBlt(0, 0, dib->Width(), dib->Height(), from, 0, 0);
    }
    ReleaseGlyphDib(dib);
    delete CelArray;
    CelArray = new TCelArray(copy, 1);
}

void TButtonGadget::Created() {
    if (!CelArray)
        BuildCelArray();
}

void TButtonGadget::SysColorChange() { BuildCelArray(); }

void TButtonGadget::GetDesiredSize(TSize& size) {
    TGadget::GetDesiredSize(size);
    if (!CelArray)
        BuildCelArray();
    TSize glyphSize = CelArray ? CelArray->CelSize() : TSize(0, 0);
    if (ShrinkWrapWidth)
        size.cx += glyphSize.cx;
    if (ShrinkWrapHeight)
        size.cy += glyphSize.cy;
}

void TButtonGadget::SetBounds(const TRect& rect) {
    TGadget::SetBounds(rect);
    if (!CelArray)
        return;
    TRect inner;
    GetInnerRect(inner);
    TSize size = CelArray->CelSize();
    BitmapOrigin = TPoint(inner.left + (inner.Width() - size.cx) / 2, inner.top + (inner.Height() - size.cy) / 2);
}

void TButtonGadget::PaintBorder(TDC& dc) {
    TRect face(0, 0, Bounds.Width(), Bounds.Height());
    bool down = Pressed || State == Down;
    TBrush background((State == Down && !Pressed) ? TColor::Sys3dHilight : TColor::Sys3dFace);
    dc.FillRect(face, background);
    if (!(TGadgetWindow::GetFlatStyle() && !down && !MouseInGadget))
        TUIBorder(face, down ? TUIBorder::ButtonDn : TUIBorder::ButtonUp).Paint(dc);
}

void TButtonGadget::Paint(TDC& dc) {
    PaintBorder(dc);
    bool down = Pressed || State == Down;
    TRect inner;
    GetInnerRect(inner);
    if (down)
        inner.Offset(1, 1);
    PaintFace(dc, inner);
}

void TButtonGadget::PaintFace(TDC& dc, const TRect& rect) {
    if (!CelArray)
        return;
    TSize size = CelArray->CelSize();
    TPoint at(rect.left + (rect.Width() - size.cx) / 2, rect.top + (rect.Height() - size.cy) / 2);
    TUIFace face(CelArray->CelRect(0), CelArray->GetBitmap());
    TUIFace::TState state = !Enabled ? TUIFace::Disabled : State == Indeterminate ? TUIFace::Indeterm : TUIFace::Normal;
    face.Paint(dc, at, state, false, false);
}

void TButtonGadget::CommandEnable() {
    if (!Window || !Window->GetHandle())
        return;
    TButtonGadgetEnabler enabler(Window->GetHandle(), this);
    Window->HandleMessage(WM_COMMAND_ENABLE, 0, reinterpret_cast<LPARAM>(&enabler));
}

void TButtonGadget::BeginPressed(const TPoint&) {
    Pressed = true;
    Invalidate(true);
}

void TButtonGadget::CancelPressed(const TPoint&) {
    Pressed = false;
    Invalidate(true);
}

void TButtonGadget::MouseEnter(UINT modKeys, const TPoint& point) {
    TGadget::MouseEnter(modKeys, point);
    if (TGadgetWindow::GetFlatStyle())
        Invalidate(true);
}

void TButtonGadget::MouseLeave(UINT modKeys, const TPoint& point) {
    TGadget::MouseLeave(modKeys, point);
    if (TGadgetWindow::GetFlatStyle())
        Invalidate(true);
}

void TButtonGadget::MouseMove(UINT modKeys, const TPoint& point) {
    TGadget::MouseMove(modKeys, point);
    // While the button is held, it shows pressed only when the pointer is over it.
    if (Window && Window->GetCapture() == this) {
        bool inside = PtIn(point);
        if (inside != Pressed) {
            if (inside)
                BeginPressed(point);
            else
                CancelPressed(point);
        }
    }
}

void TButtonGadget::LButtonDown(UINT modKeys, const TPoint& point) {
    TGadget::LButtonDown(modKeys, point);
    if (Window)
        Window->GadgetSetCapture(*this);
    BeginPressed(point);
}

void TButtonGadget::LButtonUp(UINT modKeys, const TPoint& point) {
    TGadget::LButtonUp(modKeys, point);
    bool wasPressed = Pressed;
    if (Window)
        Window->GadgetReleaseCapture(*this);
    if (!wasPressed)
        return;
    // Released: the button no longer shows pressed, whether the release was a click or not.
    CancelPressed(point);
    if (PtIn(point))
        Activate(point);
}

void TButtonGadget::Activate(const TPoint&) {
    Pressed = false;
    switch (Type) {
    case Exclusive:
        if (State != Down)
            CheckExclusively();
        break;
    case NonExclusive:
        SetButtonState(State == Down ? Up : Down);
        break;
    case SemiExclusive:
        if (State == Down)
            SetButtonState(Up);
        else
            CheckExclusively();
        break;
    default:
        break;
    }
    Invalidate(true);
    if (!Enabled || !Window || !Window->GetHandle())
        return;
    // To the gadget window (which passes it on along the command chain), or straight to the window's parent.
    HWND target = Window->GetHandle();
    if (!(Flags & gfPostToWindow))
        if (HWND parent = ::GetParent(target))
            target = parent;
    ::PostMessageW(target, WM_COMMAND, static_cast<WPARAM>(GetId()), 0);
}

// TButtonTextGadget
TButtonTextGadget::TButtonTextGadget(int id, TResId glyph, TStyle style, TType type, bool enabled, TState state, bool,
                                     UINT numChars)
    : TButtonGadget(glyph, id, type, enabled, state), NumChars(numChars), Style(style) {}

TButtonTextGadget::~TButtonTextGadget() { delete Font; }

TFont& TButtonTextGadget::GetFont() const { return Font ? *Font : Window->GetFont(); }

void TButtonTextGadget::SetText(LPCWSTR text, bool repaint) {
    std::wstring next = text ? text : L"";
    if (next == Text)
        return;
    Text = next;
    if (repaint && Window && Window->GetHandle()) {
        Window->LayoutSession();
        Invalidate(true);
    }
}

void TButtonTextGadget::SetStyle(TStyle style, bool repaint) {
    Style = style;
    if (repaint && Window && Window->GetHandle())
        Window->LayoutSession();
}

void TButtonTextGadget::SetAlign(TAlign align, bool repaint) {
    Align = align;
    if (repaint)
        Invalidate(true);
}

void TButtonTextGadget::SetLayoutStyle(TLayoutStyle style, bool repaint) {
    LayoutStyle = style;
    if (repaint && Window && Window->GetHandle())
        Window->LayoutSession();
}

void TButtonTextGadget::SetFont(TFont* font, bool repaint) {
    delete Font;
    Font = font;
    if (repaint && Window && Window->GetHandle())
        Window->LayoutSession();
}

void TButtonTextGadget::Created() { TButtonGadget::Created(); }

void TButtonTextGadget::GetTextSize(TSize& size) {
    TScreenDC dc;
    dc.SelectObject(GetFont());
    TEXTMETRICW metrics{};
    dc.GetTextMetrics(metrics);
    TSize extent = dc.GetTextExtent(Text);
    int numCharsWidth = static_cast<int>(NumChars) * metrics.tmAveCharWidth;
    size.cx = std::max<int>(extent.cx, numCharsWidth);
    size.cy = metrics.tmHeight;
}

void TButtonTextGadget::GetDesiredSize(TSize& size) {
    TGadget::GetDesiredSize(size);
    TSize glyphSize(0, 0), textSize(0, 0);
    if (Style & sBitmap) {
        if (!CelArray)
            BuildCelArray();
        glyphSize = CelArray ? CelArray->CelSize() : TSize(0, 0);
    }
    if (Style & sText)
        GetTextSize(textSize);
    bool sideBySide = LayoutStyle == lTextLeft || LayoutStyle == lTextRight;
    int gap = (glyphSize.cx && textSize.cx) ? 2 : 0;
    if (sideBySide) {
        size.cx += glyphSize.cx + gap + textSize.cx + 2;
        size.cy += std::max<int>(glyphSize.cy, textSize.cy) + 2;
    } else {
        size.cx += std::max<int>(glyphSize.cx, textSize.cx) + 2;
        size.cy += glyphSize.cy + gap + textSize.cy + 2;
    }
}

void TButtonTextGadget::Layout(TRect& faceRect, TRect& textRect, TRect& btnRect) {
    TSize glyphSize(0, 0);
    if ((Style & sBitmap) && CelArray)
        glyphSize = CelArray->CelSize();
    textRect = (Style & sText) ? faceRect : TRect(0, 0, 0, 0);
    btnRect = TRect(0, 0, 0, 0);
    if (!(Style & sBitmap) || !glyphSize.cx)
        return;
    if (!(Style & sText)) {
        btnRect = TRect(TPoint(faceRect.left + (faceRect.Width() - glyphSize.cx) / 2,
                               faceRect.top + (faceRect.Height() - glyphSize.cy) / 2),
                        glyphSize);
        return;
    }
    switch (LayoutStyle) {
    case lTextLeft:
        btnRect = TRect(TPoint(faceRect.right - glyphSize.cx, faceRect.top + (faceRect.Height() - glyphSize.cy) / 2),
                        glyphSize);
        textRect.right = btnRect.left - 2;
        break;
    case lTextRight:
        btnRect = TRect(TPoint(faceRect.left, faceRect.top + (faceRect.Height() - glyphSize.cy) / 2), glyphSize);
        textRect.left = btnRect.right + 2;
        break;
    case lTextTop:
        btnRect = TRect(TPoint(faceRect.left + (faceRect.Width() - glyphSize.cx) / 2, faceRect.bottom - glyphSize.cy),
                        glyphSize);
        textRect.bottom = btnRect.top - 2;
        break;
    case lTextBottom:
        btnRect = TRect(TPoint(faceRect.left + (faceRect.Width() - glyphSize.cx) / 2, faceRect.top), glyphSize);
        textRect.top = btnRect.bottom + 2;
        break;
    }
}

void TButtonTextGadget::SetBounds(const TRect& rect) {
    TButtonGadget::SetBounds(rect);
    if (!(Style & sBitmap))
        return;
    TRect inner, textRect, glyphRect;
    GetInnerRect(inner);
    Layout(inner, textRect, glyphRect);
    if (!glyphRect.IsEmpty())
        BitmapOrigin = glyphRect.TopLeft();
}

void TButtonTextGadget::PaintText(TDC& dc, TRect& rect, const tstring& text) {
    dc.SelectObject(GetFont());
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX |
                  (Align == aLeft    ? DT_LEFT
                   : Align == aRight ? DT_RIGHT
                                     : DT_CENTER);
    TUIFace::PaintText(dc, rect, text, Enabled ? TUIFace::Normal : TUIFace::Disabled, format);
    dc.RestoreFont();
}

void TButtonTextGadget::PaintFace(TDC& dc, const TRect& rect) {
    TRect glyphRect, textRect, face(rect);
    Layout(face, textRect, glyphRect);
    if ((Style & sBitmap) && CelArray && !glyphRect.IsEmpty()) {
        TUIFace uiFace(CelArray->CelRect(0), CelArray->GetBitmap());
        uiFace.Paint(dc, glyphRect.TopLeft(), Enabled ? TUIFace::Normal : TUIFace::Disabled, false, false);
    }
    if ((Style & sText) && !Text.empty() && !textRect.IsEmpty())
        PaintText(dc, textRect, Text);
}

void TButtonTextGadget::CommandEnable() { TButtonGadget::CommandEnable(); }

} // namespace owl
