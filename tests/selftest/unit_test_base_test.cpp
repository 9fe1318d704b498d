// The unit-test object's base: failure texts, the test list as the host sees it, and what a failing or throwing
// test reports.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "base/xqor.h"
#include "selftest/qor_rational.h"
#include "selftest/tirova_unit_tests.h"
#include "selftest/unit_test_base.h"

namespace {

std::wstring Take(IQorString* s) {
    Qor::String text;
    text.Attach(s);
    return text.wstr();
}

TEST(FormatTestFailure, ShowsThePathAfterItsLastBackslash) {
    struct Case {
        const char* expression;
        const char* path;
        int line;
        const wchar_t* message;
        const wchar_t* text;
    } cases[] = {
        {"numsamples>200", "C:\\src\\stdtests\\TestStandardRoutines.cpp", 84, L"",
         L"TestStandardRoutines.cpp, Line 84 [numsamples>200]"},
        {"n>0", "C:\\src\\lib/stdtests/TestStandardRoutinescpp.h", 170, L"why",
         L"lib/stdtests/TestStandardRoutinescpp.h, Line 170 [n>0], [why]"},
        {"", "test_Document.cpp", 12, L"", L"test_Document.cpp, Line 12"},
        {"", "/work/src/a.cpp", 3, L"only a message", L"/work/src/a.cpp, Line 3, [only a message]"},
        {"x", "ends\\", 1, L"", L", Line 1 [x]"},
        {"", "big.cpp", 1234567, L"", L"big.cpp, Line 1234567"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTestFailure(c.expression, c.path, c.line, Qor::String(c.message)).wstr(), c.text) << c.path;
}

TEST(TestCheck, ThrowsTheTextOfTheFailedConditionOnly) {
    EXPECT_NO_THROW(TEST_CHECK(1 + 1 == 2));
    const int line = __LINE__ + 2;
    try {
        TEST_CHECK(2 + 2 == 5, L"arithmetic");
        FAIL() << "no exception";
    } catch (const UnitTestException& e) {
        const std::wstring text = e.mText.wstr();
        const std::wstring tail = L", Line " + std::to_wstring(line) + L" [2 + 2 == 5], [arithmetic]";
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
        EXPECT_NE(text.find(L"unit_test_base_test.cpp"), std::wstring::npos);
    }
    try {
        CheckThat(false, "TestDataAdder.cpp", 391, "mSink.IsValid()");
        FAIL() << "no exception";
    } catch (const UnitTestException& e) {
        EXPECT_EQ(e.mText.wstr(), L"TestDataAdder.cpp, Line 391 [mSink.IsValid()]");
    }
}

// Three tests that pass, fail and throw, with counters of what the base called.
class FakeTests : public UnitTestBase {
public:
    void AddTests() override {
        AddTest([this] { ++runs; }, Qor::String(L"Fake::Passes"), 1.5);
        AddTest([] { TEST_CHECK(false, L"it fails"); }, Qor::String(L"Fake::Fails"), 2.5);
        AddTest([this] { thrower(); }, Qor::String(L"Fake::Throws"), 3.5);
    }
    void SetOwners() override { SetOwner(L"tester", true); }
    void Configure() override { ++configured; }
    void TearDown() override { ++tornDown; }

    int runs = 0;
    int configured = 0;
    int tornDown = 0;
    std::function<void()> thrower = [] {};
};

struct Result {
    bool passed;
    std::wstring message;
};
Result ResultOf(IUnitTest* tests) {
    VARIANT_BOOL passed = 0x1234;
    IQorString* message = nullptr;
    EXPECT_EQ(tests->GetResult(&passed, &message), S_OK);
    EXPECT_TRUE(passed == VARIANT_TRUE || passed == VARIANT_FALSE);
    return {passed == VARIANT_TRUE, Take(message)};
}

class UnitTestBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        tests = new FakeTests;
        tests->AddRef();
    }
    void TearDown() override { tests->Release(); }
    FakeTests* tests = nullptr;
};

TEST_F(UnitTestBaseTest, ResultOfTheLastRun) {
    Result fresh = ResultOf(tests);
    EXPECT_TRUE(fresh.passed);
    EXPECT_EQ(fresh.message, L"");
    LONG count = -1;
    EXPECT_EQ(tests->GetTestCount(&count), S_OK);
    EXPECT_EQ(count, 0) << "nothing before RegisterTests";

    ASSERT_EQ(tests->RegisterTests(), S_OK);
    EXPECT_EQ(tests->RunTest(1), S_OK);
    Result failed = ResultOf(tests);
    EXPECT_FALSE(failed.passed);
    EXPECT_NE(failed.message.find(L"[false], [it fails]"), std::wstring::npos) << failed.message;
    EXPECT_EQ(tests->tornDown, 0) << "no tear-down after a failure";

    EXPECT_EQ(tests->RunTest(0), S_OK);
    Result passed = ResultOf(tests);
    EXPECT_TRUE(passed.passed);
    EXPECT_EQ(passed.message, L"") << "a pass clears the failure text";
    EXPECT_EQ(tests->runs, 1);
    EXPECT_EQ(tests->configured, 2) << "configured before every run";
    EXPECT_EQ(tests->tornDown, 1);
}

