// Event tables: fix-up at first use, first match in table order, the kinds' dispatch, and a class's table
// before its bases'.
#include "host_fixture.h"

#include "host/event_table.h"
#include "host/msg_id.h"

#include <utility>

namespace {

// The ids belonging to a GUID are fetched once and then kept for the process. Tests that count
// fetches or make them fail therefore have GUIDs of their own, which no other test has resolved
// before them.
constexpr GUID kTableGuid = MakeGuid("{0E7A0001-0000-4000-8000-00000000AB01}");
constexpr GUID kLazyGuid = MakeGuid("{0E7A0004-0000-4000-8000-00000000AB04}");
constexpr GUID kRetryGuid = MakeGuid("{0E7A0002-0000-4000-8000-00000000AB02}");
constexpr GUID kDirectGuid = MakeGuid("{0E7A0005-0000-4000-8000-00000000AB05}");
constexpr GUID kResubscribeGuid = MakeGuid("{0E7A0006-0000-4000-8000-00000000AB06}");
constexpr GUID kGoneGuid = MakeGuid("{0E7A0007-0000-4000-8000-00000000AB07}");

// Holds what the handlers received. The log tells which handler ran and in what order, and the
// other fields keep the parameters so that a value read from the wrong place can be seen.
struct Calls {
    std::vector<std::string> log;
    double number = 0;
    DWORD word = 0;
    bool flag = false;
    DWORD count = 0;
    // This pointer and the next are stored only to be compared with what the test passed in. They
    // are not followed.
    ITrazelComment** list = nullptr;
    ITrazelComment* offered = nullptr;
    DWORD word8 = 0;
};

class BaseHandler : public VynCppEventHandler {
    VYN_DECLARE_EVENT_TABLE(BaseHandler, VynCppEventHandler)
public:
    void OnBaseOnly() { calls.log.push_back("base only"); }
    void OnShared() { calls.log.push_back("base shared"); }
    // Kept in the base so that handlers of both classes write to one log, and a test can tell
    // which level answered.
    Calls calls;
};

class Handler : public BaseHandler {
    VYN_DECLARE_EVENT_TABLE(Handler, BaseHandler)
public:
    void OnFirst() { calls.log.push_back("first"); }
    void OnSecond() { calls.log.push_back("second"); }
    // Both tables have an entry for 0x901 and the one found first decides. The two handlers log
    // different words, so a lookup that began with the base would show.
    void OnShared() { calls.log.push_back("own shared"); }
    void OnState(IVynCommandState* state) {
        calls.log.push_back("state");
        // Disabling is the opposite of what a command with only an execute entry gets, so the
        // state test can tell this handler's answer from the default one.
        state->SetEnabled(VARIANT_FALSE);
    }
    void OnRange() { calls.log.push_back("range"); }
    void OnDouble(double x) { calls.number = x; }
    void OnWordBool(DWORD w, bool b) {
        calls.word = w;
        calls.flag = b;
    }
    void OnRemoved(DWORD count, ITrazelComment** list, DWORD) {
        calls.count = count;
        calls.list = list;
    }
    void OnOffer(DWORD, DWORD, DWORD, DWORD, DWORD, ITrazelComment* comment, DWORD, DWORD w8) {
        calls.offered = comment;
        calls.word8 = w8;
    }
    void OnNothing() { calls.log.push_back("notified"); }
    // A message handler's return value decides: 0 ends the search with the message handled, while
    // the 1 of OnPassed leaves it unhandled although the handler has run.
    DWORD OnTaken() {
        calls.log.push_back("taken");
        return 0;
    }
    DWORD OnPassed() {
        calls.log.push_back("passed");
        return 1;
    }
    DWORD OnAnyOfClass() {
        calls.log.push_back("any of class");
        return 0;
    }
};

// 0x900 appears only here, and so reaches a Handler through its base. 0x901 is also in the derived
// table, which hides this entry for a Handler.
EventTableEntry BaseHandler::s_eventTable[] = {
    VynTableHeader(),
    VynExecuteEntry<BaseHandler>(&FixedIdGetter<0x900>, &BaseHandler::OnBaseOnly),
    VynExecuteEntry<BaseHandler>(&FixedIdGetter<0x901>, &BaseHandler::OnShared),
    VynTableEnd(),
};

// Rows are tried from the top. 0x200 has both an execute row and a state row, which are told apart
// by kind, so neither hides the other. The range row gives its end as the first id outside, so
// 0x300 to 0x305 covers five ids. The last message row adds a mask of 0, which makes it match by
// message class.
EventTableEntry Handler::s_eventTable[] = {
    VynTableHeader(),
    VynExecuteEntry<Handler>(&MsgIdGetter<&kTableGuid, 1>, &Handler::OnFirst),
    VynExecuteEntry<Handler>(&MsgIdGetter<&kTableGuid, 1>, &Handler::OnSecond),
    VynExecuteEntry<Handler>(&FixedIdGetter<0x901>, &Handler::OnShared),
    VynExecuteEntry<Handler>(&FixedIdGetter<0x200>, &Handler::OnFirst),
    VynStateEntry<Handler>(&FixedIdGetter<0x200>, &Handler::OnState),
    VynExecuteRangeEntry<Handler>(&FixedIdGetter<0x300>, &FixedIdGetter<0x305>, &Handler::OnRange),
    VynNotifyEntry<Handler>(&FixedIdGetter<0x400>, &Handler::OnDouble),
    VynNotifyEntry<Handler>(&FixedIdGetter<0x401>, &Handler::OnWordBool),
    VynNotifyEntry<Handler>(&FixedIdGetter<0x402>, &Handler::OnRemoved),
    VynNotifyEntry<Handler>(&FixedIdGetter<0x403>, &Handler::OnOffer),
    VynNotifyEntry<Handler>(&MsgIdGetter<&kTableGuid, 4>, &Handler::OnNothing),
    VynMessageEntry<Handler>(&FixedIdGetter<0x00500001>, &Handler::OnTaken),
    VynMessageEntry<Handler>(&FixedIdGetter<0x00500002>, &Handler::OnPassed),
    VynMessageEntry<Handler>(&FixedIdGetter<0x00600000>, &Handler::OnAnyOfClass, 0),
    VynTableEnd(),
};

class EventTables : public HostTest {};

// A table of its own, so that no other test fixes it up first.
class LazyHandler : public VynCppEventHandler {
    VYN_DECLARE_EVENT_TABLE(LazyHandler, VynCppEventHandler)
public:
    void OnFirst() { log.push_back("first"); }
    void OnSecond() { log.push_back("second"); }
    std::vector<std::string> log;
};
// Both rows ask for the same GUID and index, which serves two checks: the id is fetched once for
// the two, and the upper row wins.
EventTableEntry LazyHandler::s_eventTable[] = {
    VynTableHeader(),
    VynExecuteEntry<LazyHandler>(&MsgIdGetter<&kLazyGuid, 1>, &LazyHandler::OnFirst),
    VynExecuteEntry<LazyHandler>(&MsgIdGetter<&kLazyGuid, 1>, &LazyHandler::OnSecond),
    VynTableEnd(),
};

TEST_F(EventTables, IdGettersAreResolvedAtTheFirstLookupOnly) {
    // The first lookup happens once a process; a repeated run (--gtest_repeat) has nothing left to watch.
    static bool ranBefore = false;
    // exchange returns the old value and stores true, so the first run gets false and goes on, and
    // a later run in the same process is skipped.
    if (std::exchange(ranBefore, true))
        GTEST_SKIP() << "the table was fixed up by an earlier run in this process";
    // Read before the handler is built, so that a fetch made by the constructor would be counted
    // as well.
    int before = VelmoraTest::IdRegistryCalls();
    LazyHandler h;
    EXPECT_EQ(VelmoraTest::IdRegistryCalls(), before) << "building a handler asks nothing";
    // The first row carries the mark for the whole table. While it is set the rows still hold
    // getters; the first lookup replaces them with ids and clears it.
    EXPECT_EQ(LazyHandler::s_eventTable[0].flags, EVF_UNFIXED);
    const DWORD id = VelmoraTest::IdOf(kLazyGuid, 1);
    EXPECT_EQ(VynCommandHandler::ExecuteCommand(&h, id), S_OK);
    int after = VelmoraTest::IdRegistryCalls();
    EXPECT_EQ(after, before + 1) << "one GUID, one question";
    EXPECT_EQ(LazyHandler::s_eventTable[0].flags, 0);
    VynCommandHandler::ExecuteCommand(&h, id);
    // The second command finds a table of finished ids, so the number of registry calls stands
    // still.
    EXPECT_EQ(VelmoraTest::IdRegistryCalls(), after);
    EXPECT_EQ(h.log, (std::vector<std::string>{"first", "first"})) << "the first of two matching entries";
    EXPECT_EQ((MsgIdGetter<&kLazyGuid, 1>()), (MsgIdClass<&kLazyGuid, 1>::GetId())) << "both forms agree";
}

TEST_F(EventTables, CommandsTableOfCases) {
    Handler h;
    struct Case {
        DWORD id;
        HRESULT hr;
        const char* called; // nullptr: nothing
    } cases[] = {
        {0x901, S_OK, "own shared"}, // the class's table before its base's
        {0x900, S_OK, "base only"},  // a base's entry still answers
        {0x300, S_OK, "range"},      // a range includes its first id
        {0x304, S_OK, "range"},      // and its last
        {0x305, S_FALSE, nullptr},   // not its end
        {0x777, S_FALSE, nullptr},   // nobody takes it
    };
    for (const Case& c : cases) {
        // One handler serves all the cases, so without this a row would still see the words logged
        // by the one before it.
        h.calls.log.clear();
        EXPECT_EQ(VynCommandHandler::ExecuteCommand(&h, c.id), c.hr) << std::hex << c.id;
        if (c.called)
            EXPECT_EQ(h.calls.log, std::vector<std::string>{c.called}) << std::hex << c.id;
        else
            EXPECT_TRUE(h.calls.log.empty()) << std::hex << c.id;
    }
}

TEST_F(EventTables, StateQueries) {
    Handler h;
    struct Case {
        DWORD id;
        HRESULT hr;
        VARIANT_BOOL enabled;
        // Counts the calls that reached the state object. For 0x200 it must be 1, so the default
        // "enabled" may not be set in addition to what the handler says.
        int calls;
    } cases[] = {
        {0x200, S_OK, VARIANT_FALSE, 1}, // its own state entry
        {0x900, S_OK, VARIANT_TRUE, 1},  // an execute entry alone: enabled
        {0x777, S_FALSE, 0x1234, 0},     // neither: the state object is untouched
    };
    for (const Case& c : cases) {
        // A new object for each row: the call count begins again, and an untouched enabled value
        // is still the 0x1234 it started with, which is neither VARIANT_TRUE nor VARIANT_FALSE.
        TestCommandState state;
        EXPECT_EQ(VynCommandHandler::QueryCommandState(&h, c.id, &state), c.hr);
        EXPECT_EQ(state.enabled, c.enabled);
        EXPECT_EQ(state.calls, c.calls);
    }
}

TEST_F(EventTables, NotificationsReadTheirParametersFromTheData) {
    Handler h;
    double x = 2.5;
    VynCommandHandler::DispatchNotification(&h, nullptr, 0x400, &x);
    EXPECT_EQ(h.calls.number, 2.5);
    // Laid out like the parameters of OnWordBool, first the DWORD and then the bool. The
    // dispatcher gets only an untyped address, so the agreement between struct and handler is all
    // that puts the values in the right places.
    struct {
        DWORD w;
        bool b;
    } wb{77, true};
    VynCommandHandler::DispatchNotification(&h, nullptr, 0x401, &wb);
    EXPECT_EQ(h.calls.word, 77u);
    EXPECT_TRUE(h.calls.flag);
    ITrazelComment* list[2] = {};
    VynNotifyCommentsRemoved removed{2, list, 0};
    VynCommandHandler::DispatchNotification(&h, nullptr, 0x402, &removed);
    EXPECT_EQ(h.calls.count, 2u);
    EXPECT_EQ(h.calls.list, list);
    // The words are all different, so a read that slipped by one would be noticed: the eighth must
    // arrive as 8 and not 7. The comment address is made up and may be compared but not followed.
    VynNotifyOfferComment offer{{1, 2, 3, 4, 5}, reinterpret_cast<ITrazelComment*>(0x1000), 7, 8};
    VynCommandHandler::DispatchNotification(&h, nullptr, 0x403, &offer);
    EXPECT_EQ(h.calls.offered, offer.comment);
    EXPECT_EQ(h.calls.word8, 8u);
    // The entry for 0x401 exists and its handler wants two parameters, so with a null block there
    // is nothing to read them from. This call and the next one only have to return.
    VynCommandHandler::DispatchNotification(&h, nullptr, 0x401, nullptr); // no data: not called
    VynCommandHandler::DispatchNotification(&h, nullptr, 0x499, &x);      // nobody: ignored
}

// A message made by the host's message service.
IMessage* MakeMessage(DWORD id, DWORD flags = 0) {
    DWORD block = 0;
    // The caller receives a reference and has to release it, as the message test does after each
    // case.
    return MakeHostMessage(id, flags, &block);
}

TEST_F(EventTables, MessagesAreHandledWhenTheHandlerReturnsZero) {
    Handler h;
    struct Case {
        DWORD id;
        // Separate from called, because a handler can run without taking the message: for
        // 0x00500002 "passed" is logged and the result is still false.
        bool handled;
        const char* called;
    } cases[] = {
        {0x00500001, true, "taken"},
        {0x00500002, false, "passed"},
        {0x00500003, false, nullptr},       // mask 0xFFFF: only the exact id
        {0x00600009, true, "any of class"}, // mask 0: any message of that class
    };
    for (const Case& c : cases) {
        h.calls.log.clear();
        IMessage* m = MakeMessage(c.id, 8);
        EXPECT_EQ(h.HandleMessage(m), c.handled) << std::hex << c.id;
        // The handler object keeps the flags of the message it was given, here the 8 passed to
        // MakeMessage, where handlers without parameters can look them up.
        EXPECT_EQ(h.messageFlags, 8u);
        m->Release();
        if (c.called)
            EXPECT_EQ(h.calls.log, std::vector<std::string>{c.called});
        else
            EXPECT_TRUE(h.calls.log.empty());
    }
}

TEST_F(EventTables, SubscribingAttachesEveryNotificationIdThroughTheProxy) {
    Handler h;
    ISubject* subject = nullptr;
    CoGetClassObject(CLSID_VynFrameWork, CLSCTX_ALL, nullptr, __uuidof(ISubject), (void**)&subject);
    IVynSubjectRegistry* registry = nullptr;
    CoGetClassObject(CLSID_VynFrameWork, CLSCTX_ALL, nullptr, __uuidof(IVynSubjectRegistry), (void**)&registry);
    // Goes to the proxy directly, not through AddSubject, so this covers the attaching alone and
    // leaves the handler's own list of subjects out of it.
    h.proxy->Subscribed(subject);
    subject->Notify(VelmoraTest::IdOf(kTableGuid, 4), nullptr);
    // No row has this id, so the log must still hold exactly one word afterwards.
    subject->Notify(0x999, nullptr);
    EXPECT_EQ(h.calls.log, std::vector<std::string>{"notified"});
    // The registry is told while the test still holds its reference, so the subject is certain to
    // be alive during the call.
    registry->ForgetSubject(subject);
    registry->Release();
    subject->Release();
}

TEST_F(EventTables, SetProxyMovesTheSubjectsAndDetachesTheOldProxy) {
    Handler h;
    ISubject* subject = nullptr;
    CoGetClassObject(CLSID_VynFrameWork, CLSCTX_ALL, nullptr, __uuidof(ISubject), (void**)&subject);
    h.AddSubject(subject);
    EXPECT_EQ(h.subjects.GetCount(), 1u);
    VynProxyEventHandlerBase* old = h.proxyObject;
    // SetProxy makes the handler let go of this proxy. The extra reference keeps it alive for the
    // checks on a detached proxy and is released at the end.
    static_cast<IObserver*>(old)->AddRef();

    auto* other = new VynProxyEventHandler;
    static_cast<IObserver*>(other)->AddRef();
    h.SetProxy(other);
    EXPECT_EQ(h.subjects.GetCount(), 0u) << "after SetProxy the list is empty";
    // The link is moved from one proxy to the other. The old one must lose its pointer, or it
    // could go on calling a handler that it no longer serves.
    EXPECT_EQ(other->handler, &h);
    EXPECT_EQ(old->handler, nullptr);
    // 0x900 is in the table, so a proxy that still had its handler would have logged "base only".
    // The empty log shows that S_OK came without any call.
    EXPECT_EQ(old->Execute(0x900), S_OK) << "a detached proxy answers S_OK";
    EXPECT_TRUE(h.calls.log.empty());
    EXPECT_EQ(other->Execute(0x900), S_OK);
    EXPECT_EQ(h.calls.log, std::vector<std::string>{"base only"});
    EXPECT_EQ(h.sender.target, reinterpret_cast<ULONG_PTR>(static_cast<IMessageHandler*>(other)))
        << "the handler sends to the proxy's target";

    // The subject was attached to the new proxy: its notifications reach the table once.
    subject->Notify(VelmoraTest::IdOf(kTableGuid, 4), nullptr);
    // A single "notified" means that the old proxy was detached from the subject. Had both been
    // attached, the word would be there twice.
    EXPECT_EQ(h.calls.log, (std::vector<std::string>{"base only", "notified"}));

    // A subject that is removed no longer reaches the handler.
    h.AddSubject(subject);
    EXPECT_EQ(h.subjects.GetCount(), 1u);
    h.RemoveSubject(subject);
    EXPECT_EQ(h.subjects.GetCount(), 0u);
    subject->Notify(VelmoraTest::IdOf(kTableGuid, 4), nullptr);
    // The two words are those from before. The notification sent after the removal added none.
    EXPECT_EQ(h.calls.log.size(), 2u);
    static_cast<IObserver*>(old)->Release();
    static_cast<IObserver*>(other)->Release();
    IVynSubjectRegistry* registry = nullptr;
    CoGetClassObject(CLSID_VynFrameWork, CLSCTX_ALL, nullptr, __uuidof(IVynSubjectRegistry), (void**)&registry);
    registry->ForgetSubject(subject);
    registry->Release();
    subject->Release();
}

// A table whose getter meets a failing id registry is fixed up again later, not kept with index 0.
class RetryHandler : public VynCppEventHandler {
    VYN_DECLARE_EVENT_TABLE(RetryHandler, VynCppEventHandler)
public:
    void OnRun() { ++runs; }
    int runs = 0;
};
EventTableEntry RetryHandler::s_eventTable[] = {
    VynTableHeader(),
    VynExecuteEntry<RetryHandler>(&MsgIdGetter<&kRetryGuid, 3>, &RetryHandler::OnRun),
    VynTableEnd(),
};

TEST_F(EventTables, AFailedIdFetchIsNotCachedAsIndexZero) {
    static bool ranBefore = false;
    if (std::exchange(ranBefore, true))
        GTEST_SKIP() << "the id was fetched for good by an earlier run in this process";
    RetryHandler h;
    VelmoraTest::SetIdRegistryFailing(true);
    // With no answer from the registry the GUID contributes 0, so index 3 gives the id 0 + 3 = 3.
    // The command still runs, but the table must not keep that value.
    EXPECT_EQ(VynCommandHandler::ExecuteCommand(&h, 3), S_OK) << "while the registry fails the id is 3 alone";
    EXPECT_EQ((MsgIdClass<&kRetryGuid, 3>::GetId()), 3u);
    VelmoraTest::SetIdRegistryFailing(false);
    const DWORD id = VelmoraTest::IdOf(kRetryGuid, 3);
    EXPECT_EQ((MsgIdClass<&kRetryGuid, 3>::GetId()), id);
    EXPECT_EQ(VynCommandHandler::ExecuteCommand(&h, id), S_OK);
    // The row now holds the real id and has dropped the makeshift 3. If the first lookup had been
    // kept, this call would succeed and the one above would not.
    EXPECT_EQ(VynCommandHandler::ExecuteCommand(&h, 3), S_FALSE);
    // One run came from the id 3 during the failure and one from the real id. The last call found
    // no entry.
    EXPECT_EQ(h.runs, 2);
}

// A table fixed up directly while the id registry fails keeps its getters for the fix-up that follows.
class DirectHandler : public VynCppEventHandler {
    VYN_DECLARE_EVENT_TABLE(DirectHandler, VynCppEventHandler)
public:
    void OnRun() { ++runs; }
    int runs = 0;
};
EventTableEntry DirectHandler::s_eventTable[] = {
    VynTableHeader(),
    VynExecuteEntry<DirectHandler>(&MsgIdGetter<&kDirectGuid, 2>, &DirectHandler::OnRun),
    VynTableEnd(),
};

TEST_F(EventTables, ADirectFixUpWhileTheRegistryFailsKeepsTheGetters) {
    static bool ranBefore = false;
    if (std::exchange(ranBefore, true))
        GTEST_SKIP() << "the table was fixed up for good by an earlier run in this process";
    VelmoraTest::SetIdRegistryFailing(true);
    // Fixes the table up without a handler or a lookup, so the failure is met by this function
    // alone.
    FixUpEventTable(DirectHandler::s_eventTable);
    EXPECT_EQ(DirectHandler::s_eventTable[0].flags, EVF_UNFIXED) << "to be fixed up again";
    VelmoraTest::SetIdRegistryFailing(false);
    // The handler is built only now, with the registry answering again. Its first lookup finds the
    // table still marked and completes the fix-up.
    DirectHandler h;
    const DWORD id = VelmoraTest::IdOf(kDirectGuid, 2);
    EXPECT_EQ(VynCommandHandler::ExecuteCommand(&h, id), S_OK) << "the lookup calls the getter, not the id 2";
    EXPECT_EQ(DirectHandler::s_eventTable[0].flags, 0);
    // Must do nothing when the mark is cleared. A second pass that took a finished id for a getter
    // would call a number as if it were a function.
    FixUpEventTable(DirectHandler::s_eventTable); // fixed already: the ids stay ids
    EXPECT_EQ(VynCommandHandler::ExecuteCommand(&h, id), S_OK);
    EXPECT_EQ(h.runs, 2);
}

// A subscription made while the id registry fails is made again with the real ids once the table is fixed up.
// One table for each GUID, so that each case starts with a table not fixed up yet.
template <const GUID* G> class NoteHandler : public VynCppEventHandler {
    VYN_DECLARE_EVENT_TABLE(NoteHandler, VynCppEventHandler)
public:
    void OnNote() { ++notes; }
    // Does nothing on purpose. It gives the table a row with a fixed id, so that a test can start
    // a lookup without knowing any id from the registry.
    void OnRun() {}
    int notes = 0;
};
// As a static member of a template, the table exists once for each GUID. Handlers of the same
// instantiation share it, and the second half of the test below depends on that.
template <const GUID* G>
EventTableEntry NoteHandler<G>::s_eventTable[] = {
    VynTableHeader(),
    VynNotifyEntry<NoteHandler>(&MsgIdGetter<G, 6>, &NoteHandler::OnNote),
    VynExecuteEntry<NoteHandler>(&FixedIdGetter<0x950>, &NoteHandler::OnRun),
    VynTableEnd(),
};
using ResubscribeHandler = NoteHandler<&kResubscribeGuid>;
using GoneHandler = NoteHandler<&kGoneGuid>;

TEST_F(EventTables, ASubscriptionMadeWhileTheRegistryFailsIsMadeAgainWithTheRealIds) {
    static bool ranBefore = false;
    if (std::exchange(ranBefore, true))
        GTEST_SKIP() << "the table was fixed up for good by an earlier run in this process";
    ISubject* subject = nullptr;
    CoGetClassObject(CLSID_VynFrameWork, CLSCTX_ALL, nullptr, __uuidof(ISubject), (void**)&subject);
    // Fetched while the registry still answers, to have the real id at hand for the notifications
    // sent later.
    const DWORD id = VelmoraTest::IdOf(kResubscribeGuid, 6);
    {
        ResubscribeHandler h;
        VelmoraTest::SetIdRegistryFailing(true);
        // During the failure index 6 resolves to the plain id 6, and the subject is attached under
        // that. The handler has to remember that this subscription needs to be made again.
        h.AddSubject(subject);
        VelmoraTest::SetIdRegistryFailing(false);
        subject->Notify(id, nullptr);
        EXPECT_EQ(h.notes, 0) << "attached for the id 6 alone so far";
        // The command itself is of no interest. Its lookup completes the table, and that is the
        // moment at which the pending subscription is repeated with the real id.
        EXPECT_EQ(VynCommandHandler::ExecuteCommand(&h, 0x950), S_OK) << "a lookup fixes the table up";
        subject->Notify(id, nullptr);
        EXPECT_EQ(h.notes, 1);
        // The same subject is used again in the next block, so this handler is taken off it before
        // it goes out of scope.
        h.RemoveSubject(subject);
    }
    // A handler gone before its table was fixed up leaves nothing behind to subscribe.
    {
        // On the heap, so that it can be destroyed at a chosen moment: after it has subscribed and
        // before its table is fixed up.
        auto* gone = new GoneHandler;
        VelmoraTest::SetIdRegistryFailing(true);
        gone->AddSubject(subject);
        delete gone;
        VelmoraTest::SetIdRegistryFailing(false);
        // Shares its table with the deleted handler, so its lookup runs the fix-up that was still
        // due. A pending entry left by the deleted one would be followed at this point.
        GoneHandler h;
        EXPECT_EQ(VynCommandHandler::ExecuteCommand(&h, 0x950), S_OK);
    }
    IVynSubjectRegistry* registry = nullptr;
    CoGetClassObject(CLSID_VynFrameWork, CLSCTX_ALL, nullptr, __uuidof(IVynSubjectRegistry), (void**)&registry);
    registry->ForgetSubject(subject);
    registry->Release();
    subject->Release();
}

} // namespace
