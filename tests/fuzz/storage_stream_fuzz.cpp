// The storage streams over an IStream that comes short or fails: the fuzzer's bytes script the IStream's faults
// (failing or short Read, Write, Seek, Stat, SetSize from their nth call on), where the IStream stands when the
// stream attaches, a program of reads and writes, and the stream's contents. The same program runs against a plain
// memory stream buffer that never fails.
//
// Properties: while the storage stream reports no failure, every read gives what the plain reader gives and
// every refusal is the same documented code; once it reports one, it keeps reporting it and reads give nothing;
// an output stream that closes without a failure has written exactly the bytes the plain writer made (nothing is
// lost silently, back-patches included); each stream hands its IStream reference back.
#include <win32_test.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/bin_stream.h"
#include "base/bitset.h"
#include "base/qor_string.h"
#include "base/storage_stream.h"
#include "base/xqor.h"
#include "fuzz/fuzz_support.h"

using Win32Test::StreamOp;

namespace {

constexpr unsigned kMaxProgram = 32;

// The plain writer's buffer: bytes overwritten or appended at a position that seeks move, and a Truncate for
// the output stream's Reset.
class VectorOutBuf : public std::streambuf {
public:
    // Starts with bytes that are not the writer's, written at their end.
    explicit VectorOutBuf(const FuzzBytes& before = {}) : m_bytes(before), m_pos(before.size()) {}
    const FuzzBytes& Bytes() const { return m_bytes; }
    void Truncate() { m_bytes.clear(); }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        xsputn(&byte, 1);
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (m_bytes.size() < m_pos + std::size_t(n))
            m_bytes.resize(m_pos + std::size_t(n));
        std::memcpy(m_bytes.data() + m_pos, s, std::size_t(n));
        m_pos += std::size_t(n);
        return n;
    }
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
        const off_type base = dir == std::ios_base::beg   ? 0
                              : dir == std::ios_base::cur ? off_type(m_pos)
                                                          : off_type(m_bytes.size());
        if (base + off < 0)
            return pos_type(off_type(-1));
        m_pos = std::size_t(base + off);
        return pos_type(off_type(m_pos));
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }

private:
    FuzzBytes m_bytes;
    std::size_t m_pos;
};

struct Fault {
    StreamOp op;
    unsigned nth;
    bool isShort;
    ULONG maxBytes;
    HRESULT hr;
};

struct Case {
    std::vector<Fault> faults;
    DWORD readMode;
    std::size_t startAt;                              // where the IStream stands when the storage stream attaches
    std::vector<std::pair<uint8_t, uint8_t>> program; // (operation, argument)
    FuzzBytes contents;
};

Case Decode(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    Case c;
    const uint8_t flags = in.Byte();
    static const DWORD kModes[] = {STGM_READ, STGM_READWRITE, STGM_READ, STGM_WRITE};
    c.readMode = kModes[(flags >> 2) & 3];
    static const std::size_t kStarts[] = {0, 0, 7, 1500};
    const std::size_t startAt = kStarts[(flags >> 4) & 3];
    for (unsigned i = 0; i < (flags & 3u); ++i) {
        static const StreamOp kOps[] = {StreamOp::Read, StreamOp::Write, StreamOp::Seek, StreamOp::Stat,
                                        StreamOp::SetSize};
        static const HRESULT kCodes[] = {STG_E_READFAULT, STG_E_WRITEFAULT, STG_E_SEEKERROR, STG_E_ACCESSDENIED,
                                         STG_E_MEDIUMFULL};
        const uint8_t which = in.Byte() % 5, nth = in.Byte(), kind = in.Byte(), maxBytes = in.Byte();
        const bool canBeShort = kOps[which] == StreamOp::Read || kOps[which] == StreamOp::Write;
        const bool isShort = canBeShort && kind % 3 != 0;
        c.faults.push_back(
            {kOps[which], 1u + nth % 16, isShort, maxBytes, isShort && kind % 3 == 1 ? S_OK : kCodes[which]});
    }
    const unsigned length = in.Byte() % (kMaxProgram + 1);
    for (unsigned i = 0; i < length; ++i) {
        const uint8_t op = in.Byte();
        c.program.push_back({op, in.Byte()});
    }
    c.contents = in.Rest();
    c.startAt = std::min(startAt, c.contents.size());
    return c;
}

