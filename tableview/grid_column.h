// Columns of the cell pane and the cursors that walk their rows.
#pragma once

#include "base/qor_string.h"
#include "tableview/grid_types.h"

namespace TVF_Grid {

class GridPane;

// Walks row positions: the current row, its top and bottom in the drawing's coordinates.
class RowPosCursor {
public:
    virtual ~RowPosCursor() = default;
    virtual void Next() = 0;
    virtual void Skip(int n) = 0;
    virtual bool HasMore() const = 0;

    int top = 0;
    int bottom = 0;
    int row = 0; // absolute index
    int rowBase = 1;
    int endRow = 0; // absolute, exclusive
    int endBase = 1;
};

// Rows of one height from a given top.
class UniformRowPosCursor : public RowPosCursor {
public:
    UniformRowPosCursor(int firstTop, int firstRow, int firstBase, int end, int endRowBase, int height);
    void Next() override;
    void Skip(int n) override;
    bool HasMore() const override { return row < endRow; }

    int rowHeight;
};

class GridColumn {
public:
    // A width of kAutoWidth makes the column as wide as its title in the grid's cell font, plus 10 pixels.
    GridColumn(GridPane* owner, ULONG columnId, const Qor::String& caption, ULONG columnWidth);
    virtual ~GridColumn() = default;
    GridColumn(const GridColumn&) = delete;
    GridColumn& operator=(const GridColumn&) = delete;

    virtual RowPosCursor* MakeRowCursor(int firstRow, int firstBase, int endRow, int endBase) = 0;

    int Right() const { return x + width; }

    Qor::String title;
    Qor::String shortTitle; // shown by the header bar when the title does not fit
    GridPane* pane;
    ULONG kind = 0;
    ULONG id;   // reported as id + column base
    LONG x = 0; // left edge in pane content coordinates
    LONG width;
    LONG minWidth = kMinColumnWidth;
    bool hidden = false;
    bool resizable = true;
};

// A column whose rows are all one height: its cursors start at the pane's top row.
class UniformGridColumn : public GridColumn {
public:
    using GridColumn::GridColumn;
    RowPosCursor* MakeRowCursor(int firstRow, int firstBase, int endRow, int endBase) override;
};

} // namespace TVF_Grid
