// A window's picture from that window alone: it and each visible child draw themselves through WM_PRINT, bottom
// of the z-order first, so that what covers it (or what it covers) on the screen plays no part. The children are
// walked here rather than left to DefWindowProc's PRF_CHILDREN, which Wine does not follow, and each draws into a
// bitmap of its own at its own origin (Wine's buttons draw nothing into a DC whose origin was moved), which then
// goes onto its parent's picture inside the parent's client area.
#include "win32_test.h"

#include <algorithm>
#include <vector>

namespace Win32Test {
namespace {

// The border and edges of a child window, as its non-client paint draws them: Wine's DefWindowProc draws none
// of them for WM_PRINT's PRF_NONCLIENT (drawn again over Windows' own, they are the same pixels).
void DrawChildFrame(HWND window, HDC dc) {
    const DWORD style = DWORD(GetWindowLongPtrW(window, GWL_STYLE)), ex = DWORD(GetWindowLongPtrW(window, GWL_EXSTYLE));
    if (!(style & WS_CHILD) || (style & (WS_THICKFRAME | WS_DLGFRAME)) || (ex & WS_EX_DLGMODALFRAME))
        return;
    RECT r{};
    GetWindowRect(window, &r);
    OffsetRect(&r, -r.left, -r.top);
    if (ex & WS_EX_STATICEDGE)
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    if (style & WS_BORDER) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    if (ex & WS_EX_CLIENTEDGE)
        DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
}

bool ClassIs(HWND window, const wchar_t* name) {
    wchar_t found[16]{};
    return GetClassNameW(window, found, 16) && lstrcmpiW(found, name) == 0;
}

// One scroll bar, from the parts the system lays out for it (GetScrollBarInfo): the track in the scroll bar colour,
// the arrow buttons and the raised thumb, as a scroll bar paints them on the screen.
void DrawScrollBar(HWND window, HDC dc, LONG object, bool vertical) {
    SCROLLBARINFO info{};
    info.cbSize = sizeof info;
    if (!GetScrollBarInfo(window, object, &info) ||
        (info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)))
        return;
    RECT windowRect{};
    GetWindowRect(window, &windowRect);
    RECT bar = info.rcScrollBar;
    OffsetRect(&bar, -windowRect.left, -windowRect.top);
    if (IsRectEmpty(&bar))
        return;
    const bool disabled = !IsWindowEnabled(window) || (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
    FillRect(dc, &bar, GetSysColorBrush(COLOR_SCROLLBAR));
    const int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
    // dxyLineButton is the thumb's length; the arrow buttons are as long as the bar is thick.
    const int button = std::min(GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL), length / 2);
    RECT first = bar, second = bar;
    if (vertical) {
        first.bottom = bar.top + button;
        second.top = bar.bottom - button;
    } else {
        first.right = bar.left + button;
        second.left = bar.right - button;
    }
    const UINT inactive = disabled ? DFCS_INACTIVE : 0;
    DrawFrameControl(dc, &first, DFC_SCROLL, (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive);
    DrawFrameControl(dc, &second, DFC_SCROLL, (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive);
    // The thumb's ends are measured from the bar's own top or left.
    if (disabled || info.xyThumbBottom <= info.xyThumbTop)
        return;
    RECT thumb = bar;
    if (vertical) {
        thumb.top = bar.top + info.xyThumbTop;
        thumb.bottom = bar.top + info.xyThumbBottom;
    } else {
        thumb.left = bar.left + info.xyThumbTop;
        thumb.right = bar.left + info.xyThumbBottom;
    }
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

// Scroll bars, which Wine's WM_PRINT leaves out: a scroll bar control draws nothing for WM_PRINT, WM_PRINTCLIENT or
// PrintWindow, and PRF_NONCLIENT draws no window's own bars. A combo box's bar styles belong to its list.
void DrawScrollBars(HWND window, HDC dc) {
    const DWORD style = DWORD(GetWindowLongPtrW(window, GWL_STYLE));
    if (ClassIs(window, L"ScrollBar")) {
        if (!(style & (SBS_SIZEBOX | SBS_SIZEGRIP)))
            DrawScrollBar(window, dc, OBJID_CLIENT, (style & SBS_VERT) != 0);
        return;
    }
    if (ClassIs(window, L"ComboBox"))
        return;
    if (style & WS_VSCROLL)
        DrawScrollBar(window, dc, OBJID_VSCROLL, true);
    if (style & WS_HSCROLL)
        DrawScrollBar(window, dc, OBJID_HSCROLL, false);
    if ((style & WS_VSCROLL) && (style & WS_HSCROLL)) {
        // The corner between the two bars.
        SCROLLBARINFO v{}, h{};
        v.cbSize = h.cbSize = sizeof v;
        if (GetScrollBarInfo(window, OBJID_VSCROLL, &v) && GetScrollBarInfo(window, OBJID_HSCROLL, &h)) {
            RECT windowRect{};
            GetWindowRect(window, &windowRect);
            RECT corner{v.rcScrollBar.left, h.rcScrollBar.top, v.rcScrollBar.right, h.rcScrollBar.bottom};
            OffsetRect(&corner, -windowRect.left, -windowRect.top);
            if (!IsRectEmpty(&corner))
                FillRect(dc, &corner, GetSysColorBrush(COLOR_3DFACE));
        }
    }
}

void PrintTree(HWND window, HDC dc) {
    SendMessageW(window, WM_PRINT, WPARAM(dc), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
    DrawChildFrame(window, dc);
    DrawScrollBars(window, dc);

    RECT windowRect{}, client{};
    GetWindowRect(window, &windowRect);
    GetClientRect(window, &client);
    POINT clientOrigin{0, 0};
    ClientToScreen(window, &clientOrigin);
    // The parent's client area, in the coordinates of the parent's picture.
    RECT inner = client;
    OffsetRect(&inner, clientOrigin.x - windowRect.left, clientOrigin.y - windowRect.top);

    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    // GW_CHILD gives the top of the z-order first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (!IsWindowVisible(*it))
            continue;
        RECT r{};
        GetWindowRect(*it, &r);
        const int width = r.right - r.left, height = r.bottom - r.top;
        if (width <= 0 || height <= 0)
            continue;
        const POINT at{r.left - windowRect.left, r.top - windowRect.top};
        HDC childDc = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
        HGDIOBJ old = SelectObject(childDc, bitmap);
        // What the parent drew shows through where the child draws nothing.
        BitBlt(childDc, 0, 0, width, height, dc, at.x, at.y, SRCCOPY);
        PrintTree(*it, childDc);
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
        BitBlt(dc, at.x, at.y, width, height, childDc, 0, 0, SRCCOPY);
        RestoreDC(dc, saved);
        SelectObject(childDc, old);
        DeleteObject(bitmap);
        DeleteDC(childDc);
    }
}

} // namespace

bool PrintWindowAlone(HWND window, HDC dc) {
    if (!IsWindow(window) || !dc)
        return false;
    PrintTree(window, dc);
    return true;
}

} // namespace Win32Test
