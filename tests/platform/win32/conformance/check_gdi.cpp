// GDI drawing rules: line pixels and end points, pen styles, rectangles and fills, raster operations, DC brush
// and pen colours, object selection, mapping modes and clipping. Pixels are read back from DIB sections.
#include "conformance.h"

using namespace Conformance;

namespace {

const COLORREF kInk = RGB(0, 0, 0);
const COLORREF kPaper = RGB(255, 255, 255);

std::string Line(int x0, int y0, int x1, int y1) {
    Dib d(16, 16);
    MoveToEx(d.dc, x0, y0, nullptr);
    LineTo(d.dc, x1, y1);
    POINT at;
    GetCurrentPositionEx(d.dc, &at);
    return d.Marked() + Printf(" pos=%d,%d", (int)at.x, (int)at.y);
}

void LineChecks() {
    // Slopes of one half and two: every other step is a tie between two pixels.
    Report("line.shallow.right", "%s", Line(0, 0, 10, 5).c_str());
    Report("line.shallow.left", "%s", Line(10, 5, 0, 0).c_str());
    Report("line.shallow.up_right", "%s", Line(0, 5, 10, 0).c_str());
    Report("line.shallow.down_left", "%s", Line(10, 0, 0, 5).c_str());
    Report("line.steep.down", "%s", Line(1, 0, 6, 10).c_str());
    Report("line.steep.up", "%s", Line(6, 10, 1, 0).c_str());
    Report("line.steep.down_left", "%s", Line(6, 0, 1, 10).c_str());
    Report("line.thirds", "%s", Line(0, 0, 9, 3).c_str());
    Report("line.thirds.back", "%s", Line(9, 3, 0, 0).c_str());
    Report("line.diagonal", "%s", Line(2, 2, 6, 6).c_str());
    Report("line.horizontal.left", "%s", Line(8, 3, 2, 3).c_str());
    Report("line.single_point", "%s", Line(4, 4, 4, 4).c_str());
    // Polyline leaves out only the last point; the joints are drawn once.
    Dib d(16, 16);
    POINT pts[] = {{1, 1}, {8, 1}, {8, 6}, {1, 6}};
    Polyline(d.dc, pts, 4);
    Report("line.polyline", "%s", d.Marked().c_str());
}

std::string Styled(int style, int bkMode, int length = 60) {
    Dib d(length + 4, 3);
    HPEN pen = CreatePen(style, 1, kInk);
    HGDIOBJ old = SelectObject(d.dc, pen);
    SetBkMode(d.dc, bkMode);
    SetBkColor(d.dc, RGB(255, 0, 0));
    MoveToEx(d.dc, 0, 1, nullptr);
    LineTo(d.dc, length, 1);
    SelectObject(d.dc, old);
    DeleteObject(pen);
    return d.Row(1, 0, length + 2);
}

std::string Alternate(int length = 40) {
    Dib d(length + 4, 3);
    LOGBRUSH lb{BS_SOLID, kInk, 0};
    HPEN pen = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &lb, 0, nullptr);
    HGDIOBJ old = SelectObject(d.dc, pen);
    MoveToEx(d.dc, 0, 1, nullptr);
    LineTo(d.dc, length, 1);
    SelectObject(d.dc, old);
    DeleteObject(pen);
    return d.Row(1, 0, length + 2);
}

