// Arithmetic, process and thread facts, the working set, memory status and file functions of kernel32.
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <optional>
#include <vector>

#include "errno_errors.h"
#include "kernel_reset.h"
#include "wide_utf8.h"
#include "win32_test_kernel.h"
#include "winbase.h"

namespace {

// Answers process, memory and file queries through Linux system calls, and does MulDiv's
// arithmetic by itself. One ProcessState, guarded by its mutex, holds the working-set requests
// made so far and the results that tests have asked for. SetProcessWorkingSetSize and
// GlobalMemoryStatusEx consult it, the Win32Test functions set or read it, and ResetProcessFacts
// returns it to its starting values. The file functions leave it alone: they convert the name to a
// path, ask the system and turn errno into the last error.
struct ProcessState {
    std::mutex mutex;
    std::vector<Win32Test::WorkingSetRequest> workingSet;
    bool failWorkingSet = false;
    bool failMemoryStatus = false;
    std::optional<ULONGLONG> availableVirtual;
};

ProcessState& State() {
    static ProcessState state;
    return state;
}

} // namespace

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    // The product of two 32-bit values always fits in 64 bits, so only the quotient needs a range
    // check.
    long long product = (long long)number * numerator;
    bool negative = (product < 0) != (denominator < 0);
    // Negated as unsigned, so that the rounding below works on magnitudes alone.
    unsigned long long a = product < 0 ? 0ull - (unsigned long long)product : (unsigned long long)product;
    unsigned long long d = denominator < 0 ? 0ull - (unsigned long long)(long long)denominator : denominator;
    // 7 * 1 / 2 gives (7 + 1) / 2 = 4, and -7 * 1 / 2 gives -4.
    unsigned long long q = (a + d / 2) / d; // half away from zero
    // The negative side reaches one further, so -2147483648 is still a valid result. A return of
    // -1 can be an error or a true quotient.
    if (q > (negative ? 2147483648ull : 2147483647ull))
        return -1;
    return negative ? int(-(long long)q) : int(q);
}

// The pseudo handle for the calling process, which is a constant and needs no closing.
HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(LONG_PTR(-1)); }
DWORD GetCurrentProcessId() { return DWORD(getpid()); }
DWORD GetCurrentThreadId() { return DWORD(syscall(SYS_gettid)); }

BOOL FlushInstructionCache(HANDLE, LPCVOID base, SIZE_T size) {
    if (base && size) {
        char* begin = static_cast<char*>(const_cast<void*>(base));
        // The builtin takes the end of the range, not its length.
        __builtin___clear_cache(begin, begin + size);
    }
    return TRUE;
}

BOOL SetProcessWorkingSetSize(HANDLE, SIZE_T minimum, SIZE_T maximum) {
    ProcessState& s = State();
    std::lock_guard lock(s.mutex);
    // Recorded before the failure check, so refused requests also appear in WorkingSetRequests.
    s.workingSet.push_back({minimum, maximum});
    if (s.failWorkingSet) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status) {
    // The caller must set dwLength before the call, or it is refused.
    if (!status || status->dwLength != sizeof(MEMORYSTATUSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ProcessState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.failMemoryStatus) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    struct sysinfo info {};
    sysinfo(&info);
    // sysinfo counts memory in units of mem_unit bytes; 0 is taken as single bytes. The counts are
    // widened to 64 bits before they are multiplied.
    ULONGLONG unit = info.mem_unit ? info.mem_unit : 1;
    status->ullTotalPhys = ULONGLONG(info.totalram) * unit;
    status->ullAvailPhys = ULONGLONG(info.freeram + info.bufferram) * unit;
    // The page file figures include physical memory, as Windows reports them, with swap added on
    // top.
    status->ullTotalPageFile = status->ullTotalPhys + ULONGLONG(info.totalswap) * unit;
    status->ullAvailPageFile = status->ullAvailPhys + ULONGLONG(info.freeswap) * unit;
    // With 8 GB in total and 2 GB available, the load is 100 - 25 = 75 percent. A total of 0 would
    // divide by zero, so it gives 0.
    status->dwMemoryLoad = status->ullTotalPhys ? DWORD(100 - status->ullAvailPhys * 100 / status->ullTotalPhys) : 0;
    status->ullTotalVirtual = 0x7FFFFFFE0000ull;
    status->ullAvailVirtual = s.availableVirtual ? *s.availableVirtual : status->ullTotalVirtual;
    status->ullAvailExtendedVirtual = 0;
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string path = Win32Impl::FileSystemPath(name);
    struct stat st {};
    // Directories are refused here, so they give ERROR_ACCESS_DENIED whatever errno unlink would
    // set. If stat fails, unlink still runs and supplies the reason.
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(path.c_str()) != 0) {
        SetLastError(Win32Impl::ErrorFromErrnoForPath(errno, path));
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string path = Win32Impl::FileSystemPath(name);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        SetLastError(Win32Impl::ErrorFromErrno(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    // Read-only means that this process may not write the file, not that a particular permission
    // bit is missing.
    if (access(path.c_str(), W_OK) != 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    std::string::size_type slash = path.find_last_of('/');
    // Looks at the first character after the last slash, so "/home/.cache" counts as hidden, and a
    // bare ".cache" does too.
    if (path.compare(slash == std::string::npos ? 0 : slash + 1, 1, ".") == 0)
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    // A file without other attributes gets ARCHIVE, so the result is never 0.
    if (!S_ISDIR(st.st_mode) && attributes == 0)
        attributes = FILE_ATTRIBUTE_ARCHIVE;
    return attributes;
}

namespace Win32Test {

void SetAvailableVirtualMemory(ULONGLONG bytes) {
    std::lock_guard lock(State().mutex);
    State().availableVirtual = bytes;
}

void FailGlobalMemoryStatus(bool fail) {
    std::lock_guard lock(State().mutex);
    State().failMemoryStatus = fail;
}

std::vector<WorkingSetRequest> WorkingSetRequests() {
    std::lock_guard lock(State().mutex);
    return State().workingSet;
}

void FailSetProcessWorkingSetSize(bool fail) {
    std::lock_guard lock(State().mutex);
    State().failWorkingSet = fail;
}

} // namespace Win32Test

void Win32Impl::ResetProcessFacts() {
    std::lock_guard lock(State().mutex);
    State().workingSet.clear();
    State().failWorkingSet = false;
    State().failMemoryStatus = false;
    // An empty value makes GlobalMemoryStatusEx report the full virtual size as available again.
    State().availableVirtual.reset();
}
