// The stand-in host for the host-integration tests: started once, its state reset before each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/qor_string.h"
#include "platform/velmora/host_test_objects.h"
#include "velmora_test.h"

using HostTest = VelmoraTestBase;

// A host command-state object that records what it is told.
class TestCommandState : public TestOwned<IVynCommandState> {
public:
    HRESULT SetText(IQorString*) override { return S_OK; }
    HRESULT SetEnabled(VARIANT_BOOL e) override {
        enabled = e;
        ++calls;
        return S_OK;
    }
    HRESULT SetChecked(VARIANT_BOOL) override { return S_OK; }
    VARIANT_BOOL enabled = 0x1234;
    int calls = 0;
};

inline std::wstring TextOf(IQorString* s) {
    Qor::String t;
    t.Attach(s);
    return t.wstr();
}
