// The module's test set through the host's unit-test registry: its eight tests pass against the stand-in host's
// faithful event enumerators, and each faulty variant of them fails the test that checks its rule, at that
// check, with its message.
#include <gtest/gtest.h>

#include <string>

#include "host/host_accessors.h"
#include "platform/velmora/host_test_objects.h"
#include "selftest/next_checks.h"
#include "selftest/tirova_unit_tests.h"
#include "velmora_test.h"

namespace {

std::wstring Take(IQorString* s) {
    Qor::String text;
    text.Attach(s);
    return text.wstr();
}

const wchar_t* const kNames[] = {
    L"Tirova_UnitTests::EventEnumBounceTest",
    L"Tirova_UnitTests::EventEnumBounceTest2",
    L"Tirova_UnitTests::EventEnumTestNextOffline",
    L"Tirova_UnitTests::EventEnumTestNextOnline",
    L"Tirova_UnitTests::EventEnumOnlineOfflineComparison",
    L"Tirova_UnitTests::test_setsourcesOblenda",
    L"Tirova_UnitTests::test_edgecases",
    L"Tirova_UnitTests::test_basic",
};
enum TestIndex { Bounce, Bounce2, NextOffline, NextOnline, OnlineOffline, SetSources, EdgeCases, Basic };

// The module's test object as the registration entry point hands it to the host's registry.
class SelfTestSet : public VelmoraTestBase {
protected:
    void SetUp() override {
        VelmoraTestBase::SetUp();
        auto* object = new Tirova_UnitTests;
        object->SetBounceSeed(12345);
        IUnitTestRegistry* registry = GetUnitTestRegistry();
        ASSERT_NE(registry, nullptr);
        object->AddRef();
        registry->Register(object);
        object->Release();
        ASSERT_EQ(VelmoraTest::RegisteredUnitTests().size(), 1u);
        tests = VelmoraTest::RegisteredUnitTests()[0];
        ASSERT_EQ(tests->RegisterTests(), S_OK);
    }
    void TearDown() override { VelmoraTest::SetEnumeratorFault(""); }

    struct Outcome {
        bool passed;
        std::wstring message;
    };
    Outcome Run(LONG index) {
        EXPECT_EQ(tests->RunTest(index), S_OK);
        VARIANT_BOOL passed = VARIANT_FALSE;
        IQorString* message = nullptr;
        tests->GetResult(&passed, &message);
        return {passed == VARIANT_TRUE, Take(message)};
    }

