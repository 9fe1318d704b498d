#include "tableview/grid_column.h"

#include <owl/dc.h>

#include "tableview/grid_control.h"
#include "tableview/grid_pane.h"

namespace TVF_Grid {

UniformRowPosCursor::UniformRowPosCursor(int firstTop, int firstRow, int firstBase, int end, int endRowBase, int height)
    : rowHeight(height) {
    top = firstTop;
    bottom = firstTop + height;
    row = firstRow;
    rowBase = firstBase;
    endRow = end;
    endBase = endRowBase;
}

void UniformRowPosCursor::Next() {
    top = bottom;
    bottom += rowHeight;
    ++row;
}

void UniformRowPosCursor::Skip(int n) {
    top += n * rowHeight;
    bottom += n * rowHeight;
    row += n;
}

GridColumn::GridColumn(GridPane* owner, ULONG columnId, const Qor::String& caption, ULONG columnWidth)
    : title(caption), pane(owner), id(columnId), width(LONG(columnWidth)) {
    if (columnWidth == kAutoWidth) {
        owl::TScreenDC dc;
        if (pane && pane->grid && pane->grid->cellFont)
            dc.SelectObject(*pane->grid->cellFont);
        width = dc.GetTextExtent(title.c_str(), int(title.Length())).cx + 10;
    }
}

RowPosCursor* UniformGridColumn::MakeRowCursor(int firstRow, int firstBase, int endRow, int endBase) {
    const int h = pane ? pane->rowHeight : kRowHeight;
    const int topRow = pane ? pane->topRow : 0;
    return new UniformRowPosCursor((firstRow - topRow - firstBase) * h, firstRow, firstBase, endRow, endBase, h);
}

} // namespace TVF_Grid
