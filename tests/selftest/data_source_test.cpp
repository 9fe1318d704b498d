// The synthetic data sources: rationals, the vector float enumerator, and the data adders against a data sink
// that records what it is told (and against the stand-in host's own recording path).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "platform/velmora/host_test_objects.h"
#include "selftest/com_holder.h"
#include "selftest/data_adder.h"
#include "selftest/qor_rational.h"
#include "selftest/test_data_object.h"
#include "selftest/unit_test_base.h"
#include "selftest/vector_float_ex.h"
#include "velmora_test.h"

namespace {

// The failure text a check throws, or "" when it does not throw.
template <class F> std::wstring FailureOf(F&& f) {
    try {
        f();
    } catch (const UnitTestException& e) {
        return e.mText.wstr();
    }
    return L"";
}

TEST(QorRational, LowestTermsWithAPositiveDenominator) {
    struct Case {
        LONGLONG num, den, wantNum, wantDen;
    } cases[] = {{10, -4, -5, 2}, {0, 7, 0, 1},       {0, -3, 0, 1},      {-6, -4, 3, 2},
                 {7, 1, 7, 1},    {1, 1000, 1, 1000}, {-1000, 500, -2, 1}};
    for (const Case& c : cases) {
        QorRational r(c.num, c.den);
        EXPECT_EQ(r.numerator(), c.wantNum) << c.num << "/" << c.den;
        EXPECT_EQ(r.denominator(), c.wantDen) << c.num << "/" << c.den;
    }
    try {
        QorRational(3, 0);
        FAIL() << "no exception";
    } catch (const QorRationalImp::bad_rational& e) {
        EXPECT_STREQ(e.what(), "bad rational: zero denominator");
    }
    EXPECT_EQ(QorRationalImp::Gcd(-12, 18), 6);
    EXPECT_EQ(QorRationalImp::Gcd(-9, 0), 9);
}

TEST(VectorFloatEx, MovesWithinItsSamples) {
    auto* e = NewWithReference<VectorFloatEx>(QorRational(500, 1000), std::vector<float>{1, 2, 3, 4});
    ComHolder<IEnumFloatEx> held(e);
    struct Step {
        LONG skip;
        LONG moved;
        LONG index;
    } steps[] = {{2, 2, 2}, {-5, -2, 0}, {10, 4, 4}, {0, 0, 4}, {-1, -1, 3}};
    for (const Step& s : steps) {
        LONG moved = 99;
        EXPECT_EQ(e->Skip(s.skip, &moved), S_OK);
        EXPECT_EQ(moved, s.moved) << s.skip;
        LONG index = -1;
        e->GetIndex(&index);
        EXPECT_EQ(index, s.index) << s.skip;
    }
    float out[8] = {};
    LONG got = 0;
    EXPECT_EQ(e->HasMore(0), 1) << "the value itself";
    EXPECT_EQ(e->Next(8, out, &got), S_OK);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(out[0], 4.0f);
    EXPECT_EQ(e->HasMore(0), 0);
    EXPECT_EQ(e->Next(8, out, &got), S_FALSE) << "at the end";
    EXPECT_EQ(got, 0);

    TrazelEnumRatio ratio{};
    ASSERT_EQ(e->GetRatio(&ratio), S_OK);
    EXPECT_EQ(ratio.numerator, 1);
    EXPECT_EQ(ratio.denominator, 2);
    EXPECT_EQ(ratio.startOffset, 0.0);

    // A clone starts at the first sample, whatever the original's position.
    ComHolder<IEnumExBase> clone;
    ASSERT_EQ(e->Clone(clone.put()), S_OK);
    ComHolder<IEnumFloatEx> floats(QueryFace<IEnumFloatEx>(clone.get()));
    ASSERT_TRUE(floats);
    EXPECT_EQ(floats->Next(3, out, &got), S_OK);
    EXPECT_EQ(got, 3);
    EXPECT_EQ(out[2], 3.0f);
    EXPECT_EQ(QueryFace<ITrazelDataSource>(e), nullptr) << "IUnknown and IEnumFloatEx only";
}

// ---- A data object whose data sink records what the sources tell it -------------------------------------------

struct DeclaredChannel {
    LONG channel;
    DWORD enabled;
    VARIANT_BOOL enabledFlag;
    std::wstring units;
    TrazelRational secondsPerSample;
    TrazelRational secondsPerTick;
    DWORD format;
    ITrazelDataSource* source;
};

class RecordingSink : public ITrazelDataAccess,
                      public ITrazelDataObject,
                      public ITrazelAcquisition,
                      public ITrazelDataSink {
public:
    // IUnknown: owned by the test.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid == __uuidof(ITrazelDataAccess) || iid == __uuidof(IUnknown))
            *out = static_cast<ITrazelDataAccess*>(this);
        else if (iid == __uuidof(ITrazelDataObject))
            *out = static_cast<ITrazelDataObject*>(this);
        else if (iid == __uuidof(ITrazelAcquisition) && withAcquisition)
            *out = static_cast<ITrazelAcquisition*>(this);
        else if (iid == __uuidof(ITrazelDataSink))
            *out = static_cast<ITrazelDataSink*>(this);
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    // ITrazelDataAccess: the sample counts of the records; the rest is not used by the sources.
    HRESULT OpenReader(DWORD, LONG, LONG, LONG, LONG, LONG, ITrazelReader**) override { return E_NOTIMPL; }
    HRESULT GetChannelReader(DWORD, LONG, LONG, IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetRecordEnd(DWORD, LONG, double*) override { return E_NOTIMPL; }
    HRESULT AdjustEnd(DWORD, LONG, LONG, double*) override { return E_NOTIMPL; }
    HRESULT GetSampleCount(DWORD, LONG record, LONG* count) override {
        if (record < 0 || size_t(record) >= ticks.size())
            return S_FALSE;
        *count = ticks[size_t(record)];
        return S_OK;
    }
    HRESULT HasData(DWORD, LONG, LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetUnitsText(DWORD, LONG, LONG, IQorString**) override { return E_NOTIMPL; }
    // ITrazelDataObject: the record count.
    HRESULT GetDataEnd(DWORD, LONG*) override { return E_NOTIMPL; }
    HRESULT GetRecordCount(DWORD, LONG* count) override {
        *count = LONG(ticks.size());
        return S_OK;
    }
    HRESULT GetRecordOfPosition(const TrazelPosition*, LONG*) override { return E_NOTIMPL; }
    HRESULT GetSampleInterval(LONG, double*) override { return E_NOTIMPL; }
    HRESULT GetChannelTitle(DWORD, LONG, DWORD, IQorString**) override { return E_NOTIMPL; }
    HRESULT GetChildDataList(ITrazelChildDataList**) override { return E_NOTIMPL; }
    HRESULT ToHostPosition(const TrazelPosition*, TrazelCommentPos*) override { return E_NOTIMPL; }
    HRESULT FromHostPosition(TrazelCommentPos, TrazelPosition*) override { return E_NOTIMPL; }
    HRESULT GetDataSpan(DWORD, TrazelPosition*, TrazelPosition*) override { return E_NOTIMPL; }

    // ITrazelDataSink
    HRESULT CanSample(IQorString** reason, VARIANT_BOOL* can) override {
        *reason = nullptr;
        *can = canSample ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT Prepare(DWORD) override { return S_OK; }
    HRESULT StartRecord(DWORD, ITrazelDataSource* source, double secondsPerTick, TrazelStartTime start, DWORD, DWORD,
                        DWORD option, VARIANT_BOOL flag) override {
        started.push_back({source, secondsPerTick, start, option, flag});
        ticks.push_back(0);
        // The first channel's samples, as the host pulls them.
        firstChannel.Reset();
        source->GetChannelEnumerator(0, 0, firstChannel.put());
        return S_OK;
    }
    HRESULT AddTicks(LONG count) override {
        added.push_back(count);
        if (ticks.size() == 1 || !ignoreLaterRecords)
            ticks.back() += count;
        if (firstChannel && count > 0) {
            std::vector<float> block(static_cast<size_t>(count));
            LONG got = 0;
            firstChannel->Next(count, block.data(), &got);
            samples.insert(samples.end(), block.begin(), block.begin() + got);
        }
        return S_OK;
    }
    HRESULT Stop(DWORD, DWORD* result) override {
        *result = 0;
        ++stops;
        return S_OK;
    }
    HRESULT Finish(VARIANT_BOOL) override {
        ++finishes;
        return S_OK;
    }
    HRESULT DeclareChannel(LONG channel, DWORD enabled, VARIANT_BOOL flag, IUnknown* unit, TrazelRational perSample,
                           const TrazelRational* perTick, DWORD format, ITrazelDataSource* source) override {
        std::wstring units;
        ComHolder<IUnitName> name(QueryFace<IUnitName>(unit));
        IQorString* text = nullptr;
        if (name && SUCCEEDED(name->GetText(&text))) {
            Qor::String t;
            t.Attach(text);
            units = t.wstr();
        }
        declared.push_back({channel, enabled, flag, units, perSample, *perTick, format, source});
        return S_OK;
    }

    struct Started {
        ITrazelDataSource* source;
        double secondsPerTick;
        TrazelStartTime start;
        DWORD option;
        VARIANT_BOOL flag;
    };
    bool withAcquisition = true;
    bool canSample = true;
    bool ignoreLaterRecords = false; // a host that adds nothing to records after the first
    std::vector<DeclaredChannel> declared;
    std::vector<Started> started;
    std::vector<LONG> added;
    std::vector<LONG> ticks; // per record
    std::vector<float> samples;
    ComHolder<IEnumFloatEx> firstChannel;
    int stops = 0;
    int finishes = 0;
};

class DataAdders : public VelmoraTestBase {};

// A call that must fail a check, and the failure text.
struct FailureCase {
    const char* what;
    std::function<void()> run;
    const wchar_t* failure;
};
void ExpectFailures(
    const std::vector<FailureCase>& cases, const std::function<void()>& before = [] {}) {
    for (const FailureCase& c : cases) {
        before();
        EXPECT_EQ(FailureOf(c.run), c.failure) << c.what;
    }
}

TEST_F(DataAdders, NoFormulasGiveOneConstantChannel) {
    RecordingSink sink;
    ComHolder<FormulaDataAdder> adder(NewWithReference<FormulaDataAdder>(&sink));
    adder->SetFormulas({}, 500, {});
    adder->StartRecord(5.0);
    ASSERT_EQ(sink.declared.size(), 1u);
    const DeclaredChannel& d = sink.declared[0];
    EXPECT_EQ(d.channel, 0);
    EXPECT_EQ(d.enabled, 1u) << "channel 0 is enabled when none was chosen";
    EXPECT_EQ(d.enabledFlag, VARIANT_TRUE);
    EXPECT_EQ(d.units, L"V");
    EXPECT_EQ(d.secondsPerSample.numerator, 1);
    EXPECT_EQ(d.secondsPerSample.denominator, 1000);
    EXPECT_EQ(d.secondsPerTick.denominator, 1000);
    EXPECT_EQ(d.format, 0x80020003u);
    EXPECT_EQ(d.source, static_cast<ITrazelDataSource*>(adder.get()));
    ASSERT_EQ(sink.started.size(), 1u);
    EXPECT_EQ(sink.started[0].secondsPerTick, 0.001);
    EXPECT_EQ(sink.started[0].start.seconds, 5.0);
    EXPECT_EQ(sink.started[0].start.extra, 0.0);
    EXPECT_EQ(sink.started[0].option, 0u);
    EXPECT_EQ(sink.started[0].flag, VARIANT_TRUE);
    adder->AddTicks(3);
    EXPECT_EQ(sink.samples, (std::vector<float>{1, 1, 1})) << "the formula \"1\", computed by the host";
    adder->EndRecord();
    EXPECT_EQ(sink.stops, 1);
    EXPECT_EQ(sink.finishes, 1);
    LONGLONG ticks = 0;
    EXPECT_EQ(adder->GetTickCount(&ticks), S_OK);
    EXPECT_EQ(ticks, 500);
    EXPECT_EQ(adder->GetTickCount(nullptr), E_POINTER);
}

TEST_F(DataAdders, UnitRangesFollowTheChannelFlags) {
    RecordingSink sink;
    ComHolder<FormulaDataAdder> adder(NewWithReference<FormulaDataAdder>(&sink));
    adder->SetChannelFlags({0x80000000u, 0x7FFFFFFFu});
    adder->SetFormulas({L"t", L"2*t", L"3*t"}, 100, {1000.0, 1000.0, 1000.0});
    adder->StartRecord(0.0);
    auto units = VelmoraTest::UnitRecordsMade();
    ASSERT_EQ(units.size(), 3u);
    const float inf = std::numeric_limits<float>::infinity();
    const float tops[] = {10.0f, inf, inf}; // bit 31 only; a channel past the flags has none
    for (size_t i = 0; i < 3; ++i) {
        const VynUnitRecord& r = units[i].record;
        EXPECT_EQ(units[i].text, L"V");
        EXPECT_EQ(r.scale, 1.0);
        EXPECT_EQ(r.offset, 0.0);
        EXPECT_EQ(r.rangeTop, tops[i]) << i;
        EXPECT_EQ(r.rangeBottom, -tops[i]) << i;
        EXPECT_EQ(r.kind, 2);
        EXPECT_EQ(r.option, 1);
        EXPECT_EQ(r.flags, 0);
    }
    EXPECT_GT(sink.started[0].start.seconds, 1.5e9) << "a start time of 0.0 means now";
    adder->EndRecord();
}

TEST_F(DataAdders, TicksStopAtTheRecordsLength) {
    RecordingSink sink;
    ComHolder<FormulaDataAdder> adder(NewWithReference<FormulaDataAdder>(&sink));
    adder->BeginRecord({L"1.5*sin(10*t)"}, 26123, 1000.0, 0.0);
    for (int i = 0; i < 263; ++i)
        adder->AddTicks(100);
    adder->EndRecord();
    ASSERT_EQ(sink.added.size(), 263u);
    EXPECT_EQ(sink.added[260], 100);
    EXPECT_EQ(sink.added[261], 23) << "what is left";
    EXPECT_EQ(sink.added[262], 0);
    EXPECT_EQ(sink.ticks[0], 26123);
    ASSERT_EQ(sink.samples.size(), 26123u);
    EXPECT_NEAR(sink.samples[157], 1.5f, 1e-4f) << "1.5 sin(10 t) at t = 0.157 s";
}

// The checks of the recording path and their failure texts.
TEST_F(DataAdders, BrokenSetUpsFailTheirChecks) {
    RecordingSink sink;
    ExpectFailures(
        {
            {"rates and formulas differ",
             [&] {
                 ComHolder<FormulaDataAdder> a(NewWithReference<FormulaDataAdder>(&sink));
                 a->SetFormulas({L"t"}, 10, {1000.0, 500.0});
             },
             L"TestDataAdder.cpp, Line 60 [mExpressions.size() == mSampleRates.size()]"},
            {"no length",
             [&] {
                 ComHolder<VectorDataAdder> a(NewWithReference<VectorDataAdder>(&sink));
                 a->StartRecord(1.0);
             },
             L"TestDataAdder.cpp, Line 393 [mTickRate>0]"},
            {"the host cannot sample",
             [&] {
                 sink.canSample = false;
                 ComHolder<FormulaDataAdder> a(NewWithReference<FormulaDataAdder>(&sink));
                 a->BeginRecord({L"t"}, 10, 1000.0, 1.0);
             },
             L"TestDataAdder.cpp, Line 446 [canSample]"},
            {"ticks outside a record",
             [&] {
                 ComHolder<FormulaDataAdder> a(NewWithReference<FormulaDataAdder>(&sink));
                 a->AddTicks(5);
             },
             L"TestDataAdder.cpp, Line 487 [mSink]"},
            {"a channel beyond the rates",
             [&] {
                 ComHolder<FormulaDataAdder> a(NewWithReference<FormulaDataAdder>(&sink));
                 a->SetFormulas({L"t"}, 10, {1000.0});
                 IEnumFloatEx* e = nullptr;
                 a->GetChannelEnumerator(0, 1, &e);
             },
             L"TestDataAdder.cpp, Line 109 [chan < (TChanIndex)(mSampleRates.size())]"},
            {"vectors of different lengths",
             [&] {
                 ComHolder<VectorDataAdder> a(NewWithReference<VectorDataAdder>(&sink));
                 a->AddRecord({std::vector<float>(100), std::vector<float>(50)}, 1000.0);
             },
             L"TestDataAdder.cpp, Line 256 [fabs(n-(mTickRate/mSampleRates[i])*mVectors[i].size())<1.0]"},
            {"vectors and rates differ",
             [&] {
                 ComHolder<VectorDataAdder> a(NewWithReference<VectorDataAdder>(&sink));
                 a->AddRecord({std::vector<float>(100)}, std::vector<double>{1000.0, 1000.0});
             },
             L"TestDataAdder.cpp, Line 285 [vecs.size()==samplerates.size()]"},
        },
        [&] { sink.canSample = true; });
}

// Mended: a data object without the acquisition face, empty vector lists and negative channels from the host
// fail their checks instead of reading through null or past the lists.
TEST_F(DataAdders, MissingOrBadInputIsRefused) {
    RecordingSink noSink;
    noSink.withAcquisition = false;
    ExpectFailures({
        {"no data sink",
         [&] {
             ComHolder<FormulaDataAdder> a(NewWithReference<FormulaDataAdder>(&noSink));
             a->BeginRecord({L"t"}, 10, 1000.0, 1.0);
         },
         L"TestDataAdder.cpp, Line 391 [mSink.IsValid()]"},
        {"no vectors with rates",
         [&] {
             ComHolder<VectorDataAdder> a(NewWithReference<VectorDataAdder>(&noSink));
             a->AddRecord({}, std::vector<double>{});
         },
         L"TestDataAdder.cpp, Line 245 [vecs.size()>0]"},
        {"no vectors with one rate",
         [&] {
             ComHolder<VectorDataAdder> a(NewWithReference<VectorDataAdder>(&noSink));
             a->AddRecord({}, 1000.0);
         },
         L"TestDataAdder.cpp, Line 295 [vecs.size()>0]"},
        {"a negative formula channel",
         [&] {
             ComHolder<FormulaDataAdder> a(NewWithReference<FormulaDataAdder>(&noSink));
             a->SetFormulas({L"t"}, 10, {1000.0});
             IEnumFloatEx* e = nullptr;
             a->GetChannelEnumerator(0, -1, &e);
         },
         L"TestDataAdder.cpp, Line 88 [chan>=0], [The host asked for a negative channel.]"},
        {"a negative vector channel",
         [&] {
             ComHolder<VectorDataAdder> a(NewWithReference<VectorDataAdder>(&noSink));
             a->SetVectors({{1, 2}}, {1000.0});
             IEnumFloatEx* e = nullptr;
             a->GetChannelEnumerator(0, -3, &e);
         },
         L"TestDataAdder.cpp, Line 262 [chan>=0], [The host asked for a negative channel.]"},
        {"no calculation service",
         [&] {
             VelmoraTest::SetEnumeratorFault("no-calculation-service");
             ComHolder<FormulaDataAdder> a(NewWithReference<FormulaDataAdder>(&noSink));
             a->SetFormulas({L"t"}, 10, {1000.0});
             IEnumFloatEx* e = nullptr;
             a->GetChannelEnumerator(0, 0, &e);
         },
         L"TestDataAdder.cpp, Line 95 [calcFactory], [The host has no composite-calculation service.]"},
    });
}

// Mended: each record's end is checked against that record, so a host that fails to append to a later record
// is caught.
TEST_F(DataAdders, EachRecordsEndIsCheckedAgainstItsOwnRecord) {
    RecordingSink sink;
    sink.ignoreLaterRecords = true;
    ComHolder<FormulaDataAdder> adder(NewWithReference<FormulaDataAdder>(&sink));
    adder->AddRecord({L"t"}, 50, 1000.0, 1.0);
    EXPECT_EQ(FailureOf([&] { adder->AddRecord({L"t"}, 50, 1000.0, 1.0); }),
              L"TestDataAdder.cpp, Line 497 [endpos.mRecordOffset == mTicksAdded]");
}

// ---- Against the stand-in host's recording path ----------------------------------------------------------------

std::vector<float> Ramp(size_t n, float step) {
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = step * float(i);
    return v;
}

const std::vector<float>& Samples(ITrazelDataAccess* data, LONG record, LONG channel, std::vector<float>& out) {
    out.clear();
    ComHolder<ITrazelReader> reader;
    if (data->OpenReader(TRAZEL_KIND_SAMPLES, channel, 0, record, 0x7FFFFFFF, 0, reader.put()) != S_OK)
        return out;
    float block[256];
    DWORD got = 0;
    while (SUCCEEDED(reader->Read(256, block, &got)) && got > 0)
        out.insert(out.end(), block, block + got);
    return out;
}

// Mended: a channel slower than the first keeps every tick of the fastest one.
TEST_F(DataAdders, MultiRateVectorsKeepEveryTick) {
    struct Case {
        std::vector<double> rates;
        std::vector<size_t> lengths;
    } cases[] = {{{500.0, 1000.0}, {500, 1000}}, {{1000.0, 250.0}, {1000, 250}}};
    for (const Case& c : cases) {
        TestDataObjectPtr data;
        ASSERT_TRUE(data);
        ComHolder<VectorDataAdder> adder(NewWithReference<VectorDataAdder>(data.get()));
        adder->AddRecord({Ramp(c.lengths[0], 1.0f), Ramp(c.lengths[1], 1.0f)}, c.rates);
        LONG ticks = 0;
        data->GetSampleCount(TRAZEL_KIND_SAMPLES, 0, &ticks);
        EXPECT_EQ(ticks, 1000) << "one second at the fastest rate";
        std::vector<float> samples;
        for (LONG channel = 0; channel < 2; ++channel) {
            Samples(data.get(), 0, channel, samples);
            ASSERT_EQ(samples.size(), 1000u);
            const size_t perSample = size_t(1000.0 / c.rates[size_t(channel)]);
            for (size_t tick : {size_t(0), size_t(1), size_t(7), size_t(999)})
                EXPECT_EQ(samples[tick], float(tick / perSample)) << "the last sample holds, tick " << tick;
        }
    }
}

// A source that claims success but hands out no samples.
class NullChannelAdder : public VectorDataAdder {
public:
    using VectorDataAdder::VectorDataAdder;
    HRESULT GetChannelEnumerator(DWORD, LONG, IEnumFloatEx** enumerator) override {
        *enumerator = nullptr;
        return S_OK;
    }
};

// Mended: the host's sink takes a null channel enumerator as a failure, and the record's length check reports
// it.
TEST_F(DataAdders, ASourceWithoutSamplesMakesNoRecord) {
    TestDataObjectPtr data;
    ComHolder<NullChannelAdder> adder(NewWithReference<NullChannelAdder>(data.get()));
    EXPECT_EQ(FailureOf([&] { adder->AddRecord({Ramp(10, 1.0f)}, 1000.0); }),
              L"TestDataAdder.cpp, Line 497 [endpos.mRecordOffset == mTicksAdded]");
    LONG records = -1;
    ComHolder<ITrazelDataObject> object(QueryFace<ITrazelDataObject>(data.get()));
    object->GetRecordCount(0, &records);
    EXPECT_EQ(records, 0);
}

} // namespace
