// Tirova::TirovaResultsPlot: construction and set-up, the series of a drawing with their fits, the axis ranges
// and texts, the staged redraw, clicks, the context menu and drawing into another device context.
#include "views/tirova_results_plot.h"

#include <owl/dc.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cwctype>

#include "base/number_text.h"
#include "core/document.h"
#include "core/module_texts.h"
#include "core/text_helpers.h"
#include "graph/xyc_plotter.h"
#include "host/host_accessors.h"
#include "views/plot_support.h"

namespace Tirova {

namespace {

// Each run slot has two series: s below kSlots is the slot's fitted curve, s + kSlots its points.
// With 8 slots there are 16 series, and series 11 holds the points of slot 3.
constexpr int kSeries = 2 * ResultsPlotModel::kSlots;
constexpr UINT kRedrawTimer = 1;
// Milliseconds between two steps of the shrinking click marker.
constexpr UINT kRedrawPeriod = 25;

// The click annotations of the series other than the plot's own; like the plot they draw nothing.
class SeriesClickAnnotation : public MGraph1::TargettedClickAnnotation<TirovaResultsPlot> {
public:
    using TargettedClickAnnotation::TargettedClickAnnotation;
    void OnDraw(HDC, HDC, RECT, RECT) override {}
};

// Tells a cell with a number from one with words only; just the ASCII digits count.
bool HasDigit(const Qor::String& text) {
    const std::wstring& s = text.wstr();
    return std::any_of(s.begin(), s.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// Gives one char for each wide character, with a question mark for whatever lies outside ASCII. It
// serves for channel numbers, where nothing but digits matters.
std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text)
        out.push_back(c < 0x80 ? char(c) : '?');
    return out;
}

bool SameLowered(const std::wstring& a, const std::wstring& b) {
    // The sizes are compared first because std::equal, given only the start of b, would read past
    // the end of a shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(wint_t(x)) == std::towlower(wint_t(y));
           });
}

} // namespace

DEFINE_RESPONSE_TABLE1(TirovaResultsPlot, owl::TWindow)
EV_WM_SIZE
EV_WM_ERASEBKGND
EV_WM_TIMER
EV_MESSAGE(TirovaResultsPlot::kDeferredRefreshMessage, EvDeferredRefresh)
END_RESPONSE_TABLE;

// ---- Construction and set-up --------------------------------------------------------------------------------------

TirovaResultsPlot::TirovaResultsPlot(owl::TWindow* parent, owl::TModule* module, Document* document)
    : owl::TWindow(parent, L"Sigmoidal Plot", module), MGraph1::ClickAnnotation(0), document_(document),
      model_(document) {
    Attr.Style |= WS_VISIBLE | WS_CLIPCHILDREN;
    Attr.ExStyle |= WS_EX_CLIENTEDGE;
    // The plot itself is click annotation 0, so the others carry ids 1 to kSeries - 1 and the
    // annotation of series n sits at index n - 1.
    for (int id = 1; id < kSeries; ++id)
        clickAnnotations_.push_back(new SeriesClickAnnotation(this, id));
    graphWindow_ = new MGraph1::Graph2DWindow(this, L"XYC Results Plot", module);
    BuildMenu();
    firstUpdate_ = true;
    passCounter = 1;
    markerColour = 255;
}

// The plotters read their data from this object, so they leave the drawer first. The annotations
// go last, after the graph window that was given pointers to them.
TirovaResultsPlot::~TirovaResultsPlot() {
    if (MGraph1::Graph2DDrawer* drawer = GetDrawer())
        drawer->RemoveAllPlotters();
    delete graphWindow_;
    graphWindow_ = nullptr;
    for (auto* annotation : clickAnnotations_)
        delete annotation;
}

MGraph1::Graph2DDrawer* TirovaResultsPlot::GetDrawer() { return graphWindow_; }

// Needs the graph window. The ids given here are those that Receive tests, so both places have to
// change together; this object is the receiver of each entry that has a text.
void TirovaResultsPlot::BuildMenu() {
    static const Qor::String copy = ModuleText(IDS_GRAPH_COPY_AS_IMAGE);
    static const Qor::String preview = ModuleText(IDS_GRAPH_PRINT_PREVIEW);
    static const Qor::String print = ModuleText(IDS_GRAPH_PRINT);
    static const Qor::String legendText = ModuleText(IDS_GRAPH_SHOW_LEGEND);
    MGraph1::GraphMenu& menu = graphWindow_->GetMenu();
    menu.RemoveAllItems();
    menu.AddItem(1, copy.wstr(), this);
    menu.AddItem(2, preview.wstr(), this);
    menu.AddItem(3, print.wstr(), this);
    menu.AddItem(0, std::wstring(), nullptr);
    menu.AddItem(4, legendText.wstr(), this);
    graphWindow_->EnableMenu(true);
}

