// The framework's registries, router and services.
#include "velmora_fixture.h"

namespace {

using VelmoraTest::IdOf;

// Adds no state of its own. The tests script the host through VelmoraTest functions and then read
// its logs back. Several compare whole log sizes, so they depend on starting with empty logs.
class Framework : public VelmoraTestBase {};

// The pointers from FrameworkObject are borrowed and not released by these tests, whereas the
// application object from CoGetClassObject carries a reference that the caller must release.
TEST_F(Framework, FrameworkObjectsAreOneObjectEachForTheProcess) {
    EXPECT_NE(FrameworkObject<IVynClassRegistry>(), nullptr);
    EXPECT_EQ(FrameworkObject<IVynIdRegistry>(), FrameworkObject<IVynIdRegistry>());
    EXPECT_NE(FrameworkObject<ISubject>(), nullptr);
    EXPECT_NE(FrameworkObject<IMessageFactory>(), nullptr);
    EXPECT_NE(FrameworkObject<IVynMessageRouter>(), nullptr);
    IUnknown* app = nullptr;
    EXPECT_EQ(
        CoGetClassObject(CLSID_TrazelApplication, CLSCTX_ALL, nullptr, __uuidof(ITrazelApplication), (void**)&app),
        S_OK);
    app->Release();
}

TEST_F(Framework, IdRegistryGivesStableIndexesAndTheirReverse) {
    IVynIdRegistry* ids = FrameworkObject<IVynIdRegistry>();
    // A GUID the host does not know, so its index is assigned on first use. The second lookup must
    // find that entry instead of adding another.
    const GUID mine = MakeGuid("{11111111-2222-3333-4444-555555555555}");
    WORD first = 0, again = 0;
    ASSERT_EQ(ids->GetGuidIndex(&mine, &first), S_OK);
    ids->GetGuidIndex(&mine, &again);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, 0);
    WORD host = 0;
    ids->GetGuidIndex(&GUID_3A7D80F0, &host);
    EXPECT_EQ(host, 0x0102) << "the host's own GUIDs have fixed indexes";

    GUID back{};
    ASSERT_EQ(ids->GetGuidOfIndex(first, &back), S_OK);
    EXPECT_EQ(back, mine);
    // An index that was never assigned is refused.
    EXPECT_EQ(ids->GetGuidOfIndex(0xFFF0, &back), E_INVALIDARG);

    VelmoraTest::Reset();
    ids->GetGuidIndex(&mine, &again);
    EXPECT_EQ(again, first) << "indexes survive a reset: modules keep them cached";
}

TEST_F(Framework, FailingIdRegistryLeavesTheIndexAlone) {
    IVynIdRegistry* ids = FrameworkObject<IVynIdRegistry>();
    VelmoraTest::SetIdRegistryFailing(true);
    // A recognisable preset: a failed lookup must not overwrite it, so a caller sees its own value
    // and has to go by the HRESULT.
    WORD index = 0x7777;
    EXPECT_TRUE(FAILED(ids->GetGuidIndex(&GUID_4EC14960, &index)));
    EXPECT_EQ(index, 0x7777);
}

TEST_F(Framework, ValueTextsRoundTrip) {
    IVynIdRegistry* ids = FrameworkObject<IVynIdRegistry>();
    IQorString* text = nullptr;
    // The text made for an id carries its index after a bar, here |20, and is fed back as one of
    // the inputs below to close the round trip.
    ids->GetValueText(0, IdOf(GUID_C203FC30, 20), &text);
    std::wstring t = Take(text);
    EXPECT_NE(t.find(L"|20"), std::wstring::npos);

    // Plain decimal digits and the registry's own text form are both read. A text is taken whole
    // or not at all: 4x is refused, not read as 4.
    struct Case {
        std::wstring text;
        HRESULT hr;
        DWORD value;
    } cases[] = {
        {L"42", S_OK, 42}, {t, S_OK, IdOf(GUID_C203FC30, 20)}, {L"4x", E_INVALIDARG, 0}, {L"", E_INVALIDARG, 0}};
    for (const Case& c : cases) {
        IUnknown* value = nullptr;
        // The registry reads any IQorString: the host's own strings will do.
        IQorString* in = nullptr;
        ids->GetValueText(0, 0, &in); // a host string to overwrite
        BSTR b = SysAllocString(c.text.c_str());
        in->SetBSTR(b);
        SysFreeString(b);
        EXPECT_EQ(ids->GetValueFromText(0, in, &value), c.hr) << std::string(c.text.begin(), c.text.end());
        in->Release();
        // The parsed number comes back as an object, and its DWORD is reached through IVynValue. A
        // refused text that produces no object skips this part.
        if (value) {
            IVynValue* v = nullptr;
            value->QueryInterface(__uuidof(IVynValue), (void**)&v);
            DWORD got = 0;
            v->GetValue(&got);
            EXPECT_EQ(got, c.value);
            v->Release();
            value->Release();
        }
    }
}