void PenStyleChecks() {
    Report("pen.dash", "%s", Styled(PS_DASH, TRANSPARENT).c_str());
    Report("pen.dot", "%s", Styled(PS_DOT, TRANSPARENT).c_str());
    Report("pen.dashdot", "%s", Styled(PS_DASHDOT, TRANSPARENT).c_str());
    Report("pen.dashdotdot", "%s", Styled(PS_DASHDOTDOT, TRANSPARENT).c_str());
    Report("pen.alternate", "%s", Alternate().c_str());
    // Opaque background: the gaps in the background colour.
    Report("pen.dash.opaque", "%s", Styled(PS_DASH, OPAQUE).c_str());
    // The pattern runs on from one segment to the next.
    Dib d(40, 8);
    HPEN pen = CreatePen(PS_DOT, 1, kInk);
    HGDIOBJ old = SelectObject(d.dc, pen);
    SetBkMode(d.dc, TRANSPARENT);
    POINT pts[] = {{0, 1}, {7, 1}, {20, 1}};
    Polyline(d.dc, pts, 3);
    MoveToEx(d.dc, 0, 4, nullptr);
    LineTo(d.dc, 7, 4);
    LineTo(d.dc, 20, 4);
    SelectObject(d.dc, old);
    DeleteObject(pen);
    Report("pen.dot.polyline_continues", "%s", d.Row(1, 0, 22).c_str());
    Report("pen.dot.lineto_restarts", "%s", d.Row(4, 0, 22).c_str());
    // A styled pen wider than one pixel is drawn solid.
    Dib w(30, 9);
    pen = CreatePen(PS_DASH, 3, kInk);
    old = SelectObject(w.dc, pen);
    MoveToEx(w.dc, 2, 4, nullptr);
    LineTo(w.dc, 26, 4);
    SelectObject(w.dc, old);
    DeleteObject(pen);
    Report("pen.wide_dash_solid", "%s", w.Row(4, 0, 30).c_str());
}

void ShapeChecks() {
    {
        Dib d(12, 10);
        Rectangle(d.dc, 1, 1, 7, 5);
        Report("rect.outline", "%s", d.Marked().c_str());
    }
    {
        // The brush fills inside the pen; without a pen the figure is a pixel smaller at right and bottom.
        Dib d(12, 10);
        HBRUSH br = CreateSolidBrush(RGB(0, 0, 255));
        HGDIOBJ oldBrush = SelectObject(d.dc, br);
        HGDIOBJ oldPen = SelectObject(d.dc, GetStockObject(NULL_PEN));
        Rectangle(d.dc, 1, 1, 5, 4);
        SelectObject(d.dc, oldPen);
        SelectObject(d.dc, oldBrush);
        DeleteObject(br);
        Report("rect.null_pen", "%s", d.Marked().c_str());
    }
    {
        Dib d(12, 10);
        RECT r{2, 2, 5, 4};
        FillRect(d.dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
        Report("fillrect.excludes_right_bottom", "%s", d.Marked().c_str());
        d.Fill(kPaper);
        RECT f{1, 1, 6, 5};
        FrameRect(d.dc, &f, (HBRUSH)GetStockObject(BLACK_BRUSH));
        Report("framerect", "%s", d.Marked().c_str());
    }
    {
        Dib d(12, 12);
        Ellipse(d.dc, 1, 1, 9, 7);
        Report("ellipse.small", "%s", d.Marked().c_str());
    }
    {
        Dib d(12, 12);
        HGDIOBJ oldPen = SelectObject(d.dc, GetStockObject(NULL_PEN));
        HGDIOBJ oldBrush = SelectObject(d.dc, GetStockObject(BLACK_BRUSH));
        POINT tri[] = {{1, 1}, {9, 1}, {1, 9}};
        Polygon(d.dc, tri, 3);
        SelectObject(d.dc, oldPen);
        SelectObject(d.dc, oldBrush);
        Report("polygon.fill_only", "%s", d.Marked().c_str());
    }
    {
        Dib d(8, 4);
        Report("setpixel.returns", "%s", ColorText(SetPixel(d.dc, 2, 1, RGB(10, 20, 30))).c_str());
        Report("getpixel.reads", "%s %s", ColorText(GetPixel(d.dc, 2, 1)).c_str(), ColorText(d.At(2, 1)).c_str());
        Report("getpixel.outside", "%s", ColorText(GetPixel(d.dc, 20, 1)).c_str());
    }
}

void RopChecks() {
    Dib d(8, 3, RGB(0x30, 0x60, 0x90));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0xF0, 0x0F, 0x55));
    HGDIOBJ old = SelectObject(d.dc, pen);
    int rops[] = {R2_XORPEN, R2_NOT, R2_MASKPEN, R2_MERGEPEN, R2_NOTCOPYPEN, R2_NOP};
    std::string s;
    for (int i = 0; i < 6; ++i) {
        SetROP2(d.dc, rops[i]);
        MoveToEx(d.dc, i, 1, nullptr);
        LineTo(d.dc, i + 1, 1);
        s += ColorText(d.At(i, 1)) + " ";
    }
    SelectObject(d.dc, old);
    DeleteObject(pen);
    Report("rop2.pen", "%s", s.c_str());

    Dib b(8, 3, RGB(0x30, 0x60, 0x90));
    HBRUSH br = CreateSolidBrush(RGB(0xF0, 0x0F, 0x55));
    HGDIOBJ oldBrush = SelectObject(b.dc, br);
    PatBlt(b.dc, 0, 0, 2, 1, PATINVERT);
    PatBlt(b.dc, 2, 0, 2, 1, DSTINVERT);
    PatBlt(b.dc, 4, 0, 2, 1, PATCOPY);
    PatBlt(b.dc, 6, 0, 2, 1, BLACKNESS);
    SelectObject(b.dc, oldBrush);
    DeleteObject(br);
    Report("patblt.rops", "%s %s %s %s", ColorText(b.At(0, 0)).c_str(), ColorText(b.At(2, 0)).c_str(),
           ColorText(b.At(4, 0)).c_str(), ColorText(b.At(6, 0)).c_str());
}

