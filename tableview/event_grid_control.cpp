#include "tableview/event_grid_control.h"

#include <algorithm>

#include "tableview/grid_pane.h"

namespace TVF_Grid {

HRESULT AnswerSubjectFace(ISubject* face, REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != __uuidof(ISubject))
        return E_NOINTERFACE;
    *out = face;
    face->AddRef();
    return S_OK;
}

HRESULT EventGridControl::QueryInterface(REFIID iid, void** out) { return AnswerSubjectFace(this, iid, out); }

// ---- Events -----------------------------------------------------------------------------------------------------

void EventGridControl::FirstColumnChanged(int column, int cBase) {
    const GridPos position{column, cBase};
    if (position == lastFirstColumn)
        return;
    lastFirstColumn = position;
    UpdateScrollBars(true);
    if (GateOpen()) {
        LONG notification[1] = {column};
        Notify(kNotifyFirstColumnChanged, notification);
    }
}

void EventGridControl::ColumnResized(int column, int, int w) {
    UpdateScrollBars(true);
    LONG notification[2] = {column, w};
    Notify(kNotifyColumnResized, notification);
}

void EventGridControl::ColumnMoved(int from, int, int to, int) {
    if (!GateOpen())
        return;
    LONG notification[2] = {from, to};
    Notify(kNotifyColumnMoved, notification);
}

void EventGridControl::GridClicked() { Notify(kNotifyGridClicked, nullptr); }

void EventGridControl::CellEdited(int row, int, int column, int, const Qor::String& text) {
    if (handler && GateDiffers())
        handler->OnCellEdited(handlerFlags, row, ULONG(column), text.GetIQorString());
}

void EventGridControl::ListItemChosen(ULONG kind, int row, int, int column, int, ULONG index) {
    if (handler && GateDiffers())
        handler->OnListItemChosen(handlerFlags, kind, row, ULONG(column), index);
}

void EventGridControl::ClearCell(ULONG code, int row, int rBase, int column, int cBase) {
    if (!handler || !GateDiffers())
        return;
    // An owner that does not clear cells itself gets an edit to the empty text.
    if (handler->OnListItemChosen(code, 1, row, ULONG(column), 0) != S_OK)
        CellEdited(row, rBase, column, cBase, Qor::String());
}

// ---- Keys -----------------------------------------------------------------------------------------------------------

EventGridControl::Cell EventGridControl::CurrentCell() const {
    const GridSelection& s = *selection;
    if (s.anchorRow.IsValid() && s.anchorColumn.IsValid())
        return Cell{s.anchorRow.index, s.anchorColumn.index};
    // Without an anchor, the keys start from the selection's top-left cell, or from the first cell.
    if (s.HasSelection())
        return Cell{s.Ranges().firstRow, s.Ranges().firstColumn};
    return Cell{rowBase, colBase};
}

void EventGridControl::SelectCell(LONG row, LONG column) {
    selection->SetSelection(GridRanges{row, rowBase, row + 1, rowBase, column, colBase, column + 1, colBase});
}

void EventGridControl::KeyHorizontal(int step, bool shift) {
    if (!selection->HasSelection() || fullRow) {
        ScrollColumns(step);
        return;
    }
    const LONG last = LastColumnPos().index;
    auto reveal = [&](LONG column) {
        if (!IsColumnVisible(GridPos{column, colBase}))
            SetLeftColumn(GridPos{column, colBase});
    };
    if (!shift) {
        const Cell cur = CurrentCell();
        const LONG column = std::clamp<LONG>(cur.column + step, colBase, std::max(last, colBase));
        SelectCell(cur.row, column);
        reveal(column);
        return;
    }
    // Shift widens by one column: to the left on the first row, to the right on the last.
    GridRanges r;
    selection->CopyRanges(r);
    if (step < 0 ? r.firstColumn > colBase : r.endColumn <= last) {
        GridSelection::Extend(r, GridPos{step < 0 ? r.firstRow : r.endRow - 1, rowBase},
                              GridPos{step < 0 ? r.firstColumn - 1 : r.endColumn, colBase});
        selection->SetSelection(r);
    }
    const GridRanges& now = selection->Ranges();
    reveal(step < 0 ? now.firstColumn : now.endColumn - 1);
}

void EventGridControl::KeyVertical(int step, bool shift) {
    if (!selection->HasSelection()) {
        ScrollRows(step);
        return;
    }
    const LONG lastRow = rowBase + RowCount() - 1;
    // Up brings a row to the top, down to the bottom.
    auto reveal = [&](LONG row) {
        if (IsRowVisible(GridPos{row, rowBase}))
            return;
        if (step < 0)
            SetTopRow(GridPos{row, rowBase});
        else
            ScrollRowToBottom(GridPos{row, rowBase});
    };
    GridRanges r;
    selection->CopyRanges(r);
    if (!shift) {
        const Cell cur = CurrentCell();
        const LONG row = std::clamp<LONG>((fullRow ? r.firstRow : cur.row) + step, rowBase, std::max(lastRow, rowBase));
        if (fullRow)
            selection->SetSelection(GridRanges{row, rowBase, row + 1, rowBase, r.firstColumn, r.firstColumnBase,
                                               r.endColumn, r.endColumnBase});
        else
            SelectCell(row, cur.column);
        reveal(row);
        return;
    }
    // Shift widens by one row: upwards on the first column, downwards on the last.
    if (step < 0 ? r.firstRow > rowBase : r.endRow <= lastRow) {
        GridSelection::Extend(r, GridPos{step < 0 ? r.firstRow - 1 : r.endRow, rowBase},
                              GridPos{step < 0 ? r.firstColumn : r.endColumn - 1, colBase});
        selection->SetSelection(r);
    }
    const GridRanges& now = selection->Ranges();
    reveal(step < 0 ? now.firstRow : now.endRow - 1);
}

