// Tirova::TirovaTableView: the document's Table View, where the user builds the table of doses by runs, marks
// doses and adds responses. Its grids are the document's table-view manager's window over the table model; a row
// of buttons runs along its bottom edge. It answers the grids' user actions (selection, clicks, edits, clearing,
// row and column lists) and keeps the current cell that Mark Dose and Add Response fill.
//
// The table in whole-table coordinates: row 1 holds the run labels, row 3 the channels (-1 for none), rows from
// 4 the doses in column 1 and the responses from column 2; the last row and the last column are open entries.
#pragma once

#include <owl/button.h>

#include <vector>

#include "controls/bmp_txt_button.h"
#include "tableview/table_view_interfaces.h"
#include "views/tirova_view_base.h"

namespace Tirova {

class TirovaTableView : public TirovaViewBase, public TableViewFace, public ITableUserActionHandler {
public:
    enum : int {
        IDC_SETTINGS = 1000,
        IDC_MARK_DOSE = 1001,
        IDC_ADD_RESPONSE = 1002,
        IDC_DELETE = 1003,
        IDC_RECALCULATE = 1004,
        IDC_ADD_TO_DATA_PAD = 1005,
        IDC_EXPORT = 1006,
        IDC_HELP_BUTTON = 9,
    };
    // The clearing modes, as the grid's clear codes: one cell; a cell of a multi-cell deletion; its first cell
    // (asks the deletion's one question); its last cell (removes whole rows and columns, then resets).
    enum : ULONG { kClearSingle = 1, kClearInner = 8, kClearFirst = 10, kClearLast = 12 };

    // As the host's doc-view glue makes it: the doc view is the title source and the client window.
    TirovaTableView(owl::TWindow* parent, IUnknown* viewClass, IDocView2* docView, IUnknown* document,
                    owl::TModule* module, IDocView2* titleView);
    ~TirovaTableView() override;

    // IUnknown of the grid's handler face; the window's life is OWL's and the frame's.
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override { return InternalRelease(); }

    // ---- ITableUserActionHandler
    HRESULT OnSelectionChanged(ULONG flags, const TableColumnSpan* spans, ULONG count) override;
    HRESULT OnBeginCellEdit(ULONG flags, LONG row, ULONG column) override;
    HRESULT OnCellEdited(ULONG flags, LONG row, ULONG column, IQorString* text) override;
    HRESULT OnListItemChosen(ULONG flags, ULONG kind, LONG row, ULONG column, ULONG index) override;
    HRESULT OnShowLatestRowChanged(ULONG, VARIANT_BOOL) override { return E_NOTIMPL; }

    // ---- The view bases
    void GetCopyTitle(Qor::String& title) override;
    void GetPrintTitle(Qor::String& title) override;
    void Refresh() override;
    void RefreshAndReset() override;
    void GetQualifiedTitle(Qor::String& title) override;
    // The grid window prints and copies the table: the view draws nothing of its own.
    void DrawImage(HDC, HDC, const RECT&) override {}

    // ---- TableViewFace
    bool HasCurrentCell() const override { return cellValid; }
    int CurrentChannel() const override { return channel; }
    bool CommentOffered() const override { return commentOffered; }
    void SetCommentOffered(bool offered) override { commentOffered = offered; }
    void SetCurrentCell(int row, int column) override;
    void UpdateControls() override;
    void ApplyDoseComment(DoseCommentRef comment, bool stopAtResponse, bool showInTrazelView, bool showFlag) override;
    void SetTrazelViewUpdates(bool on) override { showInTrazelView = on; }
    void OnMarkDoseClicked() override;
    void OnAddResponseClicked() override;
    void MarkDose(bool fromAddResponse) override;
    void AddResponse() override;
    bool ExportToText() override;

    // ---- Current cell and buttons
    // A cell chosen in the grid becomes the current cell (and is shown in the Trazel View when it changed).
    void SelectCellFromGrid(LONG row, ULONG column);
    void OnHelp();
    void OnSettings();
    void OnRecalculate();
    void AdvanceCurrentCell();
    // The run of adjacent columns with distinct channels that `column` belongs to.
    void FindChannelGroup(ULONG column, LONG* first, LONG* last);

    // ---- Cell editing
    void EditDoseCell(ULONG attr, const Qor::String& old, LONG row, ULONG column);
    void EditLabelCell(ULONG attr, const Qor::String& old, const Qor::String& label, LONG row, ULONG column);
    void EditChannelCell(const Qor::String& old, const Qor::String& label, LONG row, ULONG column);
    void UpdateResponseFlag(ULONG attr, const Qor::String& old, LONG row, ULONG column);

