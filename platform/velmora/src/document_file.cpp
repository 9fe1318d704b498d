// The host's document file: one file holds a recording and the stream of every module document open on it.
//
// Format (little-endian throughout):
//   header   the 8 bytes "VLMRDOC2" (files of the first version, "VLMRDOC1", are read too)
//   chunks   a 4-byte tag, a u32 byte length, that many bytes, then (not in the first version) the CRC-32 of the
//            tag, the length and the bytes; a reader skips tags it does not know
//     "RECD" the recording: string title; u32 channels, per channel string title and string units;
//            u32 records, per record f64 sample interval (s), u32 samples, then per channel that many f32
//     "CMNT" the comments: u32 count; per comment i32 record, i32 sample, i32 channel (-1: every channel),
//            u32 class id, string text
//     "MODL" one module document: its document class's GUID (16 bytes: Data1 u32, Data2 u16, Data3 u16,
//            Data4 8 bytes), u32 stream length, then the bytes the document's persist stream saved
//     "END " the end, length 0
//   string   u32 length in UTF-16 code units, then the UTF-16LE code units
//
// A module chunk whose class no loaded module claims is kept as read and written back by the next save, so that
// opening a file without its module never loses that module's data.
#include "byte_range_stream.h"
#include "crc32.h"
#include "file_bytes.h"
#include "host_state.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <sstream>

