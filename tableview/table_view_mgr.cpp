#include "tableview/table_view_mgr.h"

#include <owl/window.h>

#include <algorithm>

#include "base/xqor.h"
#include "tableview/table_view.h"

TVF_TableViewMgr::TVF_TableViewMgr() = default;

TVF_TableViewMgr::~TVF_TableViewMgr() { DeleteView(); }

void TVF_TableViewMgr::DeleteView() {
    if (!view)
        return;
    TVF_TableView* old = view;
    view = nullptr;
    old->Teardown();
    delete old;
}

// ---- Layout
// ----------------------------------------------------------------------------------------------------------

ULONG TVF_TableViewMgr::MapColumn(ULONG position) const {
    return position < columnOrder.size() ? columnOrder[position] : position;
}

LONG TVF_TableViewMgr::PositionOf(ULONG column) const {
    auto it = std::find(columnOrder.begin(), columnOrder.end(), column);
    return it == columnOrder.end() ? -1 : LONG(it - columnOrder.begin());
}

bool TVF_TableViewMgr::IsFilled() const {
    const TVF_Renderer* renderer = view ? view->MainRenderer() : nullptr;
    return renderer && renderer->columnEnd != renderer->columnStart;
}

void TVF_TableViewMgr::ResetColumns() {
    if (!data)
        return;
    ULONG n = 0;
    data->GetCount(0, &n);
    columnOrder.clear();
    columnWidths.clear();
    for (ULONG i = 0; i < n; ++i) {
        columnOrder.push_back(i);
        columnWidths.push_back(defaultWidth);
    }
}

HRESULT TVF_TableViewMgr::MoveColumn(ULONG, ULONG from, ULONG to) {
    if (from >= columnOrder.size())
        return E_FAIL;
    const ULONG column = columnOrder[from];
    columnOrder.erase(columnOrder.begin() + from);
    columnOrder.insert(columnOrder.begin() + std::min<size_t>(to, columnOrder.size()), column);
    return S_OK;
}

HRESULT TVF_TableViewMgr::GetColumnWidth(ULONG, ULONG position, ULONG* width) {
    if (!width)
        return E_POINTER;
    *width = defaultWidth;
    if (!IsFilled())
        return S_OK;
    const ULONG column = MapColumn(position);
    if (position >= columnWidths.size() || column >= columnWidths.size())
        return E_FAIL;
    *width = columnWidths[column] - kStoredWidthExtra;
    return S_OK;
}

HRESULT TVF_TableViewMgr::SetColumnWidth(ULONG, ULONG position, ULONG width) {
    if (!IsFilled())
        return S_OK;
    const ULONG column = MapColumn(position);
    if (position >= columnWidths.size() || column >= columnWidths.size())
        return E_FAIL;
    columnWidths[column] = width + kStoredWidthExtra;
    return S_OK;
}

HRESULT TVF_TableViewMgr::SaveLayout(ULONG, IBinOutStream* out) {
    if (!out)
        return E_POINTER;
    const ULONG n = ULONG(columnOrder.size());
    out->WriteULong(kLayoutVersion);
    out->WriteULong(n);
    for (ULONG column : columnOrder)
        out->WriteULong(column);
    for (ULONG i = 0; i < n; ++i)
        out->WriteULong(i < columnWidths.size() ? columnWidths[i] : defaultWidth);
    out->WriteULong(kLayoutTrailer);
    return S_OK;
}

