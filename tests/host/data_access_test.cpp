// Recorded data access: samples in blocks, the channel-reference grammar, event enumerations, comment cursors
// and position conversions.
#include "host_fixture.h"

#include "host/enum_getter_base.h"
#include "host/host_enum_cursor.h"
#include "host/trazel_buffer.h"

namespace {

VelmoraTest::RecordingDesc TwoRecords() {
    VelmoraTest::RecordingDesc d;
    d.title = L"Blocks";
    d.channels = {{L"A", L"V"}, {L"B", L"V"}, {L"C", L"V"}};
    VelmoraTest::RecordDesc r0{0.001, {}}, r1{0.002, {}};
    for (int c = 0; c < 3; ++c) {
        std::vector<float> s0(37), s1(23);
        for (size_t i = 0; i < s0.size(); ++i)
            s0[i] = float(c * 1000 + int(i));
        for (size_t i = 0; i < s1.size(); ++i)
            s1[i] = float(c * 1000 + 500 + int(i));
        r0.samples.push_back(s0);
        r1.samples.push_back(s1);
    }
    d.records = {r0, r1};
    for (int k = 0; k < 20; ++k)
        d.comments.push_back({0, k, k % 3 == 0 ? -1 : 1, L"c" + std::to_wstring(k)});
    d.comments.push_back({1, 3, 2, L"late"});
    return d;
}

class DataAccess : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        rec = VelmoraTest::OpenRecording(TwoRecords());
        rec->DataObject()->QueryInterface(__uuidof(ITrazelDataAccess), (void**)&access);
    }
    void TearDown() override {
        access->Release();
        VelmoraTest::CloseRecording(rec);
    }
    VelmoraTest::Recording* rec = nullptr;
    ITrazelDataAccess* access = nullptr;
};

TEST_F(DataAccess, SamplesReadInBlocksMatchTheRecording) {
    for (LONG record = 0; record < 2; ++record)
        for (LONG channel = 0; channel < 3; ++channel)
            for (size_t block : {1, 5, 8, 16, 37, 64}) {
                const std::vector<float>& expect = rec->Samples(record, channel);
                TrazelBuffer buffer(rec->DataObject(), channel);
                std::vector<float> joined;
                for (size_t start = 0; start < expect.size(); start += block) {
                    std::vector<float> out(block);
                    ASSERT_TRUE(buffer.Read(out, int(start), int(record)));
                    ASSERT_EQ(out.size(), block);
                    joined.insert(joined.end(), out.begin(), out.end());
                }
                // The last block runs past the record's end: zeros there.
                ASSERT_GE(joined.size(), expect.size());
                EXPECT_TRUE(std::equal(expect.begin(), expect.end(), joined.begin()))
                    << record << "/" << channel << "/" << block;
                EXPECT_TRUE(std::all_of(joined.begin() + ptrdiff_t(expect.size()), joined.end(),
                                        [](float v) { return v == 0.0f; }));
            }
}

TEST_F(DataAccess, ReadsBeforeTheStartAndWithoutData) {
    TrazelBuffer buffer(rec->DataObject(), 1);
    std::vector<float> out(10, -1.0f);
    ASSERT_TRUE(buffer.Read(out, -3, 0));
    EXPECT_EQ(out, (std::vector<float>{0, 0, 0, 1000, 1001, 1002, 1003, 1004, 1005, 1006}));

    out.assign(4, -1.0f);
    ASSERT_TRUE(buffer.Read(out, -4, 0)) << "entirely before the start: zeros, the host is not asked";
    EXPECT_EQ(out, std::vector<float>(4, 0.0f));

    out.assign(4, -1.0f);
    EXPECT_FALSE(buffer.Read(out, 37, 0)) << "the host has nothing there";
    EXPECT_TRUE(out.empty());

    TrazelBuffer noChannel(rec->DataObject(), 9);
    out.assign(4, -1.0f);
    EXPECT_FALSE(noChannel.Read(out, 0, 0));
    EXPECT_TRUE(out.empty());

    TrazelBuffer noData(nullptr, 0);
    out.assign(4, -1.0f);
    EXPECT_FALSE(noData.Read(out, 0, 0));
}

