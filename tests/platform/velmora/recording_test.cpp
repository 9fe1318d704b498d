// Recordings: what modules read of them, and what the user's actions send to the observers.
#include "velmora_fixture.h"

#include <stdexcept>

namespace {

using VelmoraTest::RecordingDesc;
using VelmoraTest::RecordingNotificationId;

// Two channels and two records of different length and rate: record 0 has 10 samples at 0.5, so it
// ends at 5.0, and record 1 has 3 at 0.25, so it ends at 0.75. Channel 0 of record 0 holds its own
// sample indexes, which makes slices easy to check. A comment gives record, sample, channel and
// text, with channel -1 for every channel. Many tests below rely on these numbers, so a change
// here has to be carried through them.
RecordingDesc SmallRecording() {
    RecordingDesc d;
    d.title = L"Small";
    d.channels = {{L"Ch A", L"mV"}, {L"Ch B", L"mN"}};
    d.records.push_back({0.5, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}}});
    d.records.push_back({0.25, {{20, 21, 22}, {30, 31, 32}}});
    d.comments = {{0, 2, 0, L"first"}, {0, 5, -1, L"all channels"}, {0, 7, 1, L"on B"}, {1, 1, 0, L"second record"}};
    return d;
}

class RecordingTest : public VelmoraTestBase {
protected:
    // The base must run first, because it starts the framework and resets it, and a recording
    // opened before that would be subject to the reset. The three interfaces are faces of the one
    // data object, and each query takes a reference that TearDown gives back.
    void SetUp() override {
        VelmoraTestBase::SetUp();
        rec = VelmoraTest::OpenRecording(SmallRecording());
        IUnknown* data = rec->DataObject();
        data->QueryInterface(__uuidof(ITrazelDataAccess), (void**)&access);
        data->QueryInterface(__uuidof(ITrazelDataObject), (void**)&object);
        data->QueryInterface(__uuidof(ITrazelCommentSource), (void**)&comments);
    }
    void TearDown() override {
        // The references on the data object are given back before the recording that provides it
        // is closed.
        comments->Release();
        object->Release();
        access->Release();
        VelmoraTest::CloseRecording(rec);
    }
    // Collects the comment texts one at a time until Next gives no further comment. The limit is
    // passed on each call: it is the highest sample when going forward and the lowest when going
    // backward. The enumerator is released here, so a caller must open a new one for the next
    // walk.
    std::vector<std::wstring> Texts(ITrazelCommentEnum* e, LONG limit) {
        std::vector<std::wstring> out;
        ITrazelComment* c = nullptr;
        DWORD fetched = 0;
        while (e->Next(1, limit, &c, &fetched) == S_OK && fetched == 1) {
            IQorString* text = nullptr;
            c->Read(nullptr, nullptr, nullptr, &text);
            out.push_back(Take(text));
            c->Release();
        }
        e->Release();
        return out;
    }
    VelmoraTest::Recording* rec = nullptr;
    ITrazelDataAccess* access = nullptr;
    ITrazelDataObject* object = nullptr;
    ITrazelCommentSource* comments = nullptr;
};

