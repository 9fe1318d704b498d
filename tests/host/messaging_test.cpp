// Message ids, senders and handler trees through the stand-in router, subjects, the show-comment message and
// progress windows.
#include "host_fixture.h"

#include "host/event_table.h"
#include "host/msg_id.h"
#include "host/show_comment_msg.h"
#include "host/vyn_subject.h"

namespace {

using Tirova::TirovaDocumentGUID;

// A document-like owner of all faces, with a table for two module messages.
class TestDocument : public VynEventHandlerT<1> {
    VYN_DECLARE_EVENT_TABLE(TestDocument, VynEventHandlerT<1>)
public:
    // COM identity requires one fixed pointer for IUnknown, so that request gets the
    // IMessageHandler face. The out place is cleared first and stays null for an interface the
    // document lacks.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IMessageHandler))
            *out = static_cast<IMessageHandler*>(this);
        else if (iid == __uuidof(IObserver))
            *out = static_cast<IObserver*>(this);
        else if (iid == __uuidof(IVynCommandHandler))
            *out = static_cast<IVynCommandHandler*>(this);
        else
            return E_NOINTERFACE;
        return S_OK;
    }
    // The counts are fixed because the tests keep documents on the stack: Release must not delete
    // them, and references do not prolong their life.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    // The 0 means taken and ends the delivery; the 1 from OnAddResponse lets it go on to the next
    // handler.
    DWORD OnMarkDose() {
        ++markDose;
        return 0;
    }
    DWORD OnAddResponse() {
        ++addResponse;
        return 1; // acted on, but reported as not taken
    }
    int markDose = 0;
    int addResponse = 0;
};
// Entries hold functions that fetch an id, not the id itself, because its upper half is the index
// the registry gives the GUID at run time. Number 1 leads to OnMarkDose and number 2 to
// OnAddResponse.
EventTableEntry TestDocument::s_eventTable[] = {
    VynTableHeader(),
    VynMessageEntry<TestDocument>(&MsgIdGetter<&TirovaDocumentGUID, 1>, &TestDocument::OnMarkDose),
    VynMessageEntry<TestDocument>(&MsgIdGetter<&TirovaDocumentGUID, 2>, &TestDocument::OnAddResponse),
    VynTableEnd(),
};

// Opens a sample recording for each test, since its root handler is the top of the tree to which
// the tests add their documents.
class Messaging : public HostTest {
protected:
    void SetUp() override {
        // The base resets the host's state, so it has to run before the recording is opened.
        HostTest::SetUp();
        rec = VelmoraTest::OpenRecording(VelmoraTest::SampleRecording());
    }
    void TearDown() override { VelmoraTest::CloseRecording(rec); }
    VelmoraTest::Recording* rec = nullptr;
};

TEST_F(Messaging, IdsAreIndexShiftedWithTheNumber) {
    const WORD index = VelmoraTest::IndexOf(TirovaDocumentGUID);
    // The index fills the upper 16 bits and the number the lower 16: with index 3, number 8 gives
    // 0x00030008.
    EXPECT_EQ((MsgIdClass<&TirovaDocumentGUID, 8>::GetId()), (DWORD(index) << 16) | 8);
    EXPECT_EQ((MsgIdGetter<&TirovaDocumentGUID, 8>()), (MsgIdClass<&TirovaDocumentGUID, 8>::GetId()));
    // Counted after the ids above were fetched, when the GUID's index is already known. Number 0
    // and GetDocumentGuidIndex must then manage without a further call to the registry.
    int calls = VelmoraTest::IdRegistryCalls();
    EXPECT_EQ((MsgIdClass<&TirovaDocumentGUID, 0>::GetId() >> 16), index);
    EXPECT_EQ(GetDocumentGuidIndex(), index);
    EXPECT_EQ(VelmoraTest::IdRegistryCalls(), calls) << "another number of the same GUID asks nothing";
    EXPECT_EQ(GetHostNotifyMsgGuidIndex(), VelmoraTest::IndexOf(GUID_3A7D80F0));
}

