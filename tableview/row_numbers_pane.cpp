#include "tableview/row_numbers_pane.h"

#include <owl/dc.h>

#include <algorithm>
#include <sstream>

#include "tableview/draw_3d_frame.h"
#include "tableview/grid_control.h"
#include "tableview/grid_pane.h"

namespace TVF_Grid {

DEFINE_RESPONSE_TABLE1(RowNumbersPane, owl::TWindow)
EV_WM_TIMER
EV_WM_SETFOCUS
EV_WM_KILLFOCUS
EV_WM_ERASEBKGND
EV_WM_LBUTTONDOWN
EV_WM_LBUTTONUP
EV_WM_LBUTTONDBLCLK
EV_WM_RBUTTONUP
EV_WM_MOUSEMOVE
EV_WM_CONTEXTMENU
END_RESPONSE_TABLE;

RowNumbersPane::RowNumbersPane(GridControl* owner, GridPane* cells)
    : owl::TWindow(owner, L""), grid(owner), pane(cells) {}

int RowNumbersPane::RowAt(int y) const { return (y + pane->vOffset) / pane->rowHeight; }

bool RowNumbersPane::Inside(int y) const { return y < pane->rowCount * pane->rowHeight - pane->vOffset; }

// ---- Painting
// ---------------------------------------------------------------------------------------------------------

void RowNumbersPane::Paint(owl::TDC& dc, bool, owl::TRect& update) {
    paintedTopRow = pane->topRow;
    const int h = pane->rowHeight, rb = grid->rowBase;
    const int w = GetClientRect().Width();
    int row = (update.top + pane->vOffset) / h;
    int y = (row - pane->topRow) * h;
    dc.SelectObject(*grid->cellFont);
    const GridRanges& sel = grid->selection->Ranges();
    const bool hasSelection = grid->selection->HasSelection();
    for (; y < update.bottom; ++row, y += h) {
        owl::TRect box(0, y, w, y + h);
        const bool selected = hasSelection && row + rb >= sel.firstRow && row + rb < sel.endRow;
        if (selected) {
            owl::TBrush shadow(::GetSysColor(COLOR_BTNSHADOW));
            dc.FillRect(box, shadow);
            dc.SetBkColor(::GetSysColor(COLOR_BTNSHADOW));
            dc.SetTextColor(RGB(255, 255, 255));
        } else {
            owl::TBrush face(::GetSysColor(COLOR_BTNFACE));
            dc.FillRect(box, face);
            Draw3DFrame(dc, box.left, box.top, box.right - 1, box.bottom - 1);
            dc.SetBkColor(::GetSysColor(COLOR_BTNFACE));
            dc.SetTextColor(RGB(0, 0, 0));
        }
        owl::TRect label = box.InflatedBy(-1, -1);
        // Rows past the grid's last one have no label: the data source has no such row to ask.
        std::wostringstream out;
        if (row < pane->rowCount)
            grid->RowLabel(row + rb, rb, out);
        const std::wstring text = out.str().c_str(); // up to the terminating zero
        const int extent = dc.GetTextExtent(text.c_str(), int(text.size())).cx;
        if (extent > grid->rowNumberWidth) {
            // A label that does not fit widens the pane until the grid is resized again.
            grid->rowNumberWidth = extent;
            grid->Layout();
            grid->Invalidate(false);
        }
        const ULONG attr = row < pane->rowCount ? grid->CellAttr(row + rb, grid->colBase - 1) : 0x20;
        const UINT format =
            (attr & TCA_LabelLeft) ? (DT_VCENTER | DT_SINGLELINE) : (DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        dc.SetBkMode(TRANSPARENT);
        dc.DrawText(text.c_str(), int(text.size()), label, format);
        dc.SetBkMode(OPAQUE);
    }
    dc.RestoreFont();
}

void RowNumbersPane::SyncScroll() {
    if (!GetHandle())
        return;
    const int delta = pane->topRow - paintedTopRow;
    if (delta == 0)
        return;
    if (std::abs(delta) < pane->visibleRows)
        ::ScrollWindowEx(GetHandle(), 0, pane->rowHeight * (paintedTopRow - pane->topRow), nullptr, nullptr, nullptr,
                         nullptr, SW_INVALIDATE | SW_ERASE | SW_SCROLLCHILDREN);
    else
        Invalidate(false);
    paintedTopRow = pane->topRow;
    UpdateWindow();
}

void RowNumbersPane::InvalidateSelectedBand() {
    if (!grid->selection->HasSelection())
        return;
    const GridRanges& sel = grid->selection->Ranges();
    const int h = pane->rowHeight, v = pane->vOffset;
    const int top = (sel.firstRow - grid->rowBase) * h - v;
    const int bottom = (sel.endRow - grid->rowBase) * h - v + h;
    InvalidateRect(owl::TRect(0, top, GetClientRect().right, bottom), false);
    if (pane->GetHandle())
        pane->InvalidateRect(owl::TRect(0, top, pane->GetClientRect().right, bottom), false);
    UpdateWindow();
}

void RowNumbersPane::EvSetFocus(HWND) {
    DefaultProcessing();
    InvalidateSelectedBand();
}

void RowNumbersPane::EvKillFocus(HWND) {
    DefaultProcessing();
    InvalidateSelectedBand();
}

// ---- Mouse ----------------------------------------------------------------------------------------------------------

void RowNumbersPane::EvLButtonDown(UINT, const owl::TPoint& point) {
    if (!Inside(point.y)) {
        grid->selection->Clear();
        return;
    }
    grid->Select(GridPos{RowAt(point.y) + grid->rowBase, grid->rowBase}, GridPos{grid->colBase - 1, grid->colBase});
    pane->SetFocus();
}

void RowNumbersPane::EvLButtonUp(UINT, const owl::TPoint& point) {
    const int row = std::min(RowAt(point.y), pane->rowCount - 1);
    grid->FinishMouseSelection(GridPos{row + grid->rowBase, grid->rowBase}, GridPos{grid->colBase - 1, grid->colBase});
}

bool RowNumbersPane::ClickRow(int y, ULONG kind) {
    if (!Inside(y)) {
        grid->selection->Clear();
        return false;
    }
    const GridPos row{RowAt(y) + grid->rowBase, grid->rowBase};
    const GridPos column{grid->colBase - 1, grid->colBase};
    const ULONG modifiers = GridControl::MouseModifiers() | kind;
    grid->selection->Select(row, column, modifiers);
    grid->selection->FinishMouseSelection(row, column, modifiers);
    return true;
}

void RowNumbersPane::EvLButtonDblClk(UINT, const owl::TPoint& point) { ClickRow(point.y, MM_Double); }

void RowNumbersPane::EvRButtonUp(UINT, const owl::TPoint& point) {
    if (ClickRow(point.y, MM_Right))
        DefaultProcessing();
}

void RowNumbersPane::EvMouseMove(UINT, const owl::TPoint& point) {
    const int primary = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    if ((::GetAsyncKeyState(primary) & 0x8000) && GridControl::MouseModifiers() == 0)
        TrackDrag(point, true);
}

void RowNumbersPane::TrackDrag(const owl::TPoint& point, bool extend) {
    GridSelection* sel = grid->selection;
    if (!(sel->pressRow.index >= 0 && sel->pressRow.base >= 0 && sel->pressColumn.index >= 0 &&
          sel->pressColumn.base >= 0))
        return;
    const int h = pane->rowHeight;
    const int row = std::min<int>((pane->vOffset + point.y) / h, pane->rowCount - 1);
    const int extendRow = std::max(row, 0);
    const int top = pane->topRow, end = std::min(pane->rowCount, top + pane->visibleRows);
    const int topEdge = 0, lastEdge = (end - 1 - top) * h;
    if (point.y <= topEdge && row >= 1) {
        scrollTarget = row - 1;
        SetTimer(kAutoScrollTimer, kAutoScrollDelay);
    } else if (point.y >= lastEdge && row < pane->rowCount) {
        scrollTarget = top + 1;
        SetTimer(kAutoScrollTimer, kAutoScrollDelay);
    }
    if (extend)
        sel->ExtendTo(GridControl::MouseModifiers(), GridPos{extendRow + grid->rowBase, grid->rowBase},
                      GridPos{grid->colBase - 1, grid->colBase});
}

void RowNumbersPane::EvTimer(UINT timerId) {
    if (timerId != kAutoScrollTimer) {
        DefaultProcessing();
        return;
    }
    KillTimer(kAutoScrollTimer);
    if (scrollTarget >= 0) {
        grid->SetTopRow(GridPos{scrollTarget + grid->rowBase, grid->rowBase});
        scrollTarget = -1;
    }
}

void RowNumbersPane::EvContextMenu(HWND, int, int) {
    if (!grid->handler || !grid->lists)
        return;
    const GridRanges& sel = grid->selection->Ranges();
    const int row = grid->selection->HasSelection() ? sel.firstRow - sel.firstRowBase : 0;
    ULONG count = 0;
    const LONG absRow = row + grid->rowBase;
    const ULONG labelColumn = ULONG(grid->colBase - 1);
    if (FAILED(grid->lists->GetListKind(0, absRow, labelColumn, &count)) || count == 0)
        return;
    if (UINT choice = TrackCellMenu(grid, grid->GetHandle(), absRow, labelColumn, count))
        grid->ListItemChosen(2, absRow, grid->rowBase, grid->colBase - 1, grid->colBase, choice - 1);
}

} // namespace TVF_Grid
