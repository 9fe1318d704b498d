// The bounce test, the online/offline comparison and the SetSources test.
#include "selftest/round_trip_tests.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <boost/bind/bind.hpp>

#include "base/string_stream.h"
#include "selftest/data_adder.h"
#include "selftest/event_enum_getter.h"
#include "selftest/test_data_object.h"
#include "selftest/unit_test_base.h"

namespace {

const char kFile[] = "TestStandardRoutinescpp.h";

typedef QorEventBase TBufType;

void CheckEnumerator(bool present, int line) {
    CheckThat(present, kFile, line, "pEnum", L"No enumerator could be opened for the expression.");
}

template <class... Parts> Qor::String Text(const Parts&... parts) {
    Qor::Automation::ClassicOStringStream text;
    (text << ... << parts);
    return text.str();
}

} // namespace

int32_t DefaultBounceSeed() {
    if (const char* given = std::getenv("TIROVA_BOUNCE_SEED")) {
        char* end = nullptr;
        const long long value = std::strtoll(given, &end, 10);
        if (end != given && *end == '\0')
            return int32_t(uint32_t(uint64_t(value)));
    }
    return int32_t(uint32_t(uint64_t(std::time(nullptr))));
}

LONG BounceStart(Ran1State& random, bool first, LONG previousTick, LONG tick, float offset) {
    const LONG lo = first ? 0 : previousTick + 1;
    const LONG hi = offset < 0 ? tick - 1 : tick;
    if (lo < hi)
        return lo + RandomPick(random, hi - lo + 1);
    return hi;
}

void EventEnumBounceTest(const EnumTestSetup& config, bool once, int32_t seed) {
    const LONG records = config.mRecords;
    const LONG numsamples = config.mTicks;
    Ran1State random;
    // idum = -|t|, kept inside the generator's range.
    random.idum = int32_t(-std::min<int64_t>(std::llabs(int64_t(seed)), 2147483646));
    random.iy = 0;

    TestDataObjectPtr data;
    ComHolder<FormulaDataAdder> adder(NewWithReference<FormulaDataAdder>(data.get()));
    for (LONG r = 0; r < records; ++r) {
        adder->SetFormulas(config.mExpressions, numsamples, config.mSampleRates);
        adder->StartRecord(0.0);
        adder->AddTicks(numsamples);
        adder->EndRecord();
    }
    PostSetupTexts(config.mSetupTexts, data.get());

    std::vector<std::vector<TBufType>> results(size_t(std::max<LONG>(records, 0)));
    {
        ExtLib::EventEnumDataGetter edg(data.get(), 1);
        CheckThat(edg.CreateEnum(config.mEnumID, config.mArithString), kFile, 120,
                  "edg.CreateEnum(config.mEnumID, config.mArithString)");
        for (LONG i = 0; i < records; ++i) {
            CheckThat(edg.GetRecordData<TBufType>(i, results[size_t(i)]), kFile, 123,
                      "edg.GetRecordData<TBufType>(i,results[i])");
            const size_t nn = results[size_t(i)].size();
            CheckThat(nn > 0, kFile, 125, "nn>0");
        }
    }

    ExtLib::EventEnumDataGetter edg(data.get(), 1);
    if (once)
        edg.CreateEnum(config.mEnumID, config.mArithString);
    for (int bounce = 0; bounce < 50 && records > 0; ++bounce) {
        const LONG r = RandomPick(random, records);
        const std::vector<TBufType>& events = results[size_t(r)];
        const LONG n = LONG(events.size());
        if (n == 0)
            continue;
        LONG k = RandomPick(random, n);
        const TBufType& event = events[size_t(k)];
        LONG start = BounceStart(random, k == 0, k > 0 ? events[size_t(k - 1)].mPosition.mTickPosition : 0,
                                 event.mPosition.mTickPosition, event.mPosition.mTickOffset);
        if (config.mFilling) {
            start = ConvertStartTick(start, r, data.get());
            while (k > 0 && events[size_t(k - 1)].mPosition.mTickPosition > start)
                --k;
        }
        if (!once) {
            if (!edg.active) {
                if (edg.enumerator)
                    edg.enumerator->Release();
                edg.enumerator = nullptr;
                edg.references.clear();
            }
            edg.CreateEnum(config.mEnumID, config.mArithString);
        }
        edg.BeginEnumeration(start, r, edg.RecordEndTime(r));
        TBufType buffer[10] = {};
        DWORD returned = 0;
        {
            ComHolder<IEventEnumEx> pEnum;
            edg.GetEnumeratorEx(pEnum.put());
            CheckEnumerator(bool(pEnum), 165);
            LONG nut = 0;
            pEnum->Next(DWORD(sizeof buffer), kRecordEndOffset, buffer, &returned, &nut);
        }
        const DWORD got = std::min<DWORD>(returned, 10);
        CheckThat(got > 0, kFile, 170, "n>0");
        if (edg.active)
            edg.Stop();
        const TBufType& expected = events[size_t(k)];
        const LONG tp1 = expected.mPosition.mTickPosition;
        const LONG tp2 = buffer[0].mPosition.mTickPosition;
        if (tp1 != tp2)
            CheckThat(
                false, kFile, 192, "tp1 == tp2",
                Text(L"Bounce gave different result! Peak was at ", tp1, L", but bouncing put it at ", tp2, L"."));
        const float to1 = expected.mPosition.mTickOffset;
        const float to2 = buffer[0].mPosition.mTickOffset;
        CheckThat(std::fabs(to1 - to2) < 0.01f, kFile, 194, "fabs( to1 - to2 ) < 0.01");
    }
}

