// Shared pieces of the stand-in host's tests: the framework started once, reset before each test, and a few
// small COM objects that record what the host does to them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/iqor_string.h"
#include "host_test_objects.h"
#include "velmora_test.h"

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

// A host string holding the text, with one reference.
inline IQorString* HostText(const std::wstring& text) {
    IQorString* s = nullptr;
    FrameworkObject<IVynIdRegistry>()->GetValueText(0, 0, &s);
    BSTR b = SysAllocString(text.c_str());
    s->SetBSTR(b);
    SysFreeString(b);
    return s;
}

// Records every notification it gets, with its data as the given record type.
class RecordingObserver : public TestOwnedFaces<IObserver> {
public:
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
    // Attaches for every notification id a recording sends.
    void WatchEveryRecordingId() {
        for (DWORD number = 0; number < 64; ++number) {
            onlyIds.push_back(VelmoraTest::RecordingNotificationId(number));
            onlyIds.push_back(VelmoraTest::DocumentNotificationId(number));
        }
    }
    std::vector<ISubject*> subscribedTo;
    std::vector<DWORD> onlyIds;
    std::vector<DWORD> ids;
    std::vector<void*> datas;
};
