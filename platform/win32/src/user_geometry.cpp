// Window rectangles, the non-client split, moving, sizing, z-order, showing and coordinate mapping.
#include <algorithm>

#include "user_internal.h"

namespace Win32User {

namespace {

// Saved normal rectangles of maximized or minimized windows.
std::map<HWND, RECT>& NormalRects() {
    // The map is created on first use and its destructor does not run at exit, so it stays usable
    // while other static objects are being torn down.
    static auto* m = new std::map<HWND, RECT>;
    return *m;
}

// Works on the sibling list that holds w, ordered front to back: index 0 is the window nearest the
// viewer. SetWindowPos compares w's index before and after this call to learn whether the order
// really changed.
void MoveInZOrder(Window* w, HWND insertAfter) {
    auto& list = w->parent ? w->parent->children : TopLevelWindows();
    // Take w out first, so that it cannot end up in the list twice and the iterators found below
    // match the list that is inserted into.
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
    if (insertAfter == HWND_TOPMOST) {
        if (!w->parent)
            w->exStyle |= WS_EX_TOPMOST;
        list.insert(list.begin(), w);
        return;
    }
    if (insertAfter == HWND_NOTOPMOST) {
        if (!w->parent)
            w->exStyle &= ~WS_EX_TOPMOST;
        // Having lost its topmost bit, the window goes on to the HWND_TOP case, which places it at
        // the head of the ordinary windows.
        insertAfter = HWND_TOP;
    }
    if (insertAfter == HWND_BOTTOM) {
        list.push_back(w);
        return;
    }
    if (insertAfter == HWND_TOP) {
        // An ordinary top-level window may not rise above the topmost ones, so they are skipped.
        // With topmost T1 and T2 and ordinary A, the list T1, T2, A becomes T1, T2, w, A. Children
        // have no such group and go straight to the front.
        auto it = list.begin();
        if (!w->parent && !(w->exStyle & WS_EX_TOPMOST))
            while (it != list.end() && ((*it)->exStyle & WS_EX_TOPMOST))
                ++it;
        list.insert(it, w);
        return;
    }
    Window* after = FromHandle(insertAfter);
    // insertAfter names the window that will lie directly above w, hence the insertion at it + 1.
    // If it is not among these siblings, w goes to the front.
    auto it = std::find(list.begin(), list.end(), after);
    if (it == list.end())
        list.insert(list.begin(), w);
    else
        list.insert(it + 1, w);
}

} // namespace

// A child's rect is relative to its parent's client area, a top-level window's to the screen. This
// function and ClientOriginOnScreen call each other up the parent chain. With a parent at (100,50)
// whose client starts at (3,22), a child at (10,10) has its origin at (113,82).
POINT WindowOriginOnScreen(Window* w) {
    POINT p{w->rect.left, w->rect.top};
    if (w->parent) {
        POINT o = ClientOriginOnScreen(w->parent);
        p.x += o.x;
        p.y += o.y;
    }
    return p;
}

POINT ClientOriginOnScreen(Window* w) {
    POINT p = WindowOriginOnScreen(w);
    // The client rectangle is stored relative to the window's own top-left corner, so its left and
    // top are the widths of the non-client parts there.
    p.x += w->client.left;
    p.y += w->client.top;
    return p;
}

RECT ClientRectOnScreen(Window* w) {
    POINT o = ClientOriginOnScreen(w);
    return {o.x, o.y, o.x + (w->client.right - w->client.left), o.y + (w->client.bottom - w->client.top)};
}

// A window counts as visible here only if it and all its ancestors are; Visible() alone tells only
// about the window itself.
bool VisibleOnScreen(Window* w) {
    for (; w; w = w->parent)
        if (!w->Visible())
            return false;
    return true;
}

RECT ComputeClient(Window* w, const RECT& windowRect) {
    RECT r = windowRect;
    // Keep the handle: the window procedure may destroy the window during Send, after which w must
    // not be touched. Looking the handle up again detects that, and the same pattern follows the
    // other sends here.
    HWND h = w->handle;
    Send(w, WM_NCCALCSIZE, FALSE, (LPARAM)&r);
    if (!FromHandle(h))
        return {};
    // The answer comes back in the coordinates of windowRect and is made relative to the window's
    // corner. For a window {100,50,300,200} answered with {103,72,297,197}, the client is
    // {3,22,197,147}.
    RECT c{r.left - windowRect.left, r.top - windowRect.top, r.right - windowRect.left, r.bottom - windowRect.top};
    // A window smaller than its frame would give a negative size; it gets an empty client area
    // instead.
    if (c.right < c.left)
        c.right = c.left;
    if (c.bottom < c.top)
        c.bottom = c.top;
    return c;
}

DWORD OwnScrollBarStyles(Window* w) {
    // A combo box's scroll-bar styles are meant for its drop-down list.
    if (ClassIs(w, L"ComboBox"))
        return 0;
    return w->style & (WS_VSCROLL | WS_HSCROLL);
}

// The default non-client split: frames, caption, client edge and scroll bars.
void DefaultNcCalcSize(Window* w, RECT* r) {
    // The parts are peeled off from the outside in: frame, caption, menu bar, client edge, scroll
    // bars. AdjustWindowRectEx measures this same function, so a change here alters both
    // directions together.
    DWORD style = w->style, ex = w->exStyle;
    int adjust = 0;
    if ((ex & (WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME)) == WS_EX_STATICEDGE)
        adjust = 1;
    else if ((ex & WS_EX_DLGMODALFRAME) || (style & (WS_THICKFRAME | WS_DLGFRAME)))
        adjust = 2;
    // A sizing frame replaces the dialog frame's width with its own, so only the difference
    // between the two is added. The border pixel comes on top: a plain WS_CAPTION window gets 2 +
    // 1 = 3 on each side.
    if (style & WS_THICKFRAME)
        adjust += GetSystemMetrics(SM_CXFRAME) - GetSystemMetrics(SM_CXDLGFRAME);
    if ((style & (WS_BORDER | WS_DLGFRAME)) || (ex & WS_EX_DLGMODALFRAME))
        adjust++;
    InflateRect(r, -adjust, -adjust);
    // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME. Both must be set, or a window
    // with a mere border would get a caption.
    if ((style & WS_CAPTION) == WS_CAPTION)
        r->top += GetSystemMetrics(SM_CYCAPTION);
    // For a child window the menu value is its control identifier, not a menu, so it takes no
    // room.
    if (w->menu && !(style & WS_CHILD))
        r->top += GetSystemMetrics(SM_CYMENU);
    if (ex & WS_EX_CLIENTEDGE)
        InflateRect(r, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
    // The bars are taken off after the client edge, which places them inside it.
    DWORD bars = OwnScrollBarStyles(w);
    if (bars & WS_VSCROLL)
        r->right -= GetSystemMetrics(SM_CXVSCROLL);
    if (bars & WS_HSCROLL)
        r->bottom -= GetSystemMetrics(SM_CYHSCROLL);
    if (r->right < r->left)
        r->right = r->left;
    if (r->bottom < r->top)
        r->bottom = r->top;
}

// WS_OVERLAPPED is zero and cannot be tested as a bit, so an overlapped window is recognized by
// having neither WS_POPUP nor WS_CHILD.
bool HasSizeLimits(DWORD style) { return (style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD)); }

bool QuerySizeLimits(Window* w, MINMAXINFO* mmi) {
    // The defaults: maximized over the work area with the frame outside it, tracked up to the virtual screen.
    RECT frame{0, 0, 0, 0};
    // Starting from an empty rectangle leaves just the frame's overhang, with negative left and
    // top. A frame of {-4,-4,4,4} on a 1920 by 1040 work area gives a maximum size of 1928 by 1048
    // at (-4,-4).
    AdjustWindowRectEx(&frame, w->style & ~WS_CAPTION, FALSE, w->exStyle);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromPoint({w->rect.left, w->rect.top}, MONITOR_DEFAULTTOPRIMARY), &mi);
    *mmi = MINMAXINFO{};
    mmi->ptMaxSize = {mi.rcWork.right - mi.rcWork.left + frame.right - frame.left,
                      mi.rcWork.bottom - mi.rcWork.top + frame.bottom - frame.top};
    mmi->ptMaxPosition = {frame.left, frame.top};
    mmi->ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi->ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    HWND h = w->handle;
    // The window procedure may change the defaults in place. A false result means that the window
    // was destroyed meanwhile, so the caller must not use w any more.
    Send(w, WM_GETMINMAXINFO, 0, (LPARAM)mmi);
    return FromHandle(h) != nullptr;
}