// Owns the one reference a test stream is created with; stands at startAt, and the faults count the calls from
// there on.
struct ScriptedStream {
    ScriptedStream(const FuzzBytes& initial, DWORD mode, std::size_t startAt, const std::vector<Fault>& faults)
        : s(Win32Test::CreateMemoryTestStream(initial, mode)) {
        LARGE_INTEGER to;
        to.QuadPart = LONGLONG(startAt);
        FUZZ_REQUIRE(s->Seek(to, STREAM_SEEK_SET, nullptr) == S_OK);
        for (const Fault& f : faults) {
            if (f.isShort)
                s->ShortFrom(f.op, f.nth, f.maxBytes, f.hr);
            else
                s->FailFrom(f.op, f.nth, f.hr);
        }
    }
    ~ScriptedStream() { s->Release(); }
    Win32Test::TestStream* s;
};

// ---- Reading ---------------------------------------------------------------------------------------------------

// One read's outcome as bytes, so that the two readers can be compared.
struct ReadOutcome {
    FuzzBytes value;
    HRESULT hr = S_OK;
    HRESULT refusal = S_OK;
    bool operator==(const ReadOutcome&) const = default;
};

template <class T> void Put(FuzzBytes& out, const T& v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof v);
}

// Positions are told relative to base, where the reading started.
ReadOutcome Read(Qor::BinIStream& in, uint8_t op, uint8_t arg, ULONG base) {
    ReadOutcome r;
    r.refusal = RefusalOf([&] {
        switch (op % 10) {
        case 0: {
            BYTE b = 0;
            r.hr = in.ReadByte(&b);
            Put(r.value, b);
            break;
        }
        case 1: {
            WORD w = 0;
            r.hr = in.ReadUInt16(&w);
            Put(r.value, w);
            break;
        }
        case 2: {
            ULONG u = 0;
            r.hr = in.ReadULong(&u);
            Put(r.value, u);
            break;
        }
        case 3: {
            QorWordPair p{};
            r.hr = in.ReadPair(&p);
            Put(r.value, p);
            break;
        }
        case 4: {
            double d = 0;
            r.hr = in.ReadDoubleSlot(&d);
            Put(r.value, d); // compared bit for bit
            break;
        }
        case 5: {
            // Up to 2040 bytes: across the 1024-byte buffer's edges.
            FuzzBytes raw(std::size_t(arg) * 8);
            r.hr = in.ReadRaw(raw.data(), ULONG(raw.size()));
            r.value = raw;
            break;
        }
        case 6: {
            Qor::String s(L"unread");
            in.ReadString(s);
            r.hr = in.GetStatus();
            const std::wstring w = s.wstr();
            for (wchar_t c : w)
                Put(r.value, uint32_t(c));
            break;
        }
        case 7: {
            Qor::Bitset set;
            r.hr = set.Read(in);
            for (unsigned k = 0; k < set.GetWordCount(); ++k)
                Put(r.value, set.GetWord(k));
            Put(r.value, set.GetFill());
            break;
        }
        case 8: {
            ULONG position = 0;
            r.hr = in.Tell(&position);
            Put(r.value, position - base);
            break;
        }
        default:
            Put(r.value, uint8_t(in.ReadBool32()));
            r.hr = in.GetStatus();
            break;
        }
    });
    return r;
}