// Serves the window's own drawer as well as the temporary one of DrawToDC. Clearing first lets a
// drawer be set up again without doubled series. GetSeries relies on the order in which the
// plotters are added: series 0 opens a drawing, series kSlots is the first with points, and the
// last series closes it.
void TirovaResultsPlot::AttachPlotters(MGraph1::Graph2DDrawer& drawer) {
    drawer.RemoveAllPlotters();
    drawer.RemoveAllAnnotations();
    // The cast picks the ClickAnnotation base of this object, which has several bases.
    drawer.AddAnnotation(static_cast<MGraph1::ClickAnnotation*>(this), false);
    // Each run's curve, then its points: series 0, 8, 1, 9, ..., 7, 15.
    for (int s = 0; s < ResultsPlotModel::kSlots; ++s)
        for (int series : {s, s + ResultsPlotModel::kSlots}) {
            auto* plotter = new MGraph1::XYCPlotter;
            plotter->SetData(static_cast<MGraph1::XYCPlotData*>(this), series, false);
            plotter->SetLineWidth(1.5f);
            drawer.AddPlotter(plotter, true);
            // Series 0 needs no annotation of its own: the plot, added above, has that id.
            if (series >= 1)
                drawer.AddAnnotation(clickAnnotations_[size_t(series) - 1], false);
        }
}

// The base call comes first, as it creates the graph window. The first drawing is prepared at the
// end by ApplyHostDisplaySettings, which finishes with a Refresh.
void TirovaResultsPlot::SetupWindow() {
    owl::TWindow::SetupWindow();
    if (MGraph1::Graph2DDrawer* drawer = GetDrawer()) {
        AttachPlotters(*drawer);
        drawer->SetYDisplayScale(1.0);
        DocSettings* settings = document_ ? document_->Settings() : nullptr;
        drawer->SetXUnits(std::wstring());
        drawer->SetXTitle(L"Log [Dose]");
        drawer->SetXAxisFlag(true);
        // OpenAxis gets the address of the stored range's minimum, or null when there are no
        // settings to take a range from.
        OpenAxis(*drawer, true, settings ? &settings->ResultsXRange().minimum : nullptr);
        drawer->SetYUnits(std::wstring());
        drawer->SetYTitle(L"Response");
        drawer->SetYAxisFlag(true);
        OpenAxis(*drawer, false, settings ? &settings->ResultsYRange().minimum : nullptr);
        firstUpdate_ = true;
        drawer->SetXAxisOption(0);
        drawer->SetYAxisOption(0);
        // Registered after both axes are opened, so this plot hears only of range changes that
        // come later; Receive stores them in the settings.
        drawer->AddDomainRangeReceiver(this);
    }
    ApplyHostDisplaySettings();
}

void TirovaResultsPlot::ApplyHostDisplaySettings() {
    MGraph1::Graph2DDrawer* drawer = GetDrawer();
    if (!drawer || !document_)
        return;
    GiveHostGridDisplay(*drawer);
    Refresh();
}

// ---- Refresh, axes and the staged redraw -----------------------------------------------------------------------

void TirovaResultsPlot::Refresh() {
    // Between the first and last series of a drawing the plotters are still reading, so changing
    // extents or marker now would mix two states in one picture. The wish is noted, and
    // EndSeriesPass posts the refresh.
    if (inPass_) {
        refreshWanted_ = true; // after the drawing
        return;
    }
    // What the document and the staged redraw set is what the plotters draw.
    markerFactor = passCopy;
    selectedX = clickX;
    selectedY = clickY;
    // The extents are applied before the recompute is requested, so the next drawing already uses
    // them.
    UpdateAxisRanges(true);
    RequestRecompute(true);
    if (graphWindow_ && graphWindow_->GetHandle())
        graphWindow_->owl::TWindow::Invalidate(false);
    if (GetHandle())
        owl::TWindow::Invalidate(true);
    UpdateAxisTexts();
}

