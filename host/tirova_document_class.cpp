// Tirova::DocumentClass.
#include "host/tirova_document_class.h"

#include "host/msg_id.h"
#include "host/tirova_menu.h"

namespace Tirova {

DocumentClass::DocumentClass()
    : VynDocumentClassBase(Qor::String(L"Tirova Document"), &TirovaDocumentGUID, &DocumentClassCategoryGUID,
                           &MsgIdClass<&TirovaDocumentGUID, 0>::GetId, 1, 0) {}

HRESULT DocumentClass::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    if (iid == __uuidof(IDocumentClass)) {
        *out = static_cast<IDocumentClass*>(this);
        AddRef();
        return S_OK;
    }
    return VynDocumentClassBase::QueryInterface(iid, out);
}

HRESULT DocumentClass::CreateDocument(DWORD, IUnknown* hostObject, DWORD flags, IUnknown** document) {
    if (!document)
        return E_POINTER;
    *document = NewDocument(hostObject, ClassFace(), flags);
    if (!*document)
        return E_OUTOFMEMORY;
    (*document)->AddRef();
    return S_OK;
}

HRESULT DocumentClass::BuildMenu(IVynCommandList* list) { return RegisterMenuCommands(list); }

#define FORWARD_TO_INNER(call) return innerDocumentClass ? innerDocumentClass->call : E_NOTIMPL

HRESULT DocumentClass::Op1(DWORD a) { FORWARD_TO_INNER(Op1(a)); }
HRESULT DocumentClass::Op2(DWORD a) { FORWARD_TO_INNER(Op2(a)); }
HRESULT DocumentClass::Op3(DWORD a) { FORWARD_TO_INNER(Op3(a)); }
HRESULT DocumentClass::Op4(DWORD a) { FORWARD_TO_INNER(Op4(a)); }
HRESULT DocumentClass::Op5(DWORD a) { FORWARD_TO_INNER(Op5(a)); }
HRESULT DocumentClass::Op6(DWORD a) { FORWARD_TO_INNER(Op6(a)); }
HRESULT DocumentClass::Op7(DWORD a) { FORWARD_TO_INNER(Op7(a)); }
HRESULT DocumentClass::Op8(DWORD a) { FORWARD_TO_INNER(Op8(a)); }
HRESULT DocumentClass::Op9(DWORD a) { FORWARD_TO_INNER(Op9(a)); }
HRESULT DocumentClass::Op10(DWORD a) { FORWARD_TO_INNER(Op10(a)); }
HRESULT DocumentClass::Op11() { FORWARD_TO_INNER(Op11()); }
HRESULT DocumentClass::Op13(VARIANT_BOOL flag) { FORWARD_TO_INNER(Op13(flag ? VARIANT_BOOL(-1) : VARIANT_BOOL(0))); }

HRESULT DocumentClass::SetHotkeyDocument(IUnknown* document) {
    SetHotkeyTarget(document);
    FORWARD_TO_INNER(SetHotkeyDocument(document));
}

HRESULT DocumentClass::ClearHotkeyDocument(IUnknown* document) {
    ClearHotkeyTarget(document);
    FORWARD_TO_INNER(ClearHotkeyDocument(document));
}

#undef FORWARD_TO_INNER

} // namespace Tirova