// As the host's: attaching tells the observer of the subject, and notifications reach it only for the ids it is
// attached for.
TEST_F(Framework, SubjectRegistryDeliversOnlyTheIdsAnObserverIsAttachedFor) {
    IVynSubjectRegistry* registry = FrameworkObject<IVynSubjectRegistry>();
    ISubject* subject = FrameworkObject<ISubject>();
    RecordingObserver whole, some;
    // The id list makes this observer attach for 7 when it is told of the subject; the other
    // observer has no list and so attaches for nothing.
    some.onlyIds = {7};
    ASSERT_EQ(subject->Attach(&whole), S_OK);
    EXPECT_EQ(whole.subscribedTo.size(), 1u) << "attaching tells the observer";
    ASSERT_EQ(subject->Attach(&some), S_OK);
    registry->AttachForId(subject, &some, 7, 0); // attached twice for one id: still one delivery

    int payload = 5;
    // Only the notification for 7 may arrive, once despite the double attachment, and with the
    // very pointer that was passed in. The one for 8 must reach neither observer.
    subject->Notify(7, &payload);
    subject->Notify(8, nullptr);
    EXPECT_TRUE(whole.ids.empty()) << "attached for no id of its own";
    EXPECT_EQ(some.ids, (std::vector<DWORD>{7}));
    EXPECT_EQ(some.datas[0], &payload);

    // Both ways of forgetting are tried in turn. The observer is attached again in between,
    // because otherwise ForgetSubject would have nothing left to drop. The count stays at 1 after
    // each notification.
    registry->ForgetObserver(&some);
    subject->Notify(7, nullptr);
    EXPECT_EQ(some.ids.size(), 1u);
    registry->AttachForId(subject, &some, 7, 0);
    registry->ForgetSubject(subject);
    subject->Notify(7, nullptr);
    EXPECT_EQ(some.ids.size(), 1u);
}

// A handler that takes messages with one id and records what it saw.
class TestHandler : public TestOwned<IMessageHandler> {
public:
    explicit TestHandler(DWORD takes) : takes_(takes) {}
    // The id is recorded before the decision, so seen counts the messages offered, not just those
    // taken. A nonzero result means the message was taken.
    ULONG Handle(IMessage* message) override {
        DWORD id = 0;
        message->GetId(&id);
        seen.push_back(id);
        return id == takes_ ? 1 : 0;
    }
    HRESULT AddSubHandler(IMessageHandler*) override { return E_NOTIMPL; }
    HRESULT RemoveSubHandler(IMessageHandler*) override { return E_NOTIMPL; }
    // Kept so the test can see that the root handler sets itself as parent on adding and clears it
    // on removal.
    HRESULT SetParent(IMessageHandler* p) override {
        parent = p;
        return S_OK;
    }
    HRESULT GetTarget(IMessageHandler** t) override {
        *t = this;
        return S_OK;
    }
    // Asked separately from Handle: a handler that answers FALSE here must not find the message in
    // its seen list.
    BOOL AcceptMessage(IMessage*) override { return accept; }
    std::vector<DWORD> seen;
    IMessageHandler* parent = nullptr;
    BOOL accept = TRUE;

private:
    DWORD takes_;
};

// The block begins with the byte count of the data, followed by the data itself. A size of 0 makes
// a message without data; a size of 4 makes it carry word.
IMessage* NewMessage(DWORD id, DWORD flags = 0, DWORD size = 0, DWORD word = 0) {
    struct {
        DWORD size;
        DWORD word;
    } block{size, word};
    return MakeHostMessage(id, flags, &block);
}