void SendFirstSizeMove(Window* w) {
    if (!w->sendSizeMove)
        return;
    // Clear the flag before sending: a handler that shows the window again would otherwise start
    // the same pair of messages a second time.
    w->sendSizeMove = false;
    HWND h = w->handle;
    Send(w, WM_SIZE,
         w->maximized   ? SIZE_MAXIMIZED
         : w->minimized ? SIZE_MINIMIZED
                        : SIZE_RESTORED,
         MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
    // WM_MOVE reports the client area's corner, not the window's, which is why the client offset
    // is added.
    if ((w = FromHandle(h)))
        Send(w, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
}

} // namespace Win32User

using namespace Win32User;

// ---------------------------------------------------------------------------------------------------------------
// Rectangles and mapping
// ---------------------------------------------------------------------------------------------------------------
BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    Window* w = FromHandle(hwnd);
    if (!w || !rect)
        return FALSE;
    POINT o = WindowOriginOnScreen(w);
    *rect = {o.x, o.y, o.x + w->Width(), o.y + w->Height()};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    Window* w = FromHandle(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = {0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    // A null handle stands for the screen, whose origin is (0,0). Both handles are checked before
    // any point is changed, so a failure leaves the points as they were.
    POINT a{0, 0}, b{0, 0};
    if (from) {
        Window* w = FromHandle(from);
        if (!w)
            return 0;
        a = ClientOriginOnScreen(w);
    }
    if (to) {
        Window* w = FromHandle(to);
        if (!w)
            return 0;
        b = ClientOriginOnScreen(w);
    }
    // Each point goes from one client area to the screen and on to the other in a single step.
    // Origins (113,82) and (100,50) give a shift of (13,32). The result packs dx in the low word;
    // two equal origins also yield 0, the same value as a failure.
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(dx, dy);
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt) {
    Window* w = FromHandle(hwnd);
    if (!w || !pt)
        return FALSE;
    POINT o = ClientOriginOnScreen(w);
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt) {
    Window* w = FromHandle(hwnd);
    if (!w || !pt)
        return FALSE;
    POINT o = ClientOriginOnScreen(w);
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect)
        return FALSE;
    // The inverse of the default non-client split, measured on a probe rectangle.
    Window probe;
    probe.style = style;
    probe.exStyle = exStyle;
    // Any non-null value will do, because the split only tests whether there is a menu.
    probe.menu = menu ? (HMENU)1 : nullptr;
    // The probe is large enough that the frame parts do not use it up; otherwise the split would
    // clamp the client and the measured widths would be too small.
    RECT big{0, 0, 10000, 10000};
    RECT c = big;
    DefaultNcCalcSize(&probe, &c);
    // Scroll bars are part of the client request in AdjustWindowRectEx's contract; add them back.
    if (style & WS_VSCROLL)
        c.right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL)
        c.bottom += GetSystemMetrics(SM_CYHSCROLL);
    // The distance between the probe and its client on each side is added outside the caller's
    // rectangle. If c starts at (3,22) and ends 3 short of the probe, {0,0,200,100} becomes
    // {-3,-22,203,103}.
    rect->left -= c.left;
    rect->top -= c.top;
    rect->right += big.right - c.right;
    rect->bottom += big.bottom - c.bottom;
    return TRUE;
}

