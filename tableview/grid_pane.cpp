#include "tableview/grid_pane.h"

#include <owl/dc.h>
#include <owl/menu.h>

#include <algorithm>
#include <climits>

#include "tableview/grid_control.h"
#include "tableview/grid_editors.h"
#include "tableview/row_numbers_pane.h"

namespace TVF_Grid {

DEFINE_RESPONSE_TABLE1(GridPane, owl::TWindow)
EV_WM_SIZE
EV_WM_ERASEBKGND
EV_WM_KEYDOWN
EV_WM_LBUTTONDOWN
EV_WM_LBUTTONUP
EV_WM_LBUTTONDBLCLK
EV_WM_RBUTTONDOWN
EV_WM_RBUTTONUP
EV_WM_MOUSEMOVE
EV_WM_CONTEXTMENU
EV_MESSAGE(kReapEditors, EvReapEditors)
END_RESPONSE_TABLE;

GridPane::GridPane(GridControl* owner) : owl::TWindow(owner, L""), grid(owner), renderer(owner) {
    Attr.Style |= WS_CLIPCHILDREN;
    columns.reserve(16);
}

GridPane::~GridPane() {
    DestroyEditor();
    ReapEditors();
    if (renderer)
        renderer->ReleaseRenderer();
}

// ---- Columns ------------------------------------------------------------------------------------------------------

void GridPane::AddColumn(GridColumn* column) {
    if (!column)
        return;
    column->x = columns.empty() ? 0 : columns.back()->Right() + kColumnGap;
    column->pane = this;
    if (columns.size() == columns.capacity())
        columns.reserve(columns.size() + 8);
    columns.emplace_back(column);
}

void GridPane::RemoveAllColumns() {
    DestroyEditor();
    columns.clear();
    leftColumn = 0;
    hOffset = 0;
}

int GridPane::TotalWidth() const {
    int total = 0;
    for (const auto& c : columns)
        total += c->width + kColumnGap;
    return total;
}

int GridPane::ColumnAtX(int contentX) const {
    for (int c = 0; c < ColumnCount(); ++c)
        if (contentX >= columns[size_t(c)]->x && contentX <= columns[size_t(c)]->Right())
            return c;
    return ColumnCount() - 1;
}

int GridPane::FitCount(int from) const {
    int count = 0;
    for (int c = std::max(from, 0), sum = 0; c < ColumnCount(); ++c) {
        sum += columns[size_t(c)]->width + kColumnGap;
        if (sum > grid->paneWidth)
            break;
        ++count;
    }
    return count;
}

int GridPane::LastPageFirstColumn() const {
    const int n = ColumnCount();
    for (int c = n - 1, sum = 0; c >= 0; --c) {
        sum += columns[size_t(c)]->width + kColumnGap;
        if (sum > grid->paneWidth)
            return c == n - 1 ? n - 1 : c + 1;
    }
    return 0;
}

void GridPane::ResetRepaintRange() {
    repaintLeft = INT_MAX;
    repaintRight = columns.empty() ? 0 : columns.back()->Right();
}

void GridPane::SetColumnRightEdge(int column, int newRight) {
    if (column < 0 || column >= ColumnCount())
        return;
    int leftmostChanged = column;
    const int oldRight = columns.back()->Right();
    GridColumn* dragged = columns[size_t(column)].get();
    if (newRight <= dragged->Right()) {
        // The edge moves left: the columns from this one leftwards give way, none below its minimum width.
        int edge = newRight;
        for (int c = column; c >= 0; --c) {
            GridColumn* k = columns[size_t(c)].get();
            leftmostChanged = c;
            if (!k->resizable) {
                k->x = std::max<int>(edge - k->width, 0);
                edge = k->x - kColumnGap;
            } else if (edge - k->x > k->minWidth) {
                k->width = edge - k->x;
                break;
            } else {
                k->width = k->minWidth;
                k->x = std::max<int>(edge - k->minWidth, 0);
                edge = k->x - kColumnGap;
            }
            if (k->x <= 0)
                break;
        }
    } else {
        for (int c = column; c >= 0; --c) {
            GridColumn* k = columns[size_t(c)].get();
            if (!k->resizable)
                continue;
            k->width = newRight - k->x;
            leftmostChanged = c;
            break;
        }
    }
    // Every column from the leftmost one changed sits one grid line after its left neighbour.
    for (int c = std::max(leftmostChanged, 1); c < ColumnCount(); ++c)
        columns[size_t(c)]->x = columns[size_t(c) - 1]->Right() + kColumnGap;
    if (leftmostChanged == 0)
        columns[0]->x = 0;
    repaintLeft = std::min<int>(repaintLeft, columns[size_t(leftmostChanged)]->x);
    repaintRight = std::max({repaintRight, oldRight, columns.back()->Right()});
}

void GridPane::FinishColumnResize(int column) {
    if (GetHandle()) {
        const owl::TRect client = GetClientRect();
        InvalidateRect(owl::TRect(std::max(repaintLeft, 0) - hOffset, 0, repaintRight - hOffset + 1, client.bottom),
                       false);
    }
    if (editor && editColumn >= 0)
        if (owl::TWindow* w = editor->Window())
            w->MoveWindow(CellRect(editRow, editColumn), true);
    if (const GridColumn* c = Column(column))
        grid->ColumnResized(int(c->id) + grid->colBase, grid->colBase, c->width);
}

// ---- Rows and scrolling
// -----------------------------------------------------------------------------------------------

void GridPane::ScrollContent(int dx, int dy) {
    if (!GetHandle() || (dx == 0 && dy == 0))
        return;
    const owl::TRect client = GetClientRect();
    if (std::abs(dy) < client.Height() && std::abs(dx) < client.Width())
        ::ScrollWindowEx(GetHandle(), dx, dy, nullptr, nullptr, nullptr, nullptr,
                         SW_INVALIDATE | SW_ERASE | SW_SCROLLCHILDREN);
    else
        Invalidate(false);
}

void GridPane::SetTopRow(int row, bool clamp) {
    if (row < 0)
        row = 0;
    if (columns.empty())
        return;
    if (row >= rowCount)
        row = rowCount - 1;
    if (clamp && rowCount - row < visibleRows)
        row = std::max(rowCount - visibleRows, 0);
    row = std::max(row, 0);
    if (row == topRow)
        return;
    const int old = topRow;
    topRow = row;
    vOffset = topRow * rowHeight;
    ScrollContent(0, (old - topRow) * rowHeight);
}

void GridPane::SetLeftColumn(int index) {
    if (index < 0)
        index = 0;
    if (index == leftColumn || index >= ColumnCount())
        return;
    index = std::min(index, LastPageFirstColumn());
    if (index == leftColumn)
        return;
    const int oldX = columns[size_t(leftColumn)]->x;
    leftColumn = index;
    hOffset = columns[size_t(index)]->x;
    ScrollContent(oldX - hOffset, 0);
    if (GetHandle())
        UpdateWindow();
}

void GridPane::InvalidateCell(int row, int column) {
    if (GetHandle())
        InvalidateRect(CellRect(row - grid->rowBase, column - grid->colBase), false);
}

owl::TRect GridPane::CellRect(int row, int column) const {
    const GridColumn* c = Column(column);
    if (!c)
        return owl::TRect();
    const int top = row * rowHeight - vOffset;
    return owl::TRect(c->x - hOffset, top, c->Right() - hOffset, top + rowHeight - 1);
}

bool GridPane::InsideCells(const owl::TPoint& p, bool edgesCount) const {
    if (columns.empty())
        return false;
    const int right = columns.back()->Right() - hOffset, bottom = rowCount * rowHeight - vOffset;
    return edgesCount ? (p.x <= right && p.y <= bottom) : (p.x < right && p.y < bottom);
}

void GridPane::CellAt(const owl::TPoint& p, GridPos& row, GridPos& column) const {
    // Rows past the table are the last row: nothing outside it reaches the owner.
    const int r = std::clamp(RowAt(p.y), 0, std::max(rowCount - 1, 0));
    row = GridPos{r + grid->rowBase, grid->rowBase};
    column = GridPos{ColumnAtX(p.x + hOffset) + grid->colBase, grid->colBase};
}

void GridPane::EvSize(UINT, const owl::TSize&) {
    DefaultProcessing();
    visibleRows = GetClientRect().Height() / rowHeight;
}

// ---- Painting
// ---------------------------------------------------------------------------------------------------------

void GridPane::Paint(owl::TDC& dc, bool, owl::TRect& update) {
    const owl::TRect client = GetClientRect();
    owl::TScreenDC screen;
    if (!bitmap || bitmap->Width() < client.Width() || bitmap->Height() < client.Height())
        bitmap = std::make_unique<owl::TBitmap>(screen, std::max(client.Width(), 1), std::max(client.Height(), 1));
    owl::TMemoryDC mem(screen);
    mem.SelectObject(*bitmap);
    owl::TBrush white(RGB(255, 255, 255));
    mem.FillRect(client, white);

    const int rb = grid->rowBase, cb = grid->colBase;
    if (!columns.empty()) {
        const owl::TRect content = update.OffsetBy(hOffset, vOffset);
        const int firstColumn = ColumnAtX(content.left), lastColumn = ColumnAtX(content.right);
        const int firstRow = std::max<int>(content.top, 0) / rowHeight;
        const int endRow = std::min<int>((content.bottom + rowHeight - 1) / rowHeight + 1, rowCount);
        renderer->BeginPaint();
        owl::TPen line(::GetSysColor(COLOR_3DLIGHT));
        for (int c = firstColumn; c <= lastColumn; ++c) {
            GridColumn* column = columns[size_t(c)].get();
            const int absColumn = int(column->id) + cb;
            grid->ColumnPainting(absColumn, cb);
            renderer->BeginColumn(firstRow + rb, rb, absColumn, cb);
            const int left = column->x - hOffset, right = left + column->width;
            if (gridLines) {
                mem.SelectObject(line);
                mem.MoveTo(right, 0);
                mem.LineTo(right, client.bottom);
                mem.RestorePen();
            }
            std::unique_ptr<RowPosCursor> cursor(column->MakeRowCursor(firstRow + rb, rb, endRow + rb, rb));
            mem.SelectObject(*grid->cellFont);
            int widest = 0, lowest = 0;
            const bool oneByOne = renderer->PaintColumn(mem, ColumnRect{c, left, right, update.top, update.bottom},
                                                        *cursor, endRow + rb, rb, &widest, &lowest);
            std::unique_ptr<RowPosCursor> cells(column->MakeRowCursor(firstRow + rb, rb, endRow + rb, rb));
            for (; cells->HasMore(); cells->Next()) {
                if (gridLines) {
                    mem.SelectObject(line);
                    mem.MoveTo(0, cells->bottom - 1);
                    mem.LineTo(right, cells->bottom - 1);
                    mem.RestorePen();
                }
                if (!oneByOne)
                    continue;
                const ULONG kind = grid->CellKind(cells->row, rb, absColumn, cb);
                if (cells->row >= rowCount + rb || kind == kCellKindSkipped)
                    continue;
                renderer->BeginCell(cells->row, rb);
                renderer->PrepareCellDC(mem, cells->row, rb, absColumn, cb, kind, nullptr);
                const RECT cell{left, cells->top, right, cells->bottom};
                renderer->DrawCell(mem, cells->row, rb, absColumn, cb, cell,
                                   grid->selection->Contains(GridPos{cells->row, rb}, GridPos{absColumn, cb}));
            }
            mem.RestoreFont();
        }
        renderer->EndPaint();
    }
    dc.BitBlt(update, mem, update.TopLeft(), SRCCOPY);
}

// ---- Mouse and keys ------------------------------------------------------------------------------------------------

void GridPane::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    if (!grid->OnKeyDown(key, repeatCount, flags))
        DefaultProcessing();
}

