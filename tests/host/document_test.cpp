// Document bases over a recording: the interface map, the title, message forwarding, and the notifications
// that the recording's user actions bring to a document's event table.
#include "host_fixture.h"

#include "base/xqor.h"
#include "host/msg_id.h"
#include "host/host_accessors.h"
#include "host/vyn_document.h"

namespace {

// Builds the same small recording for each test of the fixture: one record, two channels of 100
// samples. Several tests below depend on its exact numbers, so a change here has to be followed
// there.
VelmoraTest::RecordingDesc Recording() {
    VelmoraTest::RecordingDesc d;
    d.title = L"Guinea pig ileum";
    d.channels = {{L"Tension", L"mN"}, {L"Pressure", L"mmHg"}};
    // Each channel has one constant value, 1 in channel 0 and 2 in channel 1, so a sample read
    // from the wrong channel shows. The edit test expects an untouched sample of channel 1 to be
    // 2.
    d.records.push_back({0.01, {std::vector<float>(100, 1.0f), std::vector<float>(100, 2.0f)}});
    // Comment 0 lies at sample 10, which the move test expects as its starting point. Comment 1 is
    // "wash", the text the deletion test looks for.
    d.comments = {{0, 10, 0, L"QZ: <1e-6> <Run 1>"}, {0, 40, -1, L"wash"}};
    return d;
}

struct Seen {
    int selection = 0;
    // Stored without a reference, like offered below. It can be read after the notification only
    // because the recording still holds the comment.
    ITrazelComment* moved = nullptr;
    TrazelPosition from{}, to{};
    DWORD removedCount = 0;
    std::wstring newText;
    // Stays -1 until a notification arrives. The handler stores a bool, so afterwards it is 0 or 1
    // and "never called" cannot be mistaken for "not active".
    int markingActive = -1;
    int openComplete = 0;
    ITrazelComment* offered = nullptr;
    // The text is copied inside the handler, because the removed comment need not exist once the
    // deletion has finished.
    std::wstring removedText;
    std::vector<std::wstring> edits;
    // The one field that goes the other way: a test sets it to steer OnBeginEdit, while the
    // handlers fill in the rest.
    bool refuseEdit = false;
};

class TestDoc : public TrazelChildDocument {
    VYN_DECLARE_EVENT_TABLE(TestDoc, TrazelChildDocument)
public:
    using TrazelChildDocument::TrazelChildDocument;
    // The parameter lists of these handlers are not free to change. The table entries are built
    // from them and they decide how the notification's data is read, so unnamed words must stay to
    // keep the later ones in place.
    void OnSelection() { ++seen.selection; }
    void OnMoved(ITrazelComment* c, TrazelPosition from, TrazelPosition to, DWORD) {
        seen.moved = c;
        seen.from = from;
        seen.to = to;
    }
    void OnRemoved(DWORD count, ITrazelComment** comments, DWORD) {
        seen.removedCount = count;
        IQorString* text = nullptr;
        // With a count of 0 the array is not touched. Otherwise only the first comment is read,
        // and null is passed for the three results that are not wanted.
        if (count)
            comments[0]->Read(nullptr, nullptr, nullptr, &text);
        seen.removedText = TextOf(text);
    }
    void OnOffer(DWORD, DWORD, DWORD, DWORD, DWORD, ITrazelComment* comment, DWORD, DWORD) { seen.offered = comment; }
    // The edit pair as the document's handlers take it: a position (sample, record) and the words after it.
    void OnBeginEdit(TrazelPosition at, DWORD, DWORD) {
        // An edit at sample 25 of record 0 is logged as "begin 25/0". The entry is written before
        // the refusal below, so a refused edit leaves its trace too.
        seen.edits.push_back(L"begin " + std::to_wstring(at.sample) + L"/" + std::to_wstring(at.record));
        // The handler returns void, so an exception carrying the result code is its way to stop
        // the edit. The refusal test then sees EditData return false.
        if (seen.refuseEdit)
            throw XQor(HRESULT(0xA004820F));
    }
    void OnAfterEdit(TrazelPosition at, DWORD, DWORD) { seen.edits.push_back(L"after " + std::to_wstring(at.sample)); }
    void OnFinishEdit(DWORD, DWORD, DWORD, DWORD) { seen.edits.push_back(L"finish"); }
    void OnEditDone() { seen.edits.push_back(L"done"); }
    void OnTextChanging(ITrazelComment*, IQorString* text, DWORD) {
        // The host's string is wrapped and its text copied into newText, so the test does not
        // depend on the host keeping that string after the notification.
        Qor::String t;
        t.Assign(text);
        seen.newText = t.wstr();
    }
    void OnMarkingBlock(bool active) { seen.markingActive = active; }
    void OnOpenComplete(DWORD, DWORD) { ++seen.openComplete; }
    // 0 means that the message was taken. Handle turns this round and answers 1 for it, as the
    // message test checks.
    DWORD OnSettings() { return 0; }
    Seen seen;
};

// Ties ids to the handlers above. Most ids come from getters and are looked up when the table is
// first used, since their values are not known at compile time. The header and the end entry must
// remain the first and last rows.
EventTableEntry TestDoc::s_eventTable[] = {
    VynTableHeader(),
    VynNotifyEntry<TestDoc>(&MsgIdGetter<&GUID_3A7D80F0, 0>, &TestDoc::OnSelection),
    VynNotifyEntry<TestDoc>(&MsgIdGetter<&GUID_3A7D80F0, 35>, &TestDoc::OnMoved),
    VynNotifyEntry<TestDoc>(&MsgIdGetter<&GUID_3A7D80F0, 11>, &TestDoc::OnRemoved),
    VynNotifyEntry<TestDoc>(&MsgIdGetter<&GUID_3A7D80F0, 9>, &TestDoc::OnTextChanging),
    VynNotifyEntry<TestDoc>(&MsgIdGetter<&GUID_4EC14960, 2>, &TestDoc::OnMarkingBlock),
    VynNotifyEntry<TestDoc>(&FixedIdGetter<VYN_NOTIFY_OPEN_COMPLETE>, &TestDoc::OnOpenComplete),
    VynNotifyEntry<TestDoc>(&MsgIdGetter<&GUID_3A7D80F0, 31>, &TestDoc::OnOffer),
    VynNotifyEntry<TestDoc>(&MsgIdGetter<&GUID_3A7D80F0, 13>, &TestDoc::OnBeginEdit),
    VynNotifyEntry<TestDoc>(&MsgIdGetter<&GUID_3A7D80F0, 16>, &TestDoc::OnAfterEdit),
    VynNotifyEntry<TestDoc>(&MsgIdGetter<&GUID_3A7D80F0, 14>, &TestDoc::OnFinishEdit),
    VynNotifyEntry<TestDoc>(&MsgIdGetter<&GUID_3A7D80F0, 4>, &TestDoc::OnEditDone),
    VynMessageEntry<TestDoc>(&MsgIdGetter<&Tirova::TirovaDocumentGUID, 0>, &TestDoc::OnSettings),
    VynTableEnd(),
};

class Documents : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        rec = VelmoraTest::OpenRecording(Recording());
        // Built directly on the recording's host object with no class object, so the fixture's
        // document does not pass through OpenDocument. The test that needs an opened document
        // makes a second one.
        doc = new TestDoc(rec->HostObject(), nullptr, 0);
        // This is the fixture's own reference, given back in TearDown. The interface test counts
        // on it being the only one when it expects 1.
        doc->AddRef();
    }
    void TearDown() override {
        // Detaching comes first, while the document is certainly alive. It runs after each test,
        // including those that never attached or closed the links themselves, so the result is not
        // checked.
        rec->Subject()->Detach(static_cast<IObserver*>(doc));
        // The document goes before the recording is closed, because it was built on that
        // recording's host object.
        doc->Release();
        VelmoraTest::CloseRecording(rec);
    }
    VelmoraTest::Recording* rec = nullptr;
    TestDoc* doc = nullptr;
};

