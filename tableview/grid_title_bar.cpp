#include "tableview/grid_title_bar.h"

#include <owl/dc.h>

#include <algorithm>

#include "tableview/grid_control.h"
#include "tableview/grid_pane.h"

namespace TVF_Grid {

namespace {
constexpr int kEdgeSlack = 4;
}

DEFINE_RESPONSE_TABLE1(GridTitleBar, owl::TWindow)
EV_WM_ERASEBKGND
EV_WM_SETCURSOR
EV_WM_LBUTTONDOWN
EV_WM_MOUSEMOVE
EV_WM_LBUTTONUP
EV_WM_LBUTTONDBLCLK
EV_WM_RBUTTONUP
EV_WM_CONTEXTMENU
END_RESPONSE_TABLE;

GridTitleBar::GridTitleBar(GridControl* owner, GridPane* cells) : owl::TWindow(owner, L""), grid(owner), pane(cells) {}

int GridTitleBar::LeftOnBar(int column) const { return pane->Column(column)->x - pane->hOffset; }

int GridTitleBar::LastRightEdge() const {
    return pane->columns.empty() ? -pane->hOffset : pane->columns.back()->Right() - pane->hOffset;
}

int GridTitleBar::HitEdge(const owl::TPoint& point) const {
    for (int c = 0; c < pane->ColumnCount(); ++c) {
        const int right = LeftOnBar(c) + pane->Column(c)->width;
        if (right - kEdgeSlack < point.x && point.x < right + kEdgeSlack)
            return c;
    }
    return -1;
}

int GridTitleBar::HitColumn(const owl::TPoint& point, int* distance) const {
    for (int c = 0; c < pane->ColumnCount(); ++c) {
        const int right = LeftOnBar(c) + pane->Column(c)->width;
        if (right - kEdgeSlack > point.x) {
            if (distance)
                *distance = right - point.x;
            return c;
        }
    }
    return -1;
}

// ---- Drawing
// -----------------------------------------------------------------------------------------------------------

void GridTitleBar::DrawTitle(owl::TDC& dc, int column, const owl::TRect& box) {
    const GridColumn* c = pane->Column(column);
    const Qor::String* text = &c->title;
    int extent = dc.GetTextExtent(text->c_str(), int(text->Length())).cx;
    bool centred = extent <= box.Width();
    if (!centred && !c->shortTitle.IsEmpty()) {
        text = &c->shortTitle;
        extent = dc.GetTextExtent(text->c_str(), int(text->Length())).cx;
        centred = extent <= box.Width();
    }
    dc.SetTextAlign(centred ? TA_CENTER | TA_TOP : TA_LEFT | TA_TOP);
    dc.ExtTextOut(centred ? (box.left + box.right) / 2 : box.left, 0, ETO_OPAQUE | ETO_CLIPPED, &box, text->c_str(),
                  int(text->Length()));
    dc.SetTextAlign(TA_LEFT | TA_TOP);
}

void GridTitleBar::DrawHeaderBox(owl::TDC& dc, int column, int left, int right, COLORREF background, COLORREF text) {
    const int H = GetClientRect().Height();
    owl::TPen shadow(::GetSysColor(COLOR_BTNSHADOW));
    owl::TPen highlight(::GetSysColor(COLOR_BTNHIGHLIGHT));
    dc.SelectObject(highlight);
    dc.MoveTo(left, 0);
    dc.LineTo(left, H);
    dc.SetBkColor(background);
    dc.SetTextColor(text);
    DrawTitle(dc, column, owl::TRect(left + 1, 0, right, H - 1));
    dc.SelectObject(shadow);
    dc.MoveTo(right, 0);
    dc.LineTo(right, H);
    dc.MoveTo(left + 1, H - 1);
    dc.LineTo(right, H - 1);
    dc.RestorePen();
}

void GridTitleBar::DrawTopLine(owl::TDC& dc) {
    owl::TPen highlight(::GetSysColor(COLOR_BTNHIGHLIGHT));
    dc.SelectObject(highlight);
    dc.MoveTo(0, 0);
    dc.LineTo(GetClientRect().Width() - 1, 0);
    dc.RestorePen();
}

void GridTitleBar::DrawHeaders(owl::TDC& dc, const owl::TRect& rect) {
    owl::TBrush face(::GetSysColor(COLOR_BTNFACE));
    dc.FillRect(rect, face);
    dc.SetBkColor(::GetSysColor(COLOR_BTNFACE));
    dc.SelectObject(*grid->titleFont);
    const owl::TRect client = GetClientRect();
    const GridRanges& sel = grid->selection->Ranges();
    const bool hasSelection = grid->selection->HasSelection();
    for (int c = pane->leftColumn; c < pane->ColumnCount(); ++c) {
        const int left = LeftOnBar(c), right = left + pane->Column(c)->width;
        if (left > client.right)
            break;
        const LONG absColumn = LONG(pane->Column(c)->id) + grid->colBase;
        const bool selected = hasSelection && absColumn >= sel.firstColumn && absColumn < sel.endColumn;
        DrawHeaderBox(dc, c, left, right, ::GetSysColor(selected ? COLOR_BTNSHADOW : COLOR_BTNFACE),
                      selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
    }
    DrawTopLine(dc);
    dc.RestoreFont();
}

void GridTitleBar::DrawDraggedHeader(owl::TDC& dc, int x) {
    const GridColumn* c = pane->Column(draggedColumn);
    if (!c)
        return;
    const int right = x + dragDistance;
    dc.SelectObject(*grid->titleFont);
    DrawHeaderBox(dc, draggedColumn, right - c->width, right, ::GetSysColor(COLOR_BTNHIGHLIGHT), RGB(0, 0, 0));
    DrawTopLine(dc);
    dc.RestoreFont();
}

void GridTitleBar::Paint(owl::TDC& dc, bool, owl::TRect& rect) { DrawHeaders(dc, rect); }

void GridTitleBar::RedrawNow(int draggedX, bool withDragged) {
    owl::TClientDC dc(GetHandle());
    DrawHeaders(dc, GetClientRect());
    if (withDragged)
        DrawDraggedHeader(dc, draggedX);
}

// ---- Cursor and mouse
// -------------------------------------------------------------------------------------------------

bool GridTitleBar::EvSetCursor(HWND hWndCursor, UINT hitTest, UINT) {
    if (hWndCursor == GetHandle() && hitTest == HTCLIENT) {
        POINT p{};
        ::GetCursorPos(&p);
        ::ScreenToClient(GetHandle(), &p);
        if (GetClientRect().Contains(owl::TPoint(p.x, p.y))) {
            const bool onEdge = grid->resizable && HitEdge(owl::TPoint(p.x, p.y)) >= 0;
            ::SetCursor(::LoadCursorW(nullptr, onEdge ? IDC_SIZEWE : IDC_ARROW));
        }
    }
    return true;
}

void GridTitleBar::EvLButtonDown(UINT, const owl::TPoint& point) {
    pane->SetFocus();
    int distance = 0;
    draggedColumn = HitColumn(point, &distance);
    dragDistance = distance;
    const int edge = HitEdge(point);
    const bool pastLast = point.x > LastRightEdge();
    if (pastLast && edge < 0) {
        grid->selection->Clear();
        return;
    }
    if (pastLast || edge >= 0) {
        draggedColumn = edge;
        if (edge >= 0)
            dragDistance = LeftOnBar(edge) + pane->Column(edge)->width - point.x;
    }
    if (draggedColumn < 0)
        return;
    grid->Select(GridPos{grid->rowBase - 1, grid->rowBase}, GridPos{draggedColumn + grid->colBase, grid->colBase});
    if (grid->resizable && edge >= 0) {
        minRightEdge = 0;
        for (int c = 0; c < draggedColumn; ++c)
            minRightEdge += pane->Column(c)->minWidth;
        resizingColumn = true;
        SetCapture();
        pane->ResetRepaintRange();
    } else if (grid->movable) {
        movingColumn = true;
        RedrawNow(point.x, true);
        SetCapture();
    }
}

void GridTitleBar::EvMouseMove(UINT, const owl::TPoint& point) {
    if (resizingColumn) {
        const int right = std::max(int(point.x) + pane->hOffset, minRightEdge);
        pane->SetColumnRightEdge(draggedColumn, right);
        RedrawNow(0, false);
        return;
    }
    if (movingColumn) {
        RedrawNow(point.x, true);
        return;
    }
    const int primary = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    if (!(::GetAsyncKeyState(primary) & 0x8000) || GridControl::MouseModifiers() != 0)
        return;
    int column = HitColumn(point);
    if (column < 0)
        column = pane->ColumnCount() - 1;
    if (column < 0)
        return;
    grid->selection->ExtendTo(0, GridPos{grid->rowBase - 1, grid->rowBase},
                              GridPos{column + grid->colBase, grid->colBase});
    if (column >= pane->leftColumn + pane->FitCount(pane->leftColumn))
        grid->ScrollColumns(1);
}

void GridTitleBar::EvLButtonUp(UINT, const owl::TPoint& point) {
    const GridPos header{grid->rowBase - 1, grid->rowBase};
    if (resizingColumn) {
        ReleaseCapture();
        resizingColumn = false;
        pane->FinishColumnResize(draggedColumn);
        return;
    }
    int column = HitColumn(point);
    if (movingColumn) {
        ReleaseCapture();
        movingColumn = false;
        Invalidate(false);
        UpdateWindow();
        // A drop right of the last column moves the column to the end.
        if (column < 0)
            column = pane->ColumnCount() - 1;
        if (column == draggedColumn)
            grid->FinishMouseSelection(header, GridPos{column + grid->colBase, grid->colBase});
        else if (column >= 0)
            grid->ColumnMoved(draggedColumn + grid->colBase, grid->colBase, column + grid->colBase, grid->colBase);
        return;
    }
    if (column < 0)
        column = pane->ColumnCount() - 1;
    if (column >= 0)
        grid->FinishMouseSelection(header, GridPos{column + grid->colBase, grid->colBase});
}

void GridTitleBar::EvLButtonDblClk(UINT, const owl::TPoint& point) {
    const int edge = HitEdge(point);
    if (point.x >= LastRightEdge() && edge < 0) {
        grid->selection->Clear();
        return;
    }
    const int column = edge >= 0 ? edge : HitColumn(point);
    if (column < 0)
        return;
    const GridPos header{grid->rowBase - 1, grid->rowBase}, col{column + grid->colBase, grid->colBase};
    const ULONG modifiers = GridControl::MouseModifiers() | MM_Double;
    grid->selection->Select(header, col, modifiers);
    grid->selection->FinishMouseSelection(header, col, modifiers);
}

void GridTitleBar::EvRButtonUp(UINT, const owl::TPoint& point) {
    const int column = HitColumn(point);
    if (point.x >= LastRightEdge() || column < 0) {
        grid->selection->Clear(); // and no menu
        return;
    }
    {
        const GridPos header{grid->rowBase - 1, grid->rowBase}, col{column + grid->colBase, grid->colBase};
        const ULONG modifiers = GridControl::MouseModifiers() | MM_Right;
        grid->selection->Select(header, col, modifiers);
        grid->selection->FinishMouseSelection(header, col, modifiers);
    }
    DefaultProcessing();
}

void GridTitleBar::EvContextMenu(HWND, int, int) {
    if (!grid->handler || !grid->lists || pane->ColumnCount() == 0)
        return;
    POINT p{};
    ::GetCursorPos(&p);
    ::ScreenToClient(GetHandle(), &p);
    const int column = pane->ColumnAtX(p.x + pane->hOffset);
    ULONG count = 0;
    const LONG headerRow = grid->rowBase - 1;
    const ULONG absColumn = ULONG(column + grid->colBase);
    if (FAILED(grid->lists->GetListKind(0, headerRow, absColumn, &count)) || count == 0)
        return;
    if (UINT choice = TrackCellMenu(grid, grid->GetHandle(), headerRow, absColumn, count))
        grid->ListItemChosen(2, headerRow, grid->rowBase, column + grid->colBase, grid->colBase, choice - 1);
}

} // namespace TVF_Grid
