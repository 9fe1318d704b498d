// Input: key state, injected keyboard and mouse input with the message sequences Windows produces, thread
// keyboard hooks, mouse tracking (leave and hover), the cursor and hit-testing.
#include <algorithm>
#include <cstring>

#include "user_internal.h"

namespace Win32User {

namespace {

struct Hook {
    HHOOK handle;
    int id;
    HOOKPROC proc;
};

struct Tracking {
    HWND hwnd = nullptr;
    DWORD flags = 0;
    DWORD hoverTime = 0;
    DWORD hoverStart = 0;
    POINT hoverPoint{};
};

struct ClickMemory {
    HWND hwnd = nullptr;
    UINT button = 0; // WM_xBUTTONDOWN
    DWORD time = 0;
    POINT pt{};
    bool valid = false;
};

struct Input {
    BYTE async[256]{};
    BYTE sync[256]{};
    std::vector<Hook> hooks; // most recent first
    uintptr_t nextHook = 0x30000;
    Tracking tracking;
    ClickMemory click;
    POINT cursor{100, 100};
    HCURSOR current = nullptr;
    int runningHook = 0;
};

Input& I() {
    static auto* i = new Input;
    return *i;
}

int Generic(int vk) {
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    }
    return vk;
}

int Specific(int vk) {
    switch (vk) {
    case VK_SHIFT:
        return VK_LSHIFT;
    case VK_CONTROL:
        return VK_LCONTROL;
    case VK_MENU:
        return VK_LMENU;
    }
    return vk;
}

bool Extended(int vk) {
    switch (vk) {
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_DIVIDE:
    case VK_NUMLOCK:
    case VK_APPS:
    case VK_LWIN:
    case VK_RWIN:
        return true;
    }
    return false;
}

UINT ScanCode(int vk) {
    switch (vk) {
    case VK_LSHIFT:
        return 0x2A;
    case VK_RSHIFT:
        return 0x36;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return 0x1D;
    case VK_LMENU:
    case VK_RMENU:
        return 0x38;
    case VK_RETURN:
        return 0x1C;
    case VK_ESCAPE:
        return 0x01;
    case VK_TAB:
        return 0x0F;
    case VK_BACK:
        return 0x0E;
    case VK_SPACE:
        return 0x39;
    case VK_DELETE:
        return 0x53;
    }
    if (vk >= VK_F1 && vk <= VK_F10)
        return 0x3B + (vk - VK_F1);
    return (UINT)(vk & 0x7F);
}

void SetState(BYTE* s, int vk, bool down) {
    if (down) {
        if (!(s[vk] & 0x80) && (vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL))
            s[vk] ^= 1;
        s[vk] |= 0x80;
    } else
        s[vk] &= ~0x80;
}

void SetBoth(BYTE* s, int specific, bool down) {
    SetState(s, specific, down);
    int g = Generic(specific);
    if (g != specific) {
        // The generic key is down while either side is.
        int other = specific == VK_LSHIFT     ? VK_RSHIFT
                    : specific == VK_RSHIFT   ? VK_LSHIFT
                    : specific == VK_LCONTROL ? VK_RCONTROL
                    : specific == VK_RCONTROL ? VK_LCONTROL
                    : specific == VK_LMENU    ? VK_RMENU
                                              : VK_LMENU;
        SetState(s, g, down || (s[other] & 0x80));
    }
}

WPARAM MouseKeys() {
    WPARAM k = 0;
    BYTE* s = I().async;
    if (s[VK_LBUTTON] & 0x80)
        k |= MK_LBUTTON;
    if (s[VK_RBUTTON] & 0x80)
        k |= MK_RBUTTON;
    if (s[VK_MBUTTON] & 0x80)
        k |= MK_MBUTTON;
    if (s[VK_SHIFT] & 0x80)
        k |= MK_SHIFT;
    if (s[VK_CONTROL] & 0x80)
        k |= MK_CONTROL;
    return k;
}

bool InRegion(Window* w, POINT screen) {
    if (!w->region)
        return true;
    POINT o = WindowOriginOnScreen(w);
    return PtInRegion(w->region, screen.x - o.x, screen.y - o.y) != FALSE;
}

bool Contains(Window* w, POINT screen) {
    RECT r;
    GetWindowRect(w->handle, &r);
    return PtInRect(&r, screen) && InRegion(w, screen);
}

// The window under a screen point, as mouse input sees it: visible windows only, HTTRANSPARENT passes through,
// and a disabled child leaves the input to its parent.
Window* HitTest(POINT pt, LRESULT* hitOut, Window* start = nullptr) {
    std::vector<Window*> level = start ? start->children : TopLevelWindows();
    for (Window* w : level) {
        if (!w->Visible() || !Contains(w, pt))
            continue;
        if (w->parent && (w->style & WS_DISABLED))
            continue;
        HWND h = w->handle;
        LRESULT hit = Send(w, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
        if (!(w = FromHandle(h)))
            continue;
        if (hit == HTTRANSPARENT)
            continue;
        if (hit == HTCLIENT) {
            LRESULT childHit;
            if (Window* c = HitTest(pt, &childHit, w)) {
                *hitOut = childHit;
                return c;
            }
        }
        *hitOut = hit;
        return w;
    }
    return nullptr;
}

void CheckLeave() {
    Tracking& t = I().tracking;
    if (!t.hwnd || !(t.flags & TME_LEAVE))
        return;
    Window* w = FromHandle(t.hwnd);
    bool inside = false;
    if (w && VisibleOnScreen(w)) {
        RECT c = ClientRectOnScreen(w);
        if (PtInRect(&c, I().cursor)) {
            if (CaptureWindow())
                inside = true;
            else {
                LRESULT hit;
                inside = HitTest(I().cursor, &hit) == w;
            }
        }
    }
    if (!inside) {
        HWND h = t.hwnd;
        t = Tracking{};
        if (w)
            PostMessageW(h, WM_MOUSELEAVE, 0, 0);
    }
}

void PostMouse(Window* target, UINT msg, WPARAM keys) {
    POINT c = I().cursor;
    ScreenToClient(target->handle, &c);
    PostMessageW(target->handle, msg, keys, MAKELPARAM((short)c.x, (short)c.y));
}

UINT DownMessage(Win32Test::Button b) {
    return b == Win32Test::Button::Left    ? WM_LBUTTONDOWN
           : b == Win32Test::Button::Right ? WM_RBUTTONDOWN
                                           : WM_MBUTTONDOWN;
}

int ButtonKey(Win32Test::Button b) {
    return b == Win32Test::Button::Left ? VK_LBUTTON : b == Win32Test::Button::Right ? VK_RBUTTON : VK_MBUTTON;
}

void PostKey(int vk, bool down) {
    int specific = Specific(vk);
    bool wasDown = (I().async[specific] & 0x80) != 0;
    SetBoth(I().async, specific, down);
    bool alt = (I().async[VK_MENU] & 0x80) != 0;
    bool ctrl = (I().async[VK_CONTROL] & 0x80) != 0;
    int generic = Generic(specific);
    bool sys = (alt && !ctrl) || generic == VK_MENU || vk == VK_F10;
    LPARAM lp = 1 | ((LPARAM)ScanCode(specific) << 16);
    if (Extended(specific))
        lp |= (LPARAM)1 << 24;
    if (alt)
        lp |= (LPARAM)1 << 29;
    if (wasDown || !down)
        lp |= (LPARAM)1 << 30;
    if (!down)
        lp |= (LPARAM)1 << 31;
    HWND target = FocusWindow();
    if (!target) {
        target = GetActiveWindow();
        if (target)
            sys = true; // without a focus window the active window gets system keys
    }
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    PostMessageW(target, msg, (WPARAM)generic, lp);
}

} // namespace

void NoteKeyMessageRetrieved(const MSG& m) {
    int vk = (int)m.wParam;
    UINT scan = (UINT)((m.lParam >> 16) & 0xFF);
    bool ext = (m.lParam >> 24) & 1;
    int specific = vk == VK_SHIFT     ? (scan == 0x36 ? VK_RSHIFT : VK_LSHIFT)
                   : vk == VK_CONTROL ? (ext ? VK_RCONTROL : VK_LCONTROL)
                   : vk == VK_MENU    ? (ext ? VK_RMENU : VK_LMENU)
                                      : vk;
    bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
    if (specific > 0 && specific < 256)
        SetBoth(I().sync, specific, down);
}

bool RunKeyboardHooks(const MSG& m) {
    std::vector<Hook> chain;
    for (auto& h : I().hooks)
        if (h.id == WH_KEYBOARD)
            chain.push_back(h);
    if (chain.empty())
        return false;
    ++I().runningHook;
    LRESULT r = chain.front().proc(HC_ACTION, m.wParam, (LPARAM)(DWORD)(m.lParam & 0xFFFFFFFF));
    --I().runningHook;
    return r != 0;
}

void OnWindowHiddenOrGone(Window* w) {
    Tracking& t = I().tracking;
    if (t.hwnd && (t.hwnd == w->handle || IsChild(w->handle, t.hwnd))) {
        HWND h = t.hwnd;
        t = Tracking{};
        if (!w->destroying && FromHandle(h))
            PostMessageW(h, WM_MOUSELEAVE, 0, 0);
    }
    if (I().click.hwnd == w->handle)
        I().click.valid = false;
}

void CheckHover() {
    Tracking& t = I().tracking;
    if (!t.hwnd || !(t.flags & TME_HOVER))
        return;
    if (Clock() - t.hoverStart >= t.hoverTime) {
        POINT c = I().cursor;
        ScreenToClient(t.hwnd, &c);
        t.flags &= ~TME_HOVER;
        PostMessageW(t.hwnd, WM_MOUSEHOVER, MouseKeys(), MAKELPARAM((short)c.x, (short)c.y));
        if (!t.flags)
            t = Tracking{};
    }
}

SHORT SyncKeyState(int vk) {
    if (vk < 0 || vk > 255)
        return 0;
    BYTE s = I().sync[vk];
    return (SHORT)(((s & 0x80) ? 0x8000 : 0) | (s & 1));
}

void ResetInput() {
    Input& i = I();
    memset(i.async, 0, sizeof i.async);
    memset(i.sync, 0, sizeof i.sync);
    i.hooks.clear();
    i.tracking = Tracking{};
    i.click = ClickMemory{};
    i.cursor = {100, 100};
    i.current = nullptr;
}

} // namespace Win32User