TEST_F(Documents, InterfaceMapAndAggregation) {
    struct Case {
        IID iid;
        HRESULT hr;
    } cases[] = {
        {__uuidof(ICustomDocument), S_OK},
        {__uuidof(ICustomDocument2), S_OK},
        {__uuidof(IMessageHandler), S_OK},
        {__uuidof(IVynCommandHandler), S_OK},
        {__uuidof(IObserver), S_OK},
        {__uuidof(IDocumentFrame), S_OK},        // answered by the framework's inner document
        {IID_RefusedByDocuments, E_NOINTERFACE}, // refused whatever the inner object says
        {__uuidof(ITrazelDataPad), E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        IUnknown* p = nullptr;
        EXPECT_EQ(doc->QueryInterface(c.iid, (void**)&p), c.hr);
        // A pointer that came back is released, which the count below depends on. A null one is
        // accepted only together with E_NOINTERFACE, so a success that delivers nothing fails.
        if (p)
            p->Release();
        else
            EXPECT_EQ(c.hr, E_NOINTERFACE);
    }
    EXPECT_EQ(doc->GetRefCount(), 1) << "references taken through the inner object come back to the document";
    EXPECT_NE(doc->GetAppFrame(), nullptr);
    // The constructor alone has to fill these links from the host object; no test step has run in
    // between. ReleaseHostLinks is what takes trazelDocument away again.
    EXPECT_NE(doc->dataAccess, nullptr);
    EXPECT_NE(doc->viewSelection, nullptr);
    EXPECT_NE(doc->viewFace, nullptr) << "the view object's face";
    EXPECT_NE(doc->trazelDocument, nullptr);
}

TEST_F(Documents, TitleNameAndVersion) {
    Qor::String title;
    doc->GetTitle(title);
    EXPECT_EQ(title.wstr(), L"Guinea pig ileum") << "the host document object's name";
    // Starts at 0, so reading 0xFFFF proves that the call wrote to it.
    WORD version = 0;
    doc->GetVersion(&version);
    EXPECT_EQ(version, 0xFFFF);
    BSTR name = SysAllocString(L"old");
    doc->GetName(&name);
    EXPECT_EQ(name, nullptr) << "an empty name leaves the place null after freeing it";

    Qor::String own(L"own text");
    doc->SetTitle(own.GetIQorString());
    IQorString* back = nullptr;
    // This overload hands out the string object itself and the caller releases it, unlike the one
    // used above, which fills a Qor::String.
    doc->GetTitle(&back);
    // Both sides are character pointers, so this compares addresses. Equal text in a second buffer
    // would not pass.
    EXPECT_EQ(back->Chars(), own.c_str()) << "a string of our own is taken over, not copied";
    back->Release();
}

TEST_F(Documents, MessagesTheTableLeavesGoToTheInnerDocument) {
    DWORD block = 0;
    // Both messages use the same GUID and differ in the index alone. TestDoc's table has an entry
    // for index 0 and none for index 5.
    IMessage* taken = MakeHostMessage(MsgIdClass<&Tirova::TirovaDocumentGUID, 0>::GetId(), 0, &block);
    IMessage* other = MakeHostMessage(MsgIdClass<&Tirova::TirovaDocumentGUID, 5>::GetId(), 0, &block);
    EXPECT_EQ(doc->Handle(taken), 1u);
    EXPECT_EQ(doc->Handle(other), 0u) << "the framework's document takes none";
    taken->Release();
    other->Release();
}

TEST_F(Documents, UserActionsReachTheDocumentsHandlersWithTheirData) {
    // The constructor does not subscribe the document in this fixture's set-up, so the tests that
    // expect notifications attach it themselves.
    ASSERT_EQ(rec->Subject()->Attach(static_cast<IObserver*>(doc)), S_OK);
    rec->SelectRange({5, 0}, {50, 0});
    rec->SetActivePoint({20, 0});
    // Setting a range and setting the active point each report once, which makes 2.
    EXPECT_EQ(doc->seen.selection, 2);

    ASSERT_TRUE(rec->MoveComment(0, {30, 0}));
    EXPECT_EQ(doc->seen.from.sample, 10);
    EXPECT_EQ(doc->seen.to.sample, 30);
    ASSERT_NE(doc->seen.moved, nullptr);
    TrazelCommentPos pos = 0;
    doc->seen.moved->Read(&pos, nullptr, nullptr, nullptr);
    // The comment reports its place in the host's own form, so the expected sample 30 of record 0
    // is converted before the two are compared.
    EXPECT_EQ(pos, rec->ToHostPosition({30, 0}));

    rec->EditCommentText(0, L"QZ: <3e-6> <Run 1>");
    EXPECT_EQ(doc->seen.newText, L"QZ: <3e-6> <Run 1>");
    // Index 1 is still "wash": the move and the text edit above changed comment 0 without removing
    // it.
    rec->DeleteComment(1);
    EXPECT_EQ(doc->seen.removedCount, 1u);
    EXPECT_EQ(doc->seen.removedText, L"wash") << "the handler reads the comments while they are reported";

    // The offer carries five words before the comment. Getting back the very pointer that
    // AddComment returned shows that the handler's parameters line up with the data.
    ITrazelComment* added = rec->AddComment(0, 70, 1, L"QZ: <1e-5> <Run 1>");
    EXPECT_EQ(doc->seen.offered, added) << "the sixth word of the offer is the comment";
    rec->BlockMarking(true);
    EXPECT_EQ(doc->seen.markingActive, 0) << "the notification's flag says whether marking is possible";
    rec->BlockMarking(false);
    EXPECT_EQ(doc->seen.markingActive, 1);
    rec->OpenComplete();
    EXPECT_EQ(doc->seen.openComplete, 1);
}

TEST_F(Documents, DataEditsComeInPairsAndTheDocumentCanRefuseThem) {
    ASSERT_EQ(rec->Subject()->Attach(static_cast<IObserver*>(doc)), S_OK);
    // The arguments are record 0, channel 1 and sample 25. The new value 5 differs from the 2 that
    // fills this channel.
    ASSERT_TRUE(rec->EditData(0, 1, 25, {5.0f}));
    EXPECT_EQ(doc->seen.edits, (std::vector<std::wstring>{L"begin 25/0", L"after 25", L"finish", L"done"}));
    EXPECT_EQ(rec->Samples(0, 1)[25], 5.0f);

    // The module's cancel code out of the before notification keeps the data as it was.
    doc->seen.edits.clear();
    // The log is emptied first, so the comparison at the end covers the refused edit alone.
    doc->seen.refuseEdit = true;
    EXPECT_FALSE(rec->EditData(0, 1, 26, {7.0f}));
    EXPECT_EQ(rec->Samples(0, 1)[26], 2.0f);
    // A refused edit skips "after" and "finish", but "done" still comes. Work begun in the before
    // handler can therefore not wait for the after handler to end it.
    EXPECT_EQ(doc->seen.edits, (std::vector<std::wstring>{L"begin 26/0", L"done"}));
}

TEST_F(Documents, ReleasingHostLinksLetsGoOfTheRecording) {
    // Called directly instead of by closing the document. TearDown still detaches and releases it
    // afterwards, so the object has to stay usable without its links.
    doc->ReleaseHostLinks();
    EXPECT_EQ(doc->trazelDocument, nullptr);
    EXPECT_EQ(doc->sender.target, 0u);
}

// A document class that makes TestDoc documents, as a module's class object does.
class TestDocClass : public TestDocClassBase<IVynClassObject> {
public:
    HRESULT CreateDocument(DWORD, IUnknown* hostObject, DWORD flags, IUnknown** document) override {
        made = new TestDoc(hostObject, this, flags);
        // This single reference goes out with the document pointer. made is a plain pointer to the
        // same object, so a test that uses it after the document is closed needs a reference of
        // its own.
        made->AddRef();
        *document = made->OuterUnknown();
        return S_OK;
    }
    HRESULT SetUpCommands(IUnknown*) override {
        ++commandSetUps;
        return S_OK;
    }
    TestDoc* made = nullptr;
    int commandSetUps = 0;
};

// Sees every message routed in the recording's frame.
class TestHook : public TestOwned<IMessageHook> {
public:
    // Only takes down the id and returns S_OK. The test shows that a message seen here still
    // reaches the document's table.
    HRESULT OnMessage(IMessage* message) override {
        DWORD id = 0;
        message->GetId(&id);
        ids.push_back(id);
        return S_OK;
    }
    std::vector<DWORD> ids;
};

TEST_F(Documents, AnOpenedDocumentGetsItsOwnMessagesBackThroughTheFrame) {
    // Lives on the stack and is handed to the document as its class object. It is declared first
    // and so outlasts the document, whose last reference the test releases before leaving.
    TestDocClass cls;
    IUnknown* opened = rec->OpenDocument(&cls);
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(cls.made, nullptr);
    TestDoc* d = cls.made;
    d->AddRef(); // the recording lets go of its reference when the document closes
    EXPECT_EQ(cls.commandSetUps, 1);
    EXPECT_EQ(d->sender.target, reinterpret_cast<ULONG_PTR>(rec->RootHandler())) << "the frame is its root";

    IMessageHookRegistry* hooks = nullptr;
    rec->HostObject()->QueryInterface(__uuidof(IMessageHookRegistry), (void**)&hooks);
    // The registry is given the address of a stack object, so the hook has to be unregistered
    // before this test ends.
    TestHook hook;
    hooks->Register(&hook);
    const DWORD settings = MsgIdClass<&Tirova::TirovaDocumentGUID, 0>::GetId();
    MsgDataHeader message{settings, 0, 0};
    EXPECT_EQ(d->sender.SendNewMessage(d->sender.target, message, 0), S_OK) << "its table took it";
    EXPECT_EQ(hook.ids, std::vector<DWORD>{settings});
    hooks->Unregister(&hook);
    hooks->Release();

    // The host's selection message sets the selection; the document hears of it before the send returns.
    IMessage* select = nullptr;
    // The message is created by its id through the class registry and used through two interfaces:
    // one to fill in the range, one to send it. Both references are released after the send.
    ASSERT_EQ(GetVynClassRegistry()->CreateObject(0, VelmoraTest::IdOf(GUID_C203FC30, 20), __uuidof(IMessage),
                                                  (void**)&select),
              S_OK);
    ITrazelSelectionMessage* range = nullptr;
    select->QueryInterface(__uuidof(ITrazelSelectionMessage), (void**)&range);
    TrazelPosition from{10, 0}, to{60, 0};
    range->SetRange(&from, &to);
    // Taken just before the send, so the check counts only the notification that this message
    // causes, whatever opening the document reported earlier.
    int before = d->seen.selection;
    EXPECT_EQ(d->sender.SendHeld(select), S_OK);
    EXPECT_EQ(d->seen.selection, before + 1);
    TrazelPosition start{}, end{};
    rec->GetSelection(start, end);
    // Read from the recording and not from the document, which shows that the message changed the
    // selection itself and did not just raise a notification.
    EXPECT_EQ(end.sample, 60);
    range->Release();
    select->Release();

    // The recording gives up its reference here. The document lives on through the one added after
    // opening, which makes the following checks possible.
    rec->CloseDocument(opened);
    EXPECT_EQ(d->trazelDocument, nullptr) << "closing releases the host links";
    EXPECT_EQ(d->sender.target, reinterpret_cast<ULONG_PTR>(static_cast<IMessageHandler*>(d)))
        << "out of the frame's tree it sends to itself again";
    rec->SelectRange({0, 0}, {1, 0});
    EXPECT_EQ(d->seen.selection, before + 1) << "a closed document hears nothing more";
    d->Release();
}

} // namespace
