// Invalidation and painting. Every top-level window has one raster (a cairo image surface of its window
// rectangle); a child's device contexts draw into its top-level window's raster at the child's place, clipped to
// what of it is visible, as on a real screen. Snapshots are crops of these rasters.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "gdi_internal.h"
#include "loader_lock.h"
#include "user_internal.h"
#include "wide_utf8.h"

namespace Win32User {

namespace {

// One entry per DC that MakeDC or GetDC has handed out and ReleaseDC has not taken back. The
// handle is null for a screen DC.
struct DcRecord {
    HWND hwnd;
    cairo_surface_t* surface; // a reference, so a resized window's old raster outlives the DC
};

// The map is allocated once and not freed, so it stays usable while other static objects are being
// destroyed at exit.
std::map<HDC, DcRecord>& Dcs() {
    static auto* m = new std::map<HDC, DcRecord>;
    return *m;
}

// Returns the slot itself, not just the pointer, so GetDC can put a raster of a new size in it.
cairo_surface_t*& ScreenSurface() {
    static cairo_surface_t* s = nullptr;
    return s;
}

// A window's top-left corner in its top-level window's coordinates.
POINT OffsetInTop(Window* w) {
    // A top-level window is the origin of its own raster, which ends the recursion.
    if (!w->parent)
        return {0, 0};
    POINT p = OffsetInTop(w->parent);
    // A child's rect counts from its parent's client corner, and client counts from the window's
    // own corner, so both are added at each level. With a parent at 0,0 whose client starts at
    // 4,23, a child at 10,20 lands at 14,43.
    return {p.x + w->parent->client.left + w->rect.left, p.y + w->parent->client.top + w->rect.top};
}

RECT Offset(RECT r, POINT p) {
    OffsetRect(&r, p.x, p.y);
    return r;
}

RECT ClientInTop(Window* w) {
    POINT o = OffsetInTop(w);
    return Offset(w->client, o);
}

RECT WindowInTop(Window* w) {
    POINT o = OffsetInTop(w);
    return {o.x, o.y, o.x + w->Width(), o.y + w->Height()};
}

void Exclude(HRGN rgn, const RECT& r) {
    HRGN x = CreateRectRgnIndirect(&r);
    CombineRgn(rgn, rgn, x, RGN_DIFF);
    DeleteObject(x);
}

void Intersect(HRGN rgn, const RECT& r) {
    HRGN x = CreateRectRgnIndirect(&r);
    CombineRgn(rgn, rgn, x, RGN_AND);
    DeleteObject(x);
}

// Siblings are kept top first, so the walk stops at the window itself: those before it cover it,
// those after it lie beneath.
void ExcludeSiblingsAbove(HRGN rgn, Window* w) {
    auto& sibs = w->parent ? w->parent->children : TopLevelWindows();
    if (!w->parent)
        return; // top-level windows have rasters of their own
    for (Window* s : sibs) {
        if (s == w)
            break;
        if (s->Visible())
            Exclude(rgn, WindowInTop(s));
    }
}

// What of a window can be drawn, in its top-level window's coordinates.
HRGN VisibleRegion(Window* w, bool clientOnly) {
    RECT area = clientOnly ? ClientInTop(w) : WindowInTop(w);
    HRGN rgn = CreateRectRgnIndirect(&area);
    if (!VisibleOnScreen(w)) {
        // A region minus itself is empty, so a hidden window still yields a valid region handle,
        // one that clips away all drawing.
        CombineRgn(rgn, rgn, rgn, RGN_DIFF);
        return rgn;
    }
    if (w->region) {
        HRGN r = CreateRectRgn(0, 0, 0, 0);
        // The window's region is in window coordinates. It is shifted in a copy, because moving
        // the stored one would displace it a little further on each call.
        CombineRgn(r, w->region, nullptr, RGN_COPY);
        POINT o = OffsetInTop(w);
        OffsetRgn(r, o.x, o.y);
        CombineRgn(rgn, rgn, r, RGN_AND);
        DeleteObject(r);
    }
    if (w->style & WS_CLIPSIBLINGS)
        ExcludeSiblingsAbove(rgn, w);
    if (w->style & WS_CLIPCHILDREN)
        for (Window* c : w->children)
            if (c->Visible())
                Exclude(rgn, WindowInTop(c));
    // A child shows only inside the client area of its ancestors, and a sibling lying over an
    // ancestor hides the child as well, so both cuts are repeated at each level up to the top.
    for (Window* a = w->parent; a; a = a->parent) {
        Intersect(rgn, ClientInTop(a));
        if (a->style & WS_CLIPSIBLINGS)
            ExcludeSiblingsAbove(rgn, a);
    }
    return rgn;
}

// Builds a DC whose point 0,0 is the window's client corner, or its window corner when clientOnly
// is false. The limit is in those same coordinates, so an update region can be passed as it is.
// The caller gives the DC back through ReleaseDC.
HDC MakeDC(Window* w, bool clientOnly, const Win32Gdi::RegionData* limit) {
    cairo_surface_t* s = SurfaceOf(w);
    HRGN rgn = VisibleRegion(w, clientOnly);
    POINT o = OffsetInTop(w);
    if (clientOnly) {
        o.x += w->client.left;
        o.y += w->client.top;
    }
    // VisibleRegion answers in top-level coordinates and the DC counts from o, so the region is
    // shifted back before it meets the limit.
    OffsetRgn(rgn, -o.x, -o.y);
    if (limit) {
        HRGN l = Win32Gdi::NewRegion(*limit);
        CombineRgn(rgn, rgn, l, RGN_AND);
        DeleteObject(l);
    }
    HDC dc = Win32Gdi::CreateSurfaceDC(s, o.x, o.y, rgn);
    DeleteObject(rgn);
    if (dc) {
        // ResizeSurface and DropSurface may let go of the window's raster while the DC is open.
        // This extra reference keeps the pixels alive until ReleaseDC or ResetPaint drops it.
        cairo_surface_reference(s);
        Dcs()[dc] = {w->handle, s};
    }
    return dc;
}

// Copies the src pixels to a place dx,dy away and writes only inside clip. With src rows 0 to 50
// and dy -10, rows 0 to 39 receive what rows 10 to 49 held.
void CopyPixels(cairo_surface_t* s, const RECT& src, int dx, int dy, const RECT& clip) {
    int w = src.right - src.left, h = src.bottom - src.top;
    if (w <= 0 || h <= 0)
        return;
    // Source and target usually overlap, so the pixels go through a temporary image. Painting the
    // surface onto itself could read pixels that were already overwritten.
    cairo_surface_t* tmp = cairo_image_surface_create(cairo_image_surface_get_format(s), w, h);
    cairo_t* c = cairo_create(tmp);
    cairo_set_source_surface(c, s, -src.left, -src.top);
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_paint(c);
    cairo_destroy(c);
    c = cairo_create(s);
    cairo_rectangle(c, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    cairo_clip(c);
    // The temporary image starts at src's corner, so its origin goes to that corner plus the move.
    // The SOURCE operator replaces the old pixels instead of blending with them.
    cairo_set_source_surface(c, tmp, src.left + dx, src.top + dy);
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_paint(c);
    cairo_destroy(c);
    cairo_surface_destroy(tmp);
}

// Finds the next window that needs WM_PAINT, a parent before its children. It tests visibility
// only from w downwards, so the caller answers for the ancestors. It can send messages on the way,
// which is why handles are returned and kept rather than pointers.
HWND FindPaint(Window* w) {
    if (!w->Visible())
        return nullptr;
    // A window with nothing but its frame to draw gets no WM_PAINT, so the frame is drawn right
    // here. With an update pending the flag is left for BeginPaint, which draws the frame first.
    if (w->ncPaint && w->update.Empty() && !w->internalPaint) {
        // Cleared before the send, so a frame request made by the handler itself is kept for the
        // next round.
        w->ncPaint = false;
        HWND h = w->handle;
        Send(w, WM_NCPAINT, 1, 0);
        // The handler may destroy the window, so the pointer is looked up again after the message.
        if (!(w = FromHandle(h)))
            return nullptr;
    }
    if (!w->update.Empty() || w->internalPaint)
        return w->handle;
    // Children in z-order, the top one first.
    std::vector<HWND> kids;
    for (Window* c : w->children)
        kids.push_back(c->handle);
    for (HWND k : kids)
        if (Window* c = FromHandle(k))
            if (HWND p = FindPaint(c))
                return p;
    return nullptr;
}

} // namespace

// Carries a moved child's pixels to its new place so it need not be painted again. It runs after
// w->rect holds the new position, with the old one passed in. False means that no pixels were
// moved.
bool MoveWindowBits(Window* w, const RECT& oldRect) {
    Window* p = w->parent;
    if (!p || !VisibleOnScreen(w))
        return false;
    // Both rectangles are in the parent's client coordinates, so the parent's client area starts
    // at 0,0 here. In a parent 100 wide, an old rectangle from 90 to 110 is cut to 90 to 100, no
    // longer equals itself, and the move is refused.
    RECT inside{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
    RECT a, b;
    // Only a window wholly inside its parent both before and after has all its pixels to carry.
    if (!IntersectRect(&a, &oldRect, &inside) || !EqualRect(&a, &oldRect) || !IntersectRect(&b, &w->rect, &inside) ||
        !EqualRect(&b, &w->rect))
        return false;
    POINT base = OffsetInTop(p);
    base.x += p->client.left;
    base.y += p->client.top;
    RECT from = Offset(oldRect, base), to = Offset(w->rect, base);
    CopyPixels(SurfaceOf(w), from, w->rect.left - oldRect.left, w->rect.top - oldRect.top, to);
    return true;
}

// Draws the frame and the background at once but leaves the update region in place, so the
// WM_PAINT for the contents still follows.
void EraseNow(Window* w) {
    HWND h = w->handle;
    if (w->ncPaint) {
        w->ncPaint = false;
        Send(w, WM_NCPAINT, 1, 0);
        if (!(w = FromHandle(h)))
            return;
    }
    if (!w->erase || w->update.Empty())
        return;
    Win32Gdi::RegionData area = w->update;
    HDC dc = MakeDC(w, true, &area);
    if (!dc)
        return;
    // Zero from the handler means it did not erase. The flag then stays set and BeginPaint asks
    // again. The window is looked up before the flag is touched, because the handler may have
    // destroyed it.
    if (Send(w, WM_ERASEBKGND, (WPARAM)dc, 0) && (w = FromHandle(h)))
        w->erase = false;
    ReleaseDC(h, dc);
}

// Children share the raster of their top-level window. It is created white on first use, at least
// 1 by 1 pixel, and stays owned by the window, so a caller that keeps it must take its own
// reference.
cairo_surface_t* SurfaceOf(Window* w) {
    Window* t = TopLevelOf(w);
    if (!t->surface) {
        t->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(1, t->Width()), std::max(1, t->Height()));
        cairo_t* c = cairo_create(t->surface);
        cairo_set_source_rgb(c, 1, 1, 1);
        cairo_paint(c);
        cairo_destroy(c);
    }
    return t->surface;
}

// Call it after the window rectangle has changed. The old picture is kept at the top left, new
// space is white, and whatever no longer fits is cut off. A raster not yet created is left to
// SurfaceOf.
void ResizeSurface(Window* w) {
    if (w->parent || !w->surface)
        return;
    int nw = std::max(1, w->Width()), nh = std::max(1, w->Height());
    if (cairo_image_surface_get_width(w->surface) == nw && cairo_image_surface_get_height(w->surface) == nh)
        return;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, nw, nh);
    cairo_t* c = cairo_create(s);
    cairo_set_source_rgb(c, 1, 1, 1);
    cairo_paint(c);
    cairo_set_source_surface(c, w->surface, 0, 0);
    cairo_paint(c);
    cairo_destroy(c);
    // This drops the window's reference only. DCs opened earlier go on drawing into the old
    // raster, and what they draw from now on does not reach the new one.
    cairo_surface_destroy(w->surface);
    w->surface = s;
}

void DropSurface(Window* w) {
    if (w->surface) {
        cairo_surface_destroy(w->surface);
        w->surface = nullptr;
    }
}

HBRUSH BackgroundBrush(Window* w) {
    HBRUSH br = w->cls->background;
    // A class may give a system colour number plus one in place of a brush handle. COLOR_WINDOW is
    // 5, so the value 6 becomes the brush for colour 5. Null passes through as no brush.
    if (br && (ULONG_PTR)br <= (ULONG_PTR)(COLOR_MENUBAR + 1))
        return GetSysColorBrush((int)(ULONG_PTR)br - 1);
    return br;
}

void InvalidateInternal(Window* w, const RECT* clientRect, bool erase, bool allChildren) {
    RECT c{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    RECT r = clientRect ? *clientRect : c;
    InvalidateRegion(w, Win32Gdi::RegionData::FromRect(r.left, r.top, r.right, r.bottom), erase, allChildren);
}

// Adds an area, in client coordinates, to the pending update and hands it down to the children it
// reaches. Nothing is drawn here and no message is sent; NextPaintWindow finds the window later.
void InvalidateRegion(Window* w, const Win32Gdi::RegionData& area, bool erase, bool allChildren) {
    using Win32Gdi::RegionData;
    RegionData rgn = RegionData::Combine(
        area, RegionData::FromRect(0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top), RGN_AND);
    // This also ends the recursion for children that the area does not touch, since their share is
    // cut to their own client area.
    if (rgn.Empty())
        return;
    w->update = RegionData::Combine(w->update, rgn, RGN_OR);
    // A request to erase sticks: a later invalidation without it does not cancel it.
    w->erase = w->erase || erase;
    if (allChildren || !(w->style & WS_CLIPCHILDREN))
        for (Window* k : w->children) {
            if (!k->Visible())
                continue;
            // The parent paints over the child's frame too, so a frame the area reaches is drawn again.
            RECT whole{0, 0, k->Width(), k->Height()};
            RegionData onChild = RegionData::Combine(
                rgn, RegionData::FromRect(k->rect.left, k->rect.top, k->rect.right, k->rect.bottom), RGN_AND);
            // A client area that fills the whole window means there is no frame to draw again.
            if (!EqualRect(&k->client, &whole) && !onChild.Empty())
                k->ncPaint = true;
            RegionData kr = rgn;
            // Converts from the parent's client coordinates to the child's. For a child at x 10
            // whose client starts 2 pixels in, the parent's x 50 becomes 38.
            kr.Offset(-(k->rect.left + k->client.left), -(k->rect.top + k->client.top));
            InvalidateRegion(k, kr, erase, allChildren);
        }
}

// With a window given, the search stays within it and its children, and its ancestors must be
// visible too. With null it goes through the top-level windows in their order. FindPaint may send
// WM_NCPAINT meanwhile, so even a search can run window code.
HWND NextPaintWindow(HWND within) {
    if (within) {
        Window* w = FromHandle(within);
        return w && VisibleOnScreen(w) ? FindPaint(w) : nullptr;
    }
    std::vector<HWND> tops;
    for (Window* t : TopLevelWindows())
        tops.push_back(t->handle);
    for (HWND h : tops)
        if (Window* t = FromHandle(h))
            if (HWND p = FindPaint(t))
                return p;
    return nullptr;
}

bool PaintOne() {
    HWND h = NextPaintWindow(nullptr);
    if (!h)
        return false;
    // The message goes straight to the window procedure, not through the message queue.
    MSG m{h, WM_PAINT, 0, 0, Clock(), {}};
    DispatchMessageW(&m);
    return true;
}

// Asking is not passive: the search draws any frames it meets that wait alone.
bool HasPendingPaint() { return NextPaintWindow(nullptr) != nullptr; }

// Draws from the outside in, with r shrinking by each layer, so the order of the steps decides
// where each part lands. The DC must count from the window's corner, as GetWindowDC gives it.
void DefaultNcPaint(Window* w, HDC dc) {
    if (!dc)
        return;
    RECT r{0, 0, w->Width(), w->Height()};
    DWORD style = w->style, ex = w->exStyle;
    if ((ex & WS_EX_DLGMODALFRAME) || (style & (WS_THICKFRAME | WS_DLGFRAME))) {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        // The raised edge has already taken 2 pixels a side; these rings fill the rest of the
        // frame. With frame metrics of 4 and 3, a sizing border with WS_BORDER gets 1 + 1 = 2
        // rings and ends 4 pixels wide.
        int extra = ((style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) - GetSystemMetrics(SM_CXDLGFRAME) : 0) +
                    ((style & (WS_BORDER | WS_DLGFRAME)) || (ex & WS_EX_DLGMODALFRAME) ? 1 : 0);
        for (int i = 0; i < extra; ++i) {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
            InflateRect(&r, -1, -1);
        }
    } else if ((ex & (WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME)) == WS_EX_STATICEDGE) {
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        if (style & WS_BORDER) {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&r, -1, -1);
        }
    } else if (style & WS_BORDER) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be set; testing for
    // either one would give plain bordered windows a title bar.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        RECT cap{r.left, r.top, r.right, r.top + GetSystemMetrics(SM_CYCAPTION)};
        FillRect(dc, &cap, GetSysColorBrush(COLOR_ACTIVECAPTION));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        RECT tr = cap;
        tr.left += 4;
        // DT_NOPREFIX shows an ampersand in the title as it is, not as an underline.
        DrawTextW(dc, w->text.c_str(), (int)w->text.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SelectObject(dc, old);
        r.top = cap.bottom;
    }
    // This comes after the caption has moved r.top down, so the sunken edge surrounds only what
    // lies below the title.
    if (ex & WS_EX_CLIENTEDGE)
        DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    RECT client = w->client;
    DWORD bars = OwnScrollBarStyles(w);
    if (bars & WS_VSCROLL) {
        // The client rectangle leaves out the scroll bars, so they lie directly against its right
        // and bottom edges.
        RECT sb{client.right, client.top, client.right + GetSystemMetrics(SM_CXVSCROLL), client.bottom};
        PaintWindowScrollBar(w, dc, SB_VERT, sb);
    }
    if (bars & WS_HSCROLL) {
        RECT sb{client.left, client.bottom, client.right, client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
        PaintWindowScrollBar(w, dc, SB_HORZ, sb);
    }
    if ((bars & WS_VSCROLL) && (bars & WS_HSCROLL)) {
        RECT corner{client.right, client.bottom, client.right + GetSystemMetrics(SM_CXVSCROLL),
                    client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
        FillRect(dc, &corner, GetSysColorBrush(COLOR_3DFACE));
    }
}

// Ends the DCs that were not given back. The map is emptied after the loop, because erasing inside
// it would break the iteration. A later ReleaseDC on one of these handles finds no record and
// returns 0.
void ResetPaint() {
    // DCs still handed out keep their surfaces; the records go.
    for (auto& [dc, rec] : Dcs()) {
        Win32Gdi::ReleaseSurfaceDC(dc);
        cairo_surface_destroy(rec.surface);
    }
    Dcs().clear();
}

} // namespace Win32User

using namespace Win32User;

namespace {

// A region handle's contents, or null when it is no region.
const Win32Gdi::RegionData* RegionOf(HRGN rgn) {
    auto r = Win32Gdi::Find<Win32Gdi::RegionObject>(rgn, OBJ_REGION);
    return r ? &r->data : nullptr;
}

// A null area validates everything, a pending internal paint included. A given area is only cut
// out of the update, and the erase request lasts as long as some of the update is left.
void ValidateArea(Window* w, const Win32Gdi::RegionData* area) {
    if (!area) {
        w->update = {};
        w->internalPaint = false;
        w->erase = false;
        return;
    }
    w->update = Win32Gdi::RegionData::Combine(w->update, *area, RGN_DIFF);
    if (w->update.Empty())
        w->erase = false;
}

} // namespace

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    // No region means the whole client area, whereas a handle that is not a region fails below.
    if (!rgn) {
        InvalidateInternal(w, nullptr, erase != FALSE, false);
        return TRUE;
    }
    const Win32Gdi::RegionData* area = RegionOf(rgn);
    if (!area)
        return FALSE;
    InvalidateRegion(w, *area, erase != FALSE, false);
    return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN rgn) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    // With no region RegionOf gives null, which ValidateArea takes as the whole window.
    ValidateArea(w, RegionOf(rgn));
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!hwnd) {
        for (Window* t : TopLevelWindows()) {
            // With no window given, all top-level windows are redrawn, frames and children
            // included, even children that WS_CLIPCHILDREN would otherwise spare.
            t->ncPaint = true;
            InvalidateInternal(t, nullptr, erase, true);
        }
        return TRUE;
    }
    Window* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    InvalidateInternal(w, rect, erase != FALSE, false);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    if (!rect) {
        ValidateArea(w, nullptr);
        return TRUE;
    }
    Win32Gdi::RegionData area = Win32Gdi::RegionData::FromRect(rect->left, rect->top, rect->right, rect->bottom);
    ValidateArea(w, &area);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    // Gives the box around the update, in client coordinates. Reading it leaves the update
    // pending.
    if (rect)
        *rect = w->update.Box();
    return !w->update.Empty();
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL) {
    Window* w = FromHandle(hwnd);
    auto r = Win32Gdi::Find<Win32Gdi::RegionObject>(rgn, OBJ_REGION);
    if (!w || !r)
        return ERROR;
    // The caller's region has its contents replaced, so it must exist beforehand. The update
    // itself stays pending.
    r->data = w->update;
    return r->data.Complexity();
}

