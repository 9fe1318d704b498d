// The storage streams over a logging, failure-injecting IStream: buffering, back-patching, reading across
// buffer edges, and failures kept and reported.
#include <gtest/gtest.h>

#include <win32_test.h>

#include <string>
#include <vector>

#include "base/bitset.h"
#include "base/qor_string.h"
#include "base/storage_stream.h"
#include "base/xqor.h"

using Win32Test::StreamCall;
using Win32Test::StreamOp;

namespace {

using Bytes = std::vector<BYTE>;

const Bytes kHeader20 = {0xAA, 0xAA, 0x14, 0x55};

// Owns one reference on a test stream.
struct Stream {
    explicit Stream(const Bytes& initial = {}, DWORD mode = STGM_READWRITE)
        : s(Win32Test::CreateMemoryTestStream(initial, mode)) {}
    ~Stream() { s->Release(); }
    Win32Test::TestStream* operator->() const { return s; }
    operator IStream*() const { return s; }

    std::vector<StreamCall> CallsOf(StreamOp op) const {
        std::vector<StreamCall> out;
        for (const StreamCall& c : s->Calls())
            if (c.op == op)
                out.push_back(c);
        return out;
    }
    std::vector<ULONGLONG> WriteSizes() const {
        std::vector<ULONGLONG> sizes;
        for (const StreamCall& c : CallsOf(StreamOp::Write))
            sizes.push_back(c.arg1);
        return sizes;
    }
    std::string Log() const {
        std::string text;
        for (const StreamCall& c : s->Calls())
            text += c.Text() + "\n";
        return text;
    }
    void MoveTo(ULONGLONG position) {
        LARGE_INTEGER to;
        to.QuadPart = LONGLONG(position);
        ASSERT_EQ(s->Seek(to, STREAM_SEEK_SET, nullptr), S_OK);
    }

