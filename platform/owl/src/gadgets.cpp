#include <owl/gadgetwi.h>
#include <owl/uihelper.h>

namespace owl {

TGadget::TGadget(int id, TBorderStyle borderStyle) : BorderStyle(borderStyle), Id(id) { SetBorderStyle(borderStyle); }

TGadget::~TGadget() {
    if (Window)
        Window->Remove(*this);
}

void TGadget::SetBounds(const TRect& rect) {
    if (rect == Bounds)
        return;
    Invalidate(true);
    Bounds = rect;
    Invalidate(true);
}

void TGadget::SetSize(const TSize& size) {
    FixedSize = size;
    ShrinkWrapWidth = ShrinkWrapHeight = false;
    SetBounds(TRect(Bounds.TopLeft(), size));
    if (Window && Window->GetHandle())
        Window->LayoutSession();
}

int TGadget::BorderWidth() const {
    switch (BorderStyle) {
    case None:
        return 0;
    case Plain:
    case Raised:
    case Recessed:
        return 1;
    default:
        return 2;
    }
}

void TGadget::SetBorderStyle(TBorderStyle style) {
    BorderStyle = style;
    UINT width = static_cast<UINT>(BorderWidth());
    if (Borders.Left == width && Borders.Right == width && Borders.Top == width && Borders.Bottom == width)
        return;
    Borders.Left = Borders.Right = Borders.Top = Borders.Bottom = width;
    // Bounds and inner rectangle follow the borders, even when the style changes while the gadget paints.
    if (Window && Window->GetHandle())
        Window->LayoutSession();
}

void TGadget::SetBorders(const TBorders& borders) { Borders = borders; }

void TGadget::SetMargins(const TMargins& margins) { Margins = margins; }

void TGadget::GetDesiredSize(TSize& size) {
    int w = static_cast<int>(Borders.Left + Borders.Right) + Margins.Left + Margins.Right;
    int h = static_cast<int>(Borders.Top + Borders.Bottom) + Margins.Top + Margins.Bottom;
    // A shrink-wrapping gadget starts from its borders and margins and adds its contents; a fixed one keeps
    // the size it was given.
    size.cx = ShrinkWrapWidth ? w : std::max<int>(FixedSize.cx, w);
    size.cy = ShrinkWrapHeight ? h : std::max<int>(FixedSize.cy, h);
}

void TGadget::GetInnerRect(TRect& rect) {
    rect.left = static_cast<int>(Borders.Left) + Margins.Left;
    rect.top = static_cast<int>(Borders.Top) + Margins.Top;
    rect.right = Bounds.Width() - static_cast<int>(Borders.Right) - Margins.Right;
    rect.bottom = Bounds.Height() - static_cast<int>(Borders.Bottom) - Margins.Bottom;
}

void TGadget::SetEnabled(bool enabled) {
    if (Enabled == enabled)
        return;
    Enabled = enabled;
    Invalidate(true);
}

void TGadget::SetVisible(bool visible) {
    if (Visible == visible)
        return;
    Visible = visible;
    if (Window && Window->GetHandle())
        Window->LayoutSession();
}

void TGadget::Paint(TDC& dc) { PaintBorder(dc); }

void TGadget::PaintBorder(TDC& dc) {
    if (BorderStyle == None)
        return;
    TUIBorder(TRect(0, 0, Bounds.Width(), Bounds.Height()), static_cast<TUIBorder::TStyle>(BorderStyle)).Paint(dc);
}

void TGadget::Invalidate(bool erase) { InvalidateRect(TRect(0, 0, Bounds.Width(), Bounds.Height()), erase); }

void TGadget::InvalidateRect(const TRect& rect, bool erase) {
    if (Window && Window->GetHandle())
        Window->InvalidateRect(rect.OffsetBy(Bounds.left, Bounds.top), erase);
}

void TGadget::Update() {
    if (Window && Window->GetHandle())
        Window->UpdateWindow();
}

void TGadget::CommandEnable() {}
void TGadget::SysColorChange() {}
void TGadget::Created() {}
void TGadget::Inserted() {}
void TGadget::Removed() {}

bool TGadget::PtIn(const TPoint& point) {
    return Visible && TRect(0, 0, Bounds.Width(), Bounds.Height()).Contains(point);
}

void TGadget::MouseEnter(UINT, const TPoint&) { MouseInGadget = true; }
void TGadget::MouseMove(UINT, const TPoint&) {}
void TGadget::MouseLeave(UINT, const TPoint&) { MouseInGadget = false; }
void TGadget::LButtonDown(UINT, const TPoint&) {}
void TGadget::LButtonUp(UINT, const TPoint&) {}

// TSeparatorGadget
TSeparatorGadget::TSeparatorGadget(int size, int id, bool showSeparator)
    : TGadget(id, None), Size(size), ShowSeparator(showSeparator) {
    SetEnabled(false);
}

void TSeparatorGadget::GetDesiredSize(TSize& size) {
    int extent = Size ? Size : 6;
    bool horizontal = !Window || Window->GetDirection() != TGadgetWindow::Vertical;
    size.cx = horizontal ? extent : 0;
    size.cy = horizontal ? 0 : extent;
}

void TSeparatorGadget::Paint(TDC& dc) {
    if (!ShowSeparator)
        return;
    bool horizontal = !Window || Window->GetDirection() != TGadgetWindow::Vertical;
    TRect r(0, 0, Bounds.Width(), Bounds.Height());
    if (horizontal) {
        int x = r.Width() / 2 - 1;
        dc.DrawEdge(TRect(x, r.top + 2, x + 2, r.bottom - 2), EDGE_ETCHED, BF_LEFT);
    } else {
        int y = r.Height() / 2 - 1;
        dc.DrawEdge(TRect(r.left + 2, y, r.right - 2, y + 2), EDGE_ETCHED, BF_TOP);
    }
}

// TTextGadget
TTextGadget::TTextGadget(int id, TBorderStyle borderStyle, TAlign align, UINT numChars, LPCWSTR text, TFont* font)
    : TGadget(id, borderStyle), Text(text ? text : L""), Align(align), NumChars(numChars), Font(font) {
    Margins.Left = Margins.Right = 2;
}

TTextGadget::~TTextGadget() { delete Font; }

TFont& TTextGadget::GetFont() const { return Font ? *Font : Window->GetFont(); }

void TTextGadget::SetFont(TFont* font) {
    delete Font;
    Font = font;
    if (Window && Window->GetHandle())
        Window->LayoutSession();
}

void TTextGadget::SetText(LPCWSTR text) {
    std::wstring next = text ? text : L"";
    if (next == Text)
        return;
    Text = next;
    if (Window && Window->GetHandle()) {
        if (ShrinkWrapWidth && NumChars == 0)
            Window->LayoutSession();
        Invalidate(true);
    }
}

void TTextGadget::GetDesiredSize(TSize& size) {
    TGadget::GetDesiredSize(size);
    if (!Window)
        return;
    TScreenDC dc;
    dc.SelectObject(GetFont());
    TEXTMETRICW metrics{};
    dc.GetTextMetrics(metrics);
    if (ShrinkWrapWidth) {
        int textWidth = NumChars ? static_cast<int>(NumChars) * metrics.tmAveCharWidth : dc.GetTextExtent(Text).cx;
        size.cx += textWidth;
    }
    if (ShrinkWrapHeight)
        size.cy += metrics.tmHeight + 2;
}

void TTextGadget::Paint(TDC& dc) {
    PaintBorder(dc);
    TRect inner;
    GetInnerRect(inner);
    dc.SelectObject(GetFont());
    TColor oldText = dc.SetTextColor(Enabled ? TextColor : TColor::SysGrayText);
    TColor oldBk = dc.SetBkColor(BkgndColor);
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX |
                  (Align == Center  ? DT_CENTER
                   : Align == Right ? DT_RIGHT
                                    : DT_LEFT);
    // Opaque fill of the inner area, then the text clipped to it.
    TBrush background(BkgndColor);
    dc.FillRect(inner, background);
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(Text.c_str(), static_cast<int>(Text.size()), inner, format);
    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBk);
    dc.RestoreFont();
}

} // namespace owl
