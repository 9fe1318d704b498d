// The "Button" class: push buttons (default or not), check boxes, radio buttons, group boxes and owner-drawn
// buttons, with BN_CLICKED to the parent.
#include "user_internal.h"

namespace Win32User {

namespace {

// The check mark and the pressed look are separate: a press changes pushed at once, while check
// changes when the click completes. The tracking and spaceDown flags record which input began the
// press, so that the matching release can finish it.
struct ButtonState : ControlState {
    UINT check = BST_UNCHECKED;
    bool pushed = false; // drawn pressed
    bool focused = false;
    bool tracking = false; // the mouse is down on it
    bool spaceDown = false;
    HANDLE image = nullptr;
    UINT imageType = IMAGE_BITMAP;
};

// The button types are numbers within the masked bits, not single flags, so they must be compared
// after masking.
UINT Type(Window* w) { return w->style & BS_TYPEMASK; }

bool IsCheck(UINT t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }
bool IsRadio(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

// Draws one of four forms, each of the first three returning early: owner-drawn, push button,
// group box, and last the check box or radio button.
void Paint(Window* w, HDC dc) {
    auto* s = State<ButtonState>(w);
    RECT rc;
    GetClientRect(w->handle, &rc);
    UINT t = Type(w);
    bool disabled = (w->style & WS_DISABLED) != 0;
    if (t == BS_OWNERDRAW) {
        // The parent does the drawing during the Send call, so the structure can live on the
        // stack. Without a parent nothing is drawn.
        DRAWITEMSTRUCT dis{ODT_BUTTON, (UINT)w->id, 0, ODA_DRAWENTIRE, 0, w->handle, dc, rc, 0};
        if (s->pushed)
            dis.itemState |= ODS_SELECTED;
        if (s->focused)
            dis.itemState |= ODS_FOCUS;
        if (disabled)
            dis.itemState |= ODS_DISABLED;
        if (w->parent)
            Send(w->parent, WM_DRAWITEM, (WPARAM)w->id, (LPARAM)&dis);
        return;
    }
    // BS_PUSHLIKE gives a check box or radio button the look of a push button; its checked state
    // then shows as a sunken edge.
    bool push = t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || (w->style & BS_PUSHLIKE);
    HBRUSH br = ControlColors(w, dc, push ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
    // A group box surrounds other controls, so its area isn't filled; just the strip behind its
    // caption is, further down.
    if (t != BS_GROUPBOX && br)
        FillRect(dc, &rc, br);
    SetBkMode(dc, TRANSPARENT);
    COLORREF textColor = disabled ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_BTNTEXT);
    UINT prefix = 0;
    if (push) {
        RECT r = rc;
        if (t == BS_DEFPUSHBUTTON) {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&r, -1, -1);
        }
        bool down = s->pushed || ((w->style & BS_PUSHLIKE) && s->check == BST_CHECKED);
        DrawEdge(dc, &r, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE);
        if (down)
            OffsetRect(&r, 1, 1);
        SetTextColor(dc, textColor);
        DrawTextW(dc, w->text.c_str(), (int)w->text.size(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | prefix);
        if (s->focused) {
            RECT f = rc;
            InflateRect(&f, -4, -4);
            DrawFocusRect(dc, &f);
        }
        return;
    }
    if (t == BS_GROUPBOX) {
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        RECT frame = rc;
        // The frame starts half a text line down, so its top edge runs through the middle of the
        // caption: with a text height of 16 it starts 8 pixels lower.
        frame.top += tm.tmHeight / 2;
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        if (!w->text.empty()) {
            SIZE sz{};
            GetTextExtentPoint32W(dc, w->text.c_str(), (int)w->text.size(), &sz);
            RECT tr{rc.left + 8, rc.top, rc.left + 8 + sz.cx + 4, rc.top + tm.tmHeight};
            if (br)
                FillRect(dc, &tr, br);
            tr.left += 2;
            SetTextColor(dc, textColor);
            DrawTextW(dc, w->text.c_str(), (int)w->text.size(), &tr, DT_LEFT | DT_SINGLELINE);
        }
        return;
    }
    // Check boxes and radio buttons: a 13-pixel box, then the text.
    const int box = 13;
    bool left = (w->style & BS_LEFTTEXT) != 0;
    // The box is centred vertically: in a control 21 pixels high it starts at (21 - 13) / 2 = 4.
    RECT b{left ? rc.right - box : rc.left, rc.top + (rc.bottom - rc.top - box) / 2, 0, 0};
    b.right = b.left + box;
    b.bottom = b.top + box;
    RECT inner = b;
    if (IsRadio(t)) {
        HGDIOBJ ob = SelectObject(dc, GetSysColorBrush(s->pushed || disabled ? COLOR_3DFACE : COLOR_WINDOW));
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
        HGDIOBJ op = SelectObject(dc, pen);
        Ellipse(dc, b.left, b.top, b.right, b.bottom);
        if (s->check == BST_CHECKED) {
            HBRUSH dot = CreateSolidBrush(textColor);
            SelectObject(dc, dot);
            Ellipse(dc, b.left + 4, b.top + 4, b.right - 4, b.bottom - 4);
            // A brush must not be deleted while it is selected, so a stock brush takes its place
            // first. The same rule has the old pen put back before the new one is deleted.
            SelectObject(dc, GetStockObject(NULL_BRUSH));
            DeleteObject(dot);
        }
        SelectObject(dc, op);
        SelectObject(dc, ob);
        DeleteObject(pen);
    } else {
        DrawEdge(dc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        FillRect(
            dc, &inner,
            GetSysColorBrush(s->pushed || disabled || s->check == BST_INDETERMINATE ? COLOR_3DFACE : COLOR_WINDOW));
        if (s->check != BST_UNCHECKED) {
            HPEN pen = CreatePen(PS_SOLID, 1, s->check == BST_INDETERMINATE ? GetSysColor(COLOR_GRAYTEXT) : textColor);
            HGDIOBJ op = SelectObject(dc, pen);
            // Three strokes, each one pixel below the last, make the tick three pixels thick.
            for (int i = 0; i < 3; ++i) {
                MoveToEx(dc, inner.left + 1, inner.top + 3 + i, nullptr);
                LineTo(dc, inner.left + 3, inner.top + 5 + i);
                LineTo(dc, inner.left + 8, inner.top + i);
            }
            SelectObject(dc, op);
            DeleteObject(pen);
        }
    }
    // The text's space keeps one pixel clear at the far edge, where the focus rectangle of a caption that fills it
    // goes.
    RECT tr = rc;
    if (left) {
        tr.right = b.left - 4;
        tr.left += 1;
    } else {
        tr.left = b.right + 4;
        tr.right -= 1;
    }
    // BS_LEFT, BS_RIGHT or both (BS_CENTER) place the text in the space beside the box.
    UINT align = (w->style & BS_CENTER) == BS_CENTER ? DT_CENTER : (w->style & BS_RIGHT) ? DT_RIGHT : DT_LEFT;
    SetTextColor(dc, textColor);
    DrawTextW(dc, w->text.c_str(), (int)w->text.size(), &tr, align | DT_VCENTER | DT_SINGLELINE);
    if (s->focused && !w->text.empty()) {
        SIZE sz{};
        GetTextExtentPoint32W(dc, w->text.c_str(), (int)w->text.size(), &sz);
        // Finds where DrawTextW placed the text, so the focus rectangle fits the caption and not
        // the whole space. Centred text 40 wide in a space of 100 starts 30 from its left edge.
        int x = align == DT_CENTER  ? tr.left + ((tr.right - tr.left) - sz.cx) / 2
                : align == DT_RIGHT ? tr.right - sz.cx
                                    : tr.left;
        RECT f{x - 1, (tr.top + tr.bottom - sz.cy) / 2 - 1, x + sz.cx + 1, 0};
        f.bottom = f.top + sz.cy + 2;
        DrawFocusRect(dc, &f);
    }
}

// Unchecks the other automatic radio buttons of the group (from a WS_GROUP control up to the next one).
void UncheckGroup(Window* w) {
    if (!w->parent)
        return;
    auto& sibs = w->parent->children;
    int n = (int)sibs.size(), idx = 0;
    while (idx < n && sibs[idx] != w)
        ++idx;
    if (idx == n)
        return;
    // The search back stops on a WS_GROUP control or the first child; the search forward starts
    // after the button, so its own WS_GROUP doesn't end the group. With children A (group), B, C
    // and D (group), a click on B covers A to C.
    int start = idx;
    while (start > 0 && !(sibs[start]->style & WS_GROUP))
        --start;
    int end = idx + 1;
    while (end < n && !(sibs[end]->style & WS_GROUP))
        ++end;
    // Handles are collected before any message is sent, because a handler may destroy windows or
    // change the child list during the loop.
    std::vector<HWND> others;
    for (int i = start; i < end; ++i)
        if (i != idx && ClassIs(sibs[i], L"Button") && Type(sibs[i]) == BS_AUTORADIOBUTTON)
            others.push_back(sibs[i]->handle);
    for (HWND h : others)
        SendMessageW(h, BM_SETCHECK, BST_UNCHECKED, 0);
}

// Applies the automatic change of state, then notifies the parent. A three-state box cycles 0, 1,
// 2, 0; types that aren't automatic only notify and leave the check to the parent. Sending can
// destroy the window, so its pointer is looked up again from the handle after each message.
void ClickAction(Window* w) {
    HWND h = w->handle;
    UINT t = Type(w);
    auto* s = State<ButtonState>(w);
    if (t == BS_AUTOCHECKBOX)
        SendMessageW(h, BM_SETCHECK, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    else if (t == BS_AUTO3STATE)
        SendMessageW(h, BM_SETCHECK, (s->check + 1) % 3, 0);
    else if (t == BS_AUTORADIOBUTTON) {
        SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
        if ((w = FromHandle(h)))
            UncheckGroup(w);
    }
    if ((w = FromHandle(h)))
        NotifyParent(w, BN_CLICKED);
}

} // namespace

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return 0;
    // The state is created by the first message that arrives, whichever it is, so the cases below
    // can rely on it.
    if (!w->control)
        w->control = std::make_unique<ButtonState>();
    auto* s = State<ButtonState>(w);
    UINT t = Type(w);
    switch (msg) {
    case WM_GETDLGCODE:
        if (t == BS_GROUPBOX)
            return DLGC_STATIC;
        if (IsRadio(t))
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (t == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (t == BS_PUSHBUTTON)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        return DLGC_BUTTON;
    case BM_GETCHECK:
        return s->check;
    case BM_SETCHECK:
        if (IsCheck(t) || IsRadio(t)) {
            // Values out of range count as checked, and so does the indeterminate state on a type
            // that has just two states.
            UINT v = (UINT)wParam > BST_INDETERMINATE ? BST_CHECKED : (UINT)wParam;
            if (v == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE)
                v = BST_CHECKED;
            if (v != s->check) {
                s->check = v;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            // A checked radio button is the group's tab stop.
            if (IsRadio(t)) {
                if (v == BST_CHECKED)
                    w->style |= WS_TABSTOP;
            }
        }
        return 0;
    case BM_GETSTATE:
        return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        // Repainting only on a real change matters because mouse moves and key repeats send the
        // same state over and over.
        if ((wParam != 0) != s->pushed) {
            s->pushed = wParam != 0;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case BM_SETSTYLE:
        // The low 16 bits hold the button's own styles. The window styles above them, such as
        // WS_DISABLED, are kept.
        w->style = (w->style & 0xFFFF0000) | (DWORD)(wParam & 0xFFFF);
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case BM_CLICK:
        // A click as the mouse makes it: the press takes the focus, the release inside notifies the parent. The
        // messages go to a disabled button too (as Wine sends them), which then cannot take the focus.
        Send(w, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        if ((w = FromHandle(hwnd)))
            Send(w, WM_LBUTTONUP, 0, 0);
        return 0;
    case BM_SETIMAGE: {
        HANDLE old = s->image;
        s->image = (HANDLE)lParam;
        s->imageType = (UINT)wParam;
        InvalidateRect(hwnd, nullptr, TRUE);
        return (LRESULT)old;
    }
    case BM_GETIMAGE:
        return (LRESULT)s->image;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (t == BS_GROUPBOX)
            return 0;
        // Normally the second press of a double click acts as another press. With BS_NOTIFY, a
        // radio or owner-drawn button reports it instead and starts no tracking, so the release
        // that follows does nothing.
        if (msg == WM_LBUTTONDBLCLK && (w->style & BS_NOTIFY) && (IsRadio(t) || t == BS_OWNERDRAW)) {
            NotifyParent(w, BN_DOUBLECLICKED);
            return 0;
        }
        // Changing the focus runs handlers that may destroy this button, hence the lookup before
        // its state is touched again.
        SetFocus(hwnd);
        if (!(w = FromHandle(hwnd)))
            return 0;
        SetCapture(hwnd);
        s->tracking = true;
        Send(w, BM_SETSTATE, TRUE, 0);
        return 0;
    case WM_MOUSEMOVE:
        // While the button is held, leaving the client area raises it and coming back presses it
        // again.
        if (s->tracking) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            Send(w, BM_SETSTATE, PtInRect(&rc, p), 0);
        }
        return 0;
    case WM_LBUTTONUP: {
        // A release counts only if the press began here. BM_CLICK sends zero coordinates, and the
        // point (0, 0) lies inside any client area that isn't empty.
        if (!s->tracking)
            return 0;
        RECT rc;
        GetClientRect(hwnd, &rc);
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        bool inside = PtInRect(&rc, p) != FALSE;
        // Cleared before the capture is released, because the release causes WM_CAPTURECHANGED,
        // which would otherwise treat this press as cancelled.
        s->tracking = false;
        ReleaseCapture();
        if (!(w = FromHandle(hwnd)))
            return 0;
        // The button is raised before the click is reported, and the click comes last because the
        // parent may destroy the button in response.
        Send(w, BM_SETSTATE, FALSE, 0);
        if (inside && (w = FromHandle(hwnd)))
            ClickAction(w);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Losing the capture to another window ends the press without a click.
        if (s->tracking) {
            s->tracking = false;
            Send(w, BM_SETSTATE, FALSE, 0);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && t != BS_GROUPBOX) {
            s->spaceDown = true;
            Send(w, BM_SETSTATE, TRUE, 0);
        }
        return 0;
    case WM_KEYUP:
        // The flag makes sure the space key went down here too; a release left over from a press
        // in another control doesn't click.
        if (wParam == VK_SPACE && s->spaceDown) {
            s->spaceDown = false;
            Send(w, BM_SETSTATE, FALSE, 0);
            if ((w = FromHandle(hwnd)))
                ClickAction(w);
        }
        return 0;
    case WM_SETFOCUS:
        s->focused = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        if (w->style & BS_NOTIFY)
            NotifyParent(w, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        // Losing the focus cancels a space press without a click. The later key release then finds
        // the flag cleared, and the repaint below shows the raised button.
        if (s->spaceDown) {
            s->spaceDown = false;
            s->pushed = false;
        }
        if (s->tracking)
            ReleaseCapture();
        InvalidateRect(hwnd, nullptr, FALSE);
        if ((w = FromHandle(hwnd)) && (w->style & BS_NOTIFY))
            NotifyParent(w, BN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETTEXT: {
        // The default procedure stores the new text, so it must run before the repaint. The
        // background is erased as well, since the new text may be shorter.
        LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_SETFONT:
        SetControlFont(w, wParam, lParam);
        return 0;
    case WM_ERASEBKGND:
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintControlMessage(w, msg, wParam, Paint);
    case WM_NCHITTEST:
        // Mouse input passes through a group box to the controls it surrounds.
        if (t == BS_GROUPBOX)
            return HTTRANSPARENT;
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace Win32User