// A host whose reader runs to the end of the data, across the record end: blocks of at most 4 samples, short
// ones answered with S_OK or (the COM way) with S_FALSE. Record 0 holds the samples 1 to 10, record 1 901 to 920.
class ShortBlockHost : public TestOwned<ITrazelDataAccess> {
public:
    class Reader : public TestOwned<ITrazelReader> {
    public:
        HRESULT GetPosition(TrazelPosition* p) override {
            *p = next < 10 ? TrazelPosition{LONG(next), 0} : TrazelPosition{LONG(next - 10), 1};
            return S_OK;
        }
        HRESULT Read(DWORD count, float* buffer, DWORD* read) override {
            DWORD n = std::min<DWORD>({count, 4, DWORD(30 - next)});
            for (DWORD i = 0; i < n; ++i, ++next)
                buffer[i] = next < 10 ? float(next + 1) : float(901 + next - 10);
            *read = n;
            return n == 0 || (n < count && shortIsFalse) ? S_FALSE : S_OK;
        }
        size_t next = 0;
        bool shortIsFalse = false;
    };
    HRESULT OpenReader(DWORD, LONG, LONG startSample, LONG, LONG, LONG, ITrazelReader** reader) override {
        this->reader.next = size_t(startSample);
        *reader = &this->reader;
        return S_OK;
    }
    HRESULT GetChannelReader(DWORD, LONG, LONG, IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetRecordEnd(DWORD, LONG, double*) override { return E_NOTIMPL; }
    HRESULT AdjustEnd(DWORD, LONG, LONG, double*) override { return E_NOTIMPL; }
    HRESULT GetSampleCount(DWORD, LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT HasData(DWORD, LONG, LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetUnitsText(DWORD, LONG, LONG, IQorString**) override { return E_NOTIMPL; }
    Reader reader;
};

TEST(TrazelBufferRead, ShortBlocksUpToTheRecordEndAndZerosBehind) {
    struct Case {
        int start;
        size_t size;
        std::vector<float> expect;
    } cases[] = {
        {0, 6, {1, 2, 3, 4, 5, 6}},                        // two blocks, the second one short
        {0, 13, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0}}, // a block across the record end: nothing of record 1
        {-2, 8, {0, 0, 1, 2, 3, 4, 5, 6}},                 // zeros in front
        {7, 6, {8, 9, 10, 0, 0, 0}},                       // the record's last samples
        {9, 1, {10}},                                      // exactly the last sample
        {8, 2, {9, 10}},                                   // up to the record end and not beyond
    };
    for (bool shortIsFalse : {false, true})
        for (const Case& c : cases) {
            ShortBlockHost host;
            host.reader.shortIsFalse = shortIsFalse;
            TrazelBuffer buffer(&host, 0);
            std::vector<float> out(c.size, -7.0f); // a vector that held other values
            ASSERT_TRUE(buffer.Read(out, c.start, 0));
            EXPECT_EQ(out, c.expect) << "start " << c.start << ", size " << c.size << ", S_FALSE " << shortIsFalse;
            EXPECT_EQ(buffer.reader, nullptr) << "released when the read is done";
        }
}

TEST(ChannelRefs, Grammar) {
    using ExtLib::ChannelRef;
    struct Case {
        const wchar_t* text;
        std::vector<ChannelRef> refs;
    } cases[] = {
        {L"ch1, ch2", {{0, false, false}, {1, false, false}}},
        {L"rch3 vchannel3 ch3", {{2, true, false}, {2, false, true}, {2, false, false}}},
        {L"ch3 ch3", {{2, false, false}}},
        {L"channelx", {}},
        {L"chase", {}},
        {L"ch", {}},
        {L"ch2 and ch", {{1, false, false}}},
        {L"ch0", {{-1, false, false}}},
        {L"channel12", {{11, false, false}}},
        {L"CH2", {}}, // upper case only after lower-casing, which ParseChannelSpec does
        {L"ch99999999999", {}},
    };
    for (const Case& c : cases) {
        std::vector<ChannelRef> out;
        ExtLib::ParseChannelRefs(Qor::String(c.text), out);
        EXPECT_EQ(out, c.refs) << std::wstring(c.text).size();
    }
}

TEST_F(DataAccess, EnumerationOpensOneEnumeratorPerReference) {
    const DWORD service = CompositeCalcEnumTypeId::GetId();
    EXPECT_EQ(service, VelmoraTest::IdOf(GUID_CompositeCalcEnumType, 0));
    int stops = 0;
    {
        ExtLib::EnumGetterBase getter(
            access, [&] { ++stops; }, 0);
        EXPECT_TRUE(getter.registered);
        EXPECT_EQ(rec->SinkCount(), 1);
        ASSERT_TRUE(getter.ParseChannelSpec(service, false, L"CH1 + rch2"));
        ASSERT_EQ(getter.references.size(), 2u);
        EXPECT_EQ(getter.references[1].Kind(), DWORD(TRAZEL_KIND_RAW));
        ASSERT_TRUE(getter.Start(4, 0, -1.0));
        EXPECT_TRUE(getter.active);
        EXPECT_EQ(getter.items.GetCount(), 2u);
        EXPECT_FALSE(getter.BeginEnumeration(0, 0, 1.0)) << "one enumeration at a time";
        auto units = VelmoraTest::UnitNamesMade();
        ASSERT_EQ(units.size(), 2u);
        EXPECT_EQ(units[0].text, L"V");
        EXPECT_EQ(units[0].prefixCode, 1u);

        IVynEnumeratorEx* ex = nullptr;
        getter.GetEnumeratorEx(&ex);
        ASSERT_NE(ex, nullptr);
        QorEventBase items[4];
        DWORD fetched = 0;
        LONG nut = 0;
        EXPECT_EQ(ex->Next(sizeof items, kRecordEndOffset, items, &fetched, &nut), S_OK);
        EXPECT_EQ(fetched, 4u);
        EXPECT_EQ(nut, 8);
        EXPECT_EQ(items[0].mPosition.mTickPosition, 4) << "from the start sample";
        EXPECT_EQ(items[0].mValue, 4.0) << "the first channel's samples";
        ex->Release();

        // The host reports the stop: the callback runs, then the enumeration ends.
        getter.StopSampling(nullptr);
        EXPECT_EQ(stops, 1);
        EXPECT_FALSE(getter.active);
        EXPECT_EQ(getter.items.GetCount(), 0u);
        EXPECT_TRUE(getter.IsSameChannelSpec(service, L"ch1 rch2", {{0, 0}, {1, 1}}));
        EXPECT_FALSE(getter.IsSameChannelSpec(service, L"ch1 ch2", {{0, 0}, {1, 1}}));
    }
    EXPECT_EQ(rec->SinkCount(), 0) << "unregistered when it goes";
    ExtLib::EnumGetterBase quiet(access, 1);
    EXPECT_FALSE(quiet.registered) << "mode 1 registers nothing";
}

TEST_F(DataAccess, ARetryAfterAPartialFailureHandsOverOnlyItsOwnEnumerators) {
    const DWORD service = CompositeCalcEnumTypeId::GetId();
    ExtLib::EnumGetterBase getter(access, 2);
    ASSERT_TRUE(getter.ParseChannelSpec(service, false, L"ch1 ch9"));
    EXPECT_FALSE(getter.BeginEnumeration(0, 0, 1.0)) << "there is no channel 9";
    EXPECT_EQ(getter.items.GetCount(), 1u) << "channel 1 was opened before channel 9 failed";
    ASSERT_TRUE(getter.ParseChannelSpec(service, false, L"ch3"));
    ASSERT_TRUE(getter.BeginEnumeration(2, 0, 1.0));
    ASSERT_EQ(getter.items.GetCount(), 1u);
    IVynEnumeratorEx* ex = nullptr;
    getter.GetEnumeratorEx(&ex);
    QorEventBase item{};
    DWORD fetched = 0;
    LONG nut = 0;
    ex->Next(sizeof item, kRecordEndOffset, &item, &fetched, &nut);
    EXPECT_EQ(item.mValue, 2002.0) << "channel 3, not a stale reader of channel 1";
    ex->Release();
}

// The event face of the combined enumerator: whole items, the first channel's samples from the start sample up
// to the end time, then S_FALSE with the record-end offset.
TEST_F(DataAccess, EventEnumerationRunsFromTheStartSampleToTheEndTime) {
    const DWORD service = CompositeCalcEnumTypeId::GetId();
    auto events = [&](bool withoutSource, double endTime, DWORD bytes) {
        ExtLib::EnumGetterBase getter(access, 1);
        EXPECT_TRUE(getter.ParseChannelSpec(service, withoutSource, L"ch2 rch1 ch3"));
        EXPECT_TRUE(getter.BeginEnumeration(30, 0, endTime));
        IVynEnumeratorEx* ex = nullptr;
        getter.GetEnumeratorEx(&ex);
        std::vector<QorEventBase> all;
        std::vector<DWORD> counts;
        std::vector<QorEventBase> items(bytes / sizeof(QorEventBase) + 1);
        DWORD fetched = 0;
        LONG nut = 0;
        HRESULT hr = S_OK;
        while (nut != kRecordEndOffset && counts.size() < 100) {
            hr = ex->Next(bytes, kRecordEndOffset, items.data(), &fetched, &nut);
            counts.push_back(fetched);
            all.insert(all.end(), items.begin(), items.begin() + fetched);
        }
        EXPECT_EQ(hr, S_FALSE);
        LONG position = 0;
        ex->GetPosition(&position);
        EXPECT_EQ(position, kRecordEndOffset);
        ex->Release();
        return std::make_pair(all, counts);
    };
    // Samples 30 to 34 lie before 0.035 s at 1 ms a sample; room for two and a half items.
    auto [items, counts] = events(false, 0.035, DWORD(2 * sizeof(QorEventBase) + 8));
    EXPECT_EQ(counts, (std::vector<DWORD>{2, 2, 1})) << "whole items only";
    ASSERT_EQ(items.size(), 5u);
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].mPosition.mTickPosition, LONG(30 + i));
        EXPECT_EQ(items[i].mValue, 1030.0 + double(i)) << "channel 2, the first in the text";
    }
    // Without the source the combined enumerator cannot tell times: it runs to the end of the record.
    auto [rest, restCounts] = events(true, 0.035, DWORD(100 * sizeof(QorEventBase)));
    EXPECT_EQ(rest.size(), 7u);
    EXPECT_EQ(rest.back().mValue, 1036.0);
}

