// IStream over global memory, over test memory and over a file; the call log and every injected failure.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "win32_test.h"
#include "windows.h"

namespace {

using Win32Test::StreamOp;

// Seek takes its offset as a LARGE_INTEGER union, which has no conversion from a plain number.
// Setting QuadPart fills all 64 bits, so negative moves keep their sign.
LARGE_INTEGER Move(LONGLONG v) {
    LARGE_INTEGER l;
    l.QuadPart = v;
    return l;
}

// Unsigned counterpart of Move, for SetSize and for presetting the position that a Seek may or may
// not overwrite.
ULARGE_INTEGER Size(ULONGLONG v) {
    ULARGE_INTEGER u;
    u.QuadPart = v;
    return u;
}

// Returns the position that Seek itself reports. It starts at zero, so callers that expect a
// refusal ignore the result and ask again with a move of 0 from STREAM_SEEK_CUR.
ULONGLONG SeekTo(IStream* s, LONGLONG move, DWORD origin, HRESULT expected = S_OK) {
    ULARGE_INTEGER position{};
    EXPECT_EQ(s->Seek(Move(move), origin, &position), expected);
    return position.QuadPart;
}

// The count starts at 12345 so that a stream which forgets to set it, even on failure, yields a
// 12345-character string and fails the caller's comparison. Resizing to the reported count keeps
// zero bytes that were read and drops the unused rest of the buffer.
std::string ReadText(IStream* s, ULONG count, HRESULT expected = S_OK) {
    std::string buffer(count, '\0');
    ULONG read = 12345;
    EXPECT_EQ(s->Read(buffer.data(), count, &read), expected);
    buffer.resize(read);
    return buffer;
}

// As in ReadText, the odd starting count proves that Write sets it on failure too: a refused write
// must report 0, not leave 12345.
void WriteText(IStream* s, const std::string& text, ULONG expectedWritten, HRESULT expected = S_OK) {
    ULONG written = 12345;
    EXPECT_EQ(s->Write(text.data(), ULONG(text.size()), &written), expected);
    EXPECT_EQ(written, expectedWritten);
}

// The stream semantics every one of our streams shares.
void CheckSeekReadWrite(IStream* s) {
    // Needs an empty, readable and writable stream at position 0. It leaves the seven bytes
    // "hello\0\0" behind, and the callers' later checks of block size, file size and content
    // depend on that.
    WriteText(s, "hello world", 11);
    EXPECT_EQ(SeekTo(s, 0, STREAM_SEEK_CUR), 11u);
    EXPECT_EQ(SeekTo(s, 6, STREAM_SEEK_SET), 6u);
    EXPECT_EQ(ReadText(s, 3), "wor");
    // The read of three bytes moved the position from 6 to 9, so two back is 7.
    EXPECT_EQ(SeekTo(s, -2, STREAM_SEEK_CUR), 7u);
    EXPECT_EQ(ReadText(s, 100), "orld"); // short at the end, still S_OK
    EXPECT_EQ(ReadText(s, 10), "");
    EXPECT_EQ(SeekTo(s, -5, STREAM_SEEK_END), 6u);
    // Before the start: refused, position kept.
    SeekTo(s, -20, STREAM_SEEK_END, STG_E_INVALIDFUNCTION);
    // The size is 11, so the refused move would have ended at -9. The position is still the 6 of
    // the seek before it.
    EXPECT_EQ(SeekTo(s, 0, STREAM_SEEK_CUR), 6u);
    // The valid origins are 0, 1 and 2, so 7 must be refused whatever the move.
    SeekTo(s, 0, 7, STG_E_INVALIDFUNCTION);
    // Past the end, then a write: the gap reads as zeros.
    EXPECT_EQ(SeekTo(s, 13, STREAM_SEEK_SET), 13u);
    // Position 13 is two past the end at 11, so this write makes the size 14.
    WriteText(s, "!", 1);
    SeekTo(s, 10, STREAM_SEEK_SET);
    // Reads 'd' at 10, the gap at 11 and 12, and '!' at 13. The explicit length 4 is needed
    // because a string built from the bare literal would stop at the first zero.
    EXPECT_EQ(ReadText(s, 10), std::string("d\0\0!", 4));

    // SetSize keeps the position.
    EXPECT_EQ(s->SetSize(Size(5)), S_OK);
    // The last read ended at 14, which now lies beyond the size of 5. The position must not be
    // pulled back to the new end.
    EXPECT_EQ(SeekTo(s, 0, STREAM_SEEK_CUR), 14u);
    STATSTG stat{};
    ASSERT_EQ(s->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.type, DWORD(STGTY_STREAM));
    EXPECT_EQ(stat.cbSize.QuadPart, 5u);
    EXPECT_EQ(stat.pwcsName, nullptr);
    SeekTo(s, 0, STREAM_SEEK_SET);
    EXPECT_EQ(ReadText(s, 10), "hello");
    // Growing again must not bring back the old bytes: offsets 5 and 6 once held the space and the
    // 'w' of "hello world", and now read as zeros.
    EXPECT_EQ(s->SetSize(Size(7)), S_OK);
    SeekTo(s, 0, STREAM_SEEK_SET);
    EXPECT_EQ(ReadText(s, 10), std::string("hello\0\0", 7));
}

// Resets on both sides of each test, so a test starts clean and leaves nothing to the next one,
// even when an ASSERT ends it early.
class StreamsTest : public ::testing::Test {
protected:
    void SetUp() override { Win32Test::ResetKernel(); }
    void TearDown() override { Win32Test::ResetKernel(); }
};

TEST_F(StreamsTest, GlobalMemoryStream) {
    // Taken before the stream exists, so the later checks measure only the blocks this test adds.
    size_t blocks = Win32Test::LiveGlobalBlocks();
    IStream* s = nullptr;
    // With a null handle the stream allocates its own block, and TRUE ties the life of that block
    // to the streams using it.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
    CheckSeekReadWrite(s);
    STATSTG stat{};
    s->Stat(&stat, STATFLAG_DEFAULT);
    EXPECT_EQ(stat.grfMode, 0u) << "opened with no access mode, though it reads and writes";

    HGLOBAL block = nullptr;
    ASSERT_EQ(GetHGlobalFromStream(s, &block), S_OK);
    // At least 7, not exactly 7: the block may be larger than the stream's logical size.
    EXPECT_GE(GlobalSize(block), 7u);
    auto* bytes = static_cast<const char*>(GlobalLock(block));
    EXPECT_EQ(std::string(bytes, 5), "hello");
    GlobalUnlock(block);

    // A clone shares the data and starts at the same position.
    SeekTo(s, 1, STREAM_SEEK_SET);
    IStream* clone = nullptr;
    ASSERT_EQ(s->Clone(&clone), S_OK);
    EXPECT_EQ(ReadText(clone, 4), "ello");
    // The original goes first on purpose. The block must live until the last stream that shares it
    // is released, not just until its creator is.
    s->Release();
    EXPECT_EQ(Win32Test::LiveGlobalBlocks(), blocks + 1); // the clone keeps the block
    clone->Release();
    EXPECT_EQ(Win32Test::LiveGlobalBlocks(), blocks);
}

TEST_F(StreamsTest, GlobalMemoryStreamOverACallersBlock) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(block), "data", 4);
    GlobalUnlock(block);
    IStream* s = nullptr;
    // FALSE leaves the block with the caller. The stream takes its length from the block, so the
    // read of 10 below stops after 4 bytes.
    ASSERT_EQ(CreateStreamOnHGlobal(block, FALSE, &s), S_OK);
    EXPECT_EQ(ReadText(s, 10), "data");
    s->Release();
    // Not freed on release: still the caller's.
    EXPECT_EQ(GlobalSize(block), 4u);
    // GlobalFree returns null on success, which also shows that the handle was still valid.
    EXPECT_EQ(GlobalFree(block), nullptr);

    IStream* foreign = Win32Test::CreateMemoryTestStream();
    // A non-null marker: the call has to clear the output when it refuses a stream that is not
    // over global memory.
    HGLOBAL none = reinterpret_cast<HGLOBAL>(1);
    EXPECT_EQ(GetHGlobalFromStream(foreign, &none), E_INVALIDARG);
    EXPECT_EQ(none, nullptr);
    foreign->Release();
}