BOOL SetRect(LPRECT r, int left, int top, int right, int bottom) {
    if (!r)
        return FALSE;
    *r = {left, top, right, bottom};
    return TRUE;
}
BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }
BOOL CopyRect(LPRECT dst, const RECT* src) {
    if (!dst || !src)
        return FALSE;
    *dst = *src;
    return TRUE;
}
// Negative amounts shrink the rectangle and may turn it inside out. Nothing is clamped here;
// DefaultNcCalcSize does that for itself.
BOOL InflateRect(LPRECT r, int dx, int dy) {
    if (!r)
        return FALSE;
    r->left -= dx;
    r->top -= dy;
    r->right += dx;
    r->bottom += dy;
    return TRUE;
}
BOOL OffsetRect(LPRECT r, int dx, int dy) {
    if (!r)
        return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}
// A null pointer and an inverted rectangle both count as empty.
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
// The right and bottom edges are outside, so adjacent rectangles do not share a point: {0,0,10,10}
// contains (9,9) but not (10,9).
BOOL PtInRect(const RECT* r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b)
        return FALSE;
    // The result is built in a local, so dst may be the same rectangle as a or b. Rectangles that
    // merely touch give zero width or height and count as not intersecting.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *dst = {0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b)
        return FALSE;
    // An empty rectangle is left out of the union, since its coordinates would otherwise stretch
    // the result, for example towards (0,0).
    if (IsRectEmpty(a)) {
        *dst = IsRectEmpty(b) ? RECT{0, 0, 0, 0} : *b;
        return !IsRectEmpty(b);
    }
    if (IsRectEmpty(b)) {
        *dst = *a;
        return TRUE;
    }
    *dst = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
            std::max(a->bottom, b->bottom)};
    return TRUE;
}
BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b)
        return FALSE;
    RECT r = *a;
    RECT i;
    if (IntersectRect(&i, a, b)) {
        // The result must be one rectangle, so something is cut off only where the overlap spans
        // the full height or width and touches a side. {0,0,100,50} minus {60,0,200,50} gives
        // {0,0,60,50}; a bite out of a corner or the middle leaves a unchanged. If b covers a,
        // left becomes right and the result is empty.
        if (i.top == r.top && i.bottom == r.bottom) {
            if (i.left == r.left)
                r.left = i.right;
            else if (i.right == r.right)
                r.right = i.left;
        } else if (i.left == r.left && i.right == r.right) {
            if (i.top == r.top)
                r.top = i.bottom;
            else if (i.bottom == r.bottom)
                r.bottom = i.top;
        }
    }
    *dst = r;
    return !IsRectEmpty(&r);
}