void CheckReading(const Case& c) {
    ScriptedStream stream(c.contents, c.readMode, c.startAt, c.faults);
    FuzzMemoryBuf plainBuf(FuzzBytes(c.contents.begin() + std::ptrdiff_t(c.startAt), c.contents.end()));
    Qor::BinIStream plain(&plainBuf);
    {
        StorageBinIStreamLite in(stream.s);
        if (in.IsGood()) {
            FUZZ_REQUIRE(in.Version() == plain.Version());
        }
        bool failed = !in.IsGood();
        for (const auto& [op, arg] : c.program) {
            const ReadOutcome got = Read(in, op, arg, ULONG(c.startAt));
            const ReadOutcome expected = Read(plain, op, arg, 0);
            FUZZ_REQUIRE(got.refusal == S_OK || IsDocumentedRefusal(got.refusal));
            if (failed) {
                // A failed stream stays failed: nothing more is read, every result reports it.
                FUZZ_REQUIRE(!in.IsGood());
                FUZZ_REQUIRE(got.refusal == S_OK);
                FUZZ_REQUIRE(in.GetStatus() == E_FAIL);
                continue;
            }
            if (in.IsGood()) {
                FUZZ_REQUIRE(got == expected);
                FUZZ_REQUIRE(plain.IsGood());
            } else {
                FUZZ_REQUIRE(in.GetStatus() == E_FAIL);
                failed = true;
            }
            if (got.refusal != S_OK || expected.refusal != S_OK)
                break; // a refused record ends the reading, as it ends a load
        }
    }
    FUZZ_REQUIRE(stream.s->RefCount() == 1);
}

// ---- Writing ---------------------------------------------------------------------------------------------------

// The program's values come from the contents, the same for both writers.
class ValueSource {
public:
    explicit ValueSource(const FuzzBytes& bytes) : m_bytes(bytes) {}
    uint32_t Word() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(Byte()) << (8 * i);
        return v;
    }
    uint8_t Byte() {
        if (m_bytes.empty())
            return 0;
        if (m_next == m_bytes.size())
            m_next = 0;
        return m_bytes[m_next++];
    }

private:
    const FuzzBytes& m_bytes;
    std::size_t m_next = 0;
};

void Write(Qor::BinOStream& out, VectorOutBuf* plainBuf, uint8_t op, uint8_t arg, ValueSource& values) {
    switch (op % 11) {
    case 0:
        out.WriteByte(values.Byte());
        break;
    case 1:
        out.WriteUInt16(values.Word());
        break;
    case 2:
        out.WriteULong(values.Word());
        break;
    case 3: {
        const uint32_t first = values.Word();
        out.WritePair(first, values.Word());
        break;
    }
    case 4: {
        const unsigned long long bits = (unsigned long long)values.Word() << 32 | values.Word();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        out.WriteDouble(d);
        break;
    }
    case 5: {
        FuzzBytes raw(std::size_t(arg) * 8);
        for (uint8_t& b : raw)
            b = values.Byte();
        out.WriteRaw(raw.data(), ULONG(raw.size()));
        break;
    }
    case 6: {
        std::wstring text;
        for (unsigned i = 0; i < arg % 64u; ++i)
            text += wchar_t(0x20 + values.Byte());
        out.WriteString(Qor::String(text));
        break;
    }
    case 7: {
        Qor::Bitset set;
        set.WordRef(arg % 40u) = values.Word();
        set.Write(out);
        break;
    }
    case 8: {
        // A back-patch: a placeholder, data behind it, then the real value, and on to the end again.
        ULONG at = 0, end = 0;
        out.Tell(&at);
        out.WriteULong(0xDEADBEEF);
        for (unsigned i = 0; i < arg; ++i)
            out.WriteByte(values.Byte());
        out.Tell(&end);
        out.Seek(at);
        out.WriteULong(values.Word());
        out.Seek(end);
        break;
    }
    case 9:
        out.Flush();
        break;
    default:
        out.Reset();
        if (plainBuf && out.IsGood())
            plainBuf->Truncate();
        break;
    }
}

