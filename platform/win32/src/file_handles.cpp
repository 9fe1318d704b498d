// kernel32's file handles: CreateFileW, ReadFile, WriteFile, FlushFileBuffers, CloseHandle, and MoveFileExW.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "errno_errors.h"
#include "replace_file_bytes.h"
#include "wide_utf8.h"
#include "winbase.h"

namespace {

// The mutex guards both the map and next. Handle values are invented numbers, not descriptors and
// not pointers to follow: the first is 0x4000, the next 0x4004. Closing a file does not move next
// back, so a stale handle is not found again under a newer file.
struct FileTable {
    std::mutex mutex;
    std::map<HANDLE, int> files; // handle -> descriptor
    uintptr_t next = 0x4000;
};

// A function-local static is built on first use, and the language makes that thread-safe, so the
// table is ready even for a caller that runs during static initialisation.
FileTable& Files() {
    static FileTable table;
    return table;
}

// Gives -1 for an unknown or closed handle, which the callers turn into ERROR_INVALID_HANDLE. The
// lock covers just the lookup, so a caller must not close a handle while another call still works
// with its descriptor.
int Descriptor(HANDLE handle) {
    FileTable& t = Files();
    std::lock_guard lock(t.mutex);
    auto it = t.files.find(handle);
    return it == t.files.end() ? -1 : it->second;
}

// The folder part of a path, "." for a bare name.
std::string FolderOf(const std::string& path) {
    // "a/b.txt" gives "a", and "/b.txt" gives "/" rather than an empty string, which could not be
    // opened as a folder.
    const std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

DWORD CreationError(int error, const std::string& path) { return Win32Impl::ErrorFromErrnoForPath(error, path); }

} // namespace

// Turns access and disposition into open() flags and files the descriptor under a new handle. The
// share mode, security attributes, attribute flags and template handle are unnamed and have no
// effect. Failure gives INVALID_HANDLE_VALUE, not null, with the reason in the last error.
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD, HANDLE) {
    if (!name || !*name) {
        SetLastError(name ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    int flags = 0;
    const bool reads = access & GENERIC_READ, writes = access & GENERIC_WRITE;
    // With neither generic right asked for, the file is opened read-only, since open() needs some
    // access mode.
    flags = reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    switch (disposition) {
    case CREATE_NEW:
        // O_EXCL makes open() fail with EEXIST when the name is taken, and that becomes
        // ERROR_FILE_EXISTS. ReplaceFileBytes relies on exactly this code to try another name.
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        // Truncating changes the file, and POSIX leaves O_TRUNC together with O_RDONLY undefined,
        // so write access is required here.
        if (!writes) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        flags |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string path = Win32Impl::FileSystemPath(name);
    struct stat st {};
    // This must be asked before open(), which may create the file. The answer also decides between
    // ERROR_ALREADY_EXISTS and ERROR_SUCCESS at the end.
    const bool existed = stat(path.c_str(), &st) == 0;
    // A read-only open() of a folder would succeed on this platform, so folders are refused
    // beforehand.
    if (existed && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // O_CLOEXEC keeps the descriptor out of programs started later. The process umask narrows the
    // 0666 permissions.
    const int fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        SetLastError(CreationError(errno, path));
        return INVALID_HANDLE_VALUE;
    }
    FileTable& t = Files();
    HANDLE handle;
    {
        std::lock_guard lock(t.mutex);
        handle = reinterpret_cast<HANDLE>(t.next);
        t.next += 4;
        t.files[handle] = fd;
    }
    // As Windows reports it: the file was there before an "always" disposition opened it.
    SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                         : ERROR_SUCCESS);
    return handle;
}

// write() may take fewer bytes than asked, so the loop goes on from done until count is reached.
// On a failure midway, *written tells how many bytes did go out.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED overlapped) {
    if (written)
        *written = 0;
    const int fd = Descriptor(file);
    if (fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Overlapped writes are refused and the count pointer is required. A null buffer is accepted
    // just for a count of zero.
    if (overlapped || (!buffer && count) || !written) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD done = 0;
    while (done < count) {
        const ssize_t n = write(fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *written = done;
            SetLastError(Win32Impl::ErrorFromErrno(errno));
            return FALSE;
        }
        // No progress without an error is reported as a full disk, since going round again could
        // loop forever.
        if (n == 0) {
            *written = done;
            SetLastError(ERROR_DISK_FULL);
            return FALSE;
        }
        done += DWORD(n);
    }
    *written = done;
    return TRUE;
}

// Works like WriteFile, except that reaching the end of the file is a success: asking 100 bytes of
// a 30-byte file gives TRUE with *read at 30, and the next call gives TRUE with 0.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED overlapped) {
    if (read)
        *read = 0;
    const int fd = Descriptor(file);
    if (fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (overlapped || (!buffer && count) || !read) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD done = 0;
    while (done < count) {
        // The :: is needed because the parameter named read hides the system function.
        const ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *read = done;
            SetLastError(Win32Impl::ErrorFromErrno(errno));
            return FALSE;
        }
        if (n == 0)
            break; // the end of the file: a short read that succeeds
        done += DWORD(n);
    }
    *read = done;
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
    const int fd = Descriptor(file);
    if (fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // EINVAL and EROFS mean that this kind of file cannot be synced, so they count as success.
    // Other errors are reported.
    if (fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        SetLastError(Win32Impl::ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

// The entry leaves the table under the lock before the descriptor is closed. Of two calls with the
// same handle, one gets the descriptor and the other ERROR_INVALID_HANDLE, so no descriptor is
// closed twice.
BOOL CloseHandle(HANDLE object) {
    int fd = -1;
    {
        FileTable& t = Files();
        std::lock_guard lock(t.mutex);
        auto it = t.files.find(object);
        if (it != t.files.end()) {
            fd = it->second;
            t.files.erase(it);
        }
    }
    if (fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // After EINTR, Linux has already released the descriptor. Closing it again could hit a file
    // that another thread has just opened under the same number.
    if (close(fd) != 0 && errno != EINTR) {
        SetLastError(Win32Impl::ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags) {
    if (!existing || !target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string from = Win32Impl::FileSystemPath(existing), to = Win32Impl::FileSystemPath(target);
    struct stat st {};
    // lstat looks at a symbolic link itself, as rename() does, so a link whose target is missing
    // can still be moved.
    if (lstat(from.c_str(), &st) != 0) {
        SetLastError(CreationError(errno, from));
        return FALSE;
    }
    struct stat old {};
    if (lstat(to.c_str(), &old) == 0) {
        // rename() replaces an existing file without asking, so the refusal has to come before it.
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        // Windows replaces files only, never a folder nor a read-only file (whoever asks).
        if (S_ISDIR(old.st_mode) || (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        // The source was found above, so ENOENT here points to the target's folder. Passing the
        // target path lets that become ERROR_PATH_NOT_FOUND.
        SetLastError(CreationError(errno, to));
        return FALSE;
    }
    // A rename is recorded in the folder, so the folder itself is synced. A failure here is
    // ignored because the move has already taken place.
    if (flags & MOVEFILE_WRITE_THROUGH) {
        const int folder = open(FolderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            fsync(folder);
            close(folder);
        }
    }
    return TRUE;
}

namespace Win32Impl {

// The order is create, write, flush, close, move. Flushing before the move puts the new bytes on
// disk before the target's name leads to them.
BOOL ReplaceFileBytes(const std::wstring& path, const void* bytes, size_t size) {
    // A new file beside the target, moved over it only when complete: a failed write keeps the old file.
    static unsigned counter = 0;
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    // A taken name leads to another try with the next counter, up to 100 times. Other errors end
    // the call at once. For "a.txt", process 12 and counter 0 the name is "a.txt.12-0.tmp".
    for (unsigned tries = 0; tries < 100 && file == INVALID_HANDLE_VALUE; ++tries) {
        temporary = path + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++) + L".tmp";
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return FALSE;
    }
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD written = 0;
    // Holds the first failure. Later steps run their own calls, which may overwrite the last
    // error.
    DWORD error = ERROR_SUCCESS;
    if (!WriteFile(file, bytes, DWORD(size), &written, nullptr) || written != size || !FlushFileBuffers(file))
        error = GetLastError();
    // The handle is closed even after a failed write. Its own error counts just when nothing
    // failed earlier.
    if (!CloseHandle(file) && error == ERROR_SUCCESS)
        error = GetLastError();
    if (error == ERROR_SUCCESS &&
        !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error == ERROR_SUCCESS)
        return TRUE;
    // The last error is set after the delete, so the caller learns why the replacement failed,
    // whatever the delete reports.
    DeleteFileW(temporary.c_str());
    SetLastError(error);
    return FALSE;
}

} // namespace Win32Impl
