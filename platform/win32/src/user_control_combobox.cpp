// The "ComboBox" class: a drop-down list (or a drop-down with an edit field) whose list lies in its dropped
// height. Programmatic selection sends nothing; the user's choice sends CBN_SELCHANGE.
#include <algorithm>

#include "user_internal.h"
#include "user_list_items.h"

namespace Win32User {

namespace {

constexpr int kEditId = 1001;

struct ComboState : ControlState {
    ItemList list;
    int cur = -1;
    bool settingText = false; // inside WM_SETTEXT
    int fieldHeight = 0;      // the selection field (item -1)
    int itemHeight = 0;       // list items
    int droppedHeight = 0;
    bool dropped = false;
    bool focused = false;
    bool extendedUi = false;
    int droppedWidth = 0;
    int top = 0;
    HWND edit = nullptr;
};

UINT Kind(Window* w) { return w->style & 3; }
bool OwnerDraw(Window* w) { return (w->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }

int FontHeight(Window* w) {
    HDC dc = GetDC(nullptr);
    SelectObject(dc, ControlFont(w));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    ReleaseDC(nullptr, dc);
    return std::max(1, (int)tm.tmHeight);
}

void Notify(Window* w, UINT code) { NotifyParent(w, code); }

std::wstring ItemText(ComboState* s, int i) { return s->list.Valid(i) ? s->list.items[i].text : std::wstring(); }

void SyncEdit(Window* w) {
    auto* s = State<ComboState>(w);
    if (s->edit && s->cur >= 0) {
        // The edit is told quietly: the combo's own change is no edit change.
        Window* e = FromHandle(s->edit);
        if (e) {
            e->text = ItemText(s, s->cur);
            SendMessageW(s->edit, EM_SETSEL, 0, -1);
            InvalidateRect(s->edit, nullptr, TRUE);
        }
    }
}

// The visible height: the selection field plus the edges; the rest of the asked height is the dropped list's.
int ClosedHeight(Window* w) {
    auto* s = State<ComboState>(w);
    return s->fieldHeight + 6;
}

void Relayout(Window* w) {
    auto* s = State<ComboState>(w);
    if (s->edit) {
        RECT rc;
        GetClientRect(w->handle, &rc);
        MoveWindow(s->edit, 3, 3, std::max(0, (int)rc.right - 6 - GetSystemMetrics(SM_CXVSCROLL)),
                   std::max(0, ClosedHeight(w) - 6), TRUE);
    }
}

void Paint(Window* w, HDC dc) {
    auto* s = State<ComboState>(w);
    RECT rc{0, 0, w->client.right - w->client.left, ClosedHeight(w)};
    HBRUSH br = ControlColors(w, dc, (Kind(w) == CBS_DROPDOWNLIST) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    RECT r = rc;
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    (void)br;
    int bw = GetSystemMetrics(SM_CXVSCROLL);
    RECT button{r.right - bw, r.top, r.right, r.bottom};
    RECT bt = button;
    DrawEdge(dc, &bt, s->dropped ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE);
    int cx = (bt.left + bt.right) / 2, cy = (bt.top + bt.bottom) / 2;
    POINT tri[3] = {{cx - 3, cy - 1}, {cx + 4, cy - 1}, {cx, cy + 3}};
    HBRUSH tb = CreateSolidBrush(GetSysColor((w->style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    HGDIOBJ ob = SelectObject(dc, tb);
    HGDIOBJ op = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, tri, 3);
    SelectObject(dc, op);
    SelectObject(dc, ob);
    DeleteObject(tb);
    if (s->edit)
        return;
    RECT field{r.left, r.top, button.left, r.bottom};
    if (OwnerDraw(w)) {
        UINT state = ODS_COMBOBOXEDIT | (s->focused && !s->dropped ? ODS_SELECTED | ODS_FOCUS : 0) |
                     ((w->style & WS_DISABLED) ? ODS_DISABLED : 0);
        DRAWITEMSTRUCT dis{ODT_COMBOBOX,
                           (UINT)w->id,
                           (UINT)s->cur,
                           ODA_DRAWENTIRE,
                           state,
                           w->handle,
                           dc,
                           field,
                           s->list.Valid(s->cur) ? s->list.items[s->cur].data : 0};
        if (w->parent)
            Send(w->parent, WM_DRAWITEM, (WPARAM)w->id, (LPARAM)&dis);
        return;
    }
    bool hi = s->focused && !s->dropped;
    if (hi)
        FillRect(dc, &field, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor((w->style & WS_DISABLED) ? COLOR_GRAYTEXT
                                 : hi                     ? COLOR_HIGHLIGHTTEXT
                                                          : COLOR_WINDOWTEXT));
    std::wstring t = ItemText(s, s->cur);
    RECT tr = field;
    tr.left += 2;
    DrawTextW(dc, t.c_str(), (int)t.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (hi)
        DrawFocusRect(dc, &field);
}

void Drop(Window* w, bool down) {
    auto* s = State<ComboState>(w);
    if (s->dropped == down)
        return;
    HWND h = w->handle;
    if (down) {
        Notify(w, CBN_DROPDOWN);
        if (!(w = FromHandle(h)))
            return;
        State<ComboState>(w)->dropped = true;
    } else {
        s->dropped = false;
        Notify(w, CBN_CLOSEUP);
    }
    InvalidateRect(h, nullptr, TRUE);
}

void UserChoose(Window* w, int index) {
    auto* s = State<ComboState>(w);
    if (!s->list.Valid(index))
        return;
    HWND h = w->handle;
    s->cur = index;
    SyncEdit(w);
    InvalidateRect(h, nullptr, TRUE);
    Notify(w, CBN_SELCHANGE);
}

} // namespace

LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return 0;
    if (!w->control) {
        auto st = std::make_unique<ComboState>();
        st->list.sorted = (w->style & CBS_SORT) != 0;
        st->list.hasStrings = !OwnerDraw(w) || (w->style & CBS_HASSTRINGS);
        w->control = std::move(st);
    }
    auto* s = State<ComboState>(w);
    auto& L = s->list;
    int idx = (int)(INT_PTR)wParam;
    switch (msg) {
    case WM_CREATE: {
        int fh = FontHeight(w);
        s->fieldHeight = fh + 2;
        s->itemHeight = fh;
        if (OwnerDraw(w) && w->parent) {
            // Owner-drawn: the parent measures the selection field (-1) and the list items (0).
            MEASUREITEMSTRUCT field{ODT_COMBOBOX, (UINT)w->id, (UINT)-1, (UINT)w->Width(), (UINT)s->fieldHeight, 0};
            Send(w->parent, WM_MEASUREITEM, (WPARAM)w->id, (LPARAM)&field);
            if (!(w = FromHandle(hwnd)))
                return -1;
            s = State<ComboState>(w);
            s->fieldHeight = (int)field.itemHeight;
            MEASUREITEMSTRUCT item{ODT_COMBOBOX, (UINT)w->id, 0, (UINT)w->Width(), (UINT)s->itemHeight, 0};
            Send(w->parent, WM_MEASUREITEM, (WPARAM)w->id, (LPARAM)&item);
            if (!(w = FromHandle(hwnd)))
                return -1;
            s = State<ComboState>(w);
            s->itemHeight = (int)item.itemHeight;
        }
        s->droppedHeight = w->Height();
        if (Kind(w) == CBS_DROPDOWN || Kind(w) == CBS_SIMPLE) {
            DWORD es = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ((w->style & WS_DISABLED) ? WS_DISABLED : 0);
            s->edit = CreateWindowExW(WS_EX_NOPARENTNOTIFY, L"Edit", L"", es, 0, 0, 10, 10, hwnd,
                                      (HMENU)(INT_PTR)kEditId, w->instance, nullptr);
        }
        if (Kind(w) != CBS_SIMPLE)
            SetWindowPos(hwnd, nullptr, 0, 0, w->Width(), ClosedHeight(w), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if ((w = FromHandle(hwnd)))
            Relayout(w);
        return 0;
    }
    case WM_WINDOWPOSCHANGING: {
        auto* wp = (WINDOWPOS*)lParam;
        if (wp && !(wp->flags & SWP_NOSIZE) && Kind(w) != CBS_SIMPLE && s->fieldHeight) {
            // The asked height is the dropped height; the window keeps the field's.
            if (wp->cy != ClosedHeight(w))
                s->droppedHeight = wp->cy;
            wp->cy = ClosedHeight(w);
        }
        return 0;
    }
    case WM_SIZE:
        Relayout(w);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        int at = L.AddFromMessage(msg == CB_ADDSTRING, idx, lParam);
        if (s->cur >= at)
            ++s->cur;
        return at;
    }
    case CB_DELETESTRING:
        if (!L.Valid(idx))
            return CB_ERR;
        L.Erase(idx, s->cur);
        InvalidateRect(hwnd, nullptr, TRUE);
        return L.Count();
    case CB_RESETCONTENT:
        L.items.clear();
        s->cur = -1;
        if (s->edit)
            if (Window* e = FromHandle(s->edit))
                e->text.clear();
        InvalidateRect(hwnd, nullptr, TRUE);
        return CB_OKAY;
    case CB_GETCOUNT:
        return L.Count();
    case CB_GETCURSEL:
        return s->cur >= 0 ? s->cur : CB_ERR;
    case CB_SETCURSEL:
        s->cur = L.Valid(idx) ? idx : -1;
        if (s->cur >= 0)
            SyncEdit(w);
        else if (s->edit)
            if (Window* e = FromHandle(s->edit))
                e->text.clear();
        InvalidateRect(hwnd, nullptr, TRUE);
        return s->cur >= 0 ? s->cur : CB_ERR;
    case CB_GETLBTEXT:
        return L.CopyText(idx, lParam, CB_ERR);
    case CB_GETLBTEXTLEN:
        return L.TextLength(idx, CB_ERR);
    case CB_SETITEMDATA:
        if (!L.Valid(idx))
            return CB_ERR;
        L.items[idx].data = (ULONG_PTR)lParam;
        return CB_OKAY;
    case CB_GETITEMDATA:
        return L.Valid(idx) ? (LRESULT)L.items[idx].data : CB_ERR;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
        if (!lParam || L.Count() == 0)
            return CB_ERR;
        int found = L.Find(idx, (LPCWSTR)lParam, msg == CB_FINDSTRINGEXACT);
        if (found < 0)
            return CB_ERR;
        if (msg == CB_SELECTSTRING) {
            s->cur = found;
            SyncEdit(w);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return found;
    }
    case CB_LIMITTEXT:
        if (s->edit)
            SendMessageW(s->edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_SETEDITSEL:
        if (!s->edit)
            return CB_ERR;
        SendMessageW(s->edit, EM_SETSEL, (WPARAM)(short)LOWORD(lParam), (LPARAM)(short)HIWORD(lParam));
        return TRUE;
    case CB_GETEDITSEL:
        return s->edit ? SendMessageW(s->edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETITEMHEIGHT:
        if (idx == -1) {
            s->fieldHeight = (int)lParam;
            SetWindowPos(hwnd, nullptr, 0, 0, w->Width(), ClosedHeight(w), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            if ((w = FromHandle(hwnd)))
                Relayout(w);
        } else
            s->itemHeight = (int)lParam;
        InvalidateRect(hwnd, nullptr, TRUE);
        return CB_OKAY;
    case CB_GETITEMHEIGHT:
        return idx == -1 ? s->fieldHeight : s->itemHeight;
    case CB_SHOWDROPDOWN:
        Drop(w, wParam != 0);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return s->dropped;
    case CB_GETDROPPEDCONTROLRECT: {
        if (!lParam)
            return CB_ERR;
        RECT r;
        GetWindowRect(hwnd, &r);
        r.bottom = r.top + std::max(s->droppedHeight, ClosedHeight(w));
        *(RECT*)lParam = r;
        return TRUE;
    }
    case CB_SETEXTENDEDUI:
        s->extendedUi = wParam != 0;
        return CB_OKAY;
    case CB_GETEXTENDEDUI:
        return s->extendedUi;
    case CB_SETDROPPEDWIDTH:
        s->droppedWidth = idx;
        return idx;
    case CB_GETDROPPEDWIDTH:
        return s->droppedWidth ? s->droppedWidth : w->Width();
    case CB_SETTOPINDEX:
        s->top = idx;
        return 0;
    case CB_GETTOPINDEX:
        return s->top;
    case WM_SETTEXT:
        if (s->edit) {
            // Text set by the program is no edit of the user's: no CBN_EDITUPDATE or CBN_EDITCHANGE.
            s->settingText = true;
            LRESULT r = SendMessageW(s->edit, WM_SETTEXT, wParam, lParam);
            if ((s = State<ComboState>(FromHandle(hwnd))))
                s->settingText = false;
            return r;
        }
        if (lParam) {
            int found = L.Find(-1, (LPCWSTR)lParam, true);
            if (found < 0)
                return CB_ERR;
            s->cur = found;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return TRUE;
    case WM_GETTEXT: {
        if (s->edit)
            return SendMessageW(s->edit, WM_GETTEXT, wParam, lParam);
        auto* buf = (LPWSTR)lParam;
        int max = (int)wParam;
        if (!buf || max <= 0)
            return 0;
        std::wstring t = ItemText(s, s->cur);
        int n = std::min<int>((int)t.size(), max - 1);
        wmemcpy(buf, t.data(), n);
        buf[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH:
        if (s->edit)
            return SendMessageW(s->edit, WM_GETTEXTLENGTH, 0, 0);
        return (LRESULT)ItemText(s, s->cur).size();
    case WM_COMMAND:
        // From the edit field: its changes become the combo's.
        if ((HWND)lParam == s->edit) {
            switch (HIWORD(wParam)) {
            case EN_CHANGE:
                if (!s->settingText)
                    Notify(w, CBN_EDITCHANGE);
                break;
            case EN_UPDATE:
                if (!s->settingText)
                    Notify(w, CBN_EDITUPDATE);
                break;
            case EN_SETFOCUS:
                if (!s->focused) {
                    s->focused = true;
                    Notify(w, CBN_SETFOCUS);
                }
                break;
            case EN_KILLFOCUS: {
                HWND f = GetFocus();
                if (f != hwnd && s->focused) {
                    s->focused = false;
                    Drop(w, false);
                    if ((w = FromHandle(hwnd)))
                        Notify(w, CBN_KILLFOCUS);
                }
                break;
            }
            }
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetFocus(s->edit ? s->edit : hwnd);
        if ((w = FromHandle(hwnd)))
            Drop(w, !State<ComboState>(w)->dropped);
        return 0;
    case WM_KEYDOWN: {
        bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
        if (wParam == VK_F4 || (alt && (wParam == VK_DOWN || wParam == VK_UP))) {
            Drop(w, !s->dropped);
            return 0;
        }
        if (wParam == VK_ESCAPE || wParam == VK_RETURN) {
            if (s->dropped) {
                if (wParam == VK_RETURN)
                    Notify(w, CBN_SELENDOK);
                if ((w = FromHandle(hwnd)))
                    Drop(w, false);
            }
            return 0;
        }
        int n = L.Count();
        if (!n)
            return 0;
        int to = s->cur;
        switch (wParam) {
        case VK_UP:
        case VK_LEFT:
            to = s->cur < 0 ? 0 : s->cur - 1;
            break;
        case VK_DOWN:
        case VK_RIGHT:
            to = s->cur + 1;
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = n - 1;
            break;
        default:
            return 0;
        }
        to = std::clamp(to, 0, n - 1);
        if (to != s->cur)
            UserChoose(w, to);
        return 0;
    }
    case WM_SYSKEYDOWN:
        if (wParam == VK_DOWN || wParam == VK_UP) {
            Drop(w, !s->dropped);
            return 0;
        }
        break;
    case WM_SETFOCUS:
        if (s->edit) {
            SetFocus(s->edit);
            SendMessageW(s->edit, EM_SETSEL, 0, -1);
            return 0;
        }
        if (!s->focused) {
            s->focused = true;
            InvalidateRect(hwnd, nullptr, TRUE);
            Notify(w, CBN_SETFOCUS);
        }
        return 0;
    case WM_KILLFOCUS:
        if (s->edit && (HWND)wParam == s->edit)
            return 0;
        if (s->focused) {
            s->focused = false;
            Drop(w, false);
            InvalidateRect(hwnd, nullptr, TRUE);
            if ((w = FromHandle(hwnd)))
                Notify(w, CBN_KILLFOCUS);
        }
        return 0;
    case WM_ENABLE:
        if (s->edit)
            EnableWindow(s->edit, wParam != 0);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        w->font = (HFONT)wParam;
        if (s->edit)
            SendMessageW(s->edit, WM_SETFONT, wParam, lParam);
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintControlMessage(w, msg, wParam, Paint);
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace Win32User

namespace Win32Test {

void ChooseComboItem(HWND combo, int index) {
    using namespace Win32User;
    Window* w = FromHandle(combo);
    if (!State<ComboState>(w))
        return;
    // As a user does it: open the list, pick, and the list closes.
    Drop(w, true);
    if ((w = FromHandle(combo)))
        UserChoose(w, index);
    if ((w = FromHandle(combo)))
        Notify(w, CBN_SELENDOK);
    if ((w = FromHandle(combo)))
        Drop(w, false);
    PumpUntilIdle();
}

} // namespace Win32Test