TEST_F(Framework, RootHandlerOffersMessagesToDocumentsUntilOneTakesThem) {
    auto* rec = VelmoraTest::OpenRecording(VelmoraTest::SampleRecording());
    // The refusing handler would take id 3 and is added first, so message 3 going untaken shows
    // that AcceptMessage really keeps it out.
    TestHandler first(1), second(2), refusing(3);
    refusing.accept = FALSE;
    IMessageHandler* root = rec->RootHandler();
    root->AddSubHandler(&refusing);
    root->AddSubHandler(&first);
    root->AddSubHandler(&second);
    EXPECT_EQ(first.parent, root);

    IVynMessageRouter* router = FrameworkObject<IVynMessageRouter>();
    // The counts add up over the cases. Message 1 stops at first. Message 2 passes first and is
    // taken by second, giving 2 and 1. Message 3 is offered to both and taken by neither, giving 3
    // and 2, and the router answers S_FALSE.
    struct Case {
        DWORD id;
        HRESULT routed;
        size_t firstSeen, secondSeen;
    } cases[] = {{1, S_OK, 1, 0}, {2, S_OK, 2, 1}, {3, S_FALSE, 3, 2}};
    for (const Case& c : cases) {
        IMessage* m = NewMessage(c.id);
        // The router takes its target as an integer, so the root handler's address is passed in
        // that form.
        EXPECT_EQ(router->Route(m, reinterpret_cast<ULONG_PTR>(root)), c.routed) << c.id;
        m->Release();
        EXPECT_EQ(first.seen.size(), c.firstSeen);
        EXPECT_EQ(second.seen.size(), c.secondSeen);
    }
    EXPECT_TRUE(refusing.seen.empty()) << "a handler that refuses the message is not offered it";
    auto routed = VelmoraTest::RoutedMessages();
    ASSERT_EQ(routed.size(), 3u);
    EXPECT_EQ(routed[1].result, S_OK);

    EXPECT_EQ(root->RemoveSubHandler(&first), S_OK);
    EXPECT_EQ(first.parent, nullptr);
    // A handler that is no longer in the list cannot be removed again.
    EXPECT_EQ(root->RemoveSubHandler(&first), E_FAIL);
    VelmoraTest::CloseRecording(rec);
}

TEST_F(Framework, MessagesKeepTheirDataAndSender) {
    // The stated size of 4 covers just the one word, which is why the logged data is four bytes
    // long.
    IMessage* m = NewMessage(VYN_MSG_OPEN_VIEW, 8, 4, 0x01020001);
    auto created = VelmoraTest::CreatedMessages();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].flags, 8u);
    ASSERT_EQ(created[0].data.size(), 4u);
    m->SetSender(0x1234);
    IMessage* copy = nullptr;
    m->Clone(&copy);
    VARIANT_BOOL sent = VARIANT_FALSE;
    copy->IsSender(0x1234, &sent);
    EXPECT_EQ(sent, VARIANT_TRUE) << "a clone keeps the sender stamp";
    ULONG_PTR payload = 0;
    // For this message the payload is read back as the word itself, and it is read from the clone
    // to show that the data was carried over too.
    copy->GetPayload(&payload);
    EXPECT_EQ(payload, 0x01020001u);
    copy->Release();
    m->Release();
}

// Looks a service up and drops the reference at once, so the result is borrowed: callers must not
// release it, and it lasts only as long as the host keeps the service. An unavailable service
// gives null.
template <class I> I* Service(DWORD id) {
    I* out = nullptr;
    FrameworkObject<IVynClassRegistry>()->GetService(id, __uuidof(I), (void**)&out);
    if (out)
        out->Release();
    return out;
}

TEST_F(Framework, ServicesCanBeSwitchedOff) {
    EXPECT_NE(Service<IVynMessageService>(VYN_SERVICE_MESSAGE), nullptr);
    VelmoraTest::SetServiceAvailable(VYN_SERVICE_MESSAGE, false);
    EXPECT_EQ(Service<IVynMessageService>(VYN_SERVICE_MESSAGE), nullptr);
    // Lookups are counted whether or not they succeed: one before the switch and one after it make
    // 2.
    EXPECT_EQ(VelmoraTest::ServiceLookups(VYN_SERVICE_MESSAGE), 2);
    EXPECT_EQ(Service<IVynMessageService>(0x8000FFFF), nullptr);
    EXPECT_NE(Service<IVynProgressService>(IdOf(GUID_C203FC30, 16)), nullptr);
    EXPECT_NE(Service<IVynUnitService>(IdOf(GUID_VynUnits, 0)), nullptr);
}

