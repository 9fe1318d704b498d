// VynDocumentClassBase: the framework's generic document class object. The class registry holds it for one kind
// of document; it names the kind, creates its documents, builds its menu and takes part in command routing. It
// aggregates an inner class object of the framework and passes every interface it does not answer on to it.
#pragma once

#include "base/com_object_root.h"
#include "base/interface_array.h"
#include "base/qor_string.h"
#include "host/event_table.h"
#include "velmora.h"

class VynDocumentClassBase : public ICustomDocClass, public VynEventHandlerT<1>, public Qor::CComObjectRoot {
public:
    // typeId gives the document type id (an id getter, asked at each use until the GUID's index is known).
    VynDocumentClassBase(const Qor::String& name, const GUID* documentGuid, const GUID* category, DWORD (*typeId)(),
                         DWORD value, DWORD innerFlag);
    ~VynDocumentClassBase() override;

    // IUnknown and the class object faces, the event-handler faces, then the inner host object.
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override { return InternalReleaseAndDelete(); }

    // ICustomDocClass
    HRESULT GetTypeId(DWORD* typeId) override;
    HRESULT GetCategory(const GUID** category) override;
    HRESULT GetNameFirst(BSTR* name) override;
    HRESULT IsCategory(const GUID* category) override;
    HRESULT GetName(BSTR* name) override;
    HRESULT GetValue(DWORD* value) override;
    HRESULT Op8(DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT SetUpCommands(IUnknown* argument) override;
    HRESULT Op10() override { return S_OK; }
    HRESULT GetDocumentGuid(const GUID** guid) override;

    // IVynCommandHandler: the inner object first; its S_OK ends the call, else the own event table answers.
    HRESULT Execute(DWORD id) override;
    HRESULT QueryState(DWORD id, IVynCommandState* state) override;
    HRESULT HandleByKind(DWORD id, DWORD kind, ULONG_PTR p1, ULONG_PTR p2) override;

    // Makes the document type's command list and builds the menu into it.
    virtual HRESULT CreateCommands(IVynCommandHandler* handler, IUnknown* argument);
    // The menu entries of the document type.
    virtual HRESULT BuildMenu(IVynCommandList* list) = 0;

    DWORD TypeId() const { return typeId_ ? typeId_() : 0; }
    IVynCommandList* CommandList() const { return commandList; }
    IUnknown* Inner() const { return inner; }

protected:
    IDocumentClass* innerDocumentClass = nullptr; // no reference: it lives as long as `inner`
    IUnknown* inner = nullptr;                    // owning
    IVynCommandList* commandList = nullptr;       // owning
    InterfaceArray<IVynCommand> commands;
    Qor::String name;
    const GUID* documentGuid;
    const GUID* category;
    DWORD (*typeId_)();
    DWORD value;

private:
    IVynCommandHandler* InnerCommandHandler();
};
