// The grid window: a table of rows and columns read on demand from a data manager, made of a cell pane, a column
// header bar, a row-number pane, two scroll bars and, when its owner wants one, a one-button toolbar. It keeps
// the scrolling model and lays its children out; the table view drives it through the operations below.
#pragma once

#include <owl/window.h>

#include <map>
#include <memory>
#include <string>

#include "base/qor_string.h"
#include "tableview/grid_renderer.h"
#include "tableview/grid_selection.h"
#include "tableview/table_view_interfaces.h"

namespace owl {
class TFont;
}

namespace TVF_Grid {

class CellData;
class GridPane;
class GridTitleBar;
class RowNumbersPane;
class GridVScrollBar;
class GridHScrollBar;
class SnapGadgetWindowBase;

class GridControl : public owl::TWindow, public GridRenderer {
public:
    explicit GridControl(owl::TWindow* parent);
    ~GridControl() override;

    // ---- GridRenderer: the grid paints lines and backgrounds on its own.
    bool PaintColumn(owl::TDC& dc, const ColumnRect& column, RowPosCursor& cursor, int endRow, int rowBase,
                     int* widestText, int* lowestBottom) override;
    void PrepareCellDC(owl::TDC& dc, int row, int rowBase, int column, int colBase, ULONG kind,
                       const COLORREF* colour) override;
    void DrawCell(owl::TDC& dc, int row, int rowBase, int column, int colBase, const RECT& cell,
                  bool selected) override;
    // The row number (1 for the first row), or the renderer's label when the grid has custom row labels.
    void RowLabel(int row, int rowBase, std::wostream& out) override;

    // ---- The grid's own operations and events.
    virtual ULONG CellKind(int row, int rowBase, int column, int colBase);
    // Builds the value of a cell for editing; replaces (and deletes) what out held.
    virtual void MakeCellData(CellData*& out, int row, int rowBase, int column, int colBase);
    virtual void ColumnPainting(int column, int colBase) {}
    virtual void FirstColumnChanged(int column, int colBase) {}
    virtual void ColumnResized(int column, int colBase, int width) {}
    virtual void ColumnMoved(int from, int fromBase, int to, int toBase) {}
    virtual void GridClicked() = 0;
    virtual void CellEdited(int row, int rowBase, int column, int colBase, const Qor::String& text) {}
    virtual void ListItemChosen(ULONG kind, int row, int rowBase, int column, int colBase, ULONG index) {}
    virtual void ClearCell(ULONG code, int row, int rowBase, int column, int colBase) {}
    virtual bool OnKeyDown(UINT key, UINT repeat, UINT flags) { return false; }
    virtual bool OnKeyUp(UINT key) { return false; }

    // ---- Rows and scrolling.
    void SetRowCount(int end, int base);
    void SetTopRow(const GridPos& row);
    void ScrollRowToBottom(const GridPos& row);
    void ScrollRows(int n);
    void ScrollToLastRow();
    void SetLeftColumn(const GridPos& column);
    void ScrollColumns(int n);
    void ScrollToLastColumn();
    void TrackHScroll(int x, bool snap);
    void ResizeColumn(int width, const GridPos& column);
    void UpdateScrollBars(bool relayout);
    void Layout();
    double HScrollFraction() const;
    bool IsRowVisible(const GridPos& row) const;
    bool IsColumnVisible(const GridPos& column) const;
    GridPos LastRowPos() const { return GridPos{rowBase + RowCount(), rowBase}; }
    GridPos LastColumnPos() const { return GridPos{colBase - 1 + ColumnCount(), colBase}; }
    int MaxRowLabelLength();
    void ToggleShowLatestRow();

    int RowCount() const;
    int ColumnCount() const;
    int TopRow() const;
    int LeftColumn() const;
    int VisibleRows() const;
    // The first and the last visible row as in the key handling: first = min(top, end), end = max(top, end).
    void VisibleRowRange(int& first, int& end) const;