TEST_F(DataAccess, SelfTestNamesOfTheEnumerationOperations) {
    const DWORD service = CompositeCalcEnumTypeId::GetId();
    ExtLib::EnumGetterBase getter(access, 1);
    EXPECT_TRUE(getter.CreateEnum(service, L"ch1 rch2", {{0, 0}, {1, 1}}));
    ASSERT_TRUE(getter.CreateEnum(service, L"ch2"));
    ASSERT_TRUE(getter.SetSources(TickPosition(1, 20)));
    IVynEnumeratorEx* ex = nullptr;
    getter.GetEnumeratorEx(&ex);
    QorEventBase items[8];
    DWORD fetched = 0;
    LONG nut = 0;
    EXPECT_EQ(ex->Next(sizeof items, kRecordEndOffset, items, &fetched, &nut), S_FALSE);
    EXPECT_EQ(fetched, 3u) << "record 1 from tick 20 to its end (23 samples)";
    EXPECT_EQ(items[0].mPosition.mTickPosition, 20);
    EXPECT_EQ(items[0].mValue, 1520.0);
    ex->Release();
}

TEST_F(DataAccess, EnumerationWithoutTheFactoryService) {
    ExtLib::EnumGetterBase getter(access, 1);
    EXPECT_FALSE(getter.ParseChannelSpec(0x8000FFFF, false, L"ch1"));
    EXPECT_FALSE(getter.BeginEnumeration(0, 0, 1.0));
}