TEST_F(Messaging, HandlersSendToTheTargetOfTheirRoot) {
    TestDocument doc;
    // The target is the address of the IMessageHandler face, which can differ from the address of
    // the object, hence the cast before the conversion to a number.
    const ULONG_PTR self = reinterpret_cast<ULONG_PTR>(static_cast<IMessageHandler*>(&doc));
    EXPECT_EQ(doc.sender.target, self) << "a root sends to itself";
    rec->RootHandler()->AddSubHandler(&doc);
    EXPECT_EQ(doc.sender.target, reinterpret_cast<ULONG_PTR>(rec->RootHandler()));
    TestDocument child;
    // doc already hangs below the recording's root, so the child takes over that root's address
    // and not the address of doc.
    doc.AddSubHandler(&child);
    EXPECT_EQ(child.sender.target, doc.sender.target) << "every sender of a tree sends to the root's target";
    // Once removed, the child is a root again and goes back to sending to itself.
    doc.RemoveSubHandler(&child);
    EXPECT_EQ(child.sender.target, reinterpret_cast<ULONG_PTR>(static_cast<IMessageHandler*>(&child)));
    EXPECT_EQ(doc.RemoveSubHandler(&child), E_FAIL) << "not a sub-handler";
    rec->RootHandler()->RemoveSubHandler(&doc);
    EXPECT_EQ(doc.sender.target, self);
}

TEST_F(Messaging, ModuleMessagesComeBackToTheDocumentOnce) {
    TestDocument first, second;
    rec->RootHandler()->AddSubHandler(&first);
    rec->RootHandler()->AddSubHandler(&second);
    MsgDataHeader markDose{MsgIdClass<&TirovaDocumentGUID, 1>::GetId(), 0, 0};
    // The message goes to the recording's root handler and comes back down from there; first gets
    // it before second because it was added earlier.
    EXPECT_EQ(first.sender.SendNewMessage(first.sender.target, markDose, 0), S_OK);
    EXPECT_EQ(first.markDose, 1);
    EXPECT_EQ(second.markDose, 0) << "the first document that takes it ends the delivery";

    // A handler that acts but answers "not taken" lets the router offer the message further.
    MsgDataHeader addResponse{MsgIdClass<&TirovaDocumentGUID, 2>::GetId(), 0, 0};
    // S_FALSE says that nobody took the message, although both documents acted on it once.
    EXPECT_EQ(first.sender.SendNewMessage(first.sender.target, addResponse, 0), S_FALSE);
    EXPECT_EQ(first.addResponse, 1);
    EXPECT_EQ(second.addResponse, 1);

    // Flag 8 keeps a message from the handler whose sender sent it.
    EXPECT_EQ(first.sender.SendNewMessage(first.sender.target, markDose, VYN_MSGFLAG_NOT_TO_SENDER), S_OK);
    // first keeps the 1 from the earlier send, while second goes from 0 to 1 because the sender's
    // own document was passed over.
    EXPECT_EQ(first.markDose, 1);
    EXPECT_EQ(second.markDose, 1);
    auto created = VelmoraTest::CreatedMessages();
    EXPECT_EQ(created.back().flags, VYN_MSGFLAG_NOT_TO_SENDER);
    EXPECT_EQ(created.front().flags, 0u);

    // The same target and data gave S_OK above, so the E_FAIL comes from the disabled sender.
    first.sender.enabled = false;
    EXPECT_EQ(first.sender.SendNewMessage(first.sender.target, markDose, 0), E_FAIL);
    EXPECT_EQ(first.sender.Send(first.sender.target, nullptr), E_FAIL);
    // The documents end with this function but the recording stays open until TearDown, so they
    // must leave the tree here or it would keep pointers to dead objects.
    rec->RootHandler()->RemoveSubHandler(&first);
    rec->RootHandler()->RemoveSubHandler(&second);
}