TEST_F(RecordingTest, ReadersDeliverTheSamplesFromTheirStart) {
    // The order is channel, start, record. For example, {1, 0, 1} reads channel 1 of record 1 from
    // its first sample. A start outside the record gives S_FALSE, while a channel or record that
    // does not exist gives E_INVALIDARG.
    struct Case {
        LONG channel, start, record;
        HRESULT hr;
        std::vector<float> expect;
    } cases[] = {
        {0, 7, 0, S_OK, {7, 8, 9}},   {1, 0, 1, S_OK, {30, 31, 32}},
        {0, 10, 0, S_FALSE, {}},      // at the record's end: no data
        {0, -1, 0, S_FALSE, {}},      // before it
        {2, 0, 0, E_INVALIDARG, {}},  // a channel that does not exist
        {-1, 0, 0, E_INVALIDARG, {}}, // nor does channel -1
        {0, 0, 5, E_INVALIDARG, {}},  // nor record 5
    };
    for (const Case& c : cases) {
        ITrazelReader* reader = nullptr;
        EXPECT_EQ(access->OpenReader(TRAZEL_KIND_SAMPLES, c.channel, c.start, c.record, 0x7FFFFFFF, 0, &reader), c.hr)
            << c.channel << "/" << c.start << "/" << c.record;
        // A refused open leaves the pointer null, and then the case must expect no samples. This
        // also ends the pass before the null reader would be used.
        if (!reader) {
            EXPECT_TRUE(c.expect.empty());
            continue;
        }
        TrazelPosition p{};
        reader->GetPosition(&p);
        EXPECT_EQ(p.sample, c.start);
        float buf[16];
        DWORD got = 0;
        // The buffer is larger than the longest record, so one read takes all that is left: from
        // sample 7 of 10, got becomes 3. The read moves the reader to the end, which is why the
        // next one gives S_FALSE.
        reader->Read(16, buf, &got);
        EXPECT_EQ(std::vector<float>(buf, buf + got), c.expect);
        EXPECT_EQ(reader->Read(16, buf, &got), S_FALSE);
        reader->Release();
    }
}

TEST_F(RecordingTest, RecordFactsAndPositions) {
    LONG n = 0;
    EXPECT_EQ(access->GetSampleCount(0, 1, &n), S_OK);
    EXPECT_EQ(n, 3);
    // Records 0 and 1 exist, so 2 is past the last. The count answers this with S_FALSE, unlike
    // OpenReader, which gives E_INVALIDARG for a missing record.
    EXPECT_EQ(access->GetSampleCount(0, 2, &n), S_FALSE);
    double t = 0;
    access->GetRecordEnd(0, 0, &t);
    EXPECT_DOUBLE_EQ(t, 5.0);
    // The time goes in and out through the same variable: 100 lies far past the end of record 1
    // and is cut back to 3 * 0.25 = 0.75.
    t = 100;
    access->AdjustEnd(TRAZEL_KIND_CHANNEL, 1, 0, &t);
    EXPECT_DOUBLE_EQ(t, 0.75);
    double dt = 0;
    object->GetSampleInterval(1, &dt);
    EXPECT_DOUBLE_EQ(dt, 0.25);
    IQorString* title = nullptr;
    object->GetChannelTitle(0xC0000000, 1, 0xC0000000, &title);
    EXPECT_EQ(Take(title), L"Ch B");
    IQorString* units = nullptr;
    access->GetUnitsText(0x1000, 0, 0, &units);
    EXPECT_EQ(Take(units), L"mV");

    // Comment positions are in the host's own form; the data object converts both ways.
    for (TrazelPosition p : {TrazelPosition{0, 0}, TrazelPosition{9, 0}, TrazelPosition{-1, 3}, TrazelPosition{2, 1}}) {
        // A position is sample, then record. The pairs include sample -1 and record 3, neither of
        // which this recording has, so the conversion must bring back positions that hold no data
        // too.
        TrazelCommentPos host = 0;
        object->ToHostPosition(&p, &host);
        TrazelPosition back{};
        object->FromHostPosition(host, &back);
        EXPECT_EQ(back.sample, p.sample);
        EXPECT_EQ(back.record, p.record);
        // One pair is enough to show that the host's form is not the record in the high half and
        // the sample in the low half. A module that packed positions that way, instead of asking
        // the data object, would be wrong.
        if (p.sample == 2 && p.record == 1) {
            EXPECT_NE(host, (LONGLONG(1) << 32) | 2) << "not the module's own packing";
        }
    }
}

