// Keys and mouse of the host program's session driver: real input through SendInput, into the window the user
// works in (it is brought to the foreground first).
#include "modal_dialogs.h"
#include "prompt_hooks.h"
#include "win32_test.h"

namespace Win32Test {
namespace {

// Waits (bounded) until input that SendInput queued has reached this thread, then delivers it and what it
// causes: the thread itself makes those messages, so a short quiet period suffices.
void DeliverInput() {
    const DWORD start = GetTickCount();
    while (!(HIWORD(GetQueueStatus(QS_INPUT))) && GetTickCount() - start < 250)
        MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_INPUT, MWMO_INPUTAVAILABLE);
    Driver::Pump(5);
}

void Send(INPUT* inputs, UINT count) {
    Driver::EnsurePromptHooks();
    SendInput(count, inputs, sizeof(INPUT));
}

INPUT MouseInput(DWORD flags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    return in;
}

INPUT AbsoluteMove(POINT screen) {
    // Normalised coordinates over the primary screen, rounded up so that they map back onto the same pixel.
    const LONG cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    INPUT in = MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE);
    in.mi.dx = LONG((LONGLONG(screen.x) * 65536 + cx - 1) / cx);
    in.mi.dy = LONG((LONGLONG(screen.y) * 65536 + cy - 1) / cy);
    return in;
}

DWORD DownFlag(Button b) {
    return b == Button::Left    ? MOUSEEVENTF_LEFTDOWN
           : b == Button::Right ? MOUSEEVENTF_RIGHTDOWN
                                : MOUSEEVENTF_MIDDLEDOWN;
}
DWORD UpFlag(Button b) {
    return b == Button::Left ? MOUSEEVENTF_LEFTUP : b == Button::Right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_MIDDLEUP;
}

bool Extended(int vk) {
    switch (vk) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
    case VK_INSERT:
    case VK_DELETE:
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_DIVIDE:
        return true;
    default:
        return false;
    }
}

INPUT KeyInput(int vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = WORD(vk);
    in.ki.wScan = WORD(MapVirtualKeyW(UINT(vk), MAPVK_VK_TO_VSC));
    in.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (Extended(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
    return in;
}

INPUT UnicodeInput(wchar_t unit, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wScan = WORD(unit);
    in.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
    return in;
}

// The top-level window of hwnd takes the input; a click lands on hwnd only when nothing covers the point.
bool Reachable(HWND hwnd, POINT screen) {
    HWND root = GetAncestor(hwnd, GA_ROOT);
    if (root && GetForegroundWindow() != root) {
        SetForegroundWindow(root);
        PumpUntilIdle();
    }
    HWND hit = WindowFromPoint(screen);
    if (hit != hwnd && root) {
        BringWindowToTop(root);
        PumpUntilIdle();
        hit = WindowFromPoint(screen);
    }
    return hit == hwnd;
}

// A click on a point that another window covers (or off the screen) cannot be made with real input; the window
// gets the messages a click would bring instead (its DefWindowProc makes WM_CONTEXTMENU of a right click).
void PostClick(HWND hwnd, int x, int y, Button button) {
    const LPARAM at = MAKELPARAM(x, y);
    const UINT down = button == Button::Left    ? WM_LBUTTONDOWN
                      : button == Button::Right ? WM_RBUTTONDOWN
                                                : WM_MBUTTONDOWN;
    const WPARAM keys = (GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0) | (GetKeyState(VK_CONTROL) < 0 ? MK_CONTROL : 0);
    const WPARAM held = button == Button::Left ? MK_LBUTTON : button == Button::Right ? MK_RBUTTON : MK_MBUTTON;
    PostMessageW(hwnd, WM_MOUSEMOVE, keys, at);
    PostMessageW(hwnd, down, keys | held, at);
    PostMessageW(hwnd, down + 1, keys, at);
    PumpUntilIdle();
}

} // namespace

void MoveMouse(POINT screen) {
    INPUT in = AbsoluteMove(screen);
    Send(&in, 1);
    DeliverInput();
}

void MouseDown(Button button) {
    INPUT in = MouseInput(DownFlag(button));
    Send(&in, 1);
    DeliverInput();
}

void MouseUp(Button button) {
    INPUT in = MouseInput(UpFlag(button));
    Send(&in, 1);
    DeliverInput();
}

void Click(HWND hwnd, int x, int y, Button button) {
    Driver::EnsurePromptHooks();
    POINT screen{x, y};
    ClientToScreen(hwnd, &screen);
    if (!Reachable(hwnd, screen)) {
        PostClick(hwnd, x, y, button);
        return;
    }
    INPUT in[3] = {AbsoluteMove(screen), MouseInput(DownFlag(button)), MouseInput(UpFlag(button))};
    Send(in, 3);
    DeliverInput();
}

void KeyDown(int vk) {
    INPUT in = KeyInput(vk, false);
    Send(&in, 1);
    DeliverInput();
}

void KeyUp(int vk) {
    INPUT in = KeyInput(vk, true);
    Send(&in, 1);
    DeliverInput();
}

void PressKey(int vk) {
    INPUT in[2] = {KeyInput(vk, false), KeyInput(vk, true)};
    Send(in, 2);
    DeliverInput();
}

void TypeText(const std::wstring& text) {
    for (wchar_t c : text) {
        const SHORT scan = VkKeyScanW(c);
        const int vk = LOBYTE(scan), shifts = HIBYTE(scan);
        if (scan == -1 || (shifts & ~1) != 0) {
            // Not on the layout's keys (or only with Ctrl/Alt): typed as the character itself.
            INPUT in[2] = {UnicodeInput(c, false), UnicodeInput(c, true)};
            Send(in, 2);
        } else if (shifts & 1) {
            INPUT in[4] = {KeyInput(VK_SHIFT, false), KeyInput(vk, false), KeyInput(vk, true),
                           KeyInput(VK_SHIFT, true)};
            Send(in, 4);
        } else {
            INPUT in[2] = {KeyInput(vk, false), KeyInput(vk, true)};
            Send(in, 2);
        }
        DeliverInput();
    }
}

} // namespace Win32Test
