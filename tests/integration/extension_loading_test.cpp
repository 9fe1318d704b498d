// The host's check of a module's version resource before it loads the module: each of the extension keys must
// be there, and a module without one is refused with that key named, before any of its code is called.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <string>

#include "velmora_test.h"
#include "win32_test.h"

namespace {

std::wstring FixturePath(const std::string& name) {
    const std::string path = std::string(EXTENSION_FIXTURE_DIR) + "/lib" + name + ".so";
    return std::wstring(path.begin(), path.end());
}

bool Registered() {
    const auto output = Win32Test::DebugOutput();
    return std::find(output.begin(), output.end(), L"extension fixture registered") != output.end();
}

TEST(ExtensionLoading, AModuleWithoutAnExtensionKeyIsRefusedWithThatKeyNamed) {
    VelmoraTest::StartFramework();
    const char* const keys[] = {"ExtensionType", "ExtensionCLSID", "ExtVersion", "InternalID", "InternalVersion"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        Win32Test::ClearDebugOutput();
        const std::wstring path = FixturePath(std::string("ext_without_") + key);
        std::wstring error;
        EXPECT_EQ(VelmoraTest::LoadExtensionModule(path, error), nullptr);
        const std::wstring quoted = L"\"" + std::wstring(key, key + std::char_traits<char>::length(key)) + L"\"";
        EXPECT_NE(error.find(quoted), std::wstring::npos) << std::string(error.begin(), error.end());
        EXPECT_NE(error.find(L"refused"), std::wstring::npos);
        EXPECT_FALSE(Registered()) << "nothing of a refused module runs";
    }

    Win32Test::ClearDebugOutput();
    std::wstring error;
    HMODULE complete = VelmoraTest::LoadExtensionModule(FixturePath("ext_complete"), error);
    ASSERT_NE(complete, nullptr) << std::string(error.begin(), error.end());
    EXPECT_TRUE(Registered());
    FreeLibrary(complete);
}

TEST(ExtensionLoading, ALibraryWithoutAVersionResourceIsRefused) {
    std::wstring error;
    EXPECT_TRUE(VelmoraTest::CheckExtensionVersionInfo(FixturePath("ext_complete"), error));
    EXPECT_FALSE(VelmoraTest::CheckExtensionVersionInfo(FixturePath("no_such_fixture"), error));
    EXPECT_NE(error.find(L"no version resource"), std::wstring::npos);
}

} // namespace
