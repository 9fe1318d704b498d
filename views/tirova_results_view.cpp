// Tirova::TirovaResultsView and its plot.
#include "views/tirova_results_view.h"

#include <cmath>
#include <map>
#include <vector>

#include "core/document.h"
#include "core/missing_result.h"
#include "core/text_helpers.h"
#include "host/host_accessors.h"
#include "resources/resource.h"

namespace Tirova {

namespace {

constexpr int kMargin = 8;
constexpr int kButtonHeight = 24;
constexpr int kPlotHeight = 20;

} // namespace

// ---- The plot ---------------------------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(ResultsPlotStandIn, owl::TWindow)
EV_WM_TIMER
END_RESPONSE_TABLE;

ResultsPlotStandIn::ResultsPlotStandIn(owl::TWindow* parent, int x, int y, int w, int h) : owl::TWindow(parent) {
    Attr.Style = WS_CHILD | WS_VISIBLE;
    Attr.X = x;
    Attr.Y = y;
    Attr.W = w;
    Attr.H = h;
}

void ResultsPlotStandIn::Refresh() {
    ++refreshes;
    Invalidate();
}

// Each tick refreshes twice, the second time one pass further; the timer stops at the last pass.
void ResultsPlotStandIn::EvTimer(UINT) {
    passCopy = 0;
    Refresh();
    --passCounter;
    passCopy = passCounter;
    Refresh();
    if (passCounter <= 1)
        KillTimer(1);
}

void ResultsPlotStandIn::Paint(owl::TDC& dc, bool, owl::TRect&) {
    dc.SetBkMode(TRANSPARENT);
    const std::wstring text = clickX == 2147483647.0 ? std::wstring(L"Results Plot")
                                                     : L"Results Plot: point at log dose " + std::to_wstring(clickX);
    dc.TextOut(2, 2, text.c_str(), int(text.size()));
}

// ---- The view -----------------------------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TirovaResultsView, TirovaViewBase)
EV_BN_CLICKED(TirovaResultsView::IDC_COPY_PARAMETERS, CopyToClipboard)
END_RESPONSE_TABLE;

TirovaResultsView::TirovaResultsView(owl::TWindow* parent, IUnknown*, IDocView2* docView, IUnknown* document,
                                     owl::TModule* module, IDocView2* titleView)
    : TirovaViewBase(parent, titleView, docView, document,
                     Qor::String(module ? module->GetHandle() : nullptr, IDS_RESULTS_VIEW_TITLE, true), module) {
    Attr.Style |= WS_CLIPCHILDREN;
    copyButton =
        new owl::TButton(this, IDC_COPY_PARAMETERS, L"Copy Fitted Parameters", kMargin, kMargin, 180, kButtonHeight);
    plot = new ResultsPlotStandIn(this, kMargin, 2 * kMargin + kButtonHeight, std::max(Attr.W - 2 * kMargin, 100),
                                  kPlotHeight);
}

void TirovaResultsView::Refresh() {
    fitsStale = true;
    if (plot)
        plot->Refresh();
    Invalidate();
}

void TirovaResultsView::SetPlotClickPoint(double x, double y) {
    if (!plot)
        return;
    plot->clickX = x;
    plot->clickY = y;
    plot->passCounter = 3;
    plot->passCopy = 3;
    plot->SetTimer(1, 25);
    plot->Refresh();
}

void TirovaResultsView::UpdateRunButtons(int run, bool mark) { markedRun = mark ? run : -1; }

void TirovaResultsView::UpdateFits() {
    if (!fitsStale || !doc || !doc->tableData || !doc->matrix || !doc->Settings())
        return;
    fitsStale = false;
    doc->ShowFittedParams(-1, FitResult(), 0, 0, true);
    // One curve for each run label, its repeats' points with it, in the order of the runs' first columns.
    std::vector<int> firstColumns;
    std::map<std::wstring, size_t> curveOf;
    std::vector<std::vector<double>> doses, responses;
    const int rows = int(doc->tableData->GetRowCount()), columns = int(doc->matrix->GetColumnCount());
    for (int c = int(TableViewMatrix::kFirstRunColumn); c < columns; ++c) {
        const TableViewElem* label = doc->tableData->GetCell(1, c);
        if (label->attribute & TCA_Placeholder)
            continue;
        auto [it, added] = curveOf.emplace(Lowered(label->text).wstr(), firstColumns.size());
        if (added) {
            if (firstColumns.size() == FittedParamsData::kCurves) {
                curveOf.erase(it);
                continue;
            }
            firstColumns.push_back(c);
            doses.emplace_back();
            responses.emplace_back();
        }
        for (int r = int(TableViewMatrix::kFirstDataRow); r < rows; ++r) {
            const TableViewElem* cell = doc->tableData->GetCell(r, c);
            const double dose = doc->GetRowDose(r);
            if (cell->hasResponse && dose > 0 && IsFiniteValue(cell->result)) {
                doses[it->second].push_back(dose);
                responses[it->second].push_back(cell->result);
            }
        }
    }
    for (size_t k = 0; k < firstColumns.size(); ++k) {
        FitResult fit;
        fit.Fit(doses[k], responses[k], doc->Settings()->fixHillSlope);
        doc->ShowFittedParams(int(k), fit, 0, firstColumns[k], true);
    }
}

Qor::String TirovaResultsView::FittedParametersText() {
    UpdateFits();
    FittedParamsData* table = doc ? doc->fittedParamsCopy : nullptr;
    if (!table)
        return Qor::String();
    ULONG columns = 0;
    table->GetCount(0, &columns);
    std::wstring text;
    for (unsigned r = 0; r < table->rows.size(); ++r)
        for (unsigned c = 0; c < columns; ++c)
            text += table->Text(r, c).wstr() + (c + 1 == columns ? L"\r\n" : L"\t");
    return Qor::String(text);
}

DWORD TirovaResultsView::CopyToClipboard() {
    const Qor::String text = FittedParametersText();
    if (IVynClipboardService* service = GetHostClipboardService())
        service->PrepareCopy(0);
    if (!OpenClipboard(GetHandle()))
        return 1;
    EmptyClipboard();
    const SIZE_T units = SIZE_T(text.Length()) + 1;
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, units * sizeof(wchar_t))) {
        if (auto* chars = static_cast<wchar_t*>(GlobalLock(block))) {
            std::copy(text.c_str(), text.c_str() + units, chars);
            GlobalUnlock(block);
            if (!SetClipboardData(CF_UNICODETEXT, block))
                GlobalFree(block);
        } else {
            GlobalFree(block);
        }
    }
    CloseClipboard();
    return 1;
}

