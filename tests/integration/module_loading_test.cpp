// The module library as the host loads it: LoadLibraryW, GetProcAddress and DllRegisterClassObjects; what it
// registers, in which order, under which names and ids; the menu of its document; the views its menu opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <dlfcn.h>
#include <unistd.h>

#include "platform/velmora/host_test_objects.h"
#include "velmora_test.h"
#include "win32_test.h"

namespace {

// Checks the module through its exported entry points against a test framework that records what
// gets registered. The library is loaded once per process, and what can be seen at that first load
// is kept for later checks. Before each test the fixture empties the framework's records and
// registers again, so every test starts from a fresh set of class objects. Tests then read the
// registries, or open a small recording with a document in it and run its menu commands.
typedef HRESULT (*RegisterProc)(void*);

// The framework gives out numeric ids for a GUID and a small number, so the tests compute the
// expected id with IdOf and do not write it down.
constexpr GUID kDocumentGuid = MakeGuid("{2DE80B99-96E5-4FDA-95CA-A3771949E0C4}");
constexpr GUID kTableViewGuid = MakeGuid("{42D75261-FEB2-4EBF-9EBD-D542C4E27B8C}");
constexpr GUID kResultsViewGuid = MakeGuid("{083DB1CA-67BF-4E84-B348-816D8DEBE80F}");
constexpr GUID kAnalysisViewGuid = MakeGuid("{5D261E67-C6BB-494A-B929-02E2BF9B7389}");

// The module, loaded once for the process as the host loads it; what its loading asked for under the loader lock.
struct LoadedModule {
    // Not freed by these tests, so the entry point below stays callable until the process ends.
    HMODULE module = nullptr;
    RegisterProc registerClassObjects = nullptr;
    bool firstLoad = false; // DllMain ran here (no other test of this process loaded the module before)
    std::vector<std::string> loaderLockViolations; // what the statics and DllMain asked for under the loader lock
    std::vector<std::wstring> versionReports;      // what the first registration reported
};
// The static is filled on the first call and shared by all tests. The order inside matters: the
// framework runs and the build query is set before the module's first registration, which may
// report its version.
const LoadedModule& Module() {
    static const LoadedModule loaded = [] {
        VelmoraTest::StartFramework();
        VelmoraTest::Reset();
        VelmoraTest::SetBuildQuery(0, 0); // the host wants pre-release reports
        LoadedModule m;
        // RTLD_NOLOAD loads nothing and gives a handle just when the library is already in the
        // process. That handle counts as a reference, so it is closed again.
        void* already = dlopen(TIROVA_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
        m.firstLoad = already == nullptr;
        if (already)
            dlclose(already);
        // Cleared right before the load and copied right after it, before the first call into the
        // module, so the list covers the loading alone.
        Win32Test::ClearLoaderLockViolations();
        m.module = LoadLibraryW(L"" TIROVA_MODULE_PATH);
        m.loaderLockViolations = Win32Test::LoaderLockViolations();
        if (m.module)
            m.registerClassObjects = reinterpret_cast<RegisterProc>(
                reinterpret_cast<void*>(GetProcAddress(m.module, "DllRegisterClassObjects")));
        // The module's start-up (its version report among it) comes with the host's first call.
        if (m.registerClassObjects && m.firstLoad)
            m.registerClassObjects(nullptr);
        // If the module was loaded earlier, no first registration ran here, so the tests look at
        // this list only when firstLoad is set.
        m.versionReports = VelmoraTest::VersionTexts();
        return m;
    }();
    return loaded;
}

// Where the pictures go: TIROVA_INTEGRATION_OUTPUT when someone wants to keep them, else a folder of this run
// under the test temp directory.
std::filesystem::path OutputDir() {
    static const std::filesystem::path path = [] {
        const char* dir = std::getenv("TIROVA_INTEGRATION_OUTPUT");
        // An empty variable counts as unset. The process id keeps runs at the same time out of
        // each other's folder.
        std::filesystem::path p = dir && *dir ? std::filesystem::path(dir)
                                              : std::filesystem::path(::testing::TempDir()) /
                                                    ("tirova_integration_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return path;
}

class ModuleLoading : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Module().module, nullptr);
        ASSERT_NE(Module().registerClassObjects, nullptr);
        // The registries are emptied before registering again; otherwise the objects of earlier
        // tests would add to the counts and orders checked below.
        VelmoraTest::Reset();
        Win32Test::ResetUser();
        ASSERT_EQ(Module().registerClassObjects(nullptr), S_OK);
    }
    // Takes the first registered object, which relies on the document class being registered
    // before the views. Null when nothing is registered or the object lacks the interface.
    static ICustomDocClass* DocumentClass() {
        auto objects = VelmoraTest::RegisteredClassObjects();
        ICustomDocClass* cls = nullptr;
        if (objects.empty() || FAILED(objects[0]->QueryInterface(__uuidof(ICustomDocClass), (void**)&cls)))
            return nullptr;
        // The pointer handed out is borrowed: it is good only while the registry holds the object,
        // so a caller must not release it.
        cls->Release(); // the registry keeps it
        return cls;
    }
    static VelmoraTest::RecordingDesc SmallRecording() {
        VelmoraTest::RecordingDesc desc;
        desc.title = L"Small";
        desc.channels = {{L"Force", L"mN"}};
        desc.records.push_back({0.01, {std::vector<float>(200, 1.0f)}});
        return desc;
    }
};

TEST_F(ModuleLoading, OnlyTheEntryPointsAreExported) {
    EXPECT_NE(GetProcAddress(Module().module, "DllMain"), nullptr);
    EXPECT_EQ(GetProcAddress(Module().module, "RegisterMessageClasses"), nullptr);
    // A C++ function would be exported under its mangled name, so the plain name missing would
    // prove little alone.
    EXPECT_EQ(GetProcAddress(Module().module, "_Z22RegisterMessageClassesv"), nullptr) << "hidden, not just mangled";
    if (Module().firstLoad) {
        EXPECT_TRUE(Module().versionReports.empty()) << "a release build (version 1.3) reports nothing";
        EXPECT_EQ(Module().loaderLockViolations, std::vector<std::string>{})
            << "the statics and DllMain reach neither the host nor COM, user32 or gdi32";
    }
}

TEST_F(ModuleLoading, RegistersDocumentViewsMessagesAndSelfTestsInOrder) {
    auto objects = VelmoraTest::RegisteredClassObjects();
    ASSERT_EQ(objects.size(), 4u) << "the document class, then the three view classes";

    ICustomDocClass* doc = DocumentClass();
    ASSERT_NE(doc, nullptr);
    BSTR name = nullptr;
    doc->GetName(&name);
    EXPECT_EQ(TakeBstr(name), L"Tirova Document");
    DWORD typeId = 0;
    doc->GetTypeId(&typeId);
    EXPECT_EQ(typeId, VelmoraTest::IdOf(kDocumentGuid, 0));
    // The class hands back a pointer to a GUID, so it is checked for null before the comparison.
    const GUID* guid = nullptr;
    doc->GetDocumentGuid(&guid);
    EXPECT_TRUE(guid && *guid == kDocumentGuid);
    EXPECT_EQ(doc->IsCategory(&DocumentClassCategoryGUID), S_OK);

    struct View {
        const wchar_t* name;
        GUID guid;
    } views[] = {{L"Tirova Table View", kTableViewGuid},
                 {L"Tirova Results View", kResultsViewGuid},
                 {L"Tirova Analysis View", kAnalysisViewGuid}};
    // The views follow the document class, so view i is object i + 1: the Table View is object 1.
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        IDocViewClass* view = nullptr;
        ASSERT_EQ(objects[i + 1]->QueryInterface(__uuidof(IDocViewClass), (void**)&view), S_OK);
        BSTR viewName = nullptr, title = nullptr;
        view->GetName(&viewName);
        view->GetTitle(&title);
        EXPECT_EQ(TakeBstr(viewName), views[i].name);
        EXPECT_EQ(TakeBstr(title), views[i].name);
        DWORD viewType = 0, value = 0;
        view->GetViewTypeId(&viewType);
        view->GetValue(&value);
        EXPECT_EQ(viewType, VelmoraTest::IdOf(views[i].guid, 1));
        EXPECT_EQ(value, 1u);
        EXPECT_EQ(view->IsCategory(&ViewClassCategoryGUID), S_OK);
        HINSTANCE instance = nullptr;
        view->GetResourceInstance(&instance, 0);
        EXPECT_EQ(instance, reinterpret_cast<HINSTANCE>(Module().module)) << "the library's own module object";
        view->Release();
    }

