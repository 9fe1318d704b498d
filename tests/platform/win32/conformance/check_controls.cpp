// The standard controls' notifications and answers, BM_CLICK, the edit text limit, and focus between controls.
#include <map>
#include <string>

#include "conformance.h"

using namespace Conformance;

namespace {

MessageLog g_log;
std::map<HWND, std::string> g_names;
std::map<HWND, WNDPROC> g_original;

std::string NameOf(HWND h) { return g_names.count(h) ? g_names[h] : h ? "?" : "null"; }

const char* Code(UINT code, const std::string& kind) {
    if (kind == "edit")
        switch (code) {
        case EN_SETFOCUS:
            return "EN_SETFOCUS";
        case EN_KILLFOCUS:
            return "EN_KILLFOCUS";
        case EN_CHANGE:
            return "EN_CHANGE";
        case EN_UPDATE:
            return "EN_UPDATE";
        case EN_MAXTEXT:
            return "EN_MAXTEXT";
        }
    if (kind == "list")
        switch (code) {
        case LBN_SELCHANGE:
            return "LBN_SELCHANGE";
        case LBN_SETFOCUS:
            return "LBN_SETFOCUS";
        case LBN_KILLFOCUS:
            return "LBN_KILLFOCUS";
        }
    if (kind == "combo")
        switch (code) {
        case CBN_SELCHANGE:
            return "CBN_SELCHANGE";
        case CBN_SETFOCUS:
            return "CBN_SETFOCUS";
        case CBN_KILLFOCUS:
            return "CBN_KILLFOCUS";
        case CBN_EDITCHANGE:
            return "CBN_EDITCHANGE";
        }
    if (code == BN_CLICKED)
        return "BN_CLICKED";
    return "other";
}

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND && lp) {
        std::string name = NameOf((HWND)lp);
        std::string kind = name.substr(0, name.find_first_of("0123456789"));
        g_log.Add(name + ":" + Code(HIWORD(wp), kind));
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Follows a control's own mouse and focus messages, then lets its class answer.
LRESULT CALLBACK Spy(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_CAPTURECHANGED:
        g_log.Add(NameOf(hwnd) + ":" + MessageName(msg));
        break;
    }
    return CallWindowProcW(g_original[hwnd], hwnd, msg, wp, lp);
}

HWND g_parent;

HWND Control(const char* name, LPCWSTR cls, DWORD style, int x, int y, int w, int h, int id, bool spy = false) {
    HWND c = CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, g_parent, (HMENU)(INT_PTR)id,
                             GetModuleHandleW(nullptr), nullptr);
    g_names[c] = name;
    if (spy)
        g_original[c] = (WNDPROC)SetWindowLongPtrW(c, GWLP_WNDPROC, (LONG_PTR)Spy);
    return c;
}

std::string Text(HWND h) {
    wchar_t buf[256] = {};
    GetWindowTextW(h, buf, 256);
    std::string s;
    for (wchar_t* p = buf; *p; ++p)
        s += *p < 128 ? (char)*p : '?';
    return s;
}

void ButtonChecks() {
    HWND edit = Control("edit1", L"Edit", WS_BORDER, 5, 5, 100, 20, 10);
    HWND button = Control("button1", L"Button", BS_PUSHBUTTON, 5, 30, 60, 20, 11, true);
    SetFocus(edit);
    Pump();
    // BM_CLICK presses and releases the button as the mouse would: it takes the focus first. A disabled button
    // still gets the press and the release (the reference says only that BM_CLICK sends them).
    g_log.Clear();
    SendMessageW(button, BM_CLICK, 0, 0);
    Pump();
    Report("button.bm_click", "%s focus=%s", g_log.Joined().c_str(), NameOf(GetFocus()).c_str());
    EnableWindow(button, FALSE);
    g_log.Clear();
    SendMessageW(button, BM_CLICK, 0, 0);
    Report("button.bm_click_disabled", "%s", g_log.Joined().c_str());
    DestroyWindow(button);

    HWND check = Control("check1", L"Button", BS_AUTOCHECKBOX, 5, 55, 80, 20, 12);
    g_log.Clear();
    SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
    Report("button.setcheck_silent", "%s state=%d", g_log.Joined().c_str(),
           (int)SendMessageW(check, BM_GETCHECK, 0, 0));
    SendMessageW(check, BM_CLICK, 0, 0);
    Report("button.autocheck_click", "%s state=%d", g_log.Joined().c_str(),
           (int)SendMessageW(check, BM_GETCHECK, 0, 0));
    HWND plain = Control("check2", L"Button", BS_CHECKBOX, 5, 80, 80, 20, 13);
    g_log.Clear();
    SendMessageW(plain, BM_CLICK, 0, 0);
    Report("button.plain_check_click", "%s state=%d", g_log.Joined().c_str(),
           (int)SendMessageW(plain, BM_GETCHECK, 0, 0));
    HWND r1 = Control("radio1", L"Button", BS_AUTORADIOBUTTON | WS_GROUP, 100, 55, 80, 20, 14);
    HWND r2 = Control("radio2", L"Button", BS_AUTORADIOBUTTON, 100, 80, 80, 20, 15);
    SendMessageW(r1, BM_SETCHECK, BST_CHECKED, 0);
    g_log.Clear();
    SendMessageW(r2, BM_CLICK, 0, 0);
    Report("button.autoradio_click", "%s r1=%d r2=%d", g_log.Joined().c_str(), (int)SendMessageW(r1, BM_GETCHECK, 0, 0),
           (int)SendMessageW(r2, BM_GETCHECK, 0, 0));
    Report("button.dlgcode", "check=%x radio=%x", (unsigned)SendMessageW(check, WM_GETDLGCODE, 0, 0),
           (unsigned)SendMessageW(r1, WM_GETDLGCODE, 0, 0));
    for (HWND h : {edit, check, plain, r1, r2})
        DestroyWindow(h);
    Pump();
}

