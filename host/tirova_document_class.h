// Tirova::DocumentClass: the class object of the module's documents ("Tirova Document"). It adds the host's
// IDocumentClass face to the generic document class and forwards it to the inner host object, except that
// setting and clearing the hotkey document also change the module's hotkey target.
#pragma once

#include "host/vyn_document_class.h"

namespace Tirova {

// What the document class needs of the analysis core, defined with Tirova::Document:
// a new document over the host object, its reference count still 0 (the caller adds the first);
IUnknown* NewDocument(IUnknown* hostObject, IUnknown* classObject, DWORD flags);
// the document whose Table View the keyboard hook serves (a reference on its ITirovaDoc), and its clearing,
// which takes effect only for that same document.
void SetHotkeyTarget(IUnknown* document);
void ClearHotkeyTarget(IUnknown* document);

class DocumentClass : public IDocumentClass, public VynDocumentClassBase {
public:
    DocumentClass();

    // IDocumentClass itself, then the generic faces.
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override { return InternalReleaseAndDelete(); }

    HRESULT CreateDocument(DWORD ignored, IUnknown* hostObject, DWORD flags, IUnknown** document) override;
    // The operation without arguments is the inner object's eleventh IDocumentClass operation.
    HRESULT Op10() override { return Op11(); }
    HRESULT BuildMenu(IVynCommandList* list) override;

    // IDocumentClass: forwarded to the inner host object (E_NOTIMPL without one).
    HRESULT Op1(DWORD a) override;
    HRESULT Op2(DWORD a) override;
    HRESULT Op3(DWORD a) override;
    HRESULT Op4(DWORD a) override;
    HRESULT Op5(DWORD a) override;
    HRESULT Op6(DWORD a) override;
    HRESULT Op7(DWORD a) override;
    HRESULT Op8(DWORD a) override;
    HRESULT Op9(DWORD a) override;
    HRESULT Op10(DWORD a) override;
    HRESULT Op11() override;
    HRESULT SetHotkeyDocument(IUnknown* document) override;
    // Passes the flag on as -1 when it is not 0.
    HRESULT Op13(VARIANT_BOOL flag) override;
    HRESULT ClearHotkeyDocument(IUnknown* document) override;

    // The class object's two-argument operation (E_NOTIMPL) shares its name with IDocumentClass's eighth.
    using VynDocumentClassBase::Op8;

    ICustomDocClass* ClassFace() { return static_cast<ICustomDocClass*>(this); }
};

} // namespace Tirova
