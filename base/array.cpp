#include "base/array.h"

#include <algorithm>
#include <cstring>

Array<void*>::Array(unsigned capacity, unsigned growBy, bool owns, bool doubling)
    : m_capacity(0), m_data(nullptr), m_count(0), m_growBy(growBy), m_owns(owns), m_doubling(doubling) {
    if (capacity != 0)
        Array::SetCapacity(capacity);
}

Array<void*>::~Array() { delete[] m_data; }

void Array<void*>::SetCapacity(unsigned n) {
    void** data = n ? new void*[n]() : nullptr;
    const unsigned keep = std::min(n, m_count);
    if (keep)
        std::memcpy(data, m_data, keep * sizeof(void*));
    delete[] m_data;
    m_data = data;
    m_capacity = n;
    m_count = keep;
}

void Array<void*>::ReleaseRange(unsigned, unsigned) {}

unsigned Array<void*>::GrownCapacity() const {
    unsigned grown = m_doubling ? std::max(2 * m_capacity, m_growBy) : m_capacity + m_growBy;
    // A grow-by of 0 on an empty array would never make room.
    return std::max(grown, m_count + 1);
}

void Array<void*>::Append(void* p) {
    if (m_count == m_capacity)
        SetCapacity(GrownCapacity());
    m_data[m_count++] = p;
}

void Array<void*>::InsertAt(unsigned index, void* p) {
    if (index > m_count)
        index = m_count;
    if (m_count == m_capacity)
        SetCapacity(GrownCapacity());
    std::memmove(m_data + index + 1, m_data + index, (m_count - index) * sizeof(void*));
    m_data[index] = p;
    ++m_count;
}

bool Array<void*>::RemoveRange(unsigned from, unsigned to, bool release) {
    if (to > m_count)
        to = m_count;
    if (from >= to)
        return false;
    if (m_owns && release)
        ReleaseRange(from, to);
    std::memmove(m_data + from, m_data + to, (m_count - to) * sizeof(void*));
    m_count -= to - from;
    return true;
}