TEST_F(StreamsTest, TestMemoryStreamAccessModes) {
    Win32Test::TestStream* rw = Win32Test::CreateMemoryTestStream();
    CheckSeekReadWrite(rw);
    // None of the calls in CheckSeekReadWrite may leave an extra reference behind.
    EXPECT_EQ(rw->RefCount(), 1u);
    rw->Release();

    Win32Test::TestStream* ro = Win32Test::CreateMemoryTestStream({'a', 'b'}, STGM_READ | STGM_SHARE_DENY_WRITE);
    STATSTG stat{};
    ASSERT_EQ(ro->Stat(&stat, STATFLAG_NONAME), S_OK);
    // Stat gives back the whole mode, sharing bits included, not just the access part.
    EXPECT_EQ(stat.grfMode, DWORD(STGM_READ | STGM_SHARE_DENY_WRITE));
    EXPECT_EQ(ReadText(ro, 5), "ab");
    WriteText(ro, "x", 0, STG_E_ACCESSDENIED);
    EXPECT_EQ(ro->SetSize(Size(0)), STG_E_ACCESSDENIED);
    ro->Release();

    Win32Test::TestStream* wo = Win32Test::CreateMemoryTestStream({}, STGM_WRITE);
    WriteText(wo, "xyz", 3);
    // Goes back to the start so that three bytes lie ahead, and the empty result comes from the
    // access mode rather than from the end of the data.
    SeekTo(wo, 0, STREAM_SEEK_SET);
    EXPECT_EQ(ReadText(wo, 3, STG_E_ACCESSDENIED), "");
    // Contents looks at the data directly, so it works where Read is denied.
    EXPECT_EQ(wo->Contents(), (std::vector<BYTE>{'x', 'y', 'z'}));
    wo->Release();
}