void EditChecks() {
    HWND edit = Control("edit1", L"Edit", WS_BORDER | ES_AUTOHSCROLL, 5, 5, 100, 20, 10);
    // 32,767 before EM_LIMITTEXT (its reference; the CE pages say 30,000, as Wine answers).
    Report("edit.default_limit", "%d", (int)SendMessageW(edit, EM_GETLIMITTEXT, 0, 0));
    g_log.Clear();
    SetWindowTextW(edit, L"hello");
    Report("edit.settext_notifies", "%s", g_log.Joined().c_str());
    g_log.Clear();
    SendMessageW(edit, EM_SETSEL, 1, 3);
    SendMessageW(edit, EM_REPLACESEL, FALSE, (LPARAM)L"EY");
    DWORD sel = (DWORD)SendMessageW(edit, EM_GETSEL, 0, 0);
    Report("edit.replacesel", "%s text=%s sel=%d-%d", g_log.Joined().c_str(), Text(edit).c_str(), (int)LOWORD(sel),
           (int)HIWORD(sel));
    SendMessageW(edit, EM_SETSEL, 0, -1);
    sel = (DWORD)SendMessageW(edit, EM_GETSEL, 0, 0);
    Report("edit.select_all", "%d-%d", (int)LOWORD(sel), (int)HIWORD(sel));
    // The limit holds for what is typed or replaced, not for WM_SETTEXT.
    SendMessageW(edit, EM_LIMITTEXT, 6, 0);
    SetWindowTextW(edit, L"abcdefghij");
    Report("edit.limit_settext", "%d", GetWindowTextLengthW(edit));
    SetWindowTextW(edit, L"abcd");
    SendMessageW(edit, EM_SETSEL, 4, 4);
    g_log.Clear();
    SendMessageW(edit, EM_REPLACESEL, FALSE, (LPARAM)L"xyz");
    Report("edit.limit_replacesel", "%s text=%s", g_log.Joined().c_str(), Text(edit).c_str());
    g_log.Clear();
    PostMessageW(edit, WM_CHAR, 'q', 1);
    Pump();
    Report("edit.limit_typing", "%s text=%s", g_log.Joined().c_str(), Text(edit).c_str());
    SendMessageW(edit, EM_LIMITTEXT, 0, 0);
    Report("edit.limit_zero", "%u", (unsigned)SendMessageW(edit, EM_GETLIMITTEXT, 0, 0));
    Report("edit.modify", "%d", (int)SendMessageW(edit, EM_GETMODIFY, 0, 0));
    SetWindowTextW(edit, L"x");
    Report("edit.modify_after_settext", "%d", (int)SendMessageW(edit, EM_GETMODIFY, 0, 0));

    HWND multi = Control("edit2", L"Edit", WS_BORDER | ES_MULTILINE, 5, 30, 100, 60, 11);
    g_log.Clear();
    SetWindowTextW(multi, L"one\r\ntwo\r\nthree");
    Report("edit.multiline_settext", "%s lines=%d index2=%d", g_log.Joined().c_str(),
           (int)SendMessageW(multi, EM_GETLINECOUNT, 0, 0), (int)SendMessageW(multi, EM_LINEINDEX, 2, 0));
    g_log.Clear();
    SetFocus(edit);
    SetFocus(multi);
    Report("edit.focus_notifies", "%s", g_log.Joined().c_str());
    HWND single = Control("edit3", L"Edit", WS_BORDER, 5, 95, 100, 20, 12);
    SetWindowTextW(single, L"a\r\nb");
    Report("edit.single_line_keeps_text", "%d", GetWindowTextLengthW(single));
    for (HWND h : {edit, multi, single})
        DestroyWindow(h);
    Pump();
}

