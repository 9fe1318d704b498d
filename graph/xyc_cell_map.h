// A point series' pixel cells by key (row times width plus column): an open-addressed table whose slots
// and storage stay from one drawing to the next, so that a drawing that records every point it draws allocates
// nothing once the table has grown to its points, and emptying it costs nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <windows.h>

namespace MGraph1 {

// What was drawn in one pixel cell.
struct XYCCell {
    int id = -1; // -1 when the plotter added it
    double x = 0.0;
    double y = 0.0;
    int index = 0;
    int serial = 0;
    COLORREF colour = 0;
};

class XYCCellMap {
public:
    // The cell of `key`, or null.
    XYCCell* Find(uint32_t key);
    const XYCCell* Find(uint32_t key) const { return const_cast<XYCCellMap*>(this)->Find(key); }
    // The cell of `key`, made from `cell` when there was none; `added` tells which.
    XYCCell& Insert(uint32_t key, const XYCCell& cell, bool* added = nullptr);
    void clear();
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

private:
    size_t SlotOf(uint32_t key) const;
    void Grow();

    // A slot is taken when its stamp is the current generation; emptying the table starts a new one.
    std::vector<uint32_t> m_keys;
    std::vector<uint32_t> m_stamps;
    std::vector<XYCCell> m_cells;
    uint32_t m_generation = 1;
    size_t m_size = 0;
};

} // namespace MGraph1
