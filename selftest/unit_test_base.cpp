// UnitTestBase, the failure texts of checks and the owner text.
#include "selftest/unit_test_base.h"

#include <new>

#include "base/string_stream.h"
#include "base/xqor.h"

Qor::String FormatTestFailure(const char* expression, const char* path, int line, const Qor::String& message) {
    const Qor::String widePath(path);
    const Qor::String wideExpression(expression);
    // Only the part after the last backslash is shown, forward slashes and all.
    const int cut = widePath.FindLastOneOf(L"\\");
    const Qor::String file = cut >= 0 ? widePath.Mid(unsigned(cut) + 1) : widePath;
    Qor::Automation::ClassicOStringStream text;
    text << file << L", Line " << line;
    if (!wideExpression.IsEmpty())
        text << L" [" << wideExpression << L"]";
    if (!message.IsEmpty())
        text << L", [" << message << L"]";
    return text.str();
}

void CheckThat(bool condition, const char* file, int line, const char* text, const Qor::String& message) {
    if (!condition)
        throw UnitTestException(FormatTestFailure(text, file, line, message));
}

UnitTestBase::UnitTestBase() = default;

UnitTestBase::~UnitTestBase() = default;

void UnitTestBase::AddTest(const boost::function<void()>& test, const Qor::String& name, double value) {
    mTests.push_back(test);
    mTestNames.push_back(name);
    mTestValues.push_back(value);
}

HRESULT UnitTestBase::GetTestCount(LONG* count) {
    if (!count)
        return E_FAIL;
    *count = LONG(mTests.size());
    return S_OK;
}

namespace {
Qor::String UnexpectedFailure(const wchar_t* kind, const Qor::String& text) {
    Qor::Automation::ClassicOStringStream out;
    out << kind;
    if (!text.IsEmpty())
        out << L": " << text;
    return out.str();
}
} // namespace

HRESULT UnitTestBase::RunTest(LONG index) {
    if (!ValidIndex(index))
        return E_INVALIDARG;
    mPassed = true;
    mMessage = Qor::String();
    // Whatever leaves a test is its failure: an error of the host or of the run time fails the test with its
    // text instead of passing it or crossing the interface.
    try {
        Configure();
        mTests[size_t(index)]();
        TearDown();
    } catch (const UnitTestException& failure) {
        mPassed = false;
        mMessage = failure.mText;
    } catch (const XQor& error) {
        mPassed = false;
        mMessage = UnexpectedFailure(L"Error", error.GetMessage());
    } catch (const std::bad_alloc&) {
        mPassed = false;
        mMessage = UnexpectedFailure(L"Out of memory", Qor::String());
    } catch (const std::exception& error) {
        mPassed = false;
        mMessage = UnexpectedFailure(L"Unexpected exception", Qor::String(error.what()));
    } catch (...) {
        mPassed = false;
        mMessage = UnexpectedFailure(L"Unexpected exception", Qor::String());
    }
    return S_OK;
}

HRESULT UnitTestBase::GetTestName(LONG index, IQorString** name) {
    if (!name)
        return E_POINTER;
    *name = nullptr;
    if (!ValidIndex(index))
        return E_INVALIDARG;
    *name = mTestNames[size_t(index)].CopyIQorString();
    return S_OK;
}

HRESULT UnitTestBase::GetResult(VARIANT_BOOL* passed, IQorString** message) {
    if (!passed || !message)
        return E_POINTER;
    *passed = mPassed ? VARIANT_TRUE : VARIANT_FALSE;
    const Qor::String copy(mMessage.c_str(), int(mMessage.Length()));
    *message = copy.CopyIQorString();
    return S_OK;
}

HRESULT UnitTestBase::RegisterTests() {
    AddTests();
    return S_OK;
}

HRESULT UnitTestBase::GetOwners(IQorString** owners) {
    if (!owners)
        return E_POINTER;
    SetOwners();
    *owners = mOwners.CopyIQorString();
    return S_OK;
}

HRESULT UnitTestBase::GetTestValue(LONG index, double* value) {
    if (!value)
        return E_POINTER;
    if (!ValidIndex(index))
        return E_INVALIDARG;
    *value = mTestValues[size_t(index)];
    return S_OK;
}

void UnitTestBase::SetOwner(const Qor::String& user, bool flag) {
    mOwners = user + L"@" + (flag ? L"tirova.example" : L"qor.example");
}