void ListChecks() {
    HWND list = Control("list1", L"ListBox", WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 5, 5, 100, 80, 20);
    int a = (int)SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)L"pear");
    int b = (int)SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)L"apple");
    int c = (int)SendMessageW(list, LB_INSERTSTRING, 0, (LPARAM)L"fig");
    Report("list.add_insert", "%d %d %d count=%d", a, b, c, (int)SendMessageW(list, LB_GETCOUNT, 0, 0));
    g_log.Clear();
    int set = (int)SendMessageW(list, LB_SETCURSEL, 2, 0);
    Report("list.setcursel_silent", "%s result=%d cur=%d", g_log.Joined().c_str(), set,
           (int)SendMessageW(list, LB_GETCURSEL, 0, 0));
    int outside = (int)SendMessageW(list, LB_SETCURSEL, 9, 0);
    Report("list.setcursel_out_of_range", "%d cur=%d", outside, (int)SendMessageW(list, LB_GETCURSEL, 0, 0));
    Report("list.findstring", "%d %d %d", (int)SendMessageW(list, LB_FINDSTRING, (WPARAM)-1, (LPARAM)L"AP"),
           (int)SendMessageW(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)L"PEAR"),
           (int)SendMessageW(list, LB_FINDSTRING, (WPARAM)-1, (LPARAM)L"zz"));
    Report("list.gettext_len", "%d %d", (int)SendMessageW(list, LB_GETTEXTLEN, 1, 0),
           (int)SendMessageW(list, LB_GETTEXTLEN, 7, 0));
    HWND sorted = Control("list2", L"ListBox", WS_BORDER | LBS_SORT, 110, 5, 100, 80, 21);
    int s1 = (int)SendMessageW(sorted, LB_ADDSTRING, 0, (LPARAM)L"pear");
    int s2 = (int)SendMessageW(sorted, LB_ADDSTRING, 0, (LPARAM)L"apple");
    int s3 = (int)SendMessageW(sorted, LB_ADDSTRING, 0, (LPARAM)L"Banana");
    Report("list.sorted_add", "%d %d %d", s1, s2, s3);
    int left = (int)SendMessageW(list, LB_DELETESTRING, 0, 0);
    Report("list.delete", "%d count=%d", left, (int)SendMessageW(list, LB_GETCOUNT, 0, 0));
    DestroyWindow(list);
    DestroyWindow(sorted);

    HWND combo = Control("combo1", L"ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL, 5, 5, 100, 120, 30);
    SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)L"red");
    SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)L"green");
    g_log.Clear();
    int cs = (int)SendMessageW(combo, CB_SETCURSEL, 1, 0);
    Report("combo.setcursel_silent", "%s result=%d text=%s", g_log.Joined().c_str(), cs, Text(combo).c_str());
    int none = (int)SendMessageW(combo, CB_SETCURSEL, (WPARAM)-1, 0);
    Report("combo.setcursel_none", "%d text=[%s]", none, Text(combo).c_str());
    Report("combo.find", "%d %d", (int)SendMessageW(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)L"GREEN"),
           (int)SendMessageW(combo, CB_FINDSTRING, (WPARAM)-1, (LPARAM)L"r"));
    DestroyWindow(combo);
    HWND drop = Control("combo2", L"ComboBox", CBS_DROPDOWN, 5, 5, 100, 120, 31);
    SendMessageW(drop, CB_ADDSTRING, 0, (LPARAM)L"alpha");
    g_log.Clear();
    SetWindowTextW(drop, L"typed");
    Report("combo.dropdown_settext", "%s text=%s cur=%d", g_log.Joined().c_str(), Text(drop).c_str(),
           (int)SendMessageW(drop, CB_GETCURSEL, 0, 0));
    DestroyWindow(drop);
    Pump();
}

void ScrollChecks() {
    HWND bar = Control("bar1", L"ScrollBar", SBS_HORZ, 5, 5, 150, 17, 40);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = 10;
    si.nPos = 200;
    int pos = SetScrollInfo(bar, SB_CTL, &si, FALSE);
    SCROLLINFO got{};
    got.cbSize = sizeof got;
    got.fMask = SIF_ALL;
    GetScrollInfo(bar, SB_CTL, &got);
    Report("scroll.clamped", "returned=%d pos=%d page=%u max=%d", pos, got.nPos, got.nPage, got.nMax);
    si.fMask = SIF_PAGE;
    si.nPage = 500;
    SetScrollInfo(bar, SB_CTL, &si, FALSE);
    GetScrollInfo(bar, SB_CTL, &got);
    Report("scroll.page_clamped", "pos=%d page=%u", got.nPos, got.nPage);
    DestroyWindow(bar);
}