HRESULT TVF_TableViewMgr::LoadLayout(ULONG, IBinInStream* in) {
    if (!in)
        return E_POINTER;
    ULONG version = 0;
    if (in->ReadULong(&version) != S_OK) {
        columnOrder.clear();
        columnWidths.clear();
        ResetColumns();
        return E_FAIL;
    }
    if (version > kLayoutVersion)
        ThrowXQor(QOR_E_NEWER_VERSION);
    columnOrder.clear();
    columnWidths.clear();
    // Entries are taken as they arrive: a count from the stream allocates nothing by itself, and reading stops at
    // the first failed read.
    ULONG n = 0;
    bool complete = in->ReadULong(&n) == S_OK;
    for (ULONG i = 0; complete && i < n; ++i) {
        ULONG column = 0;
        complete = in->ReadULong(&column) == S_OK;
        if (complete)
            columnOrder.push_back(column);
    }
    for (ULONG i = 0; complete && version > 1 && i < n; ++i) {
        ULONG width = 0;
        complete = in->ReadULong(&width) == S_OK;
        if (complete)
            columnWidths.push_back(width);
    }
    ULONG trailer = 0;
    complete = complete && in->ReadULong(&trailer) == S_OK;

    // The order must name each of its columns once before anything indexes with it.
    std::vector<bool> seen(columnOrder.size(), false);
    bool permutation = true;
    for (ULONG column : columnOrder) {
        if (column >= seen.size() || seen[column]) {
            permutation = false;
            break;
        }
        seen[column] = true;
    }
    if (!complete || !permutation) {
        columnOrder.clear();
        columnWidths.clear();
        ResetColumns();
        return E_FAIL;
    }
    return trailer == kLayoutTrailer ? S_OK : E_FAIL;
}

// ---- The window
// ------------------------------------------------------------------------------------------------------

HRESULT TVF_TableViewMgr::CreateView(ULONG style, HWND parent, IDocumentFrame* frame, IMessageHandler* ownerHandler,
                                     ITableDataManager* dataSource, ITableStoredRowInfo* rowInfo,
                                     ITableUserActionHandler* actions, IListGenerator* lists) {
    if (!parent || !dataSource || !rowInfo)
        return E_FAIL;
    owl::TWindow* parentWindow = owl::TWindow::GetWindowPtr(parent);
    if (!parentWindow)
        return E_FAIL;
    auto* next = new TVF_TableView(parentWindow, static_cast<ITableViewMgrInternal*>(this), frame, ownerHandler);
    DeleteView();
    view = next;
    data = dataSource;
    handler = actions;
    ULONG n = 0;
    data->GetCount(0, &n);
    if (n != columnOrder.size())
        ResetColumns();
    HRESULT hr = S_OK;
    if (frame)
        hr = view->Create(style, frame, static_cast<ITableDataManager*>(this), rowInfo,
                          static_cast<ITableUserActionHandler*>(this), lists);
    // A parent that already has its window does not create its children again.
    if (parentWindow->GetHandle())
        view->owl::TWindow::Create();
    return hr;
}

HRESULT TVF_TableViewMgr::MoveView(ULONG, LONG x, LONG y, LONG width, LONG height, LONG labelWidth,
                                   LONG newDefaultWidth, LONG secondHeight) {
    if (ULONG(newDefaultWidth) != defaultWidth) {
        defaultWidth = ULONG(newDefaultWidth);
        ResetColumns();
    }
    if (!view)
        return E_FAIL;
    view->Move(x, y, width, height, labelWidth, newDefaultWidth, secondHeight);
    return S_OK;
}

HRESULT TVF_TableViewMgr::DestroyView(ULONG) {
    DeleteView();
    return S_OK;
}

HRESULT TVF_TableViewMgr::Refresh(ULONG) {
    if (!view || !data)
        return E_FAIL;
    ULONG n = 0;
    data->GetCount(0, &n);
    while (columnOrder.size() < n) {
        columnOrder.push_back(ULONG(columnOrder.size()));
        columnWidths.push_back(defaultWidth);
    }
    if (n < columnOrder.size())
        ResetColumns();
    view->Refresh(n);
    return S_OK;
}

HRESULT TVF_TableViewMgr::SetCurrentCell(ULONG, LONG row, ULONG column) {
    if (!view)
        return E_FAIL;
    const LONG position = PositionOf(column);
    if (position >= 0)
        view->InvalidateCell(row, position);
    return S_OK;
}

HRESULT TVF_TableViewMgr::SelectRows(ULONG flags, LONG firstRow, LONG endRow) {
    if (!view)
        return E_FAIL;
    view->SelectRows(flags, firstRow, endRow);
    return S_OK;
}