bool GridPane::PressCell(const owl::TPoint& point, ULONG kind, GridPos& row, GridPos& column) {
    SetFocus();
    if (!InsideCells(point)) {
        grid->selection->Clear();
        return false;
    }
    CellAt(point, row, column);
    grid->selection->Select(row, column, GridControl::MouseModifiers() | kind);
    return true;
}

void GridPane::EvLButtonDown(UINT, const owl::TPoint& point) {
    GridPos row, column;
    if (!PressCell(point, 0, row, column))
        return;
    if (grid->CellAttr(row.index, column.index) & (TCA_EditText | TCA_Channel))
        BeginEdit(row.index - row.base, column.index - column.base, 0);
}

void GridPane::EvLButtonUp(UINT modKeys, const owl::TPoint& point) {
    if (grid->fullRow) {
        grid->rowNumbers->HandleMessage(WM_LBUTTONUP, modKeys, MAKELPARAM(0, point.y));
        return;
    }
    GridPos row, column;
    CellAt(point, row, column);
    grid->FinishMouseSelection(row, column);
}

void GridPane::EvLButtonDblClk(UINT modKeys, const owl::TPoint& point) {
    if (grid->fullRow) {
        grid->rowNumbers->HandleMessage(WM_LBUTTONDBLCLK, modKeys, MAKELPARAM(0, point.y));
        return;
    }
    if (!InsideCells(point))
        return;
    GridPos row, column;
    CellAt(point, row, column);
    const GridColumn* c = Column(column.index - column.base);
    const LONG columnIndex = c ? LONG(c->id) + grid->colBase : column.index;
    grid->selection->SetSelection(GridRanges{row.index, row.base, row.index + 1, row.base, columnIndex, column.base,
                                             columnIndex + 1, column.base});
    const ULONG modifiers = GridControl::MouseModifiers() | MM_Double;
    grid->selection->Select(row, column, modifiers);
    grid->selection->FinishMouseSelection(row, column, modifiers);
    if (grid->editable && (grid->CellAttr(row.index, column.index) & TCA_EditList))
        RestartEdit(row.index - row.base, column.index - column.base);
}

