// Tirova::TirovaTableView: following the grid's selection and clicks, and what a committed text does to the
// table, with the confirmations that protect the dose comments already written into the recording.
#include <cmath>
#include <sstream>

#include "base/locale_info.h"
#include "core/document.h"
#include "core/module_texts.h"
#include "core/text_helpers.h"
#include "resources/resource.h"
#include "views/tirova_table_view.h"

namespace Tirova {

namespace {

constexpr double kNoPoint = 2147483647.0;
constexpr unsigned kMaxEditLength = 255;

bool IsDigit(wchar_t ch) { return ch >= L'0' && ch <= L'9'; }

} // namespace

// The form the module's plots read a response in: an optional sign, digits with at most one decimal point of the
// user's locale, an optional exponent, and nothing else.
bool TirovaTableView::IsNumberText(const Qor::String& text) {
    const std::wstring t = text.Trimmed().wstr();
    const wchar_t point = LocaleInfo::Get().DecimalPoint();
    size_t i = 0;
    if (i < t.size() && (t[i] == L'+' || t[i] == L'-'))
        ++i;
    size_t digits = 0;
    for (; i < t.size() && IsDigit(t[i]); ++i)
        ++digits;
    if (i < t.size() && t[i] == point)
        for (++i; i < t.size() && IsDigit(t[i]); ++i)
            ++digits;
    if (digits == 0)
        return false;
    if (i < t.size() && (t[i] == L'e' || t[i] == L'E')) {
        ++i;
        if (i < t.size() && (t[i] == L'+' || t[i] == L'-'))
            ++i;
        size_t exponent = 0;
        for (; i < t.size() && IsDigit(t[i]); ++i)
            ++exponent;
        if (exponent == 0)
            return false;
    }
    return i == t.size();
}

// ---- The selection and clicks ---------------------------------------------------------------------------------

HRESULT TirovaTableView::OnSelectionChanged(ULONG flags, const TableColumnSpan* spans, ULONG count) {
    rangeSelected = false;
    markedWithoutResponse = false;
    if (count == 1 && spans && spans[0].firstRow == spans[0].endRow) {
        ClearCurrentCell();
        AnalyseCell(0, 0);
        if (doc)
            doc->SetResultsPlotClickPoint(kNoPoint, kNoPoint);
    }
    if ((flags & TVF_MainGridFlag) && spans) {
        rangeSelected = count > 1;
        selection.clear();
        for (ULONG i = 0; i < count; ++i) {
            const TableColumnSpan& span = spans[i];
            if (span.endRow - span.firstRow > 1)
                rangeSelected = true;
            selection.push_back(span);
            for (LONG r = span.firstRow; r < span.endRow; ++r)
                if (TableViewElem* cell =
                        doc && doc->tableData ? doc->tableData->GetCell(int(r), int(span.column)) : nullptr)
                    if (cell->marked && !cell->hasResponse)
                        markedWithoutResponse = true;
        }
        if (count == 1 && spans[0].endRow - spans[0].firstRow == 1 && !(flags & 0x1))
            SelectCellFromGrid(spans[0].firstRow, spans[0].column);
    }
    UpdateControls();
    return S_OK;
}

HRESULT TirovaTableView::OnBeginCellEdit(ULONG flags, LONG r, ULONG c) {
    if (r == 0 && c + 1 < ColumnCount())
        return S_OK;
    cellValid = false;
    rangeSelected = false;
    markedWithoutResponse = false;
    UpdateControls();
    if ((flags & TVF_SecondGridFlag) && !(flags & TVF_MainGridFlag))
        return S_OK;
    if (r == 0) {
        runLabel = CellText(1, c);
    } else if (c == 0) {
        doseText = DoseTextOf(r);
    } else {
        SelectCellFromGrid(r, c);
        if ((flags & 0x1) && !(flags & 0x2)) {
            const LONG rows = RowCount();
            for (LONG k = 0; k < rows; ++k)
                if (CellAttr(k, c) & TCA_Channel) {
                    channel = StringToInt(CellText(k, c).NarrowStr());
                    break;
                }
            UpdateControls();
        }
    }
    return S_OK;
}

// ---- Committed texts --------------------------------------------------------------------------------------------

HRESULT TirovaTableView::OnCellEdited(ULONG flags, LONG r, ULONG c, IQorString* text) {
    (void)flags;
    Qor::String typed;
    if (text)
        typed.Assign(text);
    editText = typed.Length() > kMaxEditLength ? Qor::String(typed.wstr().substr(0, kMaxEditLength)) : typed;
    const Qor::String old = CellText(r, c);
    const Qor::String label = CellText(1, c);
    if (editText.Trimmed() == old.Trimmed())
        return S_OK;
    const ULONG a = CellAttr(r, c);

    if (c == 1) {
        // A cleared dose stays empty (its row's dose comments go); anything typed is read as a number and
        // written back in the stream's general notation. Text that is not wholly a number in the user's locale
        // ("1,5" where the point is '.') would be read as another dose: it is refused and the cell kept.
        if (r > 3 && !editText.Trimmed().IsEmpty() && !IsNumberText(editText)) {
            ShowMessage(IDS_DOSE_NOT_NUMBER, IDS_DOSE_NOT_POSITIVE_CAPTION, MB_ICONERROR | MB_OK);
            return S_OK;
        }
        if (r > 3 && !editText.Trimmed().IsEmpty()) {
            std::wistringstream in(editText.wstr());
            double value = 0;
            // The text has a number's form, so the read fails only past the range of double ("1e999"): storing
            // the 0 the stream leaves would put the responses under another dose.
            if (!(in >> value)) {
                ShowMessage(IDS_DOSE_NOT_NUMBER, IDS_DOSE_NOT_POSITIVE_CAPTION, MB_ICONERROR | MB_OK);
                return S_OK;
            }
            std::wostringstream out;
            out << value;
            editText = Qor::String(out.str());
        }
        int found = 0;
        if (doc && !editText.Trimmed().IsEmpty() && doc->FindDoseRow(editText, found))
            editText = CellText(found, 1);
        EditDoseCell(a, old, r, c);
        return S_OK;
    }
    if (r == 1) {
        EditLabelCell(a, old, label, r, c);
        return S_OK;
    }
    if (r == 3 || (a & TCA_Channel)) {
        EditChannelCell(old, label, r, c);
        return S_OK;
    }

    const Qor::String trimmed = editText.Trimmed();
    for (UINT word : {IDS_MARKED, IDS_ENTER_DOSE, IDS_SELECT_CHANNEL, IDS_MARK_DOSE_OR_ADD_RESPONSE})
        if (trimmed == ModuleText(word) && old.Trimmed() != ModuleText(word)) {
            ShowMessage(IDS_RESERVED_WORD, IDS_RESERVED_WORD_CAPTION, MB_ICONERROR | MB_OK);
            return S_OK;
        }
    // A response is a number: text that merely holds one ("<0.5", "n.d. 2") would be taken for another value.
    if (r > 3 && c > 1 && !trimmed.IsEmpty() && !IsNumberText(trimmed)) {
        ShowMessage(IDS_RESPONSE_NOT_NUMBER, IDS_RESERVED_WORD_CAPTION, MB_ICONERROR | MB_OK);
        return S_OK;
    }
    UpdateResponseFlag(a, old, r, c);
    if (doc && doc->IsDoseMarked(int(r), int(c)) && editText.IsEmpty()) {
        if (promptsAllowed && !Confirm(IDS_DELETE_DOSE_COMMENT, IDS_DELETE_DOSE_COMMENT_CAPTION))
            return S_OK;
        const Qor::String comment = Document::DoseCommentText(CellText(r, 1), label);
        doc->ShowCellInTrazelView(int(r), int(c), 1, comment, Qor::String(), false);
        if (doc->commentsChanged) {
            doc->SetCellText(int(r), int(c), editText);
            Refresh();
        }
        return S_OK;
    }
    if (doc)
        doc->SetCellText(int(r), int(c), editText);
    Refresh();
    return S_OK;
}

void TirovaTableView::UpdateResponseFlag(ULONG a, const Qor::String& old, LONG r, ULONG c) {
    TableViewElem* cell = doc && doc->tableData ? doc->tableData->GetCell(int(r), int(c)) : nullptr;
    if (!cell)
        return;
    if (!editText.IsEmpty() && old.Trimmed() != ModuleText(IDS_MARKED) && !(a & (TCA_Channel | TCA_Bold)))
        cell->hasResponse = 1;
    if (cell->hasResponse && editText.IsEmpty()) {
        doc->SetCellHasResponse(int(r), int(c), false);
        if (doc->IsDoseMarked(int(r), int(c)))
            editText = ModuleText(IDS_MARKED);
    }
}

void TirovaTableView::EditDoseCell(ULONG a, const Qor::String& old, LONG r, ULONG c) {
    if (!doc)
        return;
    if (promptsAllowed && !old.IsEmpty() && !(a & TCA_Placeholder) && r != 3 && doc->RowHasDoseMark(int(r)) &&
        !Confirm(IDS_UPDATE_ROW_COMMENTS, IDS_UPDATE_ROW_COMMENTS_CAPTION))
        return;
    if (!editText.IsEmpty() && r >= 4) {
        const double value = StringToDouble(editText);
        if (!(value > 0) || !std::isfinite(value))
            ShowMessage(IDS_DOSE_NOT_POSITIVE, IDS_DOSE_NOT_POSITIVE_CAPTION, MB_ICONINFORMATION | MB_OK);
    }
    const Qor::String before = CellText(r, 1);
    doc->SetCellText(int(r), int(c), editText);
    doc->RewriteRowDoseComments(int(r), before);
    Refresh();
    if (editText.IsEmpty())
        return;
    ITableViewManager* manager = Manager();
    if (!manager)
        return;
    if (HostSampling()) {
        if (c + 1 < ColumnCount())
            manager->SelectCell(0, c + 1, r, r + 1);
    } else if (r + 1 < RowCount()) {
        manager->SelectCell(0, c, r + 1, r + 2);
    }
}

void TirovaTableView::EditLabelCell(ULONG a, const Qor::String& old, const Qor::String& label, LONG, ULONG c) {
    if (!doc)
        return;
    if (promptsAllowed && !old.IsEmpty() && !(a & TCA_Placeholder) && doc->ColumnHasDoseMark(int(c)) &&
        !Confirm(IDS_UPDATE_COLUMN_COMMENTS, IDS_UPDATE_COLUMN_COMMENTS_CAPTION))
        return;
    doc->SetCellText(1, int(c), editText);
    doc->RewriteColumnDoseComments(int(c), label, false);
    Refresh();
}

void TirovaTableView::EditChannelCell(const Qor::String& old, const Qor::String& label, LONG r, ULONG c) {
    if (!doc)
        return;
    if (old == Qor::String(kNoChannelText)) {
        doc->SetCellText(int(r), int(c), editText);
        doc->RewriteColumnDoseComments(int(c), label, false);
        Refresh();
        return;
    }
    if (promptsAllowed && doc->ColumnHasDoseMark(int(c)) &&
        !Confirm(IDS_DELETE_COLUMN_RESPONSES, IDS_DELETE_COLUMN_RESPONSES_CAPTION))
        return;
    doc->SetCellText(int(r), int(c), editText);
    doc->RewriteColumnDoseComments(int(c), label, true);
    const bool prompts = promptsAllowed;
    promptsAllowed = false;
    // As the question says, responses and marks go with their comments: clearing a response leaves its mark
    // ("(marked)"), which a second clear removes with its comment.
    for (LONG k = 4; k < RowCount(); ++k) {
        DeleteCell(kClearSingle, k, c);
        if (doc->IsDoseMarked(int(k), int(c)))
            DeleteCell(kClearSingle, k, c);
    }
    promptsAllowed = prompts;
    Refresh();
}

} // namespace Tirova
