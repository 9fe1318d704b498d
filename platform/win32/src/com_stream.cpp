// The one IStream implementation of the stand-in: a position over a shared backend, with the call log and the
// scripted failures of the test API.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <cstring>
#include <mutex>

#include "stream_backend.h"

namespace {

using Win32Test::StreamCall;
using Win32Test::StreamOp;

// Sizes the call counters and the name table, so Clone has to remain the last StreamOp.
constexpr int kOpCount = int(StreamOp::Clone) + 1;

// A scripted outcome for one operation. It applies from its `fromCall`-th call after being set and
// stays in force until ClearScripts or until a later script for that operation takes over.
struct Script {
    StreamOp op;
    unsigned fromCall; // counted from 1 after the script was set
    // The operation's call count when the script was set; subtracting it makes `fromCall`
    // relative.
    unsigned callsBefore;
    // A short script still transfers up to `maxBytes` and then gives `hr`; any other script gives
    // `hr` without touching the backend.
    bool isShort;
    ULONG maxBytes;
    HRESULT hr;
};

// A call first checks its pointers, then asks Scripted() for an outcome, then goes to the backend,
// and is logged at the end whatever happened. Clones share the backend but keep their own
// position, log, scripts and counts. `mutex_` guards those last three.
class Stream final : public Win32Test::TestStream {
public:
    Stream(std::shared_ptr<Win32Impl::StreamBackend> backend, bool logged)
        : backend_(std::move(backend)), logged_(logged) {}

    // Borrowed: the pointer is valid only while a stream or another owner keeps the backend alive.
    Win32Impl::StreamBackend* Backend() const { return backend_.get(); }

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ISequentialStream || riid == IID_IStream) {
            *ppv = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return InterlockedIncrement(&refs_); }
    ULONG Release() override {
        // The count is kept in a local because the members are gone after `delete this`.
        LONG n = InterlockedDecrement(&refs_);
        if (n == 0)
            delete this;
        return ULONG(n);
    }

