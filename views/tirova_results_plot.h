// Tirova::TirovaResultsPlot: the graph of the Results View. For each of up to eight shown runs it draws the run's
// points (response against log10 of the dose) and the logistic curve fitted to them, with a legend and a
// highlight square around a chosen point. It has no data of its own: every drawing asks it for its sixteen
// series, and it gathers them from the document's table, fits them (once per change of a run's points) and keeps
// points, curves and fits in the document's results model.
//
// Drawing never changes what is drawn: the axes follow the data, and refreshes asked for while the series are
// gathered, after the drawing (a posted message), so a paint starts no other paint and no domain change.
#pragma once

#include <owl/window.h>

#include <vector>

#include "core/fit_result.h"
#include "core/view_faces.h"
#include "graph/graph_window.h"
#include "graph/xyc_plot_data.h"
#include "views/results_plot_model.h"

namespace Tirova {

class Document;

class TirovaResultsPlot : public owl::TWindow,
                          private MGraph1::XYCPlotData,
                          private MGraph1::ClickAnnotation,
                          private MessSys::MessageReceiver,
                          public ResultsPlotFace {
public:
    // The window's own message for a refresh that a drawing asked for.
    static constexpr UINT kDeferredRefreshMessage = WM_APP + 0x120;
    static constexpr int kStripHeight = 20;
    static constexpr double kNoPoint = 2147483647.0;

    TirovaResultsPlot(owl::TWindow* parent, owl::TModule* module, Document* document);
    ~TirovaResultsPlot() override;

    // ResultsPlotFace
    HWND PlotWindow() const override { return GetHandle(); }
    // Recomputes the axis ranges and texts and redraws.
    void Refresh() override;

    // The user changed the response scale (normalising, bottom to zero): a response range restored from the
    // document no longer fits it, so the range follows the data again from the next update on.
    void ReleaseRestoredRange();

    // Starts the staged redraw: passes 3, 2 and 1 on window timer 1 (25 ms), highlighting (x, y).
    void SetClickPoint(double x, double y);
    void ApplyHostDisplaySettings();
    virtual MGraph1::Graph2DDrawer* GetDrawer();
    // Draws the graph, fitted again, into another device context (printing, print preview, picture copy).
    void DrawToDC(HDC dc, HDC attributeDc, const RECT& rect);

    // The plot data's series operation: the curve of slot s (s < 8) or the points of slot s - 8.
    bool GetSeries(int series, int* count, int* reserved, const float** x, const float** y, const COLORREF** colours,
                   COLORREF* colour, DWORD* flags) override;
    // Every click annotation leads here (ids 0 to 15).
    bool ClickTarget(int clickId, const RECT& plot, UINT keys, const POINT* press, const POINT* release) override;
    bool OnClickTarget(int clickId, const RECT& plot, UINT keys, const POINT* press, const POINT* release);
    bool Receive(MessSys::Message& message) override;

    MGraph1::Graph2DWindow* GetGraphWindow() const { return graphWindow_; }
    ResultsPlotModel& Model() { return model_; }
    const std::wstring& HintText() const { return hintText_; }
    // The highlight as the plotters draw it.
    int MarkerFactor() const { return markerFactor; }
    double SelectedX() const { return selectedX; }
    double SelectedY() const { return selectedY; }
    const MGraph1::XYCLegendState& Legend() const { return legend; }
    // The data name of the last point series handed out (its legend text).
    const std::wstring& SeriesName() const { return name; }
    // The slot whose run was drawn in each legend row of the last drawing.
    const std::vector<int>& LegendSlots() const { return legendSlots_; }
    // How many fits, drawings (series passes) and refreshes put off until after a drawing the plot has run.
    int FitCount() const { return fitCount_; }
    int PassCount() const { return passCount_; }
    int DeferredRefreshCount() const { return deferredRefreshes_; }

protected:
    void SetupWindow() override;
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;
    void EvSize(UINT sizeType, const owl::TSize& size);
    bool EvEraseBkgnd(HDC) { return true; }
    void EvTimer(UINT timerId);
    LRESULT EvDeferredRefresh(WPARAM, LPARAM);

private:
    // As an annotation the plot takes clicks and draws nothing.
    void OnDraw(HDC, HDC, RECT, RECT) override {}

    // A run's points as the table holds them.
    struct RunPoints {
        std::vector<double> doses, responses;
        std::vector<int> rows, columns;
    };
    // The last fit of a slot and the points it was made from; each new fit gets a new id.
    struct FitMemo {
        unsigned id = 0;
        bool fixSlope = false;
        std::vector<double> doses, responses;
        FitResult fit;
    };
    // What the fitted-parameter tables were last given for a slot: the fit, its run and how numbers are written.
    struct ShownParams {
        unsigned fitId = 0;
        int column = 0;
        int figures = 0;
        bool scientific = false;
        bool operator==(const ShownParams&) const = default;
    };

    void AttachPlotters(MGraph1::Graph2DDrawer& drawer);
    void BuildMenu();
    // Returns whether the axes changed (or, with apply false, would change).
    bool UpdateAxisRanges(bool apply);
    void UpdateAxisTexts();
    RunPoints GatherRun(int column);
    // The dose of each row from `first` on: its text read as a number, 0 when it is none.
    const std::vector<double>& PassDoses(int first, int rows);
    const FitMemo& FitFor(int slot, const RunPoints& points);
    ShownParams ShownParamsOf(int slot, int column) const;
    // The header the tables show for a slot's run (the label, with the failure text after a failed fit).
    std::wstring ParamsHeader(int slot, int column) const;
    // The fitted parameters of the runs drawn and of the selected run, where the tables do not hold them yet.
    void ShowPassParams();
    // After the last series of a drawing: the fitted parameters once, then any refresh the drawing called for.
    void EndSeriesPass();
    void PostDeferredRefresh();

    MGraph1::Graph2DWindow* graphWindow_ = nullptr; // child window, owned
    Document* document_;
    ResultsPlotModel model_;
    std::wstring hintText_;
    bool firstUpdate_ = true;
    bool restoredRangeReleased_ = false; // the response range restored from the document no longer holds
    DWORD glyphBits_[8] = {8, 16, 32, 64, 128, 256, 512, 1024};
    std::vector<MGraph1::TargettedClickAnnotation<TirovaResultsPlot>*> clickAnnotations_;
    FitMemo fits_[ResultsPlotModel::kSlots];
    // The slots whose runs the current drawing gathered, in slot order, and their points.
    std::vector<int> passSlots_;
    RunPoints passRuns_[ResultsPlotModel::kSlots];
    // The dose of every table row as the current drawing read it (all runs share the dose column).
    std::vector<double> passDoses_;
    bool passDosesRead_ = false;
    ShownParams copyShown_[ResultsPlotModel::kSlots];
    ShownParams gridShown_;
    int gridSlot_ = -1;
    std::vector<int> legendSlots_;
    bool inPass_ = false;
    bool refreshWanted_ = false;
    bool refreshPosted_ = false;
    int fitCount_ = 0;
    int passCount_ = 0;
    int deferredRefreshes_ = 0;

    DECLARE_RESPONSE_TABLE(TirovaResultsPlot);
};

} // namespace Tirova
