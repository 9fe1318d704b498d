#include "dialogs_fixture.h"

#include <cstdlib>

#include "core/document_dialogs.h"
#include "views/module_dialogs.h"
#include "views/settings_warning_dlg.h"

namespace DialogsTest {

std::filesystem::path OutputDir() {
    static const std::filesystem::path path = [] {
        const char* env = std::getenv("TIROVA_DIALOGS_OUTPUT");
        std::filesystem::path p = env && *env ? std::filesystem::path(env)
                                              : std::filesystem::path(::testing::TempDir()) /
                                                    ("tirova_dialogs_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return path;
}

namespace {

HWND Control(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

void ClickAt(HWND control, bool withCtrl) {
    RECT r{};
    GetClientRect(control, &r);
    if (withCtrl)
        Win32Test::KeyDown(VK_CONTROL);
    Win32Test::Click(control, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
    if (withCtrl)
        Win32Test::KeyUp(VK_CONTROL);
}

} // namespace

void ClickControl(HWND dialog, int id) { ClickAt(Control(dialog, id), false); }

void TypeInto(HWND dialog, int id, const std::wstring& text) {
    HWND field = Control(dialog, id);
    ClickAt(field, false);
    Win32Test::PressKey(VK_END);
    Win32Test::KeyDown(VK_SHIFT);
    Win32Test::PressKey(VK_HOME);
    Win32Test::KeyUp(VK_SHIFT);
    if (text.empty())
        Win32Test::PressKey(VK_DELETE);
    else
        Win32Test::TypeText(text);
}

void PasteInto(HWND dialog, int id, const std::wstring& text) {
    HWND field = Control(dialog, id);
    ClickAt(field, false);
    SendMessageW(field, EM_SETSEL, 0, -1);
    SendMessageW(field, EM_REPLACESEL, TRUE, LPARAM(text.c_str()));
    Win32Test::PumpUntilIdle();
}

void PressKeyIn(HWND dialog, int id, int vk) {
    SetFocus(Control(dialog, id));
    Win32Test::PumpUntilIdle();
    Win32Test::PressKey(vk);
}

void ChooseItem(HWND dialog, int id, int item) { Win32Test::ChooseComboItem(Control(dialog, id), item); }

void SelectRows(HWND dialog, int id, const std::vector<int>& rows) {
    HWND list = Control(dialog, id);
    for (size_t k = 0; k < rows.size(); ++k) {
        RECT item{};
        SendMessageW(list, LB_GETITEMRECT, WPARAM(rows[k]), LPARAM(&item));
        if (k > 0)
            Win32Test::KeyDown(VK_CONTROL);
        Win32Test::Click(list, item.left + 4, (item.top + item.bottom) / 2);
        if (k > 0)
            Win32Test::KeyUp(VK_CONTROL);
    }
}

std::wstring ControlText(HWND dialog, int id) {
    wchar_t text[512] = {};
    GetDlgItemTextW(dialog, id, text, 512);
    return text;
}

bool IsShown(HWND dialog, int id) { return IsWindowVisible(Control(dialog, id)) != FALSE; }
bool IsEnabled(HWND dialog, int id) { return IsWindowEnabled(Control(dialog, id)) != FALSE; }
bool IsChecked(HWND dialog, int id) { return SendMessageW(Control(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

int SelectedItem(HWND dialog, int id) { return int(SendMessageW(Control(dialog, id), CB_GETCURSEL, 0, 0)); }

std::vector<std::wstring> ListTexts(HWND dialog, int id) {
    HWND list = Control(dialog, id);
    std::vector<std::wstring> texts;
    const int n = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        std::wstring text(size_t(SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0)) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(text.data()));
        text.resize(text.size() - 1);
        texts.push_back(text);
    }
    return texts;
}

bool IsOpen(HWND dialog) { return IsWindow(dialog) && IsWindowVisible(dialog); }

bool PressOkExpectingWarning(HWND dialog) {
    bool warned = false;
    Win32Test::QueueDialogScript(
        [&warned](HWND notice) {
            warned = true;
            ClickControl(notice, IDCANCEL);
        },
        L"Tirova");
    ClickControl(dialog, IDOK);
    // Without a notice, one of our own takes the answer away, so that no later dialog gets it.
    if (!warned)
        Tirova::SettingsWarningDlg(nullptr).Execute();
    return warned;
}

void Snapshot(HWND dialog, const std::string& name) {
    EXPECT_TRUE(Win32Test::SaveWindowPng(dialog, (OutputDir() / (name + ".png")).string())) << name;
}

void DialogTest::SetUp() {
    DocumentTest::SetUp();
    Tirova::SetDocumentDialogs(Tirova::ModuleDialogs());
}

void DialogTest::TearDown() {
    // Every prompt of the test had its scripted answer.
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
    Tirova::SetDocumentDialogs(Tirova::DocumentDialogs());
    VelmoraTest::SetUILanguage(0x0409);
    DocumentTest::TearDown();
}

void DialogTest::OpenWithComments(const std::vector<VelmoraTest::CommentDesc>& comments, double from, double to,
                                  const std::vector<LONG>& channels) {
    auto desc = CoreTest::MakeRecording(2, {{kInterval, size_t(kSamples)}}, [](int, int c, size_t i) {
        return float(c * 10) + float(i % 50) * 0.25f + float(i / 600);
    });
    desc.comments = comments;
    Open(desc);
    SelectSeconds(from, to, channels);
}

void DialogTest::SelectSeconds(double from, double to, const std::vector<LONG>& channels) {
    rec->SetSelectedChannels(channels);
    Select({At(from), 0}, {At(to), 0});
}

bool DialogTest::Drive(Command command, std::function<void(HWND)> script, const std::wstring& caption) {
    bool ran = false;
    Win32Test::ClearPromptLog();
    Win32Test::QueueDialogScript(
        [&](HWND dialog) {
            ran = true;
            script(dialog);
        },
        caption);
    switch (command) {
    case Command::Settings:
        doc->OpenSettingsDialog();
        break;
    case Command::AutoAnalyze:
        doc->RunAutoAnalyzeDialog();
        break;
    case Command::ConvertComments:
        doc->RunConvertCommentsDialog();
        break;
    }
    return ran;
}

std::vector<Win32Test::PromptRecord> DialogTest::Prompts(Win32Test::PromptKind kind) const {
    std::vector<Win32Test::PromptRecord> found;
    for (const auto& p : Win32Test::PromptLog())
        if (p.kind == kind)
            found.push_back(p);
    return found;
}

} // namespace DialogsTest
