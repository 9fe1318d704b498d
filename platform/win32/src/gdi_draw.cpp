// The drawing calls: lines, shapes, pixels, region painting and the user32 rectangle helpers. They convert
// logical to device coordinates, log the call and hand the pixels to the painter.
#include <climits>
#include <algorithm>
#include <cmath>

#include "gdi_objects.h"

// user32's system colours, when user32 is linked in (FillRect accepts COLOR_* + 1 as a brush).
__attribute__((weak)) DWORD GetSysColor(int nIndex);

namespace Win32Gdi {
namespace {

// Converts n logical points, keeping their order and number, so callers can still index the result
// by their own polygon sizes. In MM_TEXT the offset is worked out once: with a viewport origin of
// 10 and a window origin of 4, x = 5 becomes 11.
std::vector<POINT> DevicePoints(const DcObject& dc, const POINT* apt, size_t n) {
    std::vector<POINT> v(n);
    const DcState& s = dc.s;
    if (s.mapMode == MM_TEXT) {
        // Whole-pixel offsets, as ToDevice adds them; a point whose sum leaves the range goes through it.
        const long long ox = (long long)s.viewportOrg.x - s.windowOrg.x;
        const long long oy = (long long)s.viewportOrg.y - s.windowOrg.y;
        for (size_t i = 0; i < n; ++i) {
            const long long dx = apt[i].x + ox, dy = apt[i].y + oy;
            // The sum is made in long long so that a coordinate near INT_MAX cannot wrap before
            // the range test.
            v[i] = dx >= INT_MIN && dx <= INT_MAX && dy >= INT_MIN && dy <= INT_MAX ? POINT{(LONG)dx, (LONG)dy}
                                                                                    : ToDevice(dc, apt[i].x, apt[i].y);
        }
        return v;
    }
    for (size_t i = 0; i < n; ++i)
        v[i] = ToDevice(dc, apt[i].x, apt[i].y);
    return v;
}

// Lays the points out as x0, y0, x1, y1 and so on, the flat argument list Log takes.
std::vector<long> Flat(const POINT* apt, size_t n) {
    std::vector<long> v;
    for (size_t i = 0; i < n; ++i) {
        v.push_back(apt[i].x);
        v.push_back(apt[i].y);
    }
    return v;
}

// BrushArg falls back on these colours when GetSysColor is not linked. An index without its own
// case gets the button-face grey.
COLORREF ClassicSysColor(int index) {
    switch (index) {
    case 5: // COLOR_WINDOW
        return RGB(255, 255, 255);
    case 8: // COLOR_WINDOWTEXT
        return RGB(0, 0, 0);
    case 13: // COLOR_HIGHLIGHT
        return RGB(0, 120, 215);
    case 14: // COLOR_HIGHLIGHTTEXT
        return RGB(255, 255, 255);
    case 16: // COLOR_BTNSHADOW
        return RGB(160, 160, 160);
    case 20: // COLOR_BTNHIGHLIGHT
        return RGB(255, 255, 255);
    case 24: // COLOR_INFOBK
        return RGB(255, 255, 225);
    default: // COLOR_BTNFACE and the rest
        return RGB(240, 240, 240);
    }
}

// A brush handle, or a system colour index + 1 as FillRect accepts it.
std::shared_ptr<BrushObject> BrushArg(HBRUSH hbr) {
    // The handle lookup comes first, so a small number counts as a colour only when it is not a
    // brush handle.
    if (auto b = Find<BrushObject>(hbr, OBJ_BRUSH))
        return b;
    auto v = (UINT_PTR)hbr;
    // Values 1 to 31 stand for colour indexes 0 to 30: a brush argument of 6 gives index 5, white
    // in the fallback table. Zero gives null, which the callers report as failure.
    if (v >= 1 && v <= 31) {
        auto b = std::make_shared<BrushObject>();
        int index = (int)v - 1;
        // An unresolved weak function has a null address, so it must be tested before it is
        // called.
        b->color = GetSysColor ? GetSysColor(index) : ClassicSysColor(index);
        return b;
    }
    return nullptr;
}

// Intersects the region with copies of itself shifted by 1 to w sideways and 1 to h up and down. A
// square from 0 to 10 with w = 2 and h = 1 shrinks to 2..8 by 1..9. Using each shift, not just the
// largest, also catches holes narrower than w or h. With both zero the region comes back
// unchanged.
RegionData Erode(const RegionData& r, int w, int h) {
    RegionData inner = r;
    for (int i = 1; i <= w; ++i)
        for (int sgn : {-1, 1}) {
            // Each copy starts from the untouched region r; shifting the shrinking result instead
            // would add the distances up.
            RegionData o = r;
            o.Offset(sgn * i, 0);
            inner = RegionData::Combine(inner, o, RGN_AND);
        }
    for (int i = 1; i <= h; ++i)
        for (int sgn : {-1, 1}) {
            RegionData o = r;
            o.Offset(0, sgn * i);
            inner = RegionData::Combine(inner, o, RGN_AND);
        }
    return inner;
}

RegionData DeviceRegion(const DcObject& dc, const RegionData& logical) {
    // Regions given to drawing calls are logical; in the common MM_TEXT case that is an offset.
    if (dc.s.mapMode == MM_TEXT) {
        RegionData d = logical;
        // In MM_TEXT, the device position of logical (0, 0) is the whole offset.
        POINT o = ToDevice(dc, 0, 0);
        d.Offset(o.x, o.y);
        return d;
    }
    // In the other modes each span's rectangle is mapped on its own and joined by union, so
    // rectangles that overlap after rounding merge. The cost is one Combine per span.
    RegionData out;
    for (auto& b : logical.bands)
        for (auto& s : b.spans) {
            RECT r = ToDeviceRect(dc, RECT{s.first, b.top, s.second, b.bottom});
            out = RegionData::Combine(out, RegionData::FromRect(r.left, r.top, r.right, r.bottom), RGN_OR);
        }
    return out;
}

} // namespace
} // namespace Win32Gdi

