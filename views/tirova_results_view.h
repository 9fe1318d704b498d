// Tirova::TirovaResultsView: the Results View window (responses against log dose, fitted curves, parameters).
// This window stands in for the Results View until its plot and grid come: it fits a curve for every run label of
// the table, shows the fitted parameters as text, and copies them to the clipboard with its button.
#pragma once

#include <owl/button.h>

#include "resources/resource.h"
#include "views/tirova_view_base.h"

namespace Tirova {

class TirovaResultsView;

// The Results Plot: the staged redraw the document starts (three passes on a 25 ms timer).
class ResultsPlotStandIn : public owl::TWindow, public ResultsPlotFace {
public:
    ResultsPlotStandIn(owl::TWindow* parent, int x, int y, int w, int h);

    HWND PlotWindow() const override { return GetHandle(); }
    void Refresh() override;

    int refreshes = 0;

protected:
    void EvTimer(UINT timerId);
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;

    DECLARE_RESPONSE_TABLE(ResultsPlotStandIn);
};

class TirovaResultsView : public TirovaViewBase, public ResultsViewFace {
public:
    enum : int { IDC_COPY_PARAMETERS = 201 };

    TirovaResultsView(owl::TWindow* parent, IUnknown* viewClass, IDocView2* docView, IUnknown* document,
                      owl::TModule* module, IDocView2* titleView);

    // DocumentViewFace
    void Refresh() override;
    // The fitted parameters of every curve, as tab-separated text.
    DWORD CopyToClipboard() override;

    // The view bases
    void GetCopyTitle(Qor::String& title) override { title = LoadText(IDS_COPY_RESULTS_VIEW); }
    void GetPrintTitle(Qor::String& title) override { title = LoadText(IDS_PRINT_RESULTS_VIEW); }
    void GetQualifiedTitle(Qor::String& title) override { title = QualifiedTitle(IDS_RESULTS_VIEW_TITLE); }
    // The fitted parameters as the window shows them.
    void DrawImage(HDC dc, HDC attributeDC, const RECT& rect) override;

    // ResultsViewFace
    ResultsPlotFace* ResultsPlot() override { return plot; }
    void SetHalfAreaLayout(bool half) override { halfAreaLayout = half; }
    void SetPlotClickPoint(double x, double y) override;
    void UpdateRunButtons(int run, bool mark) override;

    // Fits the curves again when the table changed since the last fit.
    void UpdateFits();
    // The copy table's text: its rows, the curve columns tab-separated, lines ending in CR LF.
    Qor::String FittedParametersText();

    // Set: the print and copy drawing gives the graphs half of the output rectangle.
    bool halfAreaLayout = false;
    int markedRun = -1;

protected:
    void SetupWindow() override;
    void CleanupWindow() override;
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;

private:
    // The view's title and the fitted parameters' lines from (x, y) on.
    void DrawContents(owl::TDC& dc, int x, int y);

    ResultsPlotStandIn* plot = nullptr; // child: deleted with the window
    owl::TButton* copyButton = nullptr;
    bool fitsStale = true;

    DECLARE_RESPONSE_TABLE(TirovaResultsView);
};

} // namespace Tirova