BOOL UpdateWindow(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    // Paints the window and its children until nothing is pending, which relies on their WM_PAINT
    // handlers clearing the update, as BeginPaint does. A handler may destroy the window, hence
    // the check after each message.
    while (HWND p = NextPaintWindow(hwnd)) {
        MSG m{p, WM_PAINT, 0, 0, Clock(), {}};
        DispatchMessageW(&m);
        if (!FromHandle(hwnd))
            break;
    }
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* update, HRGN updateRgn, UINT flags) {
    std::vector<Window*> targets;
    if (!hwnd)
        targets = TopLevelWindows();
    else if (Window* w = FromHandle(hwnd))
        targets.push_back(w);
    else
        return FALSE;
    // The area: the region when one is given, else the rectangle, else the whole client area.
    std::optional<Win32Gdi::RegionData> area;
    if (const Win32Gdi::RegionData* rgn = updateRgn ? RegionOf(updateRgn) : nullptr)
        area = *rgn;
    else if (update)
        area = Win32Gdi::RegionData::FromRect(update->left, update->top, update->right, update->bottom);
    // This loop only changes flags and regions and sends no message, so the window pointers stay
    // valid throughout. Painting waits until it is done.
    for (Window* w : targets) {
        if (flags & RDW_FRAME)
            w->ncPaint = true;
        if (flags & RDW_INVALIDATE) {
            if (area)
                InvalidateRegion(w, *area, (flags & RDW_ERASE) != 0, (flags & RDW_ALLCHILDREN) != 0);
            else
                InvalidateInternal(w, nullptr, (flags & RDW_ERASE) != 0, (flags & RDW_ALLCHILDREN) != 0);
        }
        if (flags & RDW_INTERNALPAINT)
            w->internalPaint = true;
        // Validation comes after invalidation, so when both flags are given the area ends up
        // valid. In the same way RDW_NOERASE below overrides RDW_ERASE.
        if (flags & RDW_VALIDATE)
            ValidateArea(w, area ? &*area : nullptr);
        if (flags & RDW_NOERASE)
            w->erase = false;
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        if (hwnd)
            UpdateWindow(hwnd);
        else
            while (PaintOne()) {
            }
    }
    return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    Window* w = FromHandle(hwnd);
    if (!w || !ps)
        return nullptr;
    // The frame goes first, before the update is read, because its handler may invalidate more or
    // destroy the window.
    if (w->ncPaint) {
        w->ncPaint = false;
        Send(w, WM_NCPAINT, 1, 0);
        if (!(w = FromHandle(hwnd)))
            return nullptr;
    }
    *ps = PAINTSTRUCT{};
    ps->rcPaint = w->update.Box();
    // Drawing is limited to the update region itself, not its bounding box.
    Win32Gdi::RegionData area = std::move(w->update);
    bool erase = w->erase;
    // The pending state is cleared before WM_ERASEBKGND is sent. Whatever the handler invalidates
    // then counts for the next paint instead of being wiped here.
    w->update = {};
    w->erase = false;
    w->internalPaint = false;
    HDC dc = MakeDC(w, true, &area);
    ps->hdc = dc;
    ps->fErase = FALSE;
    // fErase tells the painter that the background is still to be drawn, so it is TRUE only if the
    // handler returned zero. The window is not touched after this send, since it may be gone.
    if (erase && dc)
        ps->fErase = Send(w, WM_ERASEBKGND, (WPARAM)dc, 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (ps && ps->hdc)
        ReleaseDC(hwnd, ps->hdc);
    return TRUE;
}

HDC GetDC(HWND hwnd) {
    if (Win32Impl::RefusedUnderLoaderLock("GetDC"))
        return nullptr;
    if (!hwnd) {
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
        cairo_surface_t*& s = ScreenSurface();
        int w = std::max(1, (int)(mi.rcMonitor.right - mi.rcMonitor.left));
        int h = std::max(1, (int)(mi.rcMonitor.bottom - mi.rcMonitor.top));
        // The screen raster is made on first use and again when the primary monitor's size
        // changes. Earlier screen DCs hold their own reference to the old one.
        if (!s || cairo_image_surface_get_width(s) != w || cairo_image_surface_get_height(s) != h) {
            if (s)
                cairo_surface_destroy(s);
            s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        }
        HDC dc = Win32Gdi::CreateSurfaceDC(s, 0, 0, nullptr);
        if (dc) {
            cairo_surface_reference(s);
            Dcs()[dc] = {nullptr, s};
        }
        return dc;
    }
    Window* w = FromHandle(hwnd);
    return w ? MakeDC(w, true, nullptr) : nullptr;
}

HDC GetWindowDC(HWND hwnd) {
    if (!hwnd)
        return GetDC(nullptr);
    Window* w = FromHandle(hwnd);
    return w ? MakeDC(w, false, nullptr) : nullptr;
}

// The window draws itself, and its children, into the DC through WM_PRINT: what covers it on the screen, or what
// it covers, has no part in the picture.
BOOL PrintWindow(HWND hwnd, HDC hdcBlt, UINT flags) {
    Window* w = FromHandle(hwnd);
    if (!w || !hdcBlt)
        return FALSE;
    LPARAM what = PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND | PRF_OWNED;
    POINT org{};
    GetViewportOrgEx(hdcBlt, &org);
    // A print normally places the client area at its offset within the window. Moving the origin
    // back by that offset puts the client corner where the caller's origin was: with a client at
    // 4,23 and an origin of 0,0 it becomes -4,-23.
    if (flags & PW_CLIENTONLY)
        SetViewportOrgEx(hdcBlt, org.x - w->client.left, org.y - w->client.top, nullptr);
    else
        what |= PRF_NONCLIENT;
    Send(w, WM_PRINT, (WPARAM)hdcBlt, what);
    SetViewportOrgEx(hdcBlt, org.x, org.y, nullptr);
    return TRUE;
}

// The record is found by the DC alone, so this works after the window is destroyed. A DC without a
// record gives 0.
int ReleaseDC(HWND, HDC hdc) {
    auto it = Dcs().find(hdc);
    if (it == Dcs().end())
        return 0;
    Win32Gdi::ReleaseSurfaceDC(hdc);
    // The reference goes after the DC is released, so the raster is still there while the DC is
    // taken down.
    cairo_surface_destroy(it->second.surface);
    Dcs().erase(it);
    return 1;
}

// Moves pixels, the pending update and, if asked, the children, then works out the strip left
// behind. Rectangles are in client coordinates. Zero means failure; success gives NULLREGION or
// SIMPLEREGION, both nonzero.
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN updateRgn, LPRECT updateRect,
                   UINT flags) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return 0;
    RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    RECT area = client, lim = client;
    if (scroll)
        IntersectRect(&area, scroll, &client);
    if (clip)
        IntersectRect(&lim, clip, &client);
    RECT src;
    // Pixels are both read and written only where the scroll and clip rectangles overlap inside
    // the client area.
    IntersectRect(&src, &area, &lim);
    // Move what is on the screen.
    if (VisibleOnScreen(w) && !IsRectEmpty(&src)) {
        RECT top = ClientInTop(w);
        POINT o{top.left, top.top};
        CopyPixels(SurfaceOf(w), Offset(src, o), dx, dy, Offset(src, o));
    }
    // What the move uncovered.
    RECT exposed{};
    if (!IsRectEmpty(&src)) {
        if (dy > 0) {
            // The strip is as thick as the move but no larger than the source: 10 rows down
            // exposes rows 0 to 10, and 80 rows down in a source of 50 exposes just those 50.
            RECT s{src.left, src.top, src.right, std::min(src.bottom, src.top + dy)};
            UnionRect(&exposed, &exposed, &s);
        } else if (dy < 0) {
            RECT s{src.left, std::max(src.top, src.bottom + dy), src.right, src.bottom};
            UnionRect(&exposed, &exposed, &s);
        }
        if (dx > 0) {
            RECT s{src.left, src.top, std::min(src.right, src.left + dx), src.bottom};
            // UnionRect gives the box around both strips. For a diagonal scroll the strips form an
            // L, so the box is the whole source and all of it counts as exposed.
            UnionRect(&exposed, &exposed, &s);
        } else if (dx < 0) {
            RECT s{std::max(src.left, src.right + dx), src.top, src.right, src.bottom};
            UnionRect(&exposed, &exposed, &s);
        }
    }
    // A pending update moves with the contents.
    if (!w->update.Empty()) {
        // Contents not yet painted were moved as well, so the update must follow them; the part
        // pushed out of the client area is dropped.
        w->update.Offset(dx, dy);
        w->update = Win32Gdi::RegionData::Combine(
            w->update, Win32Gdi::RegionData::FromRect(client.left, client.top, client.right, client.bottom), RGN_AND);
    }
    if (flags & SW_SCROLLCHILDREN) {
        // Moving a child can run window code that destroys others, so the children are gathered as
        // handles first and looked up one by one.
        std::vector<HWND> kids;
        for (Window* k : w->children) {
            RECT kr = k->rect, i;
            if (!scroll || IntersectRect(&i, &kr, &area))
                kids.push_back(k->handle);
        }
        // SWP_NOREDRAW is used because CopyPixels has already moved what these children show on
        // the raster.
        for (HWND k : kids)
            if (Window* c = FromHandle(k))
                SetWindowPos(k, nullptr, c->rect.left + dx, c->rect.top + dy, 0, 0,
                             SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
        if (!(w = FromHandle(hwnd)))
            return 0;
    }
    // When children scroll along, the exposed strip is invalidated in them too, even under
    // WS_CLIPCHILDREN.
    if ((flags & SW_INVALIDATE) && !IsRectEmpty(&exposed))
        InvalidateInternal(w, &exposed, (flags & SW_ERASE) != 0, (flags & SW_SCROLLCHILDREN) != 0);
    if (updateRect)
        *updateRect = exposed;
    if (updateRgn) {
        HRGN t = CreateRectRgnIndirect(&exposed);
        CombineRgn(updateRgn, t, nullptr, RGN_COPY);
        DeleteObject(t);
    }
    return IsRectEmpty(&exposed) ? NULLREGION : SIMPLEREGION;
}