// Works once for each plot: the flag stays set, so later calls do nothing. It takes effect with
// the next UpdateAxisRanges that applies its result.
void TirovaResultsPlot::ReleaseRestoredRange() {
    // Only a restored range gives way; one the user set in this session stays.
    const DocSettings* settings = document_ ? document_->Settings() : nullptr;
    if (restoredRangeReleased_ || !settings || !settings->axisRangesLoaded)
        return;
    restoredRangeReleased_ = true;
    // The range takes the data's extents at the next update, as at the first one.
    firstUpdate_ = true;
}

// Compares the data's limits with the extents the drawer holds and returns whether they differ.
// With apply false it only asks and changes nothing, which is how EndSeriesPass uses it while a
// drawing is ending.
bool TirovaResultsPlot::UpdateAxisRanges(bool apply) {
    ResultsData* data = model_.Data();
    MGraph1::Graph2DDrawer* drawer = GetDrawer();
    if (!data || !drawer)
        return false;
    double xLow, xHigh, yLow, yHigh;
    data->ValidateAxisRanges(&xLow, &xHigh, &yLow, &yHigh);
    const DocSettings* settings = document_->Settings();
    const bool restored = settings && settings->axisRangesLoaded;
    // The two flags differ on purpose of use: a loaded x domain never follows the data here,
    // whereas the y range follows again once ReleaseRestoredRange has been called.
    const bool rangeRestored = restored && !restoredRangeReleased_;
    bool changed = false;

    double e0, e1, d0, d1;
    drawer->GetXDataExtents(&e0, &e1);
    drawer->GetDomain(&d0, &d1);
    // The shown domain follows new data only if it matched the old extents, so this is worked out
    // before they are replaced. With extents and domain both 0 to 10 and data now reaching 12,
    // both become 0 to 12. Had the user zoomed to 2 to 5, only the extents would change.
    bool follows = Close(e0, d0) && Close(e1, d1);
    bool moved = false;
    // Each end is replaced on its own, and only when Close finds a difference, so equal limits
    // cause no new drawing.
    if (!Close(xLow, e0)) {
        e0 = xLow;
        moved = true;
    }
    if (!Close(xHigh, e1)) {
        e1 = xHigh;
        moved = true;
    }
    if (moved) {
        changed = true;
        if (apply) {
            drawer->SetXDataExtents(e0, e1);
            if (follows && !restored)
                drawer->SetDomain(e0, e1);
        }
    }

    // The same steps for y, with e0, e1, d0 and d1 used again for the y values.
    drawer->GetYDataExtents(&e0, &e1);
    drawer->GetRange(&d0, &d1);
    follows = Close(e0, d0) && Close(e1, d1);
    moved = false;
    if (!Close(yLow, e0)) {
        e0 = yLow;
        moved = true;
    }
    if (!Close(yHigh, e1)) {
        e1 = yHigh;
        moved = true;
    }
    // Unlike x, the first update counts as a change even when the limits agree, so that the range
    // is set to the data at least once unless a restored range holds it.
    if (moved || firstUpdate_) {
        changed = true;
        if (apply) {
            drawer->SetYDataExtents(e0, e1);
            if ((follows || firstUpdate_) && !rangeRestored)
                drawer->SetRange(e0, e1);
        }
    }
    // Only an applied update uses up the first one. A mere question leaves the flag set, so the
    // refresh that follows can still act on it.
    if (apply)
        firstUpdate_ = false;
    return changed;
}