    Win32Test::TestStream* s;
};

Bytes Le32(unsigned v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

Bytes Sequence(std::size_t n, unsigned seed = 0) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = BYTE((i * 7 + seed) & 0xFF);
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

} // namespace

TEST(StorageOutStream, HeaderReachesTheStreamWhenTheWriterEnds) {
    Stream s;
    {
        StorageBinOStreamLite out(s);
        EXPECT_EQ(out.GetStatus(), S_OK);
        EXPECT_EQ(s->RefCount(), 2u); // held while attached
        EXPECT_TRUE(s->Contents().empty()) << "buffered until close";
    }
    EXPECT_EQ(s->Contents(), kHeader20);
    EXPECT_EQ(s->RefCount(), 1u);
    EXPECT_EQ(s.WriteSizes(), (std::vector<ULONGLONG>{4}));
    const auto stat = s.CallsOf(StreamOp::Stat);
    ASSERT_EQ(stat.size(), 1u);
    EXPECT_EQ(stat[0].arg1, ULONGLONG(STATFLAG_NONAME));
}

TEST(StorageOutStream, WritesGoOutInWholeBuffers) {
    Stream s;
    const Bytes data = Sequence(2996);
    {
        StorageBinOStreamLite out(s);
        out.WriteRaw(data.data(), ULONG(data.size()));
        EXPECT_EQ(s.WriteSizes(), (std::vector<ULONGLONG>{1024, 1024}));
    }
    EXPECT_EQ(s.WriteSizes(), (std::vector<ULONGLONG>{1024, 1024, 952})) << s.Log();
    EXPECT_EQ(s->Contents(), Cat({kHeader20, data}));
}

TEST(StorageOutStream, BackPatchInsideTheBufferCallsNothing) {
    Stream s;
    {
        StorageBinOStreamLite out(s);
        ULONG start = 0;
        out.Tell(&start);
        EXPECT_EQ(start, 4u);
        const Bytes ten = Sequence(10);
        out.WriteRaw(ten.data(), 10);
        s->ClearCalls();
        ASSERT_EQ(out.Seek(start + 4), S_OK);
        out.WriteRaw("\xEE\xFF", 2);
        ASSERT_EQ(out.Seek(start + 10), S_OK);
        ULONG end = 0;
        out.Tell(&end);
        EXPECT_EQ(end, 14u);
        EXPECT_TRUE(s->Calls().empty()) << s.Log();
    }
    Bytes want = Cat({kHeader20, Sequence(10)});
    want[8] = 0xEE;
    want[9] = 0xFF;
    EXPECT_EQ(s->Contents(), want);
}

TEST(StorageOutStream, CloseAfterSeekingBackKeepsTheBytesBehind) {
    Stream s;
    {
        StorageBinOStreamLite out(s);
        out.WriteULong(0);
        out.WriteULong(0x22222222);
        ASSERT_EQ(out.Seek(4), S_OK);
        out.WriteULong(0x11111111);
        // Back to the start of the pending bytes, and no seek forward before the writer ends.
        ASSERT_EQ(out.Seek(0), S_OK);
    }
    EXPECT_EQ(s->Contents(), Cat({kHeader20, Le32(0x11111111), Le32(0x22222222)}));
}

TEST(StorageOutStream, PositionQueryCountsPendingBytesWithoutCalls) {
    Stream s(Sequence(100));
    s.MoveTo(100);
    StorageBinOStreamLite out(s); // 4 header bytes pending at position 100
    out.WriteUInt16(7);
    s->ClearCalls();
    ULONG at = 0;
    EXPECT_EQ(out.Tell(&at), S_OK);
    EXPECT_EQ(at, 106u);
    EXPECT_TRUE(s->Calls().empty()) << s.Log();
}

TEST(StorageOutStream, SeekOutsideTheBufferWritesOutThenMoves) {
    Stream s;
    {
        StorageBinOStreamLite out(s);
        const Bytes big = Sequence(1500);
        out.WriteRaw(big.data(), ULONG(big.size())); // 1024 written, 480 pending
        out.Seek(0);                                 // before the buffer
        out.WriteULong(0xCAFEF00D);
        out.Seek(1504);
        out.WriteULong(0x01020304);
        EXPECT_EQ(out.GetStatus(), S_OK);
    }
    const Bytes c = s->Contents();
    ASSERT_EQ(c.size(), 1508u);
    EXPECT_EQ(Bytes(c.begin(), c.begin() + 4), Le32(0xCAFEF00D));
    EXPECT_EQ(Bytes(c.begin() + 4, c.begin() + 1504), Sequence(1500));
    EXPECT_EQ(Bytes(c.begin() + 1504, c.end()), Le32(0x01020304));
}

TEST(StorageOutStream, FlushWritesOutEarlyAndResetDiscardsEverything) {
    Stream s;
    StorageBinOStreamLite out(s);
    out.WriteULong(5);
    EXPECT_EQ(out.Flush(), S_OK);
    EXPECT_EQ(s->Contents(), Cat({kHeader20, Le32(5)}));

    out.WriteULong(6);
    EXPECT_EQ(out.Reset(), S_OK);
    EXPECT_EQ(s.CallsOf(StreamOp::SetSize).size(), 1u);
    EXPECT_TRUE(s->Contents().empty());
    out.WriteULong(7);
    EXPECT_EQ(out.Close(), S_OK);
    EXPECT_EQ(s->Contents(), Le32(7)); // nothing stale from before the reset
}

TEST(StorageOutStream, FailedFinalWriteIsReportedBeforeAndAfterClose) {
    Stream s;
    StorageBinOStreamLite out(s);
    out.WriteULong(1);
    s->FailFrom(StreamOp::Write, 1, STG_E_MEDIUMFULL);
    EXPECT_EQ(out.GetStatus(), S_OK); // nothing has gone out yet
    EXPECT_EQ(out.Close(), E_FAIL);
    EXPECT_EQ(out.GetStatus(), E_FAIL);
    EXPECT_EQ(out.GetStreamError(), STG_E_MEDIUMFULL);
    EXPECT_EQ(s->RefCount(), 1u); // released even so
    // The stream is closed: later writes fail too.
    EXPECT_EQ(out.WriteULong(2), E_FAIL);
}

TEST(StorageOutStream, FailedFlushAndShortWritesAreKept) {
    {
        Stream s;
        StorageBinOStreamLite out(s);
        s->FailFrom(StreamOp::Write, 1, STG_E_WRITEFAULT);
        EXPECT_EQ(out.Flush(), E_FAIL);
        EXPECT_EQ(out.GetState(), Qor::BinStream::kOpenFailed);
        EXPECT_EQ(out.Close(), E_FAIL);
    }
    {
        Stream s;
        StorageBinOStreamLite out(s);
        s->ShortFrom(StreamOp::Write, 1, 100);
        const Bytes big = Sequence(3000);
        EXPECT_EQ(out.WriteRaw(big.data(), ULONG(big.size())), E_FAIL);
        EXPECT_EQ(out.GetState(), Qor::BinStream::kShort);
        EXPECT_EQ(out.GetStreamError(), STG_E_WRITEFAULT);
        const auto writes = s.WriteSizes().size();
        EXPECT_EQ(out.WriteULong(3), E_FAIL); // no further writes reach the stream
        EXPECT_EQ(out.Close(), E_FAIL);
        EXPECT_LE(s.WriteSizes().size(), writes + 1);
    }
}

TEST(StorageStreams, UnattachableStreamsGiveStateFour) {
    {
        Stream s;
        s->FailFrom(StreamOp::Stat, 1, E_FAIL);
        StorageBinOStreamLite out(s);
        EXPECT_EQ(out.GetState(), Qor::BinStream::kOpenFailed);
        EXPECT_EQ(out.WriteULong(1), E_FAIL);
        EXPECT_EQ(out.Close(), E_FAIL);
        EXPECT_EQ(s->RefCount(), 1u);
        EXPECT_TRUE(s.CallsOf(StreamOp::Write).empty());
    }
    {
        Stream s(Cat({kHeader20, Le32(9)}));
        s->FailFrom(StreamOp::Stat, 1, E_FAIL);
        StorageBinIStreamLite in(s);
        EXPECT_EQ(in.GetState(), Qor::BinStream::kOpenFailed);
        EXPECT_EQ(in.Version(), 0u);
        EXPECT_EQ(in.ReadUInt32(), 0u);
        EXPECT_TRUE(s.CallsOf(StreamOp::Read).empty());
    }
}

// Positions (the output's back-patches, the input's tells) count from where the IStream stood when attached; a
// stream that cannot say where that is must not be taken as standing at 0.
TEST(StorageStreams, StreamThatCannotTellItsPositionIsNotAttached) {
    const Bytes hostBytes = Sequence(7);
    {
        Stream s(hostBytes);
        s.MoveTo(7);
        s->FailFrom(StreamOp::Seek, 1, STG_E_SEEKERROR);
        StorageBinOStreamLite out(s);
        EXPECT_EQ(out.GetState(), Qor::BinStream::kOpenFailed);
        EXPECT_EQ(out.GetStreamError(), STG_E_SEEKERROR);
        ULONG at = 0;
        EXPECT_EQ(out.Tell(&at), E_FAIL);
        EXPECT_EQ(out.Close(), E_FAIL);
        EXPECT_EQ(s->RefCount(), 1u);
        EXPECT_EQ(s->Contents(), hostBytes);
    }
    {
        Stream s(Cat({hostBytes, kHeader20, Le32(9)}));
        s.MoveTo(7);
        s->FailFrom(StreamOp::Seek, 1, STG_E_SEEKERROR);
        StorageBinIStreamLite in(s);
        EXPECT_EQ(in.GetState(), Qor::BinStream::kOpenFailed);
        EXPECT_EQ(in.Version(), 0u);
        EXPECT_TRUE(s.CallsOf(StreamOp::Read).empty());
        EXPECT_EQ(s->RefCount(), 1u);
    }
}

TEST(StorageStreams, AccessModeRefusesTheOtherDirection) {
    {
        // STGM_READ is also what a stream opened with no mode reports, so the write goes to the stream, which
        // refuses it; nothing is stored and the writer knows.
        Stream s({}, STGM_READ);
        StorageBinOStreamLite out(s);
        out.Flush();
        EXPECT_EQ(out.GetState(), Qor::BinStream::kOpenFailed) << "the refused write-out is reported";
        EXPECT_TRUE(s->Contents().empty());
    }
    {
        Stream s(Cat({kHeader20, Le32(9)}), STGM_WRITE);
        StorageBinIStreamLite in(s);
        EXPECT_EQ(in.GetState(), Qor::BinStream::kShort);
        EXPECT_EQ(in.Version(), 1u);
        EXPECT_TRUE(s.CallsOf(StreamOp::Read).empty());
    }
}

TEST(StorageInStream, HeaderAndPositionQueryUseOneRead) {
    Stream s(Cat({kHeader20, Sequence(2000)}));
    StorageBinIStreamLite in(s);
    EXPECT_EQ(in.Version(), 20u);
    ULONG at = 0;
    EXPECT_EQ(in.Tell(&at), S_OK);
    EXPECT_EQ(at, 4u);
    const auto reads = s.CallsOf(StreamOp::Read);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].arg1, 1024u);
    EXPECT_EQ(s.CallsOf(StreamOp::Seek).size(), 1u); // only the attach's position query
}

