// The accessors of the host's objects and services, the start of the framework when it is missing, and the
// small host-facing operations built on them (menu entries, unit names, display palettes, pop-up setting).
#include "host/host_accessors.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <cwchar>

#include "base/topmost_window.h"
#include "base/xqor.h"
#include "host/msg_id.h"

namespace HostAccessorDetail {
namespace {

// Bit 0 of guard records that the section exists, so later calls for the same state fall straight
// through. Both fetch functions call this first, because SectionLock may only enter an initialised
// section.
void EnsureSection(AccessorState& state) {
    if (!(state.guard & 1)) {
        state.guard |= 1;
        InitializeCriticalSectionAndSpinCount(&state.section, 4000);
        // The section outlives every caller; the process's end takes it.
    }
}

// S_OK means that no failed start has been recorded yet.
HRESULT g_frameworkFailure = S_OK;

void RememberFrameworkFailure(HRESULT hr) {
    // The first failure wins, so later ones cannot hide the original cause. A code that is not a
    // failure, such as S_FALSE, is stored as E_FAIL, so a recorded entry always tests as FAILED.
    if (g_frameworkFailure == S_OK)
        g_frameworkFailure = FAILED(hr) ? hr : E_FAIL;
}

// Enters the section and leaves it on every path, exceptions included.
struct SectionLock {
    explicit SectionLock(CRITICAL_SECTION& s) : section(s) { EnterCriticalSection(&section); }
    ~SectionLock() { LeaveCriticalSection(&section); }
    CRITICAL_SECTION& section;
};

} // namespace

// Asks COM for the class object, and on failure starts the framework and asks once more. The
// result is a borrowed pointer that callers must not release. Null is returned when both attempts
// fail, and since null does not count as cached, the next call goes through the whole sequence
// again.
void* FetchClassObject(AccessorState& state, const CLSID& clsid, const IID& iid) {
    EnsureSection(state);
    if (state.cached)
        return state.cached;
    SectionLock lock(state.section);
    // Tested again under the lock, because another thread may have filled the cache while this one
    // waited.
    if (!state.cached) {
        void* object = nullptr;
        if (FAILED(CoGetClassObject(clsid, CLSCTX_ALL, nullptr, iid, &object))) {
            object = nullptr;
            // A framework that cannot be started leaves the accessor empty; the failure is remembered for
            // HostFrameworkFailure and no exception leaves the accessor (it runs from static initialisers and
            // DllMain too).
            bool started = true;
            try {
                EnsureHostFramework();
            } catch (const XHResult& error) {
                // Clearing started skips the second lookup, which could find nothing new after a
                // failed start.
                started = false;
                RememberFrameworkFailure(error.hr);
            } catch (const XQor& error) {
                started = false;
                RememberFrameworkFailure(error.GetHResult());
            }
            // The start registers only CLSID_VynFrameWork, so a lookup of another class can still
            // fail here even though the framework is running.
            if (started && FAILED(CoGetClassObject(clsid, CLSCTX_ALL, nullptr, iid, &object)))
                object = nullptr;
        }
        if (object)
            static_cast<IUnknown*>(object)->Release(); // the host keeps it alive
        state.cached = object;
    }
    return state.cached;
}

HRESULT FrameworkFailure() { return g_frameworkFailure; }

// Works like FetchClassObject, but gets the object from the class registry by service number.
// Fetching the registry may itself start the framework. A missing registry or a failed GetService
// gives null, and the next call tries again.
void* FetchService(AccessorState& state, DWORD serviceId, const IID& iid) {
    EnsureSection(state);
    if (state.cached)
        return state.cached;
    SectionLock lock(state.section);
    if (!state.cached) {
        IVynClassRegistry* registry = GetVynClassRegistry();
        void* service = nullptr;
        if (!registry || FAILED(registry->GetService(serviceId, iid, &service)))
            service = nullptr;
        // The counted reference is given back at once, so the cache holds an uncounted pointer, as
        // it does for class objects.
        if (service)
            static_cast<IUnknown*>(service)->Release();
        state.cached = service;
    }
    return state.cached;
}

} // namespace HostAccessorDetail

// ---- Starting the framework -------------------------------------------------------------------------------------

HostFrameworkLibrary::Module::~Module() {
    // The handle is null when LoadLibraryW failed, and there is then nothing to free.
    if (handle)
        FreeLibrary(handle);
}

