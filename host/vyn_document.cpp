// VynDocument and TrazelChildDocument.
#include "host/vyn_document.h"

#include "host/host_accessors.h"

namespace {

HRESULT StoreBstr(const Qor::String& text, BSTR* out) {
    if (!out)
        return S_OK;
    if (*out)
        SysFreeString(*out);
    *out = text.IsEmpty() ? nullptr : SysAllocStringLen(text.c_str(), text.Length());
    return S_OK;
}

// Queries an interface and keeps the pointer without the reference (the owner keeps the object alive).
template <class I> I* QueryWeak(IUnknown* source, const IID& iid = __uuidof(I)) {
    if (!source)
        return nullptr;
    I* out = nullptr;
    if (FAILED(source->QueryInterface(iid, (void**)&out)) || !out)
        return nullptr;
    out->Release();
    return out;
}

} // namespace

VynDocument::VynDocument(IUnknown* hostObject, IUnknown* classObj, DWORD flags) : creationFlags(flags) {
    hostFrame = QueryWeak<IDocumentFrame>(hostObject);
    if (classObj) {
        classObject = classObj;
        classObject->AddRef();
        if (FAILED(classObj->QueryInterface(__uuidof(IDocumentClass), (void**)&classDocumentClass)))
            classDocumentClass = nullptr;
    }
    // The document must not die while its inner object takes references on it.
    InternalAddRef();
    IVynClassRegistry* registry = GetVynClassRegistry();
    IVynDocumentFactory* factory = nullptr;
    if (registry &&
        SUCCEEDED(
            registry->GetService(VYN_SERVICE_DOCUMENT_FACTORY, __uuidof(IVynDocumentFactory), (void**)&factory)) &&
        factory) {
        if (inner) {
            inner->Release();
            inner = nullptr;
        }
        if (FAILED(factory->Create(classObj, hostObject, OuterUnknown(), (flags >> 30) & 1, &inner)))
            inner = nullptr;
        factory->Release();
    }
    InternalRelease();
}

VynDocument::~VynDocument() {
    if (classDocumentClass)
        classDocumentClass->Release();
    if (classObject)
        classObject->Release();
    if (inner) {
        IUnknown* i = inner;
        inner = nullptr;
        // The inner object may call back into the outer while it goes; keep the count from reaching 0 again.
        m_dwRef = 1;
        i->Release();
    }
    if (IVynSubjectRegistry* registry = GetVynSubjectRegistry())
        registry->ForgetObserver(static_cast<IObserver*>(this));
}

HRESULT VynDocument::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(ICustomDocument) || iid == __uuidof(ICustomDocument2))
        *out = static_cast<ICustomDocument2*>(this);
    else if (iid == __uuidof(IMessageHandler) || iid == __uuidof(ISimpleMessageHandler))
        *out = static_cast<IMessageHandler*>(this);
    else if (iid == __uuidof(IVynCommandHandler))
        *out = static_cast<IVynCommandHandler*>(this);
    else if (iid == __uuidof(IObserver))
        *out = static_cast<IObserver*>(this);
    else if (iid == IID_RefusedByDocuments)
        return E_NOINTERFACE;
    else
        return inner ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
    AddRef();
    return S_OK;
}

HRESULT VynDocument::GetName(BSTR* out) { return StoreBstr(name, out); }

HRESULT VynDocument::GetVersion(WORD* version) {
    if (!version)
        return E_POINTER;
    *version = 0xFFFF;
    return S_OK;
}

HRESULT VynDocument::ReleaseHostLinks() {
    sender.VynMessageSender::Reset();
    return S_OK;
}

HRESULT VynDocument::Op4(void** out) {
    if (out)
        *out = nullptr;
    return E_NOTIMPL;
}

HRESULT VynDocument::GetFlags(DWORD* flags) {
    if (!flags)
        return E_POINTER;
    *flags = creationFlags;
    return S_OK;
}

HRESULT VynDocument::GetHostExtension(IUnknown** extension) {
    if (!extension)
        return E_POINTER;
    if (!hostExtension && hostFrame)
        hostExtension = QueryWeak<IUnknown>(hostFrame, __uuidof(IVynHostExtension));
    *extension = hostExtension;
    if (hostExtension)
        hostExtension->AddRef();
    return S_OK;
}

HRESULT VynDocument::GetPersistObject(DWORD, DWORD, DWORD* other, IPersistStream** persist) {
    if (persist)
        *persist = nullptr;
    if (other)
        *other = 0;
    return E_NOTIMPL;
}

HRESULT VynDocument::SetTitle(IQorString* text) {
    if (text && text->GetTypeCode() == IQorString::kOwnTypeCode) {
        text->AddRef();
        title.AdoptRep(static_cast<QorString::StringRep*>(text));
    } else {
        title.Assign(text);
    }
    return S_OK;
}

