#include "base/version_test.h"

bool IsWindowsXPOrLater(const OSVERSIONINFOEXW& version) {
    if (version.dwPlatformId != VER_PLATFORM_WIN32_NT)
        return false;
    // 5.1 is XP; 5.2 (Server 2003, XP x64) is not counted.
    return version.dwMajorVersion > 5 || (version.dwMajorVersion == 5 && version.dwMinorVersion == 1);
}

bool IsWindowsVistaOrLater(const OSVERSIONINFOEXW& version) {
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 6;
}

const OSVERSIONINFOEXW& GetCachedVersionInfo() {
    static const OSVERSIONINFOEXW info = [] {
        OSVERSIONINFOEXW v{};
        // The size of the base record: only its fields are asked for.
        v.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
        ::GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&v));
        return v;
    }();
    return info;
}

const SYSTEM_INFO& GetCachedSystemInfo() {
    static const SYSTEM_INFO info = [] {
        SYSTEM_INFO s{};
        ::GetSystemInfo(&s);
        return s;
    }();
    return info;
}

bool IsWindowsXPOrLater() { return IsWindowsXPOrLater(GetCachedVersionInfo()); }

bool IsWindowsVistaOrLater() { return IsWindowsVistaOrLater(GetCachedVersionInfo()); }
