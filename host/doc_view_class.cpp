// OwlDocViewClassBase, the document view bases and the client window.
#include "host/doc_view_class.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/bstr_out.h"
#include "host/host_accessors.h"
#include "host/iter_enum.h"

namespace {

// The document interfaces a module view needs of its document.
constexpr GUID kTirovaDocFace = {
    0x5A30C0FF,
    0x9F38,
    0x435D,
    {0xBF, 0x8D, 0x72, 0xAA, 0xB6, 0xC5, 0x83, 0x33}}; // {5A30C0FF-9F38-435D-BF8D-72AAB6C58333}
const GUID* const kRequiredDocumentFaces[] = {&__uuidof(IDocumentFrame), &kTirovaDocFace};

bool SameGuid(const GUID* a, const GUID* b) {
    if (a == b)
        return a != nullptr;
    return a && b && std::memcmp(a, b, sizeof(GUID)) == 0;
}

// The OWL aliases that document views made for frame windows no OWL object wrapped.
std::vector<owl::TWindow*>& FrameAliases() {
    static std::vector<owl::TWindow*> aliases;
    return aliases;
}

} // namespace

// ---- OwlDocViewClassBase ------------------------------------------------------------------------------------------

OwlDocViewClassBase::OwlDocViewClassBase(const Qor::String& title, const GUID* category, DWORD value,
                                         const Qor::String& name)
    : title(title), name(name.IsEmpty() ? title : name), category(category), value(value) {
    IVynClassRegistry* registry = GetVynClassRegistry();
    IVynViewClassFactory* factory = nullptr;
    if (registry &&
        SUCCEEDED(
            registry->GetService(VYN_SERVICE_VIEW_CLASS_FACTORY, __uuidof(IVynViewClassFactory), (void**)&factory)) &&
        factory) {
        // The inner object takes references on its outer while it is made.
        InternalAddRef();
        if (FAILED(factory->Create(static_cast<IDocViewClass*>(this), __uuidof(IUnknown), &inner)))
            inner = nullptr;
        InternalRelease();
        factory->Release();
    }
}

OwlDocViewClassBase::~OwlDocViewClassBase() {
    if (inner) {
        IUnknown* i = inner;
        inner = nullptr;
        m_dwRef = 1; // the inner object may call back through the outer while it goes
        i->Release();
    }
    if (commandList)
        commandList->Release();
}

HRESULT OwlDocViewClassBase::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IVynClassObject) || iid == __uuidof(IViewClass) ||
        iid == __uuidof(IDocViewClass)) {
        *out = static_cast<IDocViewClass*>(this);
        AddRef();
        return S_OK;
    }
    return inner ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
}

HRESULT OwlDocViewClassBase::GetViewTypeId(DWORD* typeId) {
    if (!typeId)
        return E_POINTER;
    *typeId = ViewTypeId();
    return S_OK;
}

HRESULT OwlDocViewClassBase::GetCategory(const GUID** out) {
    if (!out)
        return E_POINTER;
    *out = category;
    return S_OK;
}

HRESULT OwlDocViewClassBase::GetName(BSTR* out) { return StoreBstrText(name.IsEmpty() ? title : name, out); }

HRESULT OwlDocViewClassBase::IsCategory(const GUID* other) { return SameGuid(other, category) ? S_OK : S_FALSE; }

HRESULT OwlDocViewClassBase::GetTitle(BSTR* out) { return StoreBstrText(title, out); }

