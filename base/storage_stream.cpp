/*
 * Buffers reads and writes on a COM IStream behind the std::streambuf interface, and builds binary
 * output and input streams on that. One buffer serves both directions: m_position is where the
 * IStream itself stands, which is the start of pending output or the end of the bytes read ahead.
 * sync brings the two into step, so it runs before the direction changes or the IStream is moved.
 * The output and input variants answer a seek inside the buffer when they can and otherwise fall
 * back on the base seekoff. The binary streams attach their buffer on construction and close it on
 * destruction.
 */
#include "base/storage_stream.h"

#include <algorithm>
#include <cstring>

namespace {

using pos_type = std::streambuf::pos_type;
using off_type = std::streambuf::off_type;
const pos_type kBadPos = pos_type(off_type(-1));

LARGE_INTEGER Offset(long long value) {
    LARGE_INTEGER li;
    li.QuadPart = value;
    return li;
}

} // namespace

// ---- StorageStreamBuf ------------------------------------------------------------------------------------------

StorageStreamBuf::StorageStreamBuf()
    : m_stream(nullptr), m_mode(0), m_open(false), m_position(0), m_highWater(0), m_storage(), m_streamError(S_OK) {
    setg(Buffer(), Buffer(), Buffer());
    setp(Buffer(), Buffer());
}

// The result of the last write-out is lost here; a caller that needs it calls Close first.
StorageStreamBuf::~StorageStreamBuf() { Close(); }

bool StorageStreamBuf::Attach(IStream* stream) {
    if (m_open || !stream)
        return false;
    // STATFLAG_NONAME leaves out the name, which the caller would otherwise have to free.
    STATSTG stat{};
    const HRESULT hr = stream->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(hr)) {
        NoteError(hr);
        return false;
    }
    // Every position the buffer reports is counted from this one: a stream that cannot tell it is not attached.
    ULARGE_INTEGER position{};
    // A move of 0 from the current place only reports the position.
    const HRESULT seekHr = stream->Seek(Offset(0), STREAM_SEEK_CUR, &position);
    if (FAILED(seekHr)) {
        NoteError(seekHr);
        return false;
    }
    // The reference is taken after both calls have succeeded, so the early returns above owe no
    // Release.
    m_stream = stream;
    m_stream->AddRef();
    m_open = true;
    m_position = position.QuadPart;
    // STGM_READ is 0, which is also what a stream opened with no mode reports (ole32's memory streams, which
    // read and write): only a stream that names write access alone is kept from reads. A stream that cannot take
    // writes refuses them itself, and the write-out fails as for any refused write.
    switch (stat.grfMode & (STGM_READ | STGM_WRITE | STGM_READWRITE)) {
    case STGM_WRITE:
        m_mode = kWriteOnly;
        break;
    default:
        m_mode = kReadWrite;
        break;
    }
    m_highWater = 0;
    // Empty areas: the first read or write goes through underflow or overflow.
    setg(Buffer(), Buffer(), Buffer());
    setp(Buffer(), Buffer());
    return true;
}

// After 100 bytes and a step back to 40, pptr says 40 but the mark says 100, and 100 are pending.
// Once writing passes the mark, to 120, pptr counts.
long StorageStreamBuf::PendingOutput() const { return std::max<long>(m_highWater, long(pptr() - pbase())); }

// Lets go of the stream even when the write-out fails, so a second call finds nothing open and
// returns true. Only pending output calls for a sync: bytes read ahead are not given back, and the
// IStream stays where the last read left it.
bool StorageStreamBuf::Close() {
    if (!m_open)
        return true;
    // Everything up to the high-water mark is pending, also when the writer last moved back inside the buffer.
    const bool written = PendingOutput() > 0 ? sync() != -1 : true;
    m_stream->Release();
    m_stream = nullptr;
    m_open = false;
    m_mode = 0;
    m_highWater = 0;
    setg(Buffer(), Buffer(), Buffer());
    setp(Buffer(), Buffer());
    return written;
}

// Writes out pending output or, when there is none, moves the IStream back over bytes read ahead
// but not consumed. With m_position 1000 and 200 unread it seeks by -200, and m_position becomes
// 800.
int StorageStreamBuf::sync() {
    if (!m_open)
        return -1;
    const long bytes = PendingOutput();
    m_highWater = 0;
    if (bytes > 0) {
        ULONG written = 0;
        const HRESULT hr = m_stream->Write(pbase(), ULONG(bytes), &written);
        if (FAILED(hr))
            written = 0;
        m_position += written;
        // What could not be written is dropped: a retry would land at another offset.
        setp(Buffer(), Buffer() + kBufferSize);
        // A call that succeeds but takes fewer bytes has no error code of its own, so
        // STG_E_WRITEFAULT stands in for it.
        if (FAILED(hr) || long(written) < bytes) {
            NoteError(FAILED(hr) ? hr : STG_E_WRITEFAULT);
            return -1;
        }
        return 0;
    }
    const long unread = long(egptr() - gptr());
    if (unread > 0) {
        ULARGE_INTEGER position{};
        const HRESULT hr = m_stream->Seek(Offset(-unread), STREAM_SEEK_CUR, &position);
        if (FAILED(hr)) {
            NoteError(hr);
            return -1;
        }
        m_position = position.QuadPart;
        setg(Buffer(), Buffer(), Buffer());
    }
    return 0;
}

