// VynDocumentClassBase.
#include "host/vyn_document_class.h"

#include <cstring>

#include "host/bstr_out.h"
#include "host/host_accessors.h"

VynDocumentClassBase::VynDocumentClassBase(const Qor::String& name, const GUID* documentGuid, const GUID* category,
                                           DWORD (*typeId)(), DWORD value, DWORD innerFlag)
    : commands(8, 8, true, true), name(name), documentGuid(documentGuid), category(category), typeId_(typeId),
      value(value) {
    IVynClassRegistry* registry = GetVynClassRegistry();
    IVynDocClassFactory* factory = nullptr;
    if (!registry ||
        FAILED(registry->GetService(VYN_SERVICE_DOC_CLASS_FACTORY, __uuidof(IVynDocClassFactory), (void**)&factory)) ||
        !factory)
        return;
    // The inner object takes references on its outer while it is made.
    InternalAddRef();
    if (inner) {
        inner->Release();
        inner = nullptr;
    }
    if (FAILED(factory->Create(&inner, static_cast<ICustomDocClass*>(this), innerFlag)))
        inner = nullptr;
    if (inner && SUCCEEDED(inner->QueryInterface(__uuidof(IDocumentClass), (void**)&innerDocumentClass)) &&
        innerDocumentClass)
        innerDocumentClass->Release(); // kept without a reference: it lives as long as the inner object
    else
        innerDocumentClass = nullptr;
    InternalRelease();
    factory->Release();
}

VynDocumentClassBase::~VynDocumentClassBase() {
    commands.RemoveAll();
    if (commandList) {
        commandList->Release();
        commandList = nullptr;
    }
    innerDocumentClass = nullptr;
    if (inner) {
        IUnknown* i = inner;
        inner = nullptr;
        m_dwRef = 1; // the inner object may call back through the outer while it goes
        i->Release();
    }
    if (IVynSubjectRegistry* registry = GetVynSubjectRegistry())
        registry->ForgetObserver(static_cast<IObserver*>(this));
}

HRESULT VynDocumentClassBase::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IVynClassObject) || iid == __uuidof(ICustomDocClass))
        *out = static_cast<ICustomDocClass*>(this);
    else if (iid == __uuidof(IVynCommandHandler))
        *out = static_cast<IVynCommandHandler*>(this);
    else if (iid == __uuidof(IMessageHandler) || iid == __uuidof(ISimpleMessageHandler))
        *out = static_cast<IMessageHandler*>(this);
    else if (iid == __uuidof(IObserver))
        *out = static_cast<IObserver*>(this);
    else
        return inner ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
    AddRef();
    return S_OK;
}

HRESULT VynDocumentClassBase::GetTypeId(DWORD* out) {
    if (!out)
        return E_POINTER;
    *out = TypeId();
    return S_OK;
}

HRESULT VynDocumentClassBase::GetCategory(const GUID** out) {
    if (!out)
        return E_POINTER;
    *out = category;
    return S_OK;
}

HRESULT VynDocumentClassBase::GetNameFirst(BSTR* out) { return GetName(out); }

HRESULT VynDocumentClassBase::IsCategory(const GUID* other) {
    if (!other || !category)
        return S_FALSE;
    return other == category || std::memcmp(other, category, sizeof(GUID)) == 0 ? S_OK : S_FALSE;
}

HRESULT VynDocumentClassBase::GetName(BSTR* out) { return StoreBstrText(name, out); }

HRESULT VynDocumentClassBase::GetValue(DWORD* out) {
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

HRESULT VynDocumentClassBase::SetUpCommands(IUnknown* argument) {
    IVynCommandHandler* handler = nullptr;
    if (SUCCEEDED(QueryInterface(__uuidof(IVynCommandHandler), (void**)&handler)) && handler) {
        CreateCommands(handler, argument);
        handler->Release();
    }
    return S_OK;
}

HRESULT VynDocumentClassBase::GetDocumentGuid(const GUID** out) {
    if (!out)
        return E_POINTER;
    *out = documentGuid;
    return S_OK;
}

HRESULT VynDocumentClassBase::CreateCommands(IVynCommandHandler* handler, IUnknown* argument) {
    IVynCommandList* list = GetVynCommandList(documentGuid, handler, argument);
    if (commandList)
        commandList->Release();
    commandList = list;
    if (!commandList)
        return E_FAIL;
    return BuildMenu(commandList);
}

IVynCommandHandler* VynDocumentClassBase::InnerCommandHandler() {
    IVynCommandHandler* handler = nullptr;
    if (!inner || FAILED(inner->QueryInterface(__uuidof(IVynCommandHandler), (void**)&handler)))
        return nullptr;
    return handler;
}

HRESULT VynDocumentClassBase::Execute(DWORD id) {
    if (IVynCommandHandler* handler = InnerCommandHandler()) {
        HRESULT hr = handler->Execute(id);
        handler->Release();
        if (hr == S_OK)
            return S_OK;
    }
    return VynEventHandlerT<1>::Execute(id);
}

HRESULT VynDocumentClassBase::QueryState(DWORD id, IVynCommandState* state) {
    if (IVynCommandHandler* handler = InnerCommandHandler()) {
        HRESULT hr = handler->QueryState(id, state);
        handler->Release();
        if (hr == S_OK)
            return S_OK;
    }
    return VynEventHandlerT<1>::QueryState(id, state);
}

HRESULT VynDocumentClassBase::HandleByKind(DWORD id, DWORD kind, ULONG_PTR p1, ULONG_PTR p2) {
    if (IVynCommandHandler* handler = InnerCommandHandler()) {
        HRESULT hr = handler->HandleByKind(id, kind, p1, p2);
        handler->Release();
        if (hr == S_OK)
            return S_OK;
    }
    return VynEventHandlerT<1>::HandleByKind(id, kind, p1, p2);
}