TEST_F(Messaging, SubjectsPublishThroughTheRegistry) {
    struct Subject : VynSubject {
        HRESULT QueryInterface(REFIID, void** out) override {
            *out = this;
            return S_OK;
        }
        ULONG AddRef() override { return 2; }
        ULONG Release() override { return 1; }
    };
    // Adds up ids instead of counting calls, so the total shows which ones arrived.
    int seen = 0;
    {
        Subject subject;
        struct Observer : TestOwned<IObserver> {
            int* seen;
            // Told of the subject, it attaches for id 5.
            HRESULT Subscribed(ISubject* s) override { return s->AttachForId(this, 5, 0); }
            HRESULT Notify(ISubject*, DWORD id, DWORD, void*) override {
                *seen += int(id);
                return S_OK;
            }
        } observer;
        observer.seen = &seen;
        // Attach leads to Subscribed, where the observer asks for id 5 alone. A delivered 6 would
        // raise the total to 20, the 5 sent after Detach to 19, and the 7 to 21.
        subject.Attach(&observer);
        subject.Notify(5, nullptr);
        subject.Notify(6, nullptr);
        subject.Detach(&observer);
        subject.Notify(5, nullptr);
        // Attaching for one id also works directly, without a preceding Attach and its Subscribed
        // call.
        subject.AttachForId(&observer, 9, 0);
        subject.Notify(9, nullptr);
        subject.Notify(7, nullptr);
    }
    EXPECT_EQ(seen, 14) << "5 while attached for it, then 9 for the one id";
}

TEST_F(Messaging, ShowCommentMessageKeepsItsCommentAndSender) {
    ITrazelComment* comment = rec->AddComment(0, 10, 0, L"shown");
    // A reference of the test's own keeps the comment usable after the recording deletes it.
    comment->AddRef();
    auto* msg = new ShowComment2Msg(comment, 0x60000000);
    msg->AddRef();
    DWORD id = 0, flags = 0;
    msg->GetId(&id);
    msg->GetFlags(&flags);
    EXPECT_EQ(id, VYN_MSG_SHOW_COMMENT);
    EXPECT_EQ(flags, 1u);
    // Set before Clone, so that the clone's answer to IsSender proves the sender was copied.
    msg->SetSender(0xABC);
    IMessage* clone = nullptr;
    msg->Clone(&clone);
    msg->Release();
    rec->DeleteComment(0);
    // A clone the host keeps outlives the comment's place in the recording: it holds its own reference.
    EXPECT_EQ(comment->AddRef(), 3u) << "ours, the one just added and the clone's";
    // One Release undoes the AddRef used for counting, the other gives up the test's own
    // reference. From here on the clone alone keeps the comment alive.
    comment->Release();
    comment->Release();
    VARIANT_BOOL sent = VARIANT_FALSE;
    clone->IsSender(0xABC, &sent);
    EXPECT_EQ(sent, VARIANT_TRUE);
    IShowComment2Message* face = nullptr;
    ASSERT_EQ(clone->QueryInterface(__uuidof(IShowComment2Message), (void**)&face), S_OK);
    ITrazelComment* kept = nullptr;
    face->GetComment(&kept);
    IQorString* text = nullptr;
    // Reading through the clone shows that the text survived the deletion from the recording.
    EXPECT_EQ(kept->Read(nullptr, nullptr, nullptr, &text), S_OK);
    EXPECT_EQ(TextOf(text), L"shown");
    DWORD show = 0;
    face->GetShowFlags(&show);
    EXPECT_EQ(show, 0x60000000u);
    ULONG_PTR payload = 0;
    // This message offers its content through IShowComment2Message and has no payload word.
    EXPECT_EQ(clone->GetPayload(&payload), E_NOTIMPL);
    kept->Release();
    face->Release();
    clone->Release();
}

TEST_F(Messaging, ProgressWindowsComeFromTheProgressService) {
    IVynProgress* progress = CreateHostProgress(Qor::String(L"Tirova"), Qor::String(L""), Qor::String());
    ASSERT_NE(progress, nullptr);
    progress->SetPosition(10);
    progress->Release();
    auto windows = VelmoraTest::ProgressWindows();
    // Stops here on an empty list, since the next line reads entry 0.
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].title, L"Tirova");
    // The switch need not be turned back, because the host's state is reset before each test.
    VelmoraTest::SetServiceAvailable(VelmoraTest::IdOf(GUID_C203FC30, 16), false);
    EXPECT_EQ(CreateHostProgress(Qor::String(L"Tirova"), Qor::String(L""), Qor::String()), nullptr)
        << "no progress service: no window";
}

} // namespace