using namespace Win32User;

SHORT GetKeyState(int vk) { return SyncKeyState(vk); }

BOOL GetKeyboardState(PBYTE keys) {
    if (!keys)
        return FALSE;
    memcpy(keys, I().sync, sizeof I().sync);
    return TRUE;
}

// The thread's key state only: what GetKeyState answers, not the physical keys.
BOOL SetKeyboardState(PBYTE keys) {
    if (!keys)
        return FALSE;
    memcpy(I().sync, keys, sizeof I().sync);
    return TRUE;
}

// Scan codes of the US layout, for the keys the input calls make.
UINT MapVirtualKeyW(UINT code, UINT mapType) {
    static const struct {
        UINT vk, scan;
    } table[] = {{VK_ESCAPE, 0x01}, {VK_BACK, 0x0E},  {VK_TAB, 0x0F},    {VK_RETURN, 0x1C}, {VK_CONTROL, 0x1D},
                 {VK_SHIFT, 0x2A},  {VK_MENU, 0x38},  {VK_SPACE, 0x39},  {VK_F1, 0x3B},     {VK_HOME, 0x47},
                 {VK_UP, 0x48},     {VK_PRIOR, 0x49}, {VK_LEFT, 0x4B},   {VK_RIGHT, 0x4D},  {VK_END, 0x4F},
                 {VK_DOWN, 0x50},   {VK_NEXT, 0x51},  {VK_INSERT, 0x52}, {VK_DELETE, 0x53}};
    static const char letters[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM"; // from scan code 0x10
    if (mapType == MAPVK_VK_TO_VSC) {
        if (code >= '1' && code <= '9')
            return 0x02 + (code - '1');
        if (code == '0')
            return 0x0B;
        for (UINT i = 0; i < sizeof letters - 1; ++i)
            if (letters[i] && (UINT)letters[i] == code)
                return 0x10 + i;
        for (auto& e : table)
            if (e.vk == code)
                return e.scan;
        return 0;
    }
    if (mapType == MAPVK_VSC_TO_VK) {
        for (UINT vk = 1; vk < 256; ++vk)
            if (MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) == code)
                return vk;
        return 0;
    }
    return 0;
}

