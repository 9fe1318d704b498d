/*
 * Keeps an interlocked reference count and a critical section that exists from constructor to
 * destructor for Lock and Unlock to use.
 */
#include "base/com_object_root.h"

#include <cstring>

namespace Qor {

CComObjectRoot::CComObjectRoot() {
    std::memset(&m_critSec, 0, sizeof(m_critSec));
    InitializeCriticalSection(&m_critSec);
    m_critSecInit = true;
}

CComObjectRoot::~CComObjectRoot() {
    if (m_critSecInit) {
        DeleteCriticalSection(&m_critSec);
        m_critSecInit = false;
    }
}

ULONG CComObjectRoot::InternalReleaseAndDelete() {
    const LONG n = InterlockedDecrement(&m_dwRef);
    if (n == 0) {
        // An AddRef and Release pair during destruction counts from this mark, so it cannot reach
        // 0 and delete twice.
        m_dwRef = kDestroyedObjectCount;
        delete this;
    }
    return ULONG(n);
}

void CComObjectRoot::Lock() {
    if (m_critSecInit)
        EnterCriticalSection(&m_critSec);
}

void CComObjectRoot::Unlock() {
    if (m_critSecInit)
        LeaveCriticalSection(&m_critSec);
}

} // namespace Qor
