// Velmora's application object, its settings store and its frames.
#pragma once

#include "vyn_services.h"

PLATFORM_VISIBLE_BEGIN

// The host's settings store: values by path ("qor\application\visible").
struct ITrazelSettingsStore : IUnknown {
    // *value is preset by the caller and left alone when the key is unknown.
    STDMETHOD(ReadBool)(IQorString* key, bool* value) = 0;
    STDMETHOD(WriteBool)(IQorString* key, bool value) = 0;
};
DECLARE_UUIDOF(ITrazelSettingsStore, "{70380573-34EA-11D3-8099-005004AD3C53}");

// The host application object (class CLSID_TrazelApplication).
struct ITrazelApplication : IUnknown {
    STDMETHOD(GetMainWindow)(HWND* window) = 0;
    STDMETHOD(GetPrintQuery)(DWORD* answer) = 0;
    STDMETHOD(ShowHelp)(IQorString* helpFile, IQorString* topic) = 0;
    STDMETHOD(GetUILanguage)(LANGID* language) = 0;
    STDMETHOD(GetSettingsStore)(ITrazelSettingsStore** store) = 0;
    STDMETHOD(GetBuildQuery)(DWORD reserved, DWORD* first, DWORD* second) = 0;
    STDMETHOD(SetVersionText)(DWORD reserved, IQorString* text) = 0;
    STDMETHOD(GetPrintService)(IVynPrintService** service) = 0;
    STDMETHOD(GetDisplaySettings)(IVynDisplaySettingsService** settings) = 0;
};
DECLARE_UUIDOF(ITrazelApplication, "{70380571-34EA-11D3-8099-005004AD3C53}");

// The application frame that holds the document frames.
struct IVynAppFrame : IUnknown {
    STDMETHOD(GetWindow)(HWND* window) = 0;
    STDMETHOD(ShowHelp)(IQorString* topic, IQorString* helpFile) = 0;
    STDMETHOD(GetPrintService)(IVynPrintService** service) = 0;
};
DECLARE_UUIDOF(IVynAppFrame, "{376B4752-F226-11D2-B84E-008048C36FE8}");

// The frame of one document (a recording window).
struct IDocumentFrame : IUnknown {
    STDMETHOD(GetParentWindow)(HWND* window) = 0;
    // S_OK lets the frame close; any other answer refuses.
    STDMETHOD(Close)() = 0;
    STDMETHOD(GetFrameObject)(IVynAppFrame** frame) = 0;
    // An object that the frame keeps under an id (the hotkey manager under (index of GUID_A01E0F88) << 16).
    STDMETHOD(GetObjectById)(DWORD id, IUnknown** object) = 0;
    STDMETHOD(GetHostDocument)(IUnknown** document) = 0;
    STDMETHOD(GetParentFrame)(IDocumentFrame** parent) = 0;
    STDMETHOD(GetPrintService)(IVynPrintService** service) = 0;
};
DECLARE_UUIDOF(IDocumentFrame, "{CD8A64F4-48D2-11D1-8D03-00C0D1570D74}");

// The host extension interface of a frame.
struct IVynHostExtension : IUnknown {
    STDMETHOD(GetFrame)(IDocumentFrame** frame) = 0;
};
DECLARE_UUIDOF(IVynHostExtension, "{376B4751-F226-11D2-B84E-008048C36FE8}");

// The hotkey manager of a frame: codes by (category, name).
struct IShortcutKeyManager : IUnknown {
    // E_FAIL while the hotkey is not defined.
    STDMETHOD(GetCode)(IQorString* category, IQorString* name, DWORD* code) = 0;
    STDMETHOD(Define)
    (DWORD flags, DWORD defaultCode, DWORD flags2, IQorString* category, IQorString* name, DWORD* messageId,
     IQorString** text1, IQorString** text2, IQorString** text3) = 0;
    STDMETHOD(SetCode)
    (DWORD flags, DWORD code, DWORD flags2, IQorString* category, IQorString* name, IQorString* displayName) = 0;
};
DECLARE_UUIDOF(IShortcutKeyManager, "{A01E0F89-E28D-4839-943D-043C2C336A03}");

PLATFORM_VISIBLE_END
