// The cell renderer the table view gives each of its grids: it builds the grid's columns from the data source and
// the manager's column layout, paints cells by their attribute words, supplies row labels, narrows a printout to
// the selected rows, and writes a grid's cells as text or into the host's Data Pad.
#pragma once

#include <owl/gdiobjec.h>

#include <map>
#include <memory>
#include <ostream>
#include <vector>

#include "base/qor_string.h"
#include "tableview/grid_renderer.h"
#include "tableview/table_view_interfaces.h"

struct IRecordDataPixMap;
struct ITrazelDataPad;

namespace TVF_Grid {
class EventGridControl;
}

// Rows of a transfer: [first, end), or every data row when `all` is set.
struct TVF_RowRange {
    bool all = true;
    LONG first = 0;
    LONG end = 0;
};

// How a grid's cells leave it as text.
struct TVF_TextOptions {
    bool includeLabelColumn = false;
    bool includeTitleRow = false;
    Qor::String separator;
    bool quoteFields = false; // CSV: fields holding the separator, a quote or a line break are quoted
};

// A transfer that the user stopped (the next grid is not transferred either).
constexpr HRESULT TVF_S_STOPPED = HRESULT(0x00040001);

class TVF_Renderer : public TVF_Grid::GridRenderer {
public:
    struct ColumnEntry {
        ULONG state = 0; // per-column paint state, left at its default
    };

    explicit TVF_Renderer(TVF_Grid::EventGridControl* owner);
    ~TVF_Renderer() override;
    TVF_Renderer(const TVF_Renderer&) = delete;
    TVF_Renderer& operator=(const TVF_Renderer&) = delete;

    void Init(ITableViewMgrInternal* columnLayout, ITableDataManager* dataSource, ITableStoredRowInfo* storedRows,
              ULONG identity);
    // Teardown: the renderer forgets its data source and row map.
    void Disconnect();
    void RebuildColumns();

    // ---- GridRenderer
    bool PaintColumn(owl::TDC& dc, const TVF_Grid::ColumnRect& column, TVF_Grid::RowPosCursor& cursor, int endRow,
                     int rowBase, int* widestText, int* lowestBottom) override;
    void PrepareCellDC(owl::TDC& dc, int row, int rowBase, int column, int colBase, ULONG kind,
                       const COLORREF* colour) override;
    void DrawCell(owl::TDC& dc, int row, int rowBase, int column, int colBase, const RECT& cell,
                  bool selected) override;
    void RowLabel(int row, int rowBase, std::wostream& out) override;
    void BeginPrint() override;
    void EndPrint() override;
    ULONG AddRefRenderer() override { return AddRef(); }
    ULONG ReleaseRenderer() override { return Release(); }

    ULONG AddRef();
    ULONG Release();
    void Reserved(ULONG, ULONG, ULONG, ULONG) {}

    // ---- Transfers (the grid's rows and columns as the table view sends them)
    HRESULT WriteCellsText(std::wostream& out, const TVF_TextOptions& options, const TVF_RowRange& rows);
    HRESULT TransferToDataPad(ITrazelDataPad* pad, bool includeLabelColumn, bool includeTitleRow,
                              const TVF_RowRange& rows);
    // A cell as it leaves the table: channel cells as channel titles; placeholders empty unless keepPlaceholders.
    Qor::String ExportCellText(LONG row, LONG column, bool keepPlaceholders) const;

    bool HasColumnRange() const { return columnEnd != -1 || columnStart != -1; }
    void SetChannelTitles(const std::map<int, Qor::String>* titles) { channelTitles = titles; }

    ITableViewMgrInternal* layout = nullptr;
    ITableDataManager* data = nullptr;
    ITableStoredRowInfo* rowInfo = nullptr;
    IRecordDataPixMap* rowMap = nullptr;
    std::unique_ptr<owl::TFont> boldFont;
    TVF_Grid::EventGridControl* grid;
    LONG columnEnd = -1;   // the data source's column count
    LONG columnStart = -1; // the grid's column base
    LONG rowBase;
    LONG colBase;
    ULONG identity = 0;
    std::vector<ColumnEntry> columnEntries;
    LONG savedPrintRowEnd = -1;
    LONG savedPrintRowBase = -1;
    LONG defaultColumnWidth = 100;
    const std::map<int, Qor::String>* channelTitles = nullptr;

private:
    LONG refCount_ = 0;
    // Rows and the first column of a transfer.
    LONG StoredRowCount() const;
    void TransferRows(const TVF_RowRange& rows, LONG& first, LONG& end) const;
    void TransferColumns(bool includeLabelColumn, LONG& first, LONG& end) const;
    Qor::String ColumnCaption(LONG column) const;
    Qor::String TitleCellText(LONG column) const;
    ULONG Attr(LONG row, LONG column) const;
    Qor::String Text(LONG row, LONG column) const;
    Qor::String ChannelTitle(const Qor::String& text) const;
    // The first of the trailing columns whose run label is a placeholder.
    LONG TrailingPlaceholderColumn() const;
    LONG LastPrintedRowEnd(LONG storedRows) const;
};