SHORT GetAsyncKeyState(int vk) {
    if (vk < 0 || vk > 255)
        return 0;
    return (I().async[vk] & 0x80) ? (SHORT)0x8000 : 0;
}

HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE, DWORD) {
    if (!proc)
        return nullptr;
    HHOOK h = (HHOOK)I().nextHook;
    I().nextHook += 4;
    I().hooks.insert(I().hooks.begin(), Hook{h, idHook, proc});
    return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    auto& l = I().hooks;
    auto it = std::find_if(l.begin(), l.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it == l.end())
        return FALSE;
    l.erase(it);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    auto& l = I().hooks;
    auto it = std::find_if(l.begin(), l.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it == l.end())
        return 0;
    int id = it->id;
    for (++it; it != l.end(); ++it)
        if (it->id == id) {
            HOOKPROC p = it->proc;
            return p(code, wParam, lParam);
        }
    return 0;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme) {
    if (!tme || tme->cbSize < sizeof(TRACKMOUSEEVENT))
        return FALSE;
    Tracking& t = I().tracking;
    if (tme->dwFlags & TME_QUERY) {
        tme->dwFlags = t.flags;
        tme->hwndTrack = t.hwnd;
        tme->dwHoverTime = t.hoverTime;
        return TRUE;
    }
    if (!FromHandle(tme->hwndTrack))
        return FALSE;
    if (tme->dwFlags & TME_CANCEL) {
        if (t.hwnd == tme->hwndTrack) {
            t.flags &= ~(tme->dwFlags & (TME_LEAVE | TME_HOVER));
            if (!t.flags)
                t = Tracking{};
        }
        return TRUE;
    }
    if (t.hwnd != tme->hwndTrack)
        t = Tracking{};
    t.hwnd = tme->hwndTrack;
    t.flags |= tme->dwFlags & (TME_LEAVE | TME_HOVER);
    if (tme->dwFlags & TME_HOVER) {
        t.hoverTime = tme->dwHoverTime == HOVER_DEFAULT ? 400 : tme->dwHoverTime;
        t.hoverStart = Clock();
        t.hoverPoint = I().cursor;
    }
    // Asking for leave while the pointer is already outside posts the leave at once.
    CheckLeave();
    return TRUE;
}

