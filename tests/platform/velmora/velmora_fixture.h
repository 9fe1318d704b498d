// Shared pieces of the stand-in host's tests: the framework started once, reset before each test, and a few
// small COM objects that record what the host does to them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/iqor_string.h"
#include "velmora_test.h"

template <class I> I* FrameworkObject() {
    I* out = nullptr;
    EXPECT_EQ(CoGetClassObject(CLSID_VynFrameWork, CLSCTX_ALL, nullptr, uuidof<I>(), (void**)&out), S_OK);
    if (out)
        out->Release(); // the framework's objects live for the process
    return out;
}

class VelmoraTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        VelmoraTest::StartFramework();
        VelmoraTest::Reset();
    }
};

// The text of a host string (and its release).
inline std::wstring Take(IQorString* s) {
    if (!s)
        return L"<null>";
    BSTR b = nullptr;
    s->GetBSTR(&b);
    std::wstring text = b ? std::wstring(b, SysStringLen(b)) : std::wstring();
    SysFreeString(b);
    s->Release();
    return text;
}

// Records every notification it gets, with its data as the given record type.
class RecordingObserver : public IObserver {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid == uuidof<IUnknown>() || iid == uuidof<IObserver>()) {
            *out = static_cast<IObserver*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT Subscribed(ISubject* subject) override {
        subscribedTo.push_back(subject);
        for (DWORD id : onlyIds)
            subject->AttachForId(this, id, 0);
        return S_OK;
    }
    HRESULT Notify(ISubject*, DWORD id, DWORD, void* data) override {
        ids.push_back(id);
        datas.push_back(data);
        return S_OK;
    }
    std::vector<ISubject*> subscribedTo;
    std::vector<DWORD> onlyIds;
    std::vector<DWORD> ids;
    std::vector<void*> datas;
};
