// Tirova_UnitTests and its two tests on hand-made data.
#include "selftest/tirova_unit_tests.h"

#include <cmath>
#include <utility>
#include <vector>

#include <boost/bind/bind.hpp>

#include "host/host_accessors.h"
#include "selftest/data_adder.h"
#include "selftest/event_enum_getter.h"
#include "selftest/next_checks.h"
#include "selftest/round_trip_tests.h"
#include "selftest/test_data_object.h"

namespace {

const char kFile[] = "test_Document.cpp";

// The first channel, neither of its flags set.
const std::vector<std::pair<int32_t, int32_t>> kFirstChannel{{0, 0}};

} // namespace

ETB::ETB() = default;

ETB::~ETB() = default;

void ETB::SetOwners() { SetOwner(L"enumerators", false); }

Tirova_UnitTests::Tirova_UnitTests() = default;

void Tirova_UnitTests::SetOwners() { SetOwner(L"selftest", true); }

void Tirova_UnitTests::Configure() {
    mConfig = EnumTestSetup(26123, L"1.5*sin(10*t)", L"EventMax(ch1,PeakCyc(ch1,1,0,300))");
    mItemSize = LONG(sizeof(QorEventBase));
}

void Tirova_UnitTests::AddTests() {
    using Self = Tirova_UnitTests;
    const std::pair<void (Self::*)(), const wchar_t*> tests[] = {
        {&Self::EventEnumBounceTest, L"Tirova_UnitTests::EventEnumBounceTest"},
        {&Self::EventEnumBounceTest2, L"Tirova_UnitTests::EventEnumBounceTest2"},
        {&Self::EventEnumTestNextOffline, L"Tirova_UnitTests::EventEnumTestNextOffline"},
        {&Self::EventEnumTestNextOnline, L"Tirova_UnitTests::EventEnumTestNextOnline"},
        {&Self::EventEnumOnlineOfflineComparison, L"Tirova_UnitTests::EventEnumOnlineOfflineComparison"},
        {&Self::test_setsourcesOblenda, L"Tirova_UnitTests::test_setsourcesOblenda"},
        {&Self::test_edgecases, L"Tirova_UnitTests::test_edgecases"},
        {&Self::test_basic, L"Tirova_UnitTests::test_basic"},
    };
    for (const auto& [test, name] : tests)
        AddTest(boost::bind(test, this), Qor::String(name), 60.0);
}

int32_t Tirova_UnitTests::BounceSeed() const { return mBounceSeed ? *mBounceSeed : DefaultBounceSeed(); }

void Tirova_UnitTests::EventEnumBounceTest() { ::EventEnumBounceTest(mConfig, false, BounceSeed()); }

void Tirova_UnitTests::EventEnumBounceTest2() { ::EventEnumBounceTest(mConfig, true, BounceSeed()); }

void Tirova_UnitTests::EventEnumTestNextOffline() { TestNextOffline(mConfig, mItemSize); }

void Tirova_UnitTests::EventEnumTestNextOnline() { TestNextOnline(mConfig, mItemSize); }

void Tirova_UnitTests::EventEnumOnlineOfflineComparison() { ::EventEnumOnlineOfflineComparison(mConfig); }

void Tirova_UnitTests::test_setsourcesOblenda() {
    TestSetSources(EnumTestSetup(26123, L"1.5*sin(10*t)", L"EventMax(ch1,PeakCyc(ch1,1.0,0,300))"));
}

void Tirova_UnitTests::test_edgecases() {
    TestDataObjectPtr data;
    ComHolder<VectorDataAdder> adder(NewWithReference<VectorDataAdder>(data.get()));
    std::vector<float> channel(11, 0.0f);
    channel[1] = 1.0f;
    channel[3] = 1.0f;
    channel[5] = 0.999f;
    channel[7] = 1.0f;
    channel[8] = 1.001f;
    adder->AddRecord({channel}, 1000.0);
    ExtLib::EventEnumDataGetter edg(data.get(), 1);
    CheckThat(
        edg.CreateEnum(CompositeCalcEnumTypeId::GetId(), L"EventMax(ch1,PeakCyc(ch1,1,0,300))", kFirstChannel), kFile,
        91, "edg.CreateEnum(CompositeCalcEnumTypeId::GetId(),_T(\"EventMax(ch1,PeakCyc(ch1,1,0,300))\"),sourcechans)");
    std::vector<QorEventBase> vec;
    CheckThat(edg.GetRecordData<QorEventBase>(0, vec), kFile, 92, "edg.GetRecordData<QorEventBase>(0,vec)");
    CheckThat(vec.size() == 3, kFile, 95, "vec.size()==3");
    CheckThat(vec[0].mPosition.mTickPosition == 1, kFile, 96, "vec[0].mPosition.mTickPosition == 1");
    CheckThat(vec[0].mValue == 1.0, kFile, 97, "vec[0].mValue == 1.0");
    CheckThat(vec[1].mPosition.mTickPosition == 3, kFile, 98, "vec[1].mPosition.mTickPosition == 3");
    CheckThat(vec[1].mValue == 1.0, kFile, 99, "vec[1].mValue == 1.0");
    CheckThat(vec[2].mPosition.mTickPosition == 8, kFile, 100, "vec[2].mPosition.mTickPosition == 8");
    CheckThat(!Trazel::isFinite(vec[2].mValue), kFile, 101, "!Trazel::isFinite(vec[2].mValue)",
              L"Third max should be NaN!");
    CheckThat(std::fabs(vec[2].mPosition.mTickOffset + 0.5) < 0.001, kFile, 102,
              "fabs(vec[2].mPosition.mTickOffset + 0.5)<0.001");
}

void Tirova_UnitTests::test_basic() {
    TestDataObjectPtr data;
    ComHolder<FormulaDataAdder> adder(NewWithReference<FormulaDataAdder>(data.get()));
    adder->AddRecord({L"10*sin(10*t)"}, 10240, 1000.0, 0.0);
    ExtLib::EventEnumDataGetter edg(data.get(), 1);
    CheckThat(edg.CreateEnum(CompositeCalcEnumTypeId::GetId(), L"PeakCyc(ch1,1,0,300)", kFirstChannel), kFile, 127,
              "edg.CreateEnum(CompositeCalcEnumTypeId::GetId(),_T(\"PeakCyc(ch1,1,0,300)\"),sourcechans)");
    std::vector<QorEventBase> vec;
    CheckThat(edg.GetRecordData<QorEventBase>(0, vec), kFile, 128, "edg.GetRecordData<QorEventBase>(0,vec)");
    CheckThat(vec.size() > 0, kFile, 129, "vec.size()>0");
    // The maxima of 10 sin(10 t) at 1000 ticks a second: ticks (4m + 1) * 50 * pi, the 17th left unconfirmed by
    // the end of the record.
    const size_t mmax = 16;
    const size_t vsize = vec.size();
    CheckThat(mmax == vsize, kFile, 135, "mmax==vsize");
    for (size_t m = 0; m < mmax; ++m) {
        const double peak = double(4 * m + 1) * 50.0 * 3.141592654;
        const LONG n = LONG(peak >= 0 ? peak + 0.5 : peak - 0.5);
        CheckThat(vec[m].mPosition.mTickPosition == n, kFile, 139, "vec[m].mPosition.mTickPosition == n");
    }
}
