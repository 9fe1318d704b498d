// Tirova::TableViewMatrix: layout, structure edits and the host's child-data face.
#include "core/table_view_matrix.h"

#include "base/format_stream.h"
#include "core/document.h"
#include "core/module_texts.h"
#include "host/msg_id.h"

namespace Tirova {

namespace {

TableViewElem Cell(const Qor::String& text, DWORD attribute) {
    TableViewElem cell;
    cell.text = text;
    cell.attribute = attribute;
    return cell;
}

Qor::String Decimal(long long n) { return Qor::String(std::to_wstring(n)); }

} // namespace

TableViewMatrix::TableViewMatrix(Document* owner) : document(owner), columns(0, 8) {
    BuildInitialLayout();
    emptyCell.text = L"BADF00D";
}

TableViewMatrix::TableViewMatrix(const TableViewMatrix& other)
    : SimpleUnknownImp2(), document(other.document), columns(other.columns), emptyCell(other.emptyCell) {}

TableViewMatrix::~TableViewMatrix() = default;

Qor::String TableViewMatrix::ColumnLetters(unsigned c) {
    if (c == 0)
        return Qor::String();
    const wchar_t letter = wchar_t(L'A' + (c - 1) % 26);
    return Qor::String(std::wstring((c - 1) / 26 + 1, letter));
}

Qor::String TableViewMatrix::DefaultRunLabel(unsigned c) {
    return Qor::Format(ModuleText(IDS_RUN_LABEL_FORMAT), c - 1, ModuleText(IDS_LABEL));
}

TableViewVector TableViewMatrix::NewRunColumn(unsigned c, unsigned rows) {
    TableViewVector column(rows);
    for (unsigned r = 0; r < rows; ++r) {
        switch (r) {
        case 0:
            column.Append(Cell(ColumnLetters(c), kAttrHeader));
            break;
        case 1:
            column.Append(Cell(DefaultRunLabel(c), kAttrRunLabelPlaceholder));
            break;
        case 2:
            column.Append(Cell(Qor::String(), kAttrHeader));
            break;
        case 3:
            column.Append(Cell(L"-1", kAttrChannelPlaceholder));
            break;
        default:
            column.Append(TableViewElem());
        }
    }
    return column;
}

void TableViewMatrix::BuildInitialLayout() {
    columns.Clear();
    TableViewVector labels(5), doses(5);
    for (unsigned r = 0; r < 4; ++r)
        labels.Append(Cell(Qor::String(), kAttrRowLabel));
    labels.Append(Cell(L"1", kAttrRowLabel));
    doses.Append(Cell(L"A", kAttrHeader));
    doses.Append(Cell(Qor::String(), kAttrRunLabelRow));
    doses.Append(Cell(Qor::String(), kAttrHeader));
    doses.Append(Cell(ModuleText(IDS_DOSE_COLUMN_TITLE), kAttrHeaderEntered));
    doses.Append(Cell(ModuleText(IDS_ENTER_DOSE), kAttrDosePlaceholder));
    columns.Append(labels);
    columns.Append(doses);
    columns.Append(NewRunColumn(2, 5));
}

TableViewElem* TableViewMatrix::GetCell(int row, int column) {
    const unsigned r = unsigned(row), c = unsigned(column);
    if (!columns.GetCount() || r >= GetRowCount() || c >= columns.GetCount())
        return &emptyCell;
    if (r >= columns[c].GetCount())
        return nullptr;
    return &columns[c][r];
}

void TableViewMatrix::AppendDataRowCells(unsigned row) {
    for (unsigned c = 0; c < columns.GetCount(); ++c) {
        if (c == 0)
            columns[c].InsertAt(row, Cell(Decimal(static_cast<long long>(row) - 3), kAttrRowLabel));
        else if (c == 1)
            columns[c].InsertAt(row, Cell(ModuleText(IDS_ENTER_DOSE), kAttrDosePlaceholder));
        else
            columns[c].InsertAt(row, TableViewElem());
    }
}

void TableViewMatrix::AppendRow() { AppendDataRowCells(GetRowCount()); }

void TableViewMatrix::InsertRow(unsigned row) {
    AppendDataRowCells(row);
    RenumberRows(row + 1);
}

void TableViewMatrix::DeleteRow(unsigned row) {
    for (unsigned c = 0; c < columns.GetCount(); ++c)
        columns[c].RemoveAt(row);
    RenumberRows(row);
}

void TableViewMatrix::RenumberRows(unsigned from) {
    if (!columns.GetCount())
        return;
    TableViewVector& labels = columns[0];
    for (unsigned r = from; r < labels.GetCount(); ++r)
        labels[r].text = Decimal(static_cast<long long>(r) - 3);
}

void TableViewMatrix::AppendColumn(const TableViewVector& column) { columns.Append(column); }

void TableViewMatrix::InsertColumn(unsigned column, const TableViewVector& prepared) {
    columns.InsertAt(column, prepared);
    RenameColumns(column + 1);
}

void TableViewMatrix::DeleteColumn(unsigned column) {
    columns.RemoveAt(column);
    RenameColumns(column);
}

void TableViewMatrix::RenameColumns(unsigned from) {
    for (unsigned c = from; c < columns.GetCount(); ++c) {
        TableViewVector& column = columns[c];
        if (column.GetCount() > 0)
            column[0].text = ColumnLetters(c);
        // Run labels that the user entered stay; default ones follow the column.
        if (column.GetCount() > 1 && (column[1].attribute & TCA_Placeholder))
            column[1].text = DefaultRunLabel(c);
    }
}

HRESULT TableViewMatrix::GetClassId(DWORD* id) {
    if (!id)
        return E_POINTER;
    *id = DWORD(GuidIndexGetter<&GUID_ChildDataClass>::Get()) << 16;
    return S_OK;
}

HRESULT TableViewMatrix::Clone(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, ITrazelDataChildData** copy) {
    if (!copy)
        return E_POINTER;
    auto* matrix = new TableViewMatrix(*this);
    matrix->AddRef();
    *copy = matrix;
    return S_OK;
}

HRESULT TableViewMatrix::Notify(DWORD, DWORD code, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) {
    if (code == 0x10000000 && document)
        document->RefreshAllViews();
    return S_OK;
}

HRESULT TableViewMatrix::GetStoredRowCount(ULONG flags, ULONG* count) {
    if (!count)
        return E_POINTER;
    if (!columns.GetCount() || !GetRowCount()) {
        *count = 0;
        return S_FALSE;
    }
    *count = (flags == TVF_MainGridFlag || (flags & TVF_MainGridFlag)) ? GetRowCount() : 2;
    return S_OK;
}

} // namespace Tirova
