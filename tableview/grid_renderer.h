// The grid's painting interface: the cell pane asks its renderer to paint each visible column, to prepare and
// draw single cells, and for row labels. The grid implements it for itself; the table view installs its own.
#pragma once

#include <owl/dc.h>

#include <ostream>

#include "tableview/grid_types.h"

namespace TVF_Grid {

class RowPosCursor;

class GridRenderer {
public:
    virtual ~GridRenderer() = default;

    // Once before a paint pass that shows at least one column.
    virtual void BeginPaint() {}
    virtual void BeginColumn(int firstRow, int rowBase, int column, int colBase) {}
    // Paints the cells of one column for the rows the cursor walks, up to (not including) endRow; true asks the
    // grid to paint the same cells one by one afterwards.
    virtual bool PaintColumn(owl::TDC& dc, const ColumnRect& column, RowPosCursor& cursor, int endRow, int rowBase,
                             int* widestText, int* lowestBottom) = 0;
    virtual void BeginCell(int row, int rowBase) {}
    // Background and text colour of a cell; colour, when given, replaces the highlight of a selected cell.
    virtual void PrepareCellDC(owl::TDC& dc, int row, int rowBase, int column, int colBase, ULONG kind,
                               const COLORREF* colour) = 0;
    virtual void DrawCell(owl::TDC& dc, int row, int rowBase, int column, int colBase, const RECT& cell,
                          bool selected) = 0;
    virtual void EndPaint() {}
    // Writes the label of a row followed by a terminating zero.
    virtual void RowLabel(int row, int rowBase, std::wostream& out) = 0;
    virtual void BeginPrint() {}
    virtual void EndPrint() {}
    // Renderers owned by their creator are reference-counted; the grid's own counts nothing.
    virtual ULONG AddRefRenderer() { return 1; }
    virtual ULONG ReleaseRenderer() { return 1; }
};

} // namespace TVF_Grid
