// Message delivery: synchronous sends, the posted queue, the pump, key translation and the default procedure.
#include <algorithm>
#include <cstdio>
#include <cwctype>

#include "user_internal.h"

namespace Win32User {

namespace {

struct Queue {
    std::deque<MSG> posted;
    bool quit = false;
    int quitCode = 0;
    std::function<bool(MSG&)> preTranslate;
    wchar_t lastPacketChar = 0;
    MSG current{};
};

Queue& Q() {
    static Queue* q = new Queue;
    return *q;
}

bool InFilter(const MSG& m, HWND hwnd, UINT mn, UINT mx) {
    if (mn || mx)
        if (m.message < mn || m.message > mx)
            return false;
    if (!hwnd)
        return true;
    if (hwnd == (HWND)-1)
        return m.hwnd == nullptr;
    return m.hwnd == hwnd || IsChild(hwnd, m.hwnd);
}

bool IsKeyMessage(UINT m) { return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP; }

// The character a key produces on the US layout, given the keyboard state of the message.
wchar_t CharForKey(UINT vk) {
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl && !alt)
            return (wchar_t)(vk - 'A' + 1);
        bool upper = shift != caps;
        return (wchar_t)(upper ? vk : vk - 'A' + 'a');
    }
    if (ctrl && !alt) {
        if (vk == VK_RETURN)
            return L'\n';
        if (vk == VK_BACK)
            return 0x7F;
        if (vk == VK_ESCAPE)
            return 0x1B;
        return 0;
    }
    if (vk >= '0' && vk <= '9')
        return shift ? L")!@#$%^&*("[vk - '0'] : (wchar_t)vk;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return (wchar_t)(L'0' + (vk - VK_NUMPAD0));
    switch (vk) {
    case VK_SPACE:
        return L' ';
    case VK_RETURN:
        return L'\r';
    case VK_BACK:
        return 8;
    case VK_TAB:
        return L'\t';
    case VK_ESCAPE:
        return 0x1B;
    case VK_MULTIPLY:
        return L'*';
    case VK_ADD:
        return L'+';
    case VK_SUBTRACT:
        return L'-';
    case VK_DECIMAL:
        return L'.';
    case VK_DIVIDE:
        return L'/';
    case VK_OEM_1:
        return shift ? L':' : L';';
    case VK_OEM_PLUS:
        return shift ? L'+' : L'=';
    case VK_OEM_COMMA:
        return shift ? L'<' : L',';
    case VK_OEM_MINUS:
        return shift ? L'_' : L'-';
    case VK_OEM_PERIOD:
        return shift ? L'>' : L'.';
    case VK_OEM_2:
        return shift ? L'?' : L'/';
    case VK_OEM_3:
        return shift ? L'~' : L'`';
    case VK_OEM_4:
        return shift ? L'{' : L'[';
    case VK_OEM_5:
        return shift ? L'|' : L'\\';
    case VK_OEM_6:
        return shift ? L'}' : L']';
    case VK_OEM_7:
        return shift ? L'"' : L'\'';
    case VK_PACKET:
        return Q().lastPacketChar;
    }
    return 0;
}

// Retrieves the next message for the filter; WM_PAINT and then WM_TIMER are made when nothing is posted. Key messages
// pass the thread keyboard hooks on removal, and a swallowed key is dropped.
bool Retrieve(MSG* out, HWND hwnd, UINT mn, UINT mx, bool remove) {
    for (;;) {
        auto& q = Q().posted;
        auto it = q.begin();
        for (; it != q.end(); ++it)
            if (InFilter(*it, hwnd, mn, mx))
                break;
        if (it != q.end()) {
            MSG m = *it;
            if (remove) {
                q.erase(it);
                if (IsKeyMessage(m.message)) {
                    NoteKeyMessageRetrieved(m);
                    if (RunKeyboardHooks(m))
                        continue;
                }
                if (m.message == WM_KEYDOWN && m.wParam == VK_PACKET)
                    Q().lastPacketChar = (wchar_t)(m.lParam >> 32 ? (DWORD)(m.lParam >> 32) : 0);
            }
            *out = m;
            return true;
        }
        // WM_QUIT comes whatever the filter asks for, once no posted message is left.
        if (Q().quit) {
            *out = MSG{nullptr, WM_QUIT, (WPARAM)Q().quitCode, 0, Clock(), {}};
            if (remove)
                Q().quit = false;
            return true;
        }
        if ((!mn && !mx) || (WM_PAINT >= mn && WM_PAINT <= mx)) {
            if (HWND p = NextPaintWindow(hwnd)) {
                *out = MSG{p, WM_PAINT, 0, 0, Clock(), {}};
                return true;
            }
        }
        // Like WM_PAINT, WM_TIMER is made only when nothing else is waiting.
        return TakeDueTimer(out, hwnd, mn, mx, remove);
    }
}

} // namespace

