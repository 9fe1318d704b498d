// The recording path: empty data objects from the factory service, channels declared to their data sink, ticks
// pulled from a source's float enumerators, and the online-data sinks told of the record's growth and end.
#include "velmora_fixture.h"

#include <cmath>
#include <vector>

namespace {

// Float samples of one channel; the counts are the test's.
class TestFloats final : public TestOwnedFaces<IEnumFloatEx> {
public:
    explicit TestFloats(std::vector<float> s) : samples(std::move(s)) {}
    HRESULT Clone(IEnumExBase**) override { return E_NOTIMPL; }
    HRESULT Skip(LONG, LONG*) override { return E_NOTIMPL; }
    // The index is the position of the next sample to hand out, so it equals the number of samples
    // already given.
    HRESULT GetIndex(LONG* index) override {
        *index = LONG(next);
        return S_OK;
    }
    LONG HasMore(DWORD) override { return next < samples.size() ? 1 : 0; }
    HRESULT GetRatio(TrazelEnumRatio*) override { return E_NOTIMPL; }
    // Copies as much as is left, up to count, and moves on by that much. A short read is still
    // S_OK; S_FALSE comes when nothing was copied. With six samples, requests for 4, 4 and 4 give
    // 4, then 2, then 0 with S_FALSE.
    HRESULT Next(LONG count, float* buffer, LONG* got) override {
        size_t n = std::min(size_t(count), samples.size() - next);
        std::copy_n(samples.begin() + ptrdiff_t(next), n, buffer);
        next += n;
        *got = LONG(n);
        return n ? S_OK : S_FALSE;
    }
    std::vector<float> samples;
    // Next advances this by no more than what is left, so it stays at or below samples.size() and
    // the subtraction there can't wrap.
    size_t next = 0;
};

// A source whose channel i gives channels[i]; a missing channel gives nothing (null with S_OK).
class TestSource : public TestOwnedFaces<ITrazelDataSource> {
public:
    HRESULT GetSourceInfo() override { return E_NOTIMPL; }
    HRESULT GetChannelEnumerator(DWORD, LONG channel, IEnumFloatEx** out) override {
        *out = nullptr;
        // Noted before the range check and whatever the result, so the list shows every request,
        // including those that get nothing.
        asked.push_back(channel);
        // The pointer handed out points into the vector. Assigning channels anew destroys these
        // enumerators, so a test does that only between records.
        if (channel >= 0 && size_t(channel) < channels.size())
            *out = &channels[size_t(channel)];
        // With failing set, the enumerator may already be in *out, so the caller has to heed the
        // result and not just the pointer.
        return failing ? E_FAIL : S_OK;
    }
    HRESULT GetSourceOptions() override { return E_NOTIMPL; }
    HRESULT GetRecordTicks(LONGLONG*) override { return E_NOTIMPL; }
    HRESULT GetTickCount(LONGLONG*) override { return E_NOTIMPL; }
    std::vector<TestFloats> channels;
    // Grows over all records of a test; nothing here clears it.
    std::vector<LONG> asked;
    bool failing = false;
};

// Records what the host tells an online-data sink, and how much of the record there is when the end is told.
class WatchingSink : public TestOwnedFaces<IOnlineDataSink> {
public:
    HRESULT GetSinkInfo(DWORD*, VARIANT_BOOL*) override { return S_OK; }
    HRESULT PrepareSampling(DWORD) override { return S_OK; }
    HRESULT StartSampling(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                          VARIANT_BOOL) override {
        ++starts;
        return S_OK;
    }
    HRESULT DataAvailable(LONG, LONG sampleCount) override {
        available.push_back(sampleCount);
        return S_OK;
    }
    // Asks for the length of record 0 from inside the call, which shows how many ticks can already
    // be read when the end is told.
    HRESULT StopSampling(DWORD*) override {
        LONG count = 0;
        access->GetSampleCount(TRAZEL_KIND_SAMPLES, 0, &count);
        ticksAtStop.push_back(count);
        return S_OK;
    }
    HRESULT FinishSampling(DWORD) override { return S_OK; }
    HRESULT RecordStarted(LONG) override { return S_OK; }
    HRESULT GetSinkData(DWORD, void*) override { return E_NOTIMPL; }
    HRESULT SetSinkData(DWORD, void*) override { return E_NOTIMPL; }
    HRESULT RecordEnded(LONG) override { return S_OK; }
    HRESULT GetPendingCount(DWORD*) override { return S_OK; }
    HRESULT GetProgress(DWORD, DWORD, DWORD, DWORD*) override { return S_OK; }
    // Borrowed from the fixture. StopSampling uses it unchecked, so it has to be set before a
    // record ends with this sink registered.
    ITrazelDataAccess* access = nullptr;
    int starts = 0;
    std::vector<LONG> available;
    std::vector<LONG> ticksAtStop;
};

class DataSink : public VelmoraTestBase {
protected:
    // Asks the registry for the factory, has it create an empty data object, and reaches that
    // object's sink through its acquisition interface. The factory and the acquisition interface
    // are released at once; access and sink stay for the test.
    void SetUp() override {
        VelmoraTestBase::SetUp();
        IDataObjectFactory* factory = nullptr;
        ASSERT_EQ(FrameworkObject<IVynClassRegistry>()->GetService(VelmoraTest::IdOf(GUID_DataObjectFactory, 0),
                                                                   __uuidof(IDataObjectFactory), (void**)&factory),
                  S_OK);
        ASSERT_EQ(factory->CreateDataObject(0, __uuidof(ITrazelDataAccess), (void**)&access), S_OK);
        factory->Release();
        IUnknown* acquisition = nullptr;
        ASSERT_EQ(access->QueryInterface(__uuidof(ITrazelAcquisition), (void**)&acquisition), S_OK);
        ASSERT_EQ(acquisition->QueryInterface(__uuidof(ITrazelDataSink), (void**)&sink), S_OK);
        acquisition->Release();
    }
    void TearDown() override {
        sink->Release();
        access->Release(); // the last reference: the data object goes
    }

