// The dialog manager: templates and dialog units, tab order and group navigation, the default button, and modal
// dialogs driven by their scripts.
#include "dialog_template_builder.h"
#include "user_fixture.h"

using namespace UserTest;

namespace {

std::vector<int> g_commands;
INT_PTR g_initResult = TRUE;
bool g_cancelInInit = false;

INT_PTR CALLBACK RecordingDlgProc(HWND dlg, UINT msg, WPARAM w, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        if (g_cancelInInit)
            EndDialog(dlg, IDCANCEL);
        return g_initResult;
    case WM_COMMAND:
        if (HIWORD(w) == BN_CLICKED) // the edit's notifications are not what these tests follow
            g_commands.push_back(LOWORD(w));
        if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) {
            EndDialog(dlg, LOWORD(w));
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

// An edit, a check box, two radio buttons in a group, a disabled button and OK/Cancel.
DialogBuilder SampleTemplate(DWORD extraStyle = 0) {
    DialogBuilder b(L"Sample", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | extraStyle, 0, 0, 200, 120);
    b.Item(0x82, 1000, L"&Name:", SS_LEFT, 7, 7, 40, 8)
        .Item(0x81, 1001, L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50, 7, 100, 14)
        .Item(0x80, 1002, L"&Option", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 25, 80, 10)
        .Item(0x80, 1003, L"&Down", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 7, 40, 60, 10)
        .Item(0x80, 1004, L"&Across", BS_AUTORADIOBUTTON, 7, 52, 60, 10)
        .Item(0x80, 1005, L"Never", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED | WS_GROUP, 7, 70, 50, 14)
        .Item(0x80, IDOK, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 90, 100, 50, 14)
        .Item(0x80, IDCANCEL, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 143, 100, 50, 14);
    return b;
}

} // namespace

class Dialogs : public UserFixture {
protected:
    void SetUp() override {
        UserFixture::SetUp();
        g_commands.clear();
        g_initResult = TRUE;
        g_cancelInInit = false;
    }
};

TEST_F(Dialogs, ControlsArePlacedInDialogUnitsOfTheDialogFont) {
    HWND owner = TopLevel(0, 0, 640, 480);
    auto t = SampleTemplate();
    HWND dlg = CreateDialogIndirectParamW(nullptr, t.Get(), owner, RecordingDlgProc, 0);
    ASSERT_TRUE(dlg);
    RECT probe{50, 7, 150, 21};
    MapDialogRect(dlg, &probe);
    HWND edit = GetDlgItem(dlg, 1001);
    ASSERT_TRUE(edit);
    POINT p{0, 0};
    RECT er;
    GetWindowRect(edit, &er);
    ClientToScreen(dlg, &p);
    EXPECT_EQ(er.left - p.x, probe.left);
    EXPECT_EQ(er.top - p.y, probe.top);
    EXPECT_EQ(er.right - er.left, probe.right - probe.left);
    // The client area is the template's size in dialog units.
    RECT cr, size{0, 0, 200, 120};
    GetClientRect(dlg, &cr);
    MapDialogRect(dlg, &size);
    EXPECT_EQ(cr.right, size.right);
    EXPECT_EQ(cr.bottom, size.bottom);
    EXPECT_GT(size.right, 200); // the units are larger than pixels at 8 points
    // 8-point MS Shell Dlg has the base units it has on Windows: 4 by 8 dialog units make 6 by 13 pixels.
    RECT unit{0, 0, 4, 8};
    MapDialogRect(dlg, &unit);
    EXPECT_EQ(unit.right, 6);
    EXPECT_EQ(unit.bottom, 13);
    // The first tab stop has the focus and its text is selected.
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(HIWORD(SendMessageW(dlg, DM_GETDEFID, 0, 0)), DC_HASDEFID);
    EXPECT_EQ(LOWORD(SendMessageW(dlg, DM_GETDEFID, 0, 0)), IDOK);
}

TEST_F(Dialogs, TabAndArrowsMoveThroughTabStopsAndGroups) {
    HWND owner = TopLevel(0, 0, 640, 480);
    auto t = SampleTemplate(WS_VISIBLE);
    HWND dlg = CreateDialogIndirectParamW(nullptr, t.Get(), owner, RecordingDlgProc, 0);
    auto key = [&](int vk, bool shift = false) {
        // What an application's loop does: the dialog gets the first look at each message.
        Win32Test::SetPreTranslateHook([dlg](MSG& m) { return IsDialogMessageW(dlg, &m) != FALSE; });
        if (shift)
            Win32Test::KeyDown(VK_SHIFT);
        Win32Test::PressKey(vk);
        if (shift)
            Win32Test::KeyUp(VK_SHIFT);
        return GetDlgCtrlID(GetFocus());
    };
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1001);
    EXPECT_EQ(key(VK_TAB), 1002);
    EXPECT_EQ(key(VK_TAB), 1003);
    EXPECT_EQ(key(VK_TAB), IDOK); // the disabled button is skipped, the second radio is no tab stop
    EXPECT_EQ(key(VK_TAB), IDCANCEL);
    EXPECT_EQ(key(VK_TAB), 1001); // round again
    EXPECT_EQ(key(VK_TAB, true), IDCANCEL);
    // Arrows move inside the radio group and check the automatic radio they land on.
    SetFocus(GetDlgItem(dlg, 1003));
    EXPECT_EQ(key(VK_DOWN), 1004);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 1004), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 1003), BST_UNCHECKED);
    EXPECT_EQ(key(VK_DOWN), 1003); // wraps inside the group
    // A mnemonic of a label moves to the control after it.
    SetFocus(GetDlgItem(dlg, IDOK));
    key('N');
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1001);
    Win32Test::SetPreTranslateHook(nullptr);
}