HRESULT OwlDocViewClassBase::GetValue(DWORD* out) {
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

HRESULT OwlDocViewClassBase::Initialise(DWORD) {
    IVynViewLink* link = nullptr;
    if (SUCCEEDED(QueryInterface(__uuidof(IVynViewLink), (void**)&link)) && link) {
        link->Initialise();
        link->Release();
    }
    IVynCommandHandler* handler = nullptr;
    if (SUCCEEDED(QueryInterface(__uuidof(IVynCommandHandler), (void**)&handler)) && handler) {
        CreateCommands(handler);
        handler->Release();
    }
    return S_OK;
}

HRESULT OwlDocViewClassBase::GetRequiredInterfaces(IEnumInterface** ids) {
    if (!ids)
        return E_POINTER;
    auto* e = new QorCOM::IterEnum(std::begin(kRequiredDocumentFaces), std::end(kRequiredDocumentFaces));
    e->AddRef();
    *ids = e;
    return S_OK;
}

HRESULT OwlDocViewClassBase::ViewOpened(IUnknown*) {
    InterlockedIncrement(&openViews);
    return S_OK;
}

HRESULT OwlDocViewClassBase::ViewClosed(IUnknown*) {
    InterlockedDecrement(&openViews);
    return S_OK;
}

HRESULT OwlDocViewClassBase::GetOpenViews(DWORD, DWORD* count) {
    if (!count)
        return E_POINTER;
    *count = DWORD(openViews);
    return S_OK;
}

HRESULT OwlDocViewClassBase::CreateCommands(IVynCommandHandler* handler) {
    GUID type{};
    IVynIdRegistry* ids = GetVynIdRegistry();
    if (!ids || FAILED(ids->GetGuidOfIndex(WORD(ViewTypeId() >> 16), &type)))
        return E_FAIL;
    IVynCommandList* list = GetVynCommandList(&type, handler, static_cast<IDocViewClass*>(this));
    if (commandList)
        commandList->Release();
    commandList = list;
    return S_OK;
}

// ---- OwlExtClientWindowBase
// ------------------------------------------------------------------------------------------

HRESULT OwlExtClientWindowBase::CreateClientWindow(IDocumentFrame* frame, HWND* out) {
    if (out)
        *out = nullptr;
    hostFrame = frame;
    HWND parentHandle = nullptr;
    if (frame)
        frame->GetParentWindow(&parentHandle);
    if (window)
        return E_FAIL;
    owl::TWindow* parent = parentHandle ? owl::TWindow::GetWindowPtr(parentHandle) : nullptr;
    if (!parent) {
        parent = new owl::TWindow(parentHandle, module);
        FrameAliases().push_back(parent);
    }
    window = MakeWindow(parent, module);
    if (!window)
        return E_FAIL;
    if (!window->Create()) {
        DeleteWindow();
        return E_FAIL;
    }
    if (out)
        *out = window->GetHandle();
    return S_OK;
}

HRESULT OwlExtClientWindowBase::DestroyClientWindow() {
    if (window && window->GetParent() && window->GetParent()->IsFlagSet(owl::wfAlias))
        DeleteWindow();
    window = nullptr;
    hostFrame = nullptr;
    return S_OK;
}

HRESULT OwlExtClientWindowBase::GetFrame(IDocumentFrame** frame) {
    if (!frame)
        return E_POINTER;
    *frame = hostFrame;
    if (hostFrame)
        hostFrame->AddRef();
    return S_OK;
}

void OwlExtClientWindowBase::DeleteWindow() {
    if (!window)
        return;
    owl::TWindow* parent = window->GetParent();
    owl::TWindow* w = window;
    window = nullptr;
    delete w;
    auto& aliases = FrameAliases();
    auto it = std::find(aliases.begin(), aliases.end(), parent);
    if (it != aliases.end() && parent->NumChildren() == 0) {
        aliases.erase(it);
        delete parent;
    }
}

// ---- DocViewBase --------------------------------------------------------------------------------------------------

DocViewBase::DocViewBase(OwlDocViewClassBase* viewClass, IUnknown* document)
    : viewClass(viewClass), document(document) {
    if (viewClass)
        viewClass->AddRef();
    if (document)
        document->AddRef();
    if (viewClass)
        viewClass->ViewOpened(static_cast<IDocView2*>(this));
}

DocViewBase::~DocViewBase() {
    if (viewClass) {
        viewClass->ViewClosed(static_cast<IDocView2*>(this));
        viewClass->Release();
    }
    if (document)
        document->Release();
    if (IVynSubjectRegistry* registry = GetVynSubjectRegistry())
        registry->ForgetObserver(static_cast<IObserver*>(this));
}

HRESULT DocViewBase::SetLowWord(DWORD v) {
    lowWord = v & 0xFFFF;
    return S_OK;
}

HRESULT DocViewBase::GetLowWord(DWORD* v) {
    if (!v)
        return E_POINTER;
    *v = lowWord;
    return S_OK;
}

HRESULT DocViewBase::GetIdentity(DWORD* typeId, DWORD* words) {
    if (typeId)
        *typeId = viewClass ? viewClass->ViewTypeId() : 0;
    if (words)
        *words = (highWord << 16) | lowWord;
    return S_OK;
}

HRESULT DocViewBase::GetViewClass(IUnknown** out) {
    if (!out)
        return E_POINTER;
    *out = viewClass ? static_cast<IDocViewClass*>(viewClass) : nullptr;
    if (*out)
        (*out)->AddRef();
    return S_OK;
}

HRESULT DocViewBase::GetDocument(IUnknown** out) {
    if (!out)
        return E_POINTER;
    *out = document;
    if (document)
        document->AddRef();
    return S_OK;
}

HRESULT DocViewBase::Op10(void** out) {
    if (out)
        *out = nullptr;
    return S_FALSE;
}

HRESULT DocViewBase::GetHighWord(DWORD* v) {
    if (!v)
        return E_POINTER;
    *v = highWord;
    return S_OK;
}

HRESULT DocViewBase::SetHighWord(DWORD v) {
    highWord = v & 0xFFFF;
    return S_OK;
}

IVynViewDocument* DocViewBase::ViewDocument() {
    IVynViewDocument* face = nullptr;
    if (!document || FAILED(document->QueryInterface(__uuidof(IVynViewDocument), (void**)&face)))
        return nullptr;
    face->Release(); // the document view holds the document
    return face;
}

// ---- DocWindowViewBase ------------------------------------------------------------------------------------------

DocWindowViewBase::DocWindowViewBase(OwlDocViewClassBase* viewClass, IUnknown* document, owl::TModule* module)
    : OwlExtClientWindowBase(module), DocViewBase(viewClass, document) {}

DocWindowViewBase::~DocWindowViewBase() { DeleteWindow(); }

HRESULT DocWindowViewBase::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid == __uuidof(IClientWindow))
        *out = static_cast<IClientWindow*>(this);
    else if (iid == __uuidof(IUnknown) || iid == __uuidof(IDocView) || iid == __uuidof(IView) ||
             iid == __uuidof(IDocView2))
        *out = static_cast<IDocView2*>(this);
    else if (iid == __uuidof(IObserver))
        *out = static_cast<IObserver*>(this);
    else if (iid == __uuidof(IVynCommandHandler))
        *out = static_cast<IVynCommandHandler*>(this);
    else if (iid == __uuidof(IMessageHandler) || iid == __uuidof(ISimpleMessageHandler))
        *out = static_cast<IMessageHandler*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

