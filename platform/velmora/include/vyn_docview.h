// Documents, document classes, views and view classes of the Vyn framework, message classes and printouts:
// the interfaces that modules implement and the host calls.
#pragma once

#include "trazel_document.h"

struct tagDISPPARAMS;

PLATFORM_VISIBLE_BEGIN

struct IVynClassObject : IUnknown {};
DECLARE_UUIDOF(IVynClassObject, "{2EC7CEA3-1D34-11D2-B333-008048C36FE8}");

struct ICustomDocument;

// The class object of a kind of document.
struct ICustomDocClass : IVynClassObject {
    STDMETHOD(GetTypeId)(DWORD* typeId) = 0;
    STDMETHOD(GetCategory)(const GUID** category) = 0;
    STDMETHOD(GetNameFirst)(BSTR* name) = 0;
    STDMETHOD(IsCategory)(const GUID* category) = 0;
    STDMETHOD(GetName)(BSTR* name) = 0;
    STDMETHOD(GetValue)(DWORD* value) = 0;
    STDMETHOD(CreateDocument)(DWORD ignored, IUnknown* hostObject, DWORD flags, IUnknown** document) = 0;
    STDMETHOD(Op8)(DWORD a1, DWORD a2) = 0;
    STDMETHOD(SetUpCommands)(IUnknown* argument) = 0;
    STDMETHOD(Op10)() = 0;
    STDMETHOD(GetDocumentGuid)(const GUID** guid) = 0;
};
DECLARE_UUIDOF(ICustomDocClass, "{7B542011-6854-11D1-B2A7-00600894D72A}");

// The host framework's own document class interface; modules forward it to their inner object.
struct IDocumentClass : IUnknown {
    STDMETHOD(Op1)(DWORD a) = 0;
    STDMETHOD(Op2)(DWORD a) = 0;
    STDMETHOD(Op3)(DWORD a) = 0;
    STDMETHOD(Op4)(DWORD a) = 0;
    STDMETHOD(Op5)(DWORD a) = 0;
    STDMETHOD(Op6)(DWORD a) = 0;
    STDMETHOD(Op7)(DWORD a) = 0;
    STDMETHOD(Op8)(DWORD a) = 0;
    STDMETHOD(Op9)(DWORD a) = 0;
    STDMETHOD(Op10)(DWORD a) = 0;
    STDMETHOD(Op11)() = 0;
    // Makes `document` the one whose hotkeys the keyboard hook serves.
    STDMETHOD(SetHotkeyDocument)(IUnknown* document) = 0;
    STDMETHOD(Op13)(VARIANT_BOOL flag) = 0;
    STDMETHOD(ClearHotkeyDocument)(IUnknown* document) = 0;
};
DECLARE_UUIDOF(IDocumentClass, "{CD8A64F3-48D2-11D1-8D03-00C0D1570D74}");

struct ICustomDocument : IUnknown {
    STDMETHOD(GetName)(BSTR* name) = 0;
    STDMETHOD(GetVersion)(WORD* version) = 0;
    // The framework's close call: the document lets go of the host.
    STDMETHOD(ReleaseHostLinks)() = 0;
    STDMETHOD(Op4)(void** out) = 0;
    STDMETHOD(GetFlags)(DWORD* flags) = 0;
    STDMETHOD(GetHostExtension)(IUnknown** extension) = 0;
};
DECLARE_UUIDOF(ICustomDocument, "{6786FCE0-0F95-11D1-8CC5-00C0D1570D74}");

struct ICustomDocument2 : ICustomDocument {
    // The document's IPersistStream for a save or load of kind `kind` (0) with flags `flags` (2); `other` is
    // always set to 0.
    STDMETHOD(GetPersistObject)(DWORD kind, DWORD flags, DWORD* other, IPersistStream** persist) = 0;
    STDMETHOD(SetTitle)(IQorString* title) = 0;
    STDMETHOD(GetTitle)(IQorString** title) = 0;
    STDMETHOD(GetValue)(DWORD* value) = 0;
    STDMETHOD(SetValue)(DWORD value) = 0;
    STDMETHOD(SetUpDocument)(DWORD a1) = 0;
    STDMETHOD(CheckBeforeSave)(DWORD a1, DWORD a2, DWORD a3, DWORD a4, DWORD a5) = 0;
    STDMETHOD(Op13)(DWORD a1, DWORD a2, DWORD a3) = 0;
    STDMETHOD(Op14)(DWORD a1, DWORD a2, DWORD a3) = 0;
};
DECLARE_UUIDOF(ICustomDocument2, "{3B1F470C-1731-4761-916A-B75F07F9E7F8}");

// The interface that the host passes to CreateDocView: the view asks its document through it.
struct IVynViewDocument : IUnknown {
    STDMETHOD(CanClose)(IUnknown* view, WORD* canClose) = 0;
    STDMETHOD(ViewClosed)(IUnknown* view) = 0;
    STDMETHOD(Activate)(IUnknown* view) = 0;
};
DECLARE_UUIDOF(IVynViewDocument, "{BB2BB385-D4ED-11D1-B2EF-00600894D72A}");

