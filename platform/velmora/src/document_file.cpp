// The host's document file: one file holds a recording and the stream of every module document open on it.
//
// Format (little-endian throughout):
//   header   the 8 bytes "VLMRDOC1"
//   chunks   a 4-byte tag, a u32 byte length, then that many bytes; a reader skips tags it does not know
//     "RECD" the recording: string title; u32 channels, per channel string title and string units;
//            u32 records, per record f64 sample interval (s), u32 samples, then per channel that many f32
//     "CMNT" the comments: u32 count; per comment i32 record, i32 sample, i32 channel (-1: every channel),
//            u32 class id, string text
//     "MODL" one module document: its document class's GUID (16 bytes: Data1 u32, Data2 u16, Data3 u16,
//            Data4 8 bytes), u32 stream length, then the bytes the document's persist stream saved
//     "END " the end, length 0
//   string   u32 length in UTF-16 code units, then the UTF-16LE code units
#include "file_bytes.h"
#include "host_state.h"

#include <cstring>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <sstream>

namespace Velmora {
namespace {

constexpr char kMagic[8] = {'V', 'L', 'M', 'R', 'D', 'O', 'C', '1'};

class Writer {
public:
    void U16(uint16_t v) { Bytes(&v, 2); }
    void U32(uint32_t v) { Bytes(&v, 4); }
    void I32(int32_t v) { Bytes(&v, 4); }
    void F32(float v) { Bytes(&v, 4); }
    void F64(double v) { Bytes(&v, 8); }
    void Tag(const char* tag) { out_.append(tag, 4); }
    void Bytes(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
    void String(const std::wstring& text) {
        std::vector<uint16_t> units;
        for (wchar_t c : text) {
            uint32_t cp = uint32_t(c);
            if (cp >= 0x10000) {
                cp -= 0x10000;
                units.push_back(uint16_t(0xD800 | (cp >> 10)));
                units.push_back(uint16_t(0xDC00 | (cp & 0x3FF)));
            } else {
                units.push_back(uint16_t(cp));
            }
        }
        U32(uint32_t(units.size()));
        for (uint16_t u : units)
            U16(u);
    }
    // A chunk: its tag, its length, the body.
    void Chunk(const char* tag, const Writer& body) {
        Tag(tag);
        U32(uint32_t(body.out_.size()));
        out_ += body.out_;
    }
    const std::string& Data() const { return out_; }

private:
    std::string out_;
};

class Reader {
public:
    Reader(const char* data, size_t size) : p_(data), end_(data + size) {}
    bool Bytes(void* out, size_t n) {
        if (size_t(end_ - p_) < n)
            return ok_ = false;
        std::memcpy(out, p_, n);
        p_ += n;
        return true;
    }
    uint16_t U16() { return Value<uint16_t>(); }
    uint32_t U32() { return Value<uint32_t>(); }
    int32_t I32() { return Value<int32_t>(); }
    float F32() { return Value<float>(); }
    double F64() { return Value<double>(); }
    std::wstring String() {
        uint32_t n = U32();
        if (!ok_ || size_t(end_ - p_) / 2 < n) {
            ok_ = false;
            return std::wstring();
        }
        std::wstring text;
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t u = U16();
            // A 16-bit wchar_t keeps the pair as it is; a 32-bit one holds the code point.
            if (WCHAR_MAX > 0xFFFF && u >= 0xD800 && u < 0xDC00 && i + 1 < n) {
                uint32_t low = U16();
                ++i;
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                } else {
                    text += wchar_t(u);
                    u = low;
                }
            }
            text += wchar_t(u);
        }
        return text;
    }
    // Room for n items of a given size.
    bool Has(size_t count, size_t itemSize) const { return itemSize == 0 || size_t(end_ - p_) / itemSize >= count; }
    bool Ok() const { return ok_; }
    bool AtEnd() const { return p_ == end_; }
    const char* Here() const { return p_; }
    void Skip(size_t n) { p_ += std::min(n, size_t(end_ - p_)); }

private:
    template <class T> T Value() {
        T v{};
        Bytes(&v, sizeof v);
        return v;
    }
    const char* p_;
    const char* end_;
    bool ok_ = true;
};

void WriteRecording(Writer& w, const VelmoraTest::RecordingDesc& desc) {
    Writer body;
    body.String(desc.title);
    body.U32(uint32_t(desc.channels.size()));
    for (const auto& c : desc.channels) {
        body.String(c.title);
        body.String(c.units);
    }
    body.U32(uint32_t(desc.records.size()));
    for (const auto& r : desc.records) {
        body.F64(r.sampleInterval);
        uint32_t samples = r.samples.empty() ? 0 : uint32_t(r.samples[0].size());
        body.U32(samples);
        for (size_t c = 0; c < desc.channels.size(); ++c)
            for (uint32_t i = 0; i < samples; ++i)
                body.F32(c < r.samples.size() && i < r.samples[c].size() ? r.samples[c][i] : 0.0f);
    }
    w.Chunk("RECD", body);
    Writer comments;
    comments.U32(uint32_t(desc.comments.size()));
    for (const auto& c : desc.comments) {
        comments.I32(c.record);
        comments.I32(c.sample);
        comments.I32(c.channel);
        comments.U32(c.classId);
        comments.String(c.text);
    }
    w.Chunk("CMNT", comments);
}

bool ReadRecording(Reader& r, VelmoraTest::RecordingDesc& desc) {
    desc.title = r.String();
    uint32_t channels = r.U32();
    if (!r.Has(channels, 8))
        return false;
    for (uint32_t c = 0; c < channels && r.Ok(); ++c) {
        VelmoraTest::ChannelDesc channel;
        channel.title = r.String();
        channel.units = r.String();
        desc.channels.push_back(channel);
    }
    uint32_t records = r.U32();
    if (!r.Has(records, 12))
        return false;
    for (uint32_t k = 0; k < records && r.Ok(); ++k) {
        VelmoraTest::RecordDesc record;
        record.sampleInterval = r.F64();
        uint32_t samples = r.U32();
        if (!r.Has(size_t(samples) * channels, 4))
            return false;
        record.samples.assign(channels, std::vector<float>(samples));
        for (uint32_t c = 0; c < channels; ++c)
            for (uint32_t i = 0; i < samples; ++i)
                record.samples[c][i] = r.F32();
        desc.records.push_back(std::move(record));
    }
    return r.Ok();
}

bool ReadComments(Reader& r, VelmoraTest::RecordingDesc& desc) {
    uint32_t count = r.U32();
    if (!r.Has(count, 20))
        return false;
    for (uint32_t i = 0; i < count && r.Ok(); ++i) {
        VelmoraTest::CommentDesc c;
        c.record = r.I32();
        c.sample = r.I32();
        c.channel = r.I32();
        c.classId = r.U32();
        c.text = r.String();
        desc.comments.push_back(c);
    }
    return r.Ok();
}

// The persist stream that a module document hands out for the host's file (null when it has none).
Ref<IPersistStream> PersistStreamOf(ICustomDocument2* document) {
    Ref<IUnknown> object;
    Ref<IPersistStream> persist;
    DWORD other = 0;
    if (document->GetPersistObject(0, 2, object.put(), &other) == S_OK && object)
        object->QueryInterface(__uuidof(IPersistStream), (void**)persist.put());
    return persist;
}

// The bytes a document's persist stream saves, or false (with a reason) when the document refuses the save.
bool SaveDocumentStream(IUnknown* document, std::string& bytes, bool& hasStream, std::wstring& error) {
    hasStream = false;
    Ref<ICustomDocument2> custom;
    if (FAILED(document->QueryInterface(__uuidof(ICustomDocument2), (void**)custom.put())))
        return true;
    // A document that refuses the save (it may throw its own error) cancels it.
    HRESULT hr;
    try {
        hr = custom->CheckBeforeSave(0, 0, 0, 0, 0);
    } catch (const std::exception&) {
        hr = E_ABORT;
    }
    if (FAILED(hr)) {
        error = L"a module document cancelled the save";
        return false;
    }
    Ref<IPersistStream> persist = PersistStreamOf(custom.get());
    if (!persist)
        return true;
    Ref<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()))) {
        error = L"no memory for a document stream";
        return false;
    }
    try {
        hr = persist->Save(stream.get(), TRUE);
    } catch (const std::exception&) {
        hr = E_FAIL;
    }
    if (FAILED(hr)) {
        error = L"a module document could not save its stream";
        return false;
    }
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    bytes.assign(size_t(stat.cbSize.QuadPart), '\0');
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    if (!bytes.empty())
        stream->Read(bytes.data(), ULONG(bytes.size()), &read);
    bytes.resize(read);
    hasStream = true;
    return true;
}