namespace {

// Bit 0 is set once OLE is initialised, bit 1 once the framework library is loaded or being
// loaded.
DWORD g_frameworkGuard = 0;
// Set by a failed load and never reset, which turns every later attempt to load into the same
// exception.
HRESULT g_frameworkLoadFailure = S_OK;
HostFrameworkLibrary g_framework;

void UninitializeOle() { OleUninitialize(); }

void UnloadHostFramework() {
    // The class object must be revoked before the library is freed, since its code lives in that
    // library and COM would otherwise keep a registration pointing into unloaded memory.
    if (g_framework.cookie)
        CoRevokeClassObject(g_framework.cookie);
    g_framework.cookie = 0;
    delete g_framework.module;
    g_framework.module = nullptr;
}

// The directory part of a path, with its final separator.
std::wstring DirectoryOf(const wchar_t* path) {
    std::wstring p(path);
    // Either kind of slash counts. For C:\Host\app.exe the last one is at position 7, so the first
    // 8 characters, C:\Host\, are returned. A path with no separator gives an empty string.
    size_t slash = p.find_last_of(L"/\\");
    return slash == std::wstring::npos ? std::wstring() : p.substr(0, slash + 1);
}

} // namespace

// Loads the library from the executable's directory, takes the class object directly from its
// DllGetClassObject and registers it with COM, so that an ordinary CoGetClassObject in this
// process finds it. It does not check for an earlier load; EnsureHostFramework does that and also
// arranges the unloading.
HostFrameworkLibrary& LoadHostFramework() {
    g_framework.cookie = 0;
    wchar_t exe[260] = {};
    GetModuleFileNameW(nullptr, exe, 260);
    std::wstring path = DirectoryOf(exe) + L"Vyn.dll";

    delete g_framework.module;
    g_framework.module = new HostFrameworkLibrary::Module;
    g_framework.module->handle = LoadLibraryW(path.c_str());
    typedef HRESULT (*GetClassObjectProc)(REFCLSID, REFIID, void**);
    auto getClassObject = g_framework.module->handle
                              ? reinterpret_cast<GetClassObjectProc>(reinterpret_cast<void*>(
                                    GetProcAddress(g_framework.module->handle, "DllGetClassObject")))
                              : nullptr;
    if (!getClassObject) {
        // The user is told; the host process goes on (it may hold unsaved recordings), and the callers fail.
        std::wstring text = (L"Trazel failed to load " + path).substr(0, 511);
        MessageBoxExW(nullptr, text.c_str(), L"Trazel load failed", MB_OK, 0);
        // Deleting the module also frees a library that did load but lacks the export. Both cases
        // are reported to the caller as ERROR_MOD_NOT_FOUND.
        delete g_framework.module;
        g_framework.module = nullptr;
        throw XHResult{HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)};
    }
    IUnknown* object = nullptr;
    HRESULT hr = getClassObject(CLSID_VynFrameWork, __uuidof(IUnknown), (void**)&object);
    if (FAILED(hr))
        throw XHResult{hr};
    // COM takes its own reference to the object, so the local one is released whether or not
    // registration succeeds. The cookie is what UnloadHostFramework later needs to revoke it.
    hr = CoRegisterClassObject(CLSID_VynFrameWork, object, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                               &g_framework.cookie);
    if (FAILED(hr)) {
        object->Release();
        throw XHResult{hr};
    }
    object->Release();
    return g_framework;
}

void EnsureHostFramework() {
    IUnknown* probe = nullptr;
    // If COM can already supply the class, through an earlier load or a registration made
    // elsewhere, there is nothing to start and no clean-up to arrange.
    if (SUCCEEDED(CoGetClassObject(CLSID_VynFrameWork, CLSCTX_ALL, nullptr, __uuidof(IUnknown), (void**)&probe))) {
        if (probe)
            probe->Release();
        return;
    }
    if (!(g_frameworkGuard & 1)) {
        g_frameworkGuard |= 1;
        HRESULT hr = OleInitialize(nullptr);
        // S_FALSE, meaning OLE was already initialised on this thread, passes as success and still
        // has to be balanced by the OleUninitialize at exit.
        if (FAILED(hr)) {
            // Clearing the bit lets a later call try OLE again, unlike a failed library load,
            // which is final.
            g_frameworkGuard &= ~1u;
            ThrowXQor(hr);
        }
        std::atexit(UninitializeOle);
    }
    // A framework library that could not be loaded is not looked for again: the user has been told once.
    if (g_frameworkLoadFailure != S_OK)
        throw XHResult{g_frameworkLoadFailure};
    if (!(g_frameworkGuard & 2)) {
        // Set before the load, so a nested call made during loading does not start a second one.
        g_frameworkGuard |= 2;
        try {
            LoadHostFramework();
        } catch (const XHResult& error) {
            g_frameworkGuard &= ~2u;
            g_frameworkLoadFailure = error.hr;
            throw;
        }
        // Exit handlers run in reverse order of registration. This one is registered after
        // UninitializeOle, so the class object is revoked and the library freed while OLE is still
        // up.
        std::atexit(UnloadHostFramework);
    }
}

