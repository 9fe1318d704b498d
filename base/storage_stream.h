// Binary streams over a COM IStream (the host hands one over inside its document file): a narrow stream buffer
// with a 1024-byte buffer, and the two binary streams the module saves and loads with.
#pragma once

#include <objidl.h>

#include <streambuf>

#include "base/bin_stream.h"

class StorageStreamBuf : public Qor::InlineStreamBuf {
public:
    static constexpr int kBufferSize = 1024;
    static constexpr int kPutBackSize = 4;
    // Access modes, from the stream's STATSTG access bits.
    static constexpr DWORD kReadOnly = 1;
    static constexpr DWORD kWriteOnly = 2;
    static constexpr DWORD kReadWrite = 3;

    StorageStreamBuf();
    StorageStreamBuf(const StorageStreamBuf&) = delete;
    StorageStreamBuf& operator=(const StorageStreamBuf&) = delete;
    ~StorageStreamBuf() override;

    // Attaches to stream (one reference held): refused when already open or when Stat or the query of the
    // stream's current position fails. Starts at that position with empty get and put areas.
    bool Attach(IStream* stream);
    // Writes out pending output and releases the stream. False when that write-out failed; the stream is
    // released either way. Unread input is not given back: the IStream stays where the last read left it.
    bool Close();

    bool IsOpen() const { return m_open; }
    DWORD GetMode() const { return m_mode; }
    // The first failure an IStream call reported (STG_E_WRITEFAULT for a short write), S_OK while none.
    HRESULT GetStreamError() const { return m_streamError; }
    // Bytes from the read position to the end of the stream, from Stat; false when Stat fails or not open.
    bool BytesLeft(unsigned long long& left);

protected:
    int_type overflow(int_type c) override;
    int_type underflow() override;
    int sync() override;
    std::streambuf* setbuf(char*, std::streamsize) override { return nullptr; }
    // The general form: sync, then IStream::Seek.
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

    // Bytes waiting to be written: the larger of the high-water mark and the put area's fill.
    long PendingOutput() const;
    void NoteError(HRESULT hr) {
        if (m_streamError == S_OK)
            m_streamError = hr;
    }
    char* Buffer() { return m_storage + kPutBackSize; }

    IStream* m_stream;
    DWORD m_mode;
    bool m_open;
    unsigned long long m_position; // the IStream's own seek position, as last set or reported
    int32_t m_highWater;           // furthest extent of the put area written so far
    char m_storage[kPutBackSize + kBufferSize];
    HRESULT m_streamError;
};

// Output: seeks within the bytes not yet written out only move the put position, so a writer can fill in a field
// after the data behind it.
class StorageOutStreamBuf : public StorageStreamBuf {
protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }

public:
    // Drops pending output, moves the IStream to offset 0 and sets its size to 0; false when a call fails.
    bool Truncate();
};

// Input: seeks within the bytes read in (put-back area included) only move the get position.
class StorageInStreamBuf : public StorageStreamBuf {
protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }
};

// Writes the stream header at once; state 4 when the stream cannot be attached. Destroying it closes the buffer
// (pending output written); Close does the same earlier, so that the caller can see whether the last write-out
// succeeded: GetStatus and GetStreamError keep any failure before and after closing.
class StorageBinOStreamLite : public Qor::BinOStream {
public:
    explicit StorageBinOStreamLite(IStream* stream, DWORD unused = 0);
    ~StorageBinOStreamLite() override;

    // Writes out pending output and releases the IStream; a failed write-out sets state 2. Later writes fail.
    HRESULT Close();
    // The first failure an IStream call reported, S_OK while none.
    HRESULT GetStreamError() const { return m_buf.GetStreamError(); }

    // Moves to offset 0 and sets the IStream's size to 0, discarding everything written (the header too).
    STDMETHOD(Reset)() override;

private:
    StorageOutStreamBuf m_buf;
};

// Reads the stream header while constructed; state 4 when the stream cannot be attached.
class StorageBinIStreamLite : public Qor::BinIStream {
public:
    explicit StorageBinIStreamLite(IStream* stream);
    ~StorageBinIStreamLite() override;

    void Close() { m_buf.Close(); }
    HRESULT GetStreamError() const { return m_buf.GetStreamError(); }

protected:
    bool BytesLeft(unsigned long long& left) override;

private:
    StorageInStreamBuf m_buf;
};