namespace Velmora {
namespace {

constexpr char kMagicPrefix[7] = {'V', 'L', 'M', 'R', 'D', 'O', 'C'};
constexpr char kFirstVersion = '1';
constexpr char kCurrentVersion = '2';
constexpr size_t kMagicSize = 8;
constexpr size_t kGuidSize = 16;

std::vector<uint16_t> Utf16Units(const std::wstring& text) {
    std::vector<uint16_t> units;
    units.reserve(text.size());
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
    return units;
}

// Bytes a stored string takes.
uint64_t StringBytes(const std::wstring& text) { return 4 + 2 * uint64_t(Utf16Units(text).size()); }

std::wstring GuidText(const GUID& g) {
    wchar_t text[40];
    std::swprintf(text, 40, L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.Data1), unsigned(g.Data2),
                  unsigned(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return text;
}

std::wstring ErrnoText(int error) { return WideFromUtf8(std::strerror(error)); }

// A chunk as the user is told of it: its tag as read (bytes that are not printable as \xNN) and where it starts.
std::wstring ChunkName(const char* tag, size_t offset) {
    std::wstring name = L"the \"";
    for (int i = 0; i < 4; ++i) {
        const unsigned char c = static_cast<unsigned char>(tag[i]);
        if (c >= 0x20 && c < 0x7F) {
            name += wchar_t(c);
        } else {
            wchar_t escape[8];
            std::swprintf(escape, 8, L"\\x%02X", unsigned(c));
            name += escape;
        }
    }
    return name + L"\" chunk at byte " + std::to_wstring(offset);
}

// What a failure code means, in words: the texts of the maker's own codes are in the host's string table, other
// codes are the system's.
std::wstring FailureText(HRESULT hr) {
    wchar_t code[16];
    std::swprintf(code, 16, L"0x%08X", unsigned(hr));
    std::wstring text;
    const ULONG value = ULONG(hr);
    UINT id = 0;
    if (value == 0xA0048203u)
        id = 57348;
    else if (value == 0xA0048205u)
        id = 57349;
    wchar_t buffer[512];
    if (id) {
        const int n = LoadStringW(GetModuleHandleW(nullptr), id, buffer, 512);
        if (n > 0) {
            text.assign(buffer, size_t(n));
            for (size_t at = text.find(L"TRAZEL"); at != std::wstring::npos; at = text.find(L"TRAZEL", at))
                text.replace(at, 6, L"Velmora");
        } else {
            text = value == 0xA0048203u ? L"The stored data is damaged and cannot be read."
                                        : L"The stored data was written by a newer version and cannot be read.";
        }
    } else if (hr == E_FAIL) {
        text = L"The module refused its stored data.";
    } else {
        const DWORD message = HRESULT_FACILITY(hr) == FACILITY_WIN32 ? DWORD(hr) & 0xFFFF : DWORD(hr);
        const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, message, 0,
                                       buffer, 512, nullptr);
        text = n ? std::wstring(buffer, n) : std::wstring(L"The module gave no reason.");
        while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
            text.pop_back();
    }
    return text + L" (" + code + L")";
}

// Output to a file through a buffer of its own, with the CRC of the chunk being written.
class FileWriter {
public:
    explicit FileWriter(HANDLE file) : file_(file) { buffer_.reserve(kBufferSize); }
    void U16(uint16_t v) { Bytes(&v, 2); }
    void U32(uint32_t v) { Bytes(&v, 4); }
    void I32(int32_t v) { Bytes(&v, 4); }
    void F64(double v) { Bytes(&v, 8); }
    void Bytes(const void* p, size_t n) {
        const char* bytes = static_cast<const char*>(p);
        if (n >= kBufferSize / 2 && ok_) {
            // A large block goes to the file as it is, not through the buffer, a slice at a time so that each
            // slice is checked and written while it is in the cache.
            Flush();
            while (n > 0 && ok_) {
                const size_t slice = std::min(n, kBufferSize);
                if (inChunk_)
                    crc_ = Crc32(crc_, bytes, slice);
                Write(bytes, slice);
                written_ += slice;
                bytes += slice;
                n -= slice;
            }
            return;
        }
        while (n > 0 && ok_) {
            if (buffer_.size() == kBufferSize)
                Flush();
            const size_t step = std::min(n, kBufferSize - buffer_.size());
            buffer_.insert(buffer_.end(), bytes, bytes + step);
            bytes += step;
            n -= step;
            written_ += step;
        }
    }
    void String(const std::wstring& text) {
        const std::vector<uint16_t> units = Utf16Units(text);
        U32(uint32_t(units.size()));
        Bytes(units.data(), units.size() * 2);
    }
    // A chunk of `length` bytes starts: its tag and length, which its CRC covers with the bytes that follow.
    bool BeginChunk(const char* tag, uint64_t length) {
        if (length > 0xFFFFFFFFu) {
            ok_ = false;
            return false;
        }
        crcFrom_ = buffer_.size();
        crc_ = 0;
        inChunk_ = true;
        Bytes(tag, 4);
        U32(uint32_t(length));
        chunkEnd_ = written_ + length;
        return ok_;
    }
    void EndChunk() {
        if (written_ != chunkEnd_)
            ok_ = false; // the body is not the length announced: never write a file that would not read back
        CrcPending();
        inChunk_ = false;
        U32(crc_);
    }
    // Writes out what is buffered, flushes and closes the file; false when anything failed (Failure() tells why).
    bool Finish() {
        Flush();
        if (ok_ && !FlushFileBuffers(file_))
            Fail();
        if (!CloseHandle(file_) && ok_)
            Fail();
        file_ = INVALID_HANDLE_VALUE;
        return ok_;
    }
    bool Ok() const { return ok_; }
    // The Win32 error of the first failed write, ERROR_SUCCESS when the failure was not the system's.
    DWORD Failure() const { return failure_; }
    ~FileWriter() {
        if (file_ != INVALID_HANDLE_VALUE)
            CloseHandle(file_);
    }

private:
    static constexpr size_t kBufferSize = 1 << 18;
    void CrcPending() {
        if (inChunk_ && buffer_.size() > crcFrom_)
            crc_ = Crc32(crc_, buffer_.data() + crcFrom_, buffer_.size() - crcFrom_);
        crcFrom_ = buffer_.size();
    }
    void Flush() {
        CrcPending();
        if (!buffer_.empty())
            Write(buffer_.data(), buffer_.size());
        buffer_.clear();
        crcFrom_ = 0;
    }
    void Write(const char* bytes, size_t n) {
        DWORD written = 0;
        if (ok_ && (!WriteFile(file_, bytes, DWORD(n), &written, nullptr) || written != n))
            Fail();
    }
    void Fail() {
        if (ok_)
            failure_ = GetLastError();
        ok_ = false;
    }
    HANDLE file_;
    DWORD failure_ = ERROR_SUCCESS;
    std::vector<char> buffer_;
    size_t crcFrom_ = 0;
    uint32_t crc_ = 0;
    bool inChunk_ = false;
    uint64_t written_ = 0;
    uint64_t chunkEnd_ = 0;
    bool ok_ = true;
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
        text.reserve(n);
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
    size_t Left() const { return size_t(end_ - p_); }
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

void WriteRecording(FileWriter& w, VelmoraTest::Recording* recording, const VelmoraTest::RecordingDesc& outline) {
    const size_t channels = outline.channels.size();
    auto samplesOf = [&](size_t r) { return channels == 0 ? size_t(0) : recording->Samples(LONG(r), 0).size(); };
    uint64_t length = StringBytes(outline.title) + 4;
    for (const auto& c : outline.channels)
        length += StringBytes(c.title) + StringBytes(c.units);
    length += 4;
    for (size_t r = 0; r < outline.records.size(); ++r)
        length += 12 + 4 * uint64_t(samplesOf(r)) * channels;
    if (!w.BeginChunk("RECD", length))
        return;
    w.String(outline.title);
    w.U32(uint32_t(channels));
    for (const auto& c : outline.channels) {
        w.String(c.title);
        w.String(c.units);
    }
    w.U32(uint32_t(outline.records.size()));
    for (size_t r = 0; r < outline.records.size(); ++r) {
        w.F64(outline.records[r].sampleInterval);
        const size_t samples = samplesOf(r);
        w.U32(uint32_t(samples));
        for (size_t c = 0; c < channels; ++c) {
            // A channel shorter than the first is padded with zeros.
            const std::vector<float>& values = recording->Samples(LONG(r), LONG(c));
            const size_t have = std::min(values.size(), samples);
            w.Bytes(values.data(), have * 4);
            for (size_t i = have; i < samples; ++i)
                w.U32(0);
        }
    }
    w.EndChunk();

    uint64_t commentBytes = 4;
    for (const auto& c : outline.comments)
        commentBytes += 16 + StringBytes(c.text);
    if (!w.BeginChunk("CMNT", commentBytes))
        return;
    w.U32(uint32_t(outline.comments.size()));
    for (const auto& c : outline.comments) {
        w.I32(c.record);
        w.I32(c.sample);
        w.I32(c.channel);
        w.U32(c.classId);
        w.String(c.text);
    }
    w.EndChunk();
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
        if (!r.Ok() || !r.Has(size_t(samples) * channels, 4))
            return false;
        record.samples.resize(channels);
        for (uint32_t c = 0; c < channels; ++c) {
            record.samples[c].resize(samples);
            r.Bytes(record.samples[c].data(), size_t(samples) * 4);
        }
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
    Ref<IPersistStream> persist;
    DWORD other = 0;
    if (document->GetPersistObject(0, 2, &other, persist.put()) != S_OK)
        persist = Ref<IPersistStream>();
    return persist;
}

// The stream a document's persist stream saved into (positioned at its end), null when the document has none, or
// false (with a reason) when the document refuses the save.
bool SaveDocumentStream(IUnknown* document, Ref<IStream>& saved, std::wstring& error) {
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
        error = L"a module document could not save its stream: " + FailureText(hr);
        return false;
    }
    saved = stream;
    return true;
}

// Copies a saved stream's bytes into the file: straight from its memory block when it has one.
bool WriteStreamBytes(FileWriter& w, IStream* stream, uint64_t size) {
    HGLOBAL global = nullptr;
    if (SUCCEEDED(GetHGlobalFromStream(stream, &global)) && global && GlobalSize(global) >= size) {
        const void* bytes = GlobalLock(global);
        if (bytes) {
            w.Bytes(bytes, size_t(size));
            GlobalUnlock(global);
            return true;
        }
    }
    LARGE_INTEGER start{};
    if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr)))
        return false;
    std::vector<char> block(size_t(std::min<uint64_t>(size, 1 << 20)));
    for (uint64_t left = size; left > 0;) {
        ULONG got = 0;
        const ULONG want = ULONG(std::min<uint64_t>(left, block.size()));
        if (FAILED(stream->Read(block.data(), want, &got)) || got != want)
            return false;
        w.Bytes(block.data(), got);
        left -= got;
    }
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

