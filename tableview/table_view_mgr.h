// The table-view manager: what a client owns to show its table. It keeps the column layout (which client column
// each grid column shows, and the widths), saves and loads it in the client's stream, creates and drives the
// window, and sits between the grids and the client's data source and handler.
#pragma once

#include <vector>

#include "base/simple_unknown.h"
#include "tableview/table_view_interfaces.h"

class TVF_TableView;

class TVF_TableViewMgr
    : public SimpleUnknownImp4<ITableViewManager, ITableViewMgrInternal, ITableUserActionHandler, ITableDataManager> {
public:
    // Count 0, no window, empty layout, default width 100: the creator adds the first reference.
    TVF_TableViewMgr();

    // ITableViewManager
    HRESULT CreateView(ULONG style, HWND parent, IDocumentFrame* frame, IMessageHandler* ownerHandler,
                       ITableDataManager* data, ITableStoredRowInfo* rowInfo, ITableUserActionHandler* handler,
                       IListGenerator* lists) override;
    HRESULT MoveView(ULONG flags, LONG x, LONG y, LONG width, LONG height, LONG labelWidth, LONG defaultWidth,
                     LONG secondHeight) override;
    HRESULT DestroyView(ULONG flags) override;
    HRESULT Refresh(ULONG flags) override;
    HRESULT SetCurrentCell(ULONG flags, LONG row, ULONG column) override;
    HRESULT SelectRows(ULONG flags, LONG firstRow, LONG endRow) override;
    HRESULT SelectCell(ULONG flags, ULONG column, LONG firstRow, LONG endRow) override;
    HRESULT SetStyle(ULONG style) override;
    HRESULT AddToDataPad(ULONG flags) override;
    HRESULT LoadLayout(ULONG flags, IBinInStream* in) override;
    HRESULT SaveLayout(ULONG flags, IBinOutStream* out) override;
    HRESULT Reserved(ULONG, ULONG, ULONG, ULONG) override { return E_NOTIMPL; }
    HRESULT ScrollToRow(ULONG flags, LONG row) override;
    HRESULT SetShowLatestRow(ULONG flags, VARIANT_BOOL on) override;
    HRESULT ExportCsv(ULONG flags, Qor::String* fileName) override;

    // ITableViewMgrInternal
    HRESULT MoveColumn(ULONG flags, ULONG from, ULONG to) override;
    HRESULT GetColumnWidth(ULONG flags, ULONG position, ULONG* width) override;
    HRESULT SetColumnWidth(ULONG flags, ULONG position, ULONG width) override;

    // ITableUserActionHandler (forwarded to the client's handler)
    HRESULT OnSelectionChanged(ULONG flags, const TableColumnSpan* spans, ULONG count) override;
    HRESULT OnBeginCellEdit(ULONG flags, LONG row, ULONG column) override;
    HRESULT OnCellEdited(ULONG flags, LONG row, ULONG column, IQorString* text) override;
    HRESULT OnListItemChosen(ULONG flags, ULONG kind, LONG row, ULONG column, ULONG index) override;
    HRESULT OnShowLatestRowChanged(ULONG flags, VARIANT_BOOL on) override;

    // ITableDataManager (forwarded to the client's data source)
    HRESULT GetCellText(ULONG flags, LONG row, ULONG column, IQorString** text) override;
    HRESULT GetCellAttr(ULONG flags, LONG row, ULONG column, ULONG* attr) override;
    HRESULT GetCount(ULONG flags, ULONG* count) override;
    HRESULT GetSourceName(ULONG flags, IQorString** name) override;
    HRESULT GetTitle(ULONG flags, IQorString** title) override;

    virtual ~TVF_TableViewMgr();

    // The client column shown at a grid position (a position beyond the order is its own column).
    ULONG MapColumn(ULONG position) const;
    // The first grid position that shows the client column, or -1.
    LONG PositionOf(ULONG column) const;
    // The grid has been filled: the main renderer holds a column range whose end differs from its start.
    bool IsFilled() const;
    void ResetColumns();

    TVF_TableView* view = nullptr; // owned
    std::vector<ULONG> columnOrder;
    std::vector<ULONG> columnWidths; // stored widths: grid width + 10, by client column
    ITableDataManager* data = nullptr;
    ITableUserActionHandler* handler = nullptr;
    ULONG defaultWidth = 100;
    bool showLatestRow = false;

    static constexpr ULONG kLayoutVersion = 2;
    static constexpr ULONG kLayoutTrailer = 1337;
    static constexpr ULONG kStoredWidthExtra = 10;

private:
    void DeleteView();
};
