// Tirova::TableViewMatrix: the doses-by-channels table held as columns of cells. Rows 0 to 3 are headers
// (column letters, run labels, repeat labels, channels), column 0 numbers the data rows, column 1 holds the doses
// and every column from 2 the responses of one run. The host keeps it as child data of its document; the grid
// reads its row count through ITableStoredRowInfo.
#pragma once

#include "base/carray_ctor.h"
#include "base/simple_unknown.h"
#include "core/table_view_elem.h"
#include "tableview/table_view_interfaces.h"
#include "velmora.h"

namespace Tirova {

class Document;

// One column of cells, row 0 first.
class TableViewVector : public CArrayCtor<TableViewElem> {
public:
    explicit TableViewVector(unsigned capacity = 0) : CArrayCtor<TableViewElem>(capacity, 8) {}
};

// Attribute words of the cells (the grid's bits, with the module's own meaning of 0x80 and 0x08).
enum TableCellKind : DWORD {
    kAttrRowLabel = 0x20,
    kAttrHeader = 0x10,
    kAttrRunLabelRow = 0x110,
    kAttrEntered = 0x03,
    kAttrHeaderEntered = 0x12,
    kAttrDosePlaceholder = 0x83,
    kAttrDoseEntered = 0x805,
    kAttrRunLabelPlaceholder = 0x92,
    kAttrChannelPlaceholder = 0x9A,
    kAttrChannelEntered = 0x1A,
    kAttrDataCell = 0x01,
};

class TableViewMatrix : public SimpleUnknownImp2<ITrazelDataChildData, ITableStoredRowInfo> {
public:
    static constexpr unsigned kFirstDataRow = 4;
    static constexpr unsigned kFirstRunColumn = 2;

    // Builds the initial three columns of five rows; `owner` may be null.
    explicit TableViewMatrix(Document* owner);
    // A deep copy with the same owner.
    TableViewMatrix(const TableViewMatrix& other);
    ~TableViewMatrix() override;

    // ITrazelDataChildData
    HRESULT GetClassId(DWORD* id) override;
    HRESULT Clone(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, ITrazelDataChildData** copy) override;
    HRESULT Op3(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) override { return S_OK; }
    HRESULT Op4(DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
    // Code 0x10000000 refreshes the owner's views; other codes are ignored.
    HRESULT Notify(DWORD, DWORD code, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) override;
    // ITableStoredRowInfo: the row count for the grid's own requests (flags 8 or bit 3), 2 for its summary.
    HRESULT GetStoredRowCount(ULONG flags, ULONG* count) override;

    // Cells of column 0.
    unsigned GetRowCount() const { return columns.GetCount() ? columns[0].GetCount() : 0; }
    unsigned GetColumnCount() const { return columns.GetCount(); }
    // The cell; the spare emptyCell outside the matrix (a negative row lands there too), null when the row
    // passes that test but the column is shorter.
    TableViewElem* GetCell(int row, int column);

    void BuildInitialLayout();
    void AppendRow();
    void InsertRow(unsigned row);
    void AppendColumn(const TableViewVector& column);
    void InsertColumn(unsigned column, const TableViewVector& prepared);
    void DeleteRow(unsigned row);
    void DeleteColumn(unsigned column);

    // Column letters of column c (c >= 1): 'A' + (c - 1) mod 26, (c - 1) div 26 + 1 times.
    static Qor::String ColumnLetters(unsigned c);
    // The default run label of column c: "<Run %1 %2>" with c - 1 and "Label".
    static Qor::String DefaultRunLabel(unsigned c);
    // A new response column of `rows` cells that will stand at index c.
    static TableViewVector NewRunColumn(unsigned c, unsigned rows);

    Document* document;
    CArrayCtor<TableViewVector> columns;
    TableViewElem emptyCell;

private:
    void AppendDataRowCells(unsigned row);
    void RenumberRows(unsigned from);
    void RenameColumns(unsigned from);
};

} // namespace Tirova