UINT GetDoubleClickTime(void) { return 500; }

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = I().current;
    I().current = cursor;
    return old;
}

HCURSOR GetCursor(void) { return I().current; }

BOOL GetCursorPos(LPPOINT pt) {
    if (!pt)
        return FALSE;
    *pt = I().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    // The pointer jumps; the mouse move it causes arrives through the queue, as on Windows.
    MoveCursor({x, y}, false);
    return TRUE;
}

HWND WindowFromPoint(POINT pt) {
    LRESULT hit;
    Window* w = HitTest(pt, &hit);
    return w ? w->handle : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Injection
// ---------------------------------------------------------------------------------------------------------------
namespace Win32Test {

void MoveMouse(POINT screen) { MoveCursor(screen, true); }

} // namespace Win32Test

namespace Win32User {

void MoveCursor(POINT screen, bool pump) {
    using Win32Test::PumpUntilIdle;
    I().cursor = screen;
    Tracking& t = I().tracking;
    if (t.hwnd && (t.flags & TME_HOVER)) {
        if (std::abs(screen.x - t.hoverPoint.x) > 2 || std::abs(screen.y - t.hoverPoint.y) > 2) {
            t.hoverStart = Clock();
            t.hoverPoint = screen;
        }
    }
    Window* target = FromHandle(CaptureWindow());
    LRESULT hit = HTCLIENT;
    if (!target) {
        target = HitTest(screen, &hit);
        if (target && !(TopLevelOf(target)->style & WS_DISABLED)) {
            HWND h = target->handle;
            Send(target, WM_SETCURSOR, (WPARAM)h, MAKELPARAM(hit, WM_MOUSEMOVE));
            target = FromHandle(h);
        } else if (target) {
            Send(target, WM_SETCURSOR, (WPARAM)target->handle, MAKELPARAM(HTERROR, WM_MOUSEMOVE));
            target = nullptr;
        }
    }
    if (target) {
        if (hit == HTCLIENT)
            PostMouse(target, WM_MOUSEMOVE, MouseKeys());
        else
            PostMessageW(target->handle, WM_NCMOUSEMOVE, (WPARAM)hit, MAKELPARAM(screen.x, screen.y));
    }
    if (!pump)
        return;
    PumpUntilIdle();
    CheckLeave();
    PumpUntilIdle();
}

} // namespace Win32User

namespace Win32Test {

void MouseDown(Button button) {
    UINT msg = DownMessage(button);
    SetState(I().async, ButtonKey(button), true);
    SetState(I().sync, ButtonKey(button), true);
    Window* target = FromHandle(CaptureWindow());
    LRESULT hit = HTCLIENT;
    if (!target) {
        target = HitTest(I().cursor, &hit);
        if (target && (TopLevelOf(target)->style & WS_DISABLED)) {
            Send(target, WM_SETCURSOR, (WPARAM)target->handle, MAKELPARAM(HTERROR, msg));
            target = nullptr;
        }
    }
    if (!target) {
        PumpUntilIdle();
        return;
    }
    HWND h = target->handle;
    Window* top = TopLevelOf(target);
    if (top->handle != GetActiveWindow() && !(top->exStyle & WS_EX_NOACTIVATE)) {
        LRESULT ma = Send(target, WM_MOUSEACTIVATE, (WPARAM)top->handle, MAKELPARAM(hit, msg));
        if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT)
            if (Window* t = FromHandle(top->handle))
                Activate(t, true);
        if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) {
            PumpUntilIdle();
            return;
        }
    }
    if (!(target = FromHandle(h))) {
        PumpUntilIdle();
        return;
    }
    if (!CaptureWindow())
        Send(target, WM_SETCURSOR, (WPARAM)h, MAKELPARAM(hit, msg));
    if (!(target = FromHandle(h))) {
        PumpUntilIdle();
        return;
    }
    // A second press on the same window within the double-click time and rectangle is a double click, when the
    // class asks for them.
    ClickMemory& c = I().click;
    bool dbl = c.valid && c.hwnd == h && c.button == msg && Clock() - c.time <= GetDoubleClickTime() &&
               std::abs(I().cursor.x - c.pt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
               std::abs(I().cursor.y - c.pt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2 &&
               (target->cls->style & CS_DBLCLKS);
    if (dbl)
        c.valid = false;
    else
        c = ClickMemory{h, msg, Clock(), I().cursor, true};
    if (hit == HTCLIENT)
        PostMouse(target, dbl ? msg + 2 : msg, MouseKeys());
    else
        PostMessageW(h, (dbl ? msg + 2 : msg) - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN, (WPARAM)hit,
                     MAKELPARAM(I().cursor.x, I().cursor.y));
    PumpUntilIdle();
}

void MouseUp(Button button) {
    UINT msg = DownMessage(button) + 1;
    SetState(I().async, ButtonKey(button), false);
    SetState(I().sync, ButtonKey(button), false);
    Window* target = FromHandle(CaptureWindow());
    LRESULT hit = HTCLIENT;
    if (!target)
        target = HitTest(I().cursor, &hit);
    if (target && !(TopLevelOf(target)->style & WS_DISABLED)) {
        if (hit == HTCLIENT)
            PostMouse(target, msg, MouseKeys());
        else
            PostMessageW(target->handle, msg - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN, (WPARAM)hit,
                         MAKELPARAM(I().cursor.x, I().cursor.y));
    }
    PumpUntilIdle();
}

void Click(HWND hwnd, int x, int y, Button button) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    MoveMouse(p);
    MouseDown(button);
    MouseUp(button);
}

void DoubleClick(HWND hwnd, int x, int y, Button button) {
    Click(hwnd, x, y, button);
    Click(hwnd, x, y, button);
}

void Wheel(int delta) {
    HWND target = FocusWindow();
    if (!target) {
        LRESULT hit;
        Window* w = HitTest(I().cursor, &hit);
        target = w ? w->handle : nullptr;
    }
    if (target)
        PostMessageW(target, WM_MOUSEWHEEL, MAKEWPARAM(MouseKeys(), (short)delta),
                     MAKELPARAM(I().cursor.x, I().cursor.y));
    PumpUntilIdle();
}

void KeyDown(int vk) {
    PostKey(vk, true);
    PumpUntilIdle();
}

void KeyUp(int vk) {
    PostKey(vk, false);
    PumpUntilIdle();
}

void PressKey(int vk) {
    KeyDown(vk);
    KeyUp(vk);
}

void TypeText(const std::wstring& text) {
    static const wchar_t shifted[] = L")!@#$%^&*(";
    static const struct {
        wchar_t plain, shift;
        int vk;
    } oem[] = {{L';', L':', VK_OEM_1},     {L'=', L'+', VK_OEM_PLUS},   {L',', L'<', VK_OEM_COMMA},
               {L'-', L'_', VK_OEM_MINUS}, {L'.', L'>', VK_OEM_PERIOD}, {L'/', L'?', VK_OEM_2},
               {L'`', L'~', VK_OEM_3},     {L'[', L'{', VK_OEM_4},      {L'\\', L'|', VK_OEM_5},
               {L']', L'}', VK_OEM_6},     {L'\'', L'"', VK_OEM_7}};
    for (wchar_t ch : text) {
        int vk = 0;
        bool shift = false;
        if (ch >= L'a' && ch <= L'z')
            vk = ch - L'a' + 'A';
        else if (ch >= L'A' && ch <= L'Z') {
            vk = ch;
            shift = true;
        } else if (ch >= L'0' && ch <= L'9')
            vk = ch;
        else if (ch == L' ')
            vk = VK_SPACE;
        else if (ch == L'\r' || ch == L'\n')
            vk = VK_RETURN;
        else if (ch == L'\t')
            vk = VK_TAB;
        else if (ch == 8)
            vk = VK_BACK;
        else if (const wchar_t* p = wcschr(shifted, ch); p && ch) {
            vk = '0' + (int)(p - shifted);
            shift = true;
        } else
            for (auto& o : oem)
                if (o.plain == ch || o.shift == ch) {
                    vk = o.vk;
                    shift = o.shift == ch;
                }
        if (!vk) {
            // Anything else arrives as a packet key carrying the character.
            HWND target = FocusWindow();
            LPARAM lp = 1 | ((LPARAM)(DWORD)ch << 32);
            PostMessageW(target, WM_KEYDOWN, VK_PACKET, lp);
            PumpUntilIdle();
            PostMessageW(target, WM_KEYUP, VK_PACKET, 1 | ((LPARAM)3 << 30));
            PumpUntilIdle();
            continue;
        }
        bool shiftWasDown = (I().async[VK_SHIFT] & 0x80) != 0;
        if (shift && !shiftWasDown)
            KeyDown(VK_LSHIFT);
        PressKey(vk);
        if (shift && !shiftWasDown)
            KeyUp(VK_LSHIFT);
    }
}

void SetKeyState(int vk, bool down, bool toggled) {
    if (vk <= 0 || vk > 255)
        return;
    int specific = Specific(vk);
    SetBoth(I().async, specific, down);
    SetBoth(I().sync, specific, down);
    for (BYTE* s : {I().async, I().sync}) {
        if (toggled)
            s[vk] |= 1;
        else
            s[vk] &= ~1;
    }
}

void DeactivateApp() {
    std::vector<HWND> tops;
    for (Window* t : TopLevelWindows())
        tops.push_back(t->handle);
    for (HWND h : tops)
        if (Window* t = FromHandle(h))
            Send(t, WM_ACTIVATEAPP, FALSE, 0);
    Activate(nullptr, false);
    PumpUntilIdle();
}

HCURSOR CurrentCursor() { return I().current; }

} // namespace Win32Test
