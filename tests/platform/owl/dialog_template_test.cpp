// Dialog templates: a dialog built from a template in memory keeps its own copy, and a template asked for in a
// language the module has none in comes in the module's default language, so the dialog still opens.
#include "dialog_template_builder.h"
#include "owl_fixture.h"

#include <owl/dialog.h>

#include <win32_resource_table.h>

#include <cstring>
#include <vector>

namespace {

using DialogTemplates = OwlTestBase;

std::wstring CaptionOfExecuted(owl::TDialog& dialog) {
    std::wstring caption;
    Win32Test::QueueDialogScript([&](HWND hwnd) {
        wchar_t text[64] = {};
        ::GetWindowTextW(hwnd, text, 64);
        caption = text;
        ::EndDialog(hwnd, IDOK);
    });
    EXPECT_EQ(dialog.Execute(), IDOK);
    return caption;
}

TEST_F(DialogTemplates, ADialogKeepsItsOwnCopyOfTheTemplate) {
    DialogTemplateBuilder original(WS_POPUP | WS_CAPTION, 0, 0, 120, 50, L"Original");
    original.Item(0x80, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 20, 40, 14, L"OK");
    DialogTemplateBuilder other(WS_POPUP | WS_CAPTION, 0, 0, 120, 50, L"Replaced");
    other.Item(0x80, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 20, 40, 14, L"OK");
    ASSERT_EQ(original.Data().size(), other.Data().size());

    // The caller's buffer is reused once the dialog is made, as a released resource would be.
    std::vector<DWORD> buffer((original.Data().size() + 3) / 4);
    std::memcpy(buffer.data(), original.Data().data(), original.Data().size());
    owl::TDialog dialog(nullptr, *reinterpret_cast<const DLGTEMPLATE*>(buffer.data()), owl::AutoDelete);
    std::memcpy(buffer.data(), other.Data().data(), other.Data().size());
    EXPECT_EQ(CaptionOfExecuted(dialog), L"Original");
    EXPECT_NE(dialog.GetTemplate(), reinterpret_cast<const DLGTEMPLATE*>(buffer.data()));
}

TEST_F(DialogTemplates, AMissingLanguageFallsBackToTheModulesDefault) {
    static DialogTemplateBuilder english(WS_POPUP | WS_CAPTION, 0, 0, 100, 40, L"English");
    static DialogTemplateBuilder germanTemplate(WS_POPUP | WS_CAPTION, 0, 0, 100, 40, L"Deutsch");
    static const Win32ResourceItem items[] = {
        {nullptr, 5, nullptr, 310, 0x0409, english.Data().data(), static_cast<DWORD>(english.Data().size())},
        {nullptr, 5, nullptr, 311, 0x0409, english.Data().data(), static_cast<DWORD>(english.Data().size())},
        {nullptr, 5, nullptr, 311, 0x0407, germanTemplate.Data().data(),
         static_cast<DWORD>(germanTemplate.Data().size())},
    };
    void* token = Win32RegisterResources(&items, items, 3);
    HINSTANCE instance = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&items), &instance);

    // French has no template 310: the module's English one comes instead. A language that has one keeps it.
    owl::TDialogRes french(instance, 310, 0x040C);
    owl::TDialogRes german(instance, 311, 0x0407);
    owl::TDialogRes absent(instance, 312, 0x0409);
    ASSERT_TRUE(french.IsOK());
    EXPECT_FALSE(absent.IsOK());
    const auto& requests = OwlTest::DialogResRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].Language, 0x040C);
    EXPECT_TRUE(requests[0].Found);

    owl::TDialog fromFrench(nullptr, *french.GetTemplate(), owl::AutoDelete);
    EXPECT_EQ(CaptionOfExecuted(fromFrench), L"English");
    ASSERT_TRUE(german.IsOK());
    owl::TDialog fromGerman(nullptr, *german.GetTemplate(), owl::AutoDelete);
    EXPECT_EQ(CaptionOfExecuted(fromGerman), L"Deutsch");
    Win32UnregisterResources(token);
}

} // namespace
