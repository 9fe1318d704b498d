// The table-view framework's interfaces: what a client hands the manager (its data source, row information, list
// generator and action handler), the manager's own face, and the cell attribute word the grids interpret.
// Rows and columns are whole-table indices: row 0 is the title row, column 0 the label column.
#pragma once

#include <windows.h>

#include "base/bin_stream.h"
#include "base/iqor_string.h"

struct IDocumentFrame;  // the host document's frame (platform/velmora)
struct IMessageHandler; // the owning view's message handler (platform/velmora)

namespace Qor {
class String;
}

// One selected column of a selection, passed by value in arrays. No selection is one span of three zeros.
struct TableColumnSpan {
    ULONG column;  // grid column position, mapped to a client column before a client sees it
    LONG firstRow; // first selected row
    LONG endRow;   // row after the last selected row
};

// Bits of the attribute word that ITableDataManager::GetCellAttr answers; others pass through untouched.
enum TableCellAttr : ULONG {
    TCA_LabelLeft = 0x1,    // row-number pane draws this row's label left-aligned
    TCA_EditText = 0x2,     // editable as text; on a channel cell it also shows the channel's title
    TCA_EditList = 0x4,     // edited by choosing from a list
    TCA_Channel = 0x8,      // the text is a channel index, shown as the host's channel title
    TCA_Bold = 0x10,        // bold font (unless placeholder or hidden)
    TCA_Placeholder = 0x80, // grey; "<Select Channel>" on a channel cell; printed empty
    TCA_Hidden = 0x100,     // drawn with no text
    TCA_TabDown = 0x800,    // Tab moves down from this cell instead of right
    TCA_Indent = 0x1000,    // text indented by three spaces
    TCA_Marked = 0x4000,    // text in RGB(230, 78, 28); that colour is also its selection background
};

// The grid identities carried in the flags of data and handler calls.
constexpr ULONG TVF_MainGridFlag = 0x8;
constexpr ULONG TVF_SecondGridFlag = 0x10;

// The client's table model, read by the grids through the manager.
struct ITableDataManager : IUnknown {
    STDMETHOD(GetCellText)(ULONG flags, LONG row, ULONG column, IQorString** text) = 0;
    STDMETHOD(GetCellAttr)(ULONG flags, LONG row, ULONG column, ULONG* attr) = 0;
    // Columns, column 0 included (S_FALSE with 0 when there are none).
    STDMETHOD(GetCount)(ULONG flags, ULONG* count) = 0;
    STDMETHOD(GetSourceName)(ULONG flags, IQorString** name) = 0;
    STDMETHOD(GetTitle)(ULONG flags, IQorString** title) = 0;
};
DECLARE_UUIDOF(ITableDataManager, "{D7C72AF1-1E93-4968-B949-DA7E6AE623F2}");

// The client's context lists, queried by the grid with grid column positions.
struct IListGenerator : IUnknown {
    STDMETHOD(GetListKind)(ULONG flags, LONG row, ULONG column, ULONG* count) = 0;
    // E_FAIL for an index the cell does not have.
    STDMETHOD(GetListItem)(ULONG flags, LONG row, ULONG column, ULONG index, IQorString** text) = 0;
};
DECLARE_UUIDOF(IListGenerator, "{F4BE014B-7333-4A13-98CA-C7B25BC31DA1}");

// How many rows the client's table stores (read by the row-position map).
struct ITableStoredRowInfo : IUnknown {
    STDMETHOD(GetStoredRowCount)(ULONG flags, ULONG* count) = 0;
};
DECLARE_UUIDOF(ITableStoredRowInfo, "{26737130-7707-4760-BDB4-FFD210253113}");

// Callbacks from the grid to the owning view. flags carries the grid's identity (0x8 main, 0x10 second) plus the
// bits each operation names.
struct ITableUserActionHandler : IUnknown {
    // 0x1 is added when the new selection is not empty and came from a mouse click.
    STDMETHOD(OnSelectionChanged)(ULONG flags, const TableColumnSpan* spans, ULONG count) = 0;
    // Click kind added to flags: 0x1 left click, 0x2 double click, 0x4 right button.
    STDMETHOD(OnBeginCellEdit)(ULONG flags, LONG row, ULONG column) = 0;
    STDMETHOD(OnCellEdited)(ULONG flags, LONG row, ULONG column, IQorString* text) = 0;
    // kind 2: a context-list item was chosen; kind 1: clear a cell (flags then carries the clear code: 1 single,
    // 10 first of several, 12 last of several, 8 other); anything but S_OK makes the grid send an empty edit.
    STDMETHOD(OnListItemChosen)(ULONG flags, ULONG kind, LONG row, ULONG column, ULONG index) = 0;
    STDMETHOD(OnShowLatestRowChanged)(ULONG flags, VARIANT_BOOL on) = 0;
};
DECLARE_UUIDOF(ITableUserActionHandler, "{2DF7DCBB-CDE0-40A1-B6E7-DDBA8CF2114C}");

// The manager as its client drives it.
struct ITableViewManager : IUnknown {
    STDMETHOD(CreateView)
    (ULONG style, HWND parent, IDocumentFrame* frame, IMessageHandler* ownerHandler, ITableDataManager* data,
     ITableStoredRowInfo* rowInfo, ITableUserActionHandler* handler, IListGenerator* lists) = 0;
    STDMETHOD(MoveView)
    (ULONG flags, LONG x, LONG y, LONG width, LONG height, LONG labelWidth, LONG defaultWidth, LONG secondHeight) = 0;
    STDMETHOD(DestroyView)(ULONG flags) = 0;
    STDMETHOD(Refresh)(ULONG flags) = 0;
    STDMETHOD(SetCurrentCell)(ULONG flags, LONG row, ULONG column) = 0;
    // Flag 0x10 picks the second grid.
    STDMETHOD(SelectRows)(ULONG flags, LONG firstRow, LONG endRow) = 0;
    STDMETHOD(SelectCell)(ULONG flags, ULONG column, LONG firstRow, LONG endRow) = 0;
    STDMETHOD(SetStyle)(ULONG style) = 0;
    STDMETHOD(AddToDataPad)(ULONG flags) = 0;
    STDMETHOD(LoadLayout)(ULONG flags, IBinInStream* in) = 0;
    STDMETHOD(SaveLayout)(ULONG flags, IBinOutStream* out) = 0;
    STDMETHOD(Reserved)(ULONG a1, ULONG a2, ULONG a3, ULONG a4) = 0; // E_NOTIMPL
    STDMETHOD(ScrollToRow)(ULONG flags, LONG row) = 0;
    STDMETHOD(SetShowLatestRow)(ULONG flags, VARIANT_BOOL on) = 0;
    // A null fileName asks the user.
    STDMETHOD(ExportCsv)(ULONG flags, Qor::String* fileName) = 0;
};
DECLARE_UUIDOF(ITableViewManager, "{A7C117BC-8D54-420E-8FCE-76BC2E040B91}");

// The manager's face towards its window and grids: column order and widths.
struct ITableViewMgrInternal : IUnknown {
    STDMETHOD(MoveColumn)(ULONG flags, ULONG from, ULONG to) = 0;
    STDMETHOD(GetColumnWidth)(ULONG flags, ULONG position, ULONG* width) = 0;
    STDMETHOD(SetColumnWidth)(ULONG flags, ULONG position, ULONG width) = 0;
};
DECLARE_UUIDOF(ITableViewMgrInternal, "{69B45660-AA93-41AA-AF4A-018E334AC195}");