ICustomDocClass* FindDocumentClass(const GUID& guid) {
    for (IUnknown* object : VelmoraTest::RegisteredClassObjects()) {
        Ref<ICustomDocClass> cls;
        if (FAILED(object->QueryInterface(__uuidof(ICustomDocClass), (void**)cls.put())))
            continue;
        const GUID* own = nullptr;
        if (SUCCEEDED(cls->GetDocumentGuid(&own)) && own && *own == guid)
            return cls.get(); // the registry keeps it
    }
    return nullptr;
}

HRESULT LoadDocumentStream(IUnknown* document, const std::string& bytes) {
    Ref<ICustomDocument2> custom;
    if (FAILED(document->QueryInterface(__uuidof(ICustomDocument2), (void**)custom.put())))
        return E_NOINTERFACE;
    Ref<IPersistStream> persist = PersistStreamOf(custom.get());
    if (!persist)
        return E_NOINTERFACE;
    Ref<IStream> stream;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
    if (FAILED(hr))
        return hr;
    ULONG written = 0;
    stream->Write(bytes.data(), ULONG(bytes.size()), &written);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    try {
        return persist->Load(stream.get());
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

} // namespace
} // namespace Velmora

namespace VelmoraTest {

using namespace Velmora;

bool SaveDocumentFile(Recording* recording, const std::string& path, std::wstring& error) {
    if (!recording) {
        error = L"no recording";
        return false;
    }
    Writer file;
    file.Bytes(kMagic, sizeof kMagic);
    WriteRecording(file, recording->Description());
    for (const auto& open : recording->OpenDocuments()) {
        const GUID* guid = nullptr;
        if (!open.documentClass || FAILED(open.documentClass->GetDocumentGuid(&guid)) || !guid)
            continue;
        std::string bytes;
        bool hasStream = false;
        if (!SaveDocumentStream(open.document, bytes, hasStream, error))
            return false;
        if (!hasStream)
            continue;
        Writer chunk;
        chunk.U32(guid->Data1);
        chunk.U16(guid->Data2);
        chunk.U16(guid->Data3);
        chunk.Bytes(guid->Data4, 8);
        chunk.U32(uint32_t(bytes.size()));
        chunk.Bytes(bytes.data(), bytes.size());
        file.Chunk("MODL", chunk);
    }
    file.Chunk("END ", Writer());
    // Written beside the target first, so a failed save leaves the file that was there.
    std::string temporary = path + ".saving";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(file.Data().data(), std::streamsize(file.Data().size()));
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            error = L"cannot write " + WideFromUtf8(path);
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        error = L"cannot write " + WideFromUtf8(path);
        return false;
    }
    return true;
}

