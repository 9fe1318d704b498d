#include "controls/button_gadgets.h"

#include <owl/celarray.h>
#include <owl/gadgetwi.h>
#include <owl/uihelper.h>

#include <algorithm>

SizableButtonGadget::SizableButtonGadget(owl::TResId glyph, int id, TType type, bool enabled, TState state)
    : owl::TButtonGadget(glyph, id, type, enabled, state, false) {}

SizableButtonGadget::~SizableButtonGadget() { StopRepeat(); }

HWND SizableButtonGadget::TimerWindow() const {
    if (!Window || !Window->GetHandle())
        return nullptr;
    return ::GetParent(Window->GetHandle());
}

// Each tick posts the command to the window that holds the timer; the timer's id is the command id.
void SizableButtonGadget::RepeatTick(HWND window, UINT, UINT_PTR id, DWORD) {
    ::PostMessageW(window, WM_COMMAND, static_cast<WPARAM>(id), 0);
}

void SizableButtonGadget::StartRepeat() {
    if (!RepeatPeriod || RepeatTimer)
        return;
    HWND window = TimerWindow();
    if (!window)
        return;
    RepeatTimer = ::SetTimer(window, static_cast<UINT_PTR>(GetId()), RepeatPeriod, &RepeatTick);
    RepeatWindow = RepeatTimer ? window : nullptr;
}

void SizableButtonGadget::StopRepeat() {
    if (!RepeatTimer)
        return;
    if (::IsWindow(RepeatWindow))
        ::KillTimer(RepeatWindow, RepeatTimer);
    RepeatTimer = 0;
    RepeatWindow = nullptr;
}

void SizableButtonGadget::LButtonDown(UINT modKeys, const owl::TPoint& point) {
    StartRepeat();
    owl::TButtonGadget::LButtonDown(modKeys, point);
}

void SizableButtonGadget::MouseEnter(UINT modKeys, const owl::TPoint& point) {
    // Back over a button that is still held: the repeat goes on.
    if (Pressed)
        StartRepeat();
    owl::TButtonGadget::MouseEnter(modKeys, point);
}

void SizableButtonGadget::MouseLeave(UINT modKeys, const owl::TPoint& point) {
    StopRepeat();
    owl::TButtonGadget::MouseLeave(modKeys, point);
}

void SizableButtonGadget::LButtonUp(UINT modKeys, const owl::TPoint& point) {
    StopRepeat();
    owl::TButtonGadget::LButtonUp(modKeys, point);
}

void SizableButtonGadget::Activate(const owl::TPoint&) {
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
    if ((Type == Exclusive || Type == SemiExclusive) && State != Down)
        return;
    if (!Enabled || !Window || !Window->GetHandle())
        return;
    HWND target = (PostToGadgetWindow || (Flags & gfPostToWindow)) ? Window->GetHandle() : TimerWindow();
    if (target)
        ::PostMessageW(target, WM_COMMAND, static_cast<WPARAM>(GetId()), 0);
}

void SizableButtonGadget::GetDesiredSize(owl::TSize& size) {
    owl::TGadget::GetDesiredSize(size);
    if (!CelArray)
        BuildCelArray();
    if (!CelArray)
        return;
    if (ShrinkWrapWidth)
        size.cx += CelArray->CelSize().cx;
    if (ShrinkWrapHeight)
        size.cy += CelArray->CelSize().cy;
}

TextButtonGadget::TextButtonGadget(int id)
    : SizableButtonGadget(owl::TResId(), id, NonExclusive, true, Up), FaceColor(::GetSysColor(COLOR_BTNFACE)) {
    SetLayoutFlags(0x202);
    // The face draws a button border, raised or sunken, of one width in both looks.
    SetBorderStyle(ButtonUp);
}

void TextButtonGadget::SetText(const wchar_t* text) {
    if (text == Text.c_str())
        return;
    std::wstring next = text ? text : L"";
    if (next == Text)
        return;
    Text = std::move(next);
    InvalidateRect(owl::TRect(0, 0, Bounds.Width(), Bounds.Height()), false);
}