    // ---- Set-up by the owner.
    void SetRenderer(GridRenderer* renderer);
    GridRenderer* Renderer() const;
    void SetSelection(GridSelection* newSelection);
    void SetData(ITableDataManager* dataManager, ITableStoredRowInfo* storedRows, ITableUserActionHandler* actions,
                 IListGenerator* listGenerator, ULONG identity);
    void SetListChoices(const std::map<int, Qor::String>& choices) { listChoices = choices; }
    void SetRowNumberWidth(int width);
    int ConfiguredRowNumberWidth() const;
    // The attribute word of a cell, 0 when there is no data manager or it fails.
    ULONG CellAttr(int row, int column) const;

    // Invalidates the grid window, its row numbers, its cells and its titles.
    void InvalidateAll();
    // Whether the published column end opens the notifications that depend on it.
    bool GateOpen() const { return columnEnd.index - columnEnd.base >= 1; }
    bool GateDiffers() const { return columnEnd.index != columnEnd.base; }
    // Shift and Ctrl of the left-hand keys, as the mouse handlers read them.
    static ULONG MouseModifiers();
    bool Select(const GridPos& row, const GridPos& column);
    bool FinishMouseSelection(const GridPos& row, const GridPos& column);
    bool ExtendTo(const GridPos& row, const GridPos& column);

    // Decimal integer from the start of a narrow text in the classic locale; 0x80000001 when there is none.
    static ULONG ParseInt(const char* text);

    LONG rowBase = 1;
    LONG colBase = 1;
    GridPos columnEnd;       // published by the owner; the gate of the notifications
    GridPos lastFirstColumn; // last first visible column reported
    std::map<int, Qor::String> listChoices;

    ITableDataManager* data = nullptr;
    ITableStoredRowInfo* rowInfo = nullptr;
    IListGenerator* lists = nullptr;
    ITableUserActionHandler* handler = nullptr;
    ULONG handlerFlags = 0;
    ULONG dataFlags = 0;

    GridPane* pane = nullptr;
    GridTitleBar* titleBar = nullptr;
    RowNumbersPane* rowNumbers = nullptr;
    GridVScrollBar* vBar = nullptr;
    GridHScrollBar* hBar = nullptr;
    SnapGadgetWindowBase* toolbar = nullptr; // owned

    std::unique_ptr<owl::TFont> cellFont;
    std::unique_ptr<owl::TFont> titleFont;
    int titleHeight = 0;
    int vScrollWidth = 0;
    int hScrollHeight = 0;
    int rowNumberWidth = 0;
    int paneWidth = 0;
    int paneHeight = 0;
    int width = 0;
    int height = 0;

    bool hBarShown = true;
    bool hBarAllowed = true;
    bool vBarShown = true;
    bool fullRow = false;
    bool editable = false;
    bool movable = false;
    bool resizable = false;
    bool toolbarWanted = false;
    bool customRowLabels = false;
    bool printing = false;
    bool printWholeGrid = false; // printouts ignore the selection
    bool showLatestRow = false;

    GridSelection* selection = nullptr; // owned

protected:
    LPCWSTR GetClassName() override { return L"GridControl"; }
    void SetupWindow() override;
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;
    void EvWindowPosChanged(const WINDOWPOS& windowPos);
    bool EvEraseBkgnd(HDC dc);
    void EvLButtonDown(UINT modKeys, const owl::TPoint& point);
    void EvContextMenu(HWND childHwnd, int x, int y) {}
    void EvVScroll(UINT scrollCode, UINT thumbPos, HWND hWndCtl);
    void EvHScroll(UINT scrollCode, UINT thumbPos, HWND hWndCtl);
    void CmToggleShowLatestRow() { ToggleShowLatestRow(); }

    // Makes the toolbar and creates its window, replacing any earlier one.
    virtual void CreateToolbar();

private:
    bool NeedVScroll() const;
    bool NeedHScroll() const;
    int TotalColumnWidth() const;
    void UpdateVScrollRange();
    void UpdateHScrollRange();
    void ScrolledToColumn(int previousLeft);

    DECLARE_RESPONSE_TABLE(GridControl);
};

// The command of the toolbar's toggle button.
constexpr UINT kCmShowLatestRow = 1006;

} // namespace TVF_Grid