Recording* OpenDocumentFile(const std::string& path, std::wstring& error) {
    std::string data;
    if (!ReadFileBytes(path, data)) {
        error = L"cannot open " + WideFromUtf8(path);
        return nullptr;
    }
    if (data.size() < sizeof kMagic || std::memcmp(data.data(), kMagic, sizeof kMagic) != 0) {
        error = WideFromUtf8(path) + L" is not a Velmora document file";
        return nullptr;
    }
    Reader file(data.data() + sizeof kMagic, data.size() - sizeof kMagic);
    RecordingDesc desc;
    bool haveRecording = false, ended = false;
    struct ModuleStream {
        GUID guid;
        std::string bytes;
    };
    std::vector<ModuleStream> modules;
    while (!ended && file.Ok() && !file.AtEnd()) {
        char tag[4];
        file.Bytes(tag, 4);
        uint32_t length = file.U32();
        if (!file.Ok() || !file.Has(length, 1))
            break;
        Reader chunk(file.Here(), length);
        file.Skip(length);
        std::string name(tag, 4);
        bool ok = true;
        if (name == "RECD") {
            ok = ReadRecording(chunk, desc);
            haveRecording = ok;
        } else if (name == "CMNT") {
            ok = ReadComments(chunk, desc);
        } else if (name == "MODL") {
            ModuleStream m{};
            m.guid.Data1 = chunk.U32();
            m.guid.Data2 = chunk.U16();
            m.guid.Data3 = chunk.U16();
            chunk.Bytes(m.guid.Data4, 8);
            uint32_t size = chunk.U32();
            ok = chunk.Ok() && chunk.Has(size, 1);
            if (ok) {
                m.bytes.assign(chunk.Here(), size);
                modules.push_back(std::move(m));
            }
        } else if (name == "END ") {
            ended = true;
        }
        if (!ok) {
            error = WideFromUtf8(path) + L": the " + WideFromUtf8(name) + L" chunk is damaged";
            return nullptr;
        }
    }
    if (!haveRecording || !ended) {
        error = WideFromUtf8(path) + L" is cut short or has no recording";
        return nullptr;
    }
    Recording* recording = OpenRecording(desc);
    for (const ModuleStream& m : modules) {
        ICustomDocClass* cls = FindDocumentClass(m.guid);
        if (!cls)
            continue; // a module that is not loaded: its stream stays unread, as the host does
        IUnknown* document = recording->OpenDocument(cls);
        if (!document)
            continue;
        HRESULT hr = LoadDocumentStream(document, m.bytes);
        if (FAILED(hr)) {
            wchar_t code[16];
            std::swprintf(code, 16, L"0x%08X", unsigned(hr));
            error = L"a module document could not load its stream (" + std::wstring(code) + L")";
            CloseRecording(recording);
            return nullptr;
        }
    }
    return recording;
}

} // namespace VelmoraTest