using namespace Win32Gdi;

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
    DC_OR(FALSE);
    // The old position must be copied out before the next statement overwrites it.
    if (lppt)
        *lppt = dc->s.pos;
    dc->s.pos = POINT{x, y};
    Log(*dc, "MoveToEx", {x, y});
    // AddPathMove receives only the DC, so the new position is stored before this call.
    if (InPath(*dc))
        AddPathMove(*dc);
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt) {
    DC_OR(FALSE);
    if (lppt)
        *lppt = dc->s.pos;
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    DC_OR(FALSE);
    // Logged before the position moves, so the entry holds both the start and the end of the line.
    Log(*dc, "LineTo", {dc->s.pos.x, dc->s.pos.y, x, y});
    // The current position is kept in logical units and converted only here, so a mapping changed
    // since MoveToEx applies to both ends.
    POINT a = ToDevice(*dc, dc->s.pos.x, dc->s.pos.y), b = ToDevice(*dc, x, y);
    if (InPath(*dc))
        AddPathLine(*dc, a, b);
    else {
        const POINT segment[] = {a, b};
        Painter::Lines(*dc, segment, 2, false);
    }
    // The position advances whether the line was painted or added to a path.
    dc->s.pos = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* apt, int cpt) {
    DC_OR(FALSE);
    if (!apt || cpt < 2)
        return FALSE;
    // Testing Logs first avoids building the flat list when nothing would record it. The current
    // position is neither read nor moved here.
    if (Logs(*dc))
        Log(*dc, "Polyline", Flat(apt, cpt));
    if (InPath(*dc))
        AddPathFigure(*dc, DevicePoints(*dc, apt, cpt));
    else
        Painter::Lines(*dc, DevicePoints(*dc, apt, cpt), false);
    return TRUE;
}

BOOL PolylineTo(HDC hdc, const POINT* apt, DWORD cpt) {
    DC_OR(FALSE);
    if (!apt || cpt < 1)
        return FALSE;
    // The current position becomes the first point, which is why a single given point is enough
    // here while Polyline needs two.
    std::vector<POINT> pts{dc->s.pos};
    pts.insert(pts.end(), apt, apt + cpt);
    if (Logs(*dc))
        Log(*dc, "PolylineTo", Flat(pts.data(), pts.size()));
    Painter::Lines(*dc, DevicePoints(*dc, pts.data(), pts.size()), false);
    dc->s.pos = apt[cpt - 1];
    return TRUE;
}

BOOL PolyPolyline(HDC hdc, const POINT* apt, const DWORD* asz, DWORD csz) {
    DC_OR(FALSE);
    if (!apt || !asz)
        return FALSE;
    // The sizes are checked and summed before anything is logged or drawn, so one short polyline
    // rejects the whole call. Sizes {2, 3} give a total of 5 points.
    size_t total = 0;
    for (DWORD i = 0; i < csz; ++i) {
        if (asz[i] < 2)
            return FALSE;
        total += asz[i];
    }
    if (Logs(*dc)) {
        // The log entry holds the number of polylines, then their sizes, then the coordinates.
        std::vector<long> args{(long)csz};
        for (DWORD i = 0; i < csz; ++i)
            args.push_back((long)asz[i]);
        auto pts = Flat(apt, total);
        args.insert(args.end(), pts.begin(), pts.end());
        Log(*dc, "PolyPolyline", args);
    }
    // The temporary vector lives until the end of this statement, so its data pointer is valid
    // throughout the call.
    Painter::PolyLines(*dc, DevicePoints(*dc, apt, total).data(), asz, csz);
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt) {
    DC_OR(FALSE);
    if (!apt || cpt < 2)
        return FALSE;
    if (Logs(*dc))
        Log(*dc, "Polygon", Flat(apt, cpt));
    if (InPath(*dc))
        AddPathFigure(*dc, DevicePoints(*dc, apt, cpt));
    else
        Painter::Polygon(*dc, {DevicePoints(*dc, apt, cpt)}, dc->s.polyFillMode);
    return TRUE;
}

