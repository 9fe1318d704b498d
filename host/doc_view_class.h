// View class objects and document views: what the framework's class registry holds for one kind of view
// (OwlDocViewClassBase, VynOwlDocViewClass) and the document view that it makes for each view the host opens
// (VynOwlDocView over DocWindowViewBase), whose OWL window is the module's view window.
#pragma once

#include <owl/module.h>
#include <owl/window.h>

#include "base/com_object_root.h"
#include "base/qor_string.h"
#include "host/com_debug_class.h"
#include "host/event_table.h"
#include "velmora.h"

// ---- View class objects -------------------------------------------------------------------------------------------

class OwlDocViewClassBase : public IDocViewClass, public Qor::CComObjectRoot {
public:
    // An empty name makes the title the name. Aggregates the framework's inner view class object.
    OwlDocViewClassBase(const Qor::String& title, const GUID* category, DWORD value,
                        const Qor::String& name = Qor::String());
    ~OwlDocViewClassBase() override;

    // The class object face, then the inner host object (blind aggregation).
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override { return InternalReleaseAndDelete(); }

    // IViewClass
    HRESULT GetViewTypeId(DWORD* typeId) override;
    HRESULT GetCategory(const GUID** category) override;
    HRESULT GetName(BSTR* name) override;
    HRESULT IsCategory(const GUID* category) override;
    HRESULT GetTitle(BSTR* title) override;
    HRESULT GetValue(DWORD* value) override;
    HRESULT Initialise(DWORD ignored) override;
    // IDocViewClass
    HRESULT GetRequiredInterfaces(IEnumInterface** ids) override;
    HRESULT ViewOpened(IUnknown* view) override;
    HRESULT ViewClosed(IUnknown* view) override;
    HRESULT GetOpenViews(DWORD ignored, DWORD* count) override;

    // The view type id of the instance: (index of the view's GUID << 16) | 1.
    virtual DWORD ViewTypeId() = 0;
    // Asks the id registry for the GUID of the view type's index and makes the command list of that type.
    virtual HRESULT CreateCommands(IVynCommandHandler* handler);

    const Qor::String& Title() const { return title; }
    IVynCommandList* CommandList() const { return commandList; }

protected:
    IVynCommandList* commandList = nullptr; // owning
    Qor::String title;
    Qor::String name;
    IUnknown* inner = nullptr; // owning
    const GUID* category = nullptr;
    DWORD value = 0;
    LONG openViews = 0;
};

// ---- Document views -------------------------------------------------------------------------------------------------

// The window half: the view's OWL window inside the host frame.
class OwlExtClientWindowBase : public IClientWindow {
public:
    explicit OwlExtClientWindowBase(owl::TModule* module) : module(module) {}
    virtual ~OwlExtClientWindowBase() = default;

    HRESULT CreateClientWindow(IDocumentFrame* frame, HWND* window) override;
    HRESULT DestroyClientWindow() override;
    HRESULT Op3() override { return S_OK; }
    HRESULT GetFrame(IDocumentFrame** frame) override;

    // Makes the view's OWL window under `parent` (not created yet); null when it cannot.
    virtual owl::TWindow* MakeWindow(owl::TWindow* parent, owl::TModule* module) = 0;

    owl::TModule* module;
    IDocumentFrame* hostFrame = nullptr; // not owned
    owl::TWindow* window = nullptr;      // owned
    bool closed = false;

protected:
    // Deletes the OWL window, and the alias that wrapped the frame's window once no view window is left in it.
    void DeleteWindow();
};

class DocViewBase : public IDocView2, public VynProxyEventHandlerBase, public Qor::CComObjectRoot {
public:
    // Keeps a reference on each and tells the view class that a view was opened.
    DocViewBase(OwlDocViewClassBase* viewClass, IUnknown* document);
    ~DocViewBase() override;

    HRESULT SetLowWord(DWORD value) override;
    HRESULT GetLowWord(DWORD* value) override;
    HRESULT GetIdentity(DWORD* typeId, DWORD* words) override;
    HRESULT GetViewClass(IUnknown** viewClass) override;
    HRESULT GetDocument(IUnknown** document) override;
    HRESULT Op10(void** out) override;
    HRESULT GetHighWord(DWORD* value) override;
    HRESULT SetHighWord(DWORD value) override;

    // The document's IVynViewDocument face (the interface the host passed), or null.
    IVynViewDocument* ViewDocument();

protected:
    DWORD lowWord = 0;
    DWORD highWord = 0;
    OwlDocViewClassBase* viewClass; // owning
    IUnknown* document;             // owning; released by Close
};

class DocWindowViewBase : public OwlExtClientWindowBase, public DocViewBase, public COMDebugClass {
public:
    DocWindowViewBase(OwlDocViewClassBase* viewClass, IUnknown* document, owl::TModule* module);
    ~DocWindowViewBase() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override { return InternalReleaseAndDelete(); }

    HRESULT GetTitle(BSTR* title) override;
    HRESULT CanClose(WORD* canClose) override;
    HRESULT Close() override;
    HRESULT Activate() override;

    IDocView2* DocView() { return static_cast<IDocView2*>(this); }
};

// The document view of one kind of module view.
template <class View> class VynOwlDocView : public DocWindowViewBase {
public:
    using DocWindowViewBase::DocWindowViewBase;

    // Builds the module's view window and links its event handler to this document view's proxy, so that host
    // commands, notifications and messages sent to the document view reach the view's event table.
    owl::TWindow* MakeWindow(owl::TWindow* parent, owl::TModule* module) override {
        IUnknown* classUnknown = static_cast<IDocViewClass*>(viewClass);
        viewWindow = new View(parent, classUnknown, DocView(), document, module, DocView());
        static_cast<VynCppEventHandler&>(*viewWindow).SetProxy(this);
        return viewWindow;
    }

    View* viewWindow = nullptr; // the window member, seen as the view's own class
};

// ---- The view class of one kind of module view -----------------------------------------------------------------

template <class DocView> class VynOwlDocViewClass : public OwlDocViewClassBase, public COMDebugClass {
public:
    // typeId gives the view type id (an id getter of the view's GUID); module is the library's module object.
    VynOwlDocViewClass(const Qor::String& title, const GUID* category, DWORD value, const Qor::String& name,
                       DWORD (*typeId)(), owl::TModule* module)
        : OwlDocViewClassBase(title, category, value, name), typeId_(typeId), module_(module) {}

    HRESULT QueryInterface(REFIID iid, void** out) override { return OwlDocViewClassBase::QueryInterface(iid, out); }
    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override { return InternalReleaseAndDelete(); }

    DWORD ViewTypeId() override { return typeId_ ? typeId_() : 0; }
    HRESULT GetResourceInstance(HINSTANCE* instance, DWORD) override {
        if (!instance)
            return E_POINTER;
        *instance = module_ ? module_->GetHandle() : nullptr;
        return S_OK;
    }
    HRESULT CreateDocView(DWORD, IUnknown* document, IDocView2** view) override {
        if (!view)
            return E_POINTER;
        DocView* made = new DocView(this, document, module_);
        *view = made->DocWindowViewBase::DocView();
        (*view)->AddRef();
        return S_OK;
    }

private:
    DWORD (*typeId_)();
    owl::TModule* module_;
};