void DcColorChecks() {
    Dib a(4, 4), b(4, 4);
    Report("dccolor.defaults", "brush=%s pen=%s", ColorText(GetDCBrushColor(a.dc)).c_str(),
           ColorText(GetDCPenColor(a.dc)).c_str());
    COLORREF prev = SetDCBrushColor(a.dc, RGB(255, 0, 0));
    SetDCPenColor(a.dc, RGB(0, 0, 255));
    Report("dccolor.per_dc", "previous=%s a=%s b=%s b_pen=%s", ColorText(prev).c_str(),
           ColorText(GetDCBrushColor(a.dc)).c_str(), ColorText(GetDCBrushColor(b.dc)).c_str(),
           ColorText(GetDCPenColor(b.dc)).c_str());
    // Filling with the DC brush uses each DC's own colour.
    RECT r{0, 0, 4, 4};
    FillRect(a.dc, &r, (HBRUSH)GetStockObject(DC_BRUSH));
    FillRect(b.dc, &r, (HBRUSH)GetStockObject(DC_BRUSH));
    Report("dccolor.fill", "a=%s b=%s", ColorText(a.At(1, 1)).c_str(), ColorText(b.At(1, 1)).c_str());
    int saved = SaveDC(a.dc);
    SetDCBrushColor(a.dc, RGB(0, 255, 0));
    SetDCPenColor(a.dc, RGB(0, 255, 0));
    RestoreDC(a.dc, saved);
    Report("dccolor.restored", "brush=%s pen=%s", ColorText(GetDCBrushColor(a.dc)).c_str(),
           ColorText(GetDCPenColor(a.dc)).c_str());
    HGDIOBJ old = SelectObject(a.dc, GetStockObject(DC_PEN));
    MoveToEx(a.dc, 0, 2, nullptr);
    LineTo(a.dc, 4, 2);
    SelectObject(a.dc, old);
    Report("dccolor.pen_draws", "%s", ColorText(a.At(1, 2)).c_str());
}