TEST_F(DataAccess, ChannelTitles) {
    std::map<int, Qor::String>* titles = GetChannelTitles(rec->Document(), 4);
    ASSERT_EQ(titles->size(), 5u);
    EXPECT_EQ((*titles)[2].wstr(), L"C");
    EXPECT_TRUE((*titles)[4].IsEmpty());
    delete titles;
    EXPECT_EQ(GetChannelTitleCount(rec->Document()), 3);
    auto* empty = VelmoraTest::OpenRecording({});
    EXPECT_EQ(GetChannelTitleCount(empty->Document()), 1) << "one empty title for a recording without channels";
    VelmoraTest::CloseRecording(empty);
}

// A host enumerator that claims more than it was asked for.
class Overclaiming : public ITrazelCommentBatchEnum {
public:
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = this;
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT Next(DWORD count, ITrazelComment** items, DWORD* fetched) override {
        asked.push_back(count);
        for (DWORD i = 0; i < count; ++i)
            items[i] = nullptr;
        *fetched = count + 100;
        return S_OK;
    }
    ULONG refs = 1;
    std::vector<DWORD> asked;
};

TEST_F(DataAccess, CommentCursorFetchesBatchesOfAtMostSixteen) {
    ITrazelCommentAccess* comments = nullptr;
    rec->DataObject()->QueryInterface(__uuidof(ITrazelCommentAccess), (void**)&comments);
    HostEnumCursor cursor;
    TrazelPosition start{2, 0};
    comments->OpenEnumerator(0, 1, &start, 0x7FFFFFFF, 0, cursor.OutArg());
    // Comments of channel 1 and of every channel from sample 2 on: c2..c19 and not "late" (channel 2).
    EXPECT_EQ(cursor.fetched, 16u) << "the first batch is fetched when the enumerator arrives";
    std::vector<std::wstring> texts;
    do {
        while (ITrazelComment* c = cursor.Take()) {
            IQorString* text = nullptr;
            c->Read(nullptr, nullptr, nullptr, &text);
            texts.push_back(TextOf(text));
            c->Release();
        }
    } while (cursor.Fetch(100));
    EXPECT_EQ(texts.size(), 18u);
    EXPECT_EQ(texts.front(), L"c2");
    EXPECT_EQ(texts.back(), L"c19");
    EXPECT_EQ(cursor.total, 18u);
    comments->Release();

    HostEnumCursor bounded;
    Overclaiming host;
    bounded.enumerator = &host;
    EXPECT_TRUE(bounded.Fetch(3));
    EXPECT_EQ(bounded.fetched, 3u) << "a count beyond the batch asked for is not trusted";
    bounded.Fetch(100);
    EXPECT_EQ(host.asked, (std::vector<DWORD>{3, 16}));
    EXPECT_EQ(bounded.fetched, 16u);
    short stop = 1;
    bounded.stopFlag = &stop;
    EXPECT_FALSE(bounded.Fetch(5)) << "the stop flag keeps the host from being asked";
    EXPECT_EQ(host.asked.size(), 2u);
    bounded.enumerator = nullptr;
}