    // ---- Text export and Data Pad
    // Writes the table's text file; false when the file cannot be created or written.
    bool WriteTableText(const Qor::String& path);
    void OnAddToDataPadClicked();
    void OnExportClicked() { ExportToText(); }

    // ---- Deletion, rows and columns
    void OnDeleteClicked();
    HRESULT DeleteCell(ULONG mode, LONG row, ULONG column);
    HRESULT InsertColumn(ULONG flags, ULONG column);
    HRESULT InsertRow(ULONG flags, LONG row);
    HRESULT DeleteColumnConfirmed(ULONG flags, ULONG column);
    HRESULT DeleteRowConfirmed(ULONG flags, LONG row);
    HRESULT DeleteColumn(ULONG flags, ULONG column);
    HRESULT DeleteRow(ULONG flags, LONG row);
    // No cell of [firstRow, endRow) x [firstColumn, endColumn) holds a text other than a placeholder.
    bool IsRangeEmpty(LONG firstRow, LONG endRow, ULONG firstColumn, ULONG endColumn);
    static void SortSpansByColumn(TableColumnSpan* spans, LONG count);

    // ---- Host event-table handlers
    DWORD OnCopyOrPrint() { return 1; }
    DWORD OnPrintPreview() { return 1; }
    DWORD OnSelectAll();
    void QuerySelectAllState(IVynCommandState* state);
    void QueryPrintPreviewEnabled(IVynCommandState* state);
    // The notification's data block holds the address of the two-value record to fill.
    void OnPreferredSize(LONG* size);

    // ---- Reading the table (the model's stored texts and attributes)
    LONG RowCount() const;
    ULONG ColumnCount() const;
    Qor::String CellText(LONG row, ULONG column) const;
    ULONG CellAttr(LONG row, ULONG column) const;
    // The integer of the text of (3, column).
    int ColumnChannel(ULONG column) const;
    // The text of (row, 1), or empty while the dose cell shows its placeholder.
    Qor::String DoseTextOf(LONG row) const;

    owl::TButton* Button(int id) const;
    QorControls::TBmpTxtButton* HelpButton() const { return helpButton; }
    // The table-view manager's window (the grids), or null.
    HWND GridWindow() const;

    // ---- State
    bool cellValid = false;
    bool rangeSelected = false;
    bool markedWithoutResponse = false;
    int channel = -1;
    LONG row = 0;
    ULONG column = 0;
    Qor::String doseText;
    Qor::String runLabel;
    Qor::String editText;
    bool promptsAllowed = true;
    bool goAhead = true;
    std::vector<TableColumnSpan> selection;
    bool errorBoxOpen = false;
    bool showInTrazelView = true;
    ULONG gridStyle = 0;
    // Set by the document after it offers a dose comment.
    bool commentOffered = false;

    VYN_DECLARE_EVENT_TABLE(TirovaTableView, TirovaViewBase)

protected:
    void SetupWindow() override;
    void CleanupWindow() override;
    bool PreProcessMsg(MSG& msg) override;
    void EvSize(UINT sizeType, const owl::TSize& size);
    void EvKillFocus(HWND hWndGetFocus) { owl::TWindow::EvKillFocus(hWndGetFocus); }

private:
    ITableViewManager* Manager() const;
    ITableDataManager* Data() const;
    // Loads the dose text, the run label and the channel of (row, column) into the current cell.
    void LoadCell(LONG r, ULONG c);
    // Makes the analysed cell (r, c) the document's, refreshing the Analysis View.
    void AnalyseCell(LONG r, ULONG c);
    // The cell error box, at most one at a time.
    void ShowCellError();
    // A confirmation owned by the view: true on Yes.
    bool Confirm(UINT textId, UINT captionId, UINT icon = MB_ICONEXCLAMATION);
    void ShowMessage(UINT textId, UINT captionId, UINT type);
    bool MarkDoseEnabled() const;
    bool AddResponseEnabled() const;
    bool DeleteEnabled() const;
    // The whole trimmed text reads as a number in the user's locale.
    static bool IsNumberText(const Qor::String& text);
    // Clears the current cell (no cell, row and column 0).
    void ClearCurrentCell();
    bool HostSampling() const;

    owl::TButton* buttons[7] = {}; // children: deleted with the window
    QorControls::TBmpTxtButton* helpButton = nullptr;

    DECLARE_RESPONSE_TABLE(TirovaTableView);
};

} // namespace Tirova
