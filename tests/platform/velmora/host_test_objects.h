// Pieces shared by every test that runs against the stand-in host (its own tests and the host-integration
// tests): the framework started once and reset before each test, and bases for the small COM objects a test
// owns and hands to the host.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "velmora_test.h"

template <class I> I* FrameworkObject() {
    I* out = nullptr;
    EXPECT_EQ(CoGetClassObject(CLSID_VynFrameWork, CLSCTX_ALL, nullptr, __uuidof(I), (void**)&out), S_OK);
    if (out)
        out->Release(); // the framework's objects live for the process
    return out;
}

// A message made by the host's message service, with the given data block.
inline IMessage* MakeHostMessage(DWORD id, DWORD flags, const void* dataBlock) {
    IVynMessageService* service = nullptr;
    FrameworkObject<IVynClassRegistry>()->GetService(VYN_SERVICE_MESSAGE, __uuidof(IVynMessageService),
                                                     (void**)&service);
    IMessage* m = nullptr;
    service->CreateMessage(id, flags, nullptr, FALSE, 0, dataBlock, &m);
    service->Release();
    return m;
}

// The text of a BSTR that a call handed out (freed here); "<null>" for none.
inline std::wstring TakeBstr(BSTR b) {
    std::wstring t = b ? std::wstring(b, SysStringLen(b)) : L"<null>";
    SysFreeString(b);
    return t;
}

class VelmoraTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        VelmoraTest::StartFramework();
        VelmoraTest::Reset();
    }
};

// A COM object the test owns: its counts are fixed (AddRef 2, Release 1), so the host's references never delete
// it. It answers every interface id with itself.
template <class I> class TestOwned : public I {
public:
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = this;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

// The same with a strict QueryInterface: IUnknown, I and the further ids listed are answered with the I face,
// anything else gets E_NOINTERFACE and a null result.
template <class I, class... AlsoAnswered> class TestOwnedFaces : public I {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid != __uuidof(IUnknown) && iid != __uuidof(I) && ((iid != __uuidof(AlsoAnswered)) && ...))
            return E_NOINTERFACE;
        *out = static_cast<I*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

// A module's document class as far as the host needs one; a test gives CreateDocument and whatever it watches.
template <class... AlsoAnswered> class TestDocClassBase : public TestOwnedFaces<ICustomDocClass, AlsoAnswered...> {
public:
    HRESULT GetTypeId(DWORD*) override { return E_NOTIMPL; }
    HRESULT GetCategory(const GUID**) override { return E_NOTIMPL; }
    HRESULT GetNameFirst(BSTR*) override { return E_NOTIMPL; }
    HRESULT IsCategory(const GUID*) override { return S_FALSE; }
    HRESULT GetName(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetValue(DWORD*) override { return E_NOTIMPL; }
    HRESULT Op8(DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT SetUpCommands(IUnknown*) override { return S_OK; }
    HRESULT Op10() override { return S_OK; }
    HRESULT GetDocumentGuid(const GUID**) override { return E_NOTIMPL; }
};
