// A scoped critical-section lock: entered on construction, left once at the end of the scope.
#pragma once

#include <windows.h>

namespace Qor {

class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CRITICAL_SECTION* section) : Section(section) {
        if (Section)
            ::EnterCriticalSection(Section);
    }
    ~CriticalSectionLock() { Unlock(); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

    // Leaves early; the end of the scope then does nothing.
    void Unlock() {
        if (Section) {
            ::LeaveCriticalSection(Section);
            Section = nullptr;
        }
    }

private:
    CRITICAL_SECTION* Section;
};

} // namespace Qor