TEST(StorageInStream, HeaderlessStreamStepsBackInsideTheBuffer) {
    Stream s(Cat({Le32(3), {'a', 'b', 'c'}}));
    StorageBinIStreamLite in(s);
    EXPECT_EQ(in.Version(), 1u);
    EXPECT_EQ(s.CallsOf(StreamOp::Seek).size(), 1u) << s.Log();
    Qor::String text;
    in.ReadString(text);
    EXPECT_EQ(text.wstr(), L"abc");
    EXPECT_TRUE(in.IsGood());
}

TEST(StorageInStream, ReadsAcrossBufferEdgesAndStepsBackOverThem) {
    // Strings, numbers and a long string that cross several 1024-byte edges.
    Stream s;
    std::vector<std::wstring> texts;
    {
        StorageBinOStreamLite out(s);
        for (int i = 0; i < 120; ++i) {
            texts.push_back(std::wstring(i % 23, wchar_t(L'a' + i % 26)) + L"\U0001F600");
            out.WriteString(Qor::String(texts.back().c_str()));
            out.WriteULong(ULONG(i));
            out.WriteDouble(i / 4.0);
        }
        texts.push_back(std::wstring(1500, L'z'));
        out.WriteString(Qor::String(texts.back().c_str()));
        out.WriteULong(0xE0F);
    }
    const std::size_t size = s->Contents().size();
    s.MoveTo(0);
    s->ClearCalls();
    StorageBinIStreamLite in(s);
    Qor::String text;
    for (int i = 0; i < 120; ++i) {
        in.ReadString(text);
        ASSERT_EQ(text.wstr(), texts[i]) << i;
        ASSERT_EQ(in.ReadUInt32(), ULONG(i));
        ASSERT_EQ(in.ReadDouble(), i / 4.0);
    }
    in.ReadString(text);
    EXPECT_EQ(text.wstr(), texts.back());
    EXPECT_EQ(in.ReadUInt32(), 0xE0Fu);
    EXPECT_TRUE(in.IsGood());
    EXPECT_EQ(s.CallsOf(StreamOp::Read).size(), (size + 1023) / 1024) << "one read per buffer";
}