// S_OK here does not prove that every accessor works: only a failed start is recorded, not a
// lookup that fails after a successful one.
HRESULT HostFrameworkFailure() { return HostAccessorDetail::FrameworkFailure(); }

// ---- Accessors ------------------------------------------------------------------------------------------------------

IVynClassRegistry* GetVynClassRegistry() {
    return COMClassObjectAccessor<IVynClassRegistry, &CLSID_VynFrameWork>::Get();
}
IVynIdRegistry* GetVynIdRegistry() { return COMClassObjectAccessor<IVynIdRegistry, &CLSID_VynFrameWork>::Get(); }
IVynSubjectRegistry* GetVynSubjectRegistry() {
    return COMClassObjectAccessor<IVynSubjectRegistry, &CLSID_VynFrameWork>::Get();
}
ITrazelApplication* GetTrazelApplication() {
    return COMClassObjectAccessor<ITrazelApplication, &CLSID_TrazelApplication>::Get();
}
IUnitTestRegistry* GetUnitTestRegistry() {
    return COMClassObjectAccessor<IUnitTestRegistry, &CLSID_VynUnitTestRegistry>::Get();
}

// Each expansion has its own static state, so every service has a separate cache and lock. IdExpr
// is an argument of the call and is therefore evaluated each time, even when the service is
// already cached.
#define SERVICE_ACCESSOR(Name, Interface, IdExpr)                                                                      \
    Interface* Name() {                                                                                                \
        static HostAccessorDetail::AccessorState state;                                                                \
        return static_cast<Interface*>(HostAccessorDetail::FetchService(state, (IdExpr), __uuidof(Interface)));        \
    }

SERVICE_ACCESSOR(GetVynMessageService, IVynMessageService, VYN_SERVICE_MESSAGE)
SERVICE_ACCESSOR(GetVynDisplaySettingsService, IVynDisplaySettingsService, VYN_SERVICE_DISPLAY_SETTINGS)
SERVICE_ACCESSOR(GetVynCommandFactory, IVynCommandFactory, VYN_SERVICE_COMMAND_FACTORY)
SERVICE_ACCESSOR(GetVynCommandListService, IVynCommandListService, VYN_SERVICE_COMMAND_LIST)
SERVICE_ACCESSOR(GetHostClipboardService, IVynClipboardService, VYN_SERVICE_CLIPBOARD)
static DWORD UnitServiceId() { return MsgIdClass<&GUID_VynUnits, 0>::GetId(); }
SERVICE_ACCESSOR(GetVynUnitService, IVynUnitService, UnitServiceId())

// ---- Menu ---------------------------------------------------------------------------------------------------------

IVynCommandList* GetVynCommandList(const GUID* type, IVynCommandHandler* handler, IUnknown* owner) {
    // The initialiser runs only once, so the test below repeats the lookup on later calls until a
    // service is found. Without a service the result is null.
    static IVynCommandListService* service = GetVynCommandListService();
    if (!service)
        service = GetVynCommandListService();
    IVynCommandList* list = nullptr;
    if (service)
        service->CreateList(type, handler, owner, &list);
    return list;
}

IVynCommand* MakeVynMenuEntry(const Qor::String& text) {
    IVynCommandFactory* factory = GetVynCommandFactory();
    if (!factory)
        return nullptr;
    IQorString* t = text.GetIQorString();
    IVynCommand* command = nullptr;
    // A lone dash is passed as the third argument with the second left null; any other text goes
    // the opposite way round.
    if (text == Qor::String(L"-"))
        factory->CreateMenuItem(0, nullptr, t, 0, 0, 0, nullptr, 0, 0, 2, 0, 0, 0, &command);
    else
        factory->CreateMenuItem(0, t, nullptr, 0, 0, 0, nullptr, 0, 0, 2, 0, 0, 0, &command);
    return command;
}

// Only the first and third strings are used: text becomes the seventh argument and name the third.
// The unnamed parameters are ignored.
IVynCommand* MakeVynMenuGroup(const Qor::String& text, const Qor::String&, const Qor::String& name, const Qor::String&,
                              const Qor::String&) {
    IVynCommandFactory* factory = GetVynCommandFactory();
    if (!factory)
        return nullptr;
    IVynCommand* command = nullptr;
    factory->CreateMenuItem(0, nullptr, name.GetIQorString(), 0, 0, 0, text.GetIQorString(), 0, 0, 56, 0, 0, 10000,
                            &command);
    return command;
}