// ---------------------------------------------------------------------------------------------------------------
// Moving, sizing, z-order and visibility
// ---------------------------------------------------------------------------------------------------------------
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    // From here on the request lives in wp, because WM_WINDOWPOSCHANGING lets the window change
    // it. The ignored coordinates are filled in with the current ones so that the handler sees
    // real values.
    WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
    if (flags & SWP_NOMOVE) {
        wp.x = w->rect.left;
        wp.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = w->Width();
        wp.cy = w->Height();
    }
    if (wp.cx < 0)
        wp.cx = 0;
    if (wp.cy < 0)
        wp.cy = 0;
    if (wp.x == w->rect.left && wp.y == w->rect.top)
        wp.flags |= SWP_NOMOVE;
    if (wp.cx == w->Width() && wp.cy == w->Height())
        wp.flags |= SWP_NOSIZE;
    // Drop a show or hide that would change nothing, so that the flags left over mean a real
    // change to the painting and notification steps below.
    if (w->Visible())
        wp.flags &= ~SWP_SHOWWINDOW;
    else
        wp.flags &= ~SWP_HIDEWINDOW;
    if (!(wp.flags & SWP_NOSENDCHANGING)) {
        Send(w, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
        if (!(w = FromHandle(hwnd)))
            return FALSE;
    }
    // The old state is read after WM_WINDOWPOSCHANGING, whose handler may itself have moved or
    // restacked the window.
    RECT oldRect = w->rect;
    bool wasVisible = VisibleOnScreen(w);
    auto& siblings = w->parent ? w->parent->children : TopLevelWindows();
    auto zBefore = std::find(siblings.begin(), siblings.end(), w) - siblings.begin();
    RECT newRect{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    // Compared afresh, since the handler may have changed the position or size in wp.
    bool sized = newRect.right - newRect.left != oldRect.right - oldRect.left ||
                 newRect.bottom - newRect.top != oldRect.bottom - oldRect.top;
    bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
    if (!sized)
        wp.flags |= SWP_NOSIZE;
    if (!moved)
        wp.flags |= SWP_NOMOVE;
    if (!(wp.flags & SWP_NOZORDER))
        MoveInZOrder(w, wp.hwndInsertAfter);
    bool restacked = std::find(siblings.begin(), siblings.end(), w) - siblings.begin() != zBefore;
    RECT oldClient = w->client;
    w->rect = newRect;
    if (sized || (wp.flags & SWP_FRAMECHANGED)) {
        // The window receives its new rectangle, its old one and its old client area, all in the
        // parent's coordinates. It answers by overwriting the first with the new client area,
        // which is then made relative to the window again.
        NCCALCSIZE_PARAMS p{};
        p.rgrc[0] = newRect;
        p.rgrc[1] = oldRect;
        p.rgrc[2] = {oldRect.left + oldClient.left, oldRect.top + oldClient.top, oldRect.left + oldClient.right,
                     oldRect.top + oldClient.bottom};
        p.lppos = &wp;
        Send(w, WM_NCCALCSIZE, TRUE, (LPARAM)&p);
        if (!(w = FromHandle(hwnd)))
            return FALSE;
        RECT c{p.rgrc[0].left - newRect.left, p.rgrc[0].top - newRect.top, p.rgrc[0].right - newRect.left,
               p.rgrc[0].bottom - newRect.top};
        if (c.right < c.left)
            c.right = c.left;
        if (c.bottom < c.top)
            c.bottom = c.top;
        w->client = c;
        ResizeSurface(w);
    }
    bool clientSized = (w->client.right - w->client.left) != (oldClient.right - oldClient.left) ||
                       (w->client.bottom - w->client.top) != (oldClient.bottom - oldClient.top);
    if (wp.flags & SWP_SHOWWINDOW)
        w->style |= WS_VISIBLE;
    if (wp.flags & SWP_HIDEWINDOW) {
        w->style &= ~WS_VISIBLE;
        // A hidden child gives the focus back to its parent.
        Window* f = FromHandle(FocusWindow());
        if (f && (f == w || IsChild(hwnd, f->handle)))
            SetFocus(w->parent ? w->parent->handle : nullptr);
        // SetFocus sends focus messages, and their handlers may destroy this window.
        if (!(w = FromHandle(hwnd)))
            return FALSE;
        OnWindowHiddenOrGone(w);
    }
    if (!(wp.flags & SWP_NOREDRAW) && w->parent) {
        // A child shares its top-level window's raster: where it was must be painted again by what lies below,
        // and a moved child paints itself at its new place.
        bool hidden = (wp.flags & SWP_HIDEWINDOW) != 0;
        // A child moved without resizing takes its pixels along; the parent repaints only what it uncovered.
        bool carried =
            wasVisible && moved && !sized && !hidden && !(wp.flags & SWP_NOCOPYBITS) && MoveWindowBits(w, oldRect);
        if (wasVisible && (moved || sized || hidden)) {
            // The parent repaints the old place, less the part the child still covers if its
            // pixels were carried. Moving {0,0,50,20} right by 10 leaves just the strip
            // {0,0,10,20}.
            Win32Gdi::RegionData below =
                Win32Gdi::RegionData::FromRect(oldRect.left, oldRect.top, oldRect.right, oldRect.bottom);
            if (carried)
                below = Win32Gdi::RegionData::Combine(
                    below, Win32Gdi::RegionData::FromRect(newRect.left, newRect.top, newRect.right, newRect.bottom),
                    RGN_DIFF);
            InvalidateRegion(w->parent, below, true, false);
        }
        if (moved && !hidden && w->Visible() && !carried) {
            w->ncPaint = true;
            InvalidateInternal(w, nullptr, true, true);
        }
    }
    if (!(wp.flags & SWP_NOREDRAW)) {
        // A child raised above its siblings shows what they covered: it paints itself again.
        const bool raised = restacked && w->parent && w->Visible() &&
                            std::find(siblings.begin(), siblings.end(), w) - siblings.begin() < zBefore;
        // A changed client size matters here through the class redraw styles, but a changed window
        // size leads to a full repaint by itself. Raising a child counts only if its index became
        // smaller, which means nearer the front.
        bool redrawAll = (wp.flags & (SWP_SHOWWINDOW | SWP_FRAMECHANGED)) ||
                         (clientSized && (w->cls->style & (CS_HREDRAW | CS_VREDRAW))) || sized || raised;
        if (redrawAll) {
            w->ncPaint = true;
            InvalidateInternal(w, nullptr, true, true);
        }
    }
    // A top-level window is activated unless the caller says not to, before it hears what changed.
    if (!(wp.flags & SWP_NOACTIVATE) && !w->parent && w->Visible() && !(w->exStyle & WS_EX_NOACTIVATE)) {
        Activate(w, false);
        if (!(w = FromHandle(hwnd)))
            return FALSE;
    }
    // A top-level window being shown has its frame and background painted at once; the rest waits for WM_PAINT.
    if ((wp.flags & SWP_SHOWWINDOW) && !w->parent && !(wp.flags & SWP_NOREDRAW)) {
        EraseNow(w);
        if (!(w = FromHandle(hwnd)))
            return FALSE;
    }
    // Nothing changed: no WM_WINDOWPOSCHANGED.
    if (moved || sized || restacked || (wp.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED)))
        Send(w, WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
    // The last message may also have destroyed the window, in which case the call reports failure.
    return FromHandle(hwnd) != nullptr;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// SWP_NOACTIVATE is not passed, so raising a visible top-level window also activates it unless it
// has WS_EX_NOACTIVATE.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL ShowWindow(HWND hwnd, int cmd) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    // The return value is whether the window was visible before, not whether the call succeeded.
    bool wasVisible = w->Visible();
    bool show = cmd != SW_HIDE;
    bool activate = !w->parent &&
                    (cmd == SW_SHOW || cmd == SW_SHOWNORMAL || cmd == SW_SHOWMAXIMIZED || cmd == SW_RESTORE ||
                     cmd == SW_SHOWDEFAULT) &&
                    !(w->exStyle & WS_EX_NOACTIVATE);
    // Showing and hiding normally leave the rectangle alone. Maximizing and restoring clear the
    // move and size bits so that target takes effect.
    UINT swp = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE;
    RECT target = w->rect;
    if (cmd == SW_SHOWMAXIMIZED && !w->maximized) {
        // Save the rectangle before SetWindowPos replaces it; restoring and GetWindowPlacement
        // read it back from here.
        NormalRects()[hwnd] = w->rect;
        w->maximized = true;
        w->style |= WS_MAXIMIZE;
        if (w->parent) {
            target = {0, 0, w->parent->client.right - w->parent->client.left,
                      w->parent->client.bottom - w->parent->client.top};
        } else {
            MONITORINFO mi{};
            mi.cbSize = sizeof mi;
            GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi);
            target = mi.rcWork;
        }
        swp &= ~(SWP_NOMOVE | SWP_NOSIZE);
    } else if ((cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) && (w->maximized || w->minimized)) {
        // Minimizing saves no rectangle and leaves w->rect as it is, so without an entry the
        // target stays at the current rectangle.
        auto it = NormalRects().find(hwnd);
        if (it != NormalRects().end()) {
            target = it->second;
            NormalRects().erase(it);
        }
        w->maximized = w->minimized = false;
        w->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
        swp &= ~(SWP_NOMOVE | SWP_NOSIZE);
    } else if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE) {
        w->minimized = true;
        w->style |= WS_MINIMIZE;
        activate = false;
    }
    if (show == wasVisible && (swp & SWP_NOSIZE)) {
        // Already so: no message, but an inactive window asked to be shown active is activated.
        if (show && activate && GetActiveWindow() != hwnd)
            Activate(w, false);
        return wasVisible;
    }
    if (show != wasVisible) {
        // The window hears of the change before its style and position are altered by
        // SetWindowPos.
        Send(w, WM_SHOWWINDOW, show, 0);
        if (!(w = FromHandle(hwnd)))
            return wasVisible;
    }
    swp |= show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
    if (show && activate)
        swp &= ~SWP_NOACTIVATE;
    // Remember who was active before the handlers run, so that the test below can tell whether the
    // hidden window held the activation.
    HWND oldActive = GetActiveWindow();
    SetWindowPos(hwnd, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top, swp);
    if (!(w = FromHandle(hwnd)))
        return wasVisible;
    if (show)
        SendFirstSizeMove(w);
    if (!(w = FromHandle(hwnd)))
        return wasVisible;
    if (w->maximized && !(swp & SWP_NOSIZE))
        Send(w, WM_SIZE, SIZE_MAXIMIZED,
             MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
    if (!show && !w->parent && oldActive == hwnd) {
        // Activation passes to the owner, or to the next visible top-level window.
        Window* next = w->owner && w->owner->Visible() ? w->owner : nullptr;
        // The list runs front to back, so the first match is the frontmost window that is visible,
        // enabled and not a tool window. If there is none, Activate gets null, which clears the
        // active window and takes the focus away.
        if (!next)
            for (Window* t : TopLevelWindows())
                if (t != w && t->Visible() && !(t->style & WS_DISABLED) && !(t->exStyle & WS_EX_TOOLWINDOW)) {
                    next = t;
                    break;
                }
        Activate(next, false);
    }
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    // Unlike the result of ShowWindow, this also depends on the ancestors: a shown child of a
    // hidden parent is not visible.
    return w && VisibleOnScreen(w);
}

