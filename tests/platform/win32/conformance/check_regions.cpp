// Regions: their rectangles, combining, the polygon, ellipse and round-rectangle shapes, hit tests, and painting
// them.
#include "conformance.h"

using namespace Conformance;

namespace {

const char* Kind(int k) {
    switch (k) {
    case NULLREGION:
        return "null";
    case SIMPLEREGION:
        return "simple";
    case COMPLEXREGION:
        return "complex";
    case ERROR:
        return "error";
    }
    return "?";
}

void CombineChecks() {
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), r = CreateRectRgn(0, 0, 0, 0);
    struct Mode {
        int mode;
        const char* name;
    } modes[] = {{RGN_AND, "and"}, {RGN_OR, "or"}, {RGN_XOR, "xor"}, {RGN_DIFF, "diff"}, {RGN_COPY, "copy"}};
    for (const Mode& m : modes) {
        int k = CombineRgn(r, a, b, m.mode);
        Report((std::string("region.combine.") + m.name).c_str(), "%s %s", Kind(k), RegionText(r).c_str());
    }
    // Two rectangles side by side merge into one.
    HRGN left = CreateRectRgn(0, 0, 5, 5), right = CreateRectRgn(5, 0, 9, 5);
    int k = CombineRgn(r, left, right, RGN_OR);
    Report("region.combine.adjacent_merge", "%s %s", Kind(k), RegionText(r).c_str());
    HRGN below = CreateRectRgn(0, 5, 9, 8);
    k = CombineRgn(r, r, below, RGN_OR);
    Report("region.combine.bands_merge", "%s %s", Kind(k), RegionText(r).c_str());
    k = CombineRgn(r, a, a, RGN_DIFF);
    RECT box;
    GetRgnBox(r, &box);
    Report("region.empty", "%s box=%s", Kind(k), RectText(box).c_str());
    // An inverted rectangle is normalised.
    HRGN inv = CreateRectRgn(10, 10, 2, 4);
    Report("region.inverted_rect", "%s", RegionText(inv).c_str());
    SetRectRgn(inv, 3, 3, 3, 8);
    Report("region.setrectrgn_empty", "%s", RegionText(inv).c_str());
    for (HRGN h : {a, b, r, left, right, below, inv})
        DeleteObject(h);
}

void ShapeChecks() {
    POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
    HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
    Report("region.polygon.triangle", "%s", RegionText(t).c_str());
    POINT star[] = {{5, 0}, {8, 10}, {0, 3}, {10, 3}, {2, 10}};
    HRGN alt = CreatePolygonRgn(star, 5, ALTERNATE), wind = CreatePolygonRgn(star, 5, WINDING);
    Report("region.polygon.star_alternate", "%s", RegionText(alt).c_str());
    Report("region.polygon.star_winding", "%s", RegionText(wind).c_str());
    // Small markers: edges of slope 2 and 1 that cross pixel rows half-way between columns.
    POINT up[] = {{50, 35}, {45, 45}, {55, 45}};
    POINT down[] = {{50, 45}, {45, 35}, {55, 35}};
    POINT diamond[] = {{45, 40}, {50, 45}, {55, 40}, {50, 35}};
    HRGN upRgn = CreatePolygonRgn(up, 3, ALTERNATE), downRgn = CreatePolygonRgn(down, 3, ALTERNATE),
         diamondRgn = CreatePolygonRgn(diamond, 4, ALTERNATE);
    Report("region.polygon.marker_up", "%s", RegionText(upRgn).c_str());
    Report("region.polygon.marker_down", "%s", RegionText(downRgn).c_str());
    Report("region.polygon.marker_diamond", "%s", RegionText(diamondRgn).c_str());
    for (HRGN h : {upRgn, downRgn, diamondRgn})
        DeleteObject(h);
    // Elliptic regions: only the extent is compared. Wine's come as unmerged bands of a curve of its own, which
    // says nothing of the curve Windows makes.
    HRGN e = CreateEllipticRgn(0, 0, 8, 6);
    RECT ebox;
    int ekind = GetRgnBox(e, &ebox);
    Report("region.ellipse_box", "%s %s", Kind(ekind), RectText(ebox).c_str());
    HRGN rr = CreateRoundRectRgn(0, 0, 10, 8, 4, 4);
    RECT rbox;
    int rkind = GetRgnBox(rr, &rbox);
    Report("region.roundrect_box", "%s %s", Kind(rkind), RectText(rbox).c_str());
    Report("region.ptinregion", "%s %s %s", YesNo(PtInRegion(t, 0, 0)), YesNo(PtInRegion(t, 5, 4)),
           YesNo(PtInRegion(t, 5, 5)));
    RECT probe{9, 0, 12, 1};
    Report("region.rectinregion", "%s", YesNo(RectInRegion(t, &probe)));
    OffsetRgn(e, 3, -2);
    RECT box;
    GetRgnBox(e, &box);
    Report("region.offset", "%s", RectText(box).c_str());
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(copy, e, nullptr, RGN_COPY);
    Report("region.equal", "%s %s", YesNo(EqualRgn(copy, e)), YesNo(EqualRgn(copy, t)));
    for (HRGN h : {t, alt, wind, e, rr, copy})
        DeleteObject(h);
}

void PaintChecks() {
    Dib d(14, 14);
    POINT tri[] = {{2, 2}, {12, 2}, {2, 12}};
    HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
    FillRgn(d.dc, t, (HBRUSH)GetStockObject(BLACK_BRUSH));
    Report("region.fill_triangle", "%s", d.Marked().c_str());
    d.Fill(RGB(255, 255, 255));
    HRGN r = CreateRectRgn(2, 2, 8, 6);
    FrameRgn(d.dc, r, (HBRUSH)GetStockObject(BLACK_BRUSH), 2, 1);
    Report("region.frame", "%s", d.Marked().c_str());
    d.Fill(RGB(255, 255, 255));
    InvertRgn(d.dc, r);
    Report("region.invert", "%s", ColorText(d.At(3, 3)).c_str());
    // A clip region from a polygon limits a fill exactly to the region's pixels.
    d.Fill(RGB(255, 255, 255));
    SelectClipRgn(d.dc, t);
    RECT all{0, 0, 14, 14};
    FillRect(d.dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    Report("region.clip_triangle", "%s", d.Marked().c_str());
    SelectClipRgn(d.dc, nullptr);
    DeleteObject(t);
    DeleteObject(r);
}

} // namespace

int main() {
    CombineChecks();
    ShapeChecks();
    PaintChecks();
    return 0;
}