HRESULT TVF_TableViewMgr::SelectCell(ULONG flags, ULONG column, LONG firstRow, LONG endRow) {
    if (!view)
        return E_FAIL;
    view->SelectCell(flags, std::max<LONG>(PositionOf(column), 0), firstRow, endRow);
    return S_OK;
}

HRESULT TVF_TableViewMgr::SetStyle(ULONG style) {
    if (!view)
        return E_FAIL;
    view->ApplyStyle(style);
    return S_OK;
}

HRESULT TVF_TableViewMgr::AddToDataPad(ULONG) {
    if (!view)
        return E_FAIL;
    return view->AddToDataPad();
}

HRESULT TVF_TableViewMgr::ScrollToRow(ULONG flags, LONG row) {
    if (!view)
        return E_FAIL;
    if (!showLatestRow)
        view->ScrollToRow(flags, row);
    return S_OK;
}

HRESULT TVF_TableViewMgr::SetShowLatestRow(ULONG, VARIANT_BOOL on) {
    if (!view)
        return E_FAIL;
    showLatestRow = on != 0;
    view->SetShowLatestRow(showLatestRow);
    return S_OK;
}

HRESULT TVF_TableViewMgr::ExportCsv(ULONG, Qor::String* fileName) {
    if (!view)
        return E_FAIL;
    return view->ExportCsv(fileName);
}

// ---- Forwarding to the client ---------------------------------------------------------------------------------------

HRESULT TVF_TableViewMgr::OnSelectionChanged(ULONG flags, const TableColumnSpan* spans, ULONG count) {
    if (!handler || !IsFilled())
        return S_OK;
    std::vector<TableColumnSpan> mapped(spans, spans + count);
    for (TableColumnSpan& span : mapped)
        span.column = MapColumn(span.column);
    return handler->OnSelectionChanged(flags, mapped.data(), count);
}

HRESULT TVF_TableViewMgr::OnBeginCellEdit(ULONG flags, LONG row, ULONG column) {
    if (!handler || !IsFilled())
        return S_OK;
    return handler->OnBeginCellEdit(flags, row, MapColumn(column));
}

HRESULT TVF_TableViewMgr::OnCellEdited(ULONG flags, LONG row, ULONG column, IQorString* text) {
    if (!handler || !IsFilled())
        return S_OK;
    return handler->OnCellEdited(flags, row, MapColumn(column), text);
}

HRESULT TVF_TableViewMgr::OnListItemChosen(ULONG flags, ULONG kind, LONG row, ULONG column, ULONG index) {
    if (!handler || !IsFilled())
        return S_OK;
    return handler->OnListItemChosen(flags, kind, row, MapColumn(column), index);
}

HRESULT TVF_TableViewMgr::OnShowLatestRowChanged(ULONG flags, VARIANT_BOOL on) {
    if (!handler || !IsFilled())
        return S_OK;
    return handler->OnShowLatestRowChanged(flags, on ? VARIANT_BOOL(-1) : VARIANT_BOOL(0));
}

HRESULT TVF_TableViewMgr::GetCellText(ULONG flags, LONG row, ULONG column, IQorString** text) {
    if (!IsFilled()) {
        if (!text)
            return E_POINTER;
        *text = Qor::String().CopyIQorString();
        return S_OK;
    }
    return data->GetCellText(flags, row, MapColumn(column), text);
}

HRESULT TVF_TableViewMgr::GetCellAttr(ULONG flags, LONG row, ULONG column, ULONG* attr) {
    if (!IsFilled()) {
        if (!attr)
            return E_POINTER;
        *attr = TCA_LabelLeft;
        return S_OK;
    }
    return data->GetCellAttr(flags, row, MapColumn(column), attr);
}

HRESULT TVF_TableViewMgr::GetCount(ULONG flags, ULONG* count) { return data ? data->GetCount(flags, count) : E_FAIL; }

HRESULT TVF_TableViewMgr::GetSourceName(ULONG flags, IQorString** name) {
    return data ? data->GetSourceName(flags, name) : E_FAIL;
}

HRESULT TVF_TableViewMgr::GetTitle(ULONG flags, IQorString** title) {
    return data ? data->GetTitle(flags, title) : E_FAIL;
}
