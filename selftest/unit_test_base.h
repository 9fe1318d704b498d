// UnitTestBase: the module's side of the host's unit-test interface. A test object holds a list of named tests;
// the host asks for them, runs them one at a time and reads back whether the last one passed and, when not, its
// failure text. A failed check throws UnitTestException with that text.
#pragma once

#include <exception>
#include <vector>

#include <boost/function.hpp>

#include "base/qor_string.h"
#include "base/simple_unknown.h"
#include "velmora.h"

// The exception of a failed check. Its own what() text is not used: the failure text is mText.
class UnitTestException : public std::exception {
public:
    explicit UnitTestException(const Qor::String& text) : mText(text) {}
    Qor::String mText;
};

// "<file>, Line <line>[ [<expression>]][, [<message>]]", the file being the part of the path after its last
// backslash.
Qor::String FormatTestFailure(const char* expression, const char* path, int line, const Qor::String& message);

// Fails the running test when the condition is false, naming the check by its place in the source.
#define TEST_CHECK(condition, ...)                                                                                     \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            throw UnitTestException(FormatTestFailure(#condition, __FILE__, __LINE__, Qor::String(__VA_ARGS__)));      \
    } while (0)

// A check with a fixed identity: its source tag, number and condition text are written out, so that a failure
// text names the same check on every build and platform and hosts can compare their logs. The message is built
// by the caller whether or not the check fails.
void CheckThat(bool condition, const char* file, int line, const char* text,
               const Qor::String& message = Qor::String());

class UnitTestBase : public SimpleUnknownImp1<IUnitTest, 0> {
public:
    UnitTestBase();
    UnitTestBase(const UnitTestBase&) = delete;
    UnitTestBase& operator=(const UnitTestBase&) = delete;

    // IUnitTest. Indexes outside the list give E_INVALIDARG, missing out pointers E_POINTER.
    HRESULT GetTestCount(LONG* count) override;
    // Runs one test: its failure (a failed check, or any other exception, with its text) becomes the result.
    HRESULT RunTest(LONG index) override;
    HRESULT GetTestName(LONG index, IQorString** name) override;
    HRESULT GetResult(VARIANT_BOOL* passed, IQorString** message) override;
    // Appends the object's tests (again, on every call).
    HRESULT RegisterTests() override;
    HRESULT GetOwners(IQorString** owners) override;
    HRESULT GetTestValue(LONG index, double* value) override;

    ~UnitTestBase() override;
    virtual void AddTests() = 0;
    virtual void SetOwners() = 0;
    // Before each test.
    virtual void Configure() {}
    // After a test that did not fail.
    virtual void TearDown() {}

protected:
    // Appends one test with its name and value; the three lists always grow together.
    void AddTest(const boost::function<void()>& test, const Qor::String& name, double value);
    // The owner becomes one e-mail address: the user at one of two mail domains, chosen by the flag.
    void SetOwner(const Qor::String& user, bool flag);

    std::vector<boost::function<void()>> mTests;
    std::vector<Qor::String> mTestNames;
    std::vector<double> mTestValues;
    bool mPassed = true;
    Qor::String mMessage;
    Qor::String mOwners;

private:
    bool ValidIndex(LONG index) const { return index >= 0 && size_t(index) < mTests.size(); }
};
