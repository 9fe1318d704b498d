// Arrays of COM interface pointers. Each entry holds one reference, which the array gives back (Release, from
// the end backwards) when the entry is removed or the array dies.
#pragma once

#include <unknwn.h>

#include <vector>

#include "base/array.h"

class IUnknownArray : public Array<void*> {
public:
    explicit IUnknownArray(unsigned capacity = 8, unsigned growBy = 8, bool owns = true, bool doubling = true)
        : Array<void*>(capacity, growBy, owns, doubling) {}
    ~IUnknownArray() override;

    // Releases every non-null entry of [from, to), last first, and clears it.
    void ReleaseRange(unsigned from, unsigned to) override;

    // Releases the entry (when not null) and closes the gap. Indexes at or past the count do nothing.
    void RemoveAt(unsigned index);

    // Stores p; the array takes over the caller's reference.
    void Append(IUnknown* p) { Array<void*>::Append(p); }
    IUnknown* GetAt(unsigned index) const { return static_cast<IUnknown*>(m_data[index]); }
};

// The typed face of an interface array. I derives from IUnknown alone, so I* and IUnknown* are one address.
template <class I> class InterfaceArray : public IUnknownArray {
public:
    explicit InterfaceArray(unsigned capacity = 8, unsigned growBy = 8, bool owns = true, bool doubling = true)
        : IUnknownArray(capacity, growBy, owns, doubling) {}

    void Append(I* p) { IUnknownArray::Append(static_cast<IUnknown*>(p)); }
    void InsertAt(unsigned index, I* p) { Array<void*>::InsertAt(index, static_cast<IUnknown*>(p)); }
    I* GetAt(unsigned index) const { return static_cast<I*>(IUnknownArray::GetAt(index)); }
    I* operator[](unsigned index) const { return GetAt(index); }

    // Index of the first entry equal to p, -1 when none.
    int Find(const I* p) const {
        for (unsigned i = 0; i < m_count; ++i)
            if (GetAt(i) == p)
                return int(i);
        return -1;
    }
};

// A vector of interface pointers and one further pointer, each holding a reference; the vector's entries and
// then the single one are released when the record ends.
template <class I, class J = IUnknown> struct InterfaceVectorAndOne {
    std::vector<I*> items;
    J* one = nullptr;

    InterfaceVectorAndOne() = default;
    InterfaceVectorAndOne(const InterfaceVectorAndOne&) = delete;
    InterfaceVectorAndOne& operator=(const InterfaceVectorAndOne&) = delete;
    ~InterfaceVectorAndOne() {
        for (I* p : items)
            if (p)
                p->Release();
        if (one)
            one->Release();
    }
};
