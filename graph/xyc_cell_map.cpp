#include "graph/xyc_cell_map.h"

#include <algorithm>

namespace MGraph1 {

size_t XYCCellMap::SlotOf(uint32_t key) const {
    // Fibonacci hashing spreads a row's neighbouring keys over the table.
    return size_t((uint64_t(key) * 0x9E3779B97F4A7C15ull) >> 32) & (m_keys.size() - 1);
}

XYCCell* XYCCellMap::Find(uint32_t key) {
    if (m_size == 0)
        return nullptr;
    for (size_t i = SlotOf(key);; i = (i + 1) & (m_keys.size() - 1)) {
        if (m_stamps[i] != m_generation)
            return nullptr;
        if (m_keys[i] == key)
            return &m_cells[i];
    }
}

XYCCell& XYCCellMap::Insert(uint32_t key, const XYCCell& cell, bool* added) {
    if ((m_size + 1) * 2 > m_keys.size())
        Grow();
    size_t i = SlotOf(key);
    for (; m_stamps[i] == m_generation; i = (i + 1) & (m_keys.size() - 1))
        if (m_keys[i] == key) {
            if (added)
                *added = false;
            return m_cells[i];
        }
    m_stamps[i] = m_generation;
    m_keys[i] = key;
    m_cells[i] = cell;
    ++m_size;
    if (added)
        *added = true;
    return m_cells[i];
}

void XYCCellMap::clear() {
    m_size = 0;
    if (++m_generation == 0) {
        // After 2^32 emptyings the old stamps could come back: clear them once.
        std::fill(m_stamps.begin(), m_stamps.end(), 0u);
        m_generation = 1;
    }
}

void XYCCellMap::Grow() {
    std::vector<uint32_t> keys, stamps;
    std::vector<XYCCell> cells;
    keys.swap(m_keys);
    stamps.swap(m_stamps);
    cells.swap(m_cells);
    const size_t slots = keys.empty() ? 256 : keys.size() * 2;
    m_keys.assign(slots, 0u);
    m_stamps.assign(slots, 0u);
    m_cells.assign(slots, XYCCell{});
    const uint32_t generation = m_generation;
    m_generation = 1;
    m_size = 0;
    for (size_t i = 0; i < keys.size(); ++i)
        if (stamps[i] == generation)
            Insert(keys[i], cells[i]);
}

} // namespace MGraph1
