// The combined enumerator's event face on a finished record: whole 16-byte items before the end tick, the next
// unexamined tick, and S_FALSE paired with the record-end offset once nothing more will come.
#include "velmora_fixture.h"

namespace {

// The last tick is 249. The record interval is 0.001 s, so one tick is one millisecond and the
// whole record spans 0.25 s.
constexpr LONG kTicks = 250;

// One channel of kTicks samples (sample i is 0.5 * i) and a second, shorter record.
VelmoraTest::RecordingDesc Ramp() {
    VelmoraTest::RecordingDesc d;
    d.title = L"Ramp";
    d.channels = {{L"A", L"V"}};
    std::vector<float> ramp(kTicks);
    // Multiples of 0.5 this small are exact in both float and double, so a test can compare a
    // value with EXPECT_EQ: tick 11 must read exactly 5.5.
    for (LONG i = 0; i < kTicks; ++i)
        ramp[size_t(i)] = 0.5f * float(i);
    d.records.push_back({0.001, {ramp}});
    // Its length differs from the first record's, so an enumeration that opened the wrong record
    // shows up in the tick count.
    d.records.push_back({0.001, {{7, 8, 9}}});
    return d;
}

// Each test gets its own open recording, and Open builds an enumerator over it the way a module
// would: service, factory, combined enumerator, reader. The caller owns the returned interface and
// must release it before TearDown closes the recording.
class EventEnumerator : public VelmoraTestBase {
protected:
    void SetUp() override {
        VelmoraTestBase::SetUp();
        rec = VelmoraTest::OpenRecording(Ramp());
        rec->DataObject()->QueryInterface(__uuidof(ITrazelDataAccess), (void**)&access);
    }
    // The data access interface comes from the recording's data object, so it is given back before
    // the recording is closed.
    void TearDown() override {
        access->Release();
        VelmoraTest::CloseRecording(rec);
    }

    // An enumeration of channel 0 of a record from a start sample, as a module opens one.
    IVynEnumeratorEx* Open(LONG start, LONG record = 0, double endTime = -1.0, bool withSource = true) {
        // The factory is found through the class registry under an id made from a GUID and an
        // index, not created directly.
        IVynEnumeratorFactory* factory = nullptr;
        FrameworkObject<IVynClassRegistry>()->GetService(VelmoraTest::IdOf(GUID_CompositeCalcEnumType, 0),
                                                         __uuidof(IVynEnumeratorFactory), (void**)&factory);
        EXPECT_NE(factory, nullptr);
        // The source stays null when withSource is false, and the factory then has to build an
        // enumerator that cannot turn an end time into a tick.
        ITrazelEnumSource* source = nullptr;
        if (withSource)
            rec->DataObject()->QueryInterface(__uuidof(ITrazelEnumSource), (void**)&source);
        IVynCombinedEnumerator* combined = nullptr;
        factory->CreateEnumerator(source, &combined);
        factory->Release();
        if (source)
            source->Release();
        combined->SetText(nullptr, nullptr);
        // The reader is opened at a start clamped to 0, but StartSample below gets the unclamped
        // value. A start of -1 therefore reaches the enumerator as -1 while the reader stands at
        // 0.
        ITrazelReader* reader = nullptr;
        access->OpenReader(TRAZEL_KIND_CHANNEL | TRAZEL_KIND_ENUM, 0, std::max<LONG>(start, 0), record, 0x7FFFFFFF, 0,
                           &reader);
        IUnknown* readers[1] = {reader};
        combined->Start(record, 1, readers, nullptr, endTime, 0);
        combined->StartSample(start);
        if (reader)
            reader->Release();
        // The event face is another interface on the same object. Its own reference keeps the
        // enumerator alive after combined is released.
        IVynEnumeratorEx* ex = nullptr;
        combined->QueryInterface(__uuidof(IVynEnumeratorEx), (void**)&ex);
        combined->Release();
        return ex;
    }