void TirovaResultsView::SetupWindow() {
    TirovaViewBase::SetupWindow();
    if (doc)
        doc->AttachView(this);
}

void TirovaResultsView::CleanupWindow() {
    if (doc)
        doc->DetachView(this);
    TirovaViewBase::CleanupWindow();
}

void TirovaResultsView::Paint(owl::TDC& dc, bool erase, owl::TRect& rect) {
    TirovaViewBase::Paint(dc, erase, rect);
    DrawContents(dc, kMargin, 3 * kMargin + kButtonHeight + kPlotHeight);
}

void TirovaResultsView::DrawImage(HDC dc, HDC, const RECT& rect) {
    owl::TDC target(dc);
    DrawContents(target, int(rect.left) + kMargin, int(rect.top) + kMargin);
}

void TirovaResultsView::DrawContents(owl::TDC& dc, int x, int y) {
    dc.SetBkMode(TRANSPARENT);
    const Qor::String text = FittedParametersText();
    TEXTMETRICW metrics{};
    dc.GetTextMetrics(metrics);
    const std::wstring all = text.wstr();
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find(L"\r\n", at);
        if (end == std::wstring::npos)
            end = all.size();
        std::wstring line = all.substr(at, end - at);
        for (wchar_t& ch : line)
            if (ch == L'\t')
                ch = L' ';
        dc.TextOut(x, y, line.c_str(), int(line.size()));
        y += int(metrics.tmHeight) + 2;
        at = end + 2;
    }
}

} // namespace Tirova
