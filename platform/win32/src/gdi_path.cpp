// Paths, as far as a clip path needs them: BeginPath opens a bracket in which Rectangle, Polygon, Polyline and
// MoveToEx/LineTo add figures instead of drawing, EndPath closes it and SelectClipPath turns it into the clip
// region. The figures are kept in device coordinates, so the mapping at the time of each call holds. Text calls
// inside a bracket still draw (glyph outlines are not added to paths here).
#include "gdi_objects.h"

namespace Win32Gdi {

bool InPath(const DcObject& dc) { return dc.s.path == DcState::PathState::Open; }

void AddPathFigure(DcObject& dc, std::vector<POINT> devicePts) {
    dc.s.pathFigures.push_back(std::move(devicePts));
    dc.s.pathNewFigure = true;
}

void AddPathLine(DcObject& dc, POINT deviceFrom, POINT deviceTo) {
    if (dc.s.pathNewFigure || dc.s.pathFigures.empty()) {
        dc.s.pathFigures.push_back({deviceFrom});
        dc.s.pathNewFigure = false;
    }
    dc.s.pathFigures.back().push_back(deviceTo);
}

void AddPathMove(DcObject& dc) { dc.s.pathNewFigure = true; }

} // namespace Win32Gdi

using namespace Win32Gdi;

BOOL BeginPath(HDC hdc) {
    auto dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    Log(*dc, "BeginPath", {});
    // A new bracket discards whatever path was there.
    dc->s.path = DcState::PathState::Open;
    dc->s.pathFigures.clear();
    dc->s.pathNewFigure = true;
    return TRUE;
}

BOOL EndPath(HDC hdc) {
    auto dc = FindDc(hdc);
    if (!dc || dc->s.path != DcState::PathState::Open)
        return FALSE;
    Log(*dc, "EndPath", {});
    dc->s.path = DcState::PathState::Closed;
    return TRUE;
}

BOOL SelectClipPath(HDC hdc, int mode) {
    auto dc = FindDc(hdc);
    if (!dc || dc->s.path != DcState::PathState::Closed || mode < RGN_AND || mode > RGN_COPY)
        return FALSE;
    Log(*dc, "SelectClipPath", {mode});
    RegionData rgn = Painter::PathRegion(dc->s.pathFigures, dc->s.polyFillMode);
    // The path is used up, as on Windows.
    dc->s.path = DcState::PathState::None;
    dc->s.pathFigures.clear();
    if (mode == RGN_COPY) {
        dc->s.clip = rgn;
    } else {
        RECT b = TargetBounds(*dc);
        RegionData current = dc->s.hasClip ? dc->s.clip : RegionData::FromRect(b.left, b.top, b.right, b.bottom);
        dc->s.clip = RegionData::Combine(current, rgn, mode);
    }
    dc->s.hasClip = true;
    return TRUE;
}