void GridPane::EvRButtonDown(UINT, const owl::TPoint& point) {
    GridPos row, column;
    PressCell(point, MM_Right, row, column);
}

void GridPane::EvRButtonUp(UINT, const owl::TPoint& point) {
    if (InsideCells(point, true)) {
        GridPos row, column;
        CellAt(point, row, column);
        grid->selection->FinishMouseSelection(row, column, GridControl::MouseModifiers() | MM_Right);
    }
    DefaultProcessing();
}

void GridPane::EvMouseMove(UINT modKeys, const owl::TPoint& point) {
    if (grid->fullRow) {
        grid->rowNumbers->HandleMessage(WM_MOUSEMOVE, modKeys, MAKELPARAM(0, point.y));
        return;
    }
    const int primary = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    const ULONG modifiers = GridControl::MouseModifiers();
    if (!(::GetAsyncKeyState(primary) & 0x8000) || modifiers)
        return;
    GridPos row, column;
    CellAt(point, row, column);
    grid->selection->ExtendTo(modifiers, row, column);
    if (column.index - column.base >= leftColumn + FitCount(leftColumn))
        grid->ScrollColumns(1);
    if (RowAt(point.y) > topRow + visibleRows - 1)
        grid->ScrollRows(1);
}

UINT TrackCellMenu(GridControl* grid, HWND owner, LONG row, ULONG column, ULONG count) {
    owl::TPopupMenu menu;
    for (ULONG i = 0; i < count; ++i) {
        Qor::String text;
        grid->lists->GetListItem(0, row, column, i, Qor::IQorStringOutArg(text));
        menu.AppendMenu(MF_STRING, i + 1, text.c_str());
    }
    POINT at{};
    ::GetCursorPos(&at);
    return UINT(::TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, owner, nullptr));
}

void GridPane::EvContextMenu(HWND, int, int) {
    if (!grid->handler || !grid->lists || !grid->selection->IsSingleCell())
        return;
    const GridRanges& r = grid->selection->Ranges();
    ULONG count = 0;
    if (FAILED(grid->lists->GetListKind(0, r.firstRow, ULONG(r.firstColumn), &count)) || count == 0)
        return;
    if (UINT choice = TrackCellMenu(grid, grid->GetHandle(), r.firstRow, ULONG(r.firstColumn), count))
        grid->ListItemChosen(2, r.firstRow, r.firstRowBase, r.firstColumn, r.firstColumnBase, choice - 1);
}

} // namespace TVF_Grid
