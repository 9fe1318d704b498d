#include "tableview/table_view_renderer.h"

#include <owl/dc.h>

#include <algorithm>
#include <sstream>

#include "base/font_helpers.h"
#include "record_data_pixmap.h"
#include "tableview/event_grid_control.h"
#include "tableview/grid_column.h"
#include "tableview/grid_pane.h"
#include "tableview/record_pix_map.h"

using TVF_Grid::ColumnRect;
using TVF_Grid::GridPos;
using TVF_Grid::RowPosCursor;

namespace {

constexpr COLORREF kMarkerColour = RGB(230, 78, 28);
const wchar_t kSelectChannelText[] = L"<Select Channel>";
const wchar_t kIndent[] = L"   ";

// The optional column-description face of a data source: a name and a unit per column.
struct ITableColumnDescription : IUnknown {
    STDMETHOD(Op1)() = 0;
    STDMETHOD(Op2)() = 0;
    STDMETHOD(Op3)() = 0;
    STDMETHOD(Op4)() = 0;
    STDMETHOD(Op5)() = 0;
    STDMETHOD(Op6)() = 0;
    STDMETHOD(Op7)() = 0;
    STDMETHOD(Op8)() = 0;
    STDMETHOD(Op9)() = 0;
    STDMETHOD(Op10)() = 0;
    STDMETHOD(GetColumnName)(ULONG column, IQorString** name) = 0;
    STDMETHOD(GetColumnUnit)(ULONG column, IQorString** unit) = 0;
};

} // namespace
DECLARE_UUIDOF(ITableColumnDescription, "{ACDB7226-F88C-45E4-8394-87543571F4EF}");

TVF_Renderer::TVF_Renderer(TVF_Grid::EventGridControl* owner)
    : grid(owner), rowBase(owner ? owner->rowBase : 1), colBase(owner ? owner->colBase : 1) {
    owl::TScreenDC screen;
    boldFont.reset(CreateGuiFontForDC(screen, 10, true));
}

TVF_Renderer::~TVF_Renderer() {
    if (rowMap)
        rowMap->Release();
}

ULONG TVF_Renderer::AddRef() { return ULONG(InterlockedIncrement(&refCount_)); }

ULONG TVF_Renderer::Release() {
    const LONG n = InterlockedDecrement(&refCount_);
    if (n == 0) {
        refCount_ = LONG(0xC0000001u);
        delete this;
    }
    return ULONG(n);
}

void TVF_Renderer::Init(ITableViewMgrInternal* columnLayout, ITableDataManager* dataSource,
                        ITableStoredRowInfo* storedRows, ULONG id) {
    layout = columnLayout;
    data = dataSource;
    rowInfo = storedRows;
    identity = id;
    auto* map = new TVF_PixMap(storedRows, rowBase, colBase, id);
    map->AddRef();
    if (rowMap)
        rowMap->Release();
    rowMap = map;
}

void TVF_Renderer::Disconnect() {
    data = nullptr;
    if (rowMap) {
        rowMap->Release();
        rowMap = nullptr;
    }
}

// ---- Cells of the data source ------------------------------------------------------------------------------------

ULONG TVF_Renderer::Attr(LONG row, LONG column) const {
    ULONG attr = 0;
    if (!data || FAILED(data->GetCellAttr(identity, row, ULONG(column), &attr)))
        return 0;
    return attr;
}

Qor::String TVF_Renderer::Text(LONG row, LONG column) const {
    Qor::String text;
    if (data)
        data->GetCellText(identity, row, ULONG(column), Qor::IQorStringOutArg(text));
    return text;
}

LONG TVF_Renderer::StoredRowCount() const {
    ULONG count = 0;
    if (!rowInfo || FAILED(rowInfo->GetStoredRowCount(identity, &count)))
        return 0;
    return LONG(count);
}

Qor::String TVF_Renderer::ChannelTitle(const Qor::String& text) const {
    // The text is a channel index (classic locale); a negative or unreadable index, or a channel without a
    // title, shows nothing.
    std::wistringstream in(text.wstr());
    in.imbue(std::locale::classic());
    long channel = -1;
    if (!(in >> channel) || channel < 0 || !channelTitles)
        return Qor::String();
    auto it = channelTitles->find(int(channel));
    return it == channelTitles->end() ? Qor::String() : it->second;
}

