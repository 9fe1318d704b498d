// What the built-in controls share: their font and their colours, asked of the parent as Windows does, and the
// way they paint.
#include "user_internal.h"

namespace Win32User {

HFONT ControlFont(Window* w) { return w->font ? w->font : (HFONT)GetStockObject(DEFAULT_GUI_FONT); }

HBRUSH ControlColors(Window* w, HDC hdc, UINT ctlColorMsg) {
    SelectObject(hdc, ControlFont(w));
    HWND parent = w->parent ? w->parent->handle : w->owner ? w->owner->handle : nullptr;
    HBRUSH br = nullptr;
    if (parent)
        br = (HBRUSH)SendMessageW(parent, ctlColorMsg, (WPARAM)hdc, (LPARAM)w->handle);
    else
        br = (HBRUSH)DefWindowProcW(w->handle, ctlColorMsg, (WPARAM)hdc, (LPARAM)w->handle);
    if (!br)
        br = (HBRUSH)DefWindowProcW(w->handle, ctlColorMsg, (WPARAM)hdc, (LPARAM)w->handle);
    return br;
}

LRESULT PaintControlMessage(Window* w, UINT msg, WPARAM wParam, void (*paint)(Window*, HDC)) {
    HWND hwnd = w->handle;
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = wParam ? (HDC)wParam : BeginPaint(hwnd, &ps);
        if (dc)
            paint(w, dc);
        if (!wParam)
            EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        paint(w, (HDC)wParam);
        return 0;
    }
    return 0;
}

void SetControlFont(Window* w, WPARAM wParam, LPARAM lParam) {
    w->font = (HFONT)wParam;
    if (lParam)
        InvalidateRect(w->handle, nullptr, TRUE);
}

} // namespace Win32User