// Each getter of the recording document hands out an object with the face that modules ask it for.
TEST_F(RecordingTest, DocumentGettersAnswerTheirFaces) {
    ITrazelDocument* doc = rec->Document();
    using Getter = HRESULT (ITrazelDocument::*)(IUnknown**);
    // The getters share one signature, so a pointer to member lets a single loop call each of them
    // and ask the result for its own interface.
    struct Case {
        Getter getter;
        IID face;
    } cases[] = {
        {&ITrazelDocument::GetSelectionObject, __uuidof(ITrazelViewSelection)},
        {&ITrazelDocument::GetEventObject, __uuidof(ISubject)},
        {&ITrazelDocument::GetRecordingObject, __uuidof(ITrazelDocument)},
        {&ITrazelDocument::GetViewObject, __uuidof(ITrazelView)},
    };
    for (const Case& c : cases) {
        IUnknown* object = nullptr;
        ASSERT_EQ((doc->*c.getter)(&object), S_OK);
        IUnknown* face = nullptr;
        EXPECT_EQ(object->QueryInterface(c.face, (void**)&face), S_OK);
        if (face)
            face->Release();
        object->Release();
    }
}

TEST_F(RecordingTest, CommentsForwardAndBackwardWithinARecord) {
    ITrazelCommentEnum* e = nullptr;
    TrazelPosition start{0, 0};
    // The comments of record 0 lie at samples 2, 5 and 7, all within the limit of 9. The one in
    // record 1 must not appear, as this enumerator stays within the record of its start.
    comments->OpenForward(2, TRAZEL_ANY_CHANNEL, &start, 9, 0, &e);
    EXPECT_EQ(Texts(e, 9), (std::vector<std::wstring>{L"first", L"all channels", L"on B"}));
    comments->OpenForward(2, 0, &start, 9, 0, &e);
    EXPECT_EQ(Texts(e, 9), (std::vector<std::wstring>{L"first", L"all channels"}))
        << "a channel's comments include those of every channel";
    comments->OpenForward(2, TRAZEL_ANY_CHANNEL, &start, 9, 0, &e);
    // The limit is inclusive: the comment at sample 5 is still delivered and the one at 7 is not.
    EXPECT_EQ(Texts(e, 5), (std::vector<std::wstring>{L"first", L"all channels"})) << "the limit ends it";
    // Going back from sample 6 skips the comment at 7 and meets 5 before 2, so the texts come in
    // reverse order.
    TrazelPosition from{6, 0};
    comments->OpenBackward(2, TRAZEL_ANY_CHANNEL, &from, 0, 0, &e);
    EXPECT_EQ(Texts(e, 0), (std::vector<std::wstring>{L"all channels", L"first"}));
    TrazelPosition second{0, 1};
    comments->OpenForward(2, TRAZEL_ANY_CHANNEL, &second, 2, 0, &e);
    EXPECT_EQ(Texts(e, 2), (std::vector<std::wstring>{L"second record"}));

    ITrazelCommentAccess* batch = nullptr;
    rec->DataObject()->QueryInterface(__uuidof(ITrazelCommentAccess), (void**)&batch);
    ITrazelCommentBatchEnum* all = nullptr;
    // From sample 3 of record 0 the comment at 2 is already passed. Those at 5 and 7 remain, and
    // the one in record 1 makes three.
    TrazelPosition mid{3, 0};
    batch->OpenEnumerator(0, TRAZEL_ANY_CHANNEL, &mid, 0x7FFFFFFF, 0, &all);
    ITrazelComment* items[8] = {};
    DWORD fetched = 0;
    // S_FALSE here means fewer than the 8 asked for, not none. The items counted by fetched are
    // valid, and each carries a reference that the loop below releases.
    EXPECT_EQ(all->Next(8, items, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 3u) << "from the position to the end of the data, across records";
    for (DWORD i = 0; i < fetched; ++i)
        items[i]->Release();
    all->Release();
    batch->Release();
}

TEST_F(RecordingTest, UserActionsNotifyTheObserversWithTheirData) {
    // The observer lives on the stack while the subject keeps a pointer to it, so it has to be
    // detached before the test returns.
    RecordingObserver observer;
    observer.WatchEveryRecordingId();
    rec->Subject()->Attach(&observer);

    rec->SelectRange({1, 0}, {8, 0});
    TrazelPosition s{}, e{};
    rec->GetSelection(s, e);
    EXPECT_EQ(e.sample, 8);

    ITrazelComment* added = rec->AddComment(0, 4, 1, L"QZ: <1e-6> <Run 1>");
    // The four comments of SmallRecording and the new one.
    ASSERT_EQ(rec->Comments().size(), 5u);
    EXPECT_TRUE(rec->EditCommentText(0, L"edited"));
    EXPECT_TRUE(rec->MoveComment(0, {3, 0}));
    EXPECT_TRUE(rec->DeleteComment(1));
    rec->BlockMarking(true);

    const DWORD B0 = RecordingNotificationId(TRAZEL_B_SELECTION);
    const DWORD B31 = RecordingNotificationId(TRAZEL_B_OFFER_COMMENT);
    const DWORD B9 = RecordingNotificationId(TRAZEL_B_COMMENT_TEXT_CHANGING);
    const DWORD B35 = RecordingNotificationId(TRAZEL_B_COMMENT_MOVED);
    const DWORD B11 = RecordingNotificationId(TRAZEL_B_COMMENTS_REMOVED);
    const DWORD A2 = VelmoraTest::DocumentNotificationId(TRAZEL_A_MARKING_BLOCK);
    // Each of the six actions above sends exactly one notification, in the order of the calls. The
    // last comes from the document's set of ids and not the recording's, and the same observer
    // receives it.
    EXPECT_EQ(observer.ids, (std::vector<DWORD>{B0, B31, B9, B35, B11, A2}));

    auto seen = rec->Observed();
    // The entries line up with the ids above, so index 1 is the added comment, 3 the move, 4 the
    // removal and 5 the marking block. The size is asserted first because the indexing below
    // depends on it.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[1].As<VynNotifyOfferComment>().comment, added);
    const auto& moved = seen[3].As<VynNotifyCommentMoved>();
    // Comment 0 is the one at sample 2 of SmallRecording, and MoveComment put it at 3.
    EXPECT_EQ(moved.oldPosition.sample, 2);
    EXPECT_EQ(moved.newPosition.sample, 3);
    EXPECT_EQ(seen[4].As<VynNotifyCommentsRemoved>().count, 1u);
    // The flag is the reverse of the argument: BlockMarking(true) sends false.
    EXPECT_FALSE(seen[5].As<VynNotifyBool>().value) << "marking blocked: it is not active";

    // While the observer reads B|9, the comment still has its old text and the new one is in the data.
    struct TextReader : RecordingObserver {
        HRESULT Notify(ISubject*, DWORD id, DWORD, void* data) override {
            if (id == RecordingNotificationId(TRAZEL_B_COMMENT_TEXT_CHANGING)) {
                auto* d = static_cast<VynNotifyCommentText*>(data);
                IQorString* old = nullptr;
                d->comment->Read(nullptr, nullptr, nullptr, &old);
                oldText = Take(old);
                // The new text belongs to the notification, while Take gives up a reference to
                // what it reads. The extra AddRef makes up for that, and without it the sender's
                // string would lose a reference. The old text needs none, as Read handed it out to
                // this caller.
                d->newText->AddRef();
                newText = Take(d->newText);
            }
            return S_OK;
        }
        std::wstring oldText, newText;
    } reader;
    reader.onlyIds = {RecordingNotificationId(TRAZEL_B_COMMENT_TEXT_CHANGING)};
    rec->Subject()->Attach(&reader);
    rec->EditCommentText(0, L"again");
    // The old text is "edited" and not "first", because the first half of the test has already
    // changed comment 0.
    EXPECT_EQ(reader.oldText, L"edited");
    EXPECT_EQ(reader.newText, L"again");
    rec->Subject()->Detach(&reader);
    rec->Subject()->Detach(&observer);
}

TEST_F(RecordingTest, ModuleCallsOnCommentsNotifyToo) {
    RecordingObserver observer;
    observer.WatchEveryRecordingId();
    rec->Subject()->Attach(&observer);
    ITrazelDocument* doc = rec->Document();
    // AddComment on the document takes the position in the host's form, so sample 6 of record 0 is
    // converted first.
    TrazelCommentPos at = rec->ToHostPosition({6, 0});
    IQorString* text = nullptr;
    FrameworkObject<IVynIdRegistry>()->GetValueText(0, 1, &text);
    EXPECT_EQ(doc->AddComment(0, 0, at, text, 7, 0xF7F40000), S_OK);
    EXPECT_EQ(doc->AddComment(0, 5, at, text, 7, 0xF7F40000), E_INVALIDARG) << "no channel 5";
    text->Release();
    // This differs from the user's action, rec->AddComment, which sends the offer notification.
    // The refused call for channel 5 must leave no trace either.
    EXPECT_TRUE(observer.ids.empty()) << "adding a comment sends nothing";
    auto all = rec->Comments();
    ASSERT_EQ(all.size(), 5u);
    // The comments are listed by position and not by age: those at samples 2 and 5 come first, so
    // the new one at 6 has index 2, ahead of the one at 7.
    EXPECT_EQ(all[2].classId, 7u);

    ITrazelCommentEnum* e = nullptr;
    TrazelPosition start{6, 0};
    // Start and limit are both sample 6 and the class is 7, so only the comment just added can
    // match.
    comments->OpenForward(0, TRAZEL_ANY_CHANNEL, &start, 6, 7, &e);
    ITrazelComment* c = nullptr;
    DWORD fetched = 0;
    ASSERT_EQ(e->Next(1, 6, &c, &fetched), S_OK) << "the class filter finds it";
    e->Release();
    // The reference in c came from Next and is still held, which is why the comment can be read
    // after its deletion. It is released only at the end.
    EXPECT_EQ(doc->DeleteComments(1, &c), S_OK);
    EXPECT_EQ(observer.ids, (std::vector<DWORD>{RecordingNotificationId(TRAZEL_B_COMMENTS_REMOVED)}));
    EXPECT_EQ(rec->Comments().size(), 4u);
    TrazelCommentPos pos = 0;
    EXPECT_EQ(c->Read(&pos, nullptr, nullptr, nullptr), S_OK) << "a deleted comment can still be read";
    EXPECT_EQ(doc->SetCommentText(0, c, nullptr), E_INVALIDARG);
    c->Release();
    rec->Subject()->Detach(&observer);
}

TEST_F(RecordingTest, EditingDataAsksFirstAndAnObjectionStopsIt) {
    struct Objector : RecordingObserver {
        // The objection is an exception thrown out of Notify, not a failing result. The base runs
        // first so that the id is recorded even when the throw follows.
        HRESULT Notify(ISubject* s, DWORD id, DWORD a, void* d) override {
            RecordingObserver::Notify(s, id, a, d);
            if (object && id == RecordingNotificationId(TRAZEL_B_BEFORE_EDIT_AT))
                throw std::runtime_error("the user said no");
            return S_OK;
        }
        bool object = true;
    } observer;
    observer.WatchEveryRecordingId();
    rec->Subject()->Attach(&observer);
    EXPECT_FALSE(rec->EditData(0, 0, 4, {40, 50}));
    // The refused edit leaves the old sample, whose value equals its index 4.
    EXPECT_EQ(rec->Samples(0, 0)[4], 4.0f);
    // The closing notification is sent after an objection too, so an observer that started
    // something at the beginning of an edit can rely on it to finish.
    EXPECT_EQ(observer.ids.back(), RecordingNotificationId(TRAZEL_B_EDIT_DONE));

    observer.object = false;
    // The ids of the refused edit are dropped, so the list below shows the accepted one alone.
    observer.ids.clear();
    EXPECT_TRUE(rec->EditData(0, 0, 4, {40, 50}));
    // The values are written from sample 4 on, so 40 lands at 4 and 50 at 5.
    EXPECT_EQ(rec->Samples(0, 0)[5], 50.0f);
    EXPECT_EQ(observer.ids, (std::vector<DWORD>{RecordingNotificationId(TRAZEL_B_EDIT_BEGIN),
                                                RecordingNotificationId(TRAZEL_B_BEFORE_EDIT_AT),
                                                RecordingNotificationId(TRAZEL_B_AFTER_EDIT_AT),
                                                RecordingNotificationId(TRAZEL_B_EDIT_FINISH),
                                                RecordingNotificationId(TRAZEL_B_EDIT_DONE)}));
    auto seen = rec->Observed();
    // Counted from the end, because the notifications of the refused edit may stand before these.
    // The last is the done one, the second last the finish, and the third last the one after the
    // edit, which carries the position.
    EXPECT_EQ(seen[seen.size() - 3].As<VynNotifyEditAt>().position.sample, 4);
    rec->Subject()->Detach(&observer);
}

// An online-data sink that logs the operations the host calls.
class LoggingSink : public IOnlineDataSink {
public:
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = this;
        return S_OK;
    }
    // The count is fixed and nothing is deleted on Release, so the sink can live on the test's
    // stack.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetSinkInfo(DWORD*, VARIANT_BOOL*) override { return Log("info"); }
    HRESULT PrepareSampling(DWORD) override { return Log("prepare"); }
    HRESULT StartSampling(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                          VARIANT_BOOL canMark) override {
        // VARIANT_TRUE is -1, so a host that passed a plain 1 would be logged as "start ?" and
        // fail the comparison in the test.
        return Log(canMark == VARIANT_TRUE    ? "start, can mark"
                   : canMark == VARIANT_FALSE ? "start, blocked"
                                              : "start ?");
    }
    HRESULT DataAvailable(LONG, LONG n) override { return Log("data " + std::to_string(n)); }
    // The log tells whether the host passed a place for the result, so a null pointer shows up as
    // a different entry.
    HRESULT StopSampling(DWORD* result) override { return Log(result ? "stop" : "stop without result"); }
    HRESULT FinishSampling(DWORD) override { return Log("finish"); }
    HRESULT RecordStarted(LONG r) override { return Log("record " + std::to_string(r)); }
    HRESULT GetSinkData(DWORD, void*) override { return E_NOTIMPL; }
    HRESULT SetSinkData(DWORD, void*) override { return E_NOTIMPL; }
    HRESULT RecordEnded(LONG r) override { return Log("ended " + std::to_string(r)); }
    HRESULT GetPendingCount(DWORD*) override { return S_OK; }
    HRESULT GetProgress(DWORD, DWORD, DWORD, DWORD*) override { return S_OK; }
    // Returns S_OK so that an operation can log and succeed in one statement, and the host sees no
    // failure that might change its sequence.
    HRESULT Log(const std::string& s) {
        log.push_back(s);
        return S_OK;
    }
    std::vector<std::string> log;
};

