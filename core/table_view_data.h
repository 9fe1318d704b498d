// Tirova::TableViewData: the table model that the Table View's grid reads. Requests whose flags are 8 or carry
// bit 3 address the matrix itself; all others a two-row summary (column letters and counts) computed from it.
// It also adds response columns and reads and writes the Table View part of the document stream.
#pragma once

#include "base/simple_unknown.h"
#include "core/table_view_matrix.h"
#include "tableview/table_view_interfaces.h"

namespace Tirova {

class TableViewData : public SimpleUnknownImp2<ITableDataManager, IListGenerator> {
public:
    static constexpr unsigned kStreamVersion = 4;
    static constexpr unsigned kEndMarker = 123456;

    // The model reads `matrix` on every request; the document keeps the matrix alive.
    explicit TableViewData(TableViewMatrix* matrix) : matrix_(matrix) {}

    // True for the flags of the grid's own requests (8, or bit 3 set); false for its summary requests.
    static bool IsMatrixRequest(ULONG flags) { return flags == TVF_MainGridFlag || (flags & TVF_MainGridFlag); }

    // ITableDataManager
    HRESULT GetCellText(ULONG flags, LONG row, ULONG column, IQorString** text) override;
    HRESULT GetCellAttr(ULONG flags, LONG row, ULONG column, ULONG* attr) override;
    HRESULT GetCount(ULONG flags, ULONG* count) override;
    HRESULT GetSourceName(ULONG flags, IQorString** name) override;
    HRESULT GetTitle(ULONG flags, IQorString** title) override;
    // IListGenerator
    HRESULT GetListKind(ULONG flags, LONG row, ULONG column, ULONG* count) override;
    HRESULT GetListItem(ULONG flags, LONG row, ULONG column, ULONG index, IQorString** text) override;

    // A new response column behind the last one.
    void AppendColumn();
    // A new response column before `column`, only for the matrix pane's request (flags 8 or bit 3).
    void InsertColumn(ULONG flags, unsigned column);

    // The Table View stream: version 4, the column and row counts, every cell record column by column, then the
    // end marker. With `reduced` the data cells of the response columns are written as reset cells. The result
    // is the stream's state (E_FAIL once a write failed).
    HRESULT SaveTableData(Qor::BinOStream& out, bool reduced) const;
    // Empties the matrix and reads it back: S_OK when the end marker follows the cells, E_FAIL otherwise (the
    // cells read so far stay). Responses are shown again with the given number format; with `reduced` the data
    // cells of the response columns become reset cells. A newer version throws XQor 0xA0048205; counts whose
    // cells cannot fit the rest of the stream, or columns without rows, throw XQor 0xA0048203 before anything is
    // allocated for them.
    HRESULT LoadTableData(Qor::BinIStream& in, bool reduced, int significantFigures, bool scientific);

    unsigned GetRowCount() const { return matrix_ ? matrix_->GetRowCount() : 0; }
    TableViewElem* GetCell(int row, int column) { return matrix_ ? matrix_->GetCell(row, column) : nullptr; }
    TableViewMatrix* Matrix() const { return matrix_; }

private:
    bool IsResponseDataCell(LONG row, ULONG column) const;
    unsigned ResponseCount(unsigned column) const;
    unsigned EnteredDoseCount() const;

    TableViewMatrix* matrix_;
};

} // namespace Tirova