void EventGridControl::ClearSelectedCells() {
    if (!selection->HasSelection())
        return;
    const GridRanges r = selection->Ranges();
    const bool single = selection->IsSingleCell();
    for (LONG row = r.firstRow; row < r.endRow; ++row)
        for (LONG column = r.firstColumn; column < r.endColumn; ++column) {
            ULONG code = kClearOther;
            if (single)
                code = kClearSingle;
            else if (row == r.firstRow && column == r.firstColumn)
                code = kClearFirst;
            else if (row == r.endRow - 1 && column == r.endColumn - 1)
                code = kClearLast;
            ClearCell(code, row, rowBase, column, colBase);
        }
}

bool EventGridControl::OnKeyDown(UINT key, UINT, UINT) {
    const int rows = RowCount();
    if (ColumnCount() == 0 && (key == VK_LEFT || key == VK_RIGHT))
        return true;
    if (rows == 0) {
        switch (key) {
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_HOME:
        case VK_UP:
        case VK_PRIOR:
        case VK_DOWN:
        case VK_END:
        case VK_NEXT:
        case VK_TAB:
            return true;
        default:
            break;
        }
    }
    const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    int first = 0, end = 0;
    VisibleRowRange(first, end);

    if (pane->IsEditing()) {
        if (key == VK_ESCAPE) {
            pane->EndEdit();
            return true;
        }
        if (key == VK_TAB || key == VK_RETURN) {
            pane->SaveEdit();
            pane->EndEdit();
            return true;
        }
        return false;
    }
    if (key == VK_TAB && selection->IsSingleCell() &&
        (CellAttr(selection->Ranges().firstRow, selection->Ranges().firstColumn) & TCA_TabDown))
        key = VK_DOWN;

    const bool has = selection->HasSelection();
    GridRanges r;
    selection->CopyRanges(r);
    switch (key) {
    case VK_LEFT:
        KeyHorizontal(-1, shift);
        return true;
    case VK_RIGHT:
    case VK_TAB:
        KeyHorizontal(1, shift);
        return true;
    case VK_UP:
        KeyVertical(-1, shift);
        return true;
    case VK_DOWN:
    case VK_RETURN:
        KeyVertical(1, shift);
        return true;
    case VK_PRIOR: {
        const LONG target = std::max(LONG(first - (end - first)), rowBase);
        if (shift && has) {
            GridSelection::Extend(r, GridPos{target, rowBase}, GridPos{r.firstColumn, r.firstColumnBase});
            selection->SetSelection(r);
        }
        SetTopRow(GridPos{target, rowBase});
        return true;
    }
    case VK_NEXT: {
        const LONG target = std::min(LONG(end), rowBase + rows - 1);
        if (shift && has) {
            GridSelection::Extend(r, GridPos{target, rowBase}, GridPos{r.firstColumn, r.firstColumnBase});
            selection->SetSelection(r);
        }
        SetTopRow(GridPos{target, rowBase});
        return true;
    }
    case VK_HOME:
        if (shift && has) {
            r.firstRow = rowBase;
            selection->SetSelection(r);
        }
        SetTopRow(GridPos{rowBase, rowBase});
        return true;
    case VK_END:
        if (shift && has) {
            r.endRow = rowBase + rows;
            selection->SetSelection(r);
        }
        SetTopRow(GridPos{rowBase + rows, rowBase});
        return true;
    case VK_ESCAPE:
        selection->Clear();
        return true;
    case VK_DELETE:
    case VK_BACK:
        ClearSelectedCells();
        return true;
    default:
        if (selection->IsSingleCell() &&
            (CellAttr(r.firstRow, r.firstColumn) & (TCA_EditText | TCA_EditList | TCA_Channel)))
            pane->BeginEdit(r.firstRow - rowBase, r.firstColumn - colBase, key);
        return false;
    }
}

bool TranslateGridKey(EventGridControl* grid, MSG& msg) {
    if (!grid || msg.message == WM_CHAR)
        return false;
    if (msg.message == WM_KEYDOWN) {
        if (grid->OnKeyDown(UINT(msg.wParam), LOWORD(msg.lParam), HIWORD(msg.lParam)))
            return true;
    } else if (msg.message == WM_KEYUP) {
        if (grid->OnKeyUp(UINT(msg.wParam)))
            return true;
    }
    HWND parent = grid->GetParentH();
    return parent && ::IsDialogMessageW(parent, &msg);
}

} // namespace TVF_Grid
