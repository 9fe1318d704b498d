// Dialogs: the default button, the focus at WM_INITDIALOG, the tab order and the dialog keyboard.
#include "conformance.h"
#include "../user/dialog_template_builder.h"

using namespace Conformance;
using UserTest::DialogBuilder;

namespace {

constexpr WORD kButton = 0x80, kEdit = 0x81, kStatic = 0x82;
constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;

MessageLog g_log;
int g_initFocus = 0;         // a control WM_INITDIALOG gives the focus to
INT_PTR g_initAnswer = TRUE; // what WM_INITDIALOG returns
std::string g_initWParam;
int g_endOn = 0; // a command id that ends a modal dialog
std::string g_ownerEnabled;

std::string IdOf(HWND dialog, HWND h) {
    if (!h)
        return "null";
    if (h == dialog)
        return "dialog";
    int id = GetDlgCtrlID(h);
    return id ? Printf("%d", id) : "other";
}

INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG:
        g_initWParam = IdOf(hwnd, (HWND)wp);
        if (g_initFocus)
            SetFocus(GetDlgItem(hwnd, g_initFocus));
        if (lp) {
            // A modal dialog drives itself: its keys are posted to the focus and read by the dialog's own loop.
            HWND owner = GetWindow(hwnd, GW_OWNER);
            g_ownerEnabled = owner ? YesNo(IsWindowEnabled(owner)) : "no owner";
            PostMessageW(hwnd, WM_APP, 0, 0);
        }
        return g_initAnswer;
    case WM_APP: {
        HWND focus = GetFocus();
        PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 1 | (0x1C << 16));
        return TRUE;
    }
    case WM_COMMAND: {
        HWND from = (HWND)lp;
        g_log.Add(Printf("WM_COMMAND(%d,%d,%s)", (int)LOWORD(wp), (int)HIWORD(wp),
                         !from                                  ? "null"
                         : from == GetDlgItem(hwnd, LOWORD(wp)) ? "ctl"
                                                                : "other"));
        if (g_endOn && LOWORD(wp) == g_endOn)
            EndDialog(hwnd, 100 + LOWORD(wp));
        return TRUE;
    }
    }
    return FALSE;
}

HWND Open(const DialogBuilder& b) {
    g_log.Clear();
    HWND d = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), b.Get(), nullptr, DialogProc, 0);
    Pump(d);
    return d;
}

void Close(HWND d) {
    DestroyWindow(d);
    Pump();
    g_initFocus = 0;
    g_initAnswer = TRUE;
}

// Presses a key on the focus window of the dialog and reports the commands it made.
std::string Key(HWND d, int vk) {
    g_log.Clear();
    PressKey(GetFocus(), vk, d);
    return g_log.Joined();
}

std::string FocusId(HWND d) { return IdOf(d, GetFocus()); }

std::string DefIdText(HWND d) {
    DWORD r = (DWORD)SendMessageW(d, DM_GETDEFID, 0, 0);
    return r ? Printf("%d%s", (int)LOWORD(r), HIWORD(r) == DC_HASDEFID ? " DC_HASDEFID" : "") : "0";
}

std::string ButtonKind(HWND d, int id) {
    DWORD t = (DWORD)GetWindowLongW(GetDlgItem(d, id), GWL_STYLE) & BS_TYPEMASK;
    return t == BS_DEFPUSHBUTTON ? "default" : t == BS_PUSHBUTTON ? "push" : Printf("%u", (unsigned)t);
}

