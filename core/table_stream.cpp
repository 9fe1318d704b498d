// The Table View part of the document stream: version, counts, cell records column by column, end marker.
#include "base/number_text.h"
#include "base/xqor.h"
#include "core/table_view_data.h"

namespace Tirova {

namespace {

bool IsReducedCell(unsigned row, unsigned column) {
    return column >= TableViewMatrix::kFirstRunColumn && row >= TableViewMatrix::kFirstDataRow;
}

// The fewest bytes a stored cell record of a version can take (strings of the oldest form at their shortest).
unsigned long long MinimumRecordBytes(unsigned version) {
    const unsigned long long common = 4 + 8 + 4 + 3 * 8 + 4 + 8 + 3 * 4;
    if (version < 2)
        return common;
    if (version == 2)
        return common + 12;
    return common + 2 * 28;
}

// The text a response cell shows for its result, in place of the stored one (which the load does not decode).
void SetResultText(TableViewElem& cell, int significantFigures, bool scientific) {
    wchar_t shown[64];
    if (DoubleTextRoom(significantFigures) > sizeof shown / sizeof shown[0]) {
        cell.text = DoubleToText(cell.result, significantFigures, scientific);
        return;
    }
    const std::size_t n = WriteDoubleText(shown, cell.result, significantFigures, scientific);
    cell.text.AdoptRep(QorString::StringRep::Create(shown, uint32_t(n)));
}

} // namespace

HRESULT TableViewData::SaveTableData(Qor::BinOStream& out, bool reduced) const {
    const unsigned columns = matrix_ ? matrix_->GetColumnCount() : 0;
    const unsigned rows = matrix_ ? matrix_->GetRowCount() : 0;
    out.WriteUInt32(kStreamVersion);
    out.WriteUInt32(columns);
    out.WriteUInt32(rows);
    const TableViewElem reset;
    for (unsigned c = 0; c < columns; ++c) {
        const TableViewVector& column = matrix_->columns[c];
        for (unsigned r = 0; r < rows; ++r) {
            const TableViewElem& cell = r < column.GetCount() ? column[r] : reset;
            (reduced && IsReducedCell(r, c) ? reset : cell).Write(out);
        }
    }
    out.WriteUInt32(kEndMarker);
    return out.IsGood() ? S_OK : E_FAIL;
}

HRESULT TableViewData::LoadTableData(Qor::BinIStream& in, bool reduced, int significantFigures, bool scientific) {
    if (!matrix_)
        return E_FAIL;
    matrix_->columns.Clear();
    const unsigned version = in.ReadUInt32();
    if (version > kStreamVersion)
        ThrowXQor(QOR_E_NEWER_VERSION);
    const unsigned columns = in.IsGood() ? in.ReadUInt32() : 0;
    const unsigned rows = in.IsGood() ? in.ReadUInt32() : 0;
    if (!in.IsGood())
        return E_FAIL;
    // The counts come from the file: they must describe records that the rest of the stream can hold. Columns
    // without rows hold nothing to read, so their count alone would drive the loop: the module never stores them.
    if (columns != 0 && rows == 0)
        ThrowXQor(QOR_E_CORRUPT_DATA);
    in.RequireBytesLeft((unsigned long long)columns * rows * MinimumRecordBytes(version) + 4);

    // The counts are checked: room for every column and cell now, and each cell is read where it stays, so that
    // no cell or column is copied again while the table grows.
    matrix_->columns.SetCapacity(columns);
    for (unsigned c = 0; c < columns && in.IsGood(); ++c) {
        TableViewVector& column = matrix_->columns.Append();
        column.SetCapacity(rows);
        try {
            for (unsigned r = 0; r < rows && in.IsGood(); ++r) {
                TableViewElem& cell = column.Append();
                // A response text that the result's own text replaces is not decoded.
                cell.Read(in, version, true);
                if (cell.hasResponse && !(cell.result == 0.0))
                    SetResultText(cell, significantFigures, scientific);
                // After the text is final: a dose is always the number its cell shows.
                if (c == 1 && r >= TableViewMatrix::kFirstDataRow && !(cell.attribute & TCA_Placeholder)) {
                    double dose = 0.0;
                    cell.value = ParseLocaleDouble(cell.text, dose) ? dose : 0.0;
                }
                if (reduced && IsReducedCell(r, c))
                    cell = TableViewElem();
            }
        } catch (...) {
            // A column whose cells could not all be read is not part of the table.
            matrix_->columns.RemoveAt(c);
            throw;
        }
    }
    const unsigned marker = in.IsGood() ? in.ReadUInt32() : 0;
    return in.IsGood() && marker == kEndMarker ? S_OK : E_FAIL;
}

} // namespace Tirova
