#include "fuzz/fuzz_document.h"

#include <objbase.h>
#include <win32_test_user.h>

#include <cstdlib>

#include "core/table_view_manager_factory.h"
#include "host/host_accessors.h"
#include "host/tirova_document_class.h"
#include "tableview/table_view_mgr.h"

namespace FuzzDocument {

namespace {

// The table-view framework's managers, as the module installs them when it registers its classes.
ITableViewManager* NewTableViewManager() {
    auto* manager = new TVF_TableViewMgr;
    manager->AddRef();
    return static_cast<ITableViewManager*>(manager);
}

// The module's document class, registered with the host's class registry (which keeps it) as the module does.
ICustomDocClass* DocumentClass() {
    static ICustomDocClass* const cls = [] {
        VelmoraTest::StartFramework();
        Tirova::SetTableViewManagerFactory(&NewTableViewManager);
        auto* documentClass = new Tirova::DocumentClass;
        documentClass->AddRef();
        IVynClassRegistry* registry = GetVynClassRegistry();
        FUZZ_REQUIRE(registry != nullptr);
        registry->Register(documentClass->ClassFace());
        return documentClass->ClassFace();
    }();
    return cls;
}

Open OpenOn(VelmoraTest::Recording* recording) {
    Open open;
    open.recording = recording;
    open.document = recording->OpenDocument(DocumentClass());
    FUZZ_REQUIRE(open.document != nullptr);
    open.doc = Tirova::DocumentOf(open.document);
    FUZZ_REQUIRE(open.doc != nullptr);
    return open;
}

IPersistStream* PersistStreamOf(IUnknown* document) {
    ICustomDocument2* custom = nullptr;
    FUZZ_REQUIRE(document->QueryInterface(__uuidof(ICustomDocument2), (void**)&custom) == S_OK);
    IPersistStream* persist = nullptr;
    DWORD other = 0;
    FUZZ_REQUIRE(custom->GetPersistObject(0, 2, &other, &persist) == S_OK && persist);
    custom->Release();
    return persist;
}

} // namespace

const Open& SampleDocument() {
    static const Open open = [] {
        DocumentClass();
        return OpenOn(VelmoraTest::OpenRecording(VelmoraTest::SampleRecording()));
    }();
    return open;
}

FuzzBytes Save(IUnknown* document) {
    ICustomDocument2* custom = nullptr;
    FUZZ_REQUIRE(document->QueryInterface(__uuidof(ICustomDocument2), (void**)&custom) == S_OK);
    FUZZ_REQUIRE(custom->CheckBeforeSave(0, 0, 0, 0, 0) == S_OK);
    custom->Release();
    IPersistStream* persist = PersistStreamOf(document);
    IStream* stream = nullptr;
    FUZZ_REQUIRE(CreateStreamOnHGlobal(nullptr, TRUE, &stream) == S_OK);
    FUZZ_REQUIRE(persist->Save(stream, TRUE) == S_OK);
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    FuzzBytes bytes(std::size_t(stat.cbSize.QuadPart));
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    if (!bytes.empty())
        stream->Read(bytes.data(), ULONG(bytes.size()), &read);
    FUZZ_REQUIRE(read == bytes.size());
    stream->Release();
    persist->Release();
    return bytes;
}

HRESULT Load(IUnknown* document, const FuzzBytes& bytes) {
    IPersistStream* persist = PersistStreamOf(document);
    IStream* stream = nullptr;
    FUZZ_REQUIRE(CreateStreamOnHGlobal(nullptr, TRUE, &stream) == S_OK);
    ULONG written = 0;
    stream->Write(bytes.data(), ULONG(bytes.size()), &written);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    HRESULT hr = E_UNEXPECTED;
    // The host calls Load and takes what it answers; a load that throws is a property failure.
    FUZZ_REQUIRE(RefusalOf([&] { hr = persist->Load(stream); }) == S_OK);
    stream->Release();
    persist->Release();
    return hr;
}

uint32_t StreamVersion(const FuzzBytes& b) {
    const bool header = b.size() >= 4 && b[0] == 0xAA && b[1] == 0xAA && b[3] == 0x55;
    const std::size_t at = header ? 4 : 0;
    if (b.size() < at + 4)
        return 0;
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

unsigned ChildDataCount(const Open& open) {
    ITrazelDataObject* object = nullptr;
    FUZZ_REQUIRE(open.recording->DataObject()->QueryInterface(__uuidof(ITrazelDataObject), (void**)&object) == S_OK);
    ITrazelChildDataList* list = nullptr;
    FUZZ_REQUIRE(object->GetChildDataList(&list) == S_OK && list);
    DWORD count = 0;
    list->GetCount(&count);
    list->Release();
    object->Release();
    return unsigned(count);
}

void ClearLogs(const Open& open) {
    Win32Test::ClearPromptLog();
    open.recording->ClearObserved();
}

std::vector<FuzzSeed> SavedDocuments() {
    DocumentClass();
    std::vector<FuzzSeed> seeds;
    VelmoraTest::Recording* recording = VelmoraTest::OpenRecording(VelmoraTest::SampleRecording());
    const Open fresh = OpenOn(recording);
    seeds.push_back({"written_new", Save(fresh.document)});

    // Doses, run labels and channels as a user types them, a second run, and settings of its own.
    Tirova::Document* doc = fresh.doc;
    doc->SetCellText(4, 1, L"0.5");
    doc->SetCellText(5, 1, L"1e-3");
    doc->SetCellText(1, 2, L"Agonist \u00b5M");
    doc->SetCellText(3, 2, L"1");
    doc->tableData->AppendColumn();
    doc->SetCellText(1, 3, L"Antagonist");
    doc->settings->record.significantFigures = 7;
    doc->settings->record.scientific = true;
    doc->settings->record.shownRuns.Set(40);
    doc->settings->record.text = L"Auto \u00e9";
    doc->settings->record.axisRanges[5] = 12.5;
    seeds.push_back({"written_filled", Save(fresh.document)});
    recording->CloseDocument(fresh.document);
    VelmoraTest::CloseRecording(recording);

    // The demo document, loaded by the host from its file and saved again by the module.
    if (const char* demo = std::getenv("TIROVA_FUZZ_DEMO_DOCUMENT"); demo && *demo) {
        std::wstring error;
        VelmoraTest::Recording* opened = VelmoraTest::OpenDocumentFile(demo, error);
        FUZZ_REQUIRE(opened != nullptr);
        FUZZ_REQUIRE(!opened->OpenDocuments().empty());
        seeds.push_back({"written_demo", Save(opened->OpenDocuments().front().document)});
        VelmoraTest::CloseRecording(opened);
    }
    return seeds;
}

} // namespace FuzzDocument