TEST_F(StreamsTest, CallLog) {
    Win32Test::TestStream* s = Win32Test::CreateMemoryTestStream({'1', '2', '3'});
    STATSTG stat;
    s->Stat(&stat, STATFLAG_NONAME);
    ReadText(s, 1024);
    // One before the end of three bytes is position 2, so the write below replaces '3' and extends
    // the data to four bytes.
    SeekTo(s, -1, STREAM_SEEK_END);
    WriteText(s, "ab", 2);
    auto calls = s->Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].op, StreamOp::Stat);
    EXPECT_EQ(calls[0].arg1, ULONGLONG(STATFLAG_NONAME));
    // The log keeps both the count asked for and the count done, so a short read can be told from
    // a full one.
    EXPECT_EQ(calls[1].Text(), "Read(cb=1024) -> 0x00000000 done=3");
    EXPECT_EQ(calls[2].Text(), "Seek(move=-1, origin=2) -> 0x00000000 position=2");
    EXPECT_EQ(calls[3].Text(), "Write(cb=2) -> 0x00000000 done=2");
    // Clears the log only; the data stays, as the check of Contents shows.
    s->ClearCalls();
    EXPECT_TRUE(s->Calls().empty());
    EXPECT_EQ(s->Contents(), (std::vector<BYTE>{'1', '2', 'a', 'b'}));
    s->Release();
}

