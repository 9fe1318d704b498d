// The dialog base: which module and language the template is asked for, the fallback to the module's default
// language, and the scoped flag that the dialogs set while they fill their controls.
#include "controls_fixture.h"
#include "platform/owl/dialog_template_builder.h"

#include <owl/applicat.h>

#include <win32_resource_table.h>

#include <stdexcept>

#include "controls/dialog_base.h"
#include "controls/resource_instance.h"

namespace {

constexpr int TemplateId = 9001;

class DialogBaseTest : public ControlsTestBase {
protected:
    void SetUp() override {
        ControlsTestBase::SetUp();
        static DialogTemplateBuilder english(WS_POPUP | WS_CAPTION, 0, 0, 120, 50, L"Settings");
        static DialogTemplateBuilder german(WS_POPUP | WS_CAPTION, 0, 0, 120, 50, L"Einstellungen");
        static const Win32ResourceItem items[] = {
            {nullptr, 5, nullptr, TemplateId, 0x0409, english.Data().data(), DWORD(english.Data().size())},
            {nullptr, 5, nullptr, TemplateId, 0x0407, german.Data().data(), DWORD(german.Data().size())},
        };
        // Registered under the test program, which holds the library's code and so is its resource instance.
        token = Win32RegisterResources(reinterpret_cast<const void*>(&GetLibraryResourceInstance), items, 2);
    }
    void TearDown() override {
        Win32UnregisterResources(token);
        ControlsTestBase::TearDown();
    }
    static std::wstring CaptionOf(owl::TDialog& dialog) {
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
    void* token = nullptr;
};

TEST_F(DialogBaseTest, TheTemplateComesInTheLanguageOfTheParentsApplicationElseOfTheHost) {
    struct Case {
        const char* name;
        bool parent;
        LANGID application; // 0: no OWL application object
        LANGID host;
        LANGID asked;
        const wchar_t* caption;
    } cases[] = {
        {"no parent: the host's language", false, 0, 0x0407, 0x0407, L"Einstellungen"},
        {"no parent, an application: still the host's", false, 0x0409, 0x0407, 0x0407, L"Einstellungen"},
        {"a parent with an application: the application's", true, 0x0409, 0x0407, 0x0409, L"Settings"},
        {"a language without templates: the module's default", true, 0x040C, 0x0407, 0x040C, L"Settings"},
        {"the host in a language without templates", false, 0, 0x040C, 0x040C, L"Settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwlTest::RemoveTestApplication();
        OwlTest::ClearDialogResRequests();
        if (c.application)
            OwlTest::SetApplicationLanguage(c.application);
        VelmoraTest::SetUILanguage(c.host);
        owl::TWindow parent(static_cast<owl::TWindow*>(nullptr), L"parent");
        parent.Attr.Style = WS_POPUP;
        parent.Create();
        Qor::DialogBase dialog(c.parent ? &parent : nullptr, TemplateId);
        ASSERT_EQ(OwlTest::DialogResRequests().size(), 1u);
        EXPECT_EQ(OwlTest::DialogResRequests()[0].Language, c.asked);
        EXPECT_EQ(OwlTest::DialogResRequests()[0].Instance, GetLibraryResourceInstance());
        EXPECT_TRUE(OwlTest::DialogResRequests()[0].Found);
        EXPECT_EQ(CaptionOf(dialog), c.caption);
    }
}

TEST_F(DialogBaseTest, AGivenModuleIsWhereTheTemplateIsLookedFor) {
    HMODULE other = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&owl::GetApplicationObject), &other);
    ASSERT_NE(other, GetLibraryResourceInstance());
    owl::TModule module(L"owl", other, false);
    // That module has no such template: the dialog cannot be made, and says so rather than going on without one.
    EXPECT_THROW(Qor::DialogBase(nullptr, TemplateId, &module), owl::TXWindow);
    ASSERT_EQ(OwlTest::DialogResRequests().size(), 1u);
    EXPECT_EQ(OwlTest::DialogResRequests()[0].Instance, other);
    EXPECT_FALSE(OwlTest::DialogResRequests()[0].Found);
}

TEST(ScopedFlagTest, TheFlagIsSetInsideAndRestoredHoweverTheScopeEnds) {
    bool filling = false;
    {
        ScopedFlag guard(filling);
        EXPECT_TRUE(filling);
    }
    EXPECT_FALSE(filling);
    try {
        ScopedFlag guard(filling);
        throw std::runtime_error("set-up failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(filling);
    bool already = true;
    { ScopedFlag guard(already); }
    EXPECT_TRUE(already);
}

} // namespace