namespace {

// The items of one Next against the reference list from ndx on.
void CompareItems(const std::vector<TBufType>& vec, const TBufType* buffer, DWORD count, size_t ndx, int sizeLine,
                  int sameLine) {
    for (DWORD i = 0; i < count; ++i) {
        CheckThat(vec.size() > ndx + i, kFile, sizeLine, "vec.size() > ndx+i");
        const Qor::String message =
            Text(L"Event #", ndx + i, L" differs between online and offline (", EventHelper::ToText(buffer[i]), L" vs ",
                 EventHelper::ToText(vec[ndx + i]), L").");
        CheckThat(EventHelper::same(buffer[i], vec[ndx + i]), kFile, sameLine, "EventHelper::same(buf[i],vec[ndx+i])",
                  message);
    }
}

} // namespace

void EventEnumOnlineOfflineComparison(const EnumTestSetup& config) {
    const LONG numsamples = config.mTicks;
    std::vector<TBufType> vec;
    {
        TestDataObjectPtr data;
        ComHolder<FormulaDataAdder> adder(NewWithReference<FormulaDataAdder>(data.get()));
        adder->AddRecord(config.mExpressions, numsamples, config.mSampleRates, 0.0);
        PostSetupTexts(config.mSetupTexts, data.get());
        ExtLib::EventEnumDataGetter edg(data.get(), 1);
        CheckThat(edg.CreateEnum(config.mEnumID, config.mArithString), kFile, 246,
                  "edg.CreateEnum(config.mEnumID, config.mArithString)");
        CheckThat(edg.GetRecordData<TBufType>(0, vec), kFile, 247, "edg.GetRecordData<TBufType>(0,vec)");
        CheckThat(vec.size() > 0, kFile, 248, "vec.size()>0",
                  L"OnlineOffline Comparison needs some events to work with.");
    }

    constexpr DWORD kItems = 20;
    TBufType buf[kItems] = {};
    DWORD count = 0;
    LONG nut = 0;
    HRESULT hr = S_OK;
    stdtests::tEndOfRecordCallback<TBufType, EventHelper> callback{buf, &count, &nut, &hr, DWORD(sizeof buf), nullptr};
    TestDataObjectPtr data;
    ComHolder<FormulaDataAdder> adder(NewWithReference<FormulaDataAdder>(data.get()));
    PostSetupTexts(config.mSetupTexts, data.get());
    // The getter calls the test's own callback object, which learns the enumerator only below.
    ExtLib::EventEnumDataGetter edg(
        data.get(), boost::bind(&stdtests::tEndOfRecordCallback<TBufType, EventHelper>::operator(), &callback), 0);
    adder->BeginRecord(config.mExpressions, numsamples, config.mSampleRates, 0.0);
    adder->AddTicks(10);
    LONG added = 10;
    edg.CreateEnum(config.mEnumID, config.mArithString);
    edg.BeginEnumeration(0, 0, edg.RecordEndTime(0));
    ComHolder<IEventEnumEx> pEnum;
    edg.GetEnumeratorEx(pEnum.put());
    CheckEnumerator(bool(pEnum), 280);
    callback.mEnum = pEnum.get();

    size_t ndx = 0;
    bool done = false;
    LONG calls = 0;
    while (added < numsamples || !done) {
        hr = pEnum->Next(DWORD(sizeof buf), kRecordEndOffset, buf, &count, &nut);
        if (added >= numsamples && !done) {
            CompareItems(vec, buf, std::min(count, kItems), ndx, 296, 300);
            ndx += std::min(count, kItems);
            // The end of the record reaches the getter, whose callback runs Next once more.
            adder->EndRecord();
            done = true;
        }
        CheckThat(hr == S_OK || nut == kRecordEndOffset, kFile, 310, "hr==S_OK || nut==kRecordEndOffset");
        if (count < kItems && !done) {
            adder->AddTicks(10);
            added += 10;
        }
        CompareItems(vec, buf, std::min(count, kItems), ndx, 319, 323);
        ndx += std::min(count, kItems);
        CheckThat(++calls <= 2 * numsamples, kFile, 330, "calls<=2*numsamples",
                  L"Enumerator keeps handing out items from a finite record.");
    }
    CheckThat(ndx == vec.size(), kFile, 336, "ndx==vec.size()",
              Text(L"Offline found ", vec.size(), L" events, but online found ", ndx, L" events!"));
}