void SelectionChecks() {
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 8, 8);
    HDC one = CreateCompatibleDC(screen), two = CreateCompatibleDC(screen);
    HGDIOBJ old1 = SelectObject(one, bmp);
    HGDIOBJ second = SelectObject(two, bmp);
    Report("select.bitmap_in_two_dcs", "first=%s second=%s", YesNo(old1 != nullptr), YesNo(second != nullptr));
    // Deleting an object that is selected into a DC: the reference says DeleteObject fails; Wine succeeds and
    // keeps the object until the DC lets go of it, which the stand-in follows.
    BOOL deleted = DeleteObject(bmp);
    Report("delete.selected_bitmap", "%s still_selected=%s", YesNo(deleted),
           YesNo(GetCurrentObject(one, OBJ_BITMAP) == bmp));
    SelectObject(one, old1);
    Report("delete.after_deselect", "%s", YesNo(DeleteObject(bmp)));

    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HGDIOBJ oldPen = SelectObject(one, pen);
    BOOL penDeleted = DeleteObject(pen);
    Report("delete.selected_pen", "%s type=%u", YesNo(penDeleted), (unsigned)GetObjectType(pen));
    SelectObject(one, oldPen);
    DeleteObject(pen);
    Report("delete.stock", "%s", YesNo(DeleteObject(GetStockObject(BLACK_PEN))));
    Report("select.region_result", "%d", (int)(INT_PTR)SelectObject(one, CreateRectRgn(0, 0, 2, 2)));
    Report("select.bitmap_into_screen_dc", "%s",
           YesNo(SelectObject(screen, CreateCompatibleBitmap(screen, 2, 2)) != nullptr));
    DeleteDC(one);
    DeleteDC(two);
    ReleaseDC(nullptr, screen);
}