void CheckWriting(const Case& c) {
    // Whatever the IStream holds before the place it stands stays there.
    const FuzzBytes before(c.contents.begin(), c.contents.begin() + std::ptrdiff_t(c.startAt));
    ScriptedStream stream(before, STGM_READWRITE, c.startAt, c.faults);
    VectorOutBuf plainBuf(before);
    {
        Qor::BinOStream plain(&plainBuf);
        ValueSource plainValues(c.contents);
        for (const auto& [op, arg] : c.program)
            Write(plain, &plainBuf, op, arg, plainValues);
        FUZZ_REQUIRE(plain.IsGood());
    }
    {
        StorageBinOStreamLite out(stream.s);
        ValueSource values(c.contents);
        bool failed = !out.IsGood();
        for (const auto& [op, arg] : c.program) {
            Write(out, nullptr, op, arg, values);
            if (failed)
                FUZZ_REQUIRE(out.GetStatus() == E_FAIL);
            failed = !out.IsGood();
        }
        const HRESULT closed = out.Close();
        if (closed == S_OK) {
            // No failure reported: every byte reached the IStream. (A failed position query while attaching is
            // kept in GetStreamError without failing the stream: nothing is lost by it.)
            FUZZ_REQUIRE(stream.s->Contents() == plainBuf.Bytes());
        }
        FUZZ_REQUIRE(stream.s->RefCount() == 1);
    }
    FUZZ_REQUIRE(stream.s->RefCount() == 1);
}

FuzzBytes Program(std::initializer_list<std::pair<uint8_t, uint8_t>> ops) {
    FuzzBytes b{uint8_t(ops.size())};
    for (auto [op, arg] : ops) {
        b.push_back(op);
        b.push_back(arg);
    }
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const Case c = Decode(data, size);
    CheckReading(c);
    CheckWriting(c);
    return 0;
}

std::vector<FuzzSeed> MakeFuzzSeeds() {
    // Stored data that the module's own writers make: strings, a bit set, numbers and raw bytes, over 2 KB.
    const FuzzBytes stored = WrittenBytes([](Qor::BinOStream& out) {
        out.WriteString(Qor::String(L"Dose 1 \u00b5M"));
        out.WriteULong(7);
        out.WriteDouble(0.125);
        Qor::Bitset runs;
        runs.SetFirstBits(0, 35);
        runs.Write(out);
        std::vector<BYTE> raw(2100);
        for (std::size_t i = 0; i < raw.size(); ++i)
            raw[i] = BYTE(i * 7);
        out.WriteRaw(raw.data(), ULONG(raw.size()));
        out.WriteString(Qor::String(L"after the edge"));
    });
    // Operation codes: 0 byte, 1 u16, 2 u32, 3 pair, 4 double, 5 raw (arg x 8 bytes), 6 string, 7 bit set, 8 tell
    // (read) or back-patch (write), 9 bool (read) or flush (write), 10 reset (write).
    const FuzzBytes readAll = Program({{6, 0}, {2, 0}, {4, 0}, {7, 0}, {5, 255}, {8, 0}, {5, 8}, {6, 0}, {8, 0}});
    const FuzzBytes patching = Program({{2, 0}, {8, 200}, {5, 120}, {8, 3}, {9, 0}, {8, 10}, {6, 20}, {10, 0}, {2, 0}});
    return {
        {"written_no_faults", Concat({{0x04}, readAll, stored})},
        {"written_short_reads", Concat({{0x05, 0, 0, 1, 100}, readAll, stored})},
        {"written_short_writes", Concat({{0x05, 1, 0, 1, 100}, patching, stored})},
        {"hand_read_fails_second_call", Concat({{0x05, 0, 1, 0, 0}, readAll, stored})},
        {"hand_write_fails_at_close", Concat({{0x05, 1, 0, 0, 0}, patching, stored})},
        {"hand_stat_fails", Concat({{0x05, 3, 0, 0, 0}, readAll, stored})},
        {"hand_seek_fails", Concat({{0x05, 2, 0, 0, 0}, patching, stored})},
        {"hand_set_size_fails", Concat({{0x05, 4, 0, 0, 0}, patching, stored})},
        {"hand_write_only_read", Concat({{0x0C}, readAll, stored})},
        {"hand_stream_not_at_start", Concat({{0x34}, readAll, FuzzBytes(1500, 0x5A), stored})},
        {"hand_patching_not_at_start", Concat({{0x34}, patching, FuzzBytes(1500, 0x5A), stored})},
        {"hand_headerless", Concat({{0x00}, Program({{2, 0}, {2, 0}, {8, 0}}), {1, 2, 3, 4, 5, 6, 7, 8}})},
    };
}