void TestSetSources(const EnumTestSetup& config) {
    if (config.mFilling)
        return;
    const LONG ticks = 17000;
    const LONG ticknum = ticks - 1;
    TestDataObjectPtr data;
    ComHolder<FormulaDataAdder> adder(NewWithReference<FormulaDataAdder>(data.get()));
    adder->AddRecord(config.mExpressions, ticks, config.mSampleRates, 0.0);
    PostSetupTexts(config.mSetupTexts, data.get());
    std::vector<TBufType> vec;
    ExtLib::EventEnumDataGetter edg1(data.get(), 1);
    CheckThat(edg1.CreateEnum(config.mEnumID, config.mArithString), kFile, 791,
              "edg1.CreateEnum(config.mEnumID, config.mArithString)");
    CheckThat(edg1.GetRecordData<TBufType>(0, vec), kFile, 792, "edg1.GetRecordData<TBufType>(0,vec)");
    ExtLib::EventEnumDataGetter edg2(data.get(), 1);
    CheckThat(edg2.CreateEnum(config.mEnumID, config.mArithString), kFile, 795,
              "edg2.CreateEnum(config.mEnumID, config.mArithString)");
    CheckThat(edg2.SetSources(TickPosition(0, ticknum)), kFile, 798, "edg2.SetSources(TickPosition(0,ticknum))");
    LONG position = -1;
    {
        ComHolder<IEventEnumEx> pEnum;
        edg2.GetEnumeratorEx(pEnum.put());
        CheckEnumerator(bool(pEnum), 800);
        pEnum->GetPosition(&position);
    }
    const bool posok = position == ticknum;
    CheckThat(posok, kFile, 808, "posok",
              Text(L"Incorrect position after SetSources (", position, L" instead of ", ticknum, L" in record with ",
                   ticks, L" ticks)."));
    edg2.Stop();
}