TEST_F(RecordingTest, SamplingCallsTheSinksInOrder) {
    LoggingSink sink;
    IOnlineDataSinkRegistry* sinks = nullptr;
    // Documents find the registry on the host object and on the data object: it is one registry.
    rec->HostObject()->QueryInterface(__uuidof(IOnlineDataSinkRegistry), (void**)&sinks);
    // The registry is given the address of a stack object, so the Unregister at the end has to
    // come before the test returns.
    ASSERT_EQ(sinks->Register(&sink), S_OK);
    EXPECT_EQ(rec->SinkCount(), 1);
    rec->StartSampling();
    // One inner list for each channel, so the sink hears of 3 new samples, not 6.
    rec->AppendSamples({{1, 2, 3}, {4, 5, 6}});
    rec->StopSampling();
    // The recording already has records 0 and 1, so sampling opens record 2. The record starts
    // after the sampling does and ends before it stops.
    EXPECT_EQ(sink.log, (std::vector<std::string>{"prepare", "start, can mark", "record 2", "data 3", "ended 2", "stop",
                                                  "finish"}));
    EXPECT_EQ(rec->RecordCount(), 3);
    EXPECT_EQ(rec->Samples(2, 1), (std::vector<float>{4, 5, 6}));
    // While marking is blocked the sampling start says so.
    sink.log.clear();
    rec->BlockMarking(true);
    rec->StartSampling();
    rec->StopSampling();
    // Asserted before the index below, which would read past the end of a shorter log. Entry 0 is
    // the prepare call, entry 1 the start.
    ASSERT_GE(sink.log.size(), 2u);
    EXPECT_EQ(sink.log[1], "start, blocked");
    sinks->Unregister(&sink);
    EXPECT_EQ(rec->SinkCount(), 0);
    sinks->Release();
}