void MappingChecks() {
    Dib d(20, 20);
    SetViewportOrgEx(d.dc, 5, 5, nullptr);
    SetWindowOrgEx(d.dc, 2, 2, nullptr);
    RECT r{2, 2, 4, 4};
    FillRect(d.dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    Report("mapping.origins", "%s", d.Marked().c_str());
    SetViewportOrgEx(d.dc, 0, 0, nullptr);
    SetWindowOrgEx(d.dc, 0, 0, nullptr);
    SetMapMode(d.dc, MM_ANISOTROPIC);
    SetWindowExtEx(d.dc, 3, 3, nullptr);
    SetViewportExtEx(d.dc, 2, 2, nullptr);
    POINT p[] = {{1, 1}, {2, 2}, {3, 3}, {-1, -1}, {-2, -2}};
    LPtoDP(d.dc, p, 5);
    Report("mapping.lptodp_rounding", "%d %d %d %d %d", (int)p[0].x, (int)p[1].x, (int)p[2].x, (int)p[3].x,
           (int)p[4].x);
    // Half-way cases: 1.5, 3, 4.5, 6, -1.5, -4.5.
    POINT q[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {-1, -1}, {-3, -3}};
    DPtoLP(d.dc, q, 6);
    Report("mapping.dptolp_rounding", "%d %d %d %d %d %d", (int)q[0].x, (int)q[1].x, (int)q[2].x, (int)q[3].x,
           (int)q[4].x, (int)q[5].x);
    SetWindowExtEx(d.dc, 2, 2, nullptr);
    SetViewportExtEx(d.dc, 3, 3, nullptr);
    POINT h[] = {{1, 1}, {3, 3}, {-1, -1}, {-3, -3}};
    LPtoDP(d.dc, h, 4);
    Report("mapping.lptodp_halves", "%d %d %d %d", (int)h[0].x, (int)h[1].x, (int)h[2].x, (int)h[3].x);
    SetMapMode(d.dc, MM_ISOTROPIC);
    SetWindowExtEx(d.dc, 100, 100, nullptr);
    SetViewportExtEx(d.dc, 50, -20, nullptr);
    SIZE e;
    GetViewportExtEx(d.dc, &e);
    Report("mapping.isotropic_extents", "%d %d", (int)e.cx, (int)e.cy);
}

void ClipChecks() {
    Dib d(12, 12);
    IntersectClipRect(d.dc, 2, 2, 8, 8);
    ExcludeClipRect(d.dc, 4, 4, 6, 6);
    RECT box;
    int kind = GetClipBox(d.dc, &box);
    Report("clip.box", "%d %s", kind, RectText(box).c_str());
    RECT all{0, 0, 12, 12};
    FillRect(d.dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    Report("clip.fill", "%s|%s|%s", d.Row(3, 0, 12).c_str(), d.Row(4, 0, 12).c_str(), d.Row(8, 0, 12).c_str());
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    int has = GetClipRgn(d.dc, got);
    Report("clip.getcliprgn", "%d %s", has, RegionText(got).c_str());
    SelectClipRgn(d.dc, nullptr);
    Report("clip.removed", "%d", GetClipRgn(d.dc, got));
    // The clip region is in device coordinates: moving the origin afterwards does not move it.
    HRGN r = CreateRectRgn(0, 0, 3, 3);
    SelectClipRgn(d.dc, r);
    DeleteObject(r);
    SetViewportOrgEx(d.dc, 1, 1, nullptr);
    Report("clip.ptvisible", "%s %s", YesNo(PtVisible(d.dc, 1, 1)), YesNo(PtVisible(d.dc, 2, 2)));
    RECT probe{0, 0, 1, 1};
    Report("clip.rectvisible", "%s", YesNo(RectVisible(d.dc, &probe)));
    DeleteObject(got);
}

// Fills under a raster operation and single pixels through a clip of two rectangles.
void ClippedDrawingChecks() {
    const COLORREF background = RGB(0x30, 0x60, 0x90), brushColour = RGB(0xF0, 0x0F, 0x55);
    Dib d(10, 4, background);
    HRGN clip = CreateRectRgn(1, 0, 4, 3);
    HRGN second = CreateRectRgn(6, 1, 9, 4);
    CombineRgn(clip, clip, second, RGN_OR);
    SelectClipRgn(d.dc, clip);
    HBRUSH br = CreateSolidBrush(brushColour);
    HGDIOBJ oldBrush = SelectObject(d.dc, br);
    HGDIOBJ oldPen = SelectObject(d.dc, GetStockObject(NULL_PEN));
    SetROP2(d.dc, R2_XORPEN);
    Rectangle(d.dc, 0, 0, 11, 5); // without a pen: the interior, all of the bitmap
    const COLORREF xored = RGB(0x30 ^ 0xF0, 0x60 ^ 0x0F, 0x90 ^ 0x55);
    Report("clip.rop_fill", "%s|%s|%s|%s", d.Row(0, 0, 10, xored, background).c_str(),
           d.Row(1, 0, 10, xored, background).c_str(), d.Row(2, 0, 10, xored, background).c_str(),
           d.Row(3, 0, 10, xored, background).c_str());
    SetROP2(d.dc, R2_NOTCOPYPEN);
    Rectangle(d.dc, 0, 0, 11, 5);
    Report("clip.rop_fill.notcopy", "%s %s", ColorText(d.At(2, 1)).c_str(), ColorText(d.At(5, 1)).c_str());
    SetROP2(d.dc, R2_COPYPEN);
    SelectObject(d.dc, oldPen);
    SelectObject(d.dc, oldBrush);
    DeleteObject(br);
    const COLORREF inside = SetPixel(d.dc, 7, 3, RGB(1, 2, 3)), outside = SetPixel(d.dc, 5, 1, RGB(1, 2, 3));
    Report("clip.setpixel", "%s %s", ColorText(inside).c_str(), ColorText(outside).c_str());
    Report("clip.setpixel.drawn", "%s %s", ColorText(d.At(7, 3)).c_str(), ColorText(d.At(5, 1)).c_str());
    SelectClipRgn(d.dc, nullptr);
    DeleteObject(clip);
    DeleteObject(second);
}

} // namespace

int main() {
    LineChecks();
    PenStyleChecks();
    ShapeChecks();
    RopChecks();
    DcColorChecks();
    SelectionChecks();
    MappingChecks();
    ClipChecks();
    ClippedDrawingChecks();
    return 0;
}
