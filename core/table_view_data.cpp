// Tirova::TableViewData: cell texts, attributes, counts and context lists for the grid.
#include "core/table_view_data.h"

#include "core/module_texts.h"

namespace Tirova {

namespace {

HRESULT HandOut(const Qor::String& text, IQorString** out) {
    if (!out)
        return E_POINTER;
    *out = text.CopyIQorString();
    return S_OK;
}

const wchar_t* const kColumnItems[2] = {L"Insert Column", L"Delete Column"};
const wchar_t* const kRowItems[2] = {L"Insert Row", L"Delete Row"};

} // namespace

bool TableViewData::IsResponseDataCell(LONG row, ULONG column) const {
    return matrix_ && row >= LONG(TableViewMatrix::kFirstDataRow) && unsigned(row) < matrix_->GetRowCount() &&
           column >= TableViewMatrix::kFirstRunColumn && column < matrix_->GetColumnCount();
}

unsigned TableViewData::ResponseCount(unsigned column) const {
    if (!matrix_ || column >= matrix_->GetColumnCount())
        return 0;
    const TableViewVector& cells = matrix_->columns[column];
    unsigned n = 0;
    for (unsigned r = TableViewMatrix::kFirstDataRow; r < cells.GetCount(); ++r)
        n += cells[r].hasResponse ? 1 : 0;
    return n;
}

unsigned TableViewData::EnteredDoseCount() const {
    if (!matrix_ || matrix_->GetColumnCount() < 2)
        return 0;
    const TableViewVector& doses = matrix_->columns[1];
    unsigned n = 0;
    for (unsigned r = TableViewMatrix::kFirstDataRow; r < doses.GetCount(); ++r)
        n += (doses[r].attribute & TCA_Placeholder) ? 0 : 1;
    return n;
}

HRESULT TableViewData::GetCellText(ULONG flags, LONG row, ULONG column, IQorString** text) {
    TableViewElem* cell = GetCell(row, int(column));
    if (IsMatrixRequest(flags))
        return HandOut(cell ? cell->text : Qor::String(), text);
    if (column == 0)
        return HandOut(row == 1 ? Qor::String(L"Count") : Qor::String(), text);
    if (row == 0)
        return HandOut(cell ? cell->text : Qor::String(), text);
    const unsigned n = column == 1 ? EnteredDoseCount() : ResponseCount(column);
    return HandOut(Qor::String(std::to_wstring(n)), text);
}

HRESULT TableViewData::GetCellAttr(ULONG flags, LONG row, ULONG column, ULONG* attr) {
    if (!attr)
        return E_POINTER;
    TableViewElem* cell = GetCell(row, int(column));
    if (IsMatrixRequest(flags) || row == 0 || column == 0)
        *attr = cell ? cell->attribute : 0;
    else
        *attr = 1;
    // The user types responses into their cells, as into an entered dose: a key or a double-click opens the
    // editor, while a single click still only makes the cell current (an editor opened at the press would take
    // the release, and Mark Dose and Add Response need that cell). The stored attribute stays as it is, so that
    // documents keep their bytes.
    if (IsMatrixRequest(flags) && IsResponseDataCell(row, column))
        *attr |= TCA_EditList;
    return S_OK;
}

HRESULT TableViewData::GetCount(ULONG, ULONG* count) {
    if (!count)
        return E_POINTER;
    *count = matrix_ ? matrix_->GetColumnCount() : 0;
    return *count ? S_OK : S_FALSE;
}

HRESULT TableViewData::GetSourceName(ULONG, IQorString** name) { return HandOut(ModuleText(IDS_MODULE_NAME), name); }

HRESULT TableViewData::GetTitle(ULONG, IQorString** title) { return HandOut(ModuleText(IDS_TABLE_VIEW_TITLE), title); }

HRESULT TableViewData::GetListKind(ULONG, LONG row, ULONG column, ULONG* count) {
    if (!count)
        return E_POINTER;
    *count = 0;
    const unsigned rows = GetRowCount();
    const unsigned columns = matrix_ ? matrix_->GetColumnCount() : 0;
    if ((row == 0 && column <= 1) || (column == 0 && row >= 0 && row < LONG(TableViewMatrix::kFirstDataRow)))
        return S_OK;
    if (row == 0 && column < columns) {
        *count = column + 1 == columns ? 1 : 2;
        return S_OK;
    }
    if (column == 0 && row >= 0 && unsigned(row) < rows) {
        *count = unsigned(row) + 1 == rows ? 1 : 2;
        return S_OK;
    }
    return E_FAIL;
}

HRESULT TableViewData::GetListItem(ULONG, LONG row, ULONG column, ULONG index, IQorString** text) {
    if (index < 2 && row == 0)
        return HandOut(Qor::String(kColumnItems[index]), text);
    if (index < 2 && column == 0)
        return HandOut(Qor::String(kRowItems[index]), text);
    HandOut(Qor::String(), text);
    return E_FAIL;
}

void TableViewData::AppendColumn() {
    if (!matrix_)
        return;
    const unsigned c = matrix_->GetColumnCount();
    matrix_->AppendColumn(TableViewMatrix::NewRunColumn(c, matrix_->GetRowCount()));
}

void TableViewData::InsertColumn(ULONG flags, unsigned column) {
    if (!matrix_ || !IsMatrixRequest(flags))
        return;
    matrix_->InsertColumn(column, TableViewMatrix::NewRunColumn(column, matrix_->GetRowCount()));
}

} // namespace Tirova
