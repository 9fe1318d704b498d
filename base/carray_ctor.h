// A typed array whose elements are constructed in place in one heap block.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>

template <class T> class CArrayCtor {
public:
    explicit CArrayCtor(unsigned capacity = 0, unsigned growBy = 8) : m_growBy(growBy) {
        if (capacity)
            SetCapacity(capacity);
    }
    CArrayCtor(const CArrayCtor& other) : m_growBy(other.m_growBy) {
        if (other.m_count)
            SetCapacity(other.m_count);
        for (unsigned i = 0; i < other.m_count; ++i)
            Append(other.m_data[i]);
    }
    CArrayCtor& operator=(const CArrayCtor& other) {
        if (this != &other) {
            CArrayCtor copy(other);
            Swap(copy);
        }
        return *this;
    }
    virtual ~CArrayCtor() {
        Clear();
        ::operator delete(m_data);
    }

    // Moves the elements into a new block of n elements (n at least the count). The system's element types
    // (strings, interfaces, plain values) relocate as a bitwise copy would; moving keeps any other type sound.
    virtual void SetCapacity(unsigned n) {
        n = std::max(n, m_count);
        T* data = n ? static_cast<T*>(::operator new(sizeof(T) * std::size_t(n))) : nullptr;
        for (unsigned i = 0; i < m_count; ++i) {
            new (data + i) T(std::move(m_data[i]));
            m_data[i].~T();
        }
        ::operator delete(m_data);
        m_data = data;
        m_capacity = n;
    }

    // When full, the capacity becomes the larger of twice the capacity and the grow step.
    T& Append(const T& value) {
        T copy(value); // value may live inside this array
        Grow();
        T* p = new (m_data + m_count) T(std::move(copy));
        ++m_count;
        return *p;
    }
    T& Append() {
        Grow();
        T* p = new (m_data + m_count) T();
        ++m_count;
        return *p;
    }

    // Inserts before index (clamped to the count); later elements move up by one.
    T& InsertAt(unsigned index, const T& value) {
        if (index >= m_count)
            return Append(value);
        T copy(value);
        Grow();
        new (m_data + m_count) T(std::move(m_data[m_count - 1]));
        for (unsigned i = m_count - 1; i > index; --i)
            m_data[i] = std::move(m_data[i - 1]);
        m_data[index] = std::move(copy);
        ++m_count;
        return m_data[index];
    }

    // Removes the element at index; later elements move down by one.
    void RemoveAt(unsigned index) {
        if (index >= m_count)
            return;
        for (unsigned i = index; i + 1 < m_count; ++i)
            m_data[i] = std::move(m_data[i + 1]);
        m_data[--m_count].~T();
    }

    void Clear() {
        while (m_count)
            m_data[--m_count].~T();
    }

    unsigned GetCount() const { return m_count; }
    unsigned GetCapacity() const { return m_capacity; }
    unsigned GetGrowBy() const { return m_growBy; }
    T& operator[](unsigned index) { return m_data[index]; }
    const T& operator[](unsigned index) const { return m_data[index]; }
    T* GetData() { return m_data; }
    const T* GetData() const { return m_data; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_count; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_count; }

private:
    void Grow() {
        if (m_count == m_capacity)
            SetCapacity(std::max({2 * m_capacity, m_growBy, m_count + 1}));
    }
    void Swap(CArrayCtor& other) {
        std::swap(m_data, other.m_data);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_count, other.m_count);
        std::swap(m_growBy, other.m_growBy);
    }

    T* m_data = nullptr;
    unsigned m_capacity = 0;
    unsigned m_count = 0;
    unsigned m_growBy;
};