Qor::String TVF_Renderer::ExportCellText(LONG row, LONG column, bool keepPlaceholders) const {
    Qor::String text = Text(row, column);
    const ULONG attr = Attr(row, column);
    if (!text.IsEmpty() && (attr & TCA_Channel))
        text = ChannelTitle(text);
    if (!keepPlaceholders && (attr & TCA_Placeholder))
        text = Qor::String();
    return text;
}

// ---- Columns
// ---------------------------------------------------------------------------------------------------------

Qor::String TVF_Renderer::ColumnCaption(LONG column) const {
    ITableColumnDescription* description = nullptr;
    if (data && SUCCEEDED(data->QueryInterface(__uuidof(ITableColumnDescription), (void**)&description)) &&
        description) {
        Qor::String name, unit;
        description->GetColumnName(ULONG(column), Qor::IQorStringOutArg(name));
        description->GetColumnUnit(ULONG(column), Qor::IQorStringOutArg(unit));
        description->Release();
        if (!unit.IsEmpty()) {
            name += L" (";
            name += unit;
            name += L")";
        }
        return name;
    }
    return TitleCellText(column);
}

Qor::String TVF_Renderer::TitleCellText(LONG column) const {
    return (Attr(0, column) & TCA_Bold) ? Text(0, column) : Qor::String();
}

void TVF_Renderer::RebuildColumns() {
    ULONG n = 0;
    if (data)
        data->GetCount(identity, &n);
    columnEnd = LONG(n);
    columnStart = grid->colBase;
    TVF_Grid::GridPane* pane = grid->pane;
    pane->RemoveAllColumns();
    const LONG count = std::max<LONG>(columnEnd - columnStart, 0);
    for (LONG p = 0; p < count; ++p) {
        const Qor::String caption = ColumnCaption(columnStart + p);
        ULONG width = ULONG(defaultColumnWidth);
        if (layout)
            layout->GetColumnWidth(0, ULONG(columnStart + p), &width);
        auto* column = new TVF_Grid::UniformGridColumn(pane, ULONG(p), caption, width);
        pane->AddColumn(column);
        grid->UpdateScrollBars(true);
        column->shortTitle = caption;
    }
    columnEntries.assign(size_t(count), ColumnEntry{});
    // A table without columns besides the labels still shows one empty column.
    if (count == 0) {
        pane->AddColumn(new TVF_Grid::UniformGridColumn(pane, 0, Qor::String(), ULONG(defaultColumnWidth)));
        grid->UpdateScrollBars(true);
    }
    LONGLONG end = 0;
    if (rowMap) {
        rowMap->SetSource(0);
        rowMap->GetEndPosition(&end);
    }
    grid->SetRowCount(int(end) + rowBase, rowBase);
    if (grid->GetHandle())
        grid->Invalidate(false);
}

LONG TVF_Renderer::TrailingPlaceholderColumn() const {
    LONG first = columnEnd;
    while (first - 1 >= colBase && (Attr(1, first - 1) & TCA_Placeholder))
        --first;
    return first;
}

LONG TVF_Renderer::LastPrintedRowEnd(LONG storedRows) const {
    LONG end = storedRows;
    while (end - 1 >= rowBase && (Attr(end - 1, 1) & TCA_Placeholder))
        --end;
    return end;
}

// ---- Painting
// --------------------------------------------------------------------------------------------------------

void TVF_Renderer::PrepareCellDC(owl::TDC& dc, int row, int rBase, int column, int cBase, ULONG kind,
                                 const COLORREF* colour) {
    grid->PrepareCellDC(dc, row, rBase, column, cBase, kind, colour);
}

void TVF_Renderer::DrawCell(owl::TDC& dc, int row, int rBase, int column, int cBase, const RECT& cell, bool selected) {
    grid->DrawCell(dc, row, rBase, column, cBase, cell, selected);
}