    // Declares channel i at rates[i] samples per second, the ticks at the fastest rate.
    void Declare(const std::vector<double>& rates, const std::vector<bool>& enabled = {}) {
        // The rates must not be empty, since the largest one is dereferenced. For {1000, 500} a
        // tick is 1/1000 s and the channels' sample intervals are 1/1000 s and 1/500 s, so the
        // second channel has one sample for every two ticks.
        const double tickRate = *std::max_element(rates.begin(), rates.end());
        const TrazelRational perTick{1, LONGLONG(tickRate)};
        for (size_t i = 0; i < rates.size(); ++i) {
            // A list shorter than rates leaves the remaining channels enabled; the default empty
            // list enables all of them.
            const bool on = i >= enabled.size() || enabled[i];
            EXPECT_EQ(sink->DeclareChannel(LONG(i), on, on ? VARIANT_TRUE : VARIANT_FALSE, nullptr,
                                           TrazelRational{1, LONGLONG(rates[i])}, &perTick, 0x80020003, &source),
                      S_OK);
        }
    }
    // The default of 0.001 s per tick fits a fastest declared rate of 1000 samples per second.
    HRESULT Start(double secondsPerTick = 0.001) {
        return sink->StartRecord(0, &source, secondsPerTick, TrazelStartTime{1.0e9, 0.0}, 0, 0, 0, VARIANT_TRUE);
    }
    // Collects one channel of a record in blocks of 64 until a read fails or brings nothing. A
    // reader that can't be opened gives an empty result too, so a test that expects samples
    // compares the contents or the size.
    std::vector<float> Read(LONG record, LONG channel) {
        std::vector<float> out;
        ITrazelReader* reader = nullptr;
        if (access->OpenReader(TRAZEL_KIND_SAMPLES, channel, 0, record, 0x7FFFFFFF, 0, &reader) != S_OK)
            return out;
        float block[64];
        DWORD got = 0;
        while (SUCCEEDED(reader->Read(64, block, &got)) && got)
            out.insert(out.end(), block, block + got);
        reader->Release();
        return out;
    }
    LONG Ticks(LONG record) {
        // Stays -1 if the call writes no count, which keeps a failure apart from an empty record.
        LONG count = -1;
        access->GetSampleCount(TRAZEL_KIND_SAMPLES, record, &count);
        return count;
    }