BOOL PolyPolygon(HDC hdc, const POINT* apt, const INT* asz, int csz) {
    DC_OR(FALSE);
    if (!apt || !asz || csz < 1)
        return FALSE;
    std::vector<std::vector<POINT>> polys;
    // Index of the current polygon's first point within apt: with sizes {4, 3} the second polygon
    // starts at point 4.
    size_t start = 0;
    std::vector<long> args{(long)csz};
    for (int i = 0; i < csz; ++i) {
        if (asz[i] < 2)
            return FALSE;
        args.push_back(asz[i]);
        polys.push_back(DevicePoints(*dc, apt + start, asz[i]));
        start += asz[i];
    }
    auto pts = Flat(apt, start);
    args.insert(args.end(), pts.begin(), pts.end());
    Log(*dc, "PolyPolygon", args);
    // The polygons go to the painter in one call, so the fill mode can take their overlaps into
    // account.
    Painter::Polygon(*dc, polys, dc->s.polyFillMode);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    DC_OR(FALSE);
    Log(*dc, "Rectangle", {left, top, right, bottom});
    RECT d = ToDeviceRect(*dc, RECT{left, top, right, bottom});
    // While a path is open the outline is only recorded; nothing is painted.
    if (InPath(*dc))
        AddPathFigure(*dc, Painter::RectangleOutline(d));
    else
        Painter::Rectangle(*dc, d);
    return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
    DC_OR(FALSE);
    Log(*dc, "RoundRect", {left, top, right, bottom, width, height});
    // The corner width and height are lengths, so they are scaled without the origin offset: 10 at
    // a scale of 1.5 becomes 15.
    Painter::RoundRect(*dc, ToDeviceRect(*dc, RECT{left, top, right, bottom}), (int)std::lround(width * ScaleX(*dc)),
                       (int)std::lround(height * ScaleY(*dc)));
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    DC_OR(FALSE);
    Log(*dc, "Ellipse", {left, top, right, bottom});
    Painter::Ellipse(*dc, ToDeviceRect(*dc, RECT{left, top, right, bottom}));
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DC_OR(CLR_INVALID);
    Log(*dc, "SetPixel", {x, y, (long)color});
    POINT p = ToDevice(*dc, x, y);
    // Clearing the high byte keeps a successful result distinct from CLR_INVALID, which has all
    // bits set. SetPixelV depends on that.
    return Painter::SetPixel(*dc, p, color & 0x00FFFFFF) ? color & 0x00FFFFFF : CLR_INVALID;
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC hdc, int x, int y) {
    DC_OR(CLR_INVALID);
    return Painter::GetPixel(*dc, ToDevice(*dc, x, y));
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    DC_OR(FALSE);
    Log(*dc, "PatBlt", {x, y, w, h, (long)rop});
    // The far edges are computed in logical units before mapping. The null source below means only
    // the brush and the destination can take part.
    RECT d = ToDeviceRect(*dc, RECT{x, y, x + w, y + h});
    return Painter::Blt(*dc, d, nullptr, RECT{0, 0, 0, 0}, rop) ? TRUE : FALSE;
}

BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) {
    DC_OR(FALSE);
    auto rgn = Find<RegionObject>(hrgn, OBJ_REGION);
    auto brush = BrushArg(hbr);
    if (!rgn || !brush)
        return FALSE;
    // Only the bounding box is logged, not the region's full shape.
    RECT box = rgn->data.Box();
    Log(*dc, "FillRgn", {box.left, box.top, box.right, box.bottom}, {}, brush.get());
    // Where logical and device pixels coincide the region is filled as it is.
    const POINT origin = ToDevice(*dc, 0, 0);
    // This branch avoids the copy of the region that DeviceRegion would make.
    if (dc->s.mapMode == MM_TEXT && origin.x == 0 && origin.y == 0)
        Painter::FillRegion(*dc, rgn->data, brush.get(), R2_COPYPEN);
    else
        Painter::FillRegion(*dc, DeviceRegion(*dc, rgn->data), brush.get(), R2_COPYPEN);
    return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN hrgn) {
    DC_OR(FALSE);
    // Turns the DC's selected brush back into a handle so FillRgn can look it up; the log entry
    // therefore reads FillRgn.
    return FillRgn(hdc, hrgn, (HBRUSH)HandleOf(dc->s.brush.get()));
}

BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h) {
    DC_OR(FALSE);
    auto rgn = Find<RegionObject>(hrgn, OBJ_REGION);
    auto brush = BrushArg(hbr);
    if (!rgn || !brush || w < 0 || h < 0)
        return FALSE;
    RECT box = rgn->data.Box();
    Log(*dc, "FrameRgn", {box.left, box.top, box.right, box.bottom, w, h}, {}, brush.get());
    // The frame is the region minus its eroded inside, computed before mapping, so w and h are
    // logical units. A square from 0 to 10 with w = h = 1 loses 1..9 and leaves a ring one unit
    // wide. With w = h = 0 nothing is left to paint.
    RegionData frame = RegionData::Combine(rgn->data, Erode(rgn->data, w, h), RGN_DIFF);
    Painter::FillRegion(*dc, DeviceRegion(*dc, frame), brush.get(), R2_COPYPEN);
    return TRUE;
}

BOOL InvertRgn(HDC hdc, HRGN hrgn) {
    DC_OR(FALSE);
    auto rgn = Find<RegionObject>(hrgn, OBJ_REGION);
    if (!rgn)
        return FALSE;
    RECT box = rgn->data.Box();
    Log(*dc, "InvertRgn", {box.left, box.top, box.right, box.bottom});
    Painter::InvertRegion(*dc, DeviceRegion(*dc, rgn->data));
    return TRUE;
}

int FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr) {
    DC_OR(0);
    auto brush = BrushArg(hbr);
    if (!lprc || !brush)
        return 0;
    Log(*dc, "FillRect", {lprc->left, lprc->top, lprc->right, lprc->bottom}, {}, brush.get());
    // An empty or reversed rectangle is logged and reported as success without painting. The test
    // uses the logical values, before any mapping.
    if (lprc->right <= lprc->left || lprc->bottom <= lprc->top)
        return 1;
    RECT d = ToDeviceRect(*dc, *lprc);
    Painter::FillRegion(*dc, RegionData::FromRect(d.left, d.top, d.right, d.bottom), brush.get(), R2_COPYPEN);
    return 1;
}

int FrameRect(HDC hdc, const RECT* lprc, HBRUSH hbr) {
    DC_OR(0);
    auto brush = BrushArg(hbr);
    if (!lprc || !brush)
        return 0;
    Log(*dc, "FrameRect", {lprc->left, lprc->top, lprc->right, lprc->bottom}, {}, brush.get());
    if (lprc->right <= lprc->left || lprc->bottom <= lprc->top)
        return 1;
    RECT d = ToDeviceRect(*dc, *lprc);
    RegionData outer = RegionData::FromRect(d.left, d.top, d.right, d.bottom);
    // The inset is taken after mapping, so the border is one device pixel wide at any scale,
    // unlike the logical widths of FrameRgn.
    RegionData inner = RegionData::FromRect(d.left + 1, d.top + 1, d.right - 1, d.bottom - 1);
    Painter::FillRegion(*dc, RegionData::Combine(outer, inner, RGN_DIFF), brush.get(), R2_COPYPEN);
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* lprc) {
    DC_OR(FALSE);
    if (!lprc)
        return FALSE;
    Log(*dc, "InvertRect", {lprc->left, lprc->top, lprc->right, lprc->bottom});
    RECT d = ToDeviceRect(*dc, *lprc);
    Painter::InvertRegion(*dc, RegionData::FromRect(d.left, d.top, d.right, d.bottom));
    return TRUE;
}

BOOL GradientFill(HDC hdc, PTRIVERTEX pVertex, ULONG nVertex, PVOID pMesh, ULONG nMesh, ULONG ulMode) {
    DC_OR(FALSE);
    if (!pVertex || !pMesh || ulMode == GRADIENT_FILL_TRIANGLE)
        return FALSE; // triangles are not needed here
    // The mesh can be read as rectangles because triangle mode has already been refused.
    auto* rects = (const GRADIENT_RECT*)pMesh;
    Log(*dc, "GradientFill", {(long)nVertex, (long)nMesh, (long)ulMode});
    for (ULONG i = 0; i < nMesh; ++i) {
        // Indexes are checked as the loop reaches them, so rectangles painted before a bad one
        // stay painted although the call fails.
        if (rects[i].UpperLeft >= nVertex || rects[i].LowerRight >= nVertex)
            return FALSE;
        const TRIVERTEX& a = pVertex[rects[i].UpperLeft];
        const TRIVERTEX& b = pVertex[rects[i].LowerRight];
        RECT d = ToDeviceRect(*dc, RECT{a.x, a.y, b.x, b.y});
        // Any mode other than the vertical one that gets this far is painted as horizontal.
        Painter::Gradient(*dc, d, a, b, ulMode == GRADIENT_FILL_RECT_V);
    }
    return TRUE;
}
