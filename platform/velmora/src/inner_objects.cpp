// The framework's inner objects, which a module's document classes, documents and view classes aggregate:
// made by the factories of services 0x80000012, 0x80000011 and 0x8000000F.
#include "host_state.h"

namespace Velmora {

std::wstring TitleOfHostObject(IUnknown* hostObject); // recording.cpp

namespace {

// An aggregatable object: the outer object holds the non-delegating face; every other face delegates its
// IUnknown to the outer object.
class InnerObject : public HostRefCount {
public:
    // The outer object is kept without a reference. It owns this object through inner_, so a
    // counted pointer back would make a cycle that keeps both alive.
    explicit InnerObject(IUnknown* outer) : outer_(outer), inner_(this) {}
    // The factories hand out this face. Its references are the ones counted in refs_, so the outer
    // object's last Release on it deletes the inner object.
    IUnknown* NonDelegating() { return &inner_; }

protected:
    // Returns the face for iid without adding a reference, or null when there is none. An override
    // must cast to the exact interface, because the bases lie at different addresses and void*
    // forgets which one was meant.
    virtual void* Face(REFIID iid) = 0;
    IUnknown* outer_;

private:
    struct NonDelegatingUnknown final : IUnknown {
        explicit NonDelegatingUnknown(InnerObject* o) : owner(o) {}
        HRESULT QueryInterface(REFIID iid, void** out) override {
            if (!out)
                return E_POINTER;
            *out = nullptr;
            // IUnknown is answered with this non-delegating face. A delegating one would send the
            // outer object's Release back to the outer object, and the inner object would not be
            // freed.
            if (iid == __uuidof(IUnknown)) {
                *out = this;
            } else {
                *out = owner->Face(iid);
                if (!*out)
                    return E_NOINTERFACE;
            }
            // Adding the reference through the face just found puts it on the right count: refs_
            // for the non-delegating face, the outer object's count for a delegating one.
            static_cast<IUnknown*>(*out)->AddRef();
            return S_OK;
        }
        ULONG AddRef() override { return ++owner->refs_; }
        ULONG Release() override {
            // The result is kept in a local because this struct is a member of owner and is gone
            // after the delete.
            ULONG left = --owner->refs_;
            if (left == 0)
                delete owner;
            return left;
        }
        InnerObject* owner;
    } inner_;
};

// Sends identity and lifetime to the outer object, so a query on an inner face reaches the
// interfaces of the whole aggregate. One set of overrides serves the IUnknown of each interface
// base.
#define VELMORA_DELEGATING_IUNKNOWN                                                                                    \
    HRESULT QueryInterface(REFIID iid, void** out) override { return outer_->QueryInterface(iid, out); }               \
    ULONG AddRef() override { return outer_->AddRef(); }                                                               \
    ULONG Release() override { return outer_->Release(); }

class InnerDocClass final : public InnerObject, public IDocumentClass, public IVynCommandHandler {
public:
    using InnerObject::InnerObject;
    VELMORA_DELEGATING_IUNKNOWN

    HRESULT Op1(DWORD) override { return S_OK; }
    HRESULT Op2(DWORD) override { return S_OK; }
    HRESULT Op3(DWORD) override { return S_OK; }
    HRESULT Op4(DWORD) override { return S_OK; }
    HRESULT Op5(DWORD) override { return S_OK; }
    HRESULT Op6(DWORD) override { return S_OK; }
    HRESULT Op7(DWORD) override { return S_OK; }
    HRESULT Op8(DWORD) override { return S_OK; }
    HRESULT Op9(DWORD) override { return S_OK; }
    HRESULT Op10(DWORD) override { return S_OK; }
    HRESULT Op11() override { return S_OK; }
    HRESULT SetHotkeyDocument(IUnknown*) override { return S_OK; }
    HRESULT Op13(VARIANT_BOOL) override { return S_OK; }
    HRESULT ClearHotkeyDocument(IUnknown*) override { return S_OK; }

    // The command methods do nothing and return S_FALSE. That is a success code, so a caller has
    // to compare the value: SUCCEEDED does not tell it from S_OK.
    HRESULT Execute(DWORD) override { return S_FALSE; }
    HRESULT QueryState(DWORD, IVynCommandState*) override { return S_FALSE; }
    HRESULT HandleByKind(DWORD, DWORD, ULONG_PTR, ULONG_PTR) override { return S_FALSE; }

protected:
    void* Face(REFIID iid) override {
        if (iid == __uuidof(IDocumentClass))
            return static_cast<IDocumentClass*>(this);
        if (iid == __uuidof(IVynCommandHandler))
            return static_cast<IVynCommandHandler*>(this);
        return nullptr;
    }
};

// The framework's part of a module document: its name is the recording's title; it takes no messages.
class InnerDocument final : public InnerObject, public ICustomDocument, public IMessageHandler, public IObserver {
public:
    // The title is copied once, when the document is made, and is empty if hostObject is null or
    // no recording. If hostObject has no frame, frame_ stays null and Face refuses IDocumentFrame.
    InnerDocument(IUnknown* outer, IUnknown* hostObject) : InnerObject(outer), title_(TitleOfHostObject(hostObject)) {
        if (hostObject)
            hostObject->QueryInterface(__uuidof(IDocumentFrame), (void**)frame_.put());
    }
    VELMORA_DELEGATING_IUNKNOWN

