// The growable pointer array at the root of the library's array family. The element policy (release, delete or
// nothing) is supplied by the derived classes; this base only keeps the pointers.
#pragma once

#include <cstddef>

template <class T> class Array;

template <> class Array<void*> {
public:
    // The system builds its arrays with capacity 8, grow-by 8 and both flags set.
    explicit Array(unsigned capacity = 8, unsigned growBy = 8, bool owns = true, bool doubling = true);
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;

    // Frees the data block; disposes of no entry (the releasing classes do that in their own destructors).
    virtual ~Array();

    // Allocates n entries and keeps the first min(n, count); the count is unchanged.
    virtual void SetCapacity(unsigned n);

    // The element policy: disposes of the entries [from, to). Nothing here.
    virtual void ReleaseRange(unsigned from, unsigned to);

    // Appends one entry, growing first when the array is full.
    void Append(void* p);

    // Inserts one entry before index (index clamped to the count).
    void InsertAt(unsigned index, void* p);

    // Removes [from, to) (to clamped to the count); the range is disposed of first when the array owns its
    // entries and release is true. Returns whether anything was removed.
    bool RemoveRange(unsigned from, unsigned to, bool release);

    // Removes every entry, disposing of them as RemoveRange does.
    void RemoveAll(bool release = true) { RemoveRange(0, m_count, release); }

    unsigned GetCount() const { return m_count; }
    unsigned GetCapacity() const { return m_capacity; }
    unsigned GetGrowBy() const { return m_growBy; }
    bool OwnsEntries() const { return m_owns; }
    void SetOwnsEntries(bool owns) { m_owns = owns; }
    bool IsEmpty() const { return m_count == 0; }

    void* GetAt(unsigned index) const { return m_data[index]; }
    void SetAt(unsigned index, void* p) { m_data[index] = p; }
    void*& operator[](unsigned index) { return m_data[index]; }
    void* operator[](unsigned index) const { return m_data[index]; }
    void** GetData() const { return m_data; }

protected:
    // The capacity the next append grows to.
    unsigned GrownCapacity() const;

    unsigned m_capacity;
    void** m_data;
    unsigned m_count;
    unsigned m_growBy;
    bool m_owns;
    bool m_doubling;
};