void TirovaResultsPlot::UpdateAxisTexts() {
    MGraph1::Graph2DDrawer* drawer = GetDrawer();
    TableViewData* table = document_ ? document_->tableData : nullptr;
    if (!drawer || !table)
        return;
    static const Qor::String doseLabel = ModuleText(IDS_DOSE_LABEL);
    const TableViewElem* labelCell = table->GetCell(3, 1);
    const std::wstring label = labelCell ? labelCell->text.wstr() : std::wstring();
    // The standard dose label, in upper or lower case, gives way to the log form of the axis text;
    // another label is shown as the table has it.
    if (SameLowered(label, doseLabel.wstr())) {
        drawer->SetXUnits(L"Log [Dose]");
        drawer->SetXAxisFlag(false);
    } else {
        drawer->SetXUnits(label);
        drawer->SetXAxisFlag(true);
    }

    // The units of every shown run's channel in every record: one text for all, or mixed.
    std::wstring reference, last;
    // Case does not matter here: pA and PA are one unit, pA and mV are mixed. Empty texts before
    // the first unit are passed over, but an empty one after it makes the units mixed.
    bool mixed = false;
    const LONG records = RecordCountOf(*document_);
    for (int k = 0; k < ResultsPlotModel::kSlots; ++k) {
        const int c = model_.ShownColumn(k);
        // ShownColumn gives 0 for a slot without a shown run, which is skipped like a placeholder
        // cell.
        const TableViewElem* channelCell = c ? table->GetCell(3, c) : nullptr;
        if (!channelCell || (channelCell->attribute & TCA_Placeholder))
            continue;
        const int channel = StringToInt(Narrow(channelCell->text.wstr()).c_str());
        for (LONG r = 0; r < records; ++r) {
            last = ChannelUnitsText(*document_, r, channel);
            if (reference.empty())
                reference = last;
            else if (!SameLowered(reference, last))
                mixed = true;
        }
    }
    const DocSettings* settings = document_->Settings();
    // Normalized responses are percentages whatever the channels measure, so this case comes
    // before the units found above.
    if (settings && settings->normalize) {
        drawer->SetYUnits(L"%");
        drawer->SetYTitle(L"Response");
        drawer->SetYAxisFlag(true);
    } else if (!mixed && !last.empty()) {
        // Unmixed, the last text equals the reference except perhaps in case, so either could
        // stand for all.
        drawer->SetYUnits(last);
        drawer->SetYTitle(L"Response");
        drawer->SetYAxisFlag(true);
    } else {
        drawer->SetYUnits(L"Response");
        drawer->SetYAxisFlag(false);
    }
}

// Starts the marker at factor 3 and draws it at once. The first tick then takes the counter to 2,
// the second to 1, where the timer ends, so the marker settles after about 50 ms. Another click on
// the way sets the counter back to 3 and restarts the same timer.
void TirovaResultsPlot::SetClickPoint(double x, double y) {
    passCounter = 3;
    if (GetHandle())
        SetTimer(kRedrawTimer, kRedrawPeriod);
    clickX = x;
    clickY = y;
    passCopy = passCounter;
    Refresh();
}

// Each tick draws one pass further: the square shrinks from factor 3 to 1, where it stays.
void TirovaResultsPlot::EvTimer(UINT) {
    // Factor 0 goes through Refresh before the next factor does, so each step begins from a marker
    // of no size.
    passCopy = 0;
    Refresh();
    --passCounter;
    passCopy = passCounter;
    Refresh();
    if (passCounter <= 1)
        KillTimer(kRedrawTimer);
}

// Keeps at most one message in the queue, however many requests come in. If posting fails the flag
// stays false, and the next request tries again.
void TirovaResultsPlot::PostDeferredRefresh() {
    if (!refreshPosted_ && GetHandle())
        refreshPosted_ = PostMessage(kDeferredRefreshMessage);
}

LRESULT TirovaResultsPlot::EvDeferredRefresh(WPARAM, LPARAM) {
    // Cleared before Refresh, so that a request raised from here on can post a new message.
    refreshPosted_ = false;
    ++deferredRefreshes_;
    Refresh();
    return 0;
}

// ---- The series of a drawing ------------------------------------------------------------------------------------

TirovaResultsPlot::RunPoints TirovaResultsPlot::GatherRun(int column) {
    // Collects the points of one run together with its repeats. Doses, responses, rows and columns
    // grow in step: index i names the same point in all four, which lets a point be traced back to
    // its table cell. Without a table matrix the result is empty.
    RunPoints points;
    TableViewData* table = document_ ? document_->tableData : nullptr;
    TableViewMatrix* matrix = table ? table->Matrix() : nullptr;
    if (!matrix)
        return points;
    const int rows = int(table->GetRowCount()), columns = int(matrix->GetColumnCount());
    const TableViewElem* labelCell = table->GetCell(1, column);
    const Qor::String label = labelCell ? Lowered(labelCell->text) : Qor::String();
    // The repeats of the run: its label and a repeat text in row 2.
    std::vector<int> repeats;
    // Columns belong together by their label in row 1, regardless of case. If the run "Control" is
    // in column 4, a column 6 labelled "control" with a text in row 2 adds its points; with row 2
    // empty it is left out.
    for (int c = int(TableViewMatrix::kFirstRunColumn); c < columns; ++c) {
        const TableViewElem* other = table->GetCell(1, c);
        const TableViewElem* repeat = table->GetCell(2, c);
        if (other && repeat && !repeat->text.IsEmpty() && Lowered(other->text) == label)
            repeats.push_back(c);
    }
    auto take = [&](int r, int c, double dose) {
        const TableViewElem* runLabel = table->GetCell(1, c);
        const TableViewElem* cell = table->GetCell(r, c);
        // The axis shows the logarithm of the dose, so doses must be positive and finite; the test
        // written as !(dose > 0) also turns away NaN. Cells without a response or without a digit
        // are not points, and a placeholder label shuts out its whole column.
        if (!runLabel || !cell || (runLabel->attribute & TCA_Placeholder) || !cell->hasResponse ||
            !HasDigit(cell->text) || !(dose > 0) || !std::isfinite(dose))
            return;
        points.doses.push_back(dose);
        points.responses.push_back(LocaleWtof(cell->text.c_str()));
        points.rows.push_back(r);
        points.columns.push_back(c);
    };
    const int first = int(TableViewMatrix::kFirstDataRow);
    const std::vector<double>& doses = PassDoses(first, rows);
    // Row by row, the run's own column comes first and its repeats after it. This fixed order
    // matters to FitFor, which compares the points element by element.
    for (int r = first; r < rows; ++r) {
        const double dose = doses[size_t(r - first)];
        take(r, column, dose);
        for (int c : repeats)
            take(r, c, dose);
    }
    return points;
}