// Items that count their references, from an enumerator that never runs dry.
struct CountedComment : ITrazelComment {
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = this;
        return S_OK;
    }
    ULONG AddRef() override { return ULONG(++refs); }
    ULONG Release() override { return ULONG(--refs); }
    HRESULT Read(TrazelCommentPos*, LONG*, DWORD*, IQorString**) override { return S_OK; }
    int refs = 0;
};
struct EndlessComments : TestOwned<ITrazelCommentBatchEnum> {
    HRESULT Next(DWORD count, ITrazelComment** out, DWORD* fetched) override {
        for (DWORD i = 0; i < count; ++i) {
            items[next % 40].AddRef();
            out[i] = &items[next++ % 40];
        }
        *fetched = count;
        return S_OK;
    }
    CountedComment items[40];
    DWORD next = 0;
};

TEST_F(DataAccess, CursorResetGivesBackTheUntakenItemsBeforeTheNextBatch) {
    EndlessComments host;
    {
        HostEnumCursor cursor;
        cursor.enumerator = &host;
        cursor.Reset();
        EXPECT_EQ(cursor.fetched, 16u);
        ITrazelComment* taken = cursor.Take();
        cursor.Reset();
        EXPECT_EQ(cursor.total, 16u) << "the count starts again";
        EXPECT_EQ(host.items[0].refs, 1) << "the taken item is the caller's";
        for (int i = 1; i < 16; ++i)
            EXPECT_EQ(host.items[i].refs, 0) << i;
        EXPECT_EQ(host.items[16].refs, 1) << "the new batch holds its items";
        taken->Release();
        cursor.enumerator = nullptr;
    }
    for (const CountedComment& c : host.items)
        EXPECT_EQ(c.refs, 0) << "the cursor gives back what it holds when it goes";
}

TEST_F(DataAccess, CommentsBothWaysAndPositionConversion) {
    ITrazelCommentSource* source = nullptr;
    ITrazelDataObject* object = nullptr;
    rec->DataObject()->QueryInterface(__uuidof(ITrazelCommentSource), (void**)&source);
    rec->DataObject()->QueryInterface(__uuidof(ITrazelDataObject), (void**)&object);
    auto collect = [&](bool forward, TrazelPosition from, LONG end, LONG channel) {
        ITrazelCommentEnum* e = nullptr;
        if (forward)
            source->OpenForward(2, channel, &from, end, 0, &e);
        else
            source->OpenBackward(2, channel, &from, end, 0, &e);
        std::vector<LONG> samples;
        ITrazelComment* c = nullptr;
        DWORD fetched = 0;
        while (e->Next(1, end, &c, &fetched) == S_OK && fetched) {
            TrazelCommentPos host = 0;
            c->Read(&host, nullptr, nullptr, nullptr);
            TrazelPosition p{};
            object->FromHostPosition(host, &p);
            samples.push_back(p.sample);
            c->Release();
        }
        e->Release();
        return samples;
    };
    EXPECT_EQ(collect(true, {3, 0}, 7, -2), (std::vector<LONG>{3, 4, 5, 6, 7}));
    EXPECT_EQ(collect(false, {7, 0}, 3, -2), (std::vector<LONG>{7, 6, 5, 4, 3}));
    EXPECT_EQ(collect(true, {3, 0}, 9, 0), (std::vector<LONG>{3, 6, 9})) << "channel 0 sees the all-channel ones";
    EXPECT_EQ(collect(true, {0, 1}, 22, -2), (std::vector<LONG>{3}));
    source->Release();
    object->Release();
}

} // namespace