TEST(StorageInStream, SteppingBackAcrossARefillUsesTheKeptBytes) {
    const Bytes data = Cat({kHeader20, Sequence(2040)});
    Stream s(data);
    StorageBinIStreamLite in(s);
    std::vector<char> skip(1020); // to the end of the first buffer
    in.ReadBytes(skip.data(), ULONG(skip.size()));
    ULONG at = 0;
    in.Tell(&at);
    ASSERT_EQ(at, 1024u);
    in.ReadUInt16(nullptr); // refills: the last bytes of the first buffer stay behind the new ones
    s->ClearCalls();
    IBinInStream* face = &in;
    // Step back 4 bytes: two of the new buffer and two kept from the old one.
    std::streambuf* buf = in.GetBuffer();
    ASSERT_EQ(buf->pubseekoff(-4, std::ios_base::cur, std::ios_base::in), std::streampos(1022));
    ULONG word = 0;
    EXPECT_EQ(face->ReadULong(&word), S_OK);
    EXPECT_EQ(word, ULONG(data[1022] | data[1023] << 8 | data[1024] << 16 | data[1025] << 24));
    EXPECT_TRUE(s->Calls().empty()) << s.Log();
}

TEST(StorageInStream, ShortIStreamReadsStillDeliverEverything) {
    Stream s(Cat({kHeader20, Le32(0x11), Le32(0x22), Le32(0x33)}));
    s->ShortFrom(StreamOp::Read, 1, 3); // the stream gives 3 bytes a call
    StorageBinIStreamLite in(s);
    EXPECT_EQ(in.Version(), 20u);
    EXPECT_EQ(in.ReadUInt32(), 0x11u);
    EXPECT_EQ(in.ReadUInt32(), 0x22u);
    EXPECT_EQ(in.ReadUInt32(), 0x33u);
    EXPECT_TRUE(in.IsGood());
    in.ReadUInt32();
    EXPECT_EQ(in.GetStatus(), E_FAIL);
}

