// The reference-count root of the module's COM objects: an interlocked count and a critical section that
// derived classes may use to guard their own state.
#pragma once

#include <windows.h>

namespace Qor {

class CComObjectRoot {
public:
    CComObjectRoot();
    CComObjectRoot(const CComObjectRoot&) = delete;
    CComObjectRoot& operator=(const CComObjectRoot&) = delete;
    // Deletes the critical section when it was set up.
    virtual ~CComObjectRoot();

    // Interlocked increment; returns the new count.
    ULONG InternalAddRef() { return ULONG(InterlockedIncrement(&m_dwRef)); }
    // Interlocked decrement; returns the new count and deletes nothing (static and embedded objects).
    ULONG InternalRelease() { return ULONG(InterlockedDecrement(&m_dwRef)); }
    // Interlocked decrement; at 0 the count takes the destroyed-object mark 0xC0000001 and the object is
    // deleted. Returns the new count.
    ULONG InternalReleaseAndDelete();

    void Lock();
    void Unlock();

    LONG GetRefCount() const { return m_dwRef; }
    bool IsCriticalSectionSetUp() const { return m_critSecInit; }

    static constexpr LONG kDestroyedObjectCount = LONG(0xC0000001u);

protected:
    LONG m_dwRef = 0;
    CRITICAL_SECTION m_critSec;
    bool m_critSecInit = false;
};

} // namespace Qor