void FocusChecks() {
    HWND a = Control("edita", L"Edit", WS_BORDER, 5, 5, 100, 20, 50, true);
    HWND b = Control("editb", L"Edit", WS_BORDER, 5, 30, 100, 20, 51, true);
    SetFocus(a);
    g_log.Clear();
    HWND prev = SetFocus(b);
    Report("focus.order", "%s previous=%s", g_log.Joined().c_str(), NameOf(prev).c_str());
    g_log.Clear();
    SetFocus(b);
    Report("focus.same_again", "%s", g_log.Joined().c_str());
    // A window that is disabled loses the focus; a disabled one cannot take it.
    g_log.Clear();
    EnableWindow(b, FALSE);
    Report("focus.disable_focus_window", "%s focus=%s", g_log.Joined().c_str(), NameOf(GetFocus()).c_str());
    HWND refused = SetFocus(b);
    Report("focus.disabled_refuses", "returned=%s focus=%s", NameOf(refused).c_str(), NameOf(GetFocus()).c_str());
    EnableWindow(b, TRUE);
    // Destroying the focus window leaves the focus with no one.
    SetFocus(b);
    DestroyWindow(b);
    g_names.erase(b);
    Report("focus.destroyed", "focus=%s", NameOf(GetFocus()).c_str());
    SetFocus(a);
    g_log.Clear();
    SetFocus(nullptr);
    Report("focus.to_null", "%s focus=%s", g_log.Joined().c_str(), NameOf(GetFocus()).c_str());
    // Focus to a child of an inactive top-level window activates that window.
    HWND other = CreateWindowExW(0, L"Static", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 0, 100, 100, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    g_names[other] = "other";
    Pump();
    SetFocus(a);
    Report("focus.activates_top_level", "active=%s focus=%s", GetActiveWindow() == g_parent ? "parent" : "other",
           NameOf(GetFocus()).c_str());
    DestroyWindow(other);
    DestroyWindow(a);
    Pump();
}

void MenuChecks() {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 100, L"&Open");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 101, L"Close");
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, 200, L"Inner");
    AppendMenuW(menu, MF_POPUP, (UINT_PTR)sub, L"More");
    Report("menu.count_and_ids", "%d %d %d %d %s", GetMenuItemCount(menu), (int)GetMenuItemID(menu, 0),
           (int)GetMenuItemID(menu, 1), (int)GetMenuItemID(menu, 3), GetSubMenu(menu, 3) == sub ? "sub" : "none");
    DWORD wasChecked = CheckMenuItem(menu, 100, MF_BYCOMMAND | MF_CHECKED);
    DWORD nowChecked = CheckMenuItem(menu, 100, MF_BYCOMMAND | MF_CHECKED);
    DWORD missing = CheckMenuItem(menu, 999, MF_BYCOMMAND | MF_CHECKED);
    Report("menu.check_returns_previous", "%x %x %x", (unsigned)wasChecked, (unsigned)nowChecked, (unsigned)missing);
    BOOL wasEnabled = EnableMenuItem(menu, 101, MF_BYCOMMAND | MF_ENABLED);
    BOOL byPosition = EnableMenuItem(menu, 0, MF_BYPOSITION | MF_GRAYED);
    Report("menu.enable_returns_previous", "%x %x %x", (unsigned)wasEnabled, (unsigned)byPosition,
           (unsigned)EnableMenuItem(menu, 999, MF_BYCOMMAND | MF_GRAYED));
    Report("menu.state", "%x %x %x", GetMenuState(menu, 100, MF_BYCOMMAND), GetMenuState(menu, 1, MF_BYPOSITION),
           GetMenuState(menu, 999, MF_BYCOMMAND));
    // Commands are found in submenus too.
    Report("menu.state_in_submenu", "%x", GetMenuState(menu, 200, MF_BYCOMMAND));
    DeleteMenu(menu, 101, MF_BYCOMMAND);
    Report("menu.delete", "%d %d", GetMenuItemCount(menu), (int)GetMenuItemID(menu, 2));
    DestroyMenu(menu);
    Report("menu.destroyed_with_submenus", "%s %s", YesNo(!IsMenu(menu)), YesNo(!IsMenu(sub)));
}

} // namespace

int main() {
    g_parent = CreateWindowExW(0, Class(L"ConfControls", ParentProc), L"controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                               0, 400, 300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    g_names[g_parent] = "parent";
    Pump();
    ButtonChecks();
    EditChecks();
    ListChecks();
    ScrollChecks();
    FocusChecks();
    MenuChecks();
    DestroyWindow(g_parent);
    return 0;
}
