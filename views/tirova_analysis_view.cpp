// Tirova::TirovaAnalysisView.
#include "views/tirova_analysis_view.h"

#include "core/document.h"

namespace Tirova {

TirovaAnalysisView::TirovaAnalysisView(owl::TWindow* parent, IUnknown*, IDocView2* docView, IUnknown* document,
                                       owl::TModule* module, IDocView2* titleView)
    : TirovaViewBase(parent, titleView, docView, document,
                     Qor::String(module ? module->GetHandle() : nullptr, IDS_ANALYSIS_VIEW_TITLE, true), module) {
    Attr.Style |= WS_CLIPCHILDREN;
}

void TirovaAnalysisView::SetupWindow() {
    TirovaViewBase::SetupWindow();
    if (doc)
        doc->AttachView(this);
}

void TirovaAnalysisView::CleanupWindow() {
    if (doc)
        doc->DetachView(this);
    TirovaViewBase::CleanupWindow();
}

void TirovaAnalysisView::Paint(owl::TDC& dc, bool erase, owl::TRect& rect) {
    TirovaViewBase::Paint(dc, erase, rect);
    DrawContents(dc, 8, 8);
}

void TirovaAnalysisView::DrawImage(HDC dc, HDC, const RECT& rect) {
    owl::TDC target(dc);
    DrawContents(target, int(rect.left) + 8, int(rect.top) + 8);
}

void TirovaAnalysisView::DrawContents(owl::TDC& dc, int x, int y) {
    dc.SetBkMode(TRANSPARENT);
    const Qor::String& title = Caption();
    dc.TextOut(x, y, title.c_str(), int(title.Length()));
    if (!doc || !doc->cellAnalysis || !doc->cellAnalysis->active)
        return;
    double start = 0, stop = 0, dt = 0, result = 0;
    int channel = 0;
    Qor::String channelTitle;
    if (!doc->cellAnalysis->GetAnalysisRange(&start, &stop, &channel, &channelTitle, nullptr, &dt, &result))
        return;
    const std::wstring text = channelTitle.wstr() + L": " + std::to_wstring(start) + L" s to " + std::to_wstring(stop) +
                              L" s after the dose, response " + std::to_wstring(result);
    dc.TextOut(x, y + 20, text.c_str(), int(text.size()));
}

} // namespace Tirova
