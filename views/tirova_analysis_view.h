// Tirova::TirovaAnalysisView: the Analysis View window (the current cell's channel data and its cursors).
#pragma once

#include "views/tirova_view_base.h"

namespace Tirova {

class TirovaAnalysisPlot;

class TirovaAnalysisView : public TirovaViewBase {
public:
    TirovaAnalysisView(owl::TWindow* parent, IUnknown* viewClass, IDocView2* docView, IUnknown* document,
                       owl::TModule* module, IDocView2* titleView);

    TirovaAnalysisPlot* plot = nullptr; // null until the plot exists
};

} // namespace Tirova
