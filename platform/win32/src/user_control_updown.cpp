// The up-down control (msctls_updown32): a range, a position, a buddy window that shows it, UDN_DELTAPOS and
// WM_VSCROLL/WM_HSCROLL to the parent on each step.
#include <algorithm>

#include "user_internal.h"

namespace Win32User {

namespace {

// Keeps a position within a range and mirrors it in a buddy window. A click, an arrow key in the
// buddy and the test helper all end in Step, which reads the buddy, lets the parent refuse or
// change the move, then stores the result, writes the buddy and sends scroll messages. For arrow
// keys AttachBuddy puts BuddyProc in front of the buddy's own procedure, and BuddyOwners leads
// from the buddy's handle back to the control. Sent messages may destroy the control, so Step
// looks it up again after them.
struct UpDownState : ControlState {
    int lower = 100, upper = 0; // as Windows starts: the up arrow goes towards `upper`
    int pos = 0;
    HWND buddy = nullptr;
    WNDPROC buddyProc = nullptr;
    int base = 10;
};

// Allocated once and not freed, so the map can still be used by windows that go away during
// program exit.
std::map<HWND, HWND>& BuddyOwners() {
    static auto* m = new std::map<HWND, HWND>;
    return *m;
}

bool Horizontal(Window* w) { return (w->style & UDS_HORZ) != 0; }

// Reads the buddy's number when the control keeps it there.
void ReadBuddy(Window* w) {
    auto* s = State<UpDownState>(w);
    if (!(w->style & UDS_SETBUDDYINT) || !IsWindow(s->buddy))
        return;
    wchar_t buf[64];
    GetWindowTextW(s->buddy, buf, 64);
    std::wstring t;
    // Thousands separators are dropped, as wcstol would stop at the first one: "1,234" would read
    // as 1.
    for (wchar_t* p = buf; *p; ++p)
        if (*p != L',')
            t += *p;
    wchar_t* end = nullptr;
    long v = wcstol(t.c_str(), &end, s->base);
    // No digits at all, as in an empty buddy, leaves the position unchanged. No range check
    // happens here.
    if (end != t.c_str())
        s->pos = (int)v;
}

void WriteBuddy(Window* w) {
    auto* s = State<UpDownState>(w);
    if (!(w->style & UDS_SETBUDDYINT) || !IsWindow(s->buddy))
        return;
    // The sign is left off until the end so that grouping counts digits alone.
    std::wstring digits = std::to_wstring(std::abs(s->pos));
    // Separators go in from the right, so earlier insert positions stay valid. For 1234567 they go
    // in at 4 and then at 1, giving 1,234,567; for 100 the index starts at 0 and nothing is
    // inserted.
    if (!(w->style & UDS_NOTHOUSANDS) && s->base == 10)
        for (int i = (int)digits.size() - 3; i > 0; i -= 3)
            digits.insert(i, L",");
    if (s->pos < 0)
        digits.insert(0, L"-");
    SetWindowTextW(s->buddy, digits.c_str());
}

void AttachBuddy(Window* w, HWND buddy);

// One press of an arrow (delta +1 up, -1 down), as the control does it.
void Step(Window* w, int delta) {
    auto* s = State<UpDownState>(w);
    HWND h = w->handle;
    ReadBuddy(w);
    // The range may run backwards, as the initial 100 to 0 does, so the bounds are sorted before
    // they are compared.
    int lo = std::min(s->lower, s->upper), hi = std::max(s->lower, s->upper);
    // Up means towards upper. With the initial range, delta +1 becomes -1 and the position falls
    // towards 0.
    int d = s->upper >= s->lower ? delta : -delta;
    NMUPDOWN nm{{h, (UINT_PTR)w->id, UDN_DELTAPOS}, s->pos, d};
    if (w->parent && Send(w->parent, WM_NOTIFY, (WPARAM)w->id, (LPARAM)&nm))
        return; // the parent refused the change
    if (!(w = FromHandle(h)))
        return;
    s = State<UpDownState>(w);
    // Uses the delta from the notification, not d, because the parent may have changed it there.
    int next = s->pos + nm.iDelta;
    // Wrapping jumps to the opposite end and drops the excess: in a range of 0 to 10, a delta of 3
    // from 9 gives 0. Without UDS_WRAP it stops at 10.
    if (next > hi || next < lo) {
        if (!(w->style & UDS_WRAP))
            next = std::clamp(next, lo, hi);
        else
            next = next > hi ? lo : hi;
    }
    // At the end of the range no scroll message is sent and the buddy keeps its text.
    if (next == s->pos)
        return;
    s->pos = next;
    WriteBuddy(w);
    if (!(w = FromHandle(h)))
        return;
    // The high word holds just 16 bits of the position, so a parent with a larger range has to ask
    // for it with UDM_GETPOS32.
    if (w->parent)
        Send(w->parent, Horizontal(w) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, next), (LPARAM)h);
    if ((w = FromHandle(h)) && w->parent)
        Send(w->parent, Horizontal(w) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, next), (LPARAM)h);
}

