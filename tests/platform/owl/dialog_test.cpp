// Dialogs from templates: controls attached by id with their validators, OK through CanClose, Cancel, a dialog
// that ends itself during set-up, template lookup by language, and modeless dialogs.
#include "dialog_template_builder.h"
#include "owl_fixture.h"

#include <owl/checkbox.h>
#include <owl/combobox.h>
#include <owl/dialog.h>
#include <owl/edit.h>
#include <owl/static.h>

#include <win32_resource_table.h>

namespace {

enum { IdName = 101, IdCount = 102, IdCheck = 103, IdCombo = 104, IdLabel = 105 };

const DLGTEMPLATE* SettingsTemplate(DialogTemplateBuilder& b) {
    b.Item(0x82, IdLabel, SS_LEFT, 7, 7, 60, 8, L"&Name:")
        .Item(0x81, IdName, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 70, 5, 100, 12)
        .Item(0x81, IdCount, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 70, 22, 40, 12)
        .Item(0x80, IdCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 40, 100, 10, L"&Enabled")
        .Item(0x85, IdCombo, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 7, 55, 100, 60)
        .Item(0x80, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 60, 80, 50, 14, L"OK")
        .Item(0x80, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 115, 80, 50, 14, L"Cancel");
    return b.Get();
}

class SettingsDialog : public owl::TDialog {
public:
    SettingsDialog(owl::TWindow* parent, const DLGTEMPLATE& tmpl) : TDialog(parent, tmpl, owl::NoAutoDelete) {
        Name = new owl::TEdit(this, IdName, 20);
        Count = new owl::TEdit(this, IdCount, 5);
        Count->SetValidator(new owl::TFilterValidator(owl::TCharSet(L"0-9")));
        Check = new owl::TCheckBox(this, IdCheck);
        Combo = new owl::TComboBox(this, IdCombo);
        Label = new owl::TStatic(this, IdLabel);
    }
    void SetupWindow() override {
        TDialog::SetupWindow();
        Combo->AddString(L"Average");
        Combo->AddString(L"Maximum");
        Combo->SetSelIndex(1);
        Name->SetText(L"initial");
        SetupRan = true;
    }
    bool CanClose() override {
        ++CanCloseCalls;
        // An empty count refuses OK.
        return Count->GetTextLen() > 0 && TDialog::CanClose();
    }
    void CmOk() override {
        Result.Name = Name->GetText();
        Result.Count = Count->GetText();
        Result.Checked = Check->IsChecked();
        Result.Choice = Combo->GetSelIndex();
        TDialog::CmOk();
    }
    void ChoiceChanged() { ++SelChanges; }

    struct {
        std::wstring Name, Count;
        bool Checked = false;
        int Choice = -1;
    } Result;
    owl::TEdit* Name;
    owl::TEdit* Count;
    owl::TCheckBox* Check;
    owl::TComboBox* Combo;
    owl::TStatic* Label;
    bool SetupRan = false;
    int CanCloseCalls = 0;
    int SelChanges = 0;

