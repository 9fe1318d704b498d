// View class objects and document views: the class object's operations, the required-interfaces enumerator, the
// document view's window inside a host frame, closing, activation and the framework announcements.
#include "host_fixture.h"

#include <owl/window.h>

#include <algorithm>

#include "host/doc_view_class.h"
#include "host/msg_id.h"
#include "host/iter_enum.h"
#include "win32_test.h"

namespace {

constexpr GUID kViewGuid = MakeGuid("{6B0C3F52-1D0E-4A51-9C4B-3E7E15D8A0B1}");
constexpr GUID kTirovaDocFace = MakeGuid("{5A30C0FF-9F38-435D-BF8D-72AAB6C58333}");

// What the test view windows saw.
struct ViewWindowSeen {
    int made = 0;
    int deleted = 0;
    IUnknown* viewClass = nullptr;
    IDocView2* docView = nullptr;
    IUnknown* document = nullptr;
    // True when the constructor's docView and titleView arguments are the same pointer.
    bool sameDocViewTwice = false;
    // Set by the tests, unlike the other fields: it is the answer the window's CanClose gives.
    bool windowMayClose = true;
};

// The module's view window as the document view needs it: an OWL window that carries an event handler.
class TestViewWindow : public owl::TWindow, public VynCppEventHandler {
public:
    TestViewWindow(owl::TWindow* parent, IUnknown* viewClass, IDocView2* docView, IUnknown* document,
                   owl::TModule* module, IDocView2* titleView)
        : owl::TWindow(parent, L"Test view", module) {
        // Assigned, not added to, so these two bits are the whole style. WS_CHILD is what makes
        // GetParent return the frame's window in OpenView.
        Attr.Style = WS_CHILD | WS_VISIBLE;
        seen.made++;
        seen.viewClass = viewClass;
        seen.docView = docView;
        seen.document = document;
        seen.sameDocViewTwice = docView == titleView;
    }
    ~TestViewWindow() override { seen.deleted++; }
    bool CanClose() override { return seen.windowMayClose; }

