// The three view windows.
#include "resources/resource.h"
#include "views/tirova_analysis_view.h"
#include "views/tirova_results_view.h"
#include "views/tirova_table_view.h"

namespace Tirova {

TirovaTableView::TirovaTableView(owl::TWindow* parent, IUnknown* viewClass, IDocView2* docView, IUnknown* document,
                                 owl::TModule* module, IDocView2*)
    : TirovaViewBase(parent, IDS_TABLE_VIEW_TITLE, viewClass, docView, document, module) {}

TirovaResultsView::TirovaResultsView(owl::TWindow* parent, IUnknown* viewClass, IDocView2* docView, IUnknown* document,
                                     owl::TModule* module, IDocView2*)
    : TirovaViewBase(parent, IDS_RESULTS_VIEW_TITLE, viewClass, docView, document, module) {}

TirovaAnalysisView::TirovaAnalysisView(owl::TWindow* parent, IUnknown* viewClass, IDocView2* docView,
                                       IUnknown* document, owl::TModule* module, IDocView2*)
    : TirovaViewBase(parent, IDS_ANALYSIS_VIEW_TITLE, viewClass, docView, document, module) {}

} // namespace Tirova