    // ISequentialStream
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        ULONG done = 0;
        HRESULT hr = S_OK;
        // Tested before Scripted(), so a call with a null buffer is logged but does not count
        // towards a script.
        if (!pv) {
            hr = STG_E_INVALIDPOINTER;
        } else if (auto s = Scripted(StreamOp::Read); s && !s->isShort) {
            hr = s->hr;
        } else {
            // With cb = 100 and a short script of 10 bytes, at most 10 bytes are read, the
            // position moves by what was read, and the script's result is returned.
            ULONG want = s ? std::min(cb, s->maxBytes) : cb;
            hr = backend_->ReadAt(position_, pv, want, done);
            position_ += done;
            // A real backend failure takes precedence over the scripted result.
            if (s && SUCCEEDED(hr))
                hr = s->hr;
        }
        if (pcbRead)
            *pcbRead = done;
        // Logs the size the caller asked for, not the one a script cut it down to.
        Log(StreamOp::Read, cb, 0, hr, done);
        return hr;
    }

    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
        ULONG done = 0;
        HRESULT hr = S_OK;
        // Unlike Read, a null buffer is accepted when there is nothing to write.
        if (!pv && cb) {
            hr = STG_E_INVALIDPOINTER;
        } else if (auto s = Scripted(StreamOp::Write); s && !s->isShort) {
            hr = s->hr;
        } else {
            ULONG want = s ? std::min(cb, s->maxBytes) : cb;
            hr = backend_->WriteAt(position_, pv, want, done);
            position_ += done;
            if (s && SUCCEEDED(hr))
                hr = s->hr;
        }
        if (pcbWritten)
            *pcbWritten = done;
        Log(StreamOp::Write, cb, 0, hr, done);
        return hr;
    }

    // IStream
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
        HRESULT hr = S_OK;
        // A short script has no bytes to limit here, so either kind replaces the seek and leaves
        // the position alone.
        if (auto s = Scripted(StreamOp::Seek)) {
            hr = s->hr;
        } else {
            // -1 marks an unknown origin and is refused below. Seeking past the end is allowed, as
            // only the start is checked.
            LONGLONG base = origin == STREAM_SEEK_SET   ? 0
                            : origin == STREAM_SEEK_CUR ? LONGLONG(position_)
                            : origin == STREAM_SEEK_END ? LONGLONG(backend_->Size())
                                                        : -1;
            if (base < 0)
                hr = STG_E_INVALIDFUNCTION;
            else if (base + move.QuadPart < 0)
                hr = STG_E_INVALIDFUNCTION; // before the start
            else
                position_ = ULONGLONG(base + move.QuadPart);
        }
        // A script with a success code also lands here and reports the unchanged position.
        if (newPosition && SUCCEEDED(hr))
            newPosition->QuadPart = position_;
        // The signed move is stored in an unsigned field; StreamCall::Text casts it back, so -5
        // prints as -5.
        Log(StreamOp::Seek, ULONGLONG(move.QuadPart), origin, hr, position_);
        return hr;
    }

    HRESULT SetSize(ULARGE_INTEGER size) override {
        HRESULT hr;
        // The script outranks the backend's own refusal. The position is not adjusted when the
        // size changes.
        if (auto s = Scripted(StreamOp::SetSize))
            hr = s->hr;
        else if (backend_->RefusesResize())
            hr = STG_E_ACCESSDENIED;
        else
            hr = backend_->SetSize(size.QuadPart);
        Log(StreamOp::SetSize, size.QuadPart, 0, hr, 0);
        return hr;
    }

    HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override {
        ULONGLONG read = 0, written = 0;
        HRESULT hr = S_OK;
        if (!target) {
            hr = STG_E_INVALIDPOINTER;
        } else if (auto s = Scripted(StreamOp::CopyTo)) {
            hr = s->hr;
        } else {
            BYTE buffer[4096];
            // Copies in blocks: cb = 5000 takes 4096 and then 904 bytes. A cb beyond the end is
            // fine, since a read of 0 bytes ends the loop.
            while (read < cb.QuadPart) {
                ULONG chunk = ULONG(std::min<ULONGLONG>(sizeof buffer, cb.QuadPart - read)), got = 0, put = 0;
                hr = backend_->ReadAt(position_, buffer, chunk, got);
                if (FAILED(hr) || got == 0)
                    break;
                // Counted before the write, so after a failed or short write `read` can exceed
                // `written`.
                position_ += got;
                read += got;
                // Goes through the target's public Write, so a target of this class applies its
                // own scripts and logs the call. The reads go straight to the backend and are not
                // counted as Read calls.
                hr = target->Write(buffer, got, &put);
                written += put;
                // A short write ends the copy even when its result is a success code.
                if (FAILED(hr) || put < got)
                    break;
            }
            // Other success codes, such as one from the target's Write, are folded into S_OK.
            if (SUCCEEDED(hr))
                hr = S_OK;
        }
        if (pcbRead)
            pcbRead->QuadPart = read;
        if (pcbWritten)
            pcbWritten->QuadPart = written;
        Log(StreamOp::CopyTo, cb.QuadPart, 0, hr, written);
        return hr;
    }

    HRESULT Commit(DWORD flags) override { return Simple(StreamOp::Commit, flags, S_OK); }
    HRESULT Revert() override { return Simple(StreamOp::Revert, 0, S_OK); }
    HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER, DWORD) override {
        // Region locking is answered as unsupported unless a script says otherwise.
        return Simple(StreamOp::LockRegion, offset.QuadPart, STG_E_INVALIDFUNCTION);
    }
    HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER, DWORD) override {
        return Simple(StreamOp::UnlockRegion, offset.QuadPart, STG_E_INVALIDFUNCTION);
    }

    HRESULT Stat(STATSTG* stat, DWORD flag) override {
        HRESULT hr = S_OK;
        if (!stat) {
            hr = STG_E_INVALIDPOINTER;
        } else if (auto s = Scripted(StreamOp::Stat)) {
            hr = s->hr;
        } else {
            // Leaves pwcsName null when the name is not wanted or is empty.
            std::memset(stat, 0, sizeof *stat);
            stat->type = STGTY_STREAM;
            stat->cbSize.QuadPart = backend_->Size();
            stat->grfMode = backend_->Mode();
            std::wstring name = backend_->Name();
            if (!(flag & STATFLAG_NONAME) && !name.empty()) {
                // Ownership passes to the caller, who frees the name with CoTaskMemFree. The extra
                // character is the terminator.
                stat->pwcsName = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
                if (!stat->pwcsName)
                    hr = STG_E_INSUFFICIENTMEMORY;
                else
                    std::memcpy(stat->pwcsName, name.c_str(), (name.size() + 1) * sizeof(OLECHAR));
            }
        }
        Log(StreamOp::Stat, flag, 0, hr, 0);
        return hr;
    }

    HRESULT Clone(IStream** clone) override {
        HRESULT hr = S_OK;
        if (!clone) {
            hr = STG_E_INVALIDPOINTER;
        } else if (auto s = Scripted(StreamOp::Clone)) {
            hr = s->hr;
            *clone = nullptr;
        } else {
            // Starts with one reference, which belongs to the caller, and inherits only the
            // backend, the logging choice and the current position.
            auto* copy = new Stream(backend_, logged_);
            copy->position_ = position_;
            *clone = copy;
        }
        Log(StreamOp::Clone, 0, 0, hr, 0);
        return hr;
    }

    // TestStream
    std::vector<StreamCall> Calls() const override {
        // Returns a copy, so the caller can go through it while further calls are logged.
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void ClearCalls() override {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }
    void FailFrom(StreamOp op, unsigned nth, HRESULT hr) override { AddScript(op, nth, false, 0, hr); }
    void ShortFrom(StreamOp op, unsigned nth, ULONG maxBytes, HRESULT hr) override {
        AddScript(op, nth, true, maxBytes, hr);
    }
    void ClearScripts() override {
        // The call counts stay as they are; new scripts take their baseline from them.
        std::lock_guard lock(mutex_);
        scripts_.clear();
    }
    std::vector<BYTE> Contents() const override { return backend_->Contents(); }
    ULONGLONG Position() const override { return position_; }
    ULONG RefCount() const override { return ULONG(refs_); }

private:
    // Private, so a stream can only be ended through Release.
    ~Stream() = default;

    void AddScript(StreamOp op, unsigned nth, bool isShort, ULONG maxBytes, HRESULT hr) {
        std::lock_guard lock(mutex_);
        // An `nth` of 0 is taken as 1. After three reads, a script with nth = 2 stores a baseline
        // of 3: the fourth read gives 4 - 3 = 1 and passes, the fifth gives 2 and is caught, as
        // are those after it.
        scripts_.push_back({op, nth ? nth : 1, counts_[int(op)], isShort, maxBytes, hr});
    }

    // Counts the call and gives the script in force for it, the latest set first.
    std::optional<Script> Scripted(StreamOp op) {
        std::lock_guard lock(mutex_);
        // Counted even with no script set, so that later baselines are right.
        unsigned call = ++counts_[int(op)];
        for (auto it = scripts_.rbegin(); it != scripts_.rend(); ++it)
            if (it->op == op && call - it->callsBefore >= it->fromCall)
                return *it;
        return std::nullopt;
    }

    // For operations that do nothing on the backend: the result is the script's, or else `normal`.
    HRESULT Simple(StreamOp op, ULONGLONG arg, HRESULT normal) {
        auto s = Scripted(op);
        HRESULT hr = s ? s->hr : normal;
        Log(op, arg, 0, hr, 0);
        return hr;
    }

    void Log(StreamOp op, ULONGLONG arg1, ULONGLONG arg2, HRESULT hr, ULONGLONG transferred) {
        if (!logged_)
            return;
        std::lock_guard lock(mutex_);
        calls_.push_back({op, arg1, arg2, hr, transferred});
    }

    std::shared_ptr<Win32Impl::StreamBackend> backend_;
    bool logged_;
    // The creator holds the first reference, so MakeStream and Clone need no AddRef.
    LONG refs_ = 1;
    ULONGLONG position_ = 0;
    mutable std::mutex mutex_;
    std::vector<StreamCall> calls_;
    std::vector<Script> scripts_;
    unsigned counts_[kOpCount] = {};
};

} // namespace