TEST(StorageInStream, FailedReadIsAShortRead) {
    Stream s(Cat({kHeader20, Le32(0x11)}));
    s->FailFrom(StreamOp::Read, 1, STG_E_READFAULT);
    StorageBinIStreamLite in(s);
    EXPECT_EQ(in.Version(), 1u);
    EXPECT_EQ(in.GetState(), Qor::BinStream::kShort);
    EXPECT_EQ(in.GetStreamError(), STG_E_READFAULT);
}

TEST(StorageInStream, CorruptCountsAreRefusedByTheStreamSize) {
    // The count passes its check but the stream is far too short: refused before any allocation or read.
    const Bytes data = Cat({kHeader20, Le32(0x80000001), Le32(0x40000000), Le32(0xC0000000), Sequence(2000)});
    Stream s(data);
    StorageBinIStreamLite in(s);
    Qor::String text(L"kept");
    HRESULT code = S_OK;
    try {
        in.ReadString(text);
    } catch (const XQor& x) {
        code = x.GetHResult();
    }
    EXPECT_EQ(code, QOR_E_CORRUPT_DATA);
    EXPECT_EQ(text.wstr(), L"kept");
    EXPECT_EQ(s.CallsOf(StreamOp::Read).size(), 1u);
}

TEST(StorageStreams, RecordOfStringsBitSetAndNumbersRoundTrips) {
    Stream s;
    Qor::Bitset runs;
    runs.Set(0);
    runs.Set(70);
    {
        StorageBinOStreamLite out(s);
        out.WriteUInt32(9);
        out.WriteString(Qor::String(L"Tirova \u00B5M"));
        EXPECT_EQ(runs.Write(out), S_OK);
        out.WriteDouble(0.25);
        EXPECT_EQ(out.Close(), S_OK);
    }
    s.MoveTo(0);
    StorageBinIStreamLite in(s);
    EXPECT_EQ(in.Version(), 20u);
    EXPECT_EQ(in.ReadUInt32(), 9u);
    Qor::String text;
    in.ReadString(text);
    EXPECT_EQ(text.wstr(), L"Tirova \u00B5M");
    Qor::Bitset back;
    EXPECT_EQ(back.Read(in), S_OK);
    EXPECT_TRUE(back == runs);
    EXPECT_EQ(back.Count(), 2);
    EXPECT_EQ(in.ReadDouble(), 0.25);
    EXPECT_EQ(in.GetStatus(), S_OK);
}

// What a host hands over when it keeps its document in memory: ole32's stream over a global block, whose Stat
// names no access mode. The document must still be written and read back.
TEST(StorageStreams, AMemoryStreamThatNamesNoAccessModeTakesTheDocument) {
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    STATSTG stat{};
    ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.grfMode & (STGM_WRITE | STGM_READWRITE), 0u) << "the case this test is about";
    {
        StorageBinOStreamLite out(stream);
        out.WriteUInt32(0x01020304u);
        EXPECT_EQ(out.GetState(), Qor::BinStream::kGood);
    }
    ULARGE_INTEGER end{};
    LARGE_INTEGER zero{};
    ASSERT_EQ(stream->Seek(zero, STREAM_SEEK_END, &end), S_OK);
    EXPECT_EQ(end.QuadPart, 8u);
    ASSERT_EQ(stream->Seek(zero, STREAM_SEEK_SET, nullptr), S_OK);
    {
        StorageBinIStreamLite in(stream);
        EXPECT_EQ(in.Version(), 20u);
        EXPECT_EQ(in.ReadUInt32(), 0x01020304u);
        EXPECT_EQ(in.GetState(), Qor::BinStream::kGood);
    }
    stream->Release();
}
