// Tirova::TirovaAnalysisView: the document view that shows the analysed cell in detail. The Analysis Plot fills
// the window above a one-line status bar that tells the cell's dose comment and its baseline. The view sits in the
// document's Analysis View slot, refreshes when the document refreshes its views, and draws the plot for copying
// and printing.
#pragma once

#include <owl/gadget.h>
#include <owl/gadgetwi.h>

#include "resources/resource.h"
#include "views/tirova_view_base.h"

namespace Tirova {

class TirovaAnalysisPlot;

class TirovaAnalysisView : public TirovaViewBase, public AnalysisViewFace {
public:
    static constexpr int kStatusHeight = 20;

    TirovaAnalysisView(owl::TWindow* parent, IUnknown* viewClass, IDocView2* docView, IUnknown* document,
                       owl::TModule* module, IDocView2* titleView);
    ~TirovaAnalysisView() override;

    // AnalysisViewFace
    AnalysisPlotFace* AnalysisPlot() override;

    // The view bases
    void Refresh() override;
    void GetCopyTitle(Qor::String& title) override;
    void GetPrintTitle(Qor::String& title) override;
    void GetQualifiedTitle(Qor::String& title) override;
    // The plot's drawing of itself.
    void DrawImage(HDC dc, HDC attributeDC, const RECT& rect) override;

    TirovaAnalysisPlot* Plot() const { return plot; }
    owl::TGadgetWindow* StatusWindow() const { return statusWindow; }
    // What the status bar says.
    std::wstring StatusText() const { return statusText ? statusText->GetText() : std::wstring(); }

    // The host's display settings changed: the plot takes them again.
    void OnHostDisplaySettingsChanged();

    VYN_DECLARE_EVENT_TABLE(TirovaAnalysisView, TirovaViewBase)

protected:
    void SetupWindow() override;
    void CleanupWindow() override;
    void EvSize(UINT sizeType, const owl::TSize& size);
    bool EvEraseBkgnd(HDC) { return true; }

private:
    // The plot above the status bar, which takes the bottom 20 pixels; nothing for an empty client area.
    void Layout();
    // The status bar's text from the analysed cell.
    void UpdateStatus();
    void MakePlot();

    TirovaAnalysisPlot* plot = nullptr;         // owned
    owl::TGadgetWindow* statusWindow = nullptr; // owned
    owl::TTextGadget* statusText = nullptr;     // owned by the status window

    DECLARE_RESPONSE_TABLE(TirovaAnalysisView);
};

} // namespace Tirova