    // Static because the document view makes the window itself and the tests never hold a pointer
    // to it. It outlives each test, so SetUp puts it back to its defaults. The pointers in it are
    // kept for comparison only and hold no reference.
    static inline ViewWindowSeen seen;
};

using TestViewClass = VynOwlDocViewClass<VynOwlDocView<TestViewWindow>>;

// The class objects get this function's address, not an id. The id it returns is the one
// registered for kViewGuid with number 1, as the tests check through IdOf.
DWORD TestViewTypeId() { return MsgIdGetter<&kViewGuid, 1>(); }

// A host frame that only lends its window and answers Close; the other methods return E_NOTIMPL
// and leave their out parameters untouched.
class TestFrame : public TestOwnedFaces<IDocumentFrame> {
public:
    HRESULT GetParentWindow(HWND* w) override {
        *w = window;
        return S_OK;
    }
    HRESULT Close() override {
        // Counted before the answer is given, so refused requests count too.
        ++closes;
        return closeAnswer;
    }
    HRESULT GetFrameObject(IVynAppFrame**) override { return E_NOTIMPL; }
    HRESULT GetObjectById(DWORD, IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetHostDocument(IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetParentFrame(IDocumentFrame**) override { return E_NOTIMPL; }
    HRESULT GetPrintService(IVynPrintService**) override { return E_NOTIMPL; }
    HWND window = nullptr;
    // S_FALSE stands for a refusal. It is a success code, so SUCCEEDED would not tell it from
    // S_OK.
    HRESULT closeAnswer = S_OK;
    int closes = 0;
};

// Logs the calls a view makes on its document, in order, so a test can compare the whole list and
// also catch a call that should not have come.
class TestViewDocument : public TestOwnedFaces<IVynViewDocument> {
public:
    HRESULT CanClose(IUnknown*, WORD* answer) override {
        calls.push_back("can close");
        *answer = canClose;
        // The call itself succeeds even when the document refuses; the refusal travels in the
        // WORD, 0 for no and 0xFFFF for yes.
        return S_OK;
    }
    HRESULT ViewClosed(IUnknown*) override {
        calls.push_back("closed");
        return S_OK;
    }
    HRESULT Activate(IUnknown*) override {
        calls.push_back("activate");
        return S_OK;
    }
    WORD canClose = 0xFFFF;
    std::vector<std::string> calls;
};

class ViewClasses : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // Must come before the frame window is created below, or the reset would hit that window
        // as well.
        Win32Test::ResetUser();
        TestViewWindow::seen = ViewWindowSeen{};
        viewClass = new TestViewClass(Qor::String(L"Test View"), &ViewClassCategoryGUID, 1, Qor::String(),
                                      &TestViewTypeId, &module);
        // The fixture's own reference, given back in TearDown. Tests that open a view release it
        // themselves before that.
        viewClass->AddRef();
        frame.window = CreateWindowExW(0, L"STATIC", L"frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                       nullptr, nullptr);
    }
    void TearDown() override {
        viewClass->Release();
        DestroyWindow(frame.window);
    }
    // A document view with its window made in the frame.
    IDocView2* OpenView() {
        // The reference from CreateDocView passes to the caller, who has to release it. The checks
        // are EXPECT because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        IDocView2* view = nullptr;
        EXPECT_EQ(viewClass->CreateDocView(0, &document, &view), S_OK);
        IClientWindow* client = nullptr;
        view->QueryInterface(__uuidof(IClientWindow), (void**)&client);
        HWND window = nullptr;
        EXPECT_EQ(client->CreateClientWindow(&frame, &window), S_OK);
        EXPECT_NE(window, nullptr);
        EXPECT_EQ(GetParent(window), frame.window);
        // Only the extra interface reference goes; the view and its window live on through the
        // caller's reference.
        client->Release();
        return view;
    }
    DWORD OpenViews() {
        DWORD n = 0;
        viewClass->GetOpenViews(0, &n);
        return n;
    }

    // The handle is a made-up number that is only compared, in GetResourceInstance's check. The
    // class object is given this member's address, and TearDown releases that object before the
    // members are destroyed.
    owl::TModule module{nullptr, reinterpret_cast<HINSTANCE>(0x1234), true};
    TestViewClass* viewClass = nullptr;
    TestFrame frame;
    TestViewDocument document;
};

TEST_F(ViewClasses, ClassObjectOperations) {
    DWORD typeId = 0;
    viewClass->GetViewTypeId(&typeId);
    EXPECT_EQ(typeId, VelmoraTest::IdOf(kViewGuid, 1));
    // The class object has two GetName methods, one from IDocViewClass and one from IObjInfo, with
    // different answers. The pointer's type picks the one meant here.
    IDocViewClass* face = viewClass;
    // The place is filled beforehand, so a GetName that wrote nothing would show up as "stale".
    BSTR name = SysAllocString(L"stale");
    face->GetName(&name);
    EXPECT_EQ(TakeBstr(name), L"Test View") << "without a name the title is the name";
    BSTR title = nullptr;
    viewClass->GetTitle(&title);
    EXPECT_EQ(TakeBstr(title), L"Test View");
    EXPECT_EQ(face->GetName(nullptr), S_OK) << "a null place is accepted";
    HINSTANCE instance = nullptr;
    viewClass->GetResourceInstance(&instance, 0);
    EXPECT_EQ(instance, reinterpret_cast<HINSTANCE>(0x1234));
    DWORD value = 0;
    viewClass->GetValue(&value);
    EXPECT_EQ(value, 1u);

    // Equal in content but at another address, so comparing pointers alone would fail the second
    // check.
    GUID copy = ViewClassCategoryGUID;
    EXPECT_EQ(viewClass->IsCategory(&ViewClassCategoryGUID), S_OK);
    EXPECT_EQ(viewClass->IsCategory(&copy), S_OK) << "the same 16 bytes";
    EXPECT_EQ(viewClass->IsCategory(&DocumentClassCategoryGUID), S_FALSE);
    EXPECT_EQ(viewClass->IsCategory(nullptr), S_FALSE);

    // Interfaces the class object does not know go to the framework's inner object.
    IVynViewLink* link = nullptr;
    EXPECT_EQ(viewClass->QueryInterface(__uuidof(IVynViewLink), (void**)&link), S_OK);
    link->Release();
    // Starts as a non-null value to prove that a failed query writes null and does not just leave
    // the place alone.
    IUnknown* none = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(viewClass->QueryInterface(__uuidof(IPersistStream), (void**)&none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);

    TestViewClass named(Qor::String(L"Title"), &ViewClassCategoryGUID, 1, Qor::String(L"Name"), &TestViewTypeId,
                        &module);
    // This object is on the stack and ends with the scope, so no Release matches this AddRef.
    named.AddRef();
    BSTR n = nullptr;
    static_cast<IDocViewClass&>(named).GetName(&n);
    EXPECT_EQ(TakeBstr(n), L"Name");
}

TEST_F(ViewClasses, InitialiseMakesTheCommandListOfTheViewType) {
    EXPECT_EQ(viewClass->Initialise(0), S_OK);
    EXPECT_NE(viewClass->CommandList(), nullptr) << "the type's GUID came back from the id registry";
    // The list exists but holds no commands, which the null check above cannot tell.
    EXPECT_TRUE(VelmoraTest::CommandListOf(kViewGuid).empty());
}

TEST_F(ViewClasses, RequiredInterfacesEnumerator) {
    IEnumInterface* e = nullptr;
    ASSERT_EQ(viewClass->GetRequiredInterfaces(&e), S_OK);
    const GUID* ids[3] = {};
    ULONG fetched = 0;
    // Three are asked for and two exist: the two are delivered, fetched says 2, and S_FALSE
    // reports the shortfall. The entries are pointers to GUIDs, hence the dereferencing below.
    EXPECT_EQ(e->Next(3, ids, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_TRUE(*ids[0] == __uuidof(IDocumentFrame));
    EXPECT_TRUE(*ids[1] == kTirovaDocFace);
    EXPECT_EQ(e->Next(1, ids, nullptr), S_FALSE) << "at the end";
    EXPECT_EQ(e->Next(2, ids, nullptr), E_POINTER) << "a count above 1 needs the fetched place";
    EXPECT_EQ(e->Next(1, nullptr, &fetched), E_POINTER);
    e->Reset();
    // Leaves the position at the second of the two entries, where the clone has to begin. After
    // the clone's one Next it is at the end, so its Skip(1) gives S_FALSE.
    EXPECT_EQ(e->Skip(1), S_OK);
    IEnumInterface* clone = nullptr;
    ASSERT_EQ(e->Clone(&clone), S_OK);
    e->Release(); // the clone keeps the range alive
    EXPECT_EQ(clone->Next(1, ids, nullptr), S_OK);
    EXPECT_TRUE(*ids[0] == kTirovaDocFace) << "the clone starts where its original stood";
    EXPECT_EQ(clone->Skip(1), S_FALSE);
    EXPECT_EQ(clone->Clone(nullptr), E_POINTER);
    clone->Release();
}

TEST_F(ViewClasses, DocumentViewWindowLivesInTheFrame) {
    IDocView2* view = OpenView();
    EXPECT_EQ(OpenViews(), 1u);
    EXPECT_EQ(TestViewWindow::seen.made, 1);
    EXPECT_EQ(TestViewWindow::seen.document, &document);
    EXPECT_EQ(TestViewWindow::seen.docView, view);
    EXPECT_TRUE(TestViewWindow::seen.sameDocViewTwice);

    IClientWindow* client = nullptr;
    view->QueryInterface(__uuidof(IClientWindow), (void**)&client);
    HWND second = nullptr;
    EXPECT_EQ(client->CreateClientWindow(&frame, &second), E_FAIL) << "one window a document view";
    // The refusal came before a second window object was constructed.
    EXPECT_EQ(TestViewWindow::seen.made, 1);

    DWORD type = 0, words = 0;
    // Wider than 16 bits on purpose: only 0x2345 reaches the low word, and with 7 in the high word
    // the result is 0x00072345.
    view->SetLowWord(0x12345);
    view->SetHighWord(7);
    view->GetIdentity(&type, &words);
    EXPECT_EQ(type, VelmoraTest::IdOf(kViewGuid, 1));
    EXPECT_EQ(words, 0x00072345u);
    BSTR title = nullptr;
    view->GetTitle(&title);
    EXPECT_EQ(TakeBstr(title), L"Test View");

    EXPECT_EQ(client->DestroyClientWindow(), S_OK);
    EXPECT_EQ(TestViewWindow::seen.deleted, 1) << "a view window in a wrapped foreign frame goes with it";
    // Both references must go before the class's count can drop; destroying the window alone does
    // not end the view.
    client->Release();
    view->Release();
    EXPECT_EQ(OpenViews(), 0u) << "the view told its class when it went";
}

TEST_F(ViewClasses, CanCloseAsksTheWindowThenTheDocument) {
    IDocView2* view = OpenView();
    WORD answer = 0;
    TestViewWindow::seen.windowMayClose = false;
    // The document would agree at this point, so the S_FALSE can only come from the window.
    EXPECT_EQ(view->CanClose(&answer), S_FALSE);
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(document.calls.empty()) << "a window that refuses settles it";
    TestViewWindow::seen.windowMayClose = true;
    document.canClose = 0;
    EXPECT_EQ(view->CanClose(&answer), S_FALSE);
    document.canClose = 0xFFFF;
    EXPECT_EQ(view->CanClose(&answer), S_OK);
    EXPECT_EQ(answer, 0xFFFF);
    view->Close();
    view->Release();
}

TEST_F(ViewClasses, CloseAsksTheFrameAndHappensOnce) {
    IDocView2* view = OpenView();
    frame.closeAnswer = S_FALSE;
    EXPECT_EQ(view->Close(), S_FALSE) << "the frame's refusal is passed on";
    // After a refusal the window is still there, and the view stays usable for the next attempt.
    EXPECT_EQ(TestViewWindow::seen.deleted, 0);
    frame.closeAnswer = S_OK;
    EXPECT_EQ(view->Close(), S_OK) << "a refused close can be asked again";
    EXPECT_EQ(frame.closes, 2);
    EXPECT_EQ(TestViewWindow::seen.deleted, 1);
    // One entry for three outcomes to come: the refused close told the document nothing, the
    // granted one told it once, and Close did not ask the document's CanClose.
    EXPECT_EQ(document.calls, std::vector<std::string>{"closed"});
    EXPECT_EQ(view->Close(), S_OK);
    EXPECT_EQ(frame.closes, 2) << "closed once only";
    // Non-null at first, so the null below must have been written by GetDocument.
    IUnknown* doc = reinterpret_cast<IUnknown*>(1);
    view->GetDocument(&doc);
    EXPECT_EQ(doc, nullptr) << "the view let go of its document";
    view->Release();
}

TEST_F(ViewClasses, ActivateTellsTheDocument) {
    IDocView2* view = OpenView();
    EXPECT_EQ(view->Activate(), S_OK);
    // Compared before Close, which adds "closed" to the same list.
    EXPECT_EQ(document.calls, std::vector<std::string>{"activate"});
    view->Close();
    view->Release();
}

TEST_F(ViewClasses, CommandsReachTheViewWindowsEventTable) {
    IDocView2* view = OpenView();
    IVynCommandHandler* handler = nullptr;
    ASSERT_EQ(view->QueryInterface(__uuidof(IVynCommandHandler), (void**)&handler), S_OK);
    // The window's handler has no entries: the command is linked through and nobody takes it.
    EXPECT_EQ(handler->Execute(0x12340001), S_FALSE);
    // The handler pointer holds its own reference, so it may still be called after the window is
    // gone.
    view->Close();
    EXPECT_EQ(handler->Execute(0x12340001), S_OK) << "without its window the view answers for nobody";
    handler->Release();
    view->Release();
}

TEST_F(ViewClasses, ObjectsAnnounceThemselvesToTheFramework) {
    // Counts the notifications with one id in the list as it stands at the moment of the call.
    auto announced = [](DWORD id) {
        auto all = VelmoraTest::Notifications();
        return std::count_if(all.begin(), all.end(), [&](const auto& n) { return n.id == id; });
    };
    // SetUp has already made a class object; clearing here lets the counts below start from zero.
    VelmoraTest::Reset();
    auto* other =
        new TestViewClass(Qor::String(L"Other"), &ViewClassCategoryGUID, 1, Qor::String(), &TestViewTypeId, &module);
    other->AddRef();
    EXPECT_EQ(announced(VYN_NOTIFY_OBJECT_CREATED), 1);
    // The announcement carries the address of the IObjInfo part, which may differ from the
    // object's own address under multiple inheritance. The cast therefore has to come before the
    // conversion to void*.
    IObjInfo* info = static_cast<IObjInfo*>(other);
    EXPECT_EQ(VelmoraTest::Notifications().back().data, static_cast<void*>(info));
    BSTR name = nullptr;
    info->GetName(&name);
    // IObjInfo's name does not follow the title "Other" given above.
    EXPECT_EQ(TakeBstr(name), L"Unamed object");
    EXPECT_STREQ(info->GetNameText(), "Unamed object");
    IDocView2* view = nullptr;
    other->CreateDocView(0, &document, &view);
    EXPECT_EQ(announced(VYN_NOTIFY_OBJECT_CREATED), 2) << "the document view too";
    // The view goes first and the class object second, one destroyed notification each, which
    // makes the 2 below. This view never had a window and was not closed.
    view->Release();
    other->Release();
    EXPECT_EQ(announced(VYN_NOTIFY_OBJECT_DESTROYED), 2);
}

} // namespace