// Loads a document from the file's own bytes.
HRESULT LoadDocumentStream(IUnknown* document, const char* bytes, size_t size) {
    Ref<ICustomDocument2> custom;
    if (FAILED(document->QueryInterface(__uuidof(ICustomDocument2), (void**)custom.put())))
        return E_NOINTERFACE;
    Ref<IPersistStream> persist = PersistStreamOf(custom.get());
    if (!persist)
        return E_NOINTERFACE;
    Ref<IStream> stream;
    *stream.put() = CreateByteRangeStream(bytes, size);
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
    // Written beside the target first, so a failed save leaves the file that was there.
    const std::wstring target = WideFromUtf8(path);
    const std::wstring temporary = target + L"." + std::to_wstring(GetCurrentProcessId()) + L".saving";
    HANDLE file =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = L"cannot write " + target + L": " + SystemErrorText(GetLastError());
        return false;
    }
    FileWriter w(file);
    auto abandon = [&](const std::wstring& why) {
        w.Finish();
        DeleteFileW(temporary.c_str());
        error = why;
        return false;
    };
    const char magic[kMagicSize] = {'V', 'L', 'M', 'R', 'D', 'O', 'C', kCurrentVersion};
    w.Bytes(magic, sizeof magic);
    WriteRecording(w, recording, recording->DescriptionWithoutSamples());
    for (const auto& open : recording->OpenDocuments()) {
        const GUID* guid = nullptr;
        if (!open.documentClass || FAILED(open.documentClass->GetDocumentGuid(&guid)) || !guid)
            continue;
        Ref<IStream> stream;
        std::wstring why;
        if (!SaveDocumentStream(open.document, stream, why))
            return abandon(why);
        if (!stream)
            continue;
        STATSTG stat{};
        stream->Stat(&stat, STATFLAG_NONAME);
        const uint64_t size = stat.cbSize.QuadPart;
        if (size > 0xFFFFFFFFu - kGuidSize - 4)
            return abandon(L"a module document's stream is too large for a document file");
        w.BeginChunk("MODL", kGuidSize + 4 + size);
        w.U32(guid->Data1);
        w.U16(guid->Data2);
        w.U16(guid->Data3);
        w.Bytes(guid->Data4, 8);
        w.U32(uint32_t(size));
        if (!WriteStreamBytes(w, stream.get(), size))
            return abandon(L"a module document's stream could not be read back");
        w.EndChunk();
    }
    for (const std::string& kept : recording->KeptModuleChunks()) {
        w.BeginChunk("MODL", kept.size());
        w.Bytes(kept.data(), kept.size());
        w.EndChunk();
    }
    w.BeginChunk("END ", 0);
    w.EndChunk();
    DWORD failure = ERROR_SUCCESS;
    const bool complete = w.Ok();
    if (!w.Finish() || !complete)
        failure = w.Failure() != ERROR_SUCCESS ? w.Failure() : ERROR_WRITE_FAULT;
    else if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        failure = GetLastError();
    if (failure != ERROR_SUCCESS) {
        DeleteFileW(temporary.c_str());
        error = L"cannot write " + target + L": " + SystemErrorText(failure);
        return false;
    }
    return true;
}

