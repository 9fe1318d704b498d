// The host's document file: a recording and the streams of its module documents saved together and opened
// again; a document that refuses the save; files that are not document files or are damaged (every chunk's
// check sum, every single-byte change); module data that no loaded module claims kept through open and save;
// files of the first format version, without check sums.
#include "bitwise_crc32.h"
#include "velmora_fixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

namespace {

constexpr GUID kDocGuid = MakeGuid("{7C2D9A40-5E61-4B8F-A3D2-0F9E8B7C6A51}");
constexpr GUID kOtherGuid = MakeGuid("{0B1E5F3A-9C27-4D60-8E4B-7A2F61D3C095}");

// The process id in the name keeps test programs that run at the same time apart. The directory is
// created on the first call, and later calls return the same path.
std::filesystem::path WorkDir() {
    static const std::filesystem::path path = [] {
        auto p = std::filesystem::path(::testing::TempDir()) / ("velmora_docfile_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return path;
}

// Binary mode keeps every byte as stored. A file that can't be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary, closed at the end of the statement, so the bytes are written out
// before the host opens the path.
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Keeps the low byte of each character: exact for ASCII, lossy beyond it. It serves messages and
// the state text, not data that has to come back.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Copies the bytes because a chunk's fields may start at any offset. There is no bounds check:
// four bytes must exist from at on.
uint32_t Word(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

std::string WordBytes(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// A chunk without its framing: the length and any check sum are left out, so chunks of both
// versions can be compared.
struct StoredChunk {
    std::string tag;
    std::string body;
};

// The chunks of a well-formed file of either version.
std::vector<StoredChunk> ChunksOf(const std::string& bytes) {
    // Byte 7 is the version digit, the last of the eight signature bytes. Anything but "1" is
    // taken to have check sums.
    const bool checked = bytes[7] != '1';
    std::vector<StoredChunk> chunks;
    for (size_t at = 8; at + 8 <= bytes.size();) {
        const uint32_t length = Word(bytes, at + 4);
        chunks.push_back({bytes.substr(at, 4), bytes.substr(at + 8, length)});
        // Steps over the tag and length (8 bytes), the body and, if present, the check sum. With
        // an 8-byte body at the start, the next chunk is at 8 + 8 + 8 + 4 = 28, or at 24 in the
        // first version.
        at += 8 + length + (checked ? 4 : 0);
    }
    return chunks;
}

// The same file in the first format version: no check sums.
std::string FirstVersionOf(const std::string& bytes) {
    std::string out = "VLMRDOC1";
    for (const StoredChunk& c : ChunksOf(bytes))
        out += c.tag + WordBytes(uint32_t(c.body.size())) + c.body;
    return out;
}

// A chunk of the current version with its check sum.
std::string CheckedChunk(const std::string& tag, const std::string& body) {
    // The check sum covers the tag and the length as well as the body, so a change to a chunk's
    // header is caught too.
    const std::string covered = tag + WordBytes(uint32_t(body.size())) + body;
    return covered + WordBytes(BitwiseCrc32(covered.data(), covered.size()));
}

// A module document whose stream is one text; it can refuse a save by throwing, as the module's documents do.
class StreamDocument final : public ICustomDocument2, public IPersistStream {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        // Both bases lead to IUnknown, so the cast has to pick one. IUnknown is answered through
        // ICustomDocument2 every time, which keeps the object's identity the same whichever
        // interface is asked.
        if (iid == __uuidof(IUnknown) || iid == __uuidof(ICustomDocument) || iid == __uuidof(ICustomDocument2))
            *out = static_cast<ICustomDocument2*>(this);
        else if (iid == __uuidof(IPersistStream))
            *out = static_cast<IPersistStream*>(this);
        else
            return E_NOINTERFACE;
        return S_OK;
    }
    // The counts are fixed and nothing is deleted here: the document class that made the object
    // owns it, so releasing it leaves it alive for the test to look into.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetName(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetVersion(WORD*) override { return E_NOTIMPL; }
    HRESULT ReleaseHostLinks() override { return S_OK; }
    HRESULT Op4(void**) override { return E_NOTIMPL; }
    HRESULT GetFlags(DWORD*) override { return E_NOTIMPL; }
    HRESULT GetHostExtension(IUnknown**) override { return E_NOTIMPL; }
    // The stream is offered only for kind 0 with flags 2. Other requests get null with S_FALSE,
    // which is a success code, so a caller has to look at the pointer.
    HRESULT GetPersistObject(DWORD kind, DWORD flags, DWORD* other, IPersistStream** persist) override {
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
        // Counted before the refusal, so a refused save counts as asked too.
        ++checks;
        if (refuse)
            throw std::runtime_error("the user cancelled");
        return S_OK;
    }
    HRESULT Op13(DWORD, DWORD, DWORD) override { return S_OK; }
    HRESULT Op14(DWORD, DWORD, DWORD) override { return S_OK; }
    HRESULT GetClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT IsDirty() override { return S_OK; }
    // One read of at most 256 bytes; a longer stream would be cut there, so the tests keep their
    // module data short. The data is stored before loadResult is returned, so even a refusing
    // document has read its stream.
    HRESULT Load(IStream* stream) override {
        char buf[256];
        ULONG read = 0;
        stream->Read(buf, sizeof buf, &read);
        loaded.assign(buf, read);
        content = loaded; // saved again as it came
        return loadResult;
    }
    HRESULT Save(IStream* stream, BOOL) override {
        ULONG written = 0;
        return stream->Write(content.data(), ULONG(content.size()), &written);
    }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }

    std::string content;
    std::string loaded;
    // What Load returns; the document class sets it when it creates the document.
    HRESULT loadResult = S_OK;
    bool refuse = false;
    int checks = 0;
};

// Makes the stream documents and keeps them, so a test can set or read their contents even after
// the recording is closed. The newest is documents.back(), which after opening a file is the one
// that loaded from it.
class StreamDocClass : public TestDocClassBase<> {
public:
    HRESULT CreateDocument(DWORD, IUnknown*, DWORD, IUnknown** document) override {
        documents.push_back(std::make_unique<StreamDocument>());
        // Copied at creation: changing the class's loadResult affects documents made afterwards,
        // not those already there.
        documents.back()->loadResult = loadResult;
        *document = static_cast<ICustomDocument2*>(documents.back().get());
        return S_OK;
    }
    HRESULT GetDocumentGuid(const GUID** guid) override {
        *guid = &this->guid;
        return S_OK;
    }
    // Held by pointer so that the documents keep their addresses when the vector grows.
    std::vector<std::unique_ptr<StreamDocument>> documents;
    GUID guid = kDocGuid;
    HRESULT loadResult = S_OK; // what the documents it makes answer a load
};

class DocumentFiles : public VelmoraTestBase {
protected:
    void SetUp() override {
        VelmoraTestBase::SetUp();
        FrameworkObject<IVynClassRegistry>()->Register(&docClass);
        // Set before the class is registered, as both classes start out with kDocGuid.
        otherClass.guid = kOtherGuid;
        FrameworkObject<IVynClassRegistry>()->Register(&otherClass);
    }
    void TearDown() override { VelmoraTest::Reset(); } // before docClass goes
    VelmoraTest::RecordingDesc Desc() {
        VelmoraTest::RecordingDesc d;
        d.title = L"Trace \u00e9\U0001F600"; // a character beyond the 16-bit range crosses as a surrogate pair
        d.channels = {{L"Force", L"mN"}, {L"Length", L"mm"}};
        // The two records differ in interval and in length, three samples against one, so mixing
        // up records or channels shows in the values.
        d.records.push_back({0.25, {{1.5f, 2.5f, -3.0f}, {10.f, 11.f, 12.f}}});
        d.records.push_back({0.5, {{7.f}, {8.f}}});
        d.comments = {{0, 1, -1, L"QZ: <1e-06M> <Run 1>"}, {1, 0, 1, L"wash"}};
        return d;
    }
    // Everything an opened file gave the host, in one text: the recording, each module document's class and the
    // data it loaded, and the module data kept unread.
    static std::string StateOf(VelmoraTest::Recording* rec) {
        std::ostringstream out;
        const VelmoraTest::RecordingDesc d = rec->Description();
        out << Narrow(d.title) << "|" << d.channels.size() << "\n";
        for (const auto& c : d.channels)
            out << Narrow(c.title) << "[" << Narrow(c.units) << "]\n";
        for (const auto& r : d.records) {
            out << "record " << r.sampleInterval << ":";
            // The samples go in as raw bytes, so a change of a single bit shows, which printing
            // them as decimal numbers could hide.
            for (const auto& channel : r.samples)
                out << std::string(reinterpret_cast<const char*>(channel.data()), channel.size() * 4) << ";";
            out << "\n";
        }
        for (const auto& c : d.comments)
            out << c.record << "," << c.sample << "," << c.channel << "," << c.classId << "," << Narrow(c.text) << "\n";
        for (const auto& open : rec->OpenDocuments()) {
            const GUID* guid = nullptr;
            open.documentClass->GetDocumentGuid(&guid);
            // The open document is asked for ICustomDocument2 before the downcast. The cast holds
            // because both document classes registered here make StreamDocument objects.
            ICustomDocument2* custom = nullptr;
            open.document->QueryInterface(__uuidof(ICustomDocument2), (void**)&custom);
            out << "module " << guid->Data1 << ":" << static_cast<StreamDocument*>(custom)->loaded << "\n";
        }
        // Unclaimed data is part of the state, so a file whose module data lost its class gives a
        // different text from one where it loaded.
        for (const std::string& kept : rec->KeptModuleChunks())
            out << "kept:" << kept << "\n";
        return out.str();
    }
    // A recording with a document of each class, each with a stream of its own.
    VelmoraTest::Recording* WithTwoModules() {
        auto* rec = VelmoraTest::OpenRecording(Desc());
        rec->OpenDocument(&docClass);
        // The explicit length, 6 + 1 + 5 = 12, keeps the zero byte and what follows it; without it
        // the string would end after "module".
        docClass.documents.back()->content = std::string("module\0bytes", 12);
        rec->OpenDocument(&otherClass);
        otherClass.documents.back()->content = "another module's data";
        return rec;
    }
    StreamDocClass docClass;
    StreamDocClass otherClass;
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
    // Closed before the file is opened again, so what comes back can only be from the file.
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
    // The comment added by the user sits at sample 2 of record 0, so it comes between the two from
    // Desc() and "wash" of record 1 moves to index 2.
    EXPECT_EQ(d.comments[2].text, L"wash");
    EXPECT_EQ(d.comments[2].channel, 1);
    ASSERT_EQ(back->OpenDocuments().size(), 1u) << "the module document was opened with its class";
    // Opening made a new document, now the last one. The one that was saved never loaded anything,
    // so its loaded text is empty.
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
    // Makes the recording differ from the file, so a save that went through despite the refusal
    // would change the bytes compared below.
    rec->AddComment(0, 0, 0, L"not saved");
    EXPECT_FALSE(VelmoraTest::SaveDocumentFile(rec, path, error));
    // The text of the exception thrown by the document reaches the error message.
    EXPECT_NE(error.find(L"cancelled"), std::wstring::npos);
    EXPECT_EQ(ReadAll(path), before);
    // No partly written file may stay behind next to the document.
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
    // Each case pairs a file's bytes with words its error must contain. The offsets follow the
    // layout: signature in bytes 0 to 7, the first chunk's tag in 8 to 11, its length in 12 to 15,
    // its body from 16. So replacing bytes 12 to 15 changes just the length, and "VLMRDOC2RE" ends
    // two bytes into an eight-byte chunk header.
    struct Case {
        std::string content;
        const wchar_t* message;
    } cases[] = {
        {"something else entirely", L"is not a Velmora document file"},
        {bytes.substr(0, bytes.size() / 2), L"cut short"},
        {bytes.substr(0, 8), L"cut short"},
        // A recording chunk whose title claims far more text than the chunk holds, with its check sum and without
        // (a file of the first version).
        {"VLMRDOC2" + CheckedChunk("RECD", std::string("\xff\xff\xff\x7f\0\0\0\0", 8)),
         L"the \"RECD\" chunk at byte 8 is damaged (its contents do not read as a RECD chunk)"},
        {"VLMRDOC1RECD" + std::string("\x08\x00\x00\x00", 4) + std::string("\xff\xff\xff\x7f\0\0\0\0", 8),
         L"the \"RECD\" chunk at byte 8 is damaged"},
        // One sample changed: only the check sum can tell.
        {bytes.substr(0, 60) + char(bytes[60] ^ 0x10) + bytes.substr(61),
         L"the \"RECD\" chunk at byte 8 is damaged (its check sum does not match)"},
        // A length that runs past the end of the file.
        {bytes.substr(0, 12) + WordBytes(0x7FFFFFF0u) + bytes.substr(16), L"the \"RECD\" chunk at byte 8 is cut short"},
        {"VLMRDOC7" + bytes.substr(8), L"is not a Velmora document file of a version this host can read"},
        {"VLMRDOC2RE", L"is cut short (the file ends inside the chunk header at byte 8)"},
    };
    for (const Case& c : cases) {
        std::string path = (WorkDir() / "bad.vlm").string();
        WriteAll(path, c.content);
        // Cleared so that the words found below come from this case and not from the one before.
        error.clear();
        EXPECT_EQ(VelmoraTest::OpenDocumentFile(path, error), nullptr) << Narrow(c.message);
        EXPECT_NE(error.find(c.message), std::wstring::npos) << Narrow(error);
        // rfind from position 0 can match only at the start, so this checks that the message
        // begins with the path.
        EXPECT_EQ(error.rfind(Wide(path), 0), 0u) << "the message names the file: " << Narrow(error);
    }
    EXPECT_EQ(VelmoraTest::OpenDocumentFile((WorkDir() / "absent.vlm").string(), error), nullptr);
    EXPECT_NE(error.find(L"cannot open"), std::wstring::npos);
}

TEST_F(DocumentFiles, ModuleDataNoLoadedModuleClaimsIsKeptByteForByte) {
    const std::string path = (WorkDir() / "unclaimed.vlm").string();
    auto* rec = WithTwoModules();
    std::wstring error;
    ASSERT_TRUE(VelmoraTest::SaveDocumentFile(rec, path, error)) << Narrow(error);
    VelmoraTest::CloseRecording(rec);
    const std::string saved = ReadAll(path);
    const std::vector<StoredChunk> chunks = ChunksOf(saved);
    // An ASSERT, since the next line indexes chunk 3.
    ASSERT_EQ(chunks.size(), 5u);
    ASSERT_EQ(chunks[3].tag, "MODL");

    // The second module is not loaded now: its class is no longer claimed.
    otherClass.guid = MakeGuid("{11111111-2222-3333-4444-555555555555}");
    // The first round opens a file saved with both modules present; the second opens one whose
    // unclaimed data has already been kept and written once. Both must give the original bytes.
    for (int round = 0; round < 2; ++round) {
        std::vector<std::wstring> warnings;
        auto* back = VelmoraTest::OpenDocumentFile(path, error, &warnings);
        ASSERT_NE(back, nullptr) << Narrow(error);
        ASSERT_EQ(warnings.size(), 1u);
        // The class is unknown now, so the id in the warning has to come from the file.
        EXPECT_NE(warnings[0].find(L"{0B1E5F3A-9C27-4D60-8E4B-7A2F61D3C095}"), std::wstring::npos)
            << Narrow(warnings[0]);
        EXPECT_NE(warnings[0].find(L"kept"), std::wstring::npos) << Narrow(warnings[0]);
        ASSERT_EQ(back->OpenDocuments().size(), 1u) << "the claimed module's document opens";
        ASSERT_TRUE(VelmoraTest::SaveDocumentFile(back, path, error)) << Narrow(error);
        VelmoraTest::CloseRecording(back);
        // Comparing the whole file also covers the order of the chunks and their check sums, not
        // just the kept data.
        EXPECT_EQ(ReadAll(path), saved) << "open and save " << round + 1 << " kept the file as it was";
    }

    // With its module loaded again, the kept data reaches it.
    otherClass.guid = kOtherGuid;
    auto* again = VelmoraTest::OpenDocumentFile(path, error);
    ASSERT_NE(again, nullptr) << Narrow(error);
    ASSERT_EQ(again->OpenDocuments().size(), 2u);
    EXPECT_EQ(otherClass.documents.back()->loaded, "another module's data");
    // Data that a document has loaded must leave the kept list, or the next save would write it
    // twice.
    EXPECT_TRUE(again->KeptModuleChunks().empty());
    VelmoraTest::CloseRecording(again);
}

TEST_F(DocumentFiles, EverySingleByteChangeIsRefusedNamingItsChunkOrChangesNothing) {
    const std::string path = (WorkDir() / "flipped.vlm").string();
    auto* rec = WithTwoModules();
    std::wstring error;
    ASSERT_TRUE(VelmoraTest::SaveDocumentFile(rec, path, error)) << Narrow(error);
    VelmoraTest::CloseRecording(rec);
    const std::string saved = ReadAll(path);
    auto* first = VelmoraTest::OpenDocumentFile(path, error);
    ASSERT_NE(first, nullptr) << Narrow(error);
    // The reference state comes from an opened file, not from the recording that was saved, whose
    // module documents had loaded nothing.
    const std::string state = StateOf(first);
    VelmoraTest::CloseRecording(first);

    const std::wstring file = Wide(path);
    int refused = 0;
    for (size_t at = 0; at < saved.size(); ++at) {
        // The lowest bit, the highest, and two bits at once (the version digit "2" becomes "1").
        for (unsigned char mask : {0x01, 0x80, 0x03}) {
            std::string changed = saved;
            changed[at] = char(changed[at] ^ mask);
            WriteAll(path, changed);
            error.clear();
            std::vector<std::wstring> warnings;
            auto* opened = VelmoraTest::OpenDocumentFile(path, error, &warnings);
            // A changed file may open, but then it must give exactly the reference state and no
            // warnings.
            if (opened) {
                EXPECT_EQ(StateOf(opened), state) << "byte " << at << " ^ " << int(mask) << " opened changed";
                // The message is built only when the check fails, that is when there is at least
                // one warning, so warnings[0] exists.
                EXPECT_TRUE(warnings.empty()) << "byte " << at << ": " << Narrow(warnings[0]);
                VelmoraTest::CloseRecording(opened);
                continue;
            }
            ++refused;
            ASSERT_EQ(error.rfind(file, 0), 0u) << "byte " << at << ": " << Narrow(error);
            const bool header = at < 8;
            const bool namesChunk = error.find(L" chunk at byte ") != std::wstring::npos;
            const bool cutShort = error.find(L"cut short") != std::wstring::npos;
            // A change in the signature names no chunk. Usually the file is no longer recognised,
            // but once the digit reads "1" each check sum is taken for the start of the next chunk
            // header, and the file may then seem cut short.
            EXPECT_TRUE(header ? error.find(L"not a Velmora document file") != std::wstring::npos || cutShort
                               : namesChunk)
                << "byte " << at << " ^ " << int(mask) << ": " << Narrow(error);
        }
    }
    // Shows that the loop did meet refusals, so the checks on the messages were really run.
    EXPECT_GT(refused, 0);
}

TEST_F(DocumentFiles, FilesOfTheFirstVersionStillLoadAndKeepWhatNoModuleClaims) {
    const std::string path = (WorkDir() / "first.vlm").string();
    auto* rec = WithTwoModules();
    std::wstring error;
    ASSERT_TRUE(VelmoraTest::SaveDocumentFile(rec, path, error)) << Narrow(error);
    VelmoraTest::CloseRecording(rec);
    const std::string current = ReadAll(path);
    auto* fromCurrent = VelmoraTest::OpenDocumentFile(path, error);
    ASSERT_NE(fromCurrent, nullptr);
    const std::string state = StateOf(fromCurrent);
    VelmoraTest::CloseRecording(fromCurrent);

    WriteAll(path, FirstVersionOf(current));
    auto* back = VelmoraTest::OpenDocumentFile(path, error);
    ASSERT_NE(back, nullptr) << Narrow(error);
    // The same recording, loaded module data and kept data come out of either version.
    EXPECT_EQ(StateOf(back), state);
    VelmoraTest::CloseRecording(back);

    // A first-version file has no check sums: a changed class id reads as a module that is not loaded, whose data
    // the next save keeps (in the current version).
    std::string changedId = FirstVersionOf(current);
    const size_t otherModule = changedId.find("another module's data");
    ASSERT_NE(otherModule, std::string::npos);
    // Steps back from the module's data over the four bytes before it and the 16-byte class id
    // before those, to the id's first byte.
    const size_t classId = otherModule - 4 - 16;
    changedId[classId] = char(changedId[classId] ^ 0x01);
    WriteAll(path, changedId);
    std::vector<std::wstring> warnings;
    auto* damaged = VelmoraTest::OpenDocumentFile(path, error, &warnings);
    ASSERT_NE(damaged, nullptr) << Narrow(error);
    ASSERT_EQ(warnings.size(), 1u);
    // Data1 is stored low byte first, so the changed byte is its last two hex digits: 0x3A ^ 0x01
    // = 0x3B, and 0B1E5F3A reads as 0B1E5F3B.
    EXPECT_NE(warnings[0].find(L"{0B1E5F3B-"), std::wstring::npos) << Narrow(warnings[0]);
    ASSERT_TRUE(VelmoraTest::SaveDocumentFile(damaged, path, error)) << Narrow(error);
    VelmoraTest::CloseRecording(damaged);
    // The two files are of different versions, so they are compared chunk by chunk: the check sums
    // in the saved one make the raw bytes differ.
    const std::vector<StoredChunk> resaved = ChunksOf(ReadAll(path));
    const std::vector<StoredChunk> before = ChunksOf(changedId);
    ASSERT_EQ(resaved.size(), before.size());
    EXPECT_EQ(resaved[3].body, before[3].body) << "the unclaimed module data, byte for byte";
}

TEST_F(DocumentFiles, AModuleThatRefusesItsDataIsNamedWithTheReasonInWords) {
    const std::string path = (WorkDir() / "refused.vlm").string();
    auto* rec = WithTwoModules();
    std::wstring error;
    ASSERT_TRUE(VelmoraTest::SaveDocumentFile(rec, path, error)) << Narrow(error);
    VelmoraTest::CloseRecording(rec);
    // The expected words range from a full sentence with its code to a part of one. E_FAIL stands
    // for an answer without a reason of its own, where the message says that the data was refused
    // and gives the code.
    struct Case {
        HRESULT answer;
        const wchar_t* words;
    } cases[] = {
        {HRESULT(0xA0048203), L"The stored data is damaged and cannot be read. (0xA0048203)"},
        {HRESULT(0xA0048205), L"written by a newer version"},
        {E_FAIL, L"refused its stored data. (0x80004005)"},
    };
    for (const Case& c : cases) {
        // Set before the file is opened, because the class copies it into each document it
        // creates. docClass still accepts its data, so the error has to name the other module.
        otherClass.loadResult = c.answer;
        error.clear();
        // Data that its module refuses fails the whole open, whereas data that no module claims
        // gives a warning and is kept.
        EXPECT_EQ(VelmoraTest::OpenDocumentFile(path, error), nullptr);
        // The message has to hold all four: the file, the module's class id, the chunk's place and
        // the reason.
        for (const std::wstring& part : {Wide(path), std::wstring(L"{0B1E5F3A-9C27-4D60-8E4B-7A2F61D3C095}"),
                                         std::wstring(L"\"MODL\" chunk at byte "), std::wstring(c.words)})
            EXPECT_NE(error.find(part), std::wstring::npos) << Narrow(part) << " in " << Narrow(error);
    }
}

} // namespace
