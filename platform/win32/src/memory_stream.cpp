// Streams over memory: CreateStreamOnHGlobal's over a global memory block, and the test API's over a byte
// vector with a chosen access mode.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "stream_backend.h"

namespace {

// Backs COM streams with memory, either a global block or a byte vector, behind one StreamBackend
// interface. The creating functions put a backend in a shared_ptr and hand it to MakeStream;
// GetHGlobalFromStream goes the other way and asks a stream's backend for its block. Backends keep
// no seek position: a read or write gets its offset from the caller and reports the bytes moved
// through done. Each backend holds its own mutex for a whole read, write or resize, so that size
// and data change together. The access check, which turns away reads in write-only mode and writes
// in read-only mode, applies to the vector alone.
HRESULT CheckAccess(DWORD mode, bool write) {
    DWORD access = mode & STGM_ACCESS_MASK;
    if (write ? access == STGM_READ : access == STGM_WRITE)
        return STG_E_ACCESSDENIED;
    return S_OK;
}

// The stream's size is its own (the block may be larger, as on Windows after SetSize shrinks it).
class GlobalBackend final : public Win32Impl::StreamBackend {
public:
    GlobalBackend(HGLOBAL block, bool deleteOnRelease)
        : block_(block), deleteOnRelease_(deleteOnRelease), size_(GlobalSize(block)) {}
    // Frees block_ rather than the handle first passed in, because Resize may have replaced it.
    ~GlobalBackend() override {
        if (deleteOnRelease_)
            GlobalFree(block_);
    }

    HRESULT ReadAt(ULONGLONG position, void* buffer, ULONG count, ULONG& done) override {
        std::lock_guard lock(mutex_);
        // With size 10, a read of 5 at position 8 gives 2 bytes, and one at 10 or beyond gives 0
        // with S_OK. The end test comes first because size_ - position is unsigned and would wrap.
        done = position >= size_ ? 0 : ULONG(std::min<ULONGLONG>(count, size_ - position));
        if (done) {
            auto* data = static_cast<BYTE*>(GlobalLock(block_));
            std::memcpy(buffer, data + position, done);
            GlobalUnlock(block_);
        }
        return S_OK;
    }

    HRESULT WriteAt(ULONGLONG position, const void* buffer, ULONG count, ULONG& done) override {
        std::lock_guard lock(mutex_);
        done = 0;
        // A write of nothing returns before the size check, so it never extends the stream, even
        // from a position past the end.
        if (count == 0)
            return S_OK;
        // Resize may move the block, so the lock is taken only afterwards. Writing 2 bytes at 10
        // into a stream of 4 resizes it to 12, and bytes 4 to 9 read as zero.
        if (position + count > size_) {
            HRESULT hr = Resize(position + count, true);
            if (FAILED(hr))
                return hr;
        }
        auto* data = static_cast<BYTE*>(GlobalLock(block_));
        std::memcpy(data + position, buffer, count);
        GlobalUnlock(block_);
        done = count;
        return S_OK;
    }

    ULONGLONG Size() const override {
        std::lock_guard lock(mutex_);
        return size_;
    }

    HRESULT SetSize(ULONGLONG size) override {
        std::lock_guard lock(mutex_);
        return Resize(size);
    }

    // Opened with no access mode: Stat reports 0 although the stream reads and writes, as ole32's does.
    DWORD Mode() const override { return 0; }
    bool RefusesResize() const override { return false; }

    std::vector<BYTE> Contents() const override {
        std::lock_guard lock(mutex_);
        // Copies size_ bytes, not GlobalSize, so spare room in the block does not show.
        std::vector<BYTE> bytes(size_);
        if (size_) {
            auto* data = static_cast<BYTE*>(GlobalLock(block_));
            std::memcpy(bytes.data(), data, size_);
            GlobalUnlock(block_);
        }
        return bytes;
    }

