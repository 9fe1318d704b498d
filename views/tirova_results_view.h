// Tirova::TirovaResultsView: the Results View window (responses against log dose, fitted curves, parameters).
#pragma once

#include "views/tirova_view_base.h"

namespace Tirova {

class TirovaResultsView : public TirovaViewBase {
public:
    TirovaResultsView(owl::TWindow* parent, IUnknown* viewClass, IDocView2* docView, IUnknown* document,
                      owl::TModule* module, IDocView2* titleView);

    // Set: the print and copy drawing gives the graphs half of the output rectangle.
    bool halfAreaLayout = false;
};

} // namespace Tirova
