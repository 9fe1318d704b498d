// UnitTestBase.
#include "selftest/unit_test_base.h"

namespace {
constexpr LONG kDestroyedObjectCount = LONG(0xC0000001u);
}

HRESULT UnitTestBase::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid != uuidof<IUnknown>() && iid != uuidof<IUnitTest>())
        return E_NOINTERFACE;
    *out = static_cast<IUnitTest*>(this);
    AddRef();
    return S_OK;
}

ULONG UnitTestBase::AddRef() { return ULONG(InterlockedIncrement(&refCount)); }

ULONG UnitTestBase::Release() {
    LONG n = InterlockedDecrement(&refCount);
    if (n == 0) {
        refCount = kDestroyedObjectCount;
        delete this;
    }
    return ULONG(n);
}

HRESULT UnitTestBase::GetTestCount(LONG* count) {
    if (!count)
        return E_POINTER;
    *count = LONG(tests.size());
    return S_OK;
}

HRESULT UnitTestBase::RunTest(LONG index) {
    if (index < 0 || size_t(index) >= tests.size())
        return E_INVALIDARG;
    lastIndex = index;
    message = Qor::String();
    passed = tests[size_t(index)].run(*this);
    return S_OK;
}

HRESULT UnitTestBase::GetTestName(LONG index, IQorString** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (index < 0 || size_t(index) >= tests.size())
        return E_INVALIDARG;
    *out = tests[size_t(index)].name.CopyIQorString();
    return S_OK;
}

HRESULT UnitTestBase::GetResult(VARIANT_BOOL* result, IQorString** text) {
    if (result)
        *result = passed ? VARIANT_TRUE : VARIANT_FALSE;
    if (text)
        *text = message.CopyIQorString();
    return S_OK;
}

HRESULT UnitTestBase::GetOwners(IQorString** owners) {
    if (!owners)
        return E_POINTER;
    *owners = name.CopyIQorString();
    return S_OK;
}

HRESULT UnitTestBase::GetTestValue(LONG index, double* value) {
    if (!value)
        return E_POINTER;
    if (index < 0 || size_t(index) >= tests.size())
        return E_INVALIDARG;
    *value = index == lastIndex ? lastValue : 0.0;
    return S_OK;
}
