#include "tableview/grid_selection.h"

#include <algorithm>
#include <vector>

#include "tableview/grid_control.h"
#include "tableview/grid_pane.h"
#include "tableview/grid_title_bar.h"
#include "tableview/row_numbers_pane.h"
#include "tableview/table_view_interfaces.h"

namespace TVF_Grid {

GridSelection::GridSelection(bool fullRowMode, GridControl* owner) : fullRow(fullRowMode), grid_(owner) {}

void GridSelection::WholeRows(GridRanges& r, LONG first, LONG end, LONG base) const {
    r.firstRow = first;
    r.firstRowBase = base;
    r.endRow = end;
    r.endRowBase = base;
    r.firstColumn = grid_->colBase;
    r.firstColumnBase = grid_->colBase;
    r.endColumn = grid_->colBase + grid_->ColumnCount();
    r.endColumnBase = grid_->colBase;
}

void GridSelection::WholeColumns(GridRanges& r, LONG first, LONG end, LONG base) const {
    r.firstRow = grid_->rowBase;
    r.firstRowBase = grid_->rowBase;
    r.endRow = grid_->rowBase + grid_->RowCount();
    r.endRowBase = grid_->rowBase;
    r.firstColumn = first;
    r.firstColumnBase = base;
    r.endColumn = end;
    r.endColumnBase = base;
}

bool GridSelection::Select(const GridPos& row, const GridPos& column, ULONG modifiers) {
    const GridRanges old = ranges_;
    pressRow = row;
    pressColumn = column;
    changedByClick = true;
    const bool shift = modifiers & MM_Shift, ctrl = modifiers & MM_Ctrl;
    const bool rowValid = row.IsCell(), columnValid = column.IsCell();

    if (rowValid && (fullRow || !columnValid)) {
        WholeRows(ranges_, row.index, row.index + 1, row.base);
        if (shift) {
            if (!anchorRow.IsValid()) {
                anchorRow = row;
                anchorColumn = column;
            }
            ranges_.firstRow = std::max(std::min(row.index, anchorRow.index), row.base);
            ranges_.endRow = std::max(row.index, anchorRow.index) + 1;
        } else {
            anchorRow = row;
            anchorColumn = column;
            if (ctrl) {
                const GridRanges wide = ranges_;
                ranges_ = old;
                // Nothing selected before: the Ctrl-click selects its row.
                if (!ranges_.ColumnsValid()) {
                    ranges_.firstColumn = wide.firstColumn, ranges_.firstColumnBase = wide.firstColumnBase;
                    ranges_.endColumn = wide.endColumn, ranges_.endColumnBase = wide.endColumnBase;
                }
                GridRanges rowsOnly = ranges_;
                Extend(rowsOnly, row, GridPos{ranges_.firstColumn, ranges_.firstColumnBase});
                ranges_.firstRow = rowsOnly.firstRow, ranges_.firstRowBase = rowsOnly.firstRowBase;
                ranges_.endRow = rowsOnly.endRow, ranges_.endRowBase = rowsOnly.endRowBase;
            }
        }
    } else if (rowValid && columnValid) {
        ranges_ = GridRanges{row.index, row.base, row.index + 1, row.base, column.index, column.base, column.index + 1,
                             column.base};
        if (shift) {
            if (!anchorRow.IsValid()) {
                anchorRow = row;
                anchorColumn = column;
            }
            ranges_.firstRow = std::max(std::min(row.index, anchorRow.index), row.base);
            ranges_.endRow = std::max(row.index, anchorRow.index) + 1;
            GridPos anchorCell{std::max(anchorColumn.index, column.base), column.base};
            Extend(ranges_, GridPos{std::max(anchorRow.index, row.base), row.base}, anchorCell);
        } else {
            anchorRow = row;
            anchorColumn = column;
            if (ctrl) {
                ranges_ = old;
                Extend(ranges_, row, column);
            }
        }
    } else if (!rowValid && !fullRow && columnValid) {
        WholeColumns(ranges_, column.index, column.index + 1, column.base);
        if (shift) {
            if (!anchorRow.IsValid()) {
                anchorRow = row;
                anchorColumn = column;
            }
            ranges_.firstColumn = std::max(std::min(column.index, anchorColumn.index), column.base);
            ranges_.endColumn = std::max(column.index, anchorColumn.index) + 1;
        } else {
            anchorRow = row;
            anchorColumn = column;
            if (ctrl) {
                const GridRanges wide = ranges_;
                ranges_ = old;
                // Nothing selected before: the Ctrl-click selects its column.
                if (!ranges_.RowsValid()) {
                    ranges_.firstRow = wide.firstRow, ranges_.firstRowBase = wide.firstRowBase;
                    ranges_.endRow = wide.endRow, ranges_.endRowBase = wide.endRowBase;
                }
                GridRanges columnsOnly = ranges_;
                Extend(columnsOnly, GridPos{ranges_.firstRow, ranges_.firstRowBase}, column);
                ranges_.firstColumn = columnsOnly.firstColumn, ranges_.firstColumnBase = columnsOnly.firstColumnBase;
                ranges_.endColumn = columnsOnly.endColumn, ranges_.endColumnBase = columnsOnly.endColumnBase;
            }
        }
    } else {
        return false; // a header position in full-row mode only sets the press cell
    }

    if (ranges_.SameAs(old))
        return false;
    if (IsSingleCell())
        FireSelectionChanged();
    return true;
}

bool GridSelection::ExtendTo(ULONG modifiers, const GridPos& row, const GridPos& column) {
    if (!HasPressCell())
        return false;
    if (modifiers & MM_Right)
        return Select(row, column, modifiers);
    const GridRanges old = ranges_;
    auto rowsTo = [&] {
        ranges_.firstRow = std::min(pressRow.index, row.index);
        ranges_.endRow = std::max(pressRow.index, row.index) + 1;
        ranges_.firstRowBase = ranges_.endRowBase = row.base;
    };
    auto columnsTo = [&] {
        ranges_.firstColumn = std::min(pressColumn.index, column.index);
        ranges_.endColumn = std::max(pressColumn.index, column.index) + 1;
        ranges_.firstColumnBase = ranges_.endColumnBase = column.base;
    };
    if (fullRow || !column.IsCell())
        rowsTo();
    else if (!row.IsCell())
        columnsTo();
    else {
        rowsTo();
        columnsTo();
    }
    if (ranges_.SameAs(old))
        return false;
    FireSelectionChanged();
    return true;
}

bool GridSelection::FinishMouseSelection(const GridPos& row, const GridPos& column, ULONG modifiers) {
    if (ITableUserActionHandler* handler = grid_->handler) {
        const ULONG kind = (modifiers & MM_Right) ? 0x4 : (modifiers & MM_Double) ? 0x2 : 0x1;
        if (HasSelection()) {
            if (IsSingleCell())
                handler->OnBeginCellEdit(grid_->handlerFlags | kind, row.index, ULONG(column.index));
            else
                FireSelectionChanged();
        }
        if (row.index < row.base || row.base < 0)
            handler->OnBeginCellEdit(grid_->handlerFlags | kind, row.index, ULONG(column.index));
    }
    pressRow = GridPos{};
    pressColumn = GridPos{};
    return false;
}

bool GridSelection::SetSelection(const GridRanges& ranges) {
    GridRanges next = ranges;
    if (fullRow) {
        next.firstColumn = next.firstColumnBase = next.endColumnBase = grid_->colBase;
        next.endColumn = grid_->colBase + grid_->ColumnCount();
    }
    if (next.SameAs(ranges_))
        return false;
    ranges_ = next;
    FireSelectionChanged();
    if (IsSingleCell()) {
        anchorRow = GridPos{ranges_.firstRow, ranges_.firstRowBase};
        anchorColumn = GridPos{ranges_.firstColumn, ranges_.firstColumnBase};
    }
    return true;
}

void GridSelection::Clear() {
    pressRow = pressColumn = anchorRow = anchorColumn = GridPos{};
    if (HasSelection()) {
        ranges_ = GridRanges{};
        FireSelectionChanged();
    }
}

bool GridSelection::IsSingleCell() const {
    return HasSelection() && ranges_.endRow - ranges_.firstRow == 1 && ranges_.endColumn - ranges_.firstColumn == 1;
}

bool GridSelection::Contains(const GridPos& row, const GridPos& column) const {
    return HasSelection() && row.index >= ranges_.firstRow && row.index < ranges_.endRow &&
           column.index >= ranges_.firstColumn && column.index < ranges_.endColumn;
}

void GridSelection::Extend(GridRanges& r, const GridPos& row, const GridPos& column) {
    if (!r.RowsValid() || r.firstRow > row.index)
        r.firstRow = row.index, r.firstRowBase = row.base;
    if (!r.RowsValid() || r.endRow <= row.index)
        r.endRow = row.index + 1, r.endRowBase = row.base;
    if (!r.ColumnsValid() || r.firstColumn > column.index)
        r.firstColumn = column.index, r.firstColumnBase = column.base;
    if (!r.ColumnsValid() || r.endColumn <= column.index)
        r.endColumn = column.index + 1, r.endColumnBase = column.base;
}

void GridSelection::FireSelectionChanged() {
    if (grid_->pane)
        grid_->pane->DestroyEditor();
    grid_->InvalidateAll();

    std::vector<TableColumnSpan> spans;
    const bool nonEmpty = HasSelection();
    if (nonEmpty)
        for (LONG c = ranges_.firstColumn; c < ranges_.endColumn; ++c)
            spans.push_back(TableColumnSpan{ULONG(c), ranges_.firstRow, ranges_.endRow});
    else
        spans.push_back(TableColumnSpan{0, 0, 0});
    const ULONG flags = grid_->handlerFlags | ((nonEmpty && changedByClick) ? 0x1 : 0);
    changedByClick = false;
    if (grid_->handler)
        grid_->handler->OnSelectionChanged(flags, spans.data(), ULONG(spans.size()));
}

} // namespace TVF_Grid
