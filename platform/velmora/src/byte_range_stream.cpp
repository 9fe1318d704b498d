#include "byte_range_stream.h"

#include <cstring>

#include "host_com.h"

namespace Velmora {
namespace {

class ByteRangeStream final : public IStream, public HostRefCount {
public:
    ByteRangeStream(const char* data, size_t size) : data_(data), size_(size) {}
    VELMORA_COM_IMPL(ByteRangeStream, IStream, ISequentialStream)

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        const size_t left = position_ < size_ ? size_ - position_ : 0;
        const ULONG n = ULONG(cb < left ? cb : left);
        if (n)
            std::memcpy(pv, data_ + position_, n);
        position_ += n;
        if (pcbRead)
            *pcbRead = n;
        return S_OK;
    }
    HRESULT Write(const void*, ULONG, ULONG* pcbWritten) override {
        if (pcbWritten)
            *pcbWritten = 0;
        return STG_E_ACCESSDENIED;
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
        long long base = 0;
        if (origin == STREAM_SEEK_CUR)
            base = (long long)position_;
        else if (origin == STREAM_SEEK_END)
            base = (long long)size_;
        else if (origin != STREAM_SEEK_SET)
            return STG_E_INVALIDFUNCTION;
        const long long to = base + move.QuadPart;
        if (to < 0)
            return STG_E_INVALIDFUNCTION;
        position_ = size_t(to);
        if (newPosition)
            newPosition->QuadPart = position_;
        return S_OK;
    }
    HRESULT SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override {
        if (!target)
            return STG_E_INVALIDPOINTER;
        const size_t left = position_ < size_ ? size_ - position_ : 0;
        size_t n = cb.QuadPart < left ? size_t(cb.QuadPart) : left;
        size_t written = 0;
        HRESULT hr = S_OK;
        while (written < n && SUCCEEDED(hr)) {
            const ULONG step = ULONG(n - written < 0x40000000 ? n - written : 0x40000000);
            ULONG done = 0;
            hr = target->Write(data_ + position_ + written, step, &done);
            written += done;
            if (done < step)
                break;
        }
        position_ += n;
        if (pcbRead)
            pcbRead->QuadPart = n;
        if (pcbWritten)
            pcbWritten->QuadPart = written;
        return hr;
    }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(STATSTG* stat, DWORD) override {
        if (!stat)
            return STG_E_INVALIDPOINTER;
        *stat = STATSTG{};
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = size_;
        stat->grfMode = STGM_READ;
        return S_OK;
    }
    HRESULT Clone(IStream** out) override {
        if (!out)
            return STG_E_INVALIDPOINTER;
        auto* copy = new ByteRangeStream(data_, size_);
        copy->position_ = position_;
        *out = copy;
        return S_OK;
    }

private:
    const char* data_;
    size_t size_;
    size_t position_ = 0;
};

} // namespace

IStream* CreateByteRangeStream(const void* data, size_t size) {
    return new ByteRangeStream(static_cast<const char*>(data), size);
}

} // namespace Velmora