    const wchar_t* messageNames[] = {L"TirovaTableViewHotKeys",          L"TirovaRecalculateTableView",
                                     L"OpenTirovaExportToTextDialog",    L"OpenTirovaExportToXmlDialog",
                                     L"OpenTirovaConvertCommentsDialog", L"OpenTirovaAutoAnalyzeSelDialog",
                                     L"AddResponseInTrazelView",         L"MarkDoseInTrazelView",
                                     L"OpenTirovaSettingsDialog"};
    // Runs in step with the names above: the first, TirovaTableViewHotKeys, has number 8 and the
    // last, the settings dialog, 0. The order is not purely descending, as the text export (5)
    // comes before the XML export (6).
    const WORD messageNumbers[] = {8, 7, 5, 6, 4, 3, 2, 1, 0};
    auto messages = VelmoraTest::RegisteredMessageClasses();
    ASSERT_EQ(messages.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        BSTR n = nullptr;
        messages[i]->GetName(&n);
        EXPECT_EQ(TakeBstr(n), messageNames[i]) << i;
        DWORD id = 0;
        messages[i]->GetId(&id);
        EXPECT_EQ(id, VelmoraTest::IdOf(kDocumentGuid, messageNumbers[i])) << i;
    }

    auto tests = VelmoraTest::RegisteredUnitTests();
    ASSERT_EQ(tests.size(), 1u) << "the module's self-test object, last";
    IUnknown* face = nullptr;
    EXPECT_EQ(tests[0]->QueryInterface(__uuidof(IUnitTest), (void**)&face), S_OK);
    face->Release();
    // The pointer still holds the value from the call before, so finding it null shows that a
    // refused QueryInterface clears its result.
    EXPECT_EQ(tests[0]->QueryInterface(__uuidof(IDocViewClass), (void**)&face), E_NOINTERFACE);
    EXPECT_EQ(face, nullptr);