    VelmoraTest::Recording* rec = nullptr;
    ITrazelDataAccess* access = nullptr;
};

// One reply of the enumerator. The nut field is the next unexamined tick, or kRecordEndOffset when
// the record is finished; ticks holds the positions of the items returned.
struct Answer {
    HRESULT hr;
    DWORD count;
    LONG nut;
    std::vector<LONG> ticks;
};

// Takes the room in items and passes it on in bytes. The buffer has one element more than the
// enumerator is told of, and the copy loop also stops at room, so a wrong count is left for the
// test to report instead of being read past the buffer.
Answer Next(IVynEnumeratorEx* ex, DWORD room, LONG endTick) {
    std::vector<QorEventBase> buffer(room + 1);
    Answer a{};
    a.hr = ex->Next(room * DWORD(sizeof(QorEventBase)), endTick, buffer.data(), &a.count, &a.nut);
    for (DWORD i = 0; i < a.count && i < room; ++i)
        a.ticks.push_back(buffer[i].mPosition.mTickPosition);
    return a;
}

// Whatever the buffer and the end tick, a caller that follows the answers sees every event once, in order,
// and each answer keeps the contract.
TEST_F(EventEnumerator, OfflineAnswersKeepTheContract) {
    // The first case starts at 83 with room for 5 and end tick 240. The 157 ticks between them
    // make 31 full buffers and one short answer of 2 with nut 240, after which phase 2 begins. In
    // {100, 3, 100} the first call has nothing to deliver, and {-1, 7, 0} goes straight to phase
    // 2.
    struct Case {
        LONG start;
        DWORD room;
        LONG firstEndTick; // phase 1 runs to it, phase 2 to the end of the record
    } cases[] = {{kTicks / 3, 5, kTicks - 10}, {0, 50, kTicks - 10}, {0, 1, 17},      {-1, 7, 0},
                 {kTicks - 3, 5, kTicks},      {100, 3, 100},        {0, 100, kTicks}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << ", room " << c.room << ", end " << c.firstEndTick);
        IVynEnumeratorEx* ex = Open(c.start);
        LONG position = 0;
        ex->GetPosition(&position);
        EXPECT_EQ(position, c.start) << "the start sample before the first Next";

        std::vector<LONG> seen;
        LONG endTick = c.firstEndTick;
        Answer a{S_OK, 0, 0, {}};
        // The limit turns an enumerator that never advances into a failure instead of a hang. The
        // one-item case needs the most calls, about 250.
        for (int calls = 0; a.nut != kRecordEndOffset && calls < 1000; ++calls) {
            // The end tick moves on only once the previous answer has reached it. With the seeded
            // nut of 0, a first end tick of 0 is replaced before the first call.
            if (a.nut >= endTick && endTick != kRecordEndOffset)
                endTick = kRecordEndOffset;
            a = Next(ex, c.room, endTick);
            EXPECT_TRUE(a.hr == S_OK || a.hr == S_FALSE);
            EXPECT_EQ(a.hr == S_FALSE, a.nut == kRecordEndOffset) << "S_FALSE goes with the record end, only";
            EXPECT_LE(a.count, c.room);
            EXPECT_TRUE(a.nut <= endTick || a.nut == kRecordEndOffset);
            EXPECT_TRUE(a.count == c.room || a.nut == endTick || a.nut == kRecordEndOffset)
                << "a short buffer only at the end tick or the end of the record";
            for (LONG t : a.ticks) {
                EXPECT_LT(t, endTick);
                // Strictly rising ticks, together with the size, front and back checks after the
                // loop, prove that no tick is missing or repeated.
                EXPECT_TRUE(seen.empty() || t > seen.back());
                seen.push_back(t);
            }
            ex->GetPosition(&position);
            EXPECT_EQ(position, a.nut);
        }
        ASSERT_EQ(a.nut, kRecordEndOffset);
        // A start before the record delivers from tick 0, so -1 still yields all 250 events.
        const LONG first = std::max<LONG>(c.start, 0);
        ASSERT_EQ(seen.size(), size_t(kTicks - first));
        EXPECT_EQ(seen.front(), first);
        EXPECT_EQ(seen.back(), kTicks - 1);
        a = Next(ex, c.room, kRecordEndOffset);
        EXPECT_EQ(a.hr, S_FALSE) << "asked again at the end";
        EXPECT_EQ(a.count, 0u);
        EXPECT_EQ(a.nut, kRecordEndOffset);
        ex->Release();
    }
}

TEST_F(EventEnumerator, ItemsCarryTheTickAndTheValue) {
    IVynEnumeratorEx* ex = Open(10);
    QorEventBase items[3];
    // The fill pattern makes any write to the third item visible, including one to the 8 bytes of
    // it that lie within the stated size.
    std::memset(items, 0xCD, sizeof items);
    DWORD count = 0;
    LONG nut = 0;
    // Two and a half items of room: two whole ones are filled, the rest of the buffer is left alone.
    EXPECT_EQ(ex->Next(DWORD(2 * sizeof(QorEventBase) + 8), kRecordEndOffset, items, &count, &nut), S_OK);
    ASSERT_EQ(count, 2u);
    // Two items from tick 10 leave 12 as the next unexamined tick.
    EXPECT_EQ(nut, 12);
    EXPECT_EQ(items[1].mPosition.mTickPosition, 11);
    EXPECT_EQ(items[1].mPosition.mTickOffset, 0.0f);
    EXPECT_EQ(items[1].mValue, 5.5);
    unsigned char untouched[sizeof(QorEventBase)];
    std::memset(untouched, 0xCD, sizeof untouched);
    EXPECT_EQ(std::memcmp(&items[2], untouched, sizeof untouched), 0);
    ex->Release();
}