// All runs share the dose column, so one drawing parses it once. Outside a drawing the table may
// have changed between calls and is read anew. The returned reference holds only until the next
// call that reads again.
const std::vector<double>& TirovaResultsPlot::PassDoses(int first, int rows) {
    if (inPass_ && passDosesRead_ && passDoses_.size() == size_t(std::max(rows - first, 0)))
        return passDoses_;
    TableViewData* table = document_->tableData;
    passDoses_.clear();
    for (int r = first; r < rows; ++r) {
        const TableViewElem* doseCell = table->GetCell(r, 1);
        double dose = 0.0;
        // An unreadable dose becomes 0, which GatherRun rejects. Leaving the row out instead would
        // shift the later doses against their rows.
        if (!doseCell || (doseCell->attribute & TCA_Placeholder) || !ParseLocaleDouble(doseCell->text, dose))
            dose = 0.0;
        passDoses_.push_back(dose);
    }
    // Only doses read during a drawing may be used again, and only until it ends.
    passDosesRead_ = inPass_;
    return passDoses_;
}

// A run whose points did not change keeps its fit: a drawing fits each run at most once, and not at all when its
// points are those of the last fit.
const TirovaResultsPlot::FitMemo& TirovaResultsPlot::FitFor(int slot, const RunPoints& points) {
    // The memo belongs to the slot, not to the column. It stays valid as long as the slope setting
    // and the exact doses and responses agree, so another run that lands in the slot is fitted
    // anew unless its points are the same.
    const DocSettings* settings = document_->Settings();
    const bool fixSlope = settings && settings->fixHillSlope;
    FitMemo& memo = fits_[slot];
    if (memo.id && memo.fixSlope == fixSlope && memo.doses == points.doses && memo.responses == points.responses)
        return memo;
    memo.fit = FitResult();
    memo.fit.Fit(points.doses, points.responses, fixSlope);
    memo.fixSlope = fixSlope;
    memo.doses = points.doses;
    memo.responses = points.responses;
    // Counting up before the assignment makes the first id 1, which leaves 0 to mean a slot that
    // was never fitted. A new id also tells ShowPassParams that the shown parameters are out of
    // date.
    memo.id = unsigned(++fitCount_);
    return memo;
}

