// Focus, activation, capture and the enabled state.
#include "user_internal.h"

namespace Win32User {

namespace {

struct FocusState {
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
};

FocusState& F() {
    static auto* f = new FocusState;
    return *f;
}

} // namespace

HWND FocusWindow() { return FromHandle(F().focus) ? F().focus : nullptr; }
HWND CaptureWindow() { return FromHandle(F().capture) ? F().capture : nullptr; }

void ForgetWindow(Window* w) {
    if (F().focus == w->handle)
        F().focus = nullptr;
    if (F().active == w->handle)
        F().active = nullptr;
    if (F().capture == w->handle)
        F().capture = nullptr;
    OnWindowHiddenOrGone(w);
}

// Makes a top-level window the active one: WM_NCACTIVATE and WM_ACTIVATE to the old one and then to the new one;
// the new one's default WM_ACTIVATE takes the focus.
void Activate(Window* top, bool byClick) {
    HWND newActive = top ? top->handle : nullptr;
    HWND old = FromHandle(F().active) ? F().active : nullptr;
    if (old == newActive)
        return;
    if (old) {
        if (Window* o = FromHandle(old)) {
            Send(o, WM_NCACTIVATE, FALSE, (LPARAM)newActive);
            if ((o = FromHandle(old)))
                Send(o, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, o->minimized), (LPARAM)newActive);
        }
    }
    F().active = newActive;
    if (!top) {
        if (F().focus) {
            HWND f = F().focus;
            F().focus = nullptr;
            if (Window* fw = FromHandle(f))
                Send(fw, WM_KILLFOCUS, 0, 0);
        }
        return;
    }
    Send(top, WM_NCACTIVATE, TRUE, (LPARAM)old);
    if ((top = FromHandle(newActive)))
        Send(top, WM_ACTIVATE, MAKEWPARAM(byClick ? WA_CLICKACTIVE : WA_ACTIVE, top->minimized), (LPARAM)old);
}

void ResetFocus() { F() = FocusState{}; }

} // namespace Win32User

using namespace Win32User;

HWND SetFocus(HWND hwnd) {
    HWND old = FocusWindow();
    if (hwnd) {
        Window* w = FromHandle(hwnd);
        if (!w)
            return nullptr;
        if (hwnd == old)
            return old;
        // A disabled or hidden ancestor refuses the focus, as does a window of a disabled top-level window.
        for (Window* a = w; a; a = a->parent)
            if (a->style & WS_DISABLED)
                return nullptr;
        Window* top = TopLevelOf(w);
        if (F().active != top->handle) {
            Activate(top, false);
            // WM_ACTIVATE may have moved the focus already; carry on towards the asked window.
            if (!FromHandle(hwnd))
                return nullptr;
            old = FocusWindow();
            if (old == hwnd)
                return old;
        }
    }
    F().focus = hwnd;
    if (old)
        if (Window* o = FromHandle(old))
            Send(o, WM_KILLFOCUS, (WPARAM)hwnd, 0);
    // The new window may have gone, or the focus moved on, while the old one was told.
    if (hwnd && F().focus == hwnd)
        if (Window* w = FromHandle(hwnd))
            Send(w, WM_SETFOCUS, (WPARAM)old, 0);
    return old;
}

HWND GetFocus(void) { return FocusWindow(); }

HWND SetActiveWindow(HWND hwnd) {
    HWND old = GetActiveWindow();
    Window* w = FromHandle(hwnd);
    if (hwnd && !w)
        return nullptr;
    Activate(w ? TopLevelOf(w) : nullptr, false);
    return old;
}

HWND GetActiveWindow(void) { return FromHandle(F().active) ? F().active : nullptr; }
BOOL SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) != nullptr || GetActiveWindow() == hwnd; }
HWND GetForegroundWindow(void) { return GetActiveWindow(); }

HWND SetCapture(HWND hwnd) {
    HWND old = CaptureWindow();
    if (hwnd && !FromHandle(hwnd))
        return old;
    F().capture = hwnd;
    if (old && old != hwnd)
        if (Window* o = FromHandle(old))
            Send(o, WM_CAPTURECHANGED, 0, (LPARAM)hwnd);
    return old;
}

BOOL ReleaseCapture(void) {
    HWND old = CaptureWindow();
    F().capture = nullptr;
    if (old)
        if (Window* o = FromHandle(old))
            Send(o, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture(void) { return CaptureWindow(); }

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        Send(w, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        Send(w, WM_CANCELMODE, 0, 0);
        if (!(w = FromHandle(hwnd)))
            return wasDisabled;
        w->style |= WS_DISABLED;
        // A disabled window loses the focus (to nobody) and the capture.
        HWND f = FocusWindow();
        if (f && (f == hwnd || IsChild(hwnd, f)))
            SetFocus(nullptr);
        if (CaptureWindow() == hwnd)
            ReleaseCapture();
        if ((w = FromHandle(hwnd)))
            Send(w, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w && !(w->style & WS_DISABLED);
}