TEST_F(Framework, ProgressWindowsRecordAndStopWhenScripted) {
    auto* service = Service<IVynProgressService>(IdOf(GUID_C203FC30, 16));
    // The script counts SetPosition calls, not the position values. The third call, at 75, is the
    // first to return nonzero, which tells the caller to stop.
    VelmoraTest::SetProgressStopAfter(3);
    IVynProgress* progress = nullptr;
    IQorString* title = HostText(L"Tirova");
    service->CreateProgress(1, title, nullptr, nullptr, 1, &progress);
    title->Release();
    EXPECT_EQ(progress->SetPosition(0), 0);
    EXPECT_EQ(progress->SetPosition(50), 0);
    EXPECT_NE(progress->SetPosition(75), 0) << "Stop pressed at the third position";
    progress->Release();
    // The log outlives the window, which has been released by now. It includes the position at
    // which the stop was reported.
    auto windows = VelmoraTest::ProgressWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].title, L"Tirova");
    EXPECT_EQ(windows[0].positions, (std::vector<LONG>{0, 50, 75}));
}

TEST_F(Framework, MenuCommandsAreListedPerType) {
    auto* lists = Service<IVynCommandListService>(VYN_SERVICE_COMMAND_LIST);
    auto* factory = Service<IVynCommandFactory>(VYN_SERVICE_COMMAND_FACTORY);
    const GUID type = MakeGuid("{2DE80B99-96E5-4FDA-95CA-A3771949E0C4}");
    IVynCommandList* list = nullptr;
    // The list belongs to the type GUID, and CommandListOf later finds it by that same GUID.
    ASSERT_EQ(lists->CreateList(&type, nullptr, nullptr, &list), S_OK);
    IVynCommand* group = nullptr;
    IQorString* name = HostText(L"Tirova");
    // The 56 and 10000 passed here come back below as the entry's kind and order.
    factory->CreateMenuItem(0, nullptr, name, 0, 0, 0, name, 0, 0, 56, 0, 0, 10000, &group);
    IVynCommand* command = nullptr;
    IQorString* path = HostText(L"Tirova|Settings");
    factory->CreateCommand(0x01010001, nullptr, 150, path, 0, nullptr, nullptr, 0, 0, 0, &command);
    list->Add(group);
    list->Add(nullptr);
    list->Add(command);
    // Read while the list is still held. Entries keep the order in which they were added, with the
    // group before its command.
    auto menu = VelmoraTest::CommandListOf(type);
    ASSERT_EQ(menu.size(), 2u) << "a null entry is not listed";
    EXPECT_EQ(menu[0].kind, 56u);
    EXPECT_EQ(menu[0].order, 10000u);
    EXPECT_EQ(menu[1].commandId, 0x01010001u);
    EXPECT_EQ(menu[1].path, L"Tirova|Settings");
    group->Release();
    command->Release();
    list->Release();
    name->Release();
    path->Release();
}

TEST_F(Framework, DisplayPropertiesReadThroughTheServiceReader) {
    auto* display = Service<IVynDisplaySettingsService>(VYN_SERVICE_DISPLAY_SETTINGS);
    VelmoraTest::SetDisplayProperty(VYN_PROP_GRID_D, 21);
    IVynPropertyReader* reader = nullptr;
    // The reader is an interface of the display service itself. GetProperty returns an object, and
    // the reader turns that object into a number.
    ASSERT_EQ(display->QueryInterface(__uuidof(IVynPropertyReader), (void**)&reader), S_OK);
    IUnknown* property = nullptr;
    ASSERT_EQ(display->GetProperty(VYN_PROP_GRID_D, 0, &property), S_OK);
    DWORD value = 0;
    reader->ReadNumber(property, &value);
    EXPECT_EQ(value, 21u);
    property->Release();
    reader->Release();
    ITrazelColourPalette* palette = nullptr;
    // The palette is optional: the service refuses the interface until the host is told to have
    // one, so a caller must be ready for E_NOINTERFACE.
    EXPECT_EQ(display->QueryInterface(__uuidof(ITrazelColourPalette), (void**)&palette), E_NOINTERFACE);
    VelmoraTest::SetHostPalette(true);
    ASSERT_EQ(display->QueryInterface(__uuidof(ITrazelColourPalette), (void**)&palette), S_OK);
    palette->Release();
}