// ---- Units --------------------------------------------------------------------------------------------------------

int UnitPrefixFromChar(wchar_t prefix) {
    switch (prefix) {
    // No prefix is a valid case and gives 1, distinct from the 0 for an unknown character. Case
    // matters, as m gives 7 and M gives 10, and 8 is never returned.
    case 0:
        return 1;
    case L'a':
        return 2;
    case L'f':
        return 3;
    case L'p':
        return 4;
    case L'n':
        return 5;
    case L'u':
    // The micro sign U+00B5 is treated like u. The Greek letter mu, U+03BC, is a different
    // character and ends in the default case.
    case 0x00B5:
        return 6;
    case L'm':
        return 7;
    case L'k':
        return 9;
    case L'M':
        return 10;
    case L'G':
        return 11;
    default:
        return 0;
    }
}

IUnitName* MakeUnitName(const UnitRequest& request) {
    IVynUnitService* units = GetVynUnitService();
    if (!units)
        return nullptr;
    Qor::String text(request.text.c_str());
    IUnitName* name = nullptr;
    // An unknown prefix is not stopped here but reaches the service as 0. With the prefix k the
    // service receives 9.
    units->CreateUnitName(DWORD(UnitPrefixFromChar(request.prefix)), text.GetIQorString(), 0, &name);
    return name;
}

// ---- Display palettes -----------------------------------------------------------------------------------------------

namespace {

// A COLORREF holds blue, green and red from high byte to low, so 0x0000FF is red and 0xFF0000 is
// blue.
const COLORREF kBasicPalette[20] = {0x0000FF, 0xFF0000, 0x008000, 0xFF00FF, 0x800000, 0x000080, 0x008080,
                                    0x800080, 0x808000, 0x000000, 0x00FF00, 0xFFFF00, 0x0080FF, 0x8000FF,
                                    0xFF0080, 0x004080, 0xC08000, 0x00A0E0, 0xFF8000, 0xC08080};
// Used as a whole by the first count, while the second count and offset select the 19 entries from
// index 18 on. Changing the table's length means changing the numbers in SetupDisplayPalette too.
const COLORREF kExtendedPalette[37] = {0x0000D5, 0x0058EA, 0x0080AA, 0x00BFA8, 0x00AA55, 0x006A0E, 0x208000, 0x6AAA00,
                                       0xAAAA00, 0xEA9300, 0xFF4000, 0x950013, 0xD5006A, 0xBF00A8, 0x9F00D5, 0x5800EA,
                                       0x6A6A6A, 0x000000, 0xFF55EA, 0xDA6AFF, 0xAF80FF, 0x6A6AFF, 0x6AA3FF, 0x55D5FF,
                                       0x6AFFED, 0x55FFAA, 0x2BFF45, 0x70FF40, 0xBFFF55, 0xFFFF40, 0xFFC86A, 0xFF8F6A,
                                       0xFF6A7D, 0xFF6AB5, 0xB5B5B5, 0x8A8A8A, 0x555555};

// The mode -1 matches neither 0 nor 1, the values a set-up palette has.
DisplayPaletteState g_palette{kBasicPalette, 20, 20, 0, -1};
bool g_paletteSetUp = false;

// A palette index from the host: indexes past the table wrap; a negative index names no entry and is refused.
bool PaletteEntry(LONG index, unsigned count, unsigned offset, COLORREF& colour) {
    if (index < 0)
        return false;
    // With count 19 and offset 18, index 20 gives 20 % 19 + 18 = 19. Offset plus count must not
    // exceed the table's length. On refusal colour keeps its previous value.
    colour = g_palette.table[unsigned(index) % count + offset];
    return true;
}

// A non-null result carries a reference that the caller has to release.
IUnknown* GetProperty(IVynDisplaySettingsService* service, DWORD id) {
    IUnknown* property = nullptr;
    if (FAILED(service->GetProperty(id, 0, &property)))
        property = nullptr;
    return property;
}

// A pointer to member lets ReadProperty serve numbers, flags and styles with the same handling of
// missing values and references.
typedef HRESULT (IVynPropertyReader::*ReadOperation)(IUnknown*, DWORD*);

// The fallback is returned when the property or the reader is missing, or when the read leaves the
// value untouched. Callers pass a field's present value to keep it in those cases.
DWORD ReadProperty(HostGraphColours& record, IVynDisplaySettingsService* service, DWORD id, ReadOperation read,
                   DWORD fallback) {
    DWORD value = fallback;
    IUnknown* property = GetProperty(service, id);
    if (property) {
        if (record.reader)
            (record.reader->*read)(property, &value);
        property->Release();
    }
    return value;
}

} // namespace

