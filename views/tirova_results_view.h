// Tirova::TirovaResultsView: the document's Results View. The Results Plot on the left shows the shown runs'
// points and fitted curves, the grid on the right the fitted parameters of the selected run; a row of toggle
// buttons above them, one per run, chooses the runs shown and the run selected, and the check boxes below set
// normalisation and a Hill slope fixed at 1.0. It takes the host's Copy (picture or parameters, as the Copy
// Results View dialog asks), Print, Print Preview and Select All for its picture and its grid.
//
// A run is a table column from column 2 on whose label cell (row 1) is no placeholder and whose repeat text
// (row 2) is empty; run u is the u-th such column, shown in slot u with run button u while bit u of the
// settings' run set is set.
#pragma once

#include <owl/checkbox.h>
#include <owl/static.h>

#include <vector>

#include "base/bitset.h"
#include "controls/button_gadgets.h"
#include "core/doc_settings.h"
#include "tableview/table_view_interfaces.h"
#include "views/fixed_gadget_window.h"
#include "views/tirova_results_plot.h"
#include "views/tirova_view_base.h"

namespace Tirova {

class ResultsGridList;

class TirovaResultsView : public TirovaViewBase, public ResultsViewFace, public ITableUserActionHandler {
public:
    enum : int {
        IDC_RUNS_LABEL = 1000,
        IDC_BOTTOM_TO_ZERO = 1001,
        IDC_NORMALIZE = 1002,
        IDC_FIX_HILL_SLOPE = 1003,
        IDC_SHOW_LEGEND = 1004,
        IDC_FIRST_RUN_BUTTON = 1005, // to 1012
    };
    static constexpr int kRunButtons = 8;
    static constexpr ULONG kGridStyle = 480;

    // As the host's doc-view glue makes it: the doc view is the title source and the client window.
    TirovaResultsView(owl::TWindow* parent, IUnknown* viewClass, IDocView2* docView, IUnknown* document,
                      owl::TModule* module, IDocView2* titleView);
    ~TirovaResultsView() override;

    // IUnknown of the grid's handler face; the window's life is OWL's and the frame's.
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override { return InternalRelease(); }

    // ---- ITableUserActionHandler
    HRESULT OnSelectionChanged(ULONG, const TableColumnSpan*, ULONG) override { return S_OK; }
    HRESULT OnBeginCellEdit(ULONG, LONG, ULONG) override { return S_OK; }
    HRESULT OnCellEdited(ULONG, LONG, ULONG, IQorString*) override { return E_NOTIMPL; }
    // "Copy Fitted Parameters" of the grid's context list copies every fitted curve.
    HRESULT OnListItemChosen(ULONG flags, ULONG kind, LONG row, ULONG column, ULONG index) override;
    HRESULT OnShowLatestRowChanged(ULONG, VARIANT_BOOL) override { return E_NOTIMPL; }

    // ---- The view bases
    void GetCopyTitle(Qor::String& title) override;
    void GetPrintTitle(Qor::String& title) override;
    void Refresh() override;
    void RefreshAndReset() override;
    void GetQualifiedTitle(Qor::String& title) override;
    // The Results Plot's picture.
    void DrawImage(HDC dc, HDC attributeDC, const RECT& rect) override;

    // ---- ResultsViewFace
    ResultsPlotFace* ResultsPlot() override { return plot; }
    // The picture is the plot's, over the whole area, either way.
    void SetHalfAreaLayout(bool half) override { halfAreaLayout = half; }
    void SetPlotClickPoint(double x, double y) override;
    void UpdateRunButtons(int index, bool mark) override;

    // ---- Runs and options
    void ToggleRun(int i);
    void ApplyBottomToZero();
    void ApplyNormalize();
    // The run button's text for a run label: at most 15 characters, else the first 12 and "...".
    static Qor::String ButtonLabel(const Qor::String& label);

    // ---- Copy (the Copy Results View dialog)
    DWORD OnCopy();
    void CopyGraphsAsImage();
    void CopyAllFittedParams();
    void CopyFittedParamsText(unsigned columnCount);

    // ---- Host event-table handlers
    // The notification's data block holds the address of the two-value record to fill.
    void OnPreferredSize(LONG* size);
    void QuerySelectAllState(IVynCommandState* state);
    DWORD OnSelectAll();
    DWORD OnPrint();
    DWORD OnPrintPreview();
    void OnDisplaySettingsNotify();
    void ClearGridSelection();

    // ---- Parts, for the host program and tests
    TirovaResultsPlot* Plot() const { return plot; }
    owl::TCheckBox* CheckBox(int id) const;
    owl::TStatic* RunsLabel() const { return runsLabel; }
    BorderlessGadgetWindow* RunButtonWindow(int i) const { return runWindows[i]; }
    TextButtonGadget* RunButton(int i) const { return runButtons[i]; }
    // The table columns that start a run, in column order.
    const std::vector<int>& RunColumns() const { return runColumns; }
    // The fitted-parameter grid's window, or null.
    HWND GridWindow() const;
    int LastCopyChoice() const { return lastCopyChoice; }

    ULONG gridStyle = 0;
    bool setUp = false;
    int lastCopyChoice = 0;
    bool halfAreaLayout = false;

    VYN_DECLARE_EVENT_TABLE(TirovaResultsView, TirovaViewBase)

protected:
    void SetupWindow() override;
    void CleanupWindow() override;
    void GetWindowClass(WNDCLASSW& wndClass) override;
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;
    LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;
    void EvSize(UINT sizeType, const owl::TSize& size);
    bool EvEraseBkgnd(HDC) { return true; }

private:
    ITableViewManager* Manager() const;
    // The runs of the table: their columns and their labels (row 1), in column order.
    void ScanRuns(std::vector<int>& columns, std::vector<Qor::String>& labels) const;
    // Stores a check box's state in a setting; marks the settings changed when that changes it.
    void StoreCheck(int id, bool DocSettings::*setting);
    // The data extents of the results model start over (y 0 to 100 when normalising).
    void ResetDataExtents(bool normalized);
    // Shown columns from the run set: run u < 8 in slot u while bit u is set; returns how many are shown.
    int ApplyShownColumns(const Qor::Bitset& runs);

    std::vector<int> runColumns;
    owl::TStatic* runsLabel = nullptr;
    owl::TCheckBox* bottomToZero = nullptr;
    owl::TCheckBox* normalize = nullptr;
    owl::TCheckBox* showLegend = nullptr;
    owl::TCheckBox* fixHillSlope = nullptr;
    BorderlessGadgetWindow* runWindows[kRunButtons] = {};
    TextButtonGadget* runButtons[kRunButtons] = {}; // owned by their windows
    TirovaResultsPlot* plot = nullptr;
    // The grid's context list over the fitted-parameter table; outlives the grid window.
    ResultsGridList* gridList = nullptr;

    DECLARE_RESPONSE_TABLE(TirovaResultsView);
};

} // namespace Tirova
