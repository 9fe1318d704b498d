#include <owl/uihelper.h>

namespace owl {

const TUIMetric TUIMetric::CxBorder(SM_CXBORDER, 1);
const TUIMetric TUIMetric::CyBorder(SM_CYBORDER, 1);
const TUIMetric TUIMetric::CxEdge(SM_CXEDGE, 2);
const TUIMetric TUIMetric::CyEdge(SM_CYEDGE, 2);
const TUIMetric TUIMetric::CxVScroll(SM_CXVSCROLL, 17);
const TUIMetric TUIMetric::CyHScroll(SM_CYHSCROLL, 17);
const TUIMetric TUIMetric::CxHScroll(SM_CXHSCROLL, 17);
const TUIMetric TUIMetric::CyVScroll(SM_CYVSCROLL, 17);
const TUIMetric TUIMetric::CxSizeFrame(SM_CXSIZEFRAME, 4);
const TUIMetric TUIMetric::CySizeFrame(SM_CYSIZEFRAME, 4);
const TUIMetric TUIMetric::CxSmIcon(SM_CXSMICON, 16);
const TUIMetric TUIMetric::CySmIcon(SM_CYSMICON, 16);

int TUIMetric::Get() const {
    int value = ::GetSystemMetrics(Index);
    return value ? value : Fallback;
}

TUIBorder::TUIBorder(const TRect& frame, TStyle style, UINT flags) : Frame(frame), Style(style), Flags(flags) {}

namespace {
// Edge kinds and their widths for each style.
UINT EdgeOf(TUIBorder::TStyle style) {
    switch (style) {
    case TUIBorder::Raised:
        return BDR_RAISEDINNER;
    case TUIBorder::Recessed:
        return BDR_SUNKENOUTER;
    case TUIBorder::Embossed:
        return EDGE_BUMP;
    case TUIBorder::Grooved:
        return EDGE_ETCHED;
    case TUIBorder::ButtonUp:
    case TUIBorder::WndRaised:
        return EDGE_RAISED;
    case TUIBorder::ButtonDn:
    case TUIBorder::WndRecessed:
    case TUIBorder::WellSet:
        return EDGE_SUNKEN;
    default:
        return 0;
    }
}

int WidthOf(TUIBorder::TStyle style) {
    switch (style) {
    case TUIBorder::None:
        return 0;
    case TUIBorder::Plain:
    case TUIBorder::Raised:
    case TUIBorder::Recessed:
        return 1;
    default:
        return 2;
    }
}
} // namespace

TRect TUIBorder::GetClientRect() const {
    int w = WidthOf(Style);
    return Frame.InflatedBy(-w, -w);
}

void TUIBorder::Paint(TDC& dc) const {
    if (Style == None)
        return;
    if (Style == Plain) {
        TBrush frame(TColor::SysWindowFrame);
        dc.FrameRect(Frame, frame);
        return;
    }
    DrawEdge(dc, Frame, EdgeOf(Style), BF_RECT | Flags);
}

void TUIBorder::DrawEdge(TDC& dc, const TRect& frame, UINT edge, UINT flags) { dc.DrawEdge(frame, edge, flags); }

TUIFace::TUIFace(const TRect& faceRect, const TBitmap& bitmap, const TColor& bkgndColor, const TColor& fillColor)
    : FaceRect(faceRect), Bitmap(bitmap), BkgndColor(bkgndColor), FillColor(fillColor) {}

void TUIFace::Paint(TDC& dc, const TPoint& dstPt, TState state, bool pressed, bool fillFace) {
    TRect face(dstPt, FaceRect.Size());
    if (fillFace) {
        TBrush brush(state == Down && !pressed ? FillColor : BkgndColor);
        dc.FillRect(face, brush);
    }
    TPoint at = dstPt;
    if (pressed || state == Down)
        at.Offset(1, 1);
    TMemoryDC memory(dc);
    memory.SelectObject(Bitmap);
    if (state == Disabled || state == Indeterm) {
        // Embossed: what is not background (the face colour or the highlight) is drawn in the highlight colour one
        // pixel down and right, then in the shadow colour in place.
        const COLORREF face = BkgndColor.GetValue(), highlight = TColor(TColor::Sys3dHilight).GetValue();
        const COLORREF light = highlight, shadow = TColor(TColor::Sys3dShadow).GetValue();
        for (int pass = 0; pass < 2; ++pass)
            for (int y = 0; y < FaceRect.Height(); ++y)
                for (int x = 0; x < FaceRect.Width(); ++x) {
                    COLORREF pixel = ::GetPixel(memory, FaceRect.left + x, FaceRect.top + y);
                    if (pixel == face || pixel == highlight)
                        continue;
                    if (pass == 0)
                        ::SetPixel(dc, at.x + x + 1, at.y + y + 1, light);
                    else
                        ::SetPixel(dc, at.x + x, at.y + y, shadow);
                }
        return;
    }
    dc.BitBlt(at.x, at.y, FaceRect.Width(), FaceRect.Height(), memory, FaceRect.left, FaceRect.top, SRCCOPY);
}

void TUIFace::PaintText(TDC& dc, const TRect& rect, const tstring& text, TState state, UINT format) {
    if (state == Disabled) {
        DrawTextEtched(dc, rect, text, format);
        return;
    }
    int oldMode = dc.SetBkMode(TRANSPARENT);
    TColor oldColor = dc.SetTextColor(TColor::SysBtnText);
    dc.DrawText(text.c_str(), static_cast<int>(text.size()), rect, format);
    dc.SetTextColor(oldColor);
    dc.SetBkMode(oldMode);
}

void TUIFace::DrawTextEtched(TDC& dc, const TRect& rect, const tstring& text, UINT format) {
    int oldMode = dc.SetBkMode(TRANSPARENT);
    TColor oldColor = dc.SetTextColor(TColor::Sys3dHilight);
    dc.DrawText(text.c_str(), static_cast<int>(text.size()), rect.OffsetBy(1, 1), format);
    dc.SetTextColor(TColor::Sys3dShadow);
    dc.DrawText(text.c_str(), static_cast<int>(text.size()), rect, format);
    dc.SetTextColor(oldColor);
    dc.SetBkMode(oldMode);
}

} // namespace owl