namespace Win32Impl {

Win32Test::TestStream* MakeStream(std::shared_ptr<StreamBackend> backend, bool logged) {
    return new Stream(std::move(backend), logged);
}

StreamBackend* BackendOf(IStream* stream) {
    // Gives null for a null stream or another IStream implementation, and the caller gets nullptr.
    auto* ours = dynamic_cast<Stream*>(stream);
    return ours ? ours->Backend() : nullptr;
}

} // namespace Win32Impl

namespace Win32Test {

const char* StreamOpName(StreamOp op) {
    // Indexed by the enum value, so the order must follow StreamOp.
    static const char* const names[kOpCount] = {"Read",   "Write",      "Seek",         "SetSize", "CopyTo", "Commit",
                                                "Revert", "LockRegion", "UnlockRegion", "Stat",    "Clone"};
    return names[int(op)];
}

std::string StreamCall::Text() const {
    char buffer[160];
    switch (op) {
    case StreamOp::Read:
    case StreamOp::Write:
        std::snprintf(buffer, sizeof buffer, "%s(cb=%llu) -> 0x%08X done=%llu", StreamOpName(op),
                      (unsigned long long)arg1, unsigned(result), (unsigned long long)transferred);
        break;
    case StreamOp::Seek:
        // For Seek the `transferred` field carries the resulting position, not a byte count.
        std::snprintf(buffer, sizeof buffer, "Seek(move=%lld, origin=%llu) -> 0x%08X position=%llu", (long long)arg1,
                      (unsigned long long)arg2, unsigned(result), (unsigned long long)transferred);
        break;
    default:
        // Only the first argument is shown here; the transferred count of CopyTo is left out.
        std::snprintf(buffer, sizeof buffer, "%s(%llu) -> 0x%08X", StreamOpName(op), (unsigned long long)arg1,
                      unsigned(result));
        break;
    }
    return buffer;
}

} // namespace Win32Test