TEST_F(Dialogs, EnterPressesTheDefaultButtonOrTheFocusedOneAndEscapeCancels) {
    HWND owner = TopLevel(0, 0, 640, 480);
    auto t = SampleTemplate(WS_VISIBLE);
    HWND dlg = CreateDialogIndirectParamW(
        nullptr, t.Get(), owner,
        [](HWND, UINT m, WPARAM w, LPARAM) -> INT_PTR {
            if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED)
                g_commands.push_back(LOWORD(w));
            return m == WM_INITDIALOG;
        },
        0);
    Win32Test::SetPreTranslateHook([dlg](MSG& m) { return IsDialogMessageW(dlg, &m) != FALSE; });
    // In the edit, Enter means the default button.
    Win32Test::PressKey(VK_RETURN);
    EXPECT_EQ(g_commands, (std::vector<int>{IDOK}));
    // Tabbing onto Cancel makes it the default for Enter; leaving the buttons gives OK back the role.
    g_commands.clear();
    SendMessageW(dlg, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(dlg, IDCANCEL), TRUE);
    EXPECT_EQ((GetWindowLongW(GetDlgItem(dlg, IDCANCEL), GWL_STYLE) & BS_TYPEMASK), BS_DEFPUSHBUTTON);
    EXPECT_EQ((GetWindowLongW(GetDlgItem(dlg, IDOK), GWL_STYLE) & BS_TYPEMASK), BS_PUSHBUTTON);
    Win32Test::PressKey(VK_RETURN);
    SendMessageW(dlg, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(dlg, 1001), TRUE);
    EXPECT_EQ((GetWindowLongW(GetDlgItem(dlg, IDOK), GWL_STYLE) & BS_TYPEMASK), BS_DEFPUSHBUTTON);
    // DM_SETDEFID moves the default.
    SendMessageW(dlg, DM_SETDEFID, 1002, 0);
    Win32Test::PressKey(VK_RETURN);
    Win32Test::PressKey(VK_ESCAPE);
    EXPECT_EQ(g_commands, (std::vector<int>{IDCANCEL, 1002, IDCANCEL}));
    Win32Test::SetPreTranslateHook(nullptr);
}