// Debug name of framework objects.
struct IObjInfo : IUnknown {
    STDMETHOD(GetName)(BSTR* name) = 0;
    STDMETHOD_(const char*, GetNameText)() = 0;
};
DECLARE_UUIDOF(IObjInfo, "{2EC7CEA4-1D34-11D2-B333-008048C36FE8}");

// A list of interface ids.
struct IEnumInterface : IUnknown {
    STDMETHOD(Next)(ULONG count, const GUID** ids, ULONG* fetched) = 0;
    STDMETHOD(Skip)(ULONG count) = 0;
    STDMETHOD(Reset)() = 0;
    STDMETHOD(Clone)(IEnumInterface** copy) = 0;
};
DECLARE_UUIDOF(IEnumInterface, "{0AE13F60-6A62-11D3-80B3-005004AD3C53}");

struct IVynViewLink : IUnknown {
    STDMETHOD(Initialise)() = 0;
    STDMETHOD(ViewActivated)(IUnknown* view) = 0;
};
DECLARE_UUIDOF(IVynViewLink, "{165E5211-D987-11D1-B2F2-00600894D72A}");

struct IViewClass : IVynClassObject {
    STDMETHOD(GetViewTypeId)(DWORD* typeId) = 0;
    STDMETHOD(GetCategory)(const GUID** category) = 0;
    STDMETHOD(GetName)(BSTR* name) = 0;
    STDMETHOD(IsCategory)(const GUID* category) = 0;
    STDMETHOD(GetTitle)(BSTR* title) = 0;
    STDMETHOD(GetResourceInstance)(HINSTANCE* instance, DWORD ignored) = 0;
    STDMETHOD(GetValue)(DWORD* value) = 0;
    STDMETHOD(Initialise)(DWORD ignored) = 0;
};
DECLARE_UUIDOF(IViewClass, "{CD8A64F1-48D2-11D1-8D03-00C0D1570D74}");

struct IDocView2;

struct IDocViewClass : IViewClass {
    STDMETHOD(CreateDocView)(DWORD ignored, IUnknown* document, IDocView2** view) = 0;
    STDMETHOD(GetRequiredInterfaces)(IEnumInterface** ids) = 0;
    STDMETHOD(ViewOpened)(IUnknown* view) = 0;
    STDMETHOD(ViewClosed)(IUnknown* view) = 0;
    STDMETHOD(GetOpenViews)(DWORD ignored, DWORD* count) = 0;
};
DECLARE_UUIDOF(IDocViewClass, "{216EA591-42AF-11D2-B79C-008048C36FE8}");

// The window of a document view inside a host frame.
struct IClientWindow : IUnknown {
    STDMETHOD(CreateClientWindow)(IDocumentFrame* frame, HWND* window) = 0;
    STDMETHOD(DestroyClientWindow)() = 0;
    STDMETHOD(Op3)() = 0;
    STDMETHOD(GetFrame)(IDocumentFrame** frame) = 0;
};
DECLARE_UUIDOF(IClientWindow, "{168D30B1-30B5-11D1-8CEB-00C0D1570D74}");

struct IView : IUnknown {};
DECLARE_UUIDOF(IView, "{CD8A64F2-48D2-11D1-8D03-00C0D1570D74}");
struct IDocView : IView {};
DECLARE_UUIDOF(IDocView, "{BB2BB384-D4ED-11D1-B2EF-00600894D72A}");

struct IDocView2 : IDocView {
    STDMETHOD(GetTitle)(BSTR* title) = 0;
    STDMETHOD(CanClose)(WORD* canClose) = 0;
    STDMETHOD(Close)() = 0;
    STDMETHOD(SetLowWord)(DWORD value) = 0;
    STDMETHOD(GetLowWord)(DWORD* value) = 0;
    STDMETHOD(GetIdentity)(DWORD* typeId, DWORD* words) = 0;
    STDMETHOD(Activate)() = 0;
    STDMETHOD(GetViewClass)(IUnknown** viewClass) = 0;
    STDMETHOD(GetDocument)(IUnknown** document) = 0;
    STDMETHOD(Op10)(void** out) = 0;
    STDMETHOD(GetHighWord)(DWORD* value) = 0;
    STDMETHOD(SetHighWord)(DWORD value) = 0;
};
DECLARE_UUIDOF(IDocView2, "{51EA15C1-D849-4601-9D9D-3783ABE89035}");

// Factories of the framework's inner (aggregated) objects.
struct IVynDocClassFactory : IUnknown {
    STDMETHOD(Create)(IUnknown** inner, IUnknown* outer, DWORD flags) = 0;
};
DECLARE_UUIDOF(IVynDocClassFactory, "{7B542012-6854-11D1-B2A7-00600894D72A}");

