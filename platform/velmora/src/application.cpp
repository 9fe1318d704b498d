// Velmora's application object (language, main window, settings store, help, version report, printing), the
// unit-test registry, and the controls of the test API over the framework's state.
#include "file_bytes.h"
#include "host_state.h"

#if !defined(_WIN32)
#include "win32_test.h"
#endif

#include <algorithm>

namespace Velmora {
namespace {

class SettingsStoreImpl final : public ITrazelSettingsStore, public HostRefCount {
public:
    VELMORA_COM_IMPL(SettingsStoreImpl, ITrazelSettingsStore)
    HRESULT ReadBool(IQorString* key, bool* value) override {
        if (!value)
            return E_POINTER;
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        auto it = State().settings.find(TextOf(key));
        if (it == State().settings.end())
            return S_FALSE;
        *value = it->second;
        return S_OK;
    }
    HRESULT WriteBool(IQorString* key, bool value) override {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        State().settings[TextOf(key)] = value;
        return S_OK;
    }
};

std::string& PrintOutput() {
    static auto* path = new std::string;
    return *path;
}

// The default printer of the profile ("device name,driver,port").
struct PrinterName {
    std::wstring device, driver, port;
};
PrinterName DefaultPrinter() {
    wchar_t line[256] = {};
    GetProfileStringW(L"windows", L"device", L"", line, 256);
    std::wstring text(line);
    PrinterName name;
    size_t first = text.find(L','), second = first == std::wstring::npos ? first : text.find(L',', first + 1);
    name.device = text.substr(0, first);
    if (first != std::wstring::npos)
        name.driver = text.substr(first + 1, second == std::wstring::npos ? second : second - first - 1);
    if (second != std::wstring::npos)
        name.port = text.substr(second + 1);
    return name;
}

HDC CreatePrinter(bool informationOnly) {
    PrinterName printer = DefaultPrinter();
    if (printer.device.empty())
        return nullptr;
    return informationOnly ? CreateICW(printer.driver.c_str(), printer.device.c_str(), printer.port.c_str(), nullptr)
                           : CreateDCW(printer.driver.c_str(), printer.device.c_str(), printer.port.c_str(), nullptr);
}

// Prints through the default printer's device context, one printer page per printout page, so a print ends as
// the printer's PDF; a preview draws the pages on a screen context with the printer's page.
class PrintServiceImpl final : public IVynPrintService, public HostRefCount {
public:
    VELMORA_COM_IMPL(PrintServiceImpl, IVynPrintService)
    HRESULT Print(IVynPrintout* printout, DWORD) override { return Run(printout, false); }
    HRESULT Preview(IVynPrintout* printout) override { return Run(printout, true); }
    HRESULT CanPrint(VARIANT_BOOL* possible) override {
        PrinterName printer = DefaultPrinter();
        return ReturnValue(possible, printer.device.empty() ? VARIANT_FALSE : VARIANT_TRUE);
    }
    HRESULT PageSetup() override { return S_OK; }

private:
    HRESULT Run(IVynPrintout* printout, bool preview) {
        preview_ = preview;
        if (!printout)
            return E_POINTER;
        BSTR title = nullptr;
        printout->GetTitle(&title);
        std::wstring titleText = title ? std::wstring(title, SysStringLen(title)) : std::wstring();
        SysFreeString(title);
        HDC printer = CreatePrinter(preview_);
        if (!printer) {
            Record(printout, 0, titleText, std::string(), "no default printer is set");
            return E_FAIL;
        }
        RECT page{0, 0, GetDeviceCaps(printer, HORZRES), GetDeviceCaps(printer, VERTRES)};
        DWORD pages = 0;
        std::string output, failure;
        if (preview_) {
            // The pages are drawn on a screen bitmap against the printer's page.
            HDC screen = GetDC(nullptr);
            HDC target = CreateCompatibleDC(screen);
            HBITMAP bitmap =
                CreateCompatibleBitmap(screen, std::max(1, int(page.right / 4)), std::max(1, int(page.bottom / 4)));
            ReleaseDC(nullptr, screen);
            HGDIOBJ old = SelectObject(target, bitmap);
            printout->SetDCs(&page, target, printer);
            printout->GetPageCount(&pages);
            for (DWORD p = 0; printout->HasPage(p) == S_OK; ++p)
                printout->PrintPage(p, 0);
            printout->SetDCs(&page, nullptr, nullptr); // the contexts go before the bitmap
            SelectObject(target, old);
            DeleteObject(bitmap);
            DeleteDC(target);
        } else {
            std::wstring file = WideFromUtf8(PrintOutput());
            DOCINFOW doc{sizeof(DOCINFOW), titleText.c_str(), file.empty() ? nullptr : file.c_str(), nullptr, 0};
            bool ok = StartDocW(printer, &doc) > 0;
            if (ok) {
                printout->SetDCs(&page, printer, nullptr);
                printout->GetPageCount(&pages);
                for (DWORD p = 0; ok && printout->HasPage(p) == S_OK; ++p) {
                    ok = StartPage(printer) > 0;
                    ok = ok && SUCCEEDED(printout->PrintPage(p, 0));
                    ok = EndPage(printer) > 0 && ok;
                }
                if (ok && EndDoc(printer) > 0) {
#if defined(_WIN32)
                    output = PrintOutput(); // where the document named its output
#else
                    output = Win32Test::GetLastPdfPath();
#endif
                } else {
#if defined(_WIN32)
                    failure = ok ? "the printer could not finish the document" : "a page could not be printed";
#else
                    failure = ok ? Win32Test::GetLastPrintFailure() : "a page could not be printed";
#endif
                    AbortDoc(printer);
                }
            } else {
                failure = "the printer refused the document";
            }
        }
        if (!preview_)
            printout->SetDCs(&page, nullptr, nullptr);
        DeleteDC(printer);
        if (!preview_ && output.empty() && failure.empty())
            failure = "the printer wrote no file";
        Record(printout, pages, titleText, output, failure);
        return preview_ || !output.empty() ? S_OK : E_FAIL;
    }
    void Record(IVynPrintout* printout, DWORD pages, const std::wstring& title, const std::string& output,
                const std::string& failure) {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        State().printRequests.push_back({printout, preview_, pages, title, output, failure});
    }
    bool preview_ = false;
};

class ApplicationImpl final : public ITrazelApplication, public HostRefCount {
public:
    VELMORA_COM_IMPL(ApplicationImpl, ITrazelApplication)
    HRESULT GetMainWindow(HWND* window) override {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        return ReturnValue(window, State().mainWindow);
    }
    HRESULT GetPrintQuery(DWORD* answer) override { return ReturnValue(answer, 1); }
    HRESULT ShowHelp(IQorString* helpFile, IQorString* topic) override {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        State().help.push_back({TextOf(helpFile), TextOf(topic)});
        return S_OK;
    }
    HRESULT GetUILanguage(LANGID* language) override {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        return ReturnValue(language, State().language);
    }
    HRESULT GetSettingsStore(ITrazelSettingsStore** store) override {
        if (!store)
            return E_POINTER;
        static auto* settings = new SettingsStoreImpl;
        settings->AddRef();
        *store = settings;
        return S_OK;
    }
    HRESULT GetBuildQuery(DWORD, DWORD* first, DWORD* second) override {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        if (first)
            *first = State().buildFirst;
        if (second)
            *second = State().buildSecond;
        return S_OK;
    }
    HRESULT SetVersionText(DWORD, IQorString* text) override {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        State().versionTexts.push_back(TextOf(text));
        return S_OK;
    }
    HRESULT GetPrintService(IVynPrintService** service) override { return GetHostPrintService(service); }
    HRESULT GetDisplaySettings(IVynDisplaySettingsService** settings) override {
        if (!settings)
            return E_POINTER;
        *settings = nullptr;
        IUnknown* service = ServiceFor(VYN_SERVICE_DISPLAY_SETTINGS);
        return service ? service->QueryInterface(__uuidof(IVynDisplaySettingsService), (void**)settings)
                       : E_NOINTERFACE;
    }

