// Tirova::TirovaTableView: clearing cells (the Delete button, Delete and Backspace), and inserting and deleting
// rows and columns from the title lists. Every clearing goes through OnCellEdited, which looks after the dose
// comments that the cells carry; a multi-cell deletion asks one question for all its cells.
#include "core/document.h"
#include "core/module_texts.h"
#include "resources/resource.h"
#include "views/tirova_table_view.h"

namespace Tirova {

namespace {

// What a cleared cell holds: nothing, or for a channel cell no channel.
Qor::String ClearedText(ULONG attr) { return (attr & TCA_Channel) ? Qor::String(kNoChannelText) : Qor::String(); }

// Clears one cell through the view's own edit handling.
void ClearCell(TirovaTableView& view, ULONG flags, LONG r, ULONG c) {
    // OnCellEdited returns early when the trimmed text is unchanged, so a cell that is already
    // clear is left untouched.
    const Qor::String text = ClearedText(view.CellAttr(r, c));
    view.OnCellEdited(flags, r, c, text.GetIQorString());
}

} // namespace

void TirovaTableView::OnDeleteClicked() {
    if (!rangeSelected) {
        DeleteCell(kClearSingle, row, column);
        return;
    }
    // The spans as the selection stood: the last cell's reset empties the view's list.
    const std::vector<TableColumnSpan> spans = selection;
    // Off before the loop, because DeleteCell skips its question, and the switch-off with it, when
    // the first cell lies in the last row or column.
    promptsAllowed = false;
    for (size_t i = 0; i < spans.size(); ++i)
        for (LONG r = spans[i].firstRow; r < spans[i].endRow; ++r) {
            // Two spans over rows 4 and 5 (endRow 6) give first, inner, inner, last: the question
            // comes before anything is cleared, the clean-up after everything.
            ULONG mode = kClearInner;
            if (i == 0 && r == spans[i].firstRow)
                mode = kClearFirst;
            else if (i + 1 == spans.size() && r + 1 == spans[i].endRow)
                mode = kClearLast;
            DeleteCell(mode, r, spans[i].column);
        }
    promptsAllowed = true;
}

// Bit 0x2 of the mode opens a deletion with its question, and bit 0x4 closes it by removing fully
// selected rows and columns and resetting the state. A refusal must last between those calls, so
// it is kept in the member goAhead.
HRESULT TirovaTableView::DeleteCell(ULONG mode, LONG r, ULONG c) {
    const LONG rows = RowCount();
    const ULONG columns = ColumnCount();
    const Qor::String text = ClearedText(CellAttr(r, c));
    if ((mode & 0x2) && r != rows - 1 && c + 1 != columns) {
        promptsAllowed = false;
        bool yes = true;
        if (rangeSelected && markedWithoutResponse)
            yes = Confirm(IDS_DELETE_SELECTION_COMMENTS, IDS_TABLE_EDIT_CAPTION);
        else if (doc && (doc->RowHasDoseMark(int(r)) || doc->ColumnHasDoseMark(int(c)) || r == 1 || c == 1))
            yes = Confirm(IDS_DELETE_SELECTION, IDS_TABLE_EDIT_CAPTION);
        if (!yes)
            goAhead = false;
    }
    // Column 0 holds the row titles and is never edited here.
    if (goAhead && c != 0)
        OnCellEdited(mode, r, c, text.GetIQorString());
    if (mode & 0x4) {
        if (goAhead && !selection.empty()) {
            std::vector<TableColumnSpan> spans = selection;
            const TableColumnSpan first = spans.front();
            // Whole rows means one span for every column but one, all with the same row range: 5
            // such spans when there are 6 columns.
            bool wholeRows = spans.size() == size_t(columns) - 1;
            for (const TableColumnSpan& span : spans)
                wholeRows = wholeRows && span.firstRow == first.firstRow && span.endRow == first.endRow;
            if (wholeRows)
                for (LONG k = first.endRow - 1; k >= first.firstRow; --k)
                    DeleteRow(kClearInner, k);
            // Sorted by column and walked from the end for the same reason: spans at 5, 2, 3 are
            // removed as 5, 3, 2. Only a span from row 1 or above to the table's end removes its
            // column.
            SortSpansByColumn(spans.data(), LONG(spans.size()));
            for (size_t i = spans.size(); i-- > 0;)
                if (spans[i].firstRow <= 1 && spans[i].endRow >= rows && spans[i].column != 0 &&
                    spans[i].column <= columns - 1)
                    DeleteColumn(kClearInner, spans[i].column);
        }
        promptsAllowed = true;
        goAhead = true;
        RefreshAndReset();
    }
    UpdateControls();
    return 0;
}

HRESULT TirovaTableView::OnListItemChosen(ULONG flags, ULONG kind, LONG r, ULONG c, ULONG index) {
    if (kind == 1) {
        if (DeleteEnabled())
            DeleteCell(flags, r, c);
        return S_OK;
    }
    if (kind != 2)
        return E_NOTIMPL;
    // Row 0 is tested before column 0, so the corner cell counts as a column title.
    if (r == 0 && index == 0)
        return InsertColumn(flags, c);
    if (r == 0 && index == 1)
        return DeleteColumnConfirmed(flags, c);
    if (c == 0 && index == 0)
        return InsertRow(flags, r);
    if (c == 0 && index == 1)
        return DeleteRowConfirmed(flags, r);
    return E_NOTIMPL;
}

HRESULT TirovaTableView::InsertColumn(ULONG flags, ULONG c) {
    // Columns 0 and 1, the titles and doses, keep their places; the refusal still returns 0, as
    // success does.
    if (c < 2 || !doc)
        return 0;
    doc->InsertColumn(flags, int(c));
    ClearCurrentCell();
    Refresh();
    return 0;
}

HRESULT TirovaTableView::InsertRow(ULONG flags, LONG r) {
    // New rows can only go among the dose rows, which start at row 4.
    if (r < 4 || !doc)
        return 0;
    doc->InsertRow(flags, int(r));
    ClearCurrentCell();
    Refresh();
    return 0;
}

HRESULT TirovaTableView::DeleteColumnConfirmed(ULONG flags, ULONG c) {
    // Asks only when the column holds more than placeholders and carries a dose mark; DeleteColumn
    // itself then clears without prompts.
    if (doc && !IsRangeEmpty(1, RowCount(), c, c + 1) && doc->ColumnHasDoseMark(int(c)) &&
        !Confirm(IDS_DELETE_SELECTION_COMMENTS, IDS_TABLE_EDIT_CAPTION))
        return 0;
    return DeleteColumn(flags, c);
}

HRESULT TirovaTableView::DeleteRowConfirmed(ULONG flags, LONG r) {
    if (doc && !IsRangeEmpty(r, r + 1, 1, ColumnCount()) && doc->RowHasDoseMark(int(r)) &&
        !Confirm(IDS_DELETE_SELECTION_COMMENTS, IDS_TABLE_EDIT_CAPTION))
        return 0;
    return DeleteRow(flags, r);
}

// Channel cells are cleared to "-1" (no channel), as clearing a single cell does: an empty channel text would read
// as a channel number of its own.
HRESULT TirovaTableView::DeleteColumn(ULONG flags, ULONG c) {
    if (!doc)
        return 0;
    const LONG rows = RowCount();
    const ULONG columns = ColumnCount();
    promptsAllowed = false;
    // The table's last row is left out: with 10 rows, rows 1 to 8 are cleared.
    for (LONG r = 1; r <= rows - 2; ++r)
        ClearCell(*this, flags, r, c);
    promptsAllowed = true;
    // The dose column itself stays; its dose rows go instead, bottom up. DeleteRow clears the last
    // row but does not remove it.
    if (c == 1) {
        const LONG before = RowCount();
        for (LONG r = before - 1; r >= 4; --r)
            DeleteRow(flags, r);
    } else if (c >= 2 && c + 2 <= columns) {
        // With 6 columns, 2 to 4 can be removed; column 5, the last, is only cleared. Adding to c
        // avoids the unsigned wrap that columns - 2 would risk.
        doc->DeleteColumn(flags, int(c));
    } else {
        return 0;
    }
    ClearCurrentCell();
    Refresh();
    return 0;
}

HRESULT TirovaTableView::DeleteRow(ULONG flags, LONG r) {
    if (!doc)
        return 0;
    const LONG rows = RowCount();
    promptsAllowed = false;
    // The dose in column 1 is cleared first, then the responses, stopping short of the last
    // column.
    for (ULONG c = 1; ColumnCount() > 2 && c + 2 <= ColumnCount(); ++c)
        ClearCell(*this, flags, r, c);
    promptsAllowed = true;
    // With 12 rows, rows 4 to 10 are removed; the heading rows and the last row are only cleared.
    if (r >= 4 && r <= rows - 2) {
        doc->DeleteRow(flags, int(r));
        ClearCurrentCell();
        Refresh();
    }
    return 0;
}

// Both ends are exclusive, so r to r + 1 is one row. Placeholder text counts as empty, and so does
// a range without cells.
bool TirovaTableView::IsRangeEmpty(LONG firstRow, LONG endRow, ULONG firstColumn, ULONG endColumn) {
    for (LONG r = firstRow; r < endRow; ++r)
        for (ULONG c = firstColumn; c < endColumn; ++c)
            if (!CellText(r, c).IsEmpty() && !(CellAttr(r, c) & TCA_Placeholder))
                return false;
    return true;
}

void TirovaTableView::SortSpansByColumn(TableColumnSpan* spans, LONG count) {
    if (!spans || count < 2)
        return;
    for (LONG i = 1; i < count; ++i) {
        const TableColumnSpan key = spans[i];
        LONG j = i - 1;
        // Insertion sort in place: 5, 2, 3 becomes 2, 5, 3 and then 2, 3, 5. The strict comparison
        // keeps spans of the same column in their order.
        while (j >= 0 && spans[j].column > key.column) {
            spans[j + 1] = spans[j];
            --j;
        }
        spans[j + 1] = key;
    }
}

} // namespace Tirova
