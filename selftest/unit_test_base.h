// UnitTestBase: the module's side of the host's unit-test interface. A test object holds a list of named tests;
// the host runs them one at a time and reads the result of the last run.
#pragma once

#include <vector>

#include "base/qor_string.h"
#include "velmora.h"

class UnitTestBase : public IUnitTest {
public:
    UnitTestBase() = default;
    UnitTestBase(const UnitTestBase&) = delete;
    UnitTestBase& operator=(const UnitTestBase&) = delete;
    virtual ~UnitTestBase() = default;

    // IUnknown and IUnitTest only.
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetTestCount(LONG* count) override;
    // E_INVALIDARG for an index outside the list.
    HRESULT RunTest(LONG index) override;
    HRESULT GetTestName(LONG index, IQorString** name) override;
    HRESULT GetResult(VARIANT_BOOL* passed, IQorString** message) override;
    HRESULT RegisterTests() override { return S_OK; }
    HRESULT GetOwners(IQorString** owners) override;
    HRESULT GetTestValue(LONG index, double* value) override;

protected:
    // One test: its name and the function that runs it (true when it passed; it may set `message`).
    struct TestEntry {
        Qor::String name;
        bool (*run)(UnitTestBase& self);
    };
    std::vector<TestEntry> tests;

    LONG refCount = 0;
    LONG lastIndex = -1;
    double lastValue = 0.0;
    bool passed = true;
    Qor::String name;
    Qor::String message;
};
