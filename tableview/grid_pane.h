// The cell pane of a grid: its rows and columns, its scrolling offsets, its painting through an off-screen
// bitmap with the grid's renderer, its mouse handling and the in-cell editor placed over one cell.
#pragma once

#include <owl/gdiobjec.h>
#include <owl/window.h>

#include <memory>
#include <vector>

#include "tableview/grid_column.h"
#include "base/qor_string.h"
#include "tableview/grid_renderer.h"

namespace TVF_Grid {

class CellData;
class ControlAlias;
class GridControl;
class GridControlClass;
class GridItemControl;

class GridPane : public owl::TWindow {
public:
    explicit GridPane(GridControl* owner);
    ~GridPane() override;

    // ---- Columns.
    // Appends a column one grid line after the previous one; the pane owns it.
    void AddColumn(GridColumn* column);
    void RemoveAllColumns();
    int ColumnCount() const { return int(columns.size()); }
    GridColumn* Column(int index) const {
        return index >= 0 && index < ColumnCount() ? columns[size_t(index)].get() : nullptr;
    }
    // The sum of all widths plus one pixel per column.
    int TotalWidth() const;
    // The column whose [x, x + width] holds the content x, else the last one (-1 without columns).
    int ColumnAtX(int contentX) const;
    // How many columns from `from` fit into the pane width, each with its grid line (see IsColumnVisible).
    int FitCount(int from) const;
    // The first column of the last page of columns.
    int LastPageFirstColumn() const;
    // Moves the right edge of a column, shrinking resizable columns to its left when it moves past them.
    void SetColumnRightEdge(int column, int newRight);
    void ResetRepaintRange();
    void FinishColumnResize(int column);

    // ---- Rows and scrolling.
    void SetTopRow(int row, bool clamp);
    void SetLeftColumn(int index);

    // Repaints one cell (absolute row and grid column position).
    void InvalidateCell(int row, int column);
    // Hit-testing in pane coordinates: false when the point is not on a cell.
    bool InsideCells(const owl::TPoint& point, bool edgesCount = false) const;
    int RowAt(int y) const { return (y + vOffset) / rowHeight; }
    owl::TRect CellRect(int row, int column) const;

    // ---- In-cell editing (pane-relative indexes).
    bool BeginEdit(int row, int column, UINT key);
    void SaveEdit();
    void EndEdit();
    void RestartEdit(int row, int column);
    void DestroyEditor();
    bool IsEditing() const { return editor != nullptr; }

    GridControl* grid;
    std::vector<std::unique_ptr<GridColumn>> columns;
    int rowCount = 0;
    int rowHeight = kRowHeight;
    int topRow = 0;
    int visibleRows = 0;
    int vOffset = 0;
    int leftColumn = 0;
    int hOffset = 0;
    std::unique_ptr<owl::TBitmap> bitmap;
    GridRenderer* renderer;
    bool gridLines = true;
    int repaintLeft = 0; // the columns changed by a resize
    int repaintRight = 0;

    // Editing state.
    GridItemControl* editor = nullptr;
    GridControlClass* controlClass = nullptr;
    ControlAlias* alias = nullptr;
    CellData* cellData = nullptr;
    int editColumn = -1;
    int editRow = -1;
    bool endingEdit = false;
    Qor::String loadedText; // what the editor started with: only a different text is an edit

    // Posted to the pane to delete editor objects retired while one of their own handlers ran.
    static constexpr UINT kReapEditors = WM_APP + 0x1A1;

protected:
    LPCWSTR GetClassName() override { return L"GridPane"; }
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;
    void EvSize(UINT sizeType, const owl::TSize& size);
    bool EvEraseBkgnd(HDC) { return true; }
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
    void EvLButtonDown(UINT modKeys, const owl::TPoint& point);
    void EvLButtonUp(UINT modKeys, const owl::TPoint& point);
    void EvLButtonDblClk(UINT modKeys, const owl::TPoint& point);
    void EvRButtonDown(UINT modKeys, const owl::TPoint& point);
    void EvRButtonUp(UINT modKeys, const owl::TPoint& point);
    void EvMouseMove(UINT modKeys, const owl::TPoint& point);
    void EvContextMenu(HWND childHwnd, int x, int y);

private:
    struct RetiredEditor {
        GridItemControl* editor;
        GridControlClass* controlClass;
        ControlAlias* alias;
        CellData* cellData;
    };
    std::vector<RetiredEditor> retired_;
    void ReapEditors();
    LRESULT EvReapEditors(WPARAM, LPARAM) {
        ReapEditors();
        return 0;
    }
    static void DeleteEditor(const RetiredEditor& e);

    // The cell under a pane point, rows clamped to the table.
    void CellAt(const owl::TPoint& point, GridPos& row, GridPos& column) const;
    void ScrollContent(int dx, int dy);
    // A button pressed on the pane: the focus, then the cell selected, or the selection cleared off the cells.
    bool PressCell(const owl::TPoint& point, ULONG kind, GridPos& row, GridPos& column);

    DECLARE_RESPONSE_TABLE(GridPane);
};

// Shows the context list of a cell at the cursor and answers the chosen index + 1, or 0.
UINT TrackCellMenu(GridControl* grid, HWND owner, LONG row, ULONG column, ULONG count);

} // namespace TVF_Grid