    static IVynPrintService* ThePrintService() {
        static auto* service = new PrintServiceImpl;
        return service;
    }
};

class UnitTestRegistryImpl final : public IUnitTestRegistry, public HostRefCount {
public:
    VELMORA_COM_IMPL(UnitTestRegistryImpl, IUnitTestRegistry)
    HRESULT Register(IUnitTest* test) override {
        if (!test)
            return E_POINTER;
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        State().unitTests.emplace_back(test);
        return S_OK;
    }
    HRESULT GetCount(LONG* count) override {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        return ReturnValue(count, LONG(State().unitTests.size()));
    }
    HRESULT GetItem(LONG index, IUnitTest** test) override {
        if (!test)
            return E_POINTER;
        *test = nullptr;
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        if (index < 0 || size_t(index) >= State().unitTests.size())
            return E_INVALIDARG;
        *test = State().unitTests[size_t(index)].get();
        (*test)->AddRef();
        return S_OK;
    }
};

bool g_started = false;

} // namespace

IUnknown* ApplicationObject() {
    static auto* object = new ApplicationImpl;
    return object;
}
IUnknown* UnitTestRegistryObject() {
    static auto* object = new UnitTestRegistryImpl;
    return object;
}
HRESULT GetHostPrintService(IVynPrintService** service) {
    if (!service)
        return E_POINTER;
    *service = ApplicationImpl::ThePrintService();
    (*service)->AddRef();
    return S_OK;
}

void HostState::ResetState() {
    idFailing = false;
    idCalls = 0;
    classObjects.clear();
    serviceOff.clear();
    serviceLookups.clear();
    messageClasses.clear();
    unitTests.clear();
    routed.clear();
    created.clear();
    notifications.clear();
    subjects.clear();
    commandLists.clear();
    progress.clear();
    progressStopAfter = -1;
    unitNames.clear();
    unitRecords.clear();
    enumFault = EnumFault::None;
    displayProperties = {{VYN_PROP_GRID_9, 1}, {VYN_PROP_GRID_A, 3}, {VYN_PROP_GRID_B, 0},
                         {VYN_PROP_GRID_C, 1}, {VYN_PROP_GRID_D, 0}, {VYN_PROP_GRID_E, 0}};
    hostPalette = false;
    clipboardPreparations = 0;
    mainWindow = nullptr;
    language = 0x0409;
    settings.clear();
    buildFirst = 1;
    buildSecond = 0;
    help.clear();
    versionTexts.clear();
    printRequests.clear();
    PrintOutput().clear();
}

} // namespace Velmora

