// Typed pointer arrays whose element policy is a template argument: delete the objects, or keep them untouched
// (weak entries such as the subjects a handler observes).
#pragma once

#include "base/array.h"

template <class T> struct CIArray_CallDelete {
    static void Dispose(T* p) { delete p; }
};

template <class T> struct CIArray_NeverCallDeleteAtRuntime {
    static void Dispose(T*) {}
};

template <class T, class Policy = CIArray_CallDelete<T>> class CIArray : public Array<void*> {
public:
    explicit CIArray(unsigned capacity = 8, unsigned growBy = 8, bool owns = true, bool doubling = true)
        : Array<void*>(capacity, growBy, owns, doubling) {}
    ~CIArray() override {
        if (m_owns)
            CIArray::ReleaseRange(0, m_count);
        m_count = 0;
    }

    // Disposes of every non-null entry of [from, to) through the policy, last first, and clears it.
    void ReleaseRange(unsigned from, unsigned to) override {
        if (to > m_count)
            to = m_count;
        for (unsigned i = to; i > from; --i) {
            T* p = static_cast<T*>(m_data[i - 1]);
            m_data[i - 1] = nullptr;
            if (p)
                Policy::Dispose(p);
        }
    }

    // Index of the first entry equal to p, -1 when none.
    virtual int IndexOf(const T* p) const {
        for (unsigned i = 0; i < m_count; ++i)
            if (static_cast<const T*>(m_data[i]) == p)
                return int(i);
        return -1;
    }

    void Append(T* p) { Array<void*>::Append(p); }
    void InsertAt(unsigned index, T* p) { Array<void*>::InsertAt(index, p); }
    T* GetAt(unsigned index) const { return static_cast<T*>(m_data[index]); }
    T* operator[](unsigned index) const { return GetAt(index); }

    // Removes one entry, disposing of it when the array owns its entries.
    bool RemoveAt(unsigned index) { return RemoveRange(index, index + 1, true); }
};

// Interfaces kept without a reference and never released.
template <class I> class WeakInterfaceArray : public CIArray<I, CIArray_NeverCallDeleteAtRuntime<I>> {
public:
    explicit WeakInterfaceArray(unsigned capacity = 8, unsigned growBy = 8, bool owns = true, bool doubling = true)
        : CIArray<I, CIArray_NeverCallDeleteAtRuntime<I>>(capacity, growBy, owns, doubling) {}
};