LRESULT Send(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!w || !w->proc)
        return 0;
    return w->proc(w->handle, msg, wParam, lParam);
}

void Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    POINT pt;
    GetCursorPos(&pt);
    Q().posted.push_back(MSG{hwnd, msg, wParam, lParam, Clock(), pt});
}

void RemovePosted(std::function<bool(const MSG&)> match) {
    auto& q = Q().posted;
    for (auto it = q.begin(); it != q.end();)
        it = match(*it) ? q.erase(it) : it + 1;
}

void ResetQueue() {
    Q().posted.clear();
    Q().quit = false;
    Q().preTranslate = nullptr;
}

} // namespace Win32User

using namespace Win32User;

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        std::vector<HWND> all;
        for (Window* w : TopLevelWindows())
            all.push_back(w->handle);
        for (HWND h : all)
            if (Window* w = FromHandle(h))
                Send(w, msg, wParam, lParam);
        return 0;
    }
    return Send(FromHandle(hwnd), msg, wParam, lParam);
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !FromHandle(hwnd))
        return FALSE;
    Post(hwnd, msg, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    Q().quit = true;
    Q().quitCode = exitCode;
}

// Nothing here waits: with an empty queue and no paint pending, GetMessage answers as for WM_QUIT, since nothing
// could arrive without the test or the host moving the clock or injecting input.
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg)
        return -1;
    if (!Retrieve(msg, hwnd, filterMin, filterMax, true)) {
        *msg = MSG{nullptr, WM_QUIT, 0, 0, Clock(), {}};
        return FALSE;
    }
    Q().current = *msg;
    return msg->message != WM_QUIT;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
    MSG m;
    if (!Retrieve(&m, hwnd, filterMin, filterMax, (removeMsg & PM_REMOVE) != 0))
        return FALSE;
    if (msg)
        *msg = m;
    Q().current = m;
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1) {
        Q().posted.push_front(MSG{msg->hwnd, WM_KEYF1, 0, 0, msg->time, msg->pt});
        return TRUE;
    }
    wchar_t ch = CharForKey((UINT)msg->wParam);
    if (!ch)
        return FALSE;
    // The character goes to the same window as the key, ahead of anything posted later.
    UINT charMsg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    Q().posted.push_front(MSG{msg->hwnd, charMsg, (WPARAM)ch, msg->lParam & 0xFFFFFFFF, msg->time, msg->pt});
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        TIMERPROC proc = (TIMERPROC)msg->lParam;
        proc(msg->hwnd, WM_TIMER, msg->wParam, Clock());
        return 0;
    }
    Window* w = FromHandle(msg->hwnd);
    if (!w)
        return 0;
    LRESULT r = Send(w, msg->message, msg->wParam, msg->lParam);
    // A window that leaves WM_PAINT unanswered would be asked again forever; it is validated instead.
    if (msg->message == WM_PAINT && (w = FromHandle(msg->hwnd)) && (!w->update.Empty() || w->internalPaint))
        ValidateRect(msg->hwnd, nullptr);
    return r;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LONG GetMessageTime(void) { return (LONG)Q().current.time; }
DWORD GetMessagePos(void) { return (DWORD)MAKELONG(Q().current.pt.x, Q().current.pt.y); }

int TranslateAcceleratorW(HWND, HACCEL, LPMSG) { return 0; }
HACCEL LoadAcceleratorsW(HINSTANCE, LPCWSTR) { return nullptr; }

