// Tirova::TirovaAnalysisView.
#include "core/document.h"
#include "resources/resource.h"
#include "views/tirova_analysis_view.h"

namespace Tirova {

TirovaAnalysisView::TirovaAnalysisView(owl::TWindow* parent, IUnknown* viewClass, IDocView2* docView,
                                       IUnknown* document, owl::TModule* module, IDocView2*)
    : TirovaViewBase(parent, IDS_ANALYSIS_VIEW_TITLE, viewClass, docView, document, module) {}

void TirovaAnalysisView::Paint(owl::TDC& dc, bool erase, owl::TRect& rect) {
    TirovaViewBase::Paint(dc, erase, rect);
    if (!doc || !doc->cellAnalysis || !doc->cellAnalysis->active)
        return;
    double start = 0, stop = 0, dt = 0, result = 0;
    int channel = 0;
    Qor::String channelTitle;
    if (!doc->cellAnalysis->GetAnalysisRange(&start, &stop, &channel, &channelTitle, nullptr, &dt, &result))
        return;
    const std::wstring text = channelTitle.wstr() + L": " + std::to_wstring(start) + L" s to " + std::to_wstring(stop) +
                              L" s after the dose, response " + std::to_wstring(result);
    dc.TextOut(8, 28, text.c_str(), int(text.size()));
}

} // namespace Tirova
