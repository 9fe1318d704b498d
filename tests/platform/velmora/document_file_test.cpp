// The host's document file: a recording and the streams of its module documents saved together and opened
// again; a document that refuses the save; files that are not document files or are damaged.
#include "velmora_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

namespace {

constexpr GUID kDocGuid = MakeGuid("{7C2D9A40-5E61-4B8F-A3D2-0F9E8B7C6A51}");

std::filesystem::path WorkDir() {
    static const std::filesystem::path path = [] {
        auto p = std::filesystem::path(::testing::TempDir()) / ("velmora_docfile_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return path;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A module document whose stream is one text; it can refuse a save by throwing, as the module's documents do.
class StreamDocument final : public ICustomDocument2, public IPersistStream {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(ICustomDocument) || iid == __uuidof(ICustomDocument2))
            *out = static_cast<ICustomDocument2*>(this);
        else if (iid == __uuidof(IPersistStream))
            *out = static_cast<IPersistStream*>(this);
        else
            return E_NOINTERFACE;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetName(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetVersion(WORD*) override { return E_NOTIMPL; }
    HRESULT ReleaseHostLinks() override { return S_OK; }
    HRESULT Op4(void**) override { return E_NOTIMPL; }
    HRESULT GetFlags(DWORD*) override { return E_NOTIMPL; }
    HRESULT GetHostExtension(IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetPersistObject(DWORD kind, DWORD flags, IUnknown** persist, DWORD* other) override {
        *other = 0;
        if (kind != 0 || flags != 2) {
            *persist = nullptr;
            return S_FALSE;
        }
        *persist = static_cast<IPersistStream*>(this);
        return S_OK;
    }
    HRESULT SetTitle(IQorString*) override { return S_OK; }
    HRESULT GetTitle(IQorString**) override { return E_NOTIMPL; }
    HRESULT GetValue(DWORD*) override { return E_NOTIMPL; }
    HRESULT SetValue(DWORD) override { return S_OK; }
    HRESULT SetUpDocument(DWORD) override { return S_OK; }
    HRESULT CheckBeforeSave(DWORD, DWORD, DWORD, DWORD, DWORD) override {
        ++checks;
        if (refuse)
            throw std::runtime_error("the user cancelled");
        return S_OK;
    }
    HRESULT Op13(DWORD, DWORD, DWORD) override { return S_OK; }
    HRESULT Op14(DWORD, DWORD, DWORD) override { return S_OK; }
    HRESULT GetClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT IsDirty() override { return S_OK; }
    HRESULT Load(IStream* stream) override {
        char buf[256];
        ULONG read = 0;
        stream->Read(buf, sizeof buf, &read);
        loaded.assign(buf, read);
        return S_OK;
    }
    HRESULT Save(IStream* stream, BOOL) override {
        ULONG written = 0;
        return stream->Write(content.data(), ULONG(content.size()), &written);
    }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }

    std::string content;
    std::string loaded;
    bool refuse = false;
    int checks = 0;
};

class StreamDocClass : public TestDocClassBase<> {
public:
    HRESULT CreateDocument(DWORD, IUnknown*, DWORD, IUnknown** document) override {
        documents.push_back(std::make_unique<StreamDocument>());
        *document = static_cast<ICustomDocument2*>(documents.back().get());
        return S_OK;
    }
    HRESULT GetDocumentGuid(const GUID** guid) override {
        *guid = &kDocGuid;
        return S_OK;
    }
    std::vector<std::unique_ptr<StreamDocument>> documents;
};

class DocumentFiles : public VelmoraTestBase {
protected:
    void SetUp() override {
        VelmoraTestBase::SetUp();
        FrameworkObject<IVynClassRegistry>()->Register(&docClass);
    }
    void TearDown() override { VelmoraTest::Reset(); } // before docClass goes
    VelmoraTest::RecordingDesc Desc() {
        VelmoraTest::RecordingDesc d;
        d.title = L"Trace \u00e9\U0001F600"; // a character beyond the 16-bit range crosses as a surrogate pair
        d.channels = {{L"Force", L"mN"}, {L"Length", L"mm"}};
        d.records.push_back({0.25, {{1.5f, 2.5f, -3.0f}, {10.f, 11.f, 12.f}}});
        d.records.push_back({0.5, {{7.f}, {8.f}}});
        d.comments = {{0, 1, -1, L"QZ: <1e-06M> <Run 1>"}, {1, 0, 1, L"wash"}};
        return d;
    }
    StreamDocClass docClass;
};

TEST_F(DocumentFiles, RecordingAndModuleStreamsComeBack) {
    std::string path = (WorkDir() / "round.vlm").string();
    auto* rec = VelmoraTest::OpenRecording(Desc());
    ASSERT_NE(rec->OpenDocument(&docClass), nullptr);
    docClass.documents.back()->content = std::string("module\0bytes", 12);
    rec->AddComment(0, 2, 0, L"added by the user");
    std::wstring error;
    ASSERT_TRUE(VelmoraTest::SaveDocumentFile(rec, path, error)) << std::string(error.begin(), error.end());
    EXPECT_EQ(docClass.documents.back()->checks, 1) << "the document was asked before the save";
    VelmoraTest::CloseRecording(rec);

    auto* back = VelmoraTest::OpenDocumentFile(path, error);
    ASSERT_NE(back, nullptr) << std::string(error.begin(), error.end());
    VelmoraTest::RecordingDesc d = back->Description();
    EXPECT_EQ(d.title, Desc().title);
    ASSERT_EQ(d.channels.size(), 2u);
    EXPECT_EQ(d.channels[1].units, L"mm");
    ASSERT_EQ(d.records.size(), 2u);
    EXPECT_EQ(d.records[0].sampleInterval, 0.25);
    EXPECT_EQ(d.records[0].samples[0], (std::vector<float>{1.5f, 2.5f, -3.0f}));
    EXPECT_EQ(d.records[1].samples[1], std::vector<float>{8.f});
    ASSERT_EQ(d.comments.size(), 3u);
    EXPECT_EQ(d.comments[2].text, L"wash");
    EXPECT_EQ(d.comments[2].channel, 1);
    ASSERT_EQ(back->OpenDocuments().size(), 1u) << "the module document was opened with its class";
    EXPECT_EQ(docClass.documents.back()->loaded, std::string("module\0bytes", 12));
    VelmoraTest::CloseRecording(back);
}

TEST_F(DocumentFiles, RefusedSaveLeavesTheFileAsItWas) {
    std::string path = (WorkDir() / "kept.vlm").string();
    auto* rec = VelmoraTest::OpenRecording(Desc());
    rec->OpenDocument(&docClass);
    std::wstring error;
    ASSERT_TRUE(VelmoraTest::SaveDocumentFile(rec, path, error));
    std::string before = ReadAll(path);
    docClass.documents.back()->refuse = true;
    rec->AddComment(0, 0, 0, L"not saved");
    EXPECT_FALSE(VelmoraTest::SaveDocumentFile(rec, path, error));
    EXPECT_NE(error.find(L"cancelled"), std::wstring::npos);
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".saving"));
    VelmoraTest::CloseRecording(rec);
}

TEST_F(DocumentFiles, DamagedFilesAreRefused) {
    std::string good = (WorkDir() / "good.vlm").string();
    auto* rec = VelmoraTest::OpenRecording(Desc());
    std::wstring error;
    ASSERT_TRUE(VelmoraTest::SaveDocumentFile(rec, good, error));
    VelmoraTest::CloseRecording(rec);
    std::string bytes = ReadAll(good);
    struct Case {
        std::string content;
        const wchar_t* message;
    } cases[] = {
        {"something else entirely", L"is not a Velmora document file"},
        {bytes.substr(0, bytes.size() / 2), L"cut short"},
        {bytes.substr(0, 8), L"cut short"},
        // A recording chunk whose title claims far more text than the chunk holds.
        {bytes.substr(0, 12) + std::string("\x08\x00\x00\x00", 4) + std::string("\xff\xff\xff\x7f\0\0\0\0", 8),
         L"damaged"},
    };
    for (const Case& c : cases) {
        std::string path = (WorkDir() / "bad.vlm").string();
        std::ofstream(path, std::ios::binary) << c.content;
        error.clear();
        EXPECT_EQ(VelmoraTest::OpenDocumentFile(path, error), nullptr);
        EXPECT_NE(error.find(c.message), std::wstring::npos) << std::string(error.begin(), error.end());
    }
    EXPECT_EQ(VelmoraTest::OpenDocumentFile((WorkDir() / "absent.vlm").string(), error), nullptr);
    EXPECT_NE(error.find(L"cannot open"), std::wstring::npos);
}

} // namespace
