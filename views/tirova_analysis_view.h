// Tirova::TirovaAnalysisView: the Analysis View window (the current cell's channel data and its cursors). This
// window stands in for the Analysis View until its plot comes: it shows the analysed cell's window and response.
#pragma once

#include "views/tirova_view_base.h"

namespace Tirova {

class TirovaAnalysisPlot;

class TirovaAnalysisView : public TirovaViewBase, public AnalysisViewFace {
public:
    TirovaAnalysisView(owl::TWindow* parent, IUnknown* viewClass, IDocView2* docView, IUnknown* document,
                       owl::TModule* module, IDocView2* titleView);

    // AnalysisViewFace: no plot yet.
    AnalysisPlotFace* AnalysisPlot() override { return nullptr; }

    TirovaAnalysisPlot* plot = nullptr; // null until the plot exists

protected:
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;
};

} // namespace Tirova