    // The three view classes announced themselves to the framework while they were made.
    int announced = 0;
    // The comparison adds 1 for each matching notification; others may be in the list too.
    for (const auto& n : VelmoraTest::Notifications())
        announced += n.id == VYN_NOTIFY_OBJECT_CREATED;
    EXPECT_EQ(announced, 3);
}

// The host's registries hold the only reference to what the module registered, so that they free it at unload.
TEST_F(ModuleLoading, EachRegisteredObjectHoldsOnlyTheRegistrysReference) {
    auto count = [](IUnknown* object) {
        // AddRef returns the new count, so with the registry's reference alone it gives 2, and
        // taking off ours leaves 1. This also relies on the lists of objects holding no references
        // of their own.
        const ULONG withOurs = object->AddRef();
        object->Release();
        return withOurs - 1;
    };
    const auto objects = VelmoraTest::RegisteredClassObjects();
    ASSERT_EQ(objects.size(), 4u);
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(count(objects[i]), 1u) << "class object " << i;
    const auto tests = VelmoraTest::RegisteredUnitTests();
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_EQ(count(tests[0]), 1u) << "the self-test object";
}

TEST_F(ModuleLoading, MenuOfAnEmptyDocument) {
    VelmoraTest::Recording* rec = VelmoraTest::OpenRecording(SmallRecording());
    IUnknown* document = rec->OpenDocument(DocumentClass());
    ASSERT_NE(document, nullptr);
    auto menu = VelmoraTest::DocumentMenu(rec, document);
    using Kind = VelmoraTest::MenuEntry::Kind;
    // The number and enabled columns are compared for commands only; for groups and separators
    // they are fillers.
    struct Expected {
        Kind kind;
        const wchar_t* text;
        DWORD number;
        bool enabled;
    } expected[] = {
        {Kind::Group, L"TIROVA", 0, false},
        {Kind::Command, L"Tirova", 0, false}, // the host's own entry: the document has no state for it
        {Kind::Command, L"&Settings...", 1, true},
        {Kind::Separator, L"", 0, false},
        {Kind::Command, L"&Table View", 2, true},
        {Kind::Command, L"&Analysis View", 3, true},
        {Kind::Command, L"&Results View", 4, true},
        {Kind::Separator, L"", 0, false},
        {Kind::Command, L"A&uto-Analyze Selection...", 5, true},
        {Kind::Command, L"&Convert Comments...", 6, true},
        {Kind::Separator, L"", 0, false},
        {Kind::Command, L"Export to &XML...", 7, true},
        {Kind::Command, L"&Export to Text...", 8, true},
    };
    // Stops the test on a different length, since the loop below indexes the expected rows by the
    // menu's size.
    ASSERT_EQ(menu.size(), std::size(expected));
    for (size_t i = 0; i < menu.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(menu[i].kind, expected[i].kind);
        EXPECT_EQ(menu[i].text, expected[i].text);
        EXPECT_FALSE(menu[i].checked);
        if (expected[i].kind == Kind::Command) {
            EXPECT_EQ(menu[i].commandId, VelmoraTest::IdOf(kDocumentGuid, WORD(expected[i].number)));
            EXPECT_EQ(menu[i].enabled, expected[i].enabled);
        }
    }
    EXPECT_EQ(menu[0].path, L"Tirova");

    // While the recording samples, comments cannot be edited: the comment tools are off.
    rec->StartSampling();
    // The menu is a snapshot, so it is fetched again once sampling runs. Entries 8 and 9 are
    // Auto-Analyze and Convert Comments; entry 2, Settings, shows that the rest is not switched
    // off with them.
    menu = VelmoraTest::DocumentMenu(rec, document);
    EXPECT_FALSE(menu[8].enabled);
    EXPECT_FALSE(menu[9].enabled);
    EXPECT_TRUE(menu[2].enabled);
    rec->StopSampling();
    VelmoraTest::CloseRecording(rec);
}

