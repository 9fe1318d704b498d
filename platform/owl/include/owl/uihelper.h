// Drawing helpers of OWL's user-interface look: 3D borders (TUIBorder), button faces (TUIFace) and system
// metrics (TUIMetric).
#pragma once

#include <owl/dc.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TUIMetric {
public:
    constexpr TUIMetric(int index, int fallback = 0) : Index(index), Fallback(fallback) {}
    int Get() const;
    operator int() const { return Get(); }

    static const TUIMetric CxBorder, CyBorder, CxEdge, CyEdge, CxVScroll, CyHScroll, CxHScroll, CyVScroll, CxSizeFrame,
        CySizeFrame, CxSmIcon, CySmIcon;

private:
    int Index;
    int Fallback;
};

class TUIBorder {
public:
    enum TStyle {
        None,
        Plain,
        Raised,
        Recessed,
        Embossed,
        Grooved,
        ButtonUp,
        ButtonDn,
        WndRaised,
        WndRecessed,
        WellSet
    };
    TUIBorder(const TRect& frame, TStyle style, UINT flags = 0);
    // The rectangle inside the border.
    TRect GetClientRect() const;
    void Paint(TDC& dc) const;
    void SetStyle(TStyle style) { Style = style; }
    static void DrawEdge(TDC& dc, const TRect& frame, UINT edge, UINT flags);

private:
    TRect Frame;
    TStyle Style;
    UINT Flags;
};

class TUIFace {
public:
    enum TState { Normal, Down, Indeterm, Disabled, Default };
    TUIFace(const TRect& faceRect, const TBitmap& bitmap, const TColor& bkgndColor = TColor::Sys3dFace,
            const TColor& fillColor = TColor::Sys3dHilight);
    // The bitmap at the face's place (moved one pixel when pressed); disabled and indeterminate faces are
    // drawn embossed.
    void Paint(TDC& dc, const TPoint& dstPt, TState state, bool pressed, bool fillFace = true);
    // Text in the face's look: the button-text colour, or etched in grey when disabled.
    static void PaintText(TDC& dc, const TRect& rect, const tstring& text, TState state, UINT format);
    static void DrawTextEtched(TDC& dc, const TRect& rect, const tstring& text, UINT format);

private:
    TRect FaceRect;
    const TBitmap& Bitmap;
    TColor BkgndColor;
    TColor FillColor;
};

} // namespace owl
PLATFORM_VISIBLE_END