LRESULT BuddyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = BuddyOwners().find(hwnd);
    Window* ud = it != BuddyOwners().end() ? FromHandle(it->second) : nullptr;
    auto* s = State<UpDownState>(ud);
    WNDPROC next = s ? s->buddyProc : DefWindowProcW;
    // These keys end here and don't reach the buddy's own procedure, where an edit control would
    // move its caret.
    if (s && msg == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN)) {
        Step(ud, wParam == VK_UP ? 1 : -1);
        return 0;
    }
    // Window handles are reused, so the entry must go with the window. The next procedure was read
    // beforehand and still gets this last message.
    if (msg == WM_NCDESTROY)
        BuddyOwners().erase(hwnd);
    return CallWindowProcW(next ? next : DefWindowProcW, hwnd, msg, wParam, lParam);
}

void AttachBuddy(Window* w, HWND buddy) {
    auto* s = State<UpDownState>(w);
    // The old procedure is put back just while BuddyProc is still the outermost one. If another
    // subclass was added on top, restoring would cut that one out.
    if (s->buddy && s->buddyProc && IsWindow(s->buddy) &&
        (WNDPROC)GetWindowLongPtrW(s->buddy, GWLP_WNDPROC) == BuddyProc) {
        SetWindowLongPtrW(s->buddy, GWLP_WNDPROC, (LONG_PTR)s->buddyProc);
        BuddyOwners().erase(s->buddy);
    }
    s->buddy = buddy;
    s->buddyProc = nullptr;
    Window* b = FromHandle(buddy);
    if (!b)
        return;
    if (w->style & UDS_ARROWKEYS) {
        s->buddyProc = (WNDPROC)SetWindowLongPtrW(buddy, GWLP_WNDPROC, (LONG_PTR)BuddyProc);
        BuddyOwners()[buddy] = w->handle;
    }
    // Aligned to a side of the buddy, whose width makes room for it.
    if ((w->style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) && b->parent == w->parent) {
        int udw = w->Width() ? w->Width() : GetSystemMetrics(SM_CXVSCROLL);
        // A copy, so that both moves below start from the buddy's original rectangle. The two
        // windows share a parent, so one coordinate space serves both.
        RECT br = b->rect;
        // The windows overlap by 2 pixels. For a buddy from 10 to 110 and a width of 17, right
        // alignment leaves the buddy 10 to 95 and puts the control at 93 to 110; left alignment
        // gives 25 to 110 and 10 to 27.
        if (w->style & UDS_ALIGNRIGHT) {
            SetWindowPos(buddy, nullptr, br.left, br.top, std::max(0, (int)(br.right - br.left) - udw + 2),
                         br.bottom - br.top, SWP_NOZORDER | SWP_NOACTIVATE);
            SetWindowPos(w->handle, nullptr, br.right - udw, br.top, udw, br.bottom - br.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            SetWindowPos(buddy, nullptr, br.left + udw - 2, br.top, std::max(0, (int)(br.right - br.left) - udw + 2),
                         br.bottom - br.top, SWP_NOZORDER | SWP_NOACTIVATE);
            SetWindowPos(w->handle, nullptr, br.left, br.top, udw, br.bottom - br.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
}

void Paint(Window* w, HDC dc) {
    RECT rc;
    GetClientRect(w->handle, &rc);
    RECT a = rc, b = rc;
    // An odd pixel goes to the second half: 17 splits into 8 and 9. WM_LBUTTONDOWN divides the
    // same way, so the clicked half matches the drawn one.
    if (Horizontal(w)) {
        a.right = b.left = rc.right / 2;
    } else {
        a.bottom = b.top = rc.bottom / 2;
    }
    DrawEdge(dc, &a, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    DrawEdge(dc, &b, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

} // namespace

LRESULT UpDownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return 0;
    if (!w->control)
        w->control = std::make_unique<UpDownState>();
    auto* s = State<UpDownState>(w);
    switch (msg) {
    case WM_CREATE:
        // GW_HWNDPREV gives the sibling just above in the Z order, so the intended buddy must
        // already be there.
        if (w->style & UDS_AUTOBUDDY)
            AttachBuddy(w, GetWindow(hwnd, GW_HWNDPREV));
        return 0;
    case UDM_SETRANGE:
        // The low word is upper and the high word lower, both signed. UDM_SETRANGE32 takes them
        // the other way round, with lower first.
        s->upper = (short)LOWORD(lParam);
        s->lower = (short)HIWORD(lParam);
        return 0;
    case UDM_GETRANGE:
        return MAKELONG(s->upper, s->lower);
    case UDM_SETRANGE32:
        s->lower = (int)wParam;
        s->upper = (int)lParam;
        return 0;
    case UDM_GETRANGE32:
        if (wParam)
            *(int*)wParam = s->lower;
        if (lParam)
            *(int*)lParam = s->upper;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        // Takes in what the user typed, so the returned old position is the one on screen.
        ReadBuddy(w);
        int old = s->pos;
        int v = msg == UDM_SETPOS ? (short)LOWORD(lParam) : (int)lParam;
        // std::clamp needs its bounds in ascending order, hence the sorting of a range that may
        // run backwards.
        s->pos = std::clamp(v, std::min(s->lower, s->upper), std::max(s->lower, s->upper));
        WriteBuddy(w);
        return old;
    }
    case UDM_GETPOS:
        ReadBuddy(w);
        return MAKELONG(s->pos, 0);
    case UDM_GETPOS32:
        ReadBuddy(w);
        if (lParam)
            *(BOOL*)lParam = FALSE;
        return s->pos;
    case UDM_SETBUDDY: {
        HWND old = s->buddy;
        AttachBuddy(w, (HWND)wParam);
        return (LRESULT)old;
    }
    case UDM_GETBUDDY:
        return (LRESULT)s->buddy;
    case UDM_SETBASE: {
        int old = s->base;
        // Other bases are ignored, and the sender still gets the current one.
        if (wParam == 10 || wParam == 16)
            s->base = (int)wParam;
        return old;
    }
    case UDM_GETBASE:
        return s->base;
    case UDM_SETACCEL:
        return TRUE;
    case UDM_GETACCEL:
        return 0;
    case WM_LBUTTONDOWN: {
        RECT rc;
        GetClientRect(hwnd, &rc);
        bool first = Horizontal(w) ? GET_X_LPARAM(lParam) < rc.right / 2 : GET_Y_LPARAM(lParam) < rc.bottom / 2;
        // Up is the top half; for a horizontal control the right half.
        Step(w, Horizontal(w) ? (first ? -1 : 1) : (first ? 1 : -1));
        return 0;
    }
    case WM_NCDESTROY:
        // The buddy may outlive this control, so it gets its own procedure back, under the same
        // condition as in AttachBuddy.
        if (s->buddy && s->buddyProc && IsWindow(s->buddy) &&
            (WNDPROC)GetWindowLongPtrW(s->buddy, GWLP_WNDPROC) == BuddyProc)
            SetWindowLongPtrW(s->buddy, GWLP_WNDPROC, (LONG_PTR)s->buddyProc);
        BuddyOwners().erase(s->buddy);
        break;
    case WM_ERASEBKGND:
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintControlMessage(w, msg, wParam, Paint);
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace Win32User

namespace Win32Test {

void UpDownStep(HWND updown, int delta) {
    using namespace Win32User;
    Window* w = FromHandle(updown);
    if (!State<UpDownState>(w))
        return;
    // A delta of -3 makes three single steps down, each with its own notifications. The window is
    // looked up before each step because a handler may have destroyed it.
    for (int i = 0; i < std::abs(delta) && (w = FromHandle(updown)); ++i)
        Step(w, delta > 0 ? 1 : -1);
    PumpUntilIdle();
}

} // namespace Win32Test
