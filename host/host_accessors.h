// Process-wide accessors of the host's objects and services: each fetches its object once, keeps the pointer
// for the life of the process (without a reference: the host keeps the object alive) and hands it out.
#pragma once

#include <windows.h>

#include "base/qor_string.h"
#include "velmora.h"

// Thrown only when the framework library cannot be started.
struct XHResult {
    HRESULT hr;
};

// Starts OLE and the Vyn framework when they are not there yet (after a failed fetch of a framework object).
// Throws XHResult (or XQor for OLE) when it cannot; a framework library that could not be loaded has been
// reported to the user once and is not looked for again.
void EnsureHostFramework();
// The failure that kept an accessor from starting the framework, S_OK while there was none.
HRESULT HostFrameworkFailure();

// The framework library, loaded from beside the host executable. A missing library is shown to the user
// ("Trazel failed to load ...") and thrown as XHResult; the process goes on.
struct HostFrameworkLibrary {
    struct Module {
        HMODULE handle = nullptr;
        ~Module();
    };
    Module* module = nullptr;
    DWORD cookie = 0;
};
HostFrameworkLibrary& LoadHostFramework();

namespace HostAccessorDetail {
struct AccessorState {
    DWORD guard = 0;
    CRITICAL_SECTION section;
    void* cached = nullptr;
};
// Never throws: a framework that cannot be started gives null.
void* FetchClassObject(AccessorState& state, const CLSID& clsid, const IID& iid);
HRESULT FrameworkFailure();
void* FetchService(AccessorState& state, DWORD serviceId, const IID& iid);
} // namespace HostAccessorDetail

// A host object of class C, fetched by CoGetClassObject, retried once after EnsureHostFramework.
template <class I, const CLSID* C> struct COMClassObjectAccessor {
    static I* Get() {
        static HostAccessorDetail::AccessorState state;
        return static_cast<I*>(HostAccessorDetail::FetchClassObject(state, *C, __uuidof(I)));
    }
};

IVynClassRegistry* GetVynClassRegistry();
IVynIdRegistry* GetVynIdRegistry();
IVynSubjectRegistry* GetVynSubjectRegistry();
ITrazelApplication* GetTrazelApplication();
IUnitTestRegistry* GetUnitTestRegistry();

// Services of the class registry (no retry of their own; null when the registry does not know them).
IVynMessageService* GetVynMessageService();
IVynDisplaySettingsService* GetVynDisplaySettingsService();
IVynCommandFactory* GetVynCommandFactory();
IVynCommandListService* GetVynCommandListService();
IVynClipboardService* GetHostClipboardService();
IVynUnitService* GetVynUnitService();

// A new command list of a document or view type (owning), null without the service.
IVynCommandList* GetVynCommandList(const GUID* type, IVynCommandHandler* handler, IUnknown* owner);
// Menu entries through the command factory (owning), null without the factory.
IVynCommand* MakeVynMenuEntry(const Qor::String& text);
IVynCommand* MakeVynMenuGroup(const Qor::String& text, const Qor::String& unused1, const Qor::String& name,
                              const Qor::String& unused3 = Qor::String(), const Qor::String& unused4 = Qor::String());

struct UnitRequest {
    std::wstring text;
    wchar_t prefix = 0;
};
// Owning, null without the units service.
IUnitName* MakeUnitName(const UnitRequest& request);
int UnitPrefixFromChar(wchar_t prefix);

// The graph display settings, read from the host's display-settings service.
struct HostGraphColours {
    IVynPropertyReader* reader = nullptr;    // the caller's property reader
    ITrazelColourPalette* palette = nullptr; // may be null
    DWORD value0B = 0;
    COLORREF colour0D = 0;
    COLORREF colour0A = 0;
    DWORD value0C = 1;
    DWORD value0E = 0;
    DWORD value09 = 0;
};
void LoadHostGraphColours(HostGraphColours& record);
void SetupDisplayPalette(bool basic);
// The active palette and its counts, as the last set-up left them (for the graphs and for tests).
struct DisplayPaletteState {
    const COLORREF* table;
    unsigned count1;
    unsigned count2;
    unsigned offset;
    int mode; // 1 basic, 0 extended, -1 before the first set-up
};
DisplayPaletteState GetDisplayPalette();

bool ShouldShowPopups();
// The owner of the document's message boxes: the host's main window, else the process's last top-level window.
HWND FindOwnerWindow();

namespace Trazel {
bool isFinite(const double& x);
}