TEST_F(StreamsTest, InjectedFailures) {
    Win32Test::TestStream* s = Win32Test::CreateMemoryTestStream({'a', 'b', 'c', 'd', 'e', 'f'});
    STATSTG stat{};

    // Call numbers start at 1, so this fails the very next Stat.
    s->FailFrom(StreamOp::Stat, 1, STG_E_ACCESSDENIED);
    EXPECT_EQ(s->Stat(&stat, STATFLAG_NONAME), STG_E_ACCESSDENIED);

    // Reads: the first works, the second is short, from the third on they fail.
    s->ShortFrom(StreamOp::Read, 2, 1);
    // Both scripts cover the third read, and the failure wins over the shortening.
    s->FailFrom(StreamOp::Read, 3, STG_E_READFAULT);
    EXPECT_EQ(ReadText(s, 2), "ab");
    EXPECT_EQ(ReadText(s, 2), "c");
    EXPECT_EQ(ReadText(s, 2, STG_E_READFAULT), "");
    EXPECT_EQ(ReadText(s, 2, STG_E_READFAULT), "");
    // Two bytes, then one, then nothing: failed reads do not move the position.
    EXPECT_EQ(s->Position(), 3u);

    // A short write that reports the medium full, then failed seeks and sizes.
    s->ShortFrom(StreamOp::Write, 1, 2, STG_E_MEDIUMFULL);
    // Starts at position 3 and replaces 'd' and 'e' with 'X' and 'Y'. The 'Z' is dropped, so 'f'
    // survives in the final contents.
    WriteText(s, "XYZ", 2, STG_E_MEDIUMFULL);
    s->FailFrom(StreamOp::Write, 1, STG_E_WRITEFAULT);
    WriteText(s, "Q", 0, STG_E_WRITEFAULT);
    EXPECT_EQ(s->Position(), 5u);
    s->FailFrom(StreamOp::Seek, 2, STG_E_SEEKERROR);
    SeekTo(s, 0, STREAM_SEEK_SET);
    // The marker 99 shows that a failed Seek leaves the caller's output alone. The stream also
    // stays at 0, where the first seek put it.
    ULARGE_INTEGER position = Size(99);
    EXPECT_EQ(s->Seek(Move(4), STREAM_SEEK_SET, &position), STG_E_SEEKERROR);
    EXPECT_EQ(position.QuadPart, 99u);
    EXPECT_EQ(s->Position(), 0u);
    s->FailFrom(StreamOp::SetSize, 1, STG_E_MEDIUMFULL);
    EXPECT_EQ(s->SetSize(Size(0)), STG_E_MEDIUMFULL);
    EXPECT_EQ(s->Contents(), (std::vector<BYTE>{'a', 'b', 'c', 'X', 'Y', 'f'}));

    // The log shows every result.
    auto calls = s->Calls();
    EXPECT_EQ(calls.front().result, STG_E_ACCESSDENIED);
    // SetSize is still the last entry although Contents was called after it: looking at the data
    // is not logged.
    EXPECT_EQ(calls.back().op, StreamOp::SetSize);
    EXPECT_EQ(calls.back().result, STG_E_MEDIUMFULL);

    s->ClearScripts();
    EXPECT_EQ(s->SetSize(Size(1)), S_OK);
    EXPECT_EQ(s->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 1u);
    s->Release();
}

TEST_F(StreamsTest, FileStream) {
    // The process id keeps test runs that overlap from sharing a directory.
    auto dir = std::filesystem::temp_directory_path() / ("kernel_streams_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::wstring path = (dir / "data.bin").wstring();

    EXPECT_EQ(Win32Test::CreateFileTestStream(path.c_str(), STGM_READ), nullptr); // does not exist yet
    Win32Test::TestStream* s = Win32Test::CreateFileTestStream(path.c_str(), STGM_CREATE | STGM_READWRITE);
    ASSERT_NE(s, nullptr);
    CheckSeekReadWrite(s);
    STATSTG stat{};
    ASSERT_EQ(s->Stat(&stat, STATFLAG_DEFAULT), S_OK);
    ASSERT_NE(stat.pwcsName, nullptr);
    // Only the file name is reported, without its directory. The string belongs to the caller,
    // hence the CoTaskMemFree.
    EXPECT_STREQ(stat.pwcsName, L"data.bin");
    CoTaskMemFree(stat.pwcsName);
    EXPECT_EQ(stat.grfMode & STGM_ACCESS_MASK, DWORD(STGM_READWRITE));
    s->Release();
    // Checked after the release, when the stream is done with the file. The 7 is the last SetSize
    // in CheckSeekReadWrite.
    EXPECT_EQ(std::filesystem::file_size(dir / "data.bin"), 7u);

    // A second stream over the same path shows that the bytes reached the file and not just the
    // first stream's memory.
    Win32Test::TestStream* ro = Win32Test::CreateFileTestStream(path.c_str(), STGM_READ);
    ASSERT_NE(ro, nullptr);
    EXPECT_EQ(ReadText(ro, 5), "hello");
    WriteText(ro, "x", 0, STG_E_ACCESSDENIED);
    ro->Release();

    EXPECT_TRUE(DeleteFileW(path.c_str()));
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    std::filesystem::remove_all(dir);
}

} // namespace