HRESULT VynDocument::GetTitle(IQorString** out) {
    if (!out)
        return E_POINTER;
    *out = title.CopyIQorString();
    return S_OK;
}

HRESULT VynDocument::GetValue(DWORD* value) {
    if (!value)
        return E_POINTER;
    *value = hostValue;
    return S_OK;
}

HRESULT VynDocument::SetValue(DWORD value) {
    hostValue = value;
    return S_OK;
}

HRESULT VynDocument::SetUpDocument(DWORD) { return S_OK; }

HRESULT VynDocument::CheckBeforeSave(DWORD, DWORD, DWORD, DWORD, DWORD) { return S_OK; }

ULONG VynDocument::Handle(IMessage* message) {
    if (AcceptMessage(message)) {
        if (VynEventHandlerBase::HandleMessage(message))
            return 1;
        if (HandleSubHandlers(message))
            return 1;
    }
    IMessageHandler* forward = GetInnerMessageHandler();
    return forward ? forward->Handle(message) : 0;
}

HRESULT VynDocument::Subscribed(ISubject* subject) {
    if (IObserver* o = GetInnerObserver())
        o->Subscribed(subject);
    VynCommandHandler::Subscribe(this, subject, static_cast<IObserver*>(this));
    return S_OK;
}

HRESULT VynDocument::Notify(ISubject* subject, DWORD id, DWORD a3, void* data) {
    if (IObserver* o = GetInnerObserver())
        o->Notify(subject, id, a3, data);
    VynCommandHandler::DispatchNotification(this, subject, id, data);
    return S_OK;
}

IMessageHandler* VynDocument::GetInnerMessageHandler() {
    if (!innerHandler)
        innerHandler = QueryWeak<IMessageHandler>(inner);
    return innerHandler;
}

IObserver* VynDocument::GetInnerObserver() {
    if (!innerObserver)
        innerObserver = QueryWeak<IObserver>(inner);
    return innerObserver;
}

IVynAppFrame* VynDocument::GetAppFrame() {
    if (!appFrame) {
        if (!innerFrame)
            innerFrame = QueryWeak<IDocumentFrame>(inner);
        if (innerFrame) {
            IVynAppFrame* frame = nullptr;
            if (SUCCEEDED(innerFrame->GetFrameObject(&frame)) && frame) {
                frame->Release();
                appFrame = frame;
            }
        }
    }
    return appFrame;
}

void VynDocument::GetTitle(Qor::String& out) {
    ICustomDocument* doc = nullptr;
    out = Qor::String();
    if (!inner || FAILED(inner->QueryInterface(__uuidof(ICustomDocument), (void**)&doc)) || !doc)
        return;
    doc->GetName(out.OutArg());
    out.AttachBSTR();
    doc->Release();
}

// ---- TrazelChildDocument ------------------------------------------------------------------------------------

TrazelChildDocument::TrazelChildDocument(IUnknown* hostObject, IUnknown* classObj, DWORD flags)
    : VynDocument(hostObject, classObj, flags) {
    if (!hostObject || FAILED(hostObject->QueryInterface(__uuidof(ITrazelDocument), (void**)&trazelDocument)))
        trazelDocument = nullptr;
    if (!trazelDocument)
        return;
    auto weak = [](IUnknown* object) {
        if (object)
            object->Release();
        return object;
    };
    IUnknown* o = nullptr;
    dataObject = SUCCEEDED(trazelDocument->GetDataObject(0, &o)) ? weak(o) : nullptr;
    o = nullptr;
    selectionObject = SUCCEEDED(trazelDocument->GetSelectionObject(&o)) ? weak(o) : nullptr;
    o = nullptr;
    displayObject = SUCCEEDED(trazelDocument->GetDisplayObject(&o)) ? weak(o) : nullptr;
    o = nullptr;
    eventObject = SUCCEEDED(trazelDocument->GetEventObject(&o)) ? weak(o) : nullptr;
    o = nullptr;
    channelListMaker = SUCCEEDED(trazelDocument->GetChannelListMaker(&o)) ? weak(o) : nullptr;
    o = nullptr;
    recordingObject = SUCCEEDED(trazelDocument->GetRecordingObject(&o)) ? weak(o) : nullptr;
    o = nullptr;
    IUnknown* view = SUCCEEDED(trazelDocument->GetViewObject(&o)) ? weak(o) : nullptr;
    viewSelection = QueryWeak<ITrazelViewSelection>(selectionObject);
    viewFace = QueryWeak<ITrazelView>(view);
    dataAccess = QueryWeak<ITrazelDataAccess>(dataObject);
}

TrazelChildDocument::~TrazelChildDocument() {
    if (trazelDocument)
        trazelDocument->Release();
    trazelDocument = nullptr;
}

HRESULT TrazelChildDocument::ReleaseHostLinks() {
    if (trazelDocument)
        trazelDocument->Release();
    trazelDocument = nullptr;
    return VynDocument::ReleaseHostLinks();
}
