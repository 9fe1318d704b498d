// Opening a view from a document's open-view message: the frame finds the view class of the type, makes the
// document view, creates its window and activates it; Copy then goes to that view.
#include "velmora_fixture.h"

#include <cstring>

namespace {

constexpr DWORD kViewType = 0x0ABC0001;

// A module document without faces of its own: the frame only needs it to exist.
class PlainDocument : public TestOwnedFaces<IUnknown> {};

class PlainDocClass : public TestDocClassBase<> {
public:
    HRESULT CreateDocument(DWORD, IUnknown*, DWORD, IUnknown** document) override {
        *document = &doc;
        return S_OK;
    }
    PlainDocument doc;
};

// A document view with a window and a message handler that takes Copy.
class FakeView : public IDocView2, public IClientWindow, public IMessageHandler {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid == __uuidof(IClientWindow))
            *out = static_cast<IClientWindow*>(this);
        else if (iid == __uuidof(IMessageHandler))
            *out = static_cast<IMessageHandler*>(this);
        else if (iid == __uuidof(IUnknown) || iid == __uuidof(IDocView2))
            *out = static_cast<IDocView2*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetTitle(BSTR*) override { return E_NOTIMPL; }
    HRESULT CanClose(WORD*) override { return S_OK; }
    HRESULT Close() override { return S_OK; }
    HRESULT SetLowWord(DWORD) override { return S_OK; }
    HRESULT GetLowWord(DWORD*) override { return S_OK; }
    HRESULT GetIdentity(DWORD*, DWORD*) override { return S_OK; }
    HRESULT Activate() override {
        ++activations;
        return S_OK;
    }
    HRESULT GetViewClass(IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetDocument(IUnknown**) override { return E_NOTIMPL; }
    HRESULT Op10(void**) override { return S_FALSE; }
    HRESULT GetHighWord(DWORD*) override { return S_OK; }
    HRESULT SetHighWord(DWORD) override { return S_OK; }
    HRESULT CreateClientWindow(IDocumentFrame* frame, HWND*) override {
        windowFrame = frame;
        return S_OK;
    }
    HRESULT DestroyClientWindow() override { return S_OK; }
    HRESULT Op3() override { return S_OK; }
    HRESULT GetFrame(IDocumentFrame**) override { return E_NOTIMPL; }
    ULONG Handle(IMessage* m) override {
        DWORD id = 0;
        m->GetId(&id);
        handled.push_back(id);
        return 1;
    }
    HRESULT AddSubHandler(IMessageHandler*) override { return E_NOTIMPL; }
    HRESULT RemoveSubHandler(IMessageHandler*) override { return E_NOTIMPL; }
    HRESULT SetParent(IMessageHandler*) override { return S_OK; }
    HRESULT GetTarget(IMessageHandler**) override { return E_NOTIMPL; }
    BOOL AcceptMessage(IMessage*) override { return TRUE; }
    ULONG refs = 1;
    int activations = 0;
    IDocumentFrame* windowFrame = nullptr;
    std::vector<DWORD> handled;
};

class FakeViewClass : public TestOwnedFaces<IDocViewClass, IViewClass> {
public:
    HRESULT GetViewTypeId(DWORD* type) override {
        *type = kViewType;
        return S_OK;
    }
    HRESULT GetCategory(const GUID**) override { return E_NOTIMPL; }
    HRESULT GetName(BSTR*) override { return E_NOTIMPL; }
    HRESULT IsCategory(const GUID*) override { return S_FALSE; }
    HRESULT GetTitle(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetResourceInstance(HINSTANCE*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetValue(DWORD*) override { return E_NOTIMPL; }
    HRESULT Initialise(DWORD) override { return S_OK; }
    HRESULT CreateDocView(DWORD, IUnknown* document, IDocView2** out) override {
        IUnknown* frame = nullptr;
        siteAnswersFrame = SUCCEEDED(document->QueryInterface(__uuidof(IDocumentFrame), (void**)&frame));
        if (frame)
            frame->Release();
        view.AddRef();
        *out = &view;
        return S_OK;
    }
    HRESULT GetRequiredInterfaces(IEnumInterface**) override { return E_NOTIMPL; }
    HRESULT ViewOpened(IUnknown*) override { return S_OK; }
    HRESULT ViewClosed(IUnknown*) override { return S_OK; }
    HRESULT GetOpenViews(DWORD, DWORD*) override { return E_NOTIMPL; }
    FakeView view;
    bool siteAnswersFrame = false;
};

class Views : public VelmoraTestBase {};

IMessage* OpenViewMessage(DWORD type) {
    struct {
        DWORD size;
        DWORD type;
    } block{4, type};
    return MakeHostMessage(VYN_MSG_OPEN_VIEW, 0, &block);
}

TEST_F(Views, OpenViewMessageMakesTheViewOfItsType) {
    auto* rec = VelmoraTest::OpenRecording(VelmoraTest::SampleRecording());
    PlainDocClass docClass;
    ASSERT_NE(rec->OpenDocument(&docClass), nullptr);
    FakeViewClass viewClass;
    // The registry keeps what is registered until the next reset: drop it while viewClass still lives, so that no
    // later test's reset releases an object of this finished test.
    struct ResetOnExit {
        ~ResetOnExit() { VelmoraTest::Reset(); }
    } resetOnExit;
    FrameworkObject<IVynClassRegistry>()->Register(&viewClass);
    IVynMessageRouter* router = FrameworkObject<IVynMessageRouter>();
    const ULONG_PTR root = reinterpret_cast<ULONG_PTR>(rec->RootHandler());

    IMessage* wrong = OpenViewMessage(kViewType + 1);
    EXPECT_EQ(router->Route(wrong, root), S_FALSE) << "no view class of that type";
    wrong->Release();

    IMessage* open = OpenViewMessage(kViewType);
    EXPECT_EQ(router->Route(open, root), S_OK);
    open->Release();
    EXPECT_TRUE(viewClass.siteAnswersFrame) << "the view's document answers for the frame";
    EXPECT_NE(viewClass.view.windowFrame, nullptr) << "its window was created in the frame";
    EXPECT_EQ(viewClass.view.activations, 1);

    DWORD empty = 0;
    IMessage* copy = MakeHostMessage(VYN_MSG_COPY, 0, &empty);
    EXPECT_EQ(router->Route(copy, root), S_OK);
    copy->Release();
    EXPECT_EQ(viewClass.view.handled, std::vector<DWORD>{VYN_MSG_COPY}) << "Copy goes to the active view";
    VelmoraTest::CloseRecording(rec);
    EXPECT_EQ(viewClass.view.refs, 1u) << "the frame let go of its view";
}

} // namespace