    HRESULT GetName(BSTR* name) override {
        if (!name)
            return E_POINTER;
        // A non-null incoming value is freed, so the caller passes null or a BSTR it owns.
        if (*name)
            SysFreeString(*name);
        *name = MakeBstr(title_);
        return S_OK;
    }
    HRESULT GetVersion(WORD* version) override {
        if (version)
            *version = 1;
        return S_OK;
    }
    HRESULT ReleaseHostLinks() override { return S_OK; }
    HRESULT Op4(void** out) override {
        // The out pointer is cleared before the refusal, so a caller that ignores the result finds
        // null and not a stale pointer.
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetFlags(DWORD* flags) override {
        if (flags)
            *flags = 0;
        return S_OK;
    }
    HRESULT GetHostExtension(IUnknown** extension) override {
        if (extension)
            *extension = nullptr;
        return E_NOTIMPL;
    }

    // Zero means the message was not taken: the root handler accepts the TRUE of AcceptMessage,
    // calls this and then goes on to the next document.
    ULONG Handle(IMessage*) override { return 0; }
    HRESULT AddSubHandler(IMessageHandler*) override { return E_NOTIMPL; }
    HRESULT RemoveSubHandler(IMessageHandler*) override { return E_NOTIMPL; }
    HRESULT SetParent(IMessageHandler*) override { return S_OK; }
    HRESULT GetTarget(IMessageHandler** target) override {
        if (target)
            *target = nullptr;
        return E_NOTIMPL;
    }
    BOOL AcceptMessage(IMessage*) override { return TRUE; }

    HRESULT Subscribed(ISubject*) override { return S_OK; }
    HRESULT Notify(ISubject*, DWORD, DWORD, void*) override { return S_OK; }

protected:
    void* Face(REFIID iid) override {
        if (iid == __uuidof(ICustomDocument))
            return static_cast<ICustomDocument*>(this);
        // Both ids get the same pointer, so the IMessageHandler table must begin with the methods
        // of ISimpleMessageHandler.
        if (iid == __uuidof(IMessageHandler) || iid == __uuidof(ISimpleMessageHandler))
            return static_cast<IMessageHandler*>(this);
        if (iid == __uuidof(IObserver))
            return static_cast<IObserver*>(this);
        // The framework's document answers for the frame it lives in.
        if (iid == __uuidof(IDocumentFrame))
            return frame_.get();
        return nullptr;
    }

private:
    std::wstring title_;
    // Face hands this pointer out as it is. It belongs to the frame, so later queries and
    // references on it go to the frame and not to the outer object.
    Ref<IDocumentFrame> frame_;
};

class InnerViewClass final : public InnerObject, public IVynViewLink, public IVynCommandHandler {
public:
    using InnerObject::InnerObject;
    VELMORA_DELEGATING_IUNKNOWN

    HRESULT Initialise() override { return S_OK; }
    HRESULT ViewActivated(IUnknown*) override { return S_OK; }
    HRESULT Execute(DWORD) override { return S_FALSE; }
    HRESULT QueryState(DWORD, IVynCommandState*) override { return S_FALSE; }
    HRESULT HandleByKind(DWORD, DWORD, ULONG_PTR, ULONG_PTR) override { return S_FALSE; }

protected:
    void* Face(REFIID iid) override {
        if (iid == __uuidof(IVynViewLink))
            return static_cast<IVynViewLink*>(this);
        if (iid == __uuidof(IVynCommandHandler))
            return static_cast<IVynCommandHandler*>(this);
        return nullptr;
    }
};

class DocClassFactory final : public IVynDocClassFactory, public HostRefCount {
public:
    VELMORA_COM_IMPL(DocClassFactory, IVynDocClassFactory)
    HRESULT Create(IUnknown** inner, IUnknown* outer, DWORD) override {
        if (!inner)
            return E_POINTER;
        *inner = nullptr;
        // The delegating faces call outer_ without a check, so a missing outer object is refused
        // before anything is made.
        if (!outer)
            return CLASS_E_NOAGGREGATION;
        *inner = (new InnerDocClass(outer))->NonDelegating();
        return S_OK;
    }
};

class DocumentFactory final : public IVynDocumentFactory, public HostRefCount {
public:
    VELMORA_COM_IMPL(DocumentFactory, IVynDocumentFactory)
    HRESULT Create(IUnknown*, IUnknown* hostObject, IUnknown* outer, DWORD, IUnknown** inner) override {
        if (!inner)
            return E_POINTER;
        *inner = nullptr;
        if (!outer)
            return CLASS_E_NOAGGREGATION;
        *inner = (new InnerDocument(outer, hostObject))->NonDelegating();
        return S_OK;
    }
};

class ViewClassFactory final : public IVynViewClassFactory, public HostRefCount {
public:
    VELMORA_COM_IMPL(ViewClassFactory, IVynViewClassFactory)
    HRESULT Create(IUnknown* outer, REFIID iid, IUnknown** inner) override {
        if (!inner)
            return E_POINTER;
        *inner = nullptr;
        // An aggregated object may be asked only for IUnknown at its creation, since the outer
        // object needs the non-delegating face. Another iid gets the same refusal as a missing
        // outer object.
        if (!outer || iid != __uuidof(IUnknown))
            return CLASS_E_NOAGGREGATION;
        *inner = (new InnerViewClass(outer))->NonDelegating();
        return S_OK;
    }
};

} // namespace

// Returns a factory without adding a reference. The factories are made on the first call and their
// first reference is not given up, so the pointers stay usable for the life of the process. An
// unknown id gives null.
IUnknown* InnerObjectFactory(DWORD serviceId) {
    static auto* docClasses = new DocClassFactory;
    static auto* documents = new DocumentFactory;
    static auto* viewClasses = new ViewClassFactory;
    switch (serviceId) {
    case VYN_SERVICE_DOC_CLASS_FACTORY:
        return docClasses;
    case VYN_SERVICE_DOCUMENT_FACTORY:
        return documents;
    case VYN_SERVICE_VIEW_CLASS_FACTORY:
        return viewClasses;
    default:
        return nullptr;
    }
}

} // namespace Velmora