void SetupDisplayPalette(bool basic) {
    int mode = basic ? 1 : 0;
    // The screen is measured again only when the recorded mode differs from the requested one.
    if (g_paletteSetUp && mode == g_palette.mode)
        return;
    HDC screen = GetDC(nullptr);
    int bits = screen ? GetDeviceCaps(screen, BITSPIXEL) : 32;
    if (screen)
        ReleaseDC(nullptr, screen);
    // Colour depths of 8 bits or fewer take precedence over the requested mode and use just the
    // first 12 basic colours. When no screen context is available, the assumed 32 bits lead to the
    // full tables.
    if (bits < 9)
        g_palette = {kBasicPalette, 12, 12, 0, 1};
    else if (basic)
        g_palette = {kBasicPalette, 20, 20, 0, 1};
    else
        g_palette = {kExtendedPalette, 37, 19, 18, 0};
    g_paletteSetUp = true;
}

DisplayPaletteState GetDisplayPalette() { return g_palette; }

void LoadHostGraphColours(HostGraphColours& record) {
    IVynDisplaySettingsService* service = GetVynDisplaySettingsService();
    if (!service)
        return;
    // The module's start-up chooses the palette; a module used before its start-up (linked in, never
    // registered) gets the same choice here.
    if (!g_paletteSetUp)
        SetupDisplayPalette(false);
    record.value0C = ReadProperty(record, service, VYN_PROP_GRID_C, &IVynPropertyReader::ReadNumber, 0);
    // Zero is replaced by 1, which also covers a missing property, since its fallback is 0.
    if (record.value0C == 0)
        record.value0C = 1;
    DWORD index = ReadProperty(record, service, VYN_PROP_GRID_D, &IVynPropertyReader::ReadNumber, 0);
    // A stored 0xFFFFFFFF becomes -1 as a LONG and is refused, leaving colour0D as it was. A
    // missing property reads as 0 and selects the first colour.
    PaletteEntry(LONG(index), g_palette.count1, 0, record.colour0D);
    index = ReadProperty(record, service, VYN_PROP_GRID_A, &IVynPropertyReader::ReadNumber, 0);
    // Selects the basic table when the record has no host palette and the extended one otherwise.
    // This changes the palette shared by the whole module, and it happens after colour0D was
    // looked up, so that colour comes from the palette in force before.
    SetupDisplayPalette(record.palette == nullptr);
    if (record.palette) {
        // The host's palette takes any 16-bit index; only the module's own tables need a range check.
        record.colour0A = record.palette->ColourOfIndex(WORD(index));
    } else {
        PaletteEntry(LONG(index), g_palette.count2, g_palette.offset, record.colour0A);
    }
    record.value0B = ReadProperty(record, service, VYN_PROP_GRID_B, &IVynPropertyReader::ReadFlag, record.value0B);
    record.value0E = ReadProperty(record, service, VYN_PROP_GRID_E, &IVynPropertyReader::ReadStyle, record.value0E);
    record.value09 = ReadProperty(record, service, VYN_PROP_GRID_9, &IVynPropertyReader::ReadFlag, record.value09);
}

// ---- Settings and owner window ----------------------------------------------------------------------------------

bool ShouldShowPopups() {
    // Kept between calls once found; while it is null, each call asks the application again. The
    // reference is released at once, so this pointer is not counted.
    static ITrazelSettingsStore* store = nullptr;
    static const Qor::String key(L"qor\\application\\visible");
    if (!store) {
        if (ITrazelApplication* app = GetTrazelApplication()) {
            if (SUCCEEDED(app->GetSettingsStore(&store)) && store)
                store->Release();
            else
                store = nullptr;
        }
    }
    if (!store)
        return true;
    // True is the answer whenever the setting cannot be had: without a store, or when ReadBool
    // leaves the variable alone.
    bool visible = true;
    store->ReadBool(key.GetIQorString(), &visible);
    return visible;
}

HWND FindOwnerWindow() {
    HWND main = nullptr;
    // Without an application main stays null, and the overload that takes a window has to choose
    // an owner from that.
    if (ITrazelApplication* app = GetTrazelApplication())
        app->GetMainWindow(&main);
    return FindOwnerWindow(main);
}

namespace Trazel {
bool isFinite(const double& x) {
    // Tests the 11 exponent bits, which are all ones only for infinities and NaNs. For 1.0 they
    // are 0x3FF, so it is finite. Working on the copied bits keeps the test independent of
    // floating-point comparison rules.
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return ((bits >> 52) & 0x7FF) != 0x7FF;
}
} // namespace Trazel