TEST_F(UnitTestBaseTest, RegisteringAgainListsEveryTestAgain) {
    tests->RegisterTests();
    tests->RegisterTests();
    LONG count = 0;
    tests->GetTestCount(&count);
    ASSERT_EQ(count, 6);
    const wchar_t* names[] = {L"Fake::Passes", L"Fake::Fails", L"Fake::Throws"};
    const double values[] = {1.5, 2.5, 3.5};
    for (LONG i = 0; i < count; ++i) {
        IQorString* name = nullptr;
        ASSERT_EQ(tests->GetTestName(i, &name), S_OK);
        EXPECT_EQ(Take(name), names[i % 3]);
        double value = 0;
        ASSERT_EQ(tests->GetTestValue(i, &value), S_OK);
        EXPECT_EQ(value, values[i % 3]);
    }
    // The name is the object's own text, shared.
    IQorString* first = nullptr;
    IQorString* second = nullptr;
    tests->GetTestName(0, &first);
    tests->GetTestName(0, &second);
    EXPECT_EQ(first, second);
    first->Release();
    second->Release();
    IQorString* owners = nullptr;
    ASSERT_EQ(tests->GetOwners(&owners), S_OK);
    EXPECT_EQ(Take(owners), L"tester@tirova.example");
}

TEST_F(UnitTestBaseTest, HostArgumentsAreChecked) {
    tests->RegisterTests();
    EXPECT_EQ(tests->GetTestCount(nullptr), E_FAIL);
    IQorString* name = reinterpret_cast<IQorString*>(1);
    double value = 7;
    for (LONG bad : {-1L, 3L, 1000L}) {
        EXPECT_EQ(tests->RunTest(bad), E_INVALIDARG) << bad;
        EXPECT_EQ(tests->GetTestName(bad, &name), E_INVALIDARG) << bad;
        EXPECT_EQ(name, nullptr);
        EXPECT_EQ(tests->GetTestValue(bad, &value), E_INVALIDARG) << bad;
    }
    EXPECT_EQ(value, 7);
    EXPECT_EQ(tests->GetTestName(0, nullptr), E_POINTER);
    EXPECT_EQ(tests->GetTestValue(0, nullptr), E_POINTER);
    EXPECT_EQ(tests->GetResult(nullptr, nullptr), E_POINTER);
    EXPECT_EQ(tests->GetOwners(nullptr), E_POINTER);
    EXPECT_EQ(tests->runs, 0) << "nothing ran";

    IUnknown* face = nullptr;
    EXPECT_EQ(tests->QueryInterface(__uuidof(IUnitTest), (void**)&face), S_OK);
    face->Release();
    EXPECT_EQ(tests->QueryInterface(__uuidof(IUnitTestRegistry), (void**)&face), E_NOINTERFACE);
    EXPECT_EQ(face, nullptr);
}

// Whatever leaves a test fails it with a text; none of it crosses the interface or reads as a pass.
TEST_F(UnitTestBaseTest, AnyExceptionIsAFailureWithItsText) {
    tests->RegisterTests();
    struct Case {
        std::function<void()> thrower;
        const wchar_t* message;
    } cases[] = {
        {[] { throw std::runtime_error("boom"); }, L"Unexpected exception: boom"},
        {[] { QorRational(1, 0); }, L"Unexpected exception: bad rational: zero denominator"},
        {[] { throw XQor(E_FAIL, Qor::String(L"the host broke")); }, L"Error: the host broke"},
        {[] { throw std::bad_alloc(); }, L"Out of memory"},
        {[] { throw 42; }, L"Unexpected exception"},
    };
    for (const Case& c : cases) {
        tests->thrower = c.thrower;
        EXPECT_EQ(tests->RunTest(2), S_OK);
        Result r = ResultOf(tests);
        EXPECT_FALSE(r.passed) << c.message;
        EXPECT_EQ(r.message, c.message);
    }
    EXPECT_EQ(tests->tornDown, 0);
}

// The enumerator part's own owner, replaced by the module's test object.
class EnumeratorPart : public ETB {
public:
    void AddTests() override {}
    void Configure() override {}
};

TEST(TestObjects, Owners) {
    auto* part = new EnumeratorPart;
    part->AddRef();
    IQorString* owners = nullptr;
    part->GetOwners(&owners);
    EXPECT_EQ(Take(owners), L"enumerators@qor.example");
    part->Release();

    auto* module = new Tirova_UnitTests;
    module->AddRef();
    module->GetOwners(&owners);
    EXPECT_EQ(Take(owners), L"selftest@tirova.example");
    module->Release();
}

} // namespace
