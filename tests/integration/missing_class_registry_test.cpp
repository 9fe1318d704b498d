// The module loaded beside a framework that offers no class registry: there is nowhere to register the module's
// class objects, so registration fails with "class not registered" and the user is not asked anything.
#include <gtest/gtest.h>

#include <windows.h>

#include "velmora_ids.h"
#include "win32_test.h"

namespace {

typedef HRESULT (*RegisterProc)(void*);

// A framework class object that answers IUnknown and nothing else.
class BareFramework : public IUnknown {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown)
            return E_NOINTERFACE;
        *out = this;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

TEST(MissingClassRegistry, RegistrationFailsWithClassNotRegistered) {
    static BareFramework framework;
    // The host has COM running before it registers its framework.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_VynFrameWork, &framework, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    HMODULE module = LoadLibraryW(L"" TIROVA_MODULE_PATH);
    ASSERT_NE(module, nullptr);
    auto registerClassObjects =
        reinterpret_cast<RegisterProc>(reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterClassObjects")));
    ASSERT_NE(registerClassObjects, nullptr);
    EXPECT_EQ(registerClassObjects(nullptr), REGDB_E_CLASSNOTREG);
    EXPECT_TRUE(Win32Test::PromptLog().empty()) << "the framework is there: nothing to tell the user";
    CoRevokeClassObject(cookie);
    OleUninitialize();
}

} // namespace