TEST_F(Dialogs, ModalDialogRunsItsScriptAndDisablesItsOwnerMeanwhile) {
    HWND owner = TopLevel(0, 0, 640, 480);
    auto t = SampleTemplate();
    std::wstring typed;
    bool ownerEnabledInside = true;
    Win32Test::QueueDialogScript(
        [&](HWND dlg) {
            ownerEnabledInside = IsWindowEnabled(owner) != FALSE;
            EXPECT_TRUE(IsWindowVisible(dlg));
            Win32Test::TypeText(L"dose 1");
            Win32Test::Click(GetDlgItem(dlg, 1002), 2, 2);
            wchar_t buf[32];
            GetDlgItemTextW(dlg, 1001, buf, 32);
            typed = buf;
            Win32Test::Click(GetDlgItem(dlg, IDOK), 3, 3);
        },
        L"Sample");
    INT_PTR r = DialogBoxIndirectParamW(nullptr, t.Get(), owner, RecordingDlgProc, 0);
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(typed, L"dose 1");
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(g_commands, (std::vector<int>{1002, IDOK}));
    ASSERT_EQ(Win32Test::PromptLog().size(), 1u);
    EXPECT_EQ(Win32Test::PromptLog()[0].kind, Win32Test::PromptKind::Dialog);
    EXPECT_EQ(Win32Test::PromptLog()[0].title, L"Sample");
    EXPECT_EQ(Win32Test::PromptLog()[0].result, IDOK);
    EXPECT_FALSE(Win32Test::PromptLog()[0].unexpected);
}

TEST_F(Dialogs, UnexpectedOrUnfinishedModalDialogsAreCancelledThroughTheirHandler) {
    HWND owner = TopLevel(0, 0, 640, 480);
    auto t = SampleTemplate();
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.Get(), owner, RecordingDlgProc, 0), IDCANCEL);
    EXPECT_EQ(g_commands, (std::vector<int>{IDCANCEL}));
    Win32Test::QueueDialogScript([](HWND) {});
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.Get(), owner, RecordingDlgProc, 0), IDCANCEL);
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 2u);
    // A script for another dialog waits for its own.
    Win32Test::QueueDialogScript([](HWND d) { EndDialog(d, 77); }, L"Other caption");
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.Get(), owner, RecordingDlgProc, 0), IDCANCEL);
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 3u);
}

TEST_F(Dialogs, ADialogThatEndsWhileSettingUpNeverEntersItsLoop) {
    HWND owner = TopLevel(0, 0, 640, 480);
    auto t = SampleTemplate();
    g_cancelInInit = true;
    int scripts = 0;
    Win32Test::QueueDialogScript([&](HWND) { ++scripts; });
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.Get(), owner, RecordingDlgProc, 0), IDCANCEL);
    EXPECT_EQ(scripts, 0);
    // The script is still there for the next dialog.
    g_cancelInInit = false;
    DialogBoxIndirectParamW(nullptr, t.Get(), owner, RecordingDlgProc, 0);
    EXPECT_EQ(scripts, 1);
}

TEST_F(Dialogs, NestedModalDialogsTakeTheNextScript) {
    HWND owner = TopLevel(0, 0, 640, 480);
    auto t = SampleTemplate();
    std::vector<std::string> order;
    INT_PTR inner = 0;
    Win32Test::QueueDialogScript([&](HWND dlg) {
        order.push_back("outer");
        inner = DialogBoxIndirectParamW(nullptr, t.Get(), dlg, RecordingDlgProc, 0);
        order.push_back("outer again");
        EndDialog(dlg, 5);
    });
    Win32Test::QueueDialogScript([&](HWND dlg) {
        order.push_back("inner");
        EndDialog(dlg, 6);
    });
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.Get(), owner, RecordingDlgProc, 0), 5);
    EXPECT_EQ(inner, 6);
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner", "outer again"}));
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}