bool TVF_Renderer::PaintColumn(owl::TDC& dc, const ColumnRect& column, RowPosCursor& cursor, int endRow, int rBase,
                               int* widestText, int* lowestBottom) {
    const LONG c = colBase + column.index;
    if (column.index < 0 || size_t(column.index) >= columnEntries.size())
        return true;
    const LONG stored = StoredRowCount();
    const bool printing = grid->printing;
    LONG printedRowEnd = stored, rowOffset = 0;
    if (printing) {
        printedRowEnd = LastPrintedRowEnd(stored);
        // Only the trailing open-entry columns stay out of a printout.
        if (c >= TrailingPlaceholderColumn())
            return true;
        if (savedPrintRowEnd != -1)
            rowOffset = grid->selection->Ranges().firstRow - rowBase;
    }
    int widest = 0, lowest = 0;
    for (; cursor.HasMore() && cursor.row < endRow; cursor.Next()) {
        const LONG r = cursor.row + rowOffset;
        if (printing && r >= printedRowEnd)
            continue;
        const owl::TRect rect(column.left, cursor.top, column.right, cursor.bottom - 1);
        const ULONG kind = grid->CellKind(cursor.row, rBase, c, colBase);
        grid->PrepareCellDC(dc, cursor.row, rBase, c, colBase, kind, nullptr);
        Qor::String text;
        ULONG attr = TCA_LabelLeft;
        if (r < stored && c < columnEnd) {
            text = Text(r, c);
            attr = Attr(r, c);
        }
        if (attr & TCA_Hidden)
            text = Qor::String();
        if (attr & TCA_Channel) {
            text = ChannelTitle(text);
            if (!(attr & TCA_EditText))
                text = Qor::String();
            if (attr & TCA_Placeholder)
                text = kSelectChannelText;
        }
        if (attr & TCA_Indent)
            text = Qor::String(kIndent) + text;
        if (attr & TCA_Marked) {
            const COLORREF marker = kMarkerColour;
            grid->PrepareCellDC(dc, cursor.row, rBase, c, colBase, kind, &marker);
        }
        if (printing && (attr & TCA_Placeholder))
            text = Qor::String();

        if (attr & TCA_Placeholder)
            dc.SetTextColor(::GetSysColor(COLOR_GRAYTEXT));
        const bool bold = (attr & TCA_Bold) && !(attr & (TCA_Hidden | TCA_Placeholder));
        if (!printing)
            dc.SelectObject(bold ? *boldFont : *grid->cellFont);
        dc.SetTextAlign(TA_LEFT | TA_TOP);
        dc.ExtTextOut(rect.left, rect.top, ETO_OPAQUE | ETO_CLIPPED, &rect, text.c_str(), int(text.Length()));
        const int w = dc.GetTextExtent(text.c_str(), int(text.Length())).cx;
        if (r < stored) {
            widest = std::max(widest, w);
            lowest = std::max(lowest, int(rect.bottom));
        }
    }
    if (!printing)
        dc.SelectObject(*grid->cellFont);
    if (widestText)
        *widestText = widest;
    if (lowestBottom)
        *lowestBottom = lowest;
    return true;
}

void TVF_Renderer::RowLabel(int row, int, std::wostream& out) {
    LONG r = row;
    if (grid->printing && savedPrintRowEnd != -1)
        r += grid->selection->Ranges().firstRow - rowBase;
    Qor::String text = Text(r, 0);
    if (!text.IsEmpty() && (Attr(r, 0) & TCA_Indent))
        text = Qor::String(kIndent) + text;
    out << text.c_str() << L'\0';
}

void TVF_Renderer::BeginPrint() {
    savedPrintRowEnd = savedPrintRowBase = -1;
    if (!grid->selection->HasSelection() || grid->printWholeGrid)
        return;
    savedPrintRowEnd = grid->RowCount() + rowBase;
    savedPrintRowBase = rowBase;
    const TVF_Grid::GridRanges& r = grid->selection->Ranges();
    grid->SetRowCount(int(r.endRow - r.firstRow) + rowBase, rowBase);
}

void TVF_Renderer::EndPrint() {
    if (savedPrintRowEnd == -1)
        return;
    grid->SetRowCount(savedPrintRowEnd, savedPrintRowBase);
    savedPrintRowEnd = savedPrintRowBase = -1;
}
