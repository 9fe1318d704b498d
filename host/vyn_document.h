// Document bases: VynDocument, the framework's generic document (aggregating an inner document object of the
// framework and passing on what it does not answer), and TrazelChildDocument, which adds the link to the
// Velmora recording document and its data objects.
#pragma once

#include "base/com_object_root.h"
#include "base/qor_string.h"
#include "host/event_table.h"
#include "velmora.h"

// The interface id that documents refuse even when their inner object would answer it.
inline constexpr GUID IID_RefusedByDocuments = {
    0xC60D5F9C, 0x196E, 0x4750, {0x94, 0x50, 0x25, 0x1C, 0x26, 0x84, 0x22, 0xD2}};

class VynDocument : public ICustomDocument2, public VynEventHandlerT<1>, public Qor::CComObjectRoot {
public:
    VynDocument(IUnknown* hostObject, IUnknown* classObject, DWORD flags);
    ~VynDocument() override;

    // IUnknown: the document's map, then the inner host object. Derived documents answer their own first.
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override { return InternalReleaseAndDelete(); }

    // ICustomDocument
    HRESULT GetName(BSTR* name) override;
    HRESULT GetVersion(WORD* version) override;
    HRESULT ReleaseHostLinks() override;
    HRESULT Op4(void** out) override;
    HRESULT GetFlags(DWORD* flags) override;
    HRESULT GetHostExtension(IUnknown** extension) override;
    // ICustomDocument2
    HRESULT GetPersistObject(DWORD kind, DWORD flags, DWORD* other, IPersistStream** persist) override;
    HRESULT SetTitle(IQorString* title) override;
    HRESULT GetTitle(IQorString** title) override;
    HRESULT GetValue(DWORD* value) override;
    HRESULT SetValue(DWORD value) override;
    HRESULT SetUpDocument(DWORD a1) override;
    HRESULT CheckBeforeSave(DWORD a1, DWORD a2, DWORD a3, DWORD a4, DWORD a5) override;
    HRESULT Op13(DWORD, DWORD, DWORD) override { return S_OK; }
    HRESULT Op14(DWORD, DWORD, DWORD) override { return S_OK; }

    // IMessageHandler: the table, the sub-handlers, then the inner host object's handler.
    ULONG Handle(IMessage* message) override;
    // IObserver: the inner object first, then the document's own table.
    HRESULT Subscribed(ISubject* subject) override;
    HRESULT Notify(ISubject* subject, DWORD id, DWORD a3, void* data) override;

    IMessageHandler* GetInnerMessageHandler();
    IObserver* GetInnerObserver();
    // The host's application frame, null when the inner object has no frame (no reference given).
    IVynAppFrame* GetAppFrame();
    // The document's title as the host document object gives it (empty without one).
    void GetTitle(Qor::String& out);

    IUnknown* OuterUnknown() { return static_cast<ICustomDocument2*>(this); }

protected:
    IUnknown* inner = nullptr;
    DWORD creationFlags = 0;
    DWORD hostValue = 0;
    Qor::String title;
    Qor::String name;
    IMessageHandler* innerHandler = nullptr;
    IObserver* innerObserver = nullptr;
    IDocumentFrame* innerFrame = nullptr;
    IUnknown* hostExtension = nullptr;
    IVynAppFrame* appFrame = nullptr;
    IDocumentFrame* hostFrame = nullptr;
    IUnknown* classObject = nullptr;
    IDocumentClass* classDocumentClass = nullptr;
};

class TrazelChildDocument : public VynDocument {
public:
    TrazelChildDocument(IUnknown* hostObject, IUnknown* classObject, DWORD flags);
    ~TrazelChildDocument() override;

    HRESULT ReleaseHostLinks() override;

    ITrazelDocument* trazelDocument = nullptr; // owning
    ITrazelDataAccess* dataAccess = nullptr;   // the rest are held without a reference
    IUnknown* dataObject = nullptr;
    IUnknown* selectionObject = nullptr;
    IUnknown* displayObject = nullptr;
    IUnknown* eventObject = nullptr;
    IUnknown* channelListMaker = nullptr;
    IUnknown* recordingObject = nullptr;
    ITrazelViewSelection* viewSelection = nullptr;
    IUnknown* viewFace = nullptr;
};