DialogBuilder Form(DWORD defaultStyleOf5 = BS_DEFPUSHBUTTON) {
    DialogBuilder b(L"Form", kDialogStyle, 10, 10, 200, 120);
    b.Item(kStatic, 10, L"&Name:", SS_LEFT, 5, 5, 40, 10);
    b.Item(kEdit, 11, L"abc", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 50, 5, 100, 12);
    b.Item(kEdit, 12, L"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 50, 20, 100, 12);
    b.Item(kButton, 5, L"&Go", WS_TABSTOP | defaultStyleOf5, 5, 90, 50, 14);
    b.Item(kButton, IDCANCEL, L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, 60, 90, 50, 14);
    b.Item(kButton, 6, L"&Beta", WS_TABSTOP | BS_PUSHBUTTON, 115, 90, 50, 14);
    return b;
}

void DefaultButtonChecks() {
    HWND d = Open(Form());
    Report("dlg.defid.from_template", "%s", DefIdText(d).c_str());
    Report("dlg.enter.edit_focus", "%s", Key(d, VK_RETURN).c_str());
    Report("dlg.escape", "%s", Key(d, VK_ESCAPE).c_str());
    // The focus on another push button: Enter presses that one, and it is drawn as the default meanwhile.
    SendMessageW(d, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(d, 6), TRUE);
    Report("dlg.default_follows_focus", "6=%s 5=%s defid=%s", ButtonKind(d, 6).c_str(), ButtonKind(d, 5).c_str(),
           DefIdText(d).c_str());
    Report("dlg.enter.button_focus", "%s", Key(d, VK_RETURN).c_str());
    SendMessageW(d, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(d, 11), TRUE);
    Report("dlg.default_returns", "6=%s 5=%s", ButtonKind(d, 6).c_str(), ButtonKind(d, 5).c_str());
    // A disabled default button: Enter sends nothing.
    EnableWindow(GetDlgItem(d, 5), FALSE);
    Report("dlg.enter.disabled_default", "%s", Key(d, VK_RETURN).c_str());
    EnableWindow(GetDlgItem(d, 5), TRUE);
    SendMessageW(d, DM_SETDEFID, 6, 0);
    Report("dlg.defid.set", "%s 6=%s 5=%s", DefIdText(d).c_str(), ButtonKind(d, 6).c_str(), ButtonKind(d, 5).c_str());
    Report("dlg.enter.after_setdefid", "%s", Key(d, VK_RETURN).c_str());
    Close(d);

    // No default push button in the template: DM_GETDEFID answers zero (its reference; Wine answers IDOK).
    d = Open(Form(BS_PUSHBUTTON));
    Report("dlg.defid.none", "%s", DefIdText(d).c_str());
    Report("dlg.enter.no_default", "%s", Key(d, VK_RETURN).c_str());
    Close(d);
}

void MultilineChecks() {
    for (DWORD wantReturn : {(DWORD)0, (DWORD)ES_WANTRETURN}) {
        DialogBuilder b(L"Notes", kDialogStyle, 10, 10, 200, 120);
        b.Item(kEdit, 20, L"", WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | wantReturn, 5, 5, 150, 50);
        b.Item(kEdit, 21, L"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 5, 60, 150, 12);
        b.Item(kButton, IDOK, L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 90, 50, 14);
        HWND d = Open(b);
        SetFocus(GetDlgItem(d, 20));
        std::string tag = wantReturn ? "dlg.multiline.wantreturn" : "dlg.multiline.plain";
        std::string enter = Key(d, VK_RETURN);
        wchar_t text[64] = {};
        GetDlgItemTextW(d, 20, text, 64);
        Report((tag + ".enter").c_str(), "%s length=%d", enter.c_str(), (int)lstrlenW(text));
        SetFocus(GetDlgItem(d, 20));
        std::string tab = Key(d, VK_TAB);
        GetDlgItemTextW(d, 20, text, 64);
        Report((tag + ".tab").c_str(), "%s focus=%s length=%d", tab.c_str(), FocusId(d).c_str(), (int)lstrlenW(text));
        SetFocus(GetDlgItem(d, 20));
        std::string escape = Key(d, VK_ESCAPE);
        Report((tag + ".escape").c_str(), "%s", escape.c_str());
        SetFocus(GetDlgItem(d, 20));
        SetKey(VK_CONTROL, true);
        std::string ctrlTab = Key(d, VK_TAB);
        SetKey(VK_CONTROL, false);
        GetDlgItemTextW(d, 20, text, 64);
        Report((tag + ".ctrl_tab").c_str(), "%s focus=%s length=%d", ctrlTab.c_str(), FocusId(d).c_str(),
               (int)lstrlenW(text));
        Close(d);
    }
}

void FocusChecks() {
    // WM_INITDIALOG answering TRUE: the focus goes to the control in wParam, whatever the procedure did.
    g_initFocus = 12;
    g_initAnswer = TRUE;
    HWND d = Open(Form());
    Report("dlg.init.true_overrides", "wParam=%s focus=%s", g_initWParam.c_str(), FocusId(d).c_str());
    Close(d);
    g_initFocus = 12;
    g_initAnswer = FALSE;
    d = Open(Form());
    Report("dlg.init.false_keeps", "focus=%s", FocusId(d).c_str());
    Close(d);

    // An edit reached by the keyboard has its text selected.
    d = Open(Form());
    SendMessageW(GetDlgItem(d, 11), EM_SETSEL, 1, 1);
    SetFocus(GetDlgItem(d, 5));
    Key(d, VK_TAB);
    Key(d, VK_TAB);
    Key(d, VK_TAB);
    Key(d, VK_TAB);
    DWORD sel = (DWORD)SendMessageW(GetDlgItem(d, 11), EM_GETSEL, 0, 0);
    Report("dlg.tab.selects_edit", "focus=%s sel=%d-%d", FocusId(d).c_str(), (int)LOWORD(sel), (int)HIWORD(sel));
    Close(d);
}

void TabOrderChecks() {
    HWND d = Open(Form());
    auto next = [&](HWND from, BOOL prev) { return IdOf(d, GetNextDlgTabItem(d, from, prev)); };
    // The first control of this dialog is no tab stop; then the first one that is. From no control backwards
    // Wine answers none; the reference says only that a null control fails (older pages: it starts at the first).
    Report("dlg.tabitem.null_forward", "%s", next(nullptr, FALSE).c_str());
    Report("dlg.tabitem.null_backward", "%s", next(nullptr, TRUE).c_str());
    Report("dlg.tabitem.walk", "%s %s %s %s", next(GetDlgItem(d, 11), FALSE).c_str(),
           next(GetDlgItem(d, 6), FALSE).c_str(), next(GetDlgItem(d, 11), TRUE).c_str(),
           next(GetDlgItem(d, 10), FALSE).c_str());
    ShowWindow(GetDlgItem(d, 12), SW_HIDE);
    EnableWindow(GetDlgItem(d, 5), FALSE);
    Report("dlg.tabitem.skips_hidden_disabled", "%s", next(GetDlgItem(d, 11), FALSE).c_str());
    ShowWindow(GetDlgItem(d, 12), SW_SHOW);
    EnableWindow(GetDlgItem(d, 5), TRUE);

    // The keyboard walks the same order; Shift+Tab walks back and wraps.
    SetFocus(GetDlgItem(d, 11));
    std::string walk;
    for (int i = 0; i < 5; ++i) {
        Key(d, VK_TAB);
        walk += FocusId(d) + " ";
    }
    SetKey(VK_SHIFT, true);
    for (int i = 0; i < 3; ++i) {
        Key(d, VK_TAB);
        walk += FocusId(d) + " ";
    }
    SetKey(VK_SHIFT, false);
    Report("dlg.tab.keys", "%s", walk.c_str());
    // A mnemonic typed on a button presses the button it names; a label's moves to the control after it.
    SetFocus(GetDlgItem(d, IDCANCEL));
    g_log.Clear();
    PostMessageW(GetFocus(), WM_CHAR, 'b', 1);
    Pump(d);
    Report("dlg.mnemonic.button", "%s focus=%s", g_log.Joined().c_str(), FocusId(d).c_str());
    SetFocus(GetDlgItem(d, IDCANCEL));
    g_log.Clear();
    PostMessageW(GetFocus(), WM_CHAR, 'n', 1);
    Pump(d);
    Report("dlg.mnemonic.label", "%s focus=%s", g_log.Joined().c_str(), FocusId(d).c_str());
    Close(d);

    // A dialog whose first control is a tab stop.
    DialogBuilder b(L"First", kDialogStyle, 10, 10, 200, 120);
    b.Item(kEdit, 30, L"", WS_TABSTOP | WS_BORDER, 5, 5, 100, 12);
    b.Item(kStatic, 31, L"label", SS_LEFT, 5, 20, 40, 10);
    b.Item(kEdit, 32, L"", WS_TABSTOP | WS_BORDER, 5, 35, 100, 12);
    b.Item(kButton, IDOK, L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 90, 50, 14);
    d = Open(b);
    Report("dlg.tabitem.first_is_tabstop", "forward=%s backward=%s init=%s",
           IdOf(d, GetNextDlgTabItem(d, nullptr, FALSE)).c_str(), IdOf(d, GetNextDlgTabItem(d, nullptr, TRUE)).c_str(),
           g_initWParam.c_str());
    Close(d);
}

void RadioChecks() {
    DialogBuilder b(L"Radio", kDialogStyle, 10, 10, 200, 120);
    b.Item(kButton, 40, L"One", WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 5, 5, 60, 10);
    b.Item(kButton, 41, L"Two", BS_AUTORADIOBUTTON, 5, 17, 60, 10);
    b.Item(kButton, 42, L"Three", BS_AUTORADIOBUTTON, 5, 29, 60, 10);
    b.Item(kButton, IDOK, L"OK", WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 5, 90, 50, 14);
    HWND d = Open(b);
    CheckRadioButton(d, 40, 42, 40);
    SetFocus(GetDlgItem(d, 40));
    std::string down = Key(d, VK_DOWN);
    Report("dlg.radio.down", "focus=%s checked=%d%d%d %s", FocusId(d).c_str(), IsDlgButtonChecked(d, 40),
           IsDlgButtonChecked(d, 41), IsDlgButtonChecked(d, 42), down.c_str());
    Key(d, VK_DOWN);
    std::string wrap = Key(d, VK_DOWN);
    Report("dlg.radio.wraps", "focus=%s checked=%d%d%d %s", FocusId(d).c_str(), IsDlgButtonChecked(d, 40),
           IsDlgButtonChecked(d, 41), IsDlgButtonChecked(d, 42), wrap.c_str());
    Report("dlg.radio.group_item", "%s %s", IdOf(d, GetNextDlgGroupItem(d, GetDlgItem(d, 42), FALSE)).c_str(),
           IdOf(d, GetNextDlgGroupItem(d, GetDlgItem(d, 40), TRUE)).c_str());
    Close(d);
}

void ModalChecks() {
    HWND owner = CreateWindowExW(0, L"Static", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    Pump();
    g_endOn = 5;
    g_log.Clear();
    INT_PTR r = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), Form().Get(), owner, DialogProc, 1);
    Report("dlg.modal.enter_ends", "result=%d %s owner_enabled_inside=%s after=%s", (int)r, g_log.Joined().c_str(),
           g_ownerEnabled.c_str(), YesNo(IsWindowEnabled(owner)));
    g_endOn = 0;
    DestroyWindow(owner);
    Pump();
}

} // namespace

int main() {
    DefaultButtonChecks();
    MultilineChecks();
    FocusChecks();
    TabOrderChecks();
    RadioChecks();
    ModalChecks();
    return 0;
}
