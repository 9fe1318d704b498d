// The "ScrollBar" class and the scroll-bar functions, for controls (SB_CTL) and for windows' own bars.
#include <algorithm>

#include "user_internal.h"

namespace Win32User {

namespace {

struct ScrollData {
    int min = 0, max = 100;
    UINT page = 0;
    int pos = 0, track = 0;
    bool visible = true;
    UINT arrows = ESB_ENABLE_BOTH;
};

struct ScrollBarState : ControlState {
    ScrollData data;
    int pressed = -1; // the SB_ code being held
};

// A window's own bars.
std::map<std::pair<HWND, int>, ScrollData>& OwnBars() {
    static auto* m = new std::map<std::pair<HWND, int>, ScrollData>;
    return *m;
}

ScrollData* DataOf(HWND hwnd, int bar) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return nullptr;
    if (bar == SB_CTL) {
        if (!w->control)
            SendMessageW(hwnd, WM_NULL, 0, 0); // makes the state
        auto* s = State<ScrollBarState>(w);
        return s ? &s->data : nullptr;
    }
    return &OwnBars()[{hwnd, bar}];
}

int MaxPos(const ScrollData& d) { return d.max - std::max<int>((int)d.page - 1, 0); }

// Whether the range leaves anything to scroll past the page.
bool Needed(const ScrollData& d) { return d.max > d.min && (d.page == 0 || d.page <= UINT(d.max - d.min)); }

bool Vertical(Window* w) { return (w->style & SBS_VERT) != 0; }

// One bar in rectangle r: the arrows at both ends and the thumb between them.
void DrawBar(HDC dc, const RECT& r, bool v, const ScrollData& d, bool enabled) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_SCROLLBAR));
    int len = v ? r.bottom - r.top : r.right - r.left, thick = v ? r.right - r.left : r.bottom - r.top;
    int arrow = std::min(thick, len / 2);
    RECT a1 = v ? RECT{r.left, r.top, r.right, r.top + arrow} : RECT{r.left, r.top, r.left + arrow, r.bottom};
    RECT a2 = v ? RECT{r.left, r.bottom - arrow, r.right, r.bottom} : RECT{r.right - arrow, r.top, r.right, r.bottom};
    const UINT inactive = enabled ? 0 : DFCS_INACTIVE;
    DrawFrameControl(dc, &a1, DFC_SCROLL, (v ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive);
    DrawFrameControl(dc, &a2, DFC_SCROLL, (v ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive);
    int span = d.max - d.min + 1;
    int track = len - 2 * arrow;
    if (span <= 0 || track <= 8 || !enabled)
        return;
    // Rounded as the system lays its bars out (GetScrollBarInfo's thumb).
    int thumb = d.page ? std::max(8, MulDiv(track, (int)d.page, span)) : std::min(thick, track);
    int range = std::max(1, MaxPos(d) - d.min);
    int at = arrow + MulDiv(track - thumb, d.pos - d.min, range);
    RECT t = v ? RECT{r.left, r.top + at, r.right, r.top + at + thumb}
               : RECT{r.left + at, r.top, r.left + at + thumb, r.bottom};
    DrawEdge(dc, &t, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

// The SB_ code of a press at offset p along a bar of length len and thickness thick.
int CodeAt(int p, int len, int thick, const ScrollData& d) {
    int arrow = std::min(thick, len / 2);
    int code = p < arrow ? SB_LINEUP : p >= len - arrow ? SB_LINEDOWN : SB_PAGEDOWN;
    if (code == SB_PAGEDOWN) {
        int span = std::max(1, MaxPos(d) - d.min);
        int at = arrow + (int)((long long)(len - 2 * arrow) * (d.pos - d.min) / span);
        if (p < at)
            code = SB_PAGEUP;
    }
    return code;
}

void Paint(Window* w, HDC dc) {
    RECT rc;
    GetClientRect(w->handle, &rc);
    DrawBar(dc, rc, Vertical(w), State<ScrollBarState>(w)->data, !(w->style & WS_DISABLED));
}

void Send2Owner(Window* w, int code, int pos) {
    Window* owner = w->parent ? w->parent : w->owner;
    if (owner)
        Send(owner, Vertical(w) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), (LPARAM)w->handle);
}

} // namespace

LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return 0;
    if (!w->control)
        w->control = std::make_unique<ScrollBarState>();
    auto* s = State<ScrollBarState>(w);
    ScrollData& d = s->data;
    switch (msg) {
    case SBM_SETPOS: {
        int old = d.pos;
        d.pos = std::clamp((int)wParam, d.min, std::max(d.min, MaxPos(d)));
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case SBM_GETPOS:
        return d.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        int old = d.pos;
        d.min = (int)wParam;
        d.max = (int)lParam;
        d.pos = std::clamp(d.pos, d.min, std::max(d.min, MaxPos(d)));
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case SBM_GETRANGE:
        if (wParam)
            *(int*)wParam = d.min;
        if (lParam)
            *(int*)lParam = d.max;
        return 0;
    case SBM_ENABLE_ARROWS:
        d.arrows = (UINT)wParam;
        return TRUE;
    case SBM_SETSCROLLINFO: {
        auto* si = (LPCSCROLLINFO)lParam;
        if (!si)
            return d.pos;
        if (si->fMask & SIF_RANGE) {
            d.min = si->nMin;
            d.max = si->nMax;
        }
        if (si->fMask & SIF_PAGE)
            d.page = std::min<UINT>(si->nPage, (UINT)std::max(0, d.max - d.min + 1));
        if (si->fMask & SIF_POS)
            d.pos = si->nPos;
        d.pos = std::clamp(d.pos, d.min, std::max(d.min, MaxPos(d)));
        if (wParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return d.pos;
    }
    case SBM_GETSCROLLINFO: {
        auto* si = (LPSCROLLINFO)lParam;
        if (!si)
            return FALSE;
        if (si->fMask & SIF_RANGE) {
            si->nMin = d.min;
            si->nMax = d.max;
        }
        if (si->fMask & SIF_PAGE)
            si->nPage = d.page;
        if (si->fMask & SIF_POS)
            si->nPos = d.pos;
        if (si->fMask & SIF_TRACKPOS)
            si->nTrackPos = d.track;
        return TRUE;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        RECT rc;
        GetClientRect(hwnd, &rc);
        bool v = Vertical(w);
        int p = v ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        int code = CodeAt(p, v ? rc.bottom : rc.right, v ? rc.right : rc.bottom, d);
        s->pressed = code;
        SetCapture(hwnd);
        Send2Owner(w, code, 0);
        return 0;
    }
    case WM_LBUTTONUP:
        if (s->pressed >= 0) {
            s->pressed = -1;
            ReleaseCapture();
            if ((w = FromHandle(hwnd)))
                Send2Owner(w, SB_ENDSCROLL, 0);
        }
        return 0;
    case WM_CAPTURECHANGED:
        s->pressed = -1;
        return 0;
    case WM_ERASEBKGND:
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintControlMessage(w, msg, wParam, Paint);
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_NULL:
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void PaintWindowScrollBar(Window* w, HDC dc, int bar, const RECT& r) {
    if (ScrollData* d = DataOf(w->handle, bar))
        DrawBar(dc, r, bar == SB_VERT, *d, d->arrows != ESB_DISABLE_BOTH && !(w->style & WS_DISABLED));
}

int WindowScrollBarCode(Window* w, int bar, const RECT& r, POINT p) {
    ScrollData* d = DataOf(w->handle, bar);
    if (!d)
        return -1;
    bool v = bar == SB_VERT;
    return CodeAt(v ? p.y - r.top : p.x - r.left, v ? r.bottom - r.top : r.right - r.left,
                  v ? r.right - r.left : r.bottom - r.top, *d);
}

} // namespace Win32User

using namespace Win32User;

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
    if (bar == SB_CTL)
        return (int)SendMessageW(hwnd, SBM_SETSCROLLINFO, redraw, (LPARAM)info);
    ScrollData* d = DataOf(hwnd, bar);
    if (!d || !info)
        return 0;
    if (info->fMask & SIF_RANGE) {
        d->min = info->nMin;
        d->max = info->nMax;
    }
    if (info->fMask & SIF_PAGE)
        d->page = std::min<UINT>(info->nPage, (UINT)std::max(0, d->max - d->min + 1));
    if (info->fMask & SIF_POS)
        d->pos = info->nPos;
    d->pos = std::clamp(d->pos, d->min, std::max(d->min, MaxPos(*d)));
    const int pos = d->pos;
    // A window's own bar shows only while there is something to scroll: once the range fits the page it goes (the
    // client area grows), or stays disabled with SIF_DISABLENOSCROLL; a range past the page brings it back.
    if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
        const bool needed = Needed(*d);
        if (!needed && (info->fMask & SIF_DISABLENOSCROLL)) {
            d->arrows = ESB_DISABLE_BOTH;
        } else {
            if (needed && d->arrows == ESB_DISABLE_BOTH)
                d->arrows = ESB_ENABLE_BOTH;
            ShowScrollBar(hwnd, bar, needed);
        }
    }
    if (redraw)
        RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
    if (bar == SB_CTL)
        return (BOOL)SendMessageW(hwnd, SBM_GETSCROLLINFO, 0, (LPARAM)info);
    ScrollData* d = DataOf(hwnd, bar);
    if (!d || !info)
        return FALSE;
    if (info->fMask & SIF_RANGE) {
        info->nMin = d->min;
        info->nMax = d->max;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = d->page;
    if (info->fMask & SIF_POS)
        info->nPos = d->pos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = d->track;
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
    int old = GetScrollPos(hwnd, bar);
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd, bar, &si);
    return si.nPos;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
    SetScrollInfo(hwnd, bar, &si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
    SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hwnd, bar, &si))
        return FALSE;
    if (minPos)
        *minPos = si.nMin;
    if (maxPos)
        *maxPos = si.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    if (bar == SB_CTL)
        return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
    DWORD bits = bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : (WS_VSCROLL | WS_HSCROLL);
    DWORD style = show ? (w->style | bits) : (w->style & ~bits);
    if (style != w->style) {
        w->style = style;
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
    }
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
    ScrollData* d = DataOf(hwnd, (int)bar);
    if (!d)
        return FALSE;
    d->arrows = arrows;
    return TRUE;
}

void Win32User::ResetScrollBars() { OwnBars().clear(); }

namespace Win32Test {

void ScrollBarAction(HWND bar, int code, int pos) {
    Window* w = FromHandle(bar);
    if (!w || !State<ScrollBarState>(w)) {
        if (w)
            SendMessageW(bar, WM_NULL, 0, 0);
        w = FromHandle(bar);
        if (!w || !State<ScrollBarState>(w))
            return;
    }
    if (code == SB_THUMBTRACK)
        State<ScrollBarState>(w)->data.track = pos;
    Send2Owner(w, code, pos);
    if (code != SB_THUMBTRACK && code != SB_ENDSCROLL && (w = FromHandle(bar)))
        Send2Owner(w, SB_ENDSCROLL, 0);
    PumpUntilIdle();
}

} // namespace Win32Test