// A module built to the application object's interface calls its help operation by slot (the third after
// IUnknown) with the help file first and the topic second; the application frame's help operation (the second
// after IUnknown) takes the topic first. Each request reaches the host as file and topic.
TEST_F(Framework, HelpOperationsTakeTheirArgumentsInSlotOrder) {
    // One signature serves both calls, as either operation takes two strings after the object
    // pointer. The types therefore cannot reveal swapped arguments; only the logged file and topic
    // can.
    typedef HRESULT(STDMETHODCALLTYPE * HelpProc)(void* self, IQorString* first, IQorString* second);
    ITrazelApplication* app = nullptr;
    CoGetClassObject(CLSID_TrazelApplication, CLSCTX_ALL, nullptr, __uuidof(ITrazelApplication), (void**)&app);
    ASSERT_NE(app, nullptr);
    IQorString* file = HostText(L"TirovaHelp");
    IQorString* topic = HostText(L"qz_autoanalyze");
    // The first pointer in a COM object is its method table. Slots 0 to 2 belong to IUnknown, so 3
    // + 2 is the third method after it. Inserting or reordering methods in the interface breaks
    // this call even though calls by name would still compile.
    HelpProc appHelp = (*reinterpret_cast<HelpProc**>(app))[3 + 2];
    EXPECT_EQ(appHelp(app, file, topic), S_OK);

    auto* rec = VelmoraTest::OpenRecording(VelmoraTest::SampleRecording());
    IDocumentFrame* documentFrame = nullptr;
    ASSERT_EQ(rec->HostObject()->QueryInterface(__uuidof(IDocumentFrame), (void**)&documentFrame), S_OK);
    IVynAppFrame* frame = nullptr;
    ASSERT_EQ(documentFrame->GetFrameObject(&frame), S_OK);
    documentFrame->Release();
    ASSERT_NE(frame, nullptr);
    // Slot 3 + 1 is the second method after IUnknown, and here the topic goes first.
    HelpProc frameHelp = (*reinterpret_cast<HelpProc**>(frame))[3 + 1];
    IQorString* tableTopic = HostText(L"qz_tableview");
    EXPECT_EQ(frameHelp(frame, tableTopic, file), S_OK);

    // Both requests must be logged the same way round although their arguments were passed in
    // opposite orders.
    const auto help = VelmoraTest::HelpRequests();
    ASSERT_EQ(help.size(), 2u);
    EXPECT_EQ(help[0].file, L"TirovaHelp");
    EXPECT_EQ(help[0].topic, L"qz_autoanalyze");
    EXPECT_EQ(help[1].file, L"TirovaHelp");
    EXPECT_EQ(help[1].topic, L"qz_tableview");
    // The casts give the mixed interfaces one common type for the loop. The frame is released
    // here, before its recording is closed.
    for (IUnknown* u : {(IUnknown*)file, (IUnknown*)topic, (IUnknown*)tableTopic, (IUnknown*)frame, (IUnknown*)app})
        u->Release();
    VelmoraTest::CloseRecording(rec);
}

TEST_F(Framework, ApplicationKeepsSettingsAndLogsHelp) {
    ITrazelApplication* app = nullptr;
    CoGetClassObject(CLSID_TrazelApplication, CLSCTX_ALL, nullptr, __uuidof(ITrazelApplication), (void**)&app);
    ITrazelSettingsStore* store = nullptr;
    app->GetSettingsStore(&store);
    IQorString* key = HostText(L"qor\\application\\visible");
    bool visible = true;
    // S_FALSE marks a key that was not found. It is still a success code, so SUCCEEDED cannot tell
    // it from a stored value.
    EXPECT_EQ(store->ReadBool(key, &visible), S_FALSE);
    EXPECT_TRUE(visible) << "an unknown key leaves the preset value";
    // The stored value is the opposite of the preset, so reading false proves that it came from
    // the store.
    VelmoraTest::SetSetting(L"qor\\application\\visible", false);
    store->ReadBool(key, &visible);
    EXPECT_FALSE(visible);
    IQorString* file = HostText(L"TirovaHelp");
    IQorString* topic = HostText(L"qz_settings");
    // Called through the declared interface this time, with the file before the topic, as in the
    // slot call of the previous test.
    app->ShowHelp(file, topic);
    auto help = VelmoraTest::HelpRequests();
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].file, L"TirovaHelp");
    EXPECT_EQ(help[0].topic, L"qz_settings");
    LANGID language = 0;
    app->GetUILanguage(&language);
    // 0x0409 is the Windows language id for US English.
    EXPECT_EQ(language, 0x0409);
    for (IUnknown* u : {(IUnknown*)key, (IUnknown*)file, (IUnknown*)topic, (IUnknown*)store, (IUnknown*)app})
        u->Release();
}

} // namespace
