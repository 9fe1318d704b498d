// The streams of the stand-in: one COM stream class (position, call log, scripted failures) over a backend that
// holds the bytes (a global memory block, a byte vector or a file). Clones share the backend.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "objbase.h"
#include "win32_test_kernel.h"

namespace Win32Impl {

class StreamBackend {
public:
    virtual ~StreamBackend() = default;
    virtual HRESULT ReadAt(ULONGLONG position, void* buffer, ULONG count, ULONG& done) = 0;
    virtual HRESULT WriteAt(ULONGLONG position, const void* buffer, ULONG count, ULONG& done) = 0;
    virtual ULONGLONG Size() const = 0;
    virtual HRESULT SetSize(ULONGLONG size) = 0;
    // The access mode reported by Stat (and enforced by ReadAt/WriteAt).
    virtual DWORD Mode() const = 0;
    // Whether SetSize is refused. A mode of STGM_READ (0) is also what a stream that was opened with no mode
    // reports, so a backend may report it and still take writes.
    virtual bool RefusesResize() const { return (Mode() & STGM_ACCESS_MASK) == STGM_READ; }
    // The name reported by Stat without STATFLAG_NONAME; empty for none.
    virtual std::wstring Name() const { return {}; }
    virtual std::vector<BYTE> Contents() const = 0;
    // The global memory block, for GetHGlobalFromStream; nullptr for other backends.
    virtual HGLOBAL Global() const { return nullptr; }
};

// A new stream with one reference. `logged` keeps the call log (test streams); scripts work either way.
Win32Test::TestStream* MakeStream(std::shared_ptr<StreamBackend> backend, bool logged);
// The backend of one of our streams, or nullptr for a foreign IStream.
StreamBackend* BackendOf(IStream* stream);

} // namespace Win32Impl