TEST_F(RecordingTest, FrameKeepsTheHotkeyManagerAndTheDataPad) {
    IDocumentFrame* frame = nullptr;
    rec->HostObject()->QueryInterface(__uuidof(IDocumentFrame), (void**)&frame);
    IUnknown* object = nullptr;
    ASSERT_EQ(frame->GetObjectById(VelmoraTest::IdOf(GUID_A01E0F88, 0), &object), S_OK);
    IShortcutKeyManager* keys = nullptr;
    object->QueryInterface(__uuidof(IShortcutKeyManager), (void**)&keys);
    IQorString* category = nullptr;
    IQorString* name = nullptr;
    // The registry serves as a source of host strings: the text of value 1 is "1" and that of
    // value 2 is "2". These are the names by which HotkeyCode finds the shortcut below.
    FrameworkObject<IVynIdRegistry>()->GetValueText(0, 1, &category);
    FrameworkObject<IVynIdRegistry>()->GetValueText(0, 2, &name);
    DWORD code = 0;
    // The same lookup fails before Define and succeeds after it, so the code found must come from
    // this definition.
    EXPECT_EQ(keys->GetCode(category, name, &code), E_FAIL);
    keys->Define(0, 0x710001, 0, category, name, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(keys->GetCode(category, name, &code), S_OK);
    EXPECT_EQ(code, 0x710001u);
    EXPECT_EQ(rec->HotkeyCode(L"1", L"2"), 0x710001u);

    IUnknown* padObject = nullptr;
    ASSERT_EQ(rec->Document()->GetAttachedObject(VelmoraTest::IdOf(GUID_DataPad, 0), 1, &padObject), S_OK);
    ITrazelDataPad* pad = nullptr;
    padObject->QueryInterface(__uuidof(ITrazelDataPad), (void**)&pad);
    // The text of name, "2", is reused as the cell's content. The last two numbers select the
    // cell, which the test reads back as DataPad()[1][2].
    pad->SetPadCellText(0, 0, 1, 2, name, VARIANT_TRUE);
    IQorString* back = nullptr;
    pad->GetPadCellText(0, 0, 1, 2, &back);
    EXPECT_EQ(Take(back), L"2");
    EXPECT_EQ(rec->DataPad()[1][2], L"2");
    // Each pointer here holds a reference of its own, even where two are faces of one object, so
    // each is released once. The casts give the list a single element type. The string in back is
    // absent because Take has already released it.
    for (IUnknown* u :
         {(IUnknown*)pad, padObject, (IUnknown*)keys, object, (IUnknown*)frame, (IUnknown*)category, (IUnknown*)name})
        u->Release();
}

TEST(SampleRecording, DosesWithCommentsOnEveryChannel) {
    RecordingDesc d = VelmoraTest::SampleRecording();
    ASSERT_EQ(d.channels.size(), 3u);
    ASSERT_EQ(d.records.size(), 1u);
    ASSERT_EQ(d.comments.size(), 9u);
    EXPECT_EQ(d.comments[0].text, L"QZ: <1e-09M> <Run 1>");
    // The responses rise with the dose.
    const auto& ch = d.records[0].samples[0];
    // Averages the 500 samples just before a comment, the level reached before the next dose acts.
    // The sample must be at least 500, since a negative index would turn into a huge one in the
    // cast.
    auto meanBefore = [&](LONG sample) {
        double s = 0;
        for (LONG i = sample - 500; i < sample; ++i)
            s += ch[size_t(i)];
        return s / 500;
    };
    EXPECT_LT(meanBefore(d.comments[1].sample), meanBefore(d.comments[8].sample));
    RecordingDesc again = VelmoraTest::SampleRecording();
    // Comparing whole channels for exact equality means that the generated signal may not depend
    // on the clock or on an unseeded random source.
    EXPECT_EQ(again.records[0].samples[2], d.records[0].samples[2]) << "the same on every run";
}

} // namespace