    ITrazelDataAccess* access = nullptr;
    ITrazelDataSink* sink = nullptr;
    TestSource source;
};

TEST_F(DataSink, RecordsGrowTickByTickAndEndInsideFinish) {
    // At rates of 2 to 1, six and three samples both last exactly six ticks.
    source.channels = {TestFloats({1, 2, 3, 4, 5, 6}), TestFloats({10, 20, 30})};
    WatchingSink watcher;
    watcher.access = access;
    IOnlineDataSinkRegistry* registry = nullptr;
    ASSERT_EQ(access->QueryInterface(__uuidof(IOnlineDataSinkRegistry), (void**)&registry), S_OK);
    registry->Register(&watcher);

    VARIANT_BOOL can = VARIANT_FALSE;
    // A non-null start value, so that the null check below proves CanSample wrote the pointer.
    IQorString* reason = reinterpret_cast<IQorString*>(1);
    EXPECT_EQ(sink->CanSample(&reason, &can), S_OK);
    EXPECT_EQ(can, VARIANT_TRUE);
    EXPECT_EQ(reason, nullptr);
    Declare({1000.0, 500.0});
    ASSERT_EQ(Start(), S_OK);
    // The enumerators are fetched when the record starts, in channel order, before any tick is
    // added.
    EXPECT_EQ(source.asked, (std::vector<LONG>{0, 1}));
    EXPECT_EQ(watcher.starts, 1);
    sink->CanSample(&reason, &can);
    EXPECT_EQ(can, VARIANT_FALSE) << "one record at a time";
    EXPECT_EQ(Start(), E_UNEXPECTED);

    EXPECT_EQ(sink->AddTicks(0), S_OK);
    EXPECT_EQ(sink->AddTicks(4), S_OK);
    EXPECT_EQ(Ticks(0), 4);
    EXPECT_EQ(sink->AddTicks(2), S_OK);
    // The sink is told running totals, 4 and then 4 + 2 = 6, not increments. AddTicks(0) succeeded
    // above without telling it anything.
    EXPECT_EQ(watcher.available, (std::vector<LONG>{4, 6}));
    EXPECT_EQ(Read(0, 0), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    // At half the tick rate, sample k serves ticks 2k and 2k + 1.
    EXPECT_EQ(Read(0, 1), (std::vector<float>{10, 10, 20, 20, 30, 30})) << "the slower channel holds its sample";
    EXPECT_EQ(sink->AddTicks(5), S_FALSE) << "the source has run dry";
    EXPECT_EQ(Ticks(0), 6);

    DWORD word = 7;
    EXPECT_EQ(sink->Stop(0, &word), S_OK);
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(sink->AddTicks(1), E_UNEXPECTED) << "stopped";
    // Stop refuses further ticks but doesn't tell the sinks of the end; that waits for Finish.
    EXPECT_TRUE(watcher.ticksAtStop.empty());
    EXPECT_EQ(sink->Finish(VARIANT_TRUE), S_OK);
    EXPECT_EQ(watcher.ticksAtStop, (std::vector<LONG>{6})) << "the end is told inside Finish";
    EXPECT_EQ(sink->Finish(VARIANT_TRUE), S_FALSE);
    sink->CanSample(&reason, &can);
    EXPECT_EQ(can, VARIANT_TRUE);

    double end = 0;
    access->GetRecordEnd(0, 0, &end);
    // Six ticks of 0.001 s each.
    EXPECT_DOUBLE_EQ(end, 0.006);
    // The watcher lives on this test's stack, so it has to leave the registry before the function
    // returns.
    registry->Unregister(&watcher);
    registry->Release();
}

TEST_F(DataSink, SeveralRecordsAndDisabledChannels) {
    // Channel 1 does have samples in the source, so the NaN read below comes from its being
    // disabled and not from a lack of data.
    source.channels = {TestFloats({1, 2}), TestFloats({5, 6})};
    Declare({1000.0, 1000.0}, {true, false});
    ASSERT_EQ(Start(), S_OK);
    EXPECT_EQ(source.asked, (std::vector<LONG>{0})) << "a disabled channel is not asked";
    sink->AddTicks(2);
    sink->Finish(VARIANT_TRUE);
    std::vector<float> off = Read(0, 1);
    // The disabled channel reads as long as the record, two ticks, with NaN in place of samples.
    ASSERT_EQ(off.size(), 2u);
    EXPECT_TRUE(std::isnan(off[0])) << "no samples of a disabled channel";

    // No new declarations: the second record uses those of the first, so channel 1 is still
    // disabled and needs no enumerator.
    source.channels = {TestFloats({7, 8, 9})};
    ASSERT_EQ(Start(), S_OK);
    sink->AddTicks(3);
    sink->Finish(VARIANT_TRUE);
    EXPECT_EQ(Ticks(0), 2);
    EXPECT_EQ(Ticks(1), 3);
    EXPECT_EQ(Read(1, 0), (std::vector<float>{7, 8, 9}));
}

TEST_F(DataSink, RefusedCalls) {
    const TrazelRational perTick{1, 1000};
    // Each of these three calls has one bad argument: a negative channel, a zero denominator, a
    // null tick length. The Start after them shows that none left a channel declared.
    EXPECT_EQ(sink->DeclareChannel(-1, 1, VARIANT_TRUE, nullptr, {1, 1000}, &perTick, 0x80020003, &source),
              E_INVALIDARG);
    EXPECT_EQ(sink->DeclareChannel(0, 1, VARIANT_TRUE, nullptr, {1, 0}, &perTick, 0x80020003, &source), E_INVALIDARG);
    EXPECT_EQ(sink->DeclareChannel(0, 1, VARIANT_TRUE, nullptr, {1, 1000}, nullptr, 0x80020003, &source), E_POINTER);
    EXPECT_EQ(Start(), E_INVALIDARG) << "no channel declared";
    EXPECT_EQ(sink->AddTicks(1), E_UNEXPECTED) << "no record";

    Declare({1000.0});
    EXPECT_EQ(sink->StartRecord(0, nullptr, 0.001, TrazelStartTime{0, 0}, 0, 0, 0, VARIANT_TRUE), E_POINTER);
    EXPECT_EQ(Start(0.0), E_INVALIDARG);
    // A source without samples for an enabled channel opens no record, whether it says so or not.
    EXPECT_EQ(Start(), E_FAIL);
    // Now the enumerator is handed out but the call returns E_FAIL; the record must still not
    // open.
    source.channels = {TestFloats({1})};
    source.failing = true;
    EXPECT_EQ(Start(), E_FAIL);
    LONG records = -1;
    ITrazelDataObject* object = nullptr;
    access->QueryInterface(__uuidof(ITrazelDataObject), (void**)&object);
    object->GetRecordCount(0, &records);
    object->Release();
    // The failed starts left no empty record behind.
    EXPECT_EQ(records, 0);

    source.failing = false;
    ASSERT_EQ(Start(), S_OK);
    // A record is open here, so the negative count itself is refused, not the lack of a record.
    EXPECT_EQ(sink->AddTicks(-1), E_INVALIDARG);
    EXPECT_EQ(sink->DeclareChannel(1, 1, VARIANT_TRUE, nullptr, {1, 1000}, &perTick, 0x80020003, &source), E_UNEXPECTED)
        << "declarations are for the next record";
    sink->Finish(VARIANT_TRUE);
}

TEST_F(DataSink, UnitsOfTheDeclaredChannels) {
    IVynUnitService* units = nullptr;
    FrameworkObject<IVynClassRegistry>()->GetService(VelmoraTest::IdOf(GUID_VynUnits, 0), __uuidof(IVynUnitService),
                                                     (void**)&units);
    VynUnitRecord record{1.0, 0.0, 10.0f, -10.0f, 2, 1, 0};
    IQorString* text = HostText(L"mV");
    IUnknown* unit = nullptr;
    ASSERT_EQ(units->MakeUnit(0, &record, text, 0, 0, &unit), S_OK);
    IUnknown* none = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(units->MakeUnit(0, nullptr, text, 0, 0, &none), E_POINTER);
    EXPECT_EQ(none, nullptr);
    text->Release();
    units->Release();
    // The call with the null record made nothing, so one unit is listed.
    auto made = VelmoraTest::UnitRecordsMade();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].text, L"mV");
    EXPECT_EQ(made[0].record.rangeTop, 10.0f);

    source.channels = {TestFloats({1})};
    const TrazelRational perTick{1, 1000};
    sink->DeclareChannel(0, 1, VARIANT_TRUE, unit, {1, 1000}, &perTick, 0x80020003, &source);
    // The test's reference goes before the record starts, so the declaration has to keep what the
    // units text needs.
    unit->Release();
    ASSERT_EQ(Start(), S_OK);
    sink->AddTicks(1);
    sink->Finish(VARIANT_TRUE);
    IQorString* channelUnits = nullptr;
    access->GetUnitsText(0, 0, 0, &channelUnits);
    EXPECT_EQ(Take(channelUnits), L"mV");
}

} // namespace
