// What the built-in controls share: their font and their colours, asked of the parent as Windows does.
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

} // namespace Win32User