// Opens the put area, writing out a full one first. sync must come before setg, because it needs
// the unread count to move the IStream back to where the reader stood. Called with eof it stores
// nothing and still reports success through not_eof.
StorageStreamBuf::int_type StorageStreamBuf::overflow(int_type c) {
    if (!m_open || m_mode == kReadOnly)
        return traits_type::eof();
    if (sync() == -1)
        return traits_type::eof();
    setp(Buffer(), Buffer() + kBufferSize);
    setg(Buffer(), Buffer(), Buffer());
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

StorageStreamBuf::int_type StorageStreamBuf::underflow() {
    if (!m_open || m_mode == kWriteOnly)
        return traits_type::eof();
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    // The last bytes read stay readable in the put-back area, so that a reader can step back over them.
    const long keep = std::min<long>(kPutBackSize, long(egptr() - eback()));
    // After a short read the kept bytes can begin before Buffer() and overlap their new place,
    // hence memmove.
    if (keep > 0)
        std::memmove(Buffer() - keep, egptr() - keep, std::size_t(keep));
    // Pending output has to reach the IStream first, or the read would start at the wrong offset.
    if (sync() == -1)
        return traits_type::eof();
    ULONG got = 0;
    const HRESULT hr = m_stream->Read(Buffer(), kBufferSize, &got);
    if (FAILED(hr)) {
        NoteError(hr);
        got = 0;
    }
    m_position += got;
    setp(Buffer(), Buffer());
    // At the end of the stream got is 0, but the put-back bytes remain reachable.
    setg(Buffer() - keep, Buffer(), Buffer() + got);
    if (got == 0)
        return traits_type::eof();
    return traits_type::to_int_type(*gptr());
}

StorageStreamBuf::pos_type StorageStreamBuf::seekoff(off_type offset, std::ios_base::seekdir dir,
                                                     std::ios_base::openmode) {
    if (!m_open)
        return kBadPos;
    // Where the caller stands, before sync moves the IStream to the end of what it writes out.
    const long long logical = (long long)m_position + (long long)(pptr() - pbase()) - (long long)(egptr() - gptr());
    if (sync() == -1)
        return kBadPos;
    // The bytes of the get area no longer match the position once the IStream moves.
    setg(Buffer(), Buffer(), Buffer());
    DWORD origin = STREAM_SEEK_SET;
    long long move = offset;
    if (dir == std::ios_base::cur) {
        origin = STREAM_SEEK_CUR;
        // The IStream may no longer stand at the caller's place, so the move is counted anew. With
        // m_position 1000, 100 bytes pending and pptr back at 40, logical is 1040; sync leaves
        // m_position at 1100, and an offset of 0 becomes a move of -60.
        move = logical + offset - (long long)m_position;
    } else if (dir == std::ios_base::end) {
        origin = STREAM_SEEK_END;
    }
    ULARGE_INTEGER position{};
    const HRESULT hr = m_stream->Seek(Offset(move), origin, &position);
    if (FAILED(hr)) {
        NoteError(hr);
        return kBadPos;
    }
    m_position = position.QuadPart;
    return pos_type(off_type(m_position));
}

StorageStreamBuf::pos_type StorageStreamBuf::seekpos(pos_type position, std::ios_base::openmode which) {
    // The qualified name switches off virtual dispatch: this goes straight to the version that
    // syncs and moves the IStream.
    return StorageStreamBuf::seekoff(off_type(position), std::ios_base::beg, which);
}

bool StorageStreamBuf::BytesLeft(unsigned long long& left) {
    if (!m_open)
        return false;
    STATSTG stat{};
    if (FAILED(m_stream->Stat(&stat, STATFLAG_NONAME)))
        return false;
    const unsigned long long readPosition = m_position - (unsigned long long)(egptr() - gptr());
    // Size 500, m_position 300 and 100 unread give a read position of 200 and 300 bytes left. A
    // position past the end gives 0, since the unsigned difference would wrap.
    left = stat.cbSize.QuadPart > readPosition ? stat.cbSize.QuadPart - readPosition : 0;
    return true;
}

// ---- StorageOutStreamBuf ---------------------------------------------------------------------------------------

StorageOutStreamBuf::pos_type StorageOutStreamBuf::seekoff(off_type offset, std::ios_base::seekdir dir,
                                                           std::ios_base::openmode which) {
    if (!m_open)
        return kBadPos;
    const long filled = long(pptr() - pbase());
    // A plain position query is answered without writing anything out.
    if (dir == std::ios_base::cur && offset == 0)
        return pos_type(off_type(m_position + filled));
    if (dir != std::ios_base::end && epptr() > pbase()) {
        const long long target = dir == std::ios_base::cur ? filled + offset : offset - (long long)m_position;
        // Recorded before pptr moves back, or the bytes after the new place would no longer count
        // as pending.
        m_highWater = std::max<int32_t>(m_highWater, int32_t(filled));
        // With m_position 1000 and 100 bytes filled, a seek to 1040 gives target 40 and moves pptr
        // by -60. The mark itself is allowed, so a writer can return to the end; 1150 lies beyond
        // it and goes to the IStream.
        if (target >= 0 && target <= m_highWater) {
            pbump(int(target - filled));
            return pos_type(off_type(m_position + target));
        }
    }
    return StorageStreamBuf::seekoff(offset, dir, which);
}

bool StorageOutStreamBuf::Truncate() {
    if (!m_open)
        return false;
    // Buffered output is dropped, not written: it belongs to the contents being removed.
    m_highWater = 0;
    setp(Buffer(), Buffer());
    setg(Buffer(), Buffer(), Buffer());
    ULARGE_INTEGER position{};
    // SetSize does not move the seek pointer, so it is put at the start separately.
    HRESULT hr = m_stream->Seek(Offset(0), STREAM_SEEK_SET, &position);
    if (SUCCEEDED(hr)) {
        m_position = position.QuadPart;
        ULARGE_INTEGER zero{};
        hr = m_stream->SetSize(zero);
    }
    if (FAILED(hr)) {
        NoteError(hr);
        return false;
    }
    return true;
}

// ---- StorageInStreamBuf ----------------------------------------------------------------------------------------

StorageInStreamBuf::pos_type StorageInStreamBuf::seekoff(off_type offset, std::ios_base::seekdir dir,
                                                         std::ios_base::openmode which) {
    if (!m_open)
        return kBadPos;
    const long long unread = (long long)(egptr() - gptr());
    const long long readPosition = (long long)m_position - unread;
    if (dir == std::ios_base::cur && offset == 0)
        return pos_type(off_type(readPosition));
    if (dir != std::ios_base::end && egptr() > eback()) {
        const long long target = dir == std::ios_base::cur ? readPosition + offset : offset;
        // Counted from eback, so the put-back bytes can be reached too. With m_position 1000, 100
        // bytes in the area and 30 unread, the read position is 970 at index 70; a seek to 950
        // gives index 50.
        const long long index = (long long)(gptr() - eback()) + (target - readPosition);
        if (index >= 0 && index < (long long)(egptr() - eback())) {
            setg(eback(), eback() + index, egptr());
            return pos_type(off_type(target));
        }
    }
    return StorageStreamBuf::seekoff(offset, dir, which);
}

// ---- The binary streams ----------------------------------------------------------------------------------------

StorageBinOStreamLite::StorageBinOStreamLite(IStream* stream, DWORD) {
    SetBuffer(&m_buf, false);
    if (m_buf.Attach(stream))
        WriteUInt32(kHeader);
    else
        m_state = kOpenFailed;
}

StorageBinOStreamLite::~StorageBinOStreamLite() { m_buf.Close(); }

// Buffered bytes may meet their first write error here, which is why the state is set before
// Result is taken.
HRESULT StorageBinOStreamLite::Close() {
    if (!m_buf.Close())
        SetState(kShort);
    return Result();
}

HRESULT StorageBinOStreamLite::Reset() {
    // A stream that has already failed is not truncated; its earlier result is returned.
    if (IsGood() && !m_buf.Truncate())
        SetState(kShort);
    return Result();
}

StorageBinIStreamLite::StorageBinIStreamLite(IStream* stream) {
    SetBuffer(&m_buf, false);
    if (!m_buf.Attach(stream))
        m_state = kOpenFailed;
    // Runs after a failed Attach as well; a read from the unopened buffer gives end of file.
    ReadHeader();
}

StorageBinIStreamLite::~StorageBinIStreamLite() { m_buf.Close(); }

bool StorageBinIStreamLite::BytesLeft(unsigned long long& left) {
    // The base class answers when the buffer is closed or the stream cannot tell its size.
    return m_buf.BytesLeft(left) || BinIStream::BytesLeft(left);
}