    IUnitTest* tests = nullptr; // held by the registry
};

TEST_F(SelfTestSet, EightNamedTestsInOrder) {
    LONG count = 0;
    ASSERT_EQ(tests->GetTestCount(&count), S_OK);
    ASSERT_EQ(count, 8);
    for (LONG i = 0; i < count; ++i) {
        IQorString* name = nullptr;
        tests->GetTestName(i, &name);
        EXPECT_EQ(Take(name), kNames[i]);
        double value = 0;
        tests->GetTestValue(i, &value);
        EXPECT_EQ(value, 60.0);
    }
    IQorString* owners = nullptr;
    tests->GetOwners(&owners);
    EXPECT_EQ(Take(owners), L"selftest@tirova.example");
}

TEST_F(SelfTestSet, AllPassAgainstTheFaithfulEnumerators) {
    for (LONG i = 0; i < 8; ++i) {
        Outcome outcome = Run(i);
        EXPECT_TRUE(outcome.passed) << kNames[i] << ": " << std::string(outcome.message.begin(), outcome.message.end());
        EXPECT_EQ(outcome.message, L"");
    }
}

// Every faulty variant of the host, the test that checks the rule it breaks, and that test's failure text.
TEST_F(SelfTestSet, EachFaultyEnumeratorFailsAtItsCheck) {
    struct Case {
        const char* fault;
        TestIndex test;
        const wchar_t* failure;
    } cases[] = {
        {"false-before-end", NextOffline,
         L"TestStandardRoutines.cpp, Line 124 [nut==kRecordEndOffset || hr==S_OK], [Bad HResult from Next.]"},
        {"false-before-end", NextOnline,
         L"TestStandardRoutines.cpp, Line 197 [hr==S_OK || nut==kRecordEndOffset], [S_FALSE and kRecordEndOffset "
         L"must go together.]"},
        {"short-buffer", NextOffline,
         L"TestStandardRoutines.cpp, Line 126 [nRetd == numbufelems || nut == endTick || nut == kRecordEndOffset], "
         L"[nRetd and nextUnexaminedTick inconsistent in Next.]"},
        {"past-end-tick", NextOffline,
         L"TestStandardRoutines.cpp, Line 125 [nut<=endTick || nut==kRecordEndOffset], [Bad nextUnexaminedTick "
         L"from Next.]"},
        {"stuck-at-last-tick", NextOffline,
         L"TestStandardRoutines.cpp, Line 140 [preventinfiniteloop<4], [Enumerator isn't returning "
         L"kRecordEndOffset at end of record]"},
        {"false-at-last-tick", NextOffline,
         L"TestStandardRoutines.cpp, Line 137 [nut==kRecordEndOffset || hr==S_OK], [Bad HResult from Next.]"},
        {"ok-at-end", NextOffline,
         L"TestStandardRoutines.cpp, Line 145 [hr == S_FALSE], [Enumerators should return S_FALSE when out of data "
         L"and not filling.]"},
        {"stalls", NextOffline,
         L"TestStandardRoutines.cpp, Line 141 [calls<=numsamples+4], [Enumerator makes no progress towards the end "
         L"of the record.]"},
        {"failing-next", NextOffline,
         L"TestStandardRoutines.cpp, Line 123 [hr==S_OK || hr==S_FALSE], [Bad HResult from Next.]"},
        {"failing-next", EdgeCases, L"test_Document.cpp, Line 92 [edg.GetRecordData<QorEventBase>(0,vec)]"},
        {"online-beyond-data", NextOnline,
         L"TestStandardRoutines.cpp, Line 198 [nut==kRecordEndOffset || nut <= itot], [NextUnusedTick returned by "
         L"Next is bad.]"},
        {"online-loses-tail", OnlineOffline,
         L"TestStandardRoutinescpp.h, Line 336 [ndx==vec.size()], [Offline found 42 events, but online found 41 "
         L"events!]"},
        {"online-value-off", OnlineOffline,
         L"TestStandardRoutinescpp.h, Line 323 [EventHelper::same(buf[i],vec[ndx+i])], [Event #0 differs between "
         L"online and offline ([157.079, 1.5015] vs [157.079, 1.5]).]"},
        {"restart-tick-off", Bounce,
         L"TestStandardRoutinescpp.h, Line 192 [tp1 == tp2], [Bounce gave different result! Peak was at 8325, but "
         L"bouncing put it at 8326.]"},
        {"restart-tick-off", Bounce2,
         L"TestStandardRoutinescpp.h, Line 192 [tp1 == tp2], [Bounce gave different result! Peak was at 8325, but "
         L"bouncing put it at 8326.]"},
        {"restart-offset-off", Bounce, L"TestStandardRoutinescpp.h, Line 194 [fabs( to1 - to2 ) < 0.01]"},
        {"position-off", SetSources,
         L"TestStandardRoutinescpp.h, Line 808 [posok], [Incorrect position after SetSources (17000 instead of "
         L"16999 in record with 17000 ticks).]"},
        {"last-max-finite", EdgeCases,
         L"test_Document.cpp, Line 101 [!Trazel::isFinite(vec[2].mValue)], [Third max should be NaN!]"},
        {"offset-mirrored", EdgeCases, L"test_Document.cpp, Line 102 [fabs(vec[2].mPosition.mTickOffset + 0.5)<0.001]"},
        {"unconfirmed-peak", Basic, L"test_Document.cpp, Line 135 [mmax==vsize]"},
        {"rejects-events", Bounce,
         L"TestStandardRoutinescpp.h, Line 120 [edg.CreateEnum(config.mEnumID, "
         L"config.mArithString)]"},
        {"rejects-events", Basic,
         L"test_Document.cpp, Line 127 "
         L"[edg.CreateEnum(CompositeCalcEnumTypeId::GetId(),_T(\"PeakCyc(ch1,1,0,300)\"),sourcechans)]"},
        {"no-calculation-service", NextOffline,
         L"TestDataAdder.cpp, Line 95 [calcFactory], [The host has no composite-calculation service.]"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(VelmoraTest::SetEnumeratorFault(c.fault)) << c.fault;
        Outcome outcome = Run(c.test);
        EXPECT_FALSE(outcome.passed) << c.fault;
        EXPECT_EQ(outcome.message, c.failure) << c.fault << " in " << c.test;
    }
    // Every variant is in the table.
    for (const auto& f : VelmoraTest::EnumeratorFaults()) {
        bool listed = false;
        for (const Case& c : cases)
            listed = listed || f.name == c.fault;
        EXPECT_TRUE(listed) << f.name;
    }
    EXPECT_FALSE(VelmoraTest::SetEnumeratorFault("no-such-fault"));
}

// A failing bounce names the ticks involved; the same seed replays the same bounces.
TEST_F(SelfTestSet, TheBounceSeedReplaysARun) {
    VelmoraTest::SetEnumeratorFault("restart-tick-off");
    Outcome first = Run(Bounce);
    Outcome again = Run(Bounce);
    EXPECT_FALSE(first.passed);
    EXPECT_EQ(first.message, again.message);
}

// Mended: a check that gets no enumerator fails with a text instead of calling through null, and a set-up too
// short for the checks fails at once.
TEST_F(SelfTestSet, ChecksWithoutAnEnumeratorOrWithTooFewTicksFail) {
    struct Case {
        const char* what;
        void (*check)(const EnumTestSetup&, LONG);
        EnumTestSetup config;
        const wchar_t* failure;
    } cases[] = {
        {"unknown enumerator type, offline", &TestNextOffline, EnumTestSetup(1000, L"t", L"PeakCyc(ch1,1)"),
         L"TestStandardRoutines.cpp, Line 118 [pEnum], [No enumerator could be opened for the expression.]"},
        {"unknown enumerator type, online", &TestNextOnline, EnumTestSetup(1000, L"t", L"PeakCyc(ch1,1)"),
         L"TestStandardRoutines.cpp, Line 185 [pEnum], [No enumerator could be opened for the expression.]"},
        {"200 ticks, offline", &TestNextOffline, EnumTestSetup(200, L"t", L"PeakCyc(ch1,1)"),
         L"TestStandardRoutines.cpp, Line 84 [numsamples>200]"},
        {"150 ticks, online", &TestNextOnline, EnumTestSetup(150, L"t", L"PeakCyc(ch1,1)"),
         L"TestStandardRoutines.cpp, Line 160 [numsamples>200]"},
    };
    cases[0].config.mEnumID = 0x8000FFFF;
    cases[1].config.mEnumID = 0x8000FFFF;
    for (const Case& c : cases) {
        std::wstring failure;
        try {
            c.check(c.config, LONG(sizeof(QorEventBase)));
        } catch (const UnitTestException& e) {
            failure = e.mText.wstr();
        }
        EXPECT_EQ(failure, c.failure) << c.what;
    }
}

} // namespace