TEST_F(EventEnumerator, EndTicksBeforeThePositionAndPastTheEnd) {
    IVynEnumeratorEx* ex = Open(50);
    Answer a = Next(ex, 10, 20);
    EXPECT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.count, 0u);
    EXPECT_EQ(a.nut, 50) << "nothing before the position is examined; the position stays";
    a = Next(ex, 10, 55);
    EXPECT_EQ(a.ticks, (std::vector<LONG>{50, 51, 52, 53, 54}));
    EXPECT_EQ(a.nut, 55);
    // From 55 there are 195 ticks left, fewer than the room of 300, so the record end stops the
    // call and not the buffer.
    a = Next(ex, 300, kTicks + 40);
    EXPECT_EQ(a.hr, S_FALSE) << "an end tick past the record's last tick reaches the end";
    EXPECT_EQ(a.count, size_t(kTicks - 55));
    EXPECT_EQ(a.nut, kRecordEndOffset);
    ex->Release();

    // Exactly room items left before the end: the same call ends the record.
    ex = Open(kTicks - 4);
    a = Next(ex, 4, kRecordEndOffset);
    EXPECT_EQ(a.count, 4u);
    EXPECT_EQ(a.hr, S_FALSE);
    EXPECT_EQ(a.nut, kRecordEndOffset);
    ex->Release();
}

TEST_F(EventEnumerator, TheEndTimeAndTheRecordBoundTheEnumeration) {
    // At 1 ms a tick, 12.5 ms falls between ticks 12 and 13, which gives 13 events counting tick
    // 0.
    IVynEnumeratorEx* ex = Open(0, 0, 0.0125); // ticks 0 to 12 lie before 12.5 ms
    Answer a = Next(ex, 100, kRecordEndOffset);
    EXPECT_EQ(a.count, 13u);
    EXPECT_EQ(a.hr, S_FALSE);
    ex->Release();
    ex = Open(0, 0, 0.0125, false);
    a = Next(ex, 300, kRecordEndOffset);
    EXPECT_EQ(a.count, size_t(kTicks)) << "without the source no time can be told: to the end of the record";
    ex->Release();
    // Record 1 has three samples, so a start at 1 leaves ticks 1 and 2.
    ex = Open(1, 1);
    a = Next(ex, 100, kRecordEndOffset);
    EXPECT_EQ(a.ticks, (std::vector<LONG>{1, 2})) << "the second record, not the first";
    ex->Release();
}

TEST_F(EventEnumerator, ARestartHandsOutTheEventsFromItsStartAgain) {
    IVynEnumeratorEx* ex = Open(20);
    Answer a = Next(ex, 300, kRecordEndOffset);
    ASSERT_EQ(a.hr, S_FALSE);
    IVynCombinedEnumerator* combined = nullptr;
    ex->QueryInterface(__uuidof(IVynCombinedEnumerator), (void**)&combined);
    // The starts go forward and back after the enumeration has ended. Start 249 gives one last
    // event; 250 is just past the last tick and gives none, yet is still reported as the position.
    for (LONG start : {100, 20, 249, 250}) {
        combined->StartSample(start);
        LONG position = 0;
        ex->GetPosition(&position);
        EXPECT_EQ(position, start);
        a = Next(ex, 300, kRecordEndOffset);
        EXPECT_EQ(a.hr, S_FALSE);
        EXPECT_EQ(a.count, DWORD(kTicks - start)) << start;
        EXPECT_TRUE(a.ticks.empty() || a.ticks.front() == start) << start;
    }
    combined->Release();
    ex->Release();
}

TEST_F(EventEnumerator, RefusedCalls) {
    IVynEnumeratorEx* ex = Open(0);
    QorEventBase item{};
    // The nonzero preset shows that a refused call clears the count as well.
    DWORD count = 7;
    LONG nut = 0;
    EXPECT_EQ(ex->Next(DWORD(sizeof item - 1), kRecordEndOffset, &item, &count, &nut), E_INVALIDARG)
        << "no whole item fits";
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(ex->Next(DWORD(sizeof item), kRecordEndOffset, nullptr, &count, &nut), E_POINTER);
    EXPECT_EQ(ex->Next(DWORD(sizeof item), kRecordEndOffset, &item, nullptr, &nut), E_POINTER);
    EXPECT_EQ(ex->Next(DWORD(sizeof item), kRecordEndOffset, &item, &count, nullptr), E_POINTER);
    EXPECT_EQ(ex->Reserved(), E_NOTIMPL);
    EXPECT_EQ(ex->GetPosition(nullptr), E_POINTER);
    // The item received is tick 0, so none of the refused calls moved the position.
    EXPECT_EQ(ex->Next(DWORD(sizeof item), kRecordEndOffset, &item, &count, &nut), S_OK) << "nothing was used up";
    EXPECT_EQ(item.mPosition.mTickPosition, 0);

    IVynCombinedEnumerator* combined = nullptr;
    ex->QueryInterface(__uuidof(IVynCombinedEnumerator), (void**)&combined);
    // After Stop the event face can still be called, but Next fails instead of reporting the end
    // of the record.
    combined->Stop();
    EXPECT_EQ(ex->Next(DWORD(sizeof item), kRecordEndOffset, &item, &count, &nut), E_UNEXPECTED)
        << "a stopped enumeration has nothing to examine";
    combined->Release();
    ex->Release();
}

} // namespace
