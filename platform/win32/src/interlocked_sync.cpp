// Critical sections and the per-thread last error.
#include <mutex>
#include <thread>

#include "winbase.h"

namespace {
// Each critical section wraps a heap-allocated recursive mutex held in Impl, which does the real
// blocking, while the other fields only mirror its state. It must be initialised before it is
// entered and deleted once nobody uses it. The last error is kept separately for each thread.
std::recursive_mutex* MutexOf(LPCRITICAL_SECTION cs) { return static_cast<std::recursive_mutex*>(cs->Impl); }
thread_local DWORD lastError = 0;
} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION cs) { InitializeCriticalSectionAndSpinCount(cs, 0); }

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spinCount) {
    cs->Impl = new std::recursive_mutex;
    cs->LockCount = -1;
    cs->RecursionCount = 0;
    cs->OwningThread = nullptr;
    cs->SpinCount = spinCount;
    return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION cs) {
    MutexOf(cs)->lock();
    cs->OwningThread = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(GetCurrentThreadId()));
    ++cs->RecursionCount;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
    if (!MutexOf(cs)->try_lock())
        return FALSE;
    cs->OwningThread = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(GetCurrentThreadId()));
    ++cs->RecursionCount;
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
    // Count and owner change while the mutex is still held: after the unlock, another thread may
    // already be writing its own values there.
    if (--cs->RecursionCount == 0)
        cs->OwningThread = nullptr;
    MutexOf(cs)->unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
    delete MutexOf(cs);
    cs->Impl = nullptr;
}

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD code) { lastError = code; }