TEST_F(ModuleLoading, MenuOpensTheViewsInTheRecordingsFrame) {
    VelmoraTest::Recording* rec = VelmoraTest::OpenRecording(SmallRecording());
    IUnknown* document = rec->OpenDocument(DocumentClass());
    ASSERT_NE(document, nullptr);
    HWND frame = rec->FrameWindow();
    struct Case {
        WORD number;
        const wchar_t* title;
    } cases[] = {{2, L"Tirova Table View"}, {4, L"Tirova Results View"}, {3, L"Tirova Analysis View"}};
    for (const Case& c : cases) {
        EXPECT_EQ(VelmoraTest::ExecuteMenuCommand(rec, document, VelmoraTest::IdOf(kDocumentGuid, c.number)), S_OK);
        bool found = false;
        // Walks the frame's direct children and looks for an exact title.
        for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t text[64] = {};
            GetWindowTextW(child, text, 64);
            found = found || std::wstring(text) == c.title;
        }
        EXPECT_TRUE(found) << "a window for command " << c.number;
    }
    auto objects = VelmoraTest::RegisteredClassObjects();
    // Starts at 1 to skip the document class, which is no view class.
    for (size_t i = 1; i < objects.size(); ++i) {
        IDocViewClass* view = nullptr;
        objects[i]->QueryInterface(__uuidof(IDocViewClass), (void**)&view);
        DWORD open = 0;
        view->GetOpenViews(0, &open);
        EXPECT_EQ(open, 1u) << i;
        view->Release();
    }
    // Taken before the recording is closed, while the views are still open in its frame.
    Win32Test::SaveWindowPng(frame, (OutputDir() / "recording-frame-with-views.png").string());
    VelmoraTest::CloseRecording(rec);
    for (size_t i = 1; i < objects.size(); ++i) {
        IDocViewClass* view = nullptr;
        objects[i]->QueryInterface(__uuidof(IDocViewClass), (void**)&view);
        // Starts from a value that is neither 0 nor 1, so that 0 afterwards must have been written
        // by the call.
        DWORD open = 7;
        view->GetOpenViews(0, &open);
        EXPECT_EQ(open, 0u) << "closing the recording closed its views";
        view->Release();
    }
}

TEST_F(ModuleLoading, MessagesFromTheMenuComeBackToTheDocumentOnce) {
    VelmoraTest::Recording* rec = VelmoraTest::OpenRecording(SmallRecording());
    IUnknown* document = rec->OpenDocument(DocumentClass());
    // Menu commands and messages are numbered separately: command 7 is the XML export's menu
    // entry, while its message has number 6.
    EXPECT_EQ(VelmoraTest::ExecuteMenuCommand(rec, document, VelmoraTest::IdOf(kDocumentGuid, 7)), S_OK);
    auto routed = VelmoraTest::RoutedMessages();
    // Exactly one entry: a message routed a second time on its way to the document would show up
    // here. The reset in SetUp leaves nothing from earlier tests.
    ASSERT_EQ(routed.size(), 1u);
    EXPECT_EQ(routed[0].id, VelmoraTest::IdOf(kDocumentGuid, 6)) << "Export to XML sends message 6";
    EXPECT_EQ(routed[0].target, reinterpret_cast<ULONG_PTR>(rec->RootHandler()))
        << "through the frame's root, which offers it to its documents";
    VelmoraTest::CloseRecording(rec);
}

} // namespace
