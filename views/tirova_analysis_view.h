// Tirova::TirovaAnalysisView: the Analysis View window (the current cell's channel data and its cursors). This
// window stands in for the Analysis View until its plot comes: it shows the analysed cell's window and response.
#pragma once

#include "resources/resource.h"
#include "views/tirova_view_base.h"

namespace Tirova {

class TirovaAnalysisPlot;

class TirovaAnalysisView : public TirovaViewBase, public AnalysisViewFace {
public:
    TirovaAnalysisView(owl::TWindow* parent, IUnknown* viewClass, IDocView2* docView, IUnknown* document,
                       owl::TModule* module, IDocView2* titleView);

    // AnalysisViewFace: no plot yet.
    AnalysisPlotFace* AnalysisPlot() override { return nullptr; }

    // The view bases
    void Refresh() override { Invalidate(); }
    void GetCopyTitle(Qor::String& title) override { title = LoadText(IDS_COPY_ANALYSIS_VIEW); }
    void GetPrintTitle(Qor::String& title) override { title = LoadText(IDS_PRINT_ANALYSIS_VIEW); }
    void GetQualifiedTitle(Qor::String& title) override { title = QualifiedTitle(IDS_ANALYSIS_VIEW_TITLE); }
    // The analysed cell's line as the window shows it.
    void DrawImage(HDC dc, HDC attributeDC, const RECT& rect) override;

    TirovaAnalysisPlot* plot = nullptr; // null until the plot exists

protected:
    void SetupWindow() override;
    void CleanupWindow() override;
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;

private:
    // The view's title and the analysed cell's window and response, from (x, y) on.
    void DrawContents(owl::TDC& dc, int x, int y);
};

} // namespace Tirova