HRESULT DocWindowViewBase::GetTitle(BSTR* out) {
    return StoreBstrText(viewClass ? viewClass->Title() : Qor::String(), out);
}

HRESULT DocWindowViewBase::CanClose(WORD* out) {
    WORD answer = 0;
    if (window && window->CanClose()) {
        answer = 0xFFFF;
        if (IVynViewDocument* doc = ViewDocument())
            doc->CanClose(DocView(), &answer);
    }
    if (out)
        *out = answer;
    return answer ? S_OK : S_FALSE;
}

HRESULT DocWindowViewBase::Close() {
    if (closed)
        return S_OK;
    if (hostFrame) {
        HRESULT refusal = hostFrame->Close();
        // A refused close leaves the view as it was, so the host can ask again later.
        if (refusal != S_OK)
            return refusal;
    }
    closed = true;
    hostFrame = nullptr;
    // The window holds a reference on this view through its event handler's proxy.
    AddRef();
    DeleteWindow();
    if (IVynViewDocument* doc = ViewDocument())
        doc->ViewClosed(DocView());
    if (document) {
        IUnknown* d = document;
        document = nullptr;
        d->Release();
    }
    Release();
    return S_OK;
}

HRESULT DocWindowViewBase::Activate() {
    IVynViewLink* link = nullptr;
    if (viewClass && SUCCEEDED(viewClass->QueryInterface(__uuidof(IVynViewLink), (void**)&link)) && link) {
        link->ViewActivated(DocView());
        link->Release();
    }
    if (IVynViewDocument* doc = ViewDocument())
        doc->Activate(DocView());
    return S_OK;
}