// The plotters call this for each series in the order set by AttachPlotters. Returning true with a
// count of 0 means an empty series, the answer for a hidden run, missing data or an index out of
// range.
bool TirovaResultsPlot::GetSeries(int s, int* count, int* reserved, const float** x, const float** y,
                                  const COLORREF** colours, COLORREF* colour, DWORD* flags) {
    *count = 0;
    *reserved = 0;
    *x = *y = nullptr;
    *colours = nullptr;
    *flags = 2;
    if (!document_ || !model_.Data() || s < 0 || s >= kSeries)
        return true;
    // The first series opens the drawing: from here until EndSeriesPass, refreshes wait, and doses
    // and gathered points may be shared between series.
    if (s == 0) {
        inPass_ = true;
        passDosesRead_ = false;
        passSlots_.clear();
        model_.ResetFitsAndCurves();
    }
    // This is the second series asked for, right after the first curve, so no points of this
    // drawing are lost by the reset.
    if (s == ResultsPlotModel::kSlots) {
        model_.ResetPoints();
        // The legend box holds only the rows of this drawing, shown or not.
        XYCPlotDataBase::Reset();
        legendSlots_.clear();
    }
    const bool points = s >= ResultsPlotModel::kSlots;
    // With 8 slots, series 3 is the curve of slot 3 and series 11 its points.
    const int k = points ? s - ResultsPlotModel::kSlots : s;
    if (points)
        *flags = 1;
    const int c = model_.ShownColumn(k);
    *flags |= glyphBits_[model_.ColourSlotOf(c)];
    const DocSettings* settings = document_->Settings();
    if (points && settings && settings->showLegend)
        *flags |= 4;
    if (c != 0) {
        // A run's points are gathered once a drawing, for its curve; its points follow in the same drawing.
        RunPoints& run = passRuns_[k];
        // Gathers for a curve, and for points only if their curve has not come by in this drawing.
        // Both series then rest on the same data, and the second FitFor call finds the memo filled
        // by the first.
        if (!points || std::find(passSlots_.begin(), passSlots_.end(), k) == passSlots_.end())
            run = GatherRun(c);
        const FitMemo& memo = FitFor(k, run);
        const FitResult& fit = memo.fit;
        if (points) {
            model_.StoreRunPoints(run.doses, run.responses, run.rows, run.columns, s);
        } else {
            model_.SampleSigmoidCurve(fit, run.doses, run.responses, s, memo.id);
            // Marks the slot as drawn, which ShownParamsOf and ShowPassParams go by. A run with a
            // failed fit is listed too.
            passSlots_.push_back(k);
        }
        const ResultsSeriesRecord record = model_.GetSeriesRecord(s, c);
        const TableViewElem* labelCell = document_->tableData ? document_->tableData->GetCell(1, c) : nullptr;
        std::wstring label = labelCell ? labelCell->text.wstr() : std::wstring();
        int shown = record.count;
        if (!fit.fitOk || !fit.statisticsOk) {
            static const Qor::String failed = ModuleText(IDS_FIT_FAILED);
            label += L" " + failed.wstr();
            if (!points)
                shown = 0; // a failed fit shows its points but no curve
        }
        // Only the points series names a legend row, so each run has one. If slots 0 and 2 are
        // drawn, two successive rows lead to 0 and 2; indexes that get no run keep -1.
        if (points) {
            name = label;
            ++legend.index;
            legendSlots_.resize(size_t(legend.index) + 1, -1);
            legendSlots_[size_t(legend.index)] = k;
        }
        *count = shown;
        *x = record.x;
        *y = record.y;
        *colour = record.colour;
    }
    // Stands outside the test for a shown run: the last slot is often empty, and the drawing has
    // to be closed all the same.
    if (s == kSeries - 1)
        EndSeriesPass();
    return true;
}

void TirovaResultsPlot::EndSeriesPass() {
    // Runs while the drawing still counts as open, so a Refresh caused by filling the tables is
    // only noted and does not start in the middle of this one.
    ShowPassParams();
    inPass_ = false;
    passDosesRead_ = false;
    ++passCount_;
    // The axes follow the data, and refreshes wait, until the drawing is over.
    const bool axes = UpdateAxisRanges(false);
    // The refresh is posted, not called, because the drawer is still at work. It applies the new
    // extents, so the next drawing finds no difference and the chain ends.
    if (refreshWanted_ || axes)
        PostDeferredRefresh();
    refreshWanted_ = false;
}

// Sums up what a parameter column depends on: the fit, the run's column and the number format. If
// two of these are equal, the column need not be filled again.
TirovaResultsPlot::ShownParams TirovaResultsPlot::ShownParamsOf(int slot, int column) const {
    const DocSettings* settings = document_->Settings();
    const bool drawn = std::find(passSlots_.begin(), passSlots_.end(), slot) != passSlots_.end();
    return ShownParams{drawn ? fits_[slot].id : 0u, column, settings ? settings->significantFigures : 0,
                       settings && settings->scientific};
}

// Builds the header the table should carry. ShowPassParams compares it with the one that is there,
// which shows up a table emptied or a run renamed since, as neither changes the fit's id.
std::wstring TirovaResultsPlot::ParamsHeader(int slot, int column) const {
    const TableViewElem* labelCell = document_->tableData ? document_->tableData->GetCell(1, column) : nullptr;
    std::wstring header = labelCell ? labelCell->text.wstr() : std::wstring();
    const ResultsData* data = model_.Data();
    const FitResult fit =
        data && slot >= 0 && size_t(slot) < data->fitResults.size() ? data->fitResults[size_t(slot)] : FitResult();
    if (!fit.fitOk || !fit.statisticsOk)
        header += L" " + ModuleText(IDS_FIT_FAILED).wstr();
    return header;
}

