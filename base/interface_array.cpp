#include "base/interface_array.h"

#include <cstring>

IUnknownArray::~IUnknownArray() {
    if (m_owns)
        IUnknownArray::ReleaseRange(0, m_count);
    m_count = 0;
}

void IUnknownArray::ReleaseRange(unsigned from, unsigned to) {
    if (to > m_count)
        to = m_count;
    for (unsigned i = to; i > from; --i) {
        IUnknown* p = static_cast<IUnknown*>(m_data[i - 1]);
        m_data[i - 1] = nullptr;
        if (p)
            p->Release();
    }
}

void IUnknownArray::RemoveAt(unsigned index) {
    if (index >= m_count)
        return;
    IUnknown* p = static_cast<IUnknown*>(m_data[index]);
    std::memmove(m_data + index, m_data + index + 1, (m_count - index - 1) * sizeof(void*));
    --m_count;
    if (p)
        p->Release();
}
