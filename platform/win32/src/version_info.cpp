// The Windows version GetVersionExW reports (set by the test API) and GetSystemInfo.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "wide_utf8.h"
#include "win32_test_kernel.h"
#include "winbase.h"

namespace {

// Answers version and system queries from one process-wide record that tests can replace.
// GetVersionExW copies that record out, SetWindowsVersion and ResetWindowsVersion rewrite it, and
// each takes the record's mutex, so a reader gets one whole version and never a mix of two.
// GetSystemInfo stands apart: it fills its answer from constants, the host's page size and the
// host's processor count.
struct VersionState {
    std::mutex mutex;
    OSVERSIONINFOEXW info{};
};

void SetDefaultVersion(OSVERSIONINFOEXW& v) {
    v = OSVERSIONINFOEXW{};
    v.dwMajorVersion = 6;
    v.dwMinorVersion = 1;
    v.dwBuildNumber = 7601;
    v.dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::u16string sp = u"Service Pack 1";
    std::memcpy(v.szCSDVersion, sp.c_str(), (sp.size() + 1) * sizeof(char16_t));
    v.wServicePackMajor = 1;
    v.wProductType = VER_NT_WORKSTATION;
}

VersionState& State() {
    // Built on first use and never deleted, so calls made from static destructors still find a
    // live mutex.
    static VersionState* state = [] {
        auto* s = new VersionState;
        SetDefaultVersion(s->info);
        return s;
    }();
    return *state;
}

} // namespace

BOOL GetVersionExW(LPOSVERSIONINFOW info) {
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Read before the copy below, which overwrites this field with the stored record's own value.
    DWORD size = info->dwOSVersionInfoSize;
    if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    VersionState& s = State();
    std::lock_guard lock(s.mutex);
    // The plain structure is the leading part of the extended one, so copying the caller's size
    // fills either form.
    std::memcpy(info, &s.info, size);
    info->dwOSVersionInfoSize = size;
    return TRUE;
}

void GetSystemInfo(LPSYSTEM_INFO info) {
    *info = SYSTEM_INFO{};
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
    info->dwPageSize = DWORD(sysconf(_SC_PAGESIZE));
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFFFFFEFFFFull);
    unsigned n = std::thread::hardware_concurrency();
    info->dwNumberOfProcessors = n ? n : 1;
    // Sets one low bit per processor, so 8 gives (1 << 8) - 1 = 0xFF. Shifting a 64-bit value by
    // 64 is undefined, hence the separate case.
    info->dwActiveProcessorMask =
        info->dwNumberOfProcessors >= 64 ? ~DWORD_PTR(0) : (DWORD_PTR(1) << info->dwNumberOfProcessors) - 1;
    info->dwProcessorType = PROCESSOR_AMD_X8664;
    info->dwAllocationGranularity = 65536;
    info->wProcessorLevel = 6;
}

namespace Win32Test {

void SetWindowsVersion(DWORD major, DWORD minor, DWORD build, DWORD platformId, const wchar_t* servicePack,
                       WORD servicePackMajor, WORD servicePackMinor, BYTE productType) {
    VersionState& s = State();
    std::lock_guard lock(s.mutex);
    s.info = OSVERSIONINFOEXW{};
    s.info.dwMajorVersion = major;
    s.info.dwMinorVersion = minor;
    s.info.dwBuildNumber = build;
    s.info.dwPlatformId = platformId;
    std::u16string sp = Win32Impl::WideToUtf16(servicePack ? servicePack : L"");
    // 127 units and the terminator fill the 128-unit szCSDVersion exactly.
    sp.resize(std::min<size_t>(sp.size(), 127));
    std::memcpy(s.info.szCSDVersion, sp.c_str(), (sp.size() + 1) * sizeof(char16_t));
    s.info.wServicePackMajor = servicePackMajor;
    s.info.wServicePackMinor = servicePackMinor;
    s.info.wProductType = productType;
}

void ResetWindowsVersion() {
    VersionState& s = State();
    std::lock_guard lock(s.mutex);
    SetDefaultVersion(s.info);
}

} // namespace Win32Test