// Every run drawn has its column of the copy table and the selected run the grid, as the document fills them.
// A drawing shows again only what changed since (another fit, run, number format, selection, or a table emptied
// meanwhile), so a repaint of the same data neither formats the tables again nor clears the grid's selection.
void TirovaResultsPlot::ShowPassParams() {
    FittedParamsData* copy = document_->fittedParamsCopy;
    FittedParamsData* grid = document_->fittedParams;
    bool shown = false;
    for (int k : passSlots_) {
        const int c = model_.ShownColumn(k);
        const ShownParams want = ShownParamsOf(k, c);
        // Slot k has column k + 1 of the copy table.
        if (!(copyShown_[k] == want) || !copy || copy->Text(0, unsigned(k) + 1).wstr() != ParamsHeader(k, c)) {
            model_.ShowFittedParams(k, 0, c, true);
            copyShown_[k] = want;
            shown = true;
        }
        // With nothing selected yet, the first run drawn becomes the selection.
        if (model_.SelectedColumn() == 0)
            model_.Select(k, c);
    }
    if (passSlots_.empty() || model_.SelectedColumn() == 0)
        return;
    const int slot = model_.SelectedSlot(), column = model_.SelectedColumn();
    const ShownParams want = ShownParamsOf(slot, column);
    // The grid comes after the copy columns, and is filled again whenever one of them was, so that
    // it ends up with the selected run.
    if (shown || gridSlot_ != slot || !(gridShown_ == want) || !grid ||
        grid->Text(0, 1).wstr() != ParamsHeader(slot, column)) {
        model_.ShowFittedParams(slot, 0, column, true);
        gridShown_ = want;
        gridSlot_ = slot;
    }
}

// ---- Window, clicks and menu ------------------------------------------------------------------------------------

void TirovaResultsPlot::EvSize(UINT, const owl::TSize& size) {
    // The graph takes what lies below the caption strip, which Paint draws. A window lower than
    // the strip gives it height 0.
    if (graphWindow_ && graphWindow_->GetHandle())
        graphWindow_->MoveWindow(0, kStripHeight, size.cx, std::max(0, int(size.cy) - kStripHeight), true);
}

void TirovaResultsPlot::Paint(owl::TDC& dc, bool, owl::TRect& rect) {
    PaintCaptionStrip(dc, RECT{0, 0, rect.right, rect.bottom}, hintText_);
}

bool TirovaResultsPlot::ClickTarget(int clickId, const RECT& plot, UINT keys, const POINT* press,
                                    const POINT* release) {
    return OnClickTarget(clickId, plot, keys, press, release);
}

// Every series' annotation sees the click and would find the same; the plot's own annotation, the last the
// drawer asks, answers for all of them.
bool TirovaResultsPlot::OnClickTarget(int clickId, const RECT& plot, UINT, const POINT*, const POINT* release) {
    // Only annotation 0 goes on, and only once the button is released, so one click is handled
    // once.
    if (clickId != 0 || !release)
        return false;
    model_.ShowFittedParams(0, 0, 0, true);
    bool shown = false;
    for (int k = 0; k < ResultsPlotModel::kSlots; ++k)
        shown = shown || model_.ShownColumn(k) != 0;
    MGraph1::Graph2DDrawer* drawer = GetDrawer();
    if (!shown || !drawer)
        return false;
    const MGraph1::GraphMap& tx = drawer->GetXAxisTransform();
    const MGraph1::GraphMap& ty = drawer->GetYAxisTransform();
    // Turns the pixel back into axis units, undoing pixel = left + (value + offset) * scale. With
    // left 50, scale 100 and offset 2, a release at x = 150 gives 100 / 100 - 2 = -1, a dose of
    // 0.1 on the log axis.
    const double x = (release->x - plot.left) / tx.scale - tx.offset;
    const double y = (release->y - plot.top) / ty.scale - ty.offset;
    ResultsHit hit;
    if (model_.HitTest(x, y, tx.scale, ty.scale, hit)) {
        model_.ShowFittedParams(hit.slot, hit.row, hit.column, true);
        // A point that was hit gets the marker, which refreshes by itself. A hit on a curve, or
        // one without finite coordinates, goes on to the end of the method.
        if (hit.isPoint && Trazel::isFinite(hit.pointX) && Trazel::isFinite(hit.pointY)) {
            SetClickPoint(hit.pointX, hit.pointY);
            return false;
        }
    } else if (release->x >= legend.left && release->x <= legend.right && release->y > legend.top &&
               release->y < legend.bottom && legend.rowHeight > 0) {
        // The run drawn in that row, whatever runs before it are hidden.
        const int row = (release->y - legend.top) / legend.rowHeight;
        // A row past the recorded ones, or one without a run, gives slot -1; its column is then 0
        // and the selection stays as it was.
        const int slot = row >= 0 && size_t(row) < legendSlots_.size() ? legendSlots_[size_t(row)] : -1;
        const int column = slot >= 0 ? model_.ShownColumn(slot) : 0;
        if (column != 0)
            model_.Select(slot, column);
        model_.ShowFittedParams(slot >= 0 ? slot : row, int(TableViewMatrix::kFirstDataRow), column, false);
        return false;
    }
    // Reached by a miss as well as by a curve hit: the marker takes factor 0, and the refresh
    // draws without waiting for a timer.
    clickX = hit.pointX;
    clickY = hit.pointY;
    passCopy = 0;
    Refresh();
    return false;
}

