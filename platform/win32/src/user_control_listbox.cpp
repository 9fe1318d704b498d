// The "ListBox" class: single, multiple and extended selection, owner-drawn fixed items, LBN_SELCHANGE for what
// the user changes (never for what the program sets), and its own vertical scroll bar, shown while the items do
// not all fit.
#include <algorithm>

#include "user_internal.h"
#include "user_list_items.h"

namespace Win32User {

namespace {

struct ListBoxState : ControlState {
    ItemList list;
    int cur = -1;   // single selection
    int caret = 0;  // the item with the focus rectangle
    int anchor = 0; // where an extended range starts
    int top = 0;
    int itemHeight = 0;
    bool focused = false;
    bool tracking = false;
    bool vbar = false; // created with WS_VSCROLL: the bar comes and goes with the items
};

bool Multi(Window* w) { return (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool OwnerDraw(Window* w) { return (w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }

int ItemHeight(Window* w) {
    auto* s = State<ListBoxState>(w);
    if (s->itemHeight > 0)
        return s->itemHeight;
    HDC dc = GetDC(nullptr);
    SelectObject(dc, ControlFont(w));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    ReleaseDC(nullptr, dc);
    return std::max(1, (int)tm.tmHeight);
}

int PageRows(Window* w) { return std::max(1, (int)(w->client.bottom - w->client.top) / ItemHeight(w)); }

// The top item stays where a whole last page fits, and the list's own bar follows: shown only while the items do
// not all fit (always, disabled, with LBS_DISABLENOSCROLL).
void SyncBar(Window* w) {
    auto* s = State<ListBoxState>(w);
    int n = s->list.Count(), page = PageRows(w);
    s->top = std::clamp(s->top, 0, std::max(0, n - page));
    if (!s->vbar)
        return;
    HWND h = w->handle;
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, n - 1), (UINT)page, s->top, 0};
    SetScrollInfo(h, SB_VERT, &si, FALSE);
    bool fits = n <= page;
    EnableScrollBar(h, SB_VERT, fits ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH);
    bool show = !fits || (w->style & LBS_DISABLENOSCROLL);
    if (show != ((w->style & WS_VSCROLL) != 0))
        ShowScrollBar(h, SB_VERT, show);
    else if ((w = FromHandle(h)) && show)
        w->ncPaint = true;
}

// Scrolls so that item i is in view.
void ShowItem(Window* w, int i) {
    auto* s = State<ListBoxState>(w);
    int page = PageRows(w);
    if (i < s->top)
        s->top = i;
    else if (i >= s->top + page)
        s->top = i - page + 1;
}

void Changed(Window* w) {
    HWND h = w->handle;
    SyncBar(w);
    InvalidateRect(h, nullptr, TRUE);
}

void Notify(Window* w, UINT code) {
    if (w->style & LBS_NOTIFY)
        NotifyParent(w, code);
}

bool IsSelected(Window* w, int i) {
    auto* s = State<ListBoxState>(w);
    if (!s->list.Valid(i))
        return false;
    return Multi(w) ? s->list.items[i].selected : s->cur == i;
}

void Paint(Window* w, HDC dc) {
    auto* s = State<ListBoxState>(w);
    RECT rc;
    GetClientRect(w->handle, &rc);
    HBRUSH br = ControlColors(w, dc, WM_CTLCOLORLISTBOX);
    if (br)
        FillRect(dc, &rc, br);
    int h = ItemHeight(w);
    if (OwnerDraw(w)) {
        if (s->list.Count() == 0 && s->focused && w->parent) {
            DRAWITEMSTRUCT dis{ODT_LISTBOX, (UINT)w->id,         (UINT)-1, ODA_FOCUS, ODS_FOCUS, w->handle,
                               dc,          {0, 0, rc.right, h}, 0};
            Send(w->parent, WM_DRAWITEM, (WPARAM)w->id, (LPARAM)&dis);
        }
        for (int i = s->top; i < s->list.Count() && (i - s->top) * h < rc.bottom; ++i) {
            RECT ir{0, (i - s->top) * h, rc.right, (i - s->top + 1) * h};
            UINT state = (IsSelected(w, i) ? ODS_SELECTED : 0) | (s->focused && s->caret == i ? ODS_FOCUS : 0) |
                         ((w->style & WS_DISABLED) ? ODS_DISABLED : 0);
            DRAWITEMSTRUCT dis{ODT_LISTBOX, (UINT)w->id, (UINT)i, ODA_DRAWENTIRE,       state,
                               w->handle,   dc,          ir,      s->list.items[i].data};
            if (w->parent)
                Send(w->parent, WM_DRAWITEM, (WPARAM)w->id, (LPARAM)&dis);
        }
        return;
    }
    SetBkMode(dc, TRANSPARENT);
    for (int i = s->top; i < s->list.Count() && (i - s->top) * h < rc.bottom; ++i) {
        RECT ir{0, (i - s->top) * h, rc.right, (i - s->top + 1) * h};
        bool sel = IsSelected(w, i);
        if (sel)
            FillRect(dc, &ir, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor((w->style & WS_DISABLED) ? COLOR_GRAYTEXT
                                     : sel                    ? COLOR_HIGHLIGHTTEXT
                                                              : COLOR_WINDOWTEXT));
        RECT tr = ir;
        tr.left += 2;
        const std::wstring& t = s->list.items[i].text;
        DrawTextW(dc, t.c_str(), (int)t.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (s->focused && s->caret == i)
            DrawFocusRect(dc, &ir);
    }
}

int ItemAt(Window* w, int y) {
    auto* s = State<ListBoxState>(w);
    int i = s->top + y / ItemHeight(w);
    return s->list.Valid(i) ? i : -1;
}

void SelectRange(Window* w, int a, int b, bool on) {
    auto* s = State<ListBoxState>(w);
    if (a > b)
        std::swap(a, b);
    for (int i = std::max(0, a); i <= b && i < s->list.Count(); ++i)
        s->list.items[i].selected = on;
}

// What a click (or an arrow key) on item i does to the selection.
void UserSelect(Window* w, int i, bool shift, bool ctrl, bool fromKey) {
    auto* s = State<ListBoxState>(w);
    if (!s->list.Valid(i))
        return;
    if (!Multi(w)) {
        s->cur = i;
    } else if (w->style & LBS_EXTENDEDSEL) {
        if (shift) {
            if (!ctrl)
                SelectRange(w, 0, s->list.Count() - 1, false);
            SelectRange(w, s->anchor, i, true);
        } else if (ctrl && !fromKey) {
            s->list.items[i].selected = !s->list.items[i].selected;
            s->anchor = i;
        } else if (!ctrl) {
            SelectRange(w, 0, s->list.Count() - 1, false);
            s->list.items[i].selected = true;
            s->anchor = i;
        }
    } else if (!fromKey) {
        s->list.items[i].selected = !s->list.items[i].selected;
    }
    s->caret = i;
    ShowItem(w, i);
    Changed(w);
}

} // namespace

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return 0;
    if (!w->control) {
        auto st = std::make_unique<ListBoxState>();
        st->list.sorted = (w->style & LBS_SORT) != 0;
        st->list.hasStrings = !OwnerDraw(w) || (w->style & LBS_HASSTRINGS);
        st->vbar = (w->style & WS_VSCROLL) != 0;
        w->control = std::move(st);
    }
    auto* s = State<ListBoxState>(w);
    auto& L = s->list;
    int idx = (int)(INT_PTR)wParam;
    switch (msg) {
    case WM_CREATE:
        if ((w->style & LBS_OWNERDRAWFIXED) && w->parent) {
            MEASUREITEMSTRUCT mis{ODT_LISTBOX, (UINT)w->id, 0, (UINT)w->Width(), (UINT)ItemHeight(w), 0};
            Send(w->parent, WM_MEASUREITEM, (WPARAM)w->id, (LPARAM)&mis);
            if ((w = FromHandle(hwnd)))
                State<ListBoxState>(w)->itemHeight = (int)mis.itemHeight;
        }
        if ((w = FromHandle(hwnd)))
            SyncBar(w);
        return 0;
    case WM_SIZE:
        Changed(w);
        return 0;
    case WM_VSCROLL: {
        int page = PageRows(w), to = s->top;
        switch (LOWORD(wParam)) {
        case SB_LINEUP:
            --to;
            break;
        case SB_LINEDOWN:
            ++to;
            break;
        case SB_PAGEUP:
            to -= page;
            break;
        case SB_PAGEDOWN:
            to += page;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            to = HIWORD(wParam);
            break;
        case SB_TOP:
            to = 0;
            break;
        case SB_BOTTOM:
            to = L.Count();
            break;
        default:
            return 0;
        }
        if (to != s->top) {
            s->top = std::max(0, to);
            Changed(w);
        }
        return 0;
    }
    case WM_MOUSEWHEEL: {
        UINT lines = 3;
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        int steps = -GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * (int)std::min<UINT>(lines, PageRows(w));
        if (steps && L.Count() > PageRows(w)) {
            s->top = std::max(0, s->top + steps);
            Changed(w);
        }
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        int at = L.AddFromMessage(msg == LB_ADDSTRING, idx, lParam);
        if (!Multi(w) && s->cur >= at)
            ++s->cur;
        Changed(w);
        return at;
    }
    case LB_DELETESTRING:
        if (!L.Valid(idx))
            return LB_ERR;
        L.Erase(idx, s->cur);
        if (s->caret >= L.Count())
            s->caret = std::max(0, L.Count() - 1);
        Changed(w);
        return L.Count();
    case LB_RESETCONTENT:
        L.items.clear();
        s->cur = -1;
        s->caret = s->anchor = s->top = 0;
        Changed(w);
        return 0;
    case LB_GETCOUNT:
        return L.Count();
    case LB_GETTEXT:
        return L.CopyText(idx, lParam, LB_ERR);
    case LB_GETTEXTLEN:
        return L.TextLength(idx, LB_ERR);
    case LB_SETCURSEL:
        if (Multi(w))
            return LB_ERR;
        // An index past the items is refused and leaves the selection as it was; -1 clears it.
        if (idx != -1 && !L.Valid(idx))
            return LB_ERR;
        s->cur = idx;
        if (s->cur >= 0) {
            s->caret = s->cur;
            ShowItem(w, s->cur);
        }
        Changed(w);
        return idx == -1 || !L.Valid(idx) ? LB_ERR : idx;
    case LB_GETCURSEL:
        if (Multi(w))
            return L.Count() ? s->caret : LB_ERR;
        return s->cur >= 0 ? s->cur : LB_ERR;
    case LB_SETSEL: {
        if (!Multi(w))
            return LB_ERR;
        int i = (int)lParam;
        if (i == -1)
            SelectRange(w, 0, L.Count() - 1, wParam != 0);
        else if (L.Valid(i)) {
            L.items[i].selected = wParam != 0;
            s->caret = i;
        } else
            return LB_ERR;
        Changed(w);
        return 0;
    }
    case LB_GETSEL:
        return L.Valid(idx) ? (IsSelected(w, idx) ? 1 : 0) : LB_ERR;
    case LB_GETSELCOUNT:
        if (!Multi(w))
            return LB_ERR;
        return std::count_if(L.items.begin(), L.items.end(), [](const ListItem& i) { return i.selected; });
    case LB_GETSELITEMS: {
        if (!Multi(w))
            return LB_ERR;
        int n = 0;
        auto* out = (int*)lParam;
        for (int i = 0; i < L.Count() && n < (int)wParam; ++i)
            if (L.items[i].selected)
                out[n++] = i;
        return n;
    }
    case LB_SELITEMRANGE:
        if (!Multi(w))
            return LB_ERR;
        SelectRange(w, LOWORD(lParam), HIWORD(lParam), wParam != 0);
        Changed(w);
        return 0;
    case LB_SELITEMRANGEEX:
        if (!Multi(w))
            return LB_ERR;
        if ((int)lParam >= idx)
            SelectRange(w, idx, (int)lParam, true);
        else
            SelectRange(w, (int)lParam, idx, false);
        Changed(w);
        return 0;
    case LB_SETITEMDATA:
        if (!L.Valid(idx))
            return LB_ERR;
        L.items[idx].data = (ULONG_PTR)lParam;
        return TRUE;
    case LB_GETITEMDATA:
        return L.Valid(idx) ? (LRESULT)L.items[idx].data : LB_ERR;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
        if (!lParam || L.Count() == 0)
            return LB_ERR;
        int found = L.Find(idx, (LPCWSTR)lParam, msg == LB_FINDSTRINGEXACT);
        if (found < 0)
            return LB_ERR;
        if (msg == LB_SELECTSTRING && !Multi(w)) {
            s->cur = s->caret = found;
            Changed(w);
        }
        return found;
    }
    case LB_SETTOPINDEX:
        if (!L.Valid(idx) && idx != 0)
            return LB_ERR;
        s->top = std::max(0, idx);
        Changed(w);
        return 0;
    case LB_GETTOPINDEX:
        return s->top;
    case LB_SETCARETINDEX:
        if (!L.Valid(idx))
            return LB_ERR;
        s->caret = idx;
        ShowItem(w, idx);
        Changed(w);
        return 0;
    case LB_GETCARETINDEX:
        return s->caret;
    case LB_SETANCHORINDEX:
        if (!L.Valid(idx))
            return LB_ERR;
        s->anchor = idx;
        return 0;
    case LB_GETANCHORINDEX:
        return s->anchor;
    case LB_SETITEMHEIGHT:
        if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255)
            return LB_ERR;
        s->itemHeight = LOWORD(lParam);
        Changed(w);
        return 0;
    case LB_GETITEMHEIGHT:
        return ItemHeight(w);
    case LB_GETITEMRECT: {
        if (!L.Valid(idx) || !lParam)
            return LB_ERR;
        int h = ItemHeight(w);
        *(RECT*)lParam = {0, (idx - s->top) * h, w->client.right - w->client.left, (idx - s->top + 1) * h};
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        int i = ItemAt(w, GET_Y_LPARAM(lParam));
        return i < 0 ? MAKELONG(std::max(0, L.Count() - 1), 1) : MAKELONG(i, 0);
    }
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        if (!(w = FromHandle(hwnd)))
            return 0;
        int i = ItemAt(w, GET_Y_LPARAM(lParam));
        if (i >= 0)
            UserSelect(w, i, (wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0, false);
        s->tracking = true;
        SetCapture(hwnd);
        return 0;
    }
    case WM_LBUTTONUP:
        if (s->tracking) {
            s->tracking = false;
            ReleaseCapture();
            if ((w = FromHandle(hwnd)) && State<ListBoxState>(w)->list.Count())
                Notify(w, LBN_SELCHANGE);
        }
        return 0;
    case WM_CAPTURECHANGED:
        s->tracking = false;
        return 0;
    case WM_LBUTTONDBLCLK:
        Notify(w, LBN_DBLCLK);
        return 0;
    case WM_KEYDOWN: {
        int n = L.Count();
        if (!n)
            return 0;
        int page = std::max(1, (int)(w->client.bottom - w->client.top) / ItemHeight(w));
        int from = Multi(w) ? s->caret : (s->cur < 0 ? 0 : s->cur);
        int to = from;
        switch (wParam) {
        case VK_UP:
            to = from - 1;
            break;
        case VK_DOWN:
            to = s->cur < 0 && !Multi(w) ? 0 : from + 1;
            break;
        case VK_PRIOR:
            to = from - page;
            break;
        case VK_NEXT:
            to = from + page;
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = n - 1;
            break;
        case VK_SPACE:
            if (w->style & LBS_MULTIPLESEL) {
                L.items[s->caret].selected = !L.items[s->caret].selected;
                Changed(w);
                Notify(w, LBN_SELCHANGE);
            }
            return 0;
        default:
            return 0;
        }
        to = std::clamp(to, 0, n - 1);
        bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0, ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        if (w->style & LBS_MULTIPLESEL)
            s->caret = to, ShowItem(w, to), Changed(w);
        else
            UserSelect(w, to, shift, ctrl, true);
        Notify(w, LBN_SELCHANGE);
        return 0;
    }
    case WM_SETFOCUS:
        s->focused = true;
        Changed(w);
        Notify(w, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        Changed(w);
        Notify(w, LBN_KILLFOCUS);
        return 0;
    case WM_SETFONT:
        w->font = (HFONT)wParam;
        if (lParam)
            Changed(w);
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

void SelectListItems(HWND list, const std::vector<int>& items, bool extend) {
    using namespace Win32User;
    Window* w = FromHandle(list);
    auto* s = State<ListBoxState>(w);
    if (!s)
        return;
    if (!Multi(w)) {
        if (!items.empty() && s->list.Valid(items.front()))
            s->cur = s->caret = items.front();
    } else {
        if (!extend)
            SelectRange(w, 0, s->list.Count() - 1, false);
        for (int i : items)
            if (s->list.Valid(i)) {
                s->list.items[i].selected = true;
                s->caret = i;
            }
        if (!items.empty())
            s->anchor = items.front();
    }
    InvalidateRect(list, nullptr, TRUE);
    Notify(w, LBN_SELCHANGE);
    PumpUntilIdle();
}

} // namespace Win32Test