// Without a scroll rectangle the children move with the contents; with one they stay in place.
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
    return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr,
                          SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN)) != 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Snapshots
// ---------------------------------------------------------------------------------------------------------------
namespace Win32Test {

// Lets all pending painting finish, then copies the window's rectangle out of the shared raster,
// so whatever covers a child there is in the picture. The caller destroys the returned surface.
static cairo_surface_t* CropWindow(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return nullptr;
    while (PaintOne()) {
    }
    if (!(w = FromHandle(hwnd)))
        return nullptr;
    RECT r = WindowInTop(w);
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(1, w->Width()), std::max(1, w->Height()));
    cairo_t* c = cairo_create(s);
    cairo_set_source_surface(c, SurfaceOf(w), -r.left, -r.top);
    cairo_paint(c);
    cairo_destroy(c);
    return s;
}

bool SaveWindowPng(HWND hwnd, const std::string& path) {
    cairo_surface_t* s = CropWindow(hwnd);
    if (!s)
        return false;
    bool ok = Win32Gdi::WriteSurfacePng(s, path);
    cairo_surface_destroy(s);
    return ok;
}

COLORREF WindowPixel(HWND hwnd, int x, int y) {
    Window* w = FromHandle(hwnd);
    if (!w || x < 0 || y < 0 || x >= w->Width() || y >= w->Height())
        return CLR_INVALID;
    while (PaintOne()) {
    }
    if (!(w = FromHandle(hwnd)))
        return CLR_INVALID;
    // The place and the raster are fetched after the paints, because a handler may have moved or
    // resized the window.
    RECT r = WindowInTop(w);
    cairo_surface_t* s = SurfaceOf(w);
    // Cairo may hold drawing back, so it must be flushed before the pixel memory is read directly.
    cairo_surface_flush(s);
    int sx = r.left + x, sy = r.top + y;
    if (sx >= cairo_image_surface_get_width(s) || sy >= cairo_image_surface_get_height(s))
        return CLR_INVALID;
    const unsigned char* data = cairo_image_surface_get_data(s);
    uint32_t px = *(const uint32_t*)(data + sy * cairo_image_surface_get_stride(s) + sx * 4);
    // The raster keeps red in the high byte and COLORREF keeps it in the low one, so the order is
    // turned round: 0x112233 becomes 0x332211.
    return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

} // namespace Win32Test
