// The "Edit" class: text, selection, caret, typing and deleting, the text limit, the clipboard commands, and
// EN_UPDATE/EN_CHANGE to the parent on every change, programmatic ones included, as a single-line edit does.
#include <algorithm>
#include <cwctype>

#include "user_internal.h"

namespace Win32User {

namespace {

struct EditState : ControlState {
    int selStart = 0;  // the anchor
    int selEnd = 0;    // the caret
    int limit = 32767; // the documented default (Wine answers 30,000)
    bool modified = false;
    bool focused = false;
    bool tracking = false;
    wchar_t password = 0;
    bool line = false; // a plain WS_BORDER: a one-pixel line drawn inside the client area
};

int Lo(EditState* s) { return std::min(s->selStart, s->selEnd); }
int Hi(EditState* s) { return std::max(s->selStart, s->selEnd); }

void Changed(Window* w) {
    HWND h = w->handle;
    InvalidateRect(h, nullptr, TRUE);
    NotifyParent(w, EN_UPDATE);
    if ((w = FromHandle(h)))
        NotifyParent(w, EN_CHANGE);
}

// A multiline edit of a dialog without ES_WANTRETURN leaves Enter to the dialog's default button.
bool PressesDefaultButton(Window* w) {
    return (w->style & ES_MULTILINE) && !(w->style & ES_WANTRETURN) && w->parent && w->parent->dialog;
}

// Replaces the selection, keeping the limit; false when nothing fitted.
bool Replace(Window* w, const std::wstring& with, bool notify) {
    auto* s = State<EditState>(w);
    int lo = Lo(s), hi = Hi(s);
    std::wstring insert = with;
    if (w->style & ES_UPPERCASE)
        for (auto& c : insert)
            c = (wchar_t)std::towupper(c);
    if (w->style & ES_LOWERCASE)
        for (auto& c : insert)
            c = (wchar_t)std::towlower(c);
    if (!(w->style & ES_MULTILINE))
        insert.erase(std::remove_if(insert.begin(), insert.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }),
                     insert.end());
    int room = s->limit - ((int)w->text.size() - (hi - lo));
    bool truncated = false;
    if ((int)insert.size() > room) {
        insert.resize(std::max(0, room));
        truncated = true;
    }
    // A cut-short insertion says EN_MAXTEXT first, then the update and change (even when nothing fitted, as Wine
    // does: the notifications mean the text may have changed).
    HWND h = w->handle;
    if (truncated) {
        NotifyParent(w, EN_MAXTEXT);
        if (!(w = FromHandle(h)))
            return false;
    }
    if (insert.empty() && lo == hi) {
        if (truncated && notify)
            Changed(w);
        return false;
    }
    w->text.replace(lo, hi - lo, insert);
    s->selStart = s->selEnd = lo + (int)insert.size();
    s->modified = true;
    if (notify)
        Changed(w);
    return true;
}

std::wstring Selection(Window* w) {
    auto* s = State<EditState>(w);
    return w->text.substr(Lo(s), Hi(s) - Lo(s));
}

void Copy(Window* w) {
    std::wstring t = Selection(w);
    if (t.empty() || (w->style & ES_PASSWORD))
        return;
    if (!OpenClipboard(w->handle))
        return;
    EmptyClipboard();
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, (t.size() + 1) * sizeof(wchar_t));
    if (g) {
        auto* p = (wchar_t*)GlobalLock(g);
        wmemcpy(p, t.c_str(), t.size() + 1);
        GlobalUnlock(g);
        SetClipboardData(CF_UNICODETEXT, g);
    }
    CloseClipboard();
}

void Paste(Window* w) {
    if (!OpenClipboard(w->handle))
        return;
    std::wstring t;
    if (HGLOBAL g = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* p = (const wchar_t*)GlobalLock(g)) {
            t = p;
            GlobalUnlock(g);
        }
    }
    CloseClipboard();
    if (!t.empty())
        Replace(w, t, true);
}

int PositionFromX(Window* w, int x) {
    HDC dc = GetDC(w->handle);
    SelectObject(dc, ControlFont(w));
    int best = 0;
    for (int i = 1; i <= (int)w->text.size(); ++i) {
        SIZE sz{};
        GetTextExtentPoint32W(dc, w->text.c_str(), i, &sz);
        if (sz.cx + 1 > x + 1)
            break;
        best = i;
    }
    ReleaseDC(w->handle, dc);
    return best;
}

