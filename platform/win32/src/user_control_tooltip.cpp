// The tooltip control (tooltips_class32): tools, the tip window shown on hover or on TTM_POPUP, and the control's
// own timers (1: initial delay, 2: automatic pop), which is what a subclass may intercept.
#include <algorithm>

#include "user_internal.h"

namespace Win32User {

namespace {

// Keeps a list of tools and shows one tip window for one of them at a time. Relayed mouse moves
// are matched by ToolAt, which leads to a pending index and the initial timer; when that fires,
// Show fetches the text, sizes and places the window and starts the pop timer. Hide stops both
// timers and drops the pending tool. TTM_POPUP and TTM_TRACKACTIVATE call Show without the delay.
// Notifications run code in the tool's window that may destroy the tooltip, so Show looks its
// window up again by handle afterwards.
constexpr UINT_PTR kInitialTimer = 1;
constexpr UINT_PTR kAutoPopTimer = 2;

// The info is a plain copy of what the caller passed, so its lpszText still points at the caller's
// memory. The text is therefore copied into its own string. For a callback tool that string is
// empty and TextOf asks for the text each time.
struct Tool {
    TOOLINFOW info{};
    std::wstring text;
    bool callback = false;
};

struct TooltipState : ControlState {
    std::vector<Tool> tools;
    bool active = true;
    // Index into tools. Hide leaves it as it is, so it means "shown now" just together with
    // Visible().
    int current = -1;
    int pending = -1; // the tool under the pointer, waiting for the initial delay
    // Zero or less means one line without wrapping; Measure and Paint both test for > 0.
    int maxWidth = -1;
    // Milliseconds, as SetTimer takes them.
    int initial = 500, autoPop = 5000, reshow = 100;
    // CLR_INVALID stands for the system colour, which is looked up at each paint and so follows a
    // change of the system colours.
    COLORREF bk = CLR_INVALID, fg = CLR_INVALID;
    RECT margin{};
    std::wstring title;
    bool tracking = false;
    POINT trackPos{};
};

// A tool is identified by window and id together; its rectangle and flags play no part. A null
// pointer matches nothing, so Find returns -1 for it and the handlers that check the index don't
// read through it.
bool Same(const TOOLINFOW& a, const TOOLINFOW* b) { return b && a.hwnd == b->hwnd && a.uId == b->uId; }

int Find(TooltipState* s, const TOOLINFOW* ti) {
    for (size_t i = 0; i < s->tools.size(); ++i)
        if (Same(s->tools[i].info, ti))
            return (int)i;
    return -1;
}

void SetText(Tool& t, const TOOLINFOW* ti) {
    // The order of these tests matters. LPSTR_TEXTCALLBACKW is a marker and not readable memory,
    // and null would also pass as an ordinal, so both are settled before IS_INTRESOURCE and the
    // copy.
    t.callback = ti->lpszText == LPSTR_TEXTCALLBACKW;
    t.text.clear();
    if (t.callback || !ti->lpszText)
        return;
    if (IS_INTRESOURCE(ti->lpszText)) {
        wchar_t buf[512];
        // A string that can't be loaded gives 0 and thus an empty text, for which Show opens no
        // tip.
        int n = LoadStringW(ti->hinst, (UINT)(ULONG_PTR)ti->lpszText, buf, 512);
        t.text.assign(buf, std::max(0, n));
    } else
        t.text = ti->lpszText;
}

std::wstring TextOf(Window* w, Tool& t) {
    if (!t.callback)
        return t.text;
    // The handler may answer in three ways, tried in this order below: a string ordinal with its
    // module, a pointer to text, or text written into szText. The structure starts zeroed, so a
    // handler that does nothing yields an empty string.
    NMTTDISPINFOW di{};
    di.hdr = {w->handle, t.info.uId, TTN_GETDISPINFOW};
    di.uFlags = t.info.uFlags;
    di.lParam = t.info.lParam;
    di.hinst = nullptr;
    if (t.info.hwnd)
        SendMessageW(t.info.hwnd, WM_NOTIFY, (WPARAM)t.info.uId, (LPARAM)&di);
    if (di.hinst && IS_INTRESOURCE(di.lpszText) && di.lpszText) {
        wchar_t buf[512];
        int n = LoadStringW(di.hinst, (UINT)(ULONG_PTR)di.lpszText, buf, 512);
        return std::wstring(buf, std::max(0, n));
    }
    // Copied into a string at once, since the memory belongs to the handler and may be reused.
    if (di.lpszText && !IS_INTRESOURCE(di.lpszText))
        return di.lpszText;
    return di.szText;
}

// Works on the screen DC, so the tip needs no visible window yet. Text of 100 by 13 with no
// margins gives 108 by 17: 4 on the left and right, 2 above and below. Paint insets by the same
// amounts and wraps under the same condition, so the two must change together.
SIZE Measure(Window* w, const std::wstring& text) {
    auto* s = State<TooltipState>(w);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ControlFont(w));
    RECT r{0, 0, s->maxWidth > 0 ? s->maxWidth : 10000, 0};
    UINT fmt = DT_CALCRECT | DT_NOPREFIX | (s->maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
    DrawTextW(dc, text.c_str(), (int)text.size(), &r, fmt);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return {r.right - r.left + 8 + s->margin.left + s->margin.right,
            r.bottom - r.top + 4 + s->margin.top + s->margin.bottom};
}

void Show(Window* w, int index) {
    auto* s = State<TooltipState>(w);
    // An index of -1 is a normal input: the timer and TTM_POPUP pass it on when there is no tool.
    if (index < 0 || index >= (int)s->tools.size())
        return;
    HWND h = w->handle;
    std::wstring text = TextOf(w, s->tools[index]);
    // TextOf may have sent a notification, and its handler may have destroyed this window. Both
    // pointers are therefore fetched again from the handle.
    if (!(w = FromHandle(h)))
        return;
    s = State<TooltipState>(w);
    if (text.empty())
        return;
    // Paint draws this copy, so a callback tool is not asked again for each repaint.
    w->text = text;
    s->current = index;
    SIZE sz = Measure(w, text);
    POINT p;
    // The tracked position needs both the tracking mode and the tool's own TTF_TRACK flag.
    // Otherwise the tip goes 20 pixels below the pointer's position.
    if (s->tracking && (s->tools[index].info.uFlags & TTF_TRACK))
        p = s->trackPos;
    else {
        GetCursorPos(&p);
        p.y += 20;
    }
    // Kept inside the monitor's work area.
    MONITORINFO mi{};
    // GetMonitorInfoW fails unless the size is filled in first.
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST), &mi);
    // With a work area ending at 1920 and a tip 200 wide, a pointer at 1800 moves the tip's left
    // edge to 1720.
    p.x = std::min(p.x, mi.rcWork.right - sz.cx);
    p.y = std::min(p.y, mi.rcWork.bottom - sz.cy);
    SetWindowPos(h, HWND_TOP, p.x, p.y, sz.cx, sz.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (!(w = FromHandle(h)))
        return;
    InvalidateRect(h, nullptr, TRUE);
    NMHDR nm{h, s->tools[index].info.uId, TTN_SHOW};
    if (s->tools[index].info.hwnd)
        SendMessageW(s->tools[index].info.hwnd, WM_NOTIFY, (WPARAM)nm.idFrom, (LPARAM)&nm);
    // A tracked tip gets no pop timer and stays until it is told to hide. The handle is checked
    // first because the TTN_SHOW handler may have destroyed the window.
    if (FromHandle(h) && !s->tracking)
        SetTimer(h, kAutoPopTimer, (UINT)s->autoPop, nullptr);
}

void Hide(Window* w) {
    auto* s = State<TooltipState>(w);
    HWND h = w->handle;
    // Done even when no tip is visible, because a tool may still be waiting for its delay and must
    // be cancelled too. TTN_POP further down is sent just for a tip that was showing.
    KillTimer(h, kInitialTimer);
    KillTimer(h, kAutoPopTimer);
    s->pending = -1;
    if (!w->Visible())
        return;
    int cur = s->current;
    ShowWindow(h, SW_HIDE);
    if ((w = FromHandle(h)) && cur >= 0 && cur < (int)s->tools.size()) {
        NMHDR nm{h, s->tools[cur].info.uId, TTN_POP};
        if (s->tools[cur].info.hwnd)
            SendMessageW(s->tools[cur].info.hwnd, WM_NOTIFY, (WPARAM)nm.idFrom, (LPARAM)&nm);
    }
}

// The tool under a point of a window.
int ToolAt(TooltipState* s, HWND hwnd, POINT client) {
    // The first match wins. A TTF_IDISHWND tool covers its whole window and ignores the point;
    // another tool needs the point inside its rectangle, in client coordinates. PtInRect leaves
    // out the right and bottom edges: a rectangle from 0 to 10 contains 9 but not 10.
    for (size_t i = 0; i < s->tools.size(); ++i) {
        const TOOLINFOW& t = s->tools[i].info;
        if (t.uFlags & TTF_IDISHWND) {
            if ((HWND)t.uId == hwnd)
                return (int)i;
        } else if (t.hwnd == hwnd && PtInRect(&t.rect, client))
            return (int)i;
    }
    return -1;
}

void Paint(Window* w, HDC dc) {
    auto* s = State<TooltipState>(w);
    RECT rc;
    GetClientRect(w->handle, &rc);
    HBRUSH br = CreateSolidBrush(s->bk != CLR_INVALID ? s->bk : GetSysColor(COLOR_INFOBK));
    FillRect(dc, &rc, br);
    // This brush is made for each paint and has to be deleted. The one from GetSysColorBrush
    // belongs to the system and must not be.
    DeleteObject(br);
    FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
    SelectObject(dc, ControlFont(w));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, s->fg != CLR_INVALID ? s->fg : GetSysColor(COLOR_INFOTEXT));
    RECT tr{rc.left + 4 + s->margin.left, rc.top + 2 + s->margin.top, rc.right - 4 - s->margin.right,
            rc.bottom - 2 - s->margin.bottom};
    DrawTextW(dc, w->text.c_str(), (int)w->text.size(), &tr,
              DT_NOPREFIX | (s->maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
}

void CopyOut(const Tool& t, TOOLINFOW* out) {
    if (!out)
        return;
    // The assignment below overwrites the whole structure, including the pointer to the caller's
    // buffer. Pointer and size are saved here and put back, or the caller would receive the stale
    // pointer from when the tool was added.
    LPWSTR buffer = out->lpszText;
    UINT size = out->cbSize;
    *out = t.info;
    out->cbSize = size;
    out->lpszText = buffer;
    if (buffer && !IS_INTRESOURCE(buffer) && buffer != LPSTR_TEXTCALLBACKW && !t.callback)
        wcscpy(buffer, t.text.c_str());
}

} // namespace

LRESULT TooltipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return 0;
    if (!w->control)
        w->control = std::make_unique<TooltipState>();
    auto* s = State<TooltipState>(w);
    // Valid just for the messages that carry a tool. For others lParam holds something else, and
    // ti must not be read.
    auto* ti = (TOOLINFOW*)lParam;
    switch (msg) {
    case WM_NCCREATE:
        // A tip is placed in screen coordinates, so it becomes a popup even if it was created as a
        // child. The break lets the default creation go on.
        w->style = (w->style & ~WS_CHILD) | WS_POPUP;
        w->exStyle |= WS_EX_TOOLWINDOW;
        break;
    case WM_NCHITTEST:
        // Lets mouse moves pass to the tool's window beneath, as far as it belongs to the same
        // thread.
        return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case TTM_ADDTOOLW: {
        if (!ti)
            return FALSE;
        Tool t;
        t.info = *ti;
        SetText(t, ti);
        s->tools.push_back(t);
        return TRUE;
    }
    case TTM_DELTOOLW: {
        int i = Find(s, ti);
        if (i >= 0) {
            // Hide comes before the erase, while the index still names this tool, so that TTN_POP
            // reaches the right window. Afterwards later indices move down by one: with 3 current,
            // deleting 1 makes it 2, and deleting 3 itself makes it -1.
            if (i == s->current)
                Hide(w);
            s->tools.erase(s->tools.begin() + i);
            if (s->current >= i)
                s->current = s->current == i ? -1 : s->current - 1;
        }
        return 0;
    }
    case TTM_NEWTOOLRECTW: {
        int i = Find(s, ti);
        if (i >= 0)
            s->tools[i].info.rect = ti->rect;
        return 0;
    }
    case TTM_GETTOOLINFOW: {
        int i = Find(s, ti);
        if (i < 0)
            return FALSE;
        CopyOut(s->tools[i], ti);
        return TRUE;
    }
    case TTM_SETTOOLINFOW: {
        int i = Find(s, ti);
        if (i >= 0) {
            s->tools[i].info = *ti;
            SetText(s->tools[i], ti);
        }
        return 0;
    }
    case TTM_UPDATETIPTEXTW: {
        int i = Find(s, ti);
        if (i >= 0) {
            SetText(s->tools[i], ti);
            // The window holds its own copy of the text, so a visible tip has to be given the new
            // one.
            if (i == s->current && w->Visible()) {
                w->text = TextOf(w, s->tools[i]);
                InvalidateRect(hwnd, nullptr, TRUE);
            }
        }
        return 0;
    }
    case TTM_GETTEXTW: {
        int i = Find(s, ti);
        if (i < 0 || !ti->lpszText)
            return 0;
        std::wstring t = TextOf(w, s->tools[i]);
        // wParam counts characters including the terminator, and 0 asks for the whole text. For a
        // text of 10 characters and wParam 5, 4 are copied and 4 is returned.
        size_t max = wParam ? (size_t)wParam : t.size() + 1;
        size_t n = std::min(t.size(), max - 1);
        wmemcpy(ti->lpszText, t.data(), n);
        ti->lpszText[n] = 0;
        return (LRESULT)n;
    }
    case TTM_GETTOOLCOUNT:
        return (LRESULT)s->tools.size();
    case TTM_ENUMTOOLSW:
        if (wParam >= s->tools.size())
            return FALSE;
        CopyOut(s->tools[wParam], ti);
        return TRUE;
    case TTM_GETCURRENTTOOLW:
        if (s->current < 0 || !w->Visible())
            return FALSE;
        CopyOut(s->tools[s->current], ti);
        return TRUE;
    case TTM_ACTIVATE:
        // Checked for relayed events. TTM_POPUP and TTM_TRACKACTIVATE still show a tip while this
        // is off.
        s->active = wParam != 0;
        if (!s->active)
            Hide(w);
        return 0;
    case TTM_SETDELAYTIME: {
        // The cast keeps the sign, so a negative value can ask for the default.
        int v = (short)LOWORD(lParam);
        switch (wParam) {
        case TTDT_AUTOMATIC:
            // The three delays keep a fixed ratio: 500 gives 500 initial, 5000 until the tip pops
            // and 100 for reshow, which are also the defaults.
            s->initial = v < 0 ? 500 : v;
            s->autoPop = v < 0 ? 5000 : v * 10;
            s->reshow = v < 0 ? 100 : v / 5;
            break;
        case TTDT_INITIAL:
            s->initial = v < 0 ? 500 : v;
            break;
        case TTDT_AUTOPOP:
            s->autoPop = v < 0 ? 5000 : v;
            break;
        case TTDT_RESHOW:
            s->reshow = v < 0 ? 100 : v;
            break;
        }
        return 0;
    }
    case TTM_GETDELAYTIME:
        return wParam == TTDT_AUTOPOP ? s->autoPop : wParam == TTDT_RESHOW ? s->reshow : s->initial;
    case TTM_SETMAXTIPWIDTH: {
        int old = s->maxWidth;
        s->maxWidth = (int)lParam;
        return old;
    }
    case TTM_GETMAXTIPWIDTH:
        return s->maxWidth;
    case TTM_SETTIPBKCOLOR:
        s->bk = (COLORREF)wParam;
        return 0;
    case TTM_SETTIPTEXTCOLOR:
        s->fg = (COLORREF)wParam;
        return 0;
    case TTM_GETTIPBKCOLOR:
        return s->bk != CLR_INVALID ? s->bk : GetSysColor(COLOR_INFOBK);
    case TTM_GETTIPTEXTCOLOR:
        return s->fg != CLR_INVALID ? s->fg : GetSysColor(COLOR_INFOTEXT);
    case TTM_SETMARGIN:
        if (lParam)
            s->margin = *(RECT*)lParam;
        return 0;
    case TTM_GETMARGIN:
        if (lParam)
            *(RECT*)lParam = s->margin;
        return 0;
    case TTM_SETTITLEW:
        s->title = lParam ? (LPCWSTR)lParam : L"";
        return TRUE;
    case TTM_POPUP: {
        // Show now: the tool under the pointer, else the first one.
        int i = -1;
        POINT p;
        GetCursorPos(&p);
        for (size_t k = 0; k < s->tools.size() && i < 0; ++k) {
            // The pointer must be converted to the client area of the window the tool refers to.
            // With TTF_IDISHWND that window is held in uId.
            HWND th = (s->tools[k].info.uFlags & TTF_IDISHWND) ? (HWND)s->tools[k].info.uId : s->tools[k].info.hwnd;
            POINT c = p;
            ScreenToClient(th, &c);
            if (ToolAt(s, th, c) == (int)k)
                i = (int)k;
        }
        if (i < 0 && !s->tools.empty())
            i = 0;
        Show(w, i);
        return 0;
    }
    case TTM_POP:
        Hide(w);
        return 0;
    case TTM_TRACKACTIVATE: {
        int i = Find(s, ti);
        // Set before Show, which reads it to choose the position and to leave out the pop timer.
        // An unknown tool turns tracking off and hides the tip.
        s->tracking = wParam != 0 && i >= 0;
        if (s->tracking)
            Show(w, i);
        else
            Hide(w);
        return 0;
    }
    case TTM_TRACKPOSITION:
        // The macros keep the sign, which matters on monitors left of or above the primary one.
        // The position is stored even while hidden, for the next tracked Show.
        s->trackPos = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (s->tracking && w->Visible())
            SetWindowPos(hwnd, nullptr, s->trackPos.x, s->trackPos.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    case TTM_UPDATE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TTM_WINDOWFROMPOINT:
        return lParam ? (LRESULT)WindowFromPoint(*(POINT*)lParam) : 0;
    case TTM_RELAYEVENT: {
        auto* m = (MSG*)lParam;
        if (!m || !s->active)
            return 0;
        if (m->message == WM_MOUSEMOVE) {
            POINT c{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
            int i = ToolAt(s, m->hwnd, c);
            // Off every tool, the tip and any waiting tool are dropped. A tool already shown or
            // already waiting is left alone, so further moves over it don't restart its delay.
            if (i < 0) {
                Hide(w);
            } else if (!(w->Visible() && i == s->current) && i != s->pending) {
                if (w->Visible())
                    Hide(w);
                // Must follow Hide, which resets the pending index. Setting a timer with the same
                // id replaces the old one, so changing tools starts the delay afresh.
                s->pending = i;
                SetTimer(hwnd, kInitialTimer, (UINT)s->initial, nullptr);
            }
        } else if (m->message == WM_LBUTTONDOWN || m->message == WM_RBUTTONDOWN || m->message == WM_MBUTTONDOWN ||
                   m->message == WM_KEYDOWN)
            Hide(w);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kInitialTimer) {
            // Windows timers repeat, so this one is stopped after its first tick.
            KillTimer(hwnd, kInitialTimer);
            int i = s->pending;
            s->pending = -1;
            Show(w, i);
        } else if (wParam == kAutoPopTimer) {
            Hide(w);
        }
        return 0;
    case WM_ERASEBKGND:
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintControlMessage(w, msg, wParam, Paint);
    case WM_SETFONT:
        w->font = (HFONT)wParam;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace Win32User