struct IVynDocumentFactory : IUnknown {
    STDMETHOD(Create)(IUnknown* classObject, IUnknown* hostObject, IUnknown* outer, DWORD flag, IUnknown** inner) = 0;
};
DECLARE_UUIDOF(IVynDocumentFactory, "{D6F52E82-B34D-11D3-80C7-005004AD3C53}");

struct IVynViewClassFactory : IUnknown {
    STDMETHOD(Create)(IUnknown* outer, REFIID iid, IUnknown** inner) = 0;
};
DECLARE_UUIDOF(IVynViewClassFactory, "{5FCB46F0-0B1D-11D2-B325-008048C36FE8}");

// Sinks of the message classes' declarations and help.
struct IVynDeclarationBuilder : IUnknown {
    STDMETHOD(Begin)(IQorString* context, IQorString* name) = 0;
    STDMETHOD(AddParameter)(IQorString* text1, IQorString* text2, DWORD typeCode) = 0;
    STDMETHOD(GetResultText)(IQorString** text) = 0;
};
DECLARE_UUIDOF(IVynDeclarationBuilder, "{B08F5EBF-A5F1-428D-8EF6-1543888F973F}");

struct IVynDeclarationSink : IUnknown {
    STDMETHOD(Write)(IQorString* text, DWORD x) = 0;
    STDMETHOD(GetContextText)(DWORD reserved, IQorString** text) = 0;
    STDMETHOD(GetBuilder)(DWORD reserved, IVynDeclarationBuilder** builder) = 0;
};
DECLARE_UUIDOF(IVynDeclarationSink, "{B08F5EC0-A5F1-428D-8EF6-1543888F973F}");

struct IVynHelpSink : IUnknown {
    STDMETHOD(Begin)(DWORD x) = 0;
    STDMETHOD(End)(DWORD x) = 0;
    STDMETHOD(Line)(IQorString* text, DWORD x) = 0;
};
DECLARE_UUIDOF(IVynHelpSink, "{B08F5EC1-A5F1-428D-8EF6-1543888F973F}");

// A message class that a module publishes.
struct IMsgIdMessageClassObject : IUnknown {
    STDMETHOD(GetId)(DWORD* id) = 0;
    STDMETHOD(GetName)(BSTR* name) = 0;
    STDMETHOD(GetCategory)(BSTR* category) = 0;
    STDMETHOD(GetDisplayText)(IQorString** text) = 0;
    STDMETHOD(GetFirstBool)(VARIANT_BOOL* value) = 0;
    STDMETHOD(GetSecondBool)(VARIANT_BOOL* value) = 0;
    STDMETHOD(CreateMessage)(DWORD unused, tagDISPPARAMS* arguments, IMessage** message) = 0;
    STDMETHOD(WriteMessageDeclaration)(DWORD unused, IMessage* instance, IVynDeclarationSink* sink, DWORD x) = 0;
    STDMETHOD(WriteDeclaration)(DWORD unused, IVynDeclarationSink* sink, DWORD x) = 0;
    STDMETHOD(WriteHelp)(DWORD unused, IVynHelpSink* sink, DWORD x) = 0;
};
DECLARE_UUIDOF(IMsgIdMessageClassObject, "{B08F5EBD-A5F1-428D-8EF6-1543888F973F}");

// The message shown-comment face of the show-comment message (id 0x800C005A).
struct IShowComment2Message : IUnknown {
    STDMETHOD(GetComment)(ITrazelComment** comment) = 0;
    STDMETHOD(GetShowFlags)(DWORD* flags) = 0;
};
DECLARE_UUIDOF(IShowComment2Message, "{FB92FE2E-0523-4B26-9EAF-F18F3B304B40}");

// A printout that the host prints or previews page by page.
struct IVynPrintout : IUnknown {
    STDMETHOD(GetValue)(DWORD* value) = 0;
    STDMETHOD(GetTitle)(BSTR* title) = 0;
    STDMETHOD(SetDCs)(const RECT* page, HDC target, HDC printer) = 0;
    STDMETHOD(GetPageCount)(DWORD* count) = 0;
    STDMETHOD(Op5)() = 0;
    STDMETHOD(Op6)(DWORD a1, DWORD a2) = 0;
    STDMETHOD(HasPage)(DWORD page) = 0;
    STDMETHOD(PrintPage)(DWORD page, DWORD value) = 0;
};
DECLARE_UUIDOF(IVynPrintout, "{90A2D5E0-CF63-11D3-80CD-005004AD3C53}");

struct IVynPrintoutEx : IVynPrintout {
    STDMETHOD(Op9)() = 0;
    STDMETHOD(Op10)() = 0;
    STDMETHOD(Op11)(DWORD a1, DWORD a2) = 0;
    STDMETHOD(GetOwner)(IUnknown** owner) = 0;
};
DECLARE_UUIDOF(IVynPrintoutEx, "{6E20F842-83CB-4BD6-B034-F2D7CB61CBC6}");

PLATFORM_VISIBLE_END
