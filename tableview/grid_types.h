// Positions, column rectangles and the geometry constants the grid and its panes share.
#pragma once

#include <windows.h>

namespace TVF_Grid {

// A row or column position exchanged with the grid: an index and the base it counts from. An index below its
// base names the header line (row base - 1 the column titles, column base - 1 the row numbers).
struct GridPos {
    LONG index = -1;
    LONG base = -1;

    bool IsValid() const { return index >= 0 && base >= 0; }
    bool IsCell() const { return index >= base && base >= 0; }
    // Two valid positions are equal by their indexes (bases are not compared); all invalid positions are equal.
    bool operator==(const GridPos& other) const {
        if (IsValid() && other.IsValid())
            return index == other.index;
        return !IsValid() && !other.IsValid();
    }
};

// One painted column: its display index and its edges in the drawing's coordinates.
struct ColumnRect {
    int index = 0;
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

constexpr int kRowHeight = 16;           // every row of the grid
constexpr int kMinColumnWidth = 5;       // no column gets narrower
constexpr int kColumnGap = 1;            // the grid line between two columns
constexpr ULONG kAutoWidth = 0xFFFFFFFF; // a column as wide as its title plus 10 pixels

// Mouse modifier word of the selection.
enum MouseModifier : ULONG {
    MM_Right = 0x1,
    MM_Shift = 0x2,
    MM_Ctrl = 0x4,
    MM_Double = 0x8,
};

// Cell kinds the grid reports for a cell (CellKind).
constexpr ULONG kCellKindNormal = 0;
constexpr ULONG kCellKindSkipped = 1;
constexpr ULONG kCellKindHidden = 2;

} // namespace TVF_Grid