namespace {

// Where a window's own bar lies on the screen, beside its client area; false without the bar.
bool WindowBarRectOnScreen(Window* w, int bar, RECT* r) {
    RECT c = ClientRectOnScreen(w);
    DWORD bars = OwnScrollBarStyles(w);
    if (bar == SB_VERT && (bars & WS_VSCROLL)) {
        *r = {c.right, c.top, c.right + GetSystemMetrics(SM_CXVSCROLL), c.bottom};
        return true;
    }
    if (bar == SB_HORZ && (bars & WS_HSCROLL)) {
        *r = {c.left, c.bottom, c.right, c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
        return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The default window procedure
// ---------------------------------------------------------------------------------------------------------------
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return 0;
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = (CREATESTRUCTW*)lParam;
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            w->text = cs->lpszName;
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        RECT* r = wParam ? &((NCCALCSIZE_PARAMS*)lParam)->rgrc[0] : (RECT*)lParam;
        if (r)
            DefaultNcCalcSize(w, r);
        return 0;
    }
    case WM_NCPAINT: {
        HDC dc = GetWindowDC(hwnd);
        DefaultNcPaint(w, dc);
        ReleaseDC(hwnd, dc);
        return 0;
    }
    case WM_NCHITTEST: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT c = ClientRectOnScreen(w);
        if (PtInRect(&c, p))
            return HTCLIENT;
        RECT wr;
        GetWindowRect(hwnd, &wr);
        if (!PtInRect(&wr, p))
            return HTNOWHERE;
        RECT bar;
        if (WindowBarRectOnScreen(w, SB_VERT, &bar) && PtInRect(&bar, p))
            return HTVSCROLL;
        if (WindowBarRectOnScreen(w, SB_HORZ, &bar) && PtInRect(&bar, p))
            return HTHSCROLL;
        return HTBORDER;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
        // A press on a window's own bar scrolls it one step, as a click that is released at once.
        int bar = wParam == HTVSCROLL ? SB_VERT : wParam == HTHSCROLL ? SB_HORZ : -1;
        RECT r;
        if (bar < 0 || !WindowBarRectOnScreen(w, bar, &r))
            return 0;
        int code = WindowScrollBarCode(w, bar, r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        UINT scrollMsg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
        Send(w, scrollMsg, MAKEWPARAM(code, 0), 0);
        if ((w = FromHandle(hwnd)))
            Send(w, scrollMsg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
        return 0;
    }
    case WM_SETTEXT:
        w->text = lParam ? (LPCWSTR)lParam : L"";
        if (w->ncPaint == false && (w->style & WS_CAPTION) == WS_CAPTION)
            w->ncPaint = true;
        return TRUE;
    case WM_GETTEXT: {
        auto* buf = (LPWSTR)lParam;
        int max = (int)wParam;
        if (!buf || max <= 0)
            return 0;
        int n = std::min<int>((int)w->text.size(), max - 1);
        wmemcpy(buf, w->text.data(), n);
        buf[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH:
        return (LRESULT)w->text.size();
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH br = BackgroundBrush(w);
        if (!br)
            return 0;
        RECT c;
        GetClientRect(hwnd, &c);
        FillRect((HDC)wParam, &c, br);
        return 1;
    }
    case WM_PRINT: {
        HDC dc = (HDC)wParam;
        if ((lParam & PRF_CHECKVISIBLE) && !IsWindowVisible(hwnd))
            return 0;
        POINT org;
        GetViewportOrgEx(dc, &org);
        if (lParam & PRF_NONCLIENT)
            DefaultNcPaint(w, dc);
        SetViewportOrgEx(dc, org.x + w->client.left, org.y + w->client.top, nullptr);
        // The client area is drawn as a paint would draw it: nothing of it lands outside.
        const int cw = w->client.right - w->client.left, ch = w->client.bottom - w->client.top;
        int saved = SaveDC(dc);
        IntersectClipRect(dc, 0, 0, cw, ch);
        if (lParam & PRF_ERASEBKGND)
            Send(w, WM_ERASEBKGND, wParam, 0);
        if ((lParam & PRF_CLIENT) && (w = FromHandle(hwnd)))
            Send(w, WM_PRINTCLIENT, wParam, lParam);
        if ((lParam & PRF_CHILDREN) && (w = FromHandle(hwnd))) {
            // Bottom of the z-order first, so that a window above covers the one below as on the screen.
            std::vector<HWND> kids;
            for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
                kids.push_back((*it)->handle);
            POINT base;
            GetViewportOrgEx(dc, &base);
            for (HWND k : kids)
                if (Window* c = FromHandle(k); c && c->Visible()) {
                    int inner = SaveDC(dc);
                    IntersectClipRect(dc, c->rect.left, c->rect.top, c->rect.right, c->rect.bottom);
                    SetViewportOrgEx(dc, base.x + c->rect.left, base.y + c->rect.top, nullptr);
                    Send(c, WM_PRINT, wParam, lParam | PRF_NONCLIENT);
                    RestoreDC(dc, inner);
                }
        }
        RestoreDC(dc, saved);
        SetViewportOrgEx(dc, org.x, org.y, nullptr);
        return 0;
    }
    case WM_SETCURSOR: {
        if ((w->style & WS_CHILD) && w->parent && Send(w->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        short hit = (short)LOWORD(lParam);
        if (hit == HTCLIENT) {
            if (w->cls->cursor) {
                SetCursor(w->cls->cursor);
                return TRUE;
            }
            return FALSE;
        }
        if (hit == HTERROR)
            return FALSE;
        // Over a sizing border or corner the pointer shows the direction it would size in.
        LPCWSTR shape = IDC_ARROW;
        switch (hit) {
        case HTLEFT:
        case HTRIGHT:
            shape = IDC_SIZEWE;
            break;
        case HTTOP:
        case HTBOTTOM:
            shape = IDC_SIZENS;
            break;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
            shape = IDC_SIZENWSE;
            break;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
            shape = IDC_SIZENESW;
            break;
        }
        SetCursor(LoadCursorW(nullptr, shape));
        return FALSE;
    }
    case WM_MOUSEACTIVATE:
        if ((w->style & WS_CHILD) && w->parent) {
            LRESULT r = Send(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r)
                return r;
        }
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !w->minimized)
            SetFocus(hwnd);
        return 0;
    case WM_WINDOWPOSCHANGING: {
        // Overlapped and thick-frame windows are held to the size limits they give.
        auto* wp = (WINDOWPOS*)lParam;
        if (!wp || (wp->flags & SWP_NOSIZE) || !HasSizeLimits(w->style))
            return 0;
        MINMAXINFO mmi;
        if (!QuerySizeLimits(w, &mmi))
            return 0;
        wp->cx = std::clamp<int>(wp->cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
        wp->cy = std::clamp<int>(wp->cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
        return 0;
    }
    case WM_WINDOWPOSCHANGED: {
        auto* wp = (WINDOWPOS*)lParam;
        if (wp && !(wp->flags & SWP_NOSIZE))
            w->sendSizeMove = false;
        if (wp && !(wp->flags & SWP_NOMOVE))
            Send(w, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
        if (wp && !(wp->flags & SWP_NOSIZE) && (w = FromHandle(hwnd)))
            Send(w, WM_SIZE,
                 w->maximized   ? SIZE_MAXIMIZED
                 : w->minimized ? SIZE_MINIMIZED
                                : SIZE_RESTORED,
                 MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
        return 0;
    }
    case WM_RBUTTONUP: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &p);
        Send(w, WM_CONTEXTMENU, (WPARAM)hwnd, MAKELPARAM(p.x, p.y));
        return 0;
    }
    case WM_KEYF1: {
        // F1 asks for help on the window that has the focus; the request climbs to its parents.
        HELPINFO hi{};
        hi.cbSize = sizeof hi;
        hi.iContextType = HELPINFO_WINDOW;
        hi.iCtrlId = GetDlgCtrlID(hwnd);
        hi.hItemHandle = hwnd;
        GetCursorPos(&hi.MousePos);
        Send(w, WM_HELP, 0, (LPARAM)&hi);
        return 0;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_HELP:
        if ((w->style & WS_CHILD) && w->parent)
            return Send(w->parent, msg, wParam, lParam);
        // Help alone goes on from a top-level window to its owner.
        if (msg == WM_HELP && w->owner)
            return Send(w->owner, msg, wParam, lParam);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (wParam == VK_APPS)
            Send(w, WM_CONTEXTMENU, (WPARAM)hwnd, (LPARAM)-1);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000))
            Send(w, WM_CONTEXTMENU, (WPARAM)hwnd, (LPARAM)-1);
        else if (wParam == VK_F4 && (lParam & (1 << 29)))
            Send(TopLevelOf(w), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE)
            Send(w, WM_CLOSE, 0, 0);
        return 0;
    case WM_CANCELMODE:
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_SETREDRAW:
        // As on Windows: the visible bit goes without any message.
        if (wParam)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~WS_VISIBLE;
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        HDC dc = (HDC)wParam;
        bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
        Window* ctl = FromHandle((HWND)lParam);
        // A read-only or disabled edit paints like a static.
        if (msg == WM_CTLCOLORSTATIC && ctl && ClassIs(ctl, L"Edit"))
            window = false;
        SetTextColor(dc, GetSysColor(window ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
        SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_3DFACE));
        return (LRESULT)GetSysColorBrush(window ? COLOR_WINDOW : COLOR_3DFACE);
    }
    case WM_GETFONT:
        return (LRESULT)w->font;
    case WM_SETFONT:
        w->font = (HFONT)wParam;
        return 0;
    case WM_QUERYUISTATE:
        return 0;
    case WM_GETDLGCODE:
        return 0;
    }
    return 0;
}

namespace Win32Test {

void SetPreTranslateHook(std::function<bool(MSG&)> hook) { Q().preTranslate = std::move(hook); }

int PumpUntilIdle() {
    int count = 0;
    MSG m;
    while (Retrieve(&m, nullptr, 0, 0, true)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage((int)m.wParam); // stays for the application's own loop
            break;
        }
        Q().current = m;
        if (++count > 200000) {
            std::fprintf(stderr, "Win32Test::PumpUntilIdle: the queue does not drain (message 0x%x)\n", m.message);
            break;
        }
        // Inside a modal dialog its loop runs (IsDialogMessage first); otherwise the application's pre-translation.
        if (HWND modal = CurrentModalDialog()) {
            if (m.message != WM_PAINT && IsDialogMessageW(modal, &m))
                continue;
        } else if (Q().preTranslate && m.message != WM_PAINT && Q().preTranslate(m))
            continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return count;
}

} // namespace Win32Test