void TextButtonGadget::GetDesiredSize(owl::TSize& size) {
    owl::TGadget::GetDesiredSize(size);
    if (!Window)
        return;
    owl::TScreenDC dc;
    dc.SelectObject(Window->GetFont());
    TEXTMETRICW metrics{};
    dc.GetTextMetrics(metrics);
    const owl::TSize text = dc.GetTextExtent(Text);
    dc.RestoreFont();
    if (!CelArray)
        BuildCelArray();
    const owl::TSize glyph = CelArray ? CelArray->CelSize() : owl::TSize(0, 0);
    if (ShrinkWrapWidth)
        size.cx += std::max<int>(text.cx, glyph.cx);
    else
        size.cx += WidthInChars * metrics.tmAveCharWidth;
    if (ShrinkWrapHeight)
        size.cy += std::max<int>(metrics.tmHeight + 2, glyph.cy);
}

void TextButtonGadget::Paint(owl::TDC& dc) {
    const bool down = Pressed || State == Down;
    SetBorderStyle(down ? ButtonDn : ButtonUp);
    PaintBorder(dc);

    owl::TRect face(0, 0, Bounds.Width(), Bounds.Height());
    face.Inflate(-3, -3);
    dc.SelectObject(Window->GetFont());
    const owl::TSize text = dc.GetTextExtent(Text);
    if ((GlyphFlags & PerStateGlyph) && State != GlyphState)
        BuildCelArray();
    const owl::TSize glyph = CelArray ? CelArray->CelSize() : owl::TSize(0, 0);

    int x = face.left;
    int y = face.top + (face.Height() - text.cy) / 2;
    if (down) {
        ++x;
        ++y;
    }
    if (!Text.empty() && Alignment != AlignLeft && text.cx < face.Width()) {
        int free = face.Width() - text.cx - (CelArray ? glyph.cx + 4 : 0);
        x += Alignment == AlignCentre ? free / 2 : free;
    }
    if (CelArray) {
        owl::TButtonGadget::PaintFace(dc, owl::TRect(owl::TPoint(x, face.top), owl::TSize(glyph.cx, face.Height())));
        dc.SetBkMode(TRANSPARENT);
        x += glyph.cx + 4;
    }
    dc.SetBkColor(owl::TColor(State == Down && !Pressed ? ::GetSysColor(COLOR_3DHILIGHT) : FaceColor));
    dc.SetTextColor(owl::TColor(::GetSysColor(Enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT)));
    ::ExtTextOutW(dc, x, y, ETO_CLIPPED | (CelArray ? 0 : ETO_OPAQUE), &face, Text.c_str(),
                  static_cast<UINT>(Text.size()), nullptr);
    if (!Enabled)
        ::DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(Text.c_str()), static_cast<WPARAM>(Text.size()), x,
                     y, 0, 0, DST_TEXT | DSS_DISABLED);
    dc.RestoreFont();
}

owl::TDib* TextButtonGadget::GetGlyphDib() {
    if (ResId.IsNull() || !Window || !Window->GetModule())
        return nullptr;
    owl::TResId id = ResId;
    if (GlyphFlags & PerStateGlyph) {
        GlyphState = State;
        if (State == Down && !ResId.IsString())
            id = owl::TResId(ResId.GetInt() + 1);
    }
    HBITMAP bitmap = Window->GetModule()->LoadBitmap(id);
    if (!bitmap)
        return nullptr;
    auto* dib = new owl::TDib(bitmap, owl::AutoDelete);
    dib->MapUIColors(owl::TDib::MapFace | owl::TDib::MapText | owl::TDib::MapShadow | owl::TDib::MapHighlight);
    return dib;
}

void TextButtonGadget::ReleaseGlyphDib(owl::TDib* glyph) {
    if (ResId.IsNull())
        delete glyph;
    else
        owl::TButtonGadget::ReleaseGlyphDib(glyph);
}
