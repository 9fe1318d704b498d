// The one rectangular selection of a grid: it turns clicks, drags and key moves into changes of its row and
// column ranges, keeps where the last selecting click landed and the anchor of Shift-extensions, and tells the
// grid's owner about every change.
#pragma once

#include <windows.h>

#include "tableview/grid_types.h"

namespace TVF_Grid {

class GridControl;

// A row range and a column range of absolute numbers with their bases; ends exclusive; -1 when unset.
struct GridRanges {
    LONG firstRow = -1, firstRowBase = -1;
    LONG endRow = -1, endRowBase = -1;
    LONG firstColumn = -1, firstColumnBase = -1;
    LONG endColumn = -1, endColumnBase = -1;

    bool RowsValid() const { return firstRow >= 0 && firstRowBase >= 0 && endRow >= 0 && endRowBase >= 0; }
    bool ColumnsValid() const {
        return firstColumn >= 0 && firstColumnBase >= 0 && endColumn >= 0 && endColumnBase >= 0;
    }
    bool IsEmpty() const { return !(RowsValid() && ColumnsValid() && endRow > firstRow && endColumn > firstColumn); }
    // Indexes compared, bases not.
    bool SameAs(const GridRanges& o) const {
        return firstRow == o.firstRow && endRow == o.endRow && firstColumn == o.firstColumn && endColumn == o.endColumn;
    }
};

class GridSelection {
public:
    GridSelection(bool fullRowMode, GridControl* owner);

    // A selecting click: the pressed cell, a whole row, or (header row) a whole column.
    bool Select(const GridPos& row, const GridPos& column, ULONG modifiers);
    // A drag from the pressed cell.
    bool ExtendTo(ULONG modifiers, const GridPos& row, const GridPos& column);
    // The button was released: the owner hears of the click or of the larger selection.
    bool FinishMouseSelection(const GridPos& row, const GridPos& column, ULONG modifiers);
    bool SetSelection(const GridRanges& ranges);
    void Clear();

    bool HasSelection() const { return !ranges_.IsEmpty(); }
    bool IsSingleCell() const;
    bool Contains(const GridPos& row, const GridPos& column) const;
    void CopyRanges(GridRanges& out) const { out = ranges_; }
    const GridRanges& Ranges() const { return ranges_; }
    // Widens the ranges so that they include the cell.
    static void Extend(GridRanges& ranges, const GridPos& row, const GridPos& column);
    void FireSelectionChanged();

    bool fullRow;
    GridPos pressRow, pressColumn;
    GridPos anchorRow, anchorColumn;
    bool changedByClick = false;

private:
    bool HasPressCell() const {
        return pressRow.index >= 0 && pressRow.base >= 0 && pressColumn.index >= 0 && pressColumn.base >= 0;
    }
    void WholeRows(GridRanges& r, LONG first, LONG end, LONG base) const;
    void WholeColumns(GridRanges& r, LONG first, LONG end, LONG base) const;

    GridControl* grid_;
    GridRanges ranges_;
};

} // namespace TVF_Grid