    DECLARE_RESPONSE_TABLE(SettingsDialog);
};

DEFINE_RESPONSE_TABLE1(SettingsDialog, owl::TDialog)
EV_CBN_SELCHANGE(IdCombo, ChoiceChanged)
END_RESPONSE_TABLE;

using Dialogs = OwlTestBase;

TEST_F(Dialogs, ModalDialogFromATemplateWithControlsAndValidators) {
    std::unique_ptr<owl::TWindow> frame(MakeFrame());
    DialogTemplateBuilder builder(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 180, 100, L"Settings");
    SettingsDialog dialog(frame.get(), *SettingsTemplate(builder));

    bool scriptRan = false;
    Win32Test::QueueDialogScript(
        [&](HWND hwnd) {
            scriptRan = true;
            EXPECT_EQ(owl::TWindow::GetWindowPtr(hwnd), &dialog);
            EXPECT_TRUE(dialog.SetupRan);
            EXPECT_EQ(dialog.Name->GetText(), L"initial");
            EXPECT_EQ(dialog.Label->GetText(), L"&Name:");
            // The count field takes digits only.
            dialog.Count->SetFocus();
            Win32Test::TypeText(L"4x2");
            EXPECT_EQ(dialog.Count->GetText(), L"42");
            Win32Test::Click(dialog.Check->GetHandle(), 3, 3);
            Win32Test::ChooseComboItem(dialog.Combo->GetHandle(), 0);
            ::SendMessageW(::GetDlgItem(hwnd, IDOK), BM_CLICK, 0, 0);
        },
        L"Settings");
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_TRUE(scriptRan);
    EXPECT_EQ(dialog.Result.Name, L"initial");
    EXPECT_EQ(dialog.Result.Count, L"42");
    EXPECT_TRUE(dialog.Result.Checked);
    EXPECT_EQ(dialog.Result.Choice, 0);
    EXPECT_EQ(dialog.SelChanges, 1); // the user's choice only, not SetSelIndex
    EXPECT_EQ(dialog.GetHandle(), nullptr);
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

TEST_F(Dialogs, RefusedOkKeepsTheDialogOpenUntilCancel) {
    DialogTemplateBuilder builder(WS_POPUP | WS_CAPTION, 0, 0, 180, 100, L"Refusing");
    SettingsDialog dialog(nullptr, *SettingsTemplate(builder));
    Win32Test::QueueDialogScript([&](HWND hwnd) {
        ::SendMessageW(hwnd, WM_COMMAND, IDOK, 0); // empty count: refused
        EXPECT_TRUE(::IsWindow(hwnd));
        ::SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    EXPECT_EQ(dialog.CanCloseCalls, 1);
}

class SelfCancellingDialog : public owl::TDialog {
public:
    using TDialog::TDialog;
    void SetupWindow() override {
        TDialog::SetupWindow();
        CmCancel();
    }
};

TEST_F(Dialogs, DialogEndedDuringSetupReturnsCancelWithoutRunning) {
    DialogTemplateBuilder builder(WS_POPUP | WS_CAPTION, 0, 0, 100, 50, L"Gone");
    builder.Item(0x80, IDOK, BS_DEFPUSHBUTTON, 5, 5, 40, 14, L"OK");
    SelfCancellingDialog dialog(nullptr, *builder.Get(), owl::NoAutoDelete);
    bool scriptRan = false;
    Win32Test::QueueDialogScript([&](HWND) { scriptRan = true; });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    EXPECT_FALSE(scriptRan);
    Win32Test::ClearPromptLog();
}

TEST_F(Dialogs, TemplateResourcesAreLookedUpPerLanguage) {
    static DialogTemplateBuilder english(WS_POPUP | WS_CAPTION, 0, 0, 100, 40, L"English");
    static DialogTemplateBuilder german(WS_POPUP | WS_CAPTION, 0, 0, 100, 40, L"Deutsch");
    static const Win32ResourceItem items[] = {
        {nullptr, 5, nullptr, 300, 0x0409, english.Data().data(), static_cast<DWORD>(english.Data().size())},
        {nullptr, 5, nullptr, 300, 0x0407, german.Data().data(), static_cast<DWORD>(german.Data().size())},
    };
    void* token = Win32RegisterResources(&items, items, 2);
    HINSTANCE instance = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&items), &instance);

    owl::TDialogRes de(instance, 300, 0x0407);
    owl::TDialogRes missing(instance, 301, 0x0409);
    ASSERT_TRUE(de.IsOK());
    EXPECT_FALSE(missing.IsOK());
    const auto& requests = OwlTest::DialogResRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Id, 300);
    EXPECT_EQ(requests[0].Language, 0x0407);
    EXPECT_TRUE(requests[0].Found);
    EXPECT_FALSE(requests[1].Found);

    owl::TDialog dialog(nullptr, *de.GetTemplate(), owl::NoAutoDelete);
    std::wstring caption;
    Win32Test::QueueDialogScript([&](HWND hwnd) {
        wchar_t text[64] = {};
        ::GetWindowTextW(hwnd, text, 64);
        caption = text;
        ::EndDialog(hwnd, 9);
    });
    EXPECT_EQ(dialog.Execute(), 9);
    EXPECT_EQ(caption, L"Deutsch");
    Win32UnregisterResources(token);
}

TEST_F(Dialogs, ModelessDialogLivesUntilDestroyed) {
    DialogTemplateBuilder builder(WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 180, 100, L"Modeless");
    auto* dialog = new SettingsDialog(nullptr, *SettingsTemplate(builder));
    ASSERT_TRUE(dialog->Create());
    EXPECT_TRUE(dialog->SetupRan);
    EXPECT_FALSE(dialog->IsModal());
    HWND handle = dialog->GetHandle();
    EXPECT_EQ(::GetDlgItem(handle, IdName), dialog->Name->GetHandle());
    ::SendMessageW(handle, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(::IsWindow(handle));
    delete dialog;
}

// A dialog control object that is hidden and given an extended style before its control exists, as a marker
// that shows itself only on demand is; it records its attributes at set-up.
class HiddenMarker : public owl::TStatic {
public:
    HiddenMarker(owl::TWindow* parent, int id) : TStatic(parent, id) {
        ShowWindow(SW_HIDE);
        ModifyExStyle(0, WS_EX_TRANSPARENT);
    }
    void SetupWindow() override {
        TStatic::SetupWindow();
        AtSetup = owl::TRect(owl::TPoint(Attr.X, Attr.Y), owl::TSize(Attr.W, Attr.H));
    }
    owl::TRect AtSetup;
};

TEST_F(Dialogs, ControlObjectsTakeTheirStateToTheTemplateControlsTheyAttachTo) {
    DialogTemplateBuilder builder(WS_POPUP | WS_CAPTION, 0, 0, 180, 100, L"Marker");
    builder.Item(0x82, IdLabel, SS_LEFT, 7, 7, 60, 8, L"mark").Item(0x82, IdCheck, SS_LEFT, 7, 20, 60, 8, L"plain");
    owl::TDialog dialog(nullptr, *builder.Get(), owl::NoAutoDelete);
    auto* marker = new HiddenMarker(&dialog, IdLabel);
    auto* plain = new owl::TStatic(&dialog, IdCheck);
    ASSERT_TRUE(dialog.Create());
    HWND handle = marker->GetHandle();
    EXPECT_FALSE(::IsWindowVisible(handle));
    EXPECT_TRUE(::GetWindowLongW(handle, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    EXPECT_TRUE(::GetWindowLongW(plain->GetHandle(), GWL_STYLE) & WS_VISIBLE); // a control left alone stays shown
    // Its attributes are the control's rectangle in the dialog's client area, already at set-up.
    RECT rect{};
    ::GetWindowRect(handle, &rect);
    ::MapWindowPoints(nullptr, dialog.GetHandle(), reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(marker->AtSetup, owl::TRect(rect));
    EXPECT_GT(marker->AtSetup.Width(), 0);
    dialog.Destroy();
}

} // namespace