    HGLOBAL Global() const override { return block_; }

private:
    // A write past the end grows the block by at least half again, so that a stream written a little at a time
    // costs time in proportion to its size.
    HRESULT Resize(ULONGLONG size, bool forWrite = false) {
        // Runs with mutex_ already held by the caller; the mutex is not recursive, so locking it
        // here would deadlock.
        if (size > 0xFFFFFFFFull)
            return STG_E_MEDIUMFULL;
        const ULONGLONG have = GlobalSize(block_);
        if (size > have) {
            // In a block of 100, a write needing 101 bytes reserves 150 and one needing 400
            // reserves 400; SetSize asks for exactly its size.
            const ULONGLONG room =
                forWrite ? std::min<ULONGLONG>(std::max(size, have + have / 2), 0xFFFFFFFFull) : size;
            HGLOBAL grown = GlobalReAlloc(block_, SIZE_T(room), GMEM_MOVEABLE);
            // A failed GlobalReAlloc leaves the old block valid, so block_ and size_ stay as they
            // were.
            if (!grown)
                return E_OUTOFMEMORY;
            block_ = grown;
        }
        // Spare room can hold stale bytes. Shrinking from 10 to 4 and then growing to 8 needs no
        // new memory, so bytes 4 to 7 must be cleared here.
        if (size > size_) {
            auto* data = static_cast<BYTE*>(GlobalLock(block_));
            std::memset(data + size_, 0, size - size_);
            GlobalUnlock(block_);
        }
        size_ = size;
        return S_OK;
    }

    mutable std::mutex mutex_;
    HGLOBAL block_;
    bool deleteOnRelease_;
    ULONGLONG size_;
};

class VectorBackend final : public Win32Impl::StreamBackend {
public:
    VectorBackend(std::vector<BYTE> bytes, DWORD mode) : bytes_(std::move(bytes)), mode_(mode) {}

    HRESULT ReadAt(ULONGLONG position, void* buffer, ULONG count, ULONG& done) override {
        std::lock_guard lock(mutex_);
        // Cleared before the access check, so a refused read reports no bytes.
        done = 0;
        if (HRESULT hr = CheckAccess(mode_, false); FAILED(hr))
            return hr;
        done = position >= bytes_.size() ? 0 : ULONG(std::min<ULONGLONG>(count, bytes_.size() - position));
        if (done)
            std::memcpy(buffer, bytes_.data() + position, done);
        return S_OK;
    }

    HRESULT WriteAt(ULONGLONG position, const void* buffer, ULONG count, ULONG& done) override {
        std::lock_guard lock(mutex_);
        done = 0;
        if (HRESULT hr = CheckAccess(mode_, true); FAILED(hr))
            return hr;
        if (count == 0)
            return S_OK;
        // Growing the vector fills the new bytes with zero, so a gap before position reads as
        // zeros.
        if (position + count > bytes_.size())
            bytes_.resize(size_t(position + count));
        std::memcpy(bytes_.data() + position, buffer, count);
        done = count;
        return S_OK;
    }

    ULONGLONG Size() const override {
        std::lock_guard lock(mutex_);
        return bytes_.size();
    }

    HRESULT SetSize(ULONGLONG size) override {
        std::lock_guard lock(mutex_);
        bytes_.resize(size_t(size));
        return S_OK;
    }

    DWORD Mode() const override { return mode_; }

    // Ignores the access mode, so the bytes of a write-only stream can be inspected too.
    std::vector<BYTE> Contents() const override {
        std::lock_guard lock(mutex_);
        return bytes_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<BYTE> bytes_;
    DWORD mode_;
};

} // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, LPSTREAM* stream) {
    if (!stream)
        return E_INVALIDARG;
    *stream = nullptr;
    // Without a block the stream starts empty on a new one. If deleteOnRelease is FALSE, the
    // caller gets that block through GetHGlobalFromStream and has to free it.
    if (!block) {
        block = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (!block)
            return E_OUTOFMEMORY;
    } else {
        // GlobalSize returns 0 both for an empty block and for a bad handle, and only the last
        // error tells them apart. It is cleared first so that an old ERROR_INVALID_HANDLE does not
        // reject a valid empty block.
        SetLastError(NO_ERROR);
        if (GlobalSize(block) == 0 && GetLastError() == ERROR_INVALID_HANDLE)
            return E_INVALIDARG;
    }
    *stream = Win32Impl::MakeStream(std::make_shared<GlobalBackend>(block, deleteOnRelease != FALSE), false);
    return S_OK;
}

// Gives the block as it is now, without passing on ownership. A later write that grows the stream
// may replace the handle, so it should be fetched again afterwards.
HRESULT GetHGlobalFromStream(LPSTREAM stream, HGLOBAL* block) {
    if (!block)
        return E_INVALIDARG;
    *block = nullptr;
    Win32Impl::StreamBackend* backend = stream ? Win32Impl::BackendOf(stream) : nullptr;
    if (!backend || !backend->Global())
        return E_INVALIDARG;
    *block = backend->Global();
    return S_OK;
}

namespace Win32Test {

TestStream* CreateMemoryTestStream(const std::vector<BYTE>& initial, DWORD grfMode) {
    return Win32Impl::MakeStream(std::make_shared<VectorBackend>(initial, grfMode), true);
}

} // namespace Win32Test
