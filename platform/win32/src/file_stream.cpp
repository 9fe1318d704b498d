// A stream over a file of this machine, for the test API (and whatever needs a file-backed IStream).
// Our headers first: <fcntl.h> defines a LOCK_WRITE macro that would clash with the LOCKTYPE enumerator.
#include "stream_backend.h"
#include "wide_utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace {

// The fallback tells whether a read or a write failed, for error numbers that have no storage code
// of their own here.
HRESULT FromErrno(int error, HRESULT fallback) {
    switch (error) {
    case ENOSPC:
    case EFBIG:
        return STG_E_MEDIUMFULL;
    case EACCES:
    case EPERM:
    case EBADF:
        return STG_E_ACCESSDENIED;
    default:
        return fallback;
    }
}

// Owns the descriptor from construction to destruction. Positions come in with each call, so the
// object keeps no current offset, and the mutex keeps one transfer from mixing with another or
// with a change of size.
class FileBackend final : public Win32Impl::StreamBackend {
public:
    FileBackend(int fd, std::wstring name, DWORD mode) : fd_(fd), name_(std::move(name)), mode_(mode) {}
    ~FileBackend() override { close(fd_); }

    // pread takes its offset as an argument and leaves the descriptor's own position alone. After
    // an error, done still holds the bytes read before it.
    HRESULT ReadAt(ULONGLONG position, void* buffer, ULONG count, ULONG& done) override {
        std::lock_guard lock(mutex_);
        done = 0;
        // The descriptor can be read even in write mode, so the system would not refuse this. The
        // check on the mode has to.
        if ((mode_ & STGM_ACCESS_MASK) == STGM_WRITE)
            return STG_E_ACCESSDENIED;
        while (done < count) {
            ssize_t n = pread(fd_, static_cast<char*>(buffer) + done, count - done, off_t(position + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return FromErrno(errno, STG_E_READFAULT);
            if (n == 0)
                break; // the end of the file: a short read
            done += ULONG(n);
        }
        return S_OK;
    }

    // Mirrors ReadAt, with the access check for read mode. Writing past the end makes the file
    // longer, and the gap reads as zeros.
    HRESULT WriteAt(ULONGLONG position, const void* buffer, ULONG count, ULONG& done) override {
        std::lock_guard lock(mutex_);
        done = 0;
        if ((mode_ & STGM_ACCESS_MASK) == STGM_READ)
            return STG_E_ACCESSDENIED;
        while (done < count) {
            ssize_t n = pwrite(fd_, static_cast<const char*>(buffer) + done, count - done, off_t(position + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return FromErrno(errno, STG_E_WRITEFAULT);
            done += ULONG(n);
        }
        return S_OK;
    }

    // Asked of the file each time, so changes made by others show up. A failed query looks like an
    // empty file.
    ULONGLONG Size() const override {
        std::lock_guard lock(mutex_);
        struct stat st {};
        return fstat(fd_, &st) == 0 ? ULONGLONG(st.st_size) : 0;
    }

    // Works both ways: a smaller size cuts the tail off, and a larger one adds zeros.
    HRESULT SetSize(ULONGLONG size) override {
        std::lock_guard lock(mutex_);
        return ftruncate(fd_, off_t(size)) == 0 ? S_OK : FromErrno(errno, STG_E_WRITEFAULT);
    }

    DWORD Mode() const override { return mode_; }
    std::wstring Name() const override { return name_; }

    // Takes a snapshot from offset 0 whatever the mode, without going through ReadAt and its
    // access check.
    std::vector<BYTE> Contents() const override {
        std::lock_guard lock(mutex_);
        std::vector<BYTE> bytes;
        struct stat st {};
        if (fstat(fd_, &st) != 0)
            return bytes;
        bytes.resize(size_t(st.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            ssize_t n = pread(fd_, bytes.data() + got, bytes.size() - got, off_t(got));
            if (n <= 0)
                break;
            got += size_t(n);
        }
        // If the file shrank after fstat or a read failed, the vector is cut to the bytes really
        // read, so it does not end in made-up zeros.
        bytes.resize(got);
        return bytes;
    }

private:
    // Mutable because the const methods Size and Contents lock it too.
    mutable std::mutex mutex_;
    int fd_;
    std::wstring name_;
    DWORD mode_;
};

} // namespace

namespace Win32Test {

// Gives null for a null path or when open() fails, for example for a missing file without
// STGM_CREATE.
TestStream* CreateFileTestStream(const wchar_t* path, DWORD grfMode) {
    if (!path)
        return nullptr;
    DWORD access = grfMode & STGM_ACCESS_MASK;
    // The file is opened for reading too, so that Contents() can show it whatever the mode.
    int flags = (access == STGM_READ ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    if (grfMode & STGM_CREATE)
        flags |= O_CREAT | O_TRUNC;
    int fd = open(Win32Impl::FileSystemPath(path).c_str(), flags, 0644);
    if (fd < 0)
        return nullptr;
    std::wstring name = path;
    // Both separators count, so "dir\a.txt" and "dir/a.txt" are each named "a.txt".
    auto slash = name.find_last_of(L"/\\");
    if (slash != std::wstring::npos)
        name = name.substr(slash + 1);
    // From here the backend owns the descriptor and closes it when its last shared pointer goes.
    return Win32Impl::MakeStream(std::make_shared<FileBackend>(fd, name, grfMode), true);
}

} // namespace Win32Test
