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

namespace {

// One of the two ranges of a selection.
struct Axis {
    LONG GridRanges::*first;
    LONG GridRanges::*firstBase;
    LONG GridRanges::*end;
    LONG GridRanges::*endBase;
};
constexpr Axis kRows{&GridRanges::firstRow, &GridRanges::firstRowBase, &GridRanges::endRow, &GridRanges::endRowBase};
constexpr Axis kColumns{&GridRanges::firstColumn, &GridRanges::firstColumnBase, &GridRanges::endColumn,
                        &GridRanges::endColumnBase};

bool AxisValid(const GridRanges& r, Axis a) {
    return r.*a.first >= 0 && r.*a.firstBase >= 0 && r.*a.end >= 0 && r.*a.endBase >= 0;
}

void CopyAxis(GridRanges& to, const GridRanges& from, Axis a) {
    to.*a.first = from.*a.first;
    to.*a.firstBase = from.*a.firstBase;
    to.*a.end = from.*a.end;
    to.*a.endBase = from.*a.endBase;
}

// Widens the range so that it holds the position.
void WidenAxis(GridRanges& r, Axis a, const GridPos& p) {
    const bool valid = AxisValid(r, a);
    if (!valid || r.*a.first > p.index)
        r.*a.first = p.index, r.*a.firstBase = p.base;
    if (!valid || r.*a.end <= p.index)
        r.*a.end = p.index + 1, r.*a.endBase = p.base;
}

// The range from the anchor to the position, not before the first cell.
void SpanAxis(GridRanges& r, Axis a, const GridPos& p, LONG anchor) {
    r.*a.first = std::max(std::min(p.index, anchor), p.base);
    r.*a.end = std::max(p.index, anchor) + 1;
    r.*a.firstBase = r.*a.endBase = p.base;
}

} // namespace

bool GridSelection::Select(const GridPos& row, const GridPos& column, ULONG modifiers) {
    const GridRanges old = ranges_;
    pressRow = row;
    pressColumn = column;
    changedByClick = true;
    const bool shift = modifiers & MM_Shift, ctrl = modifiers & MM_Ctrl;
    const bool rowValid = row.IsCell(), columnValid = column.IsCell();
    auto setAnchor = [&](bool onlyWhenUnset) {
        if (!onlyWhenUnset || !anchorRow.IsValid()) {
            anchorRow = row;
            anchorColumn = column;
        }
    };

    const bool wholeRow = rowValid && (fullRow || !columnValid);
    const bool wholeColumn = !rowValid && !fullRow && columnValid;
    if (wholeRow || wholeColumn) {
        // A whole row (a click on its number, or any click in full-row mode), or a whole column (its title).
        const Axis along = wholeRow ? kRows : kColumns, across = wholeRow ? kColumns : kRows;
        const GridPos& at = wholeRow ? row : column;
        if (wholeRow)
            WholeRows(ranges_, row.index, row.index + 1, row.base);
        else
            WholeColumns(ranges_, column.index, column.index + 1, column.base);
        if (shift) {
            setAnchor(true);
            SpanAxis(ranges_, along, at, (wholeRow ? anchorRow : anchorColumn).index);
        } else {
            setAnchor(false);
            if (ctrl) {
                const GridRanges wide = ranges_;
                ranges_ = old;
                // Nothing selected before: the Ctrl-click selects its row or column.
                if (!AxisValid(ranges_, across))
                    CopyAxis(ranges_, wide, across);
                WidenAxis(ranges_, along, at);
            }
        }
    } else if (rowValid && columnValid) {
        ranges_ = GridRanges{row.index,    row.base,    row.index + 1,    row.base,
                             column.index, column.base, column.index + 1, column.base};
        if (shift) {
            setAnchor(true);
            SpanAxis(ranges_, kRows, row, anchorRow.index);
            SpanAxis(ranges_, kColumns, column, anchorColumn.index);
        } else {
            setAnchor(false);
            if (ctrl) {
                ranges_ = old;
                Extend(ranges_, row, column);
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
    WidenAxis(r, kRows, row);
    WidenAxis(r, kColumns, column);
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