Recording* OpenDocumentFile(const std::string& path, std::wstring& error, std::vector<std::wstring>* warnings) {
    FileBlock data;
    if (!ReadFileBlock(path, data)) {
        error = L"cannot open " + WideFromUtf8(path) + L": " + ErrnoText(errno);
        return nullptr;
    }
    const std::wstring file = WideFromUtf8(path);
    if (data.size() < kMagicSize || std::memcmp(data.data(), kMagicPrefix, sizeof kMagicPrefix) != 0) {
        error = file + L" is not a Velmora document file";
        return nullptr;
    }
    const char version = data[kMagicSize - 1];
    if (version != kFirstVersion && version != kCurrentVersion) {
        error = file + L" is not a Velmora document file of a version this host can read";
        return nullptr;
    }
    const bool checked = version != kFirstVersion; // files of the first version carry no CRCs
    Reader reader(data.data() + kMagicSize, data.size() - kMagicSize);
    RecordingDesc desc;
    bool haveRecording = false, ended = false;
    struct ModuleStream {
        GUID guid;
        const char* body; // the whole chunk body, kept as it is when no module claims it
        size_t bodySize;
        const char* stream; // the module's stream inside it
        size_t streamSize;
        std::wstring chunk;
    };
    std::vector<ModuleStream> modules;
    while (!ended && reader.Ok() && !reader.AtEnd()) {
        const size_t offset = size_t(reader.Here() - data.data());
        char tag[4] = {0, 0, 0, 0};
        if (reader.Left() < 8) {
            if (!checked)
                break;
            error = file + L" is cut short (the file ends inside the chunk header at byte " + std::to_wstring(offset) +
                    L")";
            return nullptr;
        }
        reader.Bytes(tag, 4);
        const uint32_t length = reader.U32();
        if (!reader.Has(size_t(length) + (checked ? 4 : 0), 1)) {
            if (!checked)
                break;
            error = file + L": " + ChunkName(tag, offset) + L" is cut short (the file ends inside it)";
            return nullptr;
        }
        const std::wstring chunkName = ChunkName(tag, offset);
        Reader chunk(reader.Here(), length);
        reader.Skip(length);
        if (checked && Crc32(0, data.data() + offset, 8 + size_t(length)) != reader.U32()) {
            error = file + L": " + chunkName + L" is damaged (its check sum does not match)";
            return nullptr;
        }
        const std::string name(tag, 4);
        bool ok = true;
        if (name == "RECD") {
            ok = ReadRecording(chunk, desc);
            haveRecording = ok;
        } else if (name == "CMNT") {
            ok = ReadComments(chunk, desc);
        } else if (name == "MODL") {
            ModuleStream m{};
            m.body = chunk.Here();
            m.bodySize = length;
            m.guid.Data1 = chunk.U32();
            m.guid.Data2 = chunk.U16();
            m.guid.Data3 = chunk.U16();
            chunk.Bytes(m.guid.Data4, 8);
            const uint32_t size = chunk.U32();
            ok = chunk.Ok() && chunk.Has(size, 1);
            if (ok) {
                m.stream = chunk.Here();
                m.streamSize = size;
                m.chunk = chunkName;
                modules.push_back(std::move(m));
            }
        } else if (name == "END ") {
            ended = true;
        }
        if (!ok) {
            error = file + L": " + chunkName + L" is damaged (its contents do not read as a " + WideFromUtf8(name) +
                    L" chunk)";
            return nullptr;
        }
    }
    if (!haveRecording || !ended) {
        error = file + L" is cut short or has no recording";
        return nullptr;
    }
    Recording* recording = OpenRecording(std::move(desc));
    for (const ModuleStream& m : modules) {
        ICustomDocClass* cls = FindDocumentClass(m.guid);
        IUnknown* document = cls ? recording->OpenDocument(cls) : nullptr;
        if (!document) {
            // A module that is not loaded (or makes no document): its data goes back into the file unread.
            recording->KeepModuleChunk(std::string(m.body, m.bodySize));
            if (warnings)
                warnings->push_back(file + L": " + (cls ? L"the module of class " : L"no loaded module claims class ") +
                                    GuidText(m.guid) + (cls ? L" made no document for " : L" of ") + m.chunk.substr(4) +
                                    L"; its data is kept as it is and saved again with the document");
            continue;
        }
        const HRESULT hr = LoadDocumentStream(document, m.stream, m.streamSize);
        if (FAILED(hr)) {
            error = file + L": the module document of class " + GuidText(m.guid) + L" (" + m.chunk.substr(4) +
                    L") could not load its data: " + FailureText(hr);
            CloseRecording(recording);
            return nullptr;
        }
    }
    return recording;
}

} // namespace VelmoraTest