BOOL IsZoomed(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w && w->maximized;
}

BOOL IsIconic(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w && w->minimized;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* p) {
    Window* w = FromHandle(hwnd);
    if (!w || !p)
        return FALSE;
    p->flags = 0;
    // A window can be both, when it was minimized while maximized; minimized then takes
    // precedence.
    p->showCmd = w->minimized ? SW_SHOWMINIMIZED : w->maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    p->ptMinPosition = {-1, -1};
    p->ptMaxPosition = {-1, -1};
    auto it = NormalRects().find(hwnd);
    // While a window is maximized its rect is the enlarged one, so the saved normal rectangle is
    // preferred.
    p->rcNormalPosition = it != NormalRects().end() ? it->second : w->rect;
    return TRUE;
}

int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return 0;
    // The old region is deleted unless the same handle is being set again, which would otherwise
    // leave the window with a deleted region. A null rgn removes the region.
    if (w->region && w->region != rgn)
        DeleteObject(w->region);
    w->region = rgn; // the system owns the region from now on
    if (redraw) {
        w->ncPaint = true;
        InvalidateInternal(w, nullptr, true, true);
    }
    return 1;
}

int GetWindowRgn(HWND hwnd, HRGN rgn) {
    Window* w = FromHandle(hwnd);
    if (!w || !w->region || !rgn)
        return 0; // ERROR
    // The caller's region receives a copy, so the window keeps its own handle and the caller
    // remains responsible for the one it passed.
    return CombineRgn(rgn, w->region, nullptr, RGN_COPY);
}