bool TirovaResultsPlot::Receive(MessSys::Message& message) {
    MGraph1::Graph2DDrawer* drawer = GetDrawer();
    DocSettings* settings = document_ ? document_->Settings() : nullptr;
    // Axis changes come first. Without settings, StoreAxisChange gets null in place of the two
    // stored ranges.
    if (StoreAxisChange(message, drawer, settings ? &settings->ResultsXRange().minimum : nullptr,
                        settings ? &settings->ResultsYRange().minimum : nullptr))
        return true;
    // Sent before the menu opens: all entries are enabled, and the legend entry is ticked
    // according to the current setting.
    if (auto* menu = dynamic_cast<MGraph1::PreDisplayMenuMessage*>(&message)) {
        menu->flags->enabled = true;
        if (menu->itemId >= 1 && menu->itemId <= 3)
            menu->flags->checked = false;
        else if (menu->itemId == 4)
            menu->flags->checked = settings && settings->showLegend;
        return true;
    }
    if (auto* item = dynamic_cast<MGraph1::OnMenuItemMessage*>(&message)) {
        if (document_) {
            switch (item->itemId) {
            case 1:
                document_->CopyResultsView();
                break;
            case 2:
                document_->PrintPreviewResultsView();
                break;
            case 3:
                document_->PrintResultsView();
                break;
            case 4:
                // Without settings the legend counts as hidden, so choosing the entry asks for it
                // to be shown.
                document_->SetShowLegend(!(settings && settings->showLegend));
                break;
            default:
                break;
            }
        }
        Refresh();
        return true;
    }
    return false;
}

// ---- Drawing into another device context ------------------------------------------------------------------------

void TirovaResultsPlot::DrawToDC(HDC dc, HDC attributeDc, const RECT& rect) {
    MGraph1::Graph2DDrawer* drawer = GetDrawer();
    if (!drawer || !dc)
        return;
    MGraph1::Graph2DDrawer copy(-1, -1);
    CopyDisplayScales(*drawer, copy);
    double low, high;
    drawer->GetDomain(&low, &high);
    copy.SetDomain(low, high);
    drawer->GetRange(&low, &high);
    copy.SetRange(low, high);
    // Fonts and layout are measured on the attribute context if there is one, otherwise on the
    // context drawn to.
    HDC layoutDc = attributeDc ? attributeDc : dc;
    PlaceDrawer(copy, rect, layoutDc);
    CopyAxisTexts(*drawer, copy);
    // The legend rows recorded on screen are what clicks go by; the printout's own are in its device's units.
    const MGraph1::XYCLegendState screenLegend = legend;
    const std::vector<int> screenLegendSlots = legendSlots_;
    AttachPlotters(copy);
    copy.UpdateQueenFonts(layoutDc);
    copy.DrawDirect(dc, attributeDc, rect);
    // The annotations belong to this plot and outlive the local drawer, so they are taken out
    // before it goes.
    copy.RemoveAllAnnotations();
    // Put back only after the drawing, since GetSeries rewrites both the legend and its slots on
    // the way.
    legend = screenLegend;
    legendSlots_ = screenLegendSlots;
}

} // namespace Tirova