namespace VelmoraTest {

using namespace Velmora;

namespace {
// The plain pointers of a list the host holds references in, read under the state lock.
template <class T> std::vector<T*> PointersOf(const std::vector<Ref<T>>& refs) {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    std::vector<T*> out;
    for (auto& r : refs)
        out.push_back(r.get());
    return out;
}
} // namespace

void StartFramework() {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    if (g_started)
        return;
    State().ResetState();
    // The host's thread is an OLE thread before anything registers or asks for a class object.
    OleInitialize(nullptr);
    DWORD cookie = 0;
    CoRegisterClassObject(CLSID_VynFrameWork, FrameworkClassObject(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                          &cookie);
    CoRegisterClassObject(CLSID_TrazelApplication, ApplicationObject(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                          &cookie);
    CoRegisterClassObject(CLSID_VynUnitTestRegistry, UnitTestRegistryObject(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                          &cookie);
    g_started = true;
}

bool FrameworkStarted() { return g_started; }

void Reset() {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().ResetState();
    ResetDragScales();
}

WORD IndexOf(const GUID& guid) { return IndexOfGuid(guid); }
DWORD IdOf(const GUID& guid, WORD number) { return (DWORD(IndexOfGuid(guid)) << 16) | number; }
void SetIdRegistryFailing(bool failing) {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().idFailing = failing;
}
int IdRegistryCalls() {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().idCalls;
}

void SetServiceAvailable(DWORD serviceId, bool available) {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().serviceOff[serviceId] = !available;
}
int ServiceLookups(DWORD serviceId) {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().serviceLookups[serviceId];
}

std::vector<IUnknown*> RegisteredClassObjects() { return PointersOf(State().classObjects); }
std::vector<IMsgIdMessageClassObject*> RegisteredMessageClasses() { return PointersOf(State().messageClasses); }
std::vector<IUnitTest*> RegisteredUnitTests() { return PointersOf(State().unitTests); }
std::vector<RoutedMessage> RoutedMessages() {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().routed;
}
std::vector<CreatedMessage> CreatedMessages() {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().created;
}
std::vector<Notification> Notifications() {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().notifications;
}
std::vector<CommandInfo> CommandListOf(const GUID& type) {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    auto it = State().commandLists.find(type);
    return it == State().commandLists.end() ? std::vector<CommandInfo>() : it->second;
}
std::vector<ProgressInfo> ProgressWindows() {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().progress;
}
void SetProgressStopAfter(int positions) {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().progressStopAfter = positions;
}
std::vector<UnitNameInfo> UnitNamesMade() {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().unitNames;
}
std::vector<UnitRecordInfo> UnitRecordsMade() {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().unitRecords;
}
void SetDisplayProperty(DWORD id, LONG value) {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().displayProperties[id] = value;
}
void SetHostPalette(bool present) {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().hostPalette = present;
}
int ClipboardPreparations() {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().clipboardPreparations;
}
void SetMainWindow(HWND window) {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().mainWindow = window;
}
void SetUILanguage(LANGID language) {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().language = language;
}
void SetSetting(const std::wstring& key, bool value) {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().settings[key] = value;
}
void SetBuildQuery(DWORD first, DWORD second) {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().buildFirst = first;
    State().buildSecond = second;
}
std::vector<HelpRequest> HelpRequests() {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().help;
}
std::vector<std::wstring> VersionTexts() {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().versionTexts;
}
std::vector<PrintRequest> PrintRequests() {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().printRequests;
}
void SetPrintOutput(const std::string& pdfPath) {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    PrintOutput() = pdfPath;
}
DWORD DocumentNotificationId(DWORD number) { return IdOf(GUID_4EC14960, WORD(number)); }
DWORD RecordingNotificationId(DWORD number) { return IdOf(GUID_3A7D80F0, WORD(number)); }

} // namespace VelmoraTest