void Paint(Window* w, HDC dc) {
    auto* s = State<EditState>(w);
    RECT rc;
    GetClientRect(w->handle, &rc);
    bool disabled = (w->style & WS_DISABLED) != 0;
    bool asStatic = disabled || (w->style & ES_READONLY);
    HBRUSH br = ControlColors(w, dc, asStatic ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    if (br)
        FillRect(dc, &rc, br);
    if (s->line) {
        FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&rc, -1, -1);
    }
    std::wstring shown = w->text;
    if (s->password)
        shown.assign(shown.size(), s->password);
    if (disabled)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    RECT tr = rc;
    InflateRect(&tr, -1, -1);
    UINT fmt = DT_NOPREFIX | DT_EXPANDTABS;
    if (w->style & ES_MULTILINE)
        fmt |= DT_WORDBREAK;
    else
        fmt |= DT_SINGLELINE;
    if ((w->style & 3) == ES_CENTER)
        fmt |= DT_CENTER;
    else if ((w->style & 3) == ES_RIGHT)
        fmt |= DT_RIGHT;
    DrawTextW(dc, shown.c_str(), (int)shown.size(), &tr, fmt);
    // The selection, drawn over the text, when the edit has the focus (or keeps it shown).
    if (Lo(s) != Hi(s) && (s->focused || (w->style & ES_NOHIDESEL)) && !(w->style & ES_MULTILINE)) {
        SIZE a{}, b{};
        GetTextExtentPoint32W(dc, shown.c_str(), Lo(s), &a);
        GetTextExtentPoint32W(dc, shown.c_str(), Hi(s), &b);
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        RECT sel{tr.left + a.cx, tr.top, tr.left + b.cx, tr.top + tm.tmHeight};
        FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        std::wstring part = shown.substr(Lo(s), Hi(s) - Lo(s));
        RECT pr = sel;
        pr.right = tr.right;
        DrawTextW(dc, part.c_str(), (int)part.size(), &pr, DT_NOPREFIX | DT_SINGLELINE);
    }
}

} // namespace

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return 0;
    if (!w->control) {
        w->control = std::make_unique<EditState>();
        if (w->style & ES_PASSWORD)
            State<EditState>(w)->password = L'*';
    }
    auto* s = State<EditState>(w);
    bool readOnly = (w->style & ES_READONLY) != 0;
    switch (msg) {
    case WM_NCCREATE:
        // The edit draws a plain border itself: with a client edge none, else a one-pixel line. (Dialogs have
        // already turned their edits' borders into client edges.)
        if (w->style & WS_BORDER) {
            w->style &= ~WS_BORDER;
            s->line = !(w->exStyle & WS_EX_CLIENTEDGE);
        }
        break;
    case WM_GETDLGCODE: {
        // A multiline edit takes Enter (and presses the dialog's default button itself unless ES_WANTRETURN);
        // Tab, Ctrl+Tab and Escape are the dialog's, as for any edit.
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        auto* m = (MSG*)lParam;
        bool dialogKey = m && m->message == WM_KEYDOWN && (m->wParam == VK_TAB || m->wParam == VK_ESCAPE);
        if ((w->style & ES_MULTILINE) && !dialogKey)
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETTEXT: {
        // Kept as given, line breaks included, even in a single-line edit.
        w->text = lParam ? (LPCWSTR)lParam : L"";
        s->selStart = s->selEnd = 0;
        s->modified = false;
        if (!(w->style & ES_MULTILINE))
            Changed(w);
        else
            InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case EM_GETSEL:
        if (wParam)
            *(DWORD*)wParam = (DWORD)Lo(s);
        if (lParam)
            *(DWORD*)lParam = (DWORD)Hi(s);
        return MAKELONG(std::min(Lo(s), 0xFFFF), std::min(Hi(s), 0xFFFF));
    case EM_SETSEL: {
        int n = (int)w->text.size();
        int a = (int)(INT_PTR)wParam, b = (int)lParam;
        if (a < 0) {
            s->selStart = s->selEnd; // -1: no selection, the caret stays
        } else {
            if (b < 0 || b > n)
                b = n;
            s->selStart = std::min(a, n);
            s->selEnd = b;
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case EM_REPLACESEL:
        Replace(w, lParam ? (LPCWSTR)lParam : L"", true);
        return 0;
    case EM_LIMITTEXT:
        s->limit = wParam ? (int)std::min<WPARAM>(wParam, 0x7FFFFFFE) : 0x7FFFFFFE;
        return 0;
    case EM_GETLIMITTEXT:
        return s->limit;
    case EM_GETMODIFY:
        return s->modified;
    case EM_SETMODIFY:
        s->modified = wParam != 0;
        return 0;
    case EM_SETREADONLY:
        if (wParam)
            w->style |= ES_READONLY;
        else
            w->style &= ~ES_READONLY;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case EM_GETLINECOUNT:
        return 1 + std::count(w->text.begin(), w->text.end(), L'\n');
    case EM_LINEINDEX: {
        // The index of the first character of a line (-1: the caret's line), -1 past the last line.
        int line = (int)wParam;
        if (line < 0)
            line =
                (int)std::count(w->text.begin(), w->text.begin() + std::min<size_t>(s->selEnd, w->text.size()), L'\n');
        size_t at = 0;
        for (int i = 0; i < line; ++i) {
            at = w->text.find(L'\n', at);
            if (at == std::wstring::npos)
                return -1;
            ++at;
        }
        return (LRESULT)at;
    }
    case EM_LINELENGTH:
        return (LRESULT)w->text.size();
    case EM_GETLINE: {
        auto* buf = (LPWSTR)lParam;
        if (!buf)
            return 0;
        int max = *(WORD*)buf;
        int n = std::min<int>(max, (int)w->text.size());
        wmemcpy(buf, w->text.data(), n);
        return n;
    }
    case EM_CANUNDO:
    case EM_UNDO:
    case EM_SCROLLCARET:
        return 0;
    case EM_GETRECT:
        if (lParam)
            GetClientRect(hwnd, (RECT*)lParam);
        return 0;
    case WM_CHAR: {
        wchar_t ch = (wchar_t)wParam;
        bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        if (ch == 1 && ctrl) { // Ctrl+A
            Send(w, EM_SETSEL, 0, -1);
            return 0;
        }
        if (ch == 3) {
            Copy(w);
            return 0;
        }
        if (ch == 0x16) {
            if (!readOnly)
                Paste(w);
            return 0;
        }
        if (ch == 0x18) {
            Copy(w);
            if (!readOnly && Lo(s) != Hi(s))
                Replace(w, L"", true);
            return 0;
        }
        if (readOnly)
            return 0;
        if (ch == 8) {
            if (Lo(s) == Hi(s)) {
                if (Lo(s) == 0)
                    return 0;
                s->selStart = Lo(s) - 1;
                s->selEnd = Hi(s);
            }
            Replace(w, L"", true);
            return 0;
        }
        if (ch == L'\r' && (w->style & ES_MULTILINE)) {
            if (PressesDefaultButton(w))
                return 0; // its key press went to the default button
            Replace(w, L"\r\n", true);
            return 0;
        }
        if (ch < 0x20 || ch == 0x7F)
            return 0;
        if ((w->style & ES_NUMBER) && !(ch >= L'0' && ch <= L'9'))
            return 0;
        Replace(w, std::wstring(1, ch), true);
        return 0;
    }
    case WM_KEYDOWN: {
        if (wParam == VK_RETURN && PressesDefaultButton(w)) {
            // Enter in a multiline edit of a dialog without ES_WANTRETURN presses the default button.
            DWORD def = (DWORD)SendMessageW(w->parent->handle, DM_GETDEFID, 0, 0);
            if (HIWORD(def) == DC_HASDEFID)
                if (HWND button = GetDlgItem(w->parent->handle, LOWORD(def)))
                    SendMessageW(button, BM_CLICK, 0, 0);
            return 0;
        }
        bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        int n = (int)w->text.size();
        auto move = [&](int to) {
            to = std::clamp(to, 0, n);
            s->selEnd = to;
            if (!shift)
                s->selStart = to;
            InvalidateRect(hwnd, nullptr, FALSE);
        };
        switch (wParam) {
        case VK_DELETE:
            if (readOnly)
                return 0;
            if (shift) {
                Send(w, WM_CUT, 0, 0);
                return 0;
            }
            if (Lo(s) == Hi(s)) {
                if (Lo(s) >= n)
                    return 0;
                s->selStart = Lo(s);
                s->selEnd = Lo(s) + 1;
            }
            Replace(w, L"", true);
            return 0;
        case VK_LEFT:
            move(shift || Lo(s) == Hi(s) ? s->selEnd - 1 : Lo(s));
            return 0;
        case VK_RIGHT:
            move(shift || Lo(s) == Hi(s) ? s->selEnd + 1 : Hi(s));
            return 0;
        case VK_HOME:
            move(0);
            return 0;
        case VK_END:
            move(n);
            return 0;
        case VK_INSERT:
            if (shift)
                Send(w, WM_PASTE, 0, 0);
            else if (ctrl)
                Send(w, WM_COPY, 0, 0);
            return 0;
        }
        return 0;
    }
    case WM_CUT:
        Copy(w);
        if (!readOnly && Lo(s) != Hi(s))
            Replace(w, L"", true);
        return 0;
    case WM_COPY:
        Copy(w);
        return 0;
    case WM_PASTE:
        if (!readOnly)
            Paste(w);
        return 0;
    case WM_CLEAR:
        if (!readOnly && Lo(s) != Hi(s))
            Replace(w, L"", true);
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        if (!(w = FromHandle(hwnd)))
            return 0;
        int p = PositionFromX(w, GET_X_LPARAM(lParam));
        s->selEnd = p;
        if (!(GetKeyState(VK_SHIFT) & 0x8000))
            s->selStart = p;
        s->tracking = true;
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->tracking) {
            s->selEnd = PositionFromX(w, GET_X_LPARAM(lParam));
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_LBUTTONUP:
        if (s->tracking) {
            s->tracking = false;
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        s->tracking = false;
        return 0;
    case WM_LBUTTONDBLCLK:
        s->selStart = 0;
        s->selEnd = (int)w->text.size();
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETFOCUS:
        s->focused = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyParent(w, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyParent(w, EN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        SetControlFont(w, wParam, lParam);
        return 0;
    case WM_ERASEBKGND:
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintControlMessage(w, msg, wParam, Paint);
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace Win32User
