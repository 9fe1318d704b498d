// Tirova::TirovaAnalysisView: construction with the plot and the status bar, the document's slot, the layout of
// plot and status bar, and the status text.
#include "views/tirova_analysis_view.h"

#include "base/string_stream.h"
#include "core/document.h"
#include "core/module_texts.h"
#include "host/msg_id.h"
#include "views/plot_support.h"
#include "views/tirova_analysis_plot.h"

namespace Tirova {

// WM_SIZE reaches EvSize, which lays the children out again. WM_ERASEBKGND reaches EvEraseBkgnd,
// which reports the work as done: plot and status bar cover the client area between them, so
// erasing beneath them would only add flicker.
DEFINE_RESPONSE_TABLE1(TirovaAnalysisView, TirovaViewBase)
EV_WM_SIZE
EV_WM_ERASEBKGND
END_RESPONSE_TABLE;

// The host's notification 8 of its document-notification class: its graph display settings changed.
EventTableEntry TirovaAnalysisView::s_eventTable[] = {
    VynTableHeader(),
    VynNotifyEntry<TirovaAnalysisView>(&MsgIdGetter<&GUID_3A7D80F0, 8>,
                                       &TirovaAnalysisView::OnHostDisplaySettingsChanged),
    VynTableEnd(),
};

TirovaAnalysisView::TirovaAnalysisView(owl::TWindow* parent, IUnknown*, IDocView2* docView, IUnknown* document,
                                       owl::TModule* module, IDocView2* titleView)
    : TirovaViewBase(parent, titleView, docView, document,
                     Qor::String(module ? module->GetHandle() : nullptr, IDS_ANALYSIS_VIEW_TITLE, true), module) {
    Attr.Style |= WS_CLIPCHILDREN;
    // Only the C++ objects are made here. Their windows come with SetupWindow, so nothing in the
    // constructor may rely on a handle.
    statusWindow = new owl::TGadgetWindow(this, owl::TGadgetWindow::Horizontal, new owl::TGadgetWindowFont, module);
    // Without shrink-wrapping the bar keeps the size that Layout gives it, whatever its text
    // needs.
    statusWindow->SetShrinkWrap(false, false);
    statusWindow->EnableTooltip(true);
    statusText = new owl::TTextGadget(0, owl::TGadget::Recessed, owl::TTextGadget::Left, 10, L"");
    statusText->SetShrinkWrap(true, false);
    statusText->WideAsPossible = true;
    statusWindow->Insert(*statusText);
    MakePlot();
}

// The status window deletes its gadgets, so statusText is only cleared. A deleted child leaves its
// parent's child list, which keeps the OWL base destructor from deleting it again.
TirovaAnalysisView::~TirovaAnalysisView() {
    delete statusWindow;
    statusWindow = nullptr;
    statusText = nullptr;
    delete plot;
    plot = nullptr;
}

// Replaces the plot; on the first call there is none and the delete does nothing. The document has
// to be in place before OnDocumentSet runs.
void TirovaAnalysisView::MakePlot() {
    delete plot;
    plot = new TirovaAnalysisPlot(this, module);
    plot->document = doc;
    plot->OnDocumentSet();
}

AnalysisPlotFace* TirovaAnalysisView::AnalysisPlot() { return plot; }

void TirovaAnalysisView::SetupWindow() {
    TirovaViewBase::SetupWindow();
    if (doc)
        doc->AttachView(this);
    statusWindow->EnableTooltip(true);
    statusText->SetSize(owl::TSize(20, 20));
    // The children exist only now: the size the window was created with reaches them here.
    Layout();
}

// Gives the document's slot back while the view still exists, or the slot would go on referring to
// a dead view. A negative slot number means that the view holds none.
void TirovaAnalysisView::CleanupWindow() {
    if (doc) {
        const int slot = doc->ViewSlotOf(this);
        if (slot >= 0)
            doc->views[size_t(slot)] = ViewSlot();
    }
    TirovaViewBase::CleanupWindow();
}

void TirovaAnalysisView::GetCopyTitle(Qor::String& title) {
    static const Qor::String text = LoadText(IDS_COPY_ANALYSIS_VIEW);
    title = text;
}

void TirovaAnalysisView::GetPrintTitle(Qor::String& title) {
    static const Qor::String text = LoadText(IDS_PRINT_ANALYSIS_VIEW);
    title = text;
}

void TirovaAnalysisView::GetQualifiedTitle(Qor::String& title) { title = QualifiedTitle(IDS_ANALYSIS_VIEW_TITLE); }

void TirovaAnalysisView::Refresh() {
    if (plot)
        plot->Refresh();
    UpdateStatus();
}

void TirovaAnalysisView::DrawImage(HDC dc, HDC attributeDC, const RECT& rect) {
    if (plot)
        plot->DrawToDC(dc, attributeDC, rect);
}

void TirovaAnalysisView::OnHostDisplaySettingsChanged() {
    if (plot)
        plot->ApplyHostDisplaySettings();
}

// ---- Layout -------------------------------------------------------------------------------------------------------

void TirovaAnalysisView::EvSize(UINT sizeType, const owl::TSize& size) {
    TirovaViewBase::EvSize(sizeType, size);
    Layout();
}

// A client area of 400 by 300 gives the plot 400 by 280 and puts the bar at y = 280. Below 20
// pixels of height the plot gets height 0 rather than a negative one. A size can arrive before the
// children have windows, hence the handle tests.
void TirovaAnalysisView::Layout() {
    const owl::TRect client = GetClientRect();
    if (client.Width() < 1 || client.Height() < 1)
        return;
    const int width = client.Width(), height = client.Height();
    // Moved without a repaint: the bar is invalidated at the end, once the plot has its new place.
    if (statusWindow && statusWindow->GetHandle())
        statusWindow->MoveWindow(0, height - kStatusHeight, width, kStatusHeight, false);
    if (plot && plot->GetHandle())
        plot->MoveWindow(0, 0, width, std::max(0, height - kStatusHeight), true);
    if (statusWindow && statusWindow->GetHandle())
        statusWindow->Invalidate();
}

// ---- Status -------------------------------------------------------------------------------------------------------

void TirovaAnalysisView::UpdateStatus() {
    if (!statusText)
        return;
    CellAnalysis* cell = doc ? doc->cellAnalysis : nullptr;
    Qor::String comment;
    // No document, no analysed cell and a cell that yields no comment text all end in the same
    // message.
    if (!cell || !cell->GetDoseCommentText(&comment)) {
        statusText->SetText(L"No Response.");
        return;
    }
    Qor::OStringStream text;
    text << comment << L".";
    bool show = false;
    double slope = 0.0, level = 0.0;
    Qor::String channelTitle;
    cell->GetBaseline(&show, &slope, &level, &channelTitle);
    // With the comment "Dose 3", level 12.5 and units pA, a slope of 0 gives "Dose 3. Baseline:
    // 12.5 pA", and a slope of 0.5 gives "Dose 3. Baseline: Intercept = 12.5 pA, Slope = 0.5
    // pA/s".
    if (show) {
        // The units of the cell's channel in the record of its dose mark, as the plot's value axis shows them.
        const TableViewElem* analysed = doc->tableData ? doc->tableData->GetCell(cell->row, cell->column) : nullptr;
        const std::wstring units =
            analysed ? ChannelUnitsText(*doc, analysed->AnalysisOrigin().record, analysed->channel) : std::wstring();
        text << L" Baseline: ";
        if (slope != 0)
            text << L"Intercept = ";
        text << level << L" " << units;
        if (slope != 0)
            text << L", Slope = " << slope << L" " << units << L"/s";
    }
    statusText->SetText(text.c_str());
}

} // namespace Tirova
