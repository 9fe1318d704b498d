// Without the framework library the module cannot reach the host: the accessor tells the user once, hands out
// null and leaves the host process running (it may hold unsaved recordings).
#include <gtest/gtest.h>

#include <utility>

#include "host/host_accessors.h"
#include "win32_test.h"

namespace {

size_t MessageBoxes() {
    size_t n = 0;
    for (const auto& p : Win32Test::PromptLog())
        n += p.kind == Win32Test::PromptKind::MessageBox;
    return n;
}

TEST(AccessorAbsent, MissingFrameworkLibraryIsReportedOnceAndLeavesNull) {
    // What is checked happens once a process; a repeated run (--gtest_repeat) finds it done.
    static bool ranBefore = false;
    if (std::exchange(ranBefore, true))
        GTEST_SKIP() << "the framework's absence was found by an earlier run in this process";
    EXPECT_EQ(HostFrameworkFailure(), S_OK);
    EXPECT_EQ(GetVynIdRegistry(), nullptr);
    EXPECT_EQ(HostFrameworkFailure(), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
    ASSERT_EQ(MessageBoxes(), 1u);
    const auto& box = Win32Test::PromptLog().back();
    EXPECT_EQ(box.title, L"Trazel load failed");
    EXPECT_EQ(box.text.rfind(L"Trazel failed to load ", 0), 0u) << "names the library it looked for";
    EXPECT_NE(box.text.find(L"Vyn.dll"), std::wstring::npos);

    // The other accessors give null too, without asking the user again.
    EXPECT_EQ(GetVynClassRegistry(), nullptr);
    EXPECT_EQ(GetTrazelApplication(), nullptr);
    EXPECT_EQ(GetVynMessageService(), nullptr);
    EXPECT_EQ(MessageBoxes(), 1u);
    EXPECT_THROW(EnsureHostFramework(), XHResult) << "the fallback itself still says why";
}

} // namespace
