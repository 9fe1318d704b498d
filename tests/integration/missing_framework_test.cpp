// The module loaded into a process without the Vyn framework: loading shows why the module cannot work, once;
// registration fails with an HRESULT; nothing ends the process.
#include <gtest/gtest.h>

#include <windows.h>

#include "win32_test.h"

namespace {

// Loads the module with no framework registered, then calls its registration entry point twice and
// counts the message boxes after each stage: none after loading, one after the first call, still
// one after the second. The prompt log is not cleared in between, so the counts are running
// totals.
typedef HRESULT (*RegisterProc)(void*);

size_t MessageBoxes() {
    size_t n = 0;
    for (const auto& p : Win32Test::PromptLog())
        n += p.kind == Win32Test::PromptKind::MessageBox;
    return n;
}

TEST(MissingFramework, RegistrationTellsTheUserAndFails) {
    // Has to come before the load, so that what is read afterwards belongs to this load.
    Win32Test::ClearLoaderLockViolations();
    HMODULE module = LoadLibraryW(L"" TIROVA_MODULE_PATH);
    ASSERT_NE(module, nullptr) << "the module loads: its statics and DllMain survive the missing framework";
    EXPECT_EQ(Win32Test::LoaderLockViolations(), std::vector<std::string>{})
        << "loading looks for no framework: that waits for the host's first call";
    EXPECT_EQ(MessageBoxes(), 0u);

    auto registerClassObjects =
        reinterpret_cast<RegisterProc>(reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterClassObjects")));
    ASSERT_NE(registerClassObjects, nullptr);
    // The failure comes back as an HRESULT made from a Win32 error code, and the process goes on.
    EXPECT_EQ(registerClassObjects(nullptr), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(MessageBoxes(), 1u) << "the user is told once, whatever asked for the framework";
    ASSERT_FALSE(Win32Test::PromptLog().empty());
    EXPECT_EQ(Win32Test::PromptLog().front().title, L"Trazel load failed");
    // The second call has to fail with the same code; a box shown again would make the total 2.
    EXPECT_EQ(registerClassObjects(nullptr), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)) << "and again, quietly";
    EXPECT_EQ(MessageBoxes(), 1u);
}

} // namespace
