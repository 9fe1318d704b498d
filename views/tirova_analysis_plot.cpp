// Tirova::TirovaAnalysisPlot: the build and set-up of the graph and its cursors, the trace and area data, the
// refresh that places everything, the cursors' releases, and drawing into another device context.
#include "views/tirova_analysis_plot.h"

#include <owl/color.h>
#include <owl/dc.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "core/document.h"
#include "core/module_texts.h"
#include "core/response_plugins.h"
#include "graph/area_glyph_plotter.h"
#include "graph/yc_plotter.h"
#include "views/plot_support.h"

namespace Tirova {

namespace {

void Place(MGraph1::Queen& queen, double x, double y) {
    queen.anchorX = queen.currentX = x;
    queen.anchorY = queen.currentY = y;
}

// A span of 0 (a flat trace, or a window at the dose mark) takes the magnitude of its end, or 1 when that is 0 as
// well, so that every range shown has room.
double SpanOf(double low, double high) {
    const double span = high - low;
    if (span != 0)
        return span;
    return high != 0 ? std::fabs(high) : 1.0;
}

} // namespace

DEFINE_RESPONSE_TABLE1(TirovaAnalysisPlot, GraphCore)
EV_WM_PAINT
EV_WM_SIZE
EV_WM_ERASEBKGND
END_RESPONSE_TABLE;

// ---- Build and set-up -------------------------------------------------------------------------------------------

TirovaAnalysisPlot::TirovaAnalysisPlot(owl::TWindow* parent, owl::TModule* module)
    : GraphCore(parent, L"Analysis Plot", module) {
    Attr.Style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VISIBLE;
    Attr.ExStyle |= WS_EX_CLIENTEDGE;
    graphWindow_ = new MGraph1::Graph2DWindow(this, L"Tirova Analysis Plot", module);
    graphWindow_->SetYUnits(L"No Response");
    graphWindow_->SetYTitle(std::wstring());
    rangeReset = true;

    static const Qor::String startText = ModuleText(IDS_CURSOR_START);
    static const Qor::String stopText = ModuleText(IDS_CURSOR_STOP);
    static const Qor::String baselineText = ModuleText(IDS_CURSOR_BASELINE);
    doseLine.label = L"QZ";
    start.label = startText.wstr();
    stop.label = stopText.wstr();
    baseline.label = baselineText.wstr();
    baseline.endA = &boxA;
    baseline.endB = &boxB;
    responseLine.endA = &responseBoxA;
    responseLine.endB = &responseBoxB;
    minimumLine.label = L"minimum";
    maximumLine.label = L"maximum";
    for (MGraph1::QueenBox* box : {&boxA, &boxB, &responseBoxA, &responseBoxB})
        box->halfWidth = box->halfHeight = 5;
    doseLine.pickable = false;
    responseLine.pickable = responseBoxA.pickable = responseBoxB.pickable = false;
    minimumLine.pickable = maximumLine.pickable = false;
    for (MGraph1::Queen* q : std::initializer_list<MGraph1::Queen*>{&doseLine, &start, &stop, &baseline, &boxA, &boxB})
        q->AddReceiver(this);
    start.AddLimit(MGraph1::QueenLimit{&stop, 0.0, MGraph1::kNotAboveOtherX});
    boxA.AddLimit(MGraph1::QueenLimit{&stop, 0.0, MGraph1::kNotAboveOtherX});
    stop.AddLimit(MGraph1::QueenLimit{&start, 0.0, MGraph1::kNotBelowOtherX});
    boxB.AddLimit(MGraph1::QueenLimit{&start, 0.0, MGraph1::kNotBelowOtherX});
    for (MGraph1::Queen* q :
         std::initializer_list<MGraph1::Queen*>{&doseLine, &start, &stop, &baseline, &boxA, &boxB, &minimumLine,
                                                &maximumLine, &responseLine, &responseBoxA, &responseBoxB})
        graphWindow_->AddQueen(q, false);
    responseBoxA.SetVisible(false);
    responseBoxB.SetVisible(false);
    if (!graphWindow_->cursorsShown) {
        graphWindow_->cursorsShown = true;
        graphWindow_->Invalidate();
    }
    graphWindow_->cursorShapeFeedback = true;
    if (MGraph1::QueenController* controller = graphWindow_->GetQueenController())
        controller->SetPickLimit(25.0);
}

TirovaAnalysisPlot::~TirovaAnalysisPlot() {
    if (graphWindow_) {
        graphWindow_->RemoveAllPlotters();
        delete graphWindow_;
        graphWindow_ = nullptr;
    }
}

void TirovaAnalysisPlot::AddPlotters(MGraph1::Graph2DDrawer& drawer) {
    drawer.RemoveAllPlotters();
    auto* area = new MGraph1::AreaGlyphPlotter;
    area->SetData(static_cast<MGraph1::YCPlotDataEx*>(this), 0, false);
    area->SetData2(static_cast<MGraph1::GlyphPlotData*>(this), 0, false);
    drawer.AddPlotter(area, true);
    auto* trace = new MGraph1::YCPlotterEx;
    trace->SetColour(0x0000FF);
    trace->SetLineWidth(2.0f);
    trace->SetData(static_cast<MGraph1::YCPlotDataEx*>(this), 0, false);
    drawer.AddPlotter(trace, true);
}

void TirovaAnalysisPlot::SetupWindow() {
    GraphCore::SetupWindow();
    if (MGraph1::Graph2DDrawer* drawer = GetDrawer()) {
        AddPlotters(*drawer);
        DocSettings* settings = document ? document->Settings() : nullptr;
        drawer->SetXUnits(L"s");
        drawer->SetXTitle(L"Time");
        drawer->SetXAxisFlag(true);
        drawer->SetYAxisFlag(true);
        OpenAxis(*drawer, true, settings ? &settings->AnalysisXRange().minimum : nullptr);
        OpenAxis(*drawer, false, settings ? &settings->AnalysisYRange().minimum : nullptr);
        drawer->SetXAxisOption(0x200);
        drawer->SetYAxisOption(0x200);
        rangeReset = true;
        drawer->AddDomainRangeReceiver(this);
        drawer->AddRedrawReceiver(this);
    }
    ApplyHostDisplaySettings();
}

// ---- Data for the plotters --------------------------------------------------------------------------------------

bool TirovaAnalysisPlot::GetSeries(int, int* count, double* x0, double* dx, const float** values,
                                   const COLORREF** colours, COLORREF* colour, DWORD* flags) {
    *count = 0;
    *x0 = 0.0;
    *dx = 1.0;
    *values = nullptr;
    *colours = nullptr;
    *colour = 0xFF0000;
    *flags = 0;
    CellAnalysis* cell = document ? document->cellAnalysis : nullptr;
    MGraph1::Graph2DDrawer* drawer = GetDrawer();
    if (!cell || !cell->active || !drawer)
        return true;
    double low, high;
    drawer->GetDomain(&low, &high);
    DrawnSeries& drawn = drawnSeries_;
    if (drawing_ && drawn.valid && drawn.reads == cell->reads && drawn.low == low && drawn.high == high) {
        *count = drawn.count;
        *x0 = drawn.x0;
        *dx = drawn.dx;
        *values = drawn.values;
        return true;
    }
    float* samples = nullptr;
    cell->ReadSamples(nullptr, nullptr, count, x0, dx, &samples, low, high);
    *values = samples;
    drawn = DrawnSeries{drawing_, cell->reads, low, high, *count, *x0, *dx, samples};
    return true;
}

bool TirovaAnalysisPlot::GetGlyphs(double domainLow, double domainHigh, int, int* count,
                                   const MGraph1::GlyphArea** areas) {
    *count = 0;
    *areas = nullptr;
    areas_.clear();
    CellAnalysis* cell = document ? document->cellAnalysis : nullptr;
    MGraph1::Graph2DDrawer* drawer = GetDrawer();
    double startTime = 0.0, stopTime = 0.0, dt = 0.0;
    if (!cell || !drawer || !cell->GetAnalysisRange(&startTime, &stopTime, nullptr, nullptr, nullptr, &dt, nullptr))
        return false;
    double x1, y1, x2, y2;
    if (baseline.IsVisible()) {
        x1 = boxA.anchorX;
        y1 = boxA.anchorY;
        x2 = boxB.anchorX;
        y2 = boxB.anchorY;
        const double slope = x1 == x2 ? 0.0 : (y2 - y1) / (x2 - x1);
        const double intercept = y1 - slope * x1;
        if (dt > 0 && domainLow > x1) {
            x1 = std::ceil(domainLow / dt) * dt;
            y1 = intercept + slope * x1;
        }
        if (dt > 0 && x2 > domainHigh) {
            x2 = std::floor(domainHigh / dt) * dt;
            y2 = intercept + slope * x2;
        }
    } else {
        double rangeLow, rangeHigh;
        drawer->GetRange(&rangeLow, &rangeHigh);
        x1 = startTime;
        x2 = stopTime;
        y1 = y2 = rangeLow;
    }
    const DocSettings* settings = document->Settings();
    const COLORREF shade =
        settings && settings->method == CalcIntegral ? COLORREF(owl::TColor::LtYellow) : COLORREF(owl::TColor::LtGray);
    areas_.push_back(MGraph1::GlyphArea{x1 - dt / 2, y1, x2 + dt / 2, y2, 0, shade});
    *count = 1;
    *areas = areas_.data();
    return true;
}

// ---- Refresh ------------------------------------------------------------------------------------------------------

void TirovaAnalysisPlot::Refresh() {
    rebuild = false; // the trace is read again below in any case
    if (graphWindow_) {
        YCPlotDataEx::RequestRecompute(true);
        if (graphWindow_->GetHandle())
            graphWindow_->owl::TWindow::Invalidate(false);
        if (GetHandle())
            owl::TWindow::Invalidate(true);
    }
    CellAnalysis* cell = document ? document->cellAnalysis : nullptr;
    double startTime = 0.0, stopTime = 0.0, dt = 0.0, value = 0.0;
    int channel = 0;
    Qor::String channelTitle;
    BaselineLine line;
    const bool answered =
        cell && cell->GetAnalysisRange(&startTime, &stopTime, &channel, &channelTitle, &line, &dt, &value);
    for (MGraph1::Queen* q : std::initializer_list<MGraph1::Queen*>{&doseLine, &start, &stop, &baseline, &boxA, &boxB})
        q->SetVisible(answered);
    for (MGraph1::Queen* q : std::initializer_list<MGraph1::Queen*>{&responseLine, &responseBoxA, &responseBoxB,
                                                                    &minimumLine, &maximumLine})
        q->SetVisible(false);
    if (answered) {
        const DocSettings* settings = document->Settings();
        const int method = settings ? settings->method : CalcAverage;
        const bool perDose = settings && settings->perDoseBaseline;
        baseline.pickable = perDose && method != CalcMaxMin;
        double level = line.set ? line.level : 0.0, slope = line.set ? line.slope : 0.0;
        if (method == CalcIntegral && !perDose)
            level = slope = 0.0;
        const bool shown = method != CalcMaxMin && (perDose || method == CalcIntegral);
        Place(baseline, 0.0, level);
        Place(start, startTime, 0.0);
        Place(stop, stopTime, 0.0);
        Place(boxA, startTime, level + slope * startTime);
        Place(boxB, stopTime, level + slope * stopTime);
        baseline.SetVisible(shown);
        boxA.SetVisible(shown && baseline.pickable);
        boxB.SetVisible(shown && baseline.pickable);

        if (method == CalcMaxMin) {
            double minimum = 0.0, maximum = 0.0;
            if (cell->GetWindowTimes(&minimum, &maximum)) {
                Place(minimumLine, 0.0, minimum);
                Place(maximumLine, 0.0, maximum);
                minimumLine.SetVisible(true);
                maximumLine.SetVisible(true);
            }
        } else if (method != CalcIntegral) {
            const double a = shown ? value + level + slope * startTime : value;
            const double b = shown ? value + level + slope * stopTime : value;
            Place(responseBoxA, startTime, a);
            Place(responseBoxB, stopTime, b);
            responseLine.SetVisible(true);
        }

        if (MGraph1::Graph2DDrawer* drawer = GetDrawer()) {
            const TableViewElem* analysed =
                document->tableData ? document->tableData->GetCell(cell->row, cell->column) : nullptr;
            const LONG record = analysed ? analysed->AnalysisOrigin().record : 0;
            const std::wstring units = ChannelUnitsText(*document, record, channel);
            if (units.empty()) {
                drawer->SetYUnits(channelTitle.wstr());
                drawer->SetYAxisFlag(false);
            } else {
                drawer->SetYUnits(units);
                drawer->SetYTitle(channelTitle.wstr());
                drawer->SetYAxisFlag(true);
            }
        }
        PlaceAxes(startTime, stopTime, shown);
    }
    Place(doseLine, 0.0, 0.0);
    rangeReset = false;
    Qor::String comment;
    if (cell && cell->GetDoseCommentText(&comment))
        doseLine.label = comment.wstr();
}

void TirovaAnalysisPlot::PlaceAxes(double startTime, double stopTime, bool baselineShown) {
    MGraph1::Graph2DDrawer* drawer = GetDrawer();
    if (!drawer)
        return;
    const DocSettings* settings = document->Settings();
    const bool setRanges = rangeReset && !(settings && settings->AxisRangesLocked());
    const bool wasPlacing = placingAxes_;
    placingAxes_ = true;
    PlaceAxesNow(startTime, stopTime, baselineShown, setRanges);
    placingAxes_ = wasPlacing;
}

void TirovaAnalysisPlot::PlaceAxesNow(double startTime, double stopTime, bool baselineShown, bool setRanges) {
    MGraph1::Graph2DDrawer* drawer = GetDrawer();
    const double lo = std::min(startTime, 0.0), hi = std::max(stopTime, 0.0);
    const double xMargin = 0.1 * SpanOf(lo, hi);
    const double xLow = lo - xMargin, xHigh = hi + xMargin;
    if (setRanges)
        drawer->SetDomain(xLow, xHigh);
    drawer->SetXDataExtents(xLow, xHigh);

    double domainLow, domainHigh;
    drawer->GetDomain(&domainLow, &domainHigh);
    double yMin = 0.0, yMax = 0.0;
    CellAnalysis* cell = document->cellAnalysis;
    if (cell && cell->active) {
        int count = 0;
        double first = 0.0, dt = 0.0;
        cell->ReadSamples(&yMin, &yMax, &count, &first, &dt, nullptr, std::min(domainLow, xLow),
                          std::max(domainHigh, xHigh));
    }
    if (baselineShown) {
        yMin = std::min({yMin, boxA.anchorY, boxB.anchorY});
        yMax = std::max({yMax, boxA.anchorY, boxB.anchorY});
    }
    const double yMargin = 0.1 * SpanOf(yMin, yMax);
    const double yLow = yMin - yMargin, yHigh = yMax + yMargin;
    if (!std::isfinite(yLow) || !std::isfinite(yHigh))
        return;
    if (setRanges)
        drawer->SetRange(yLow, yHigh);
    drawer->SetYDataExtents(yLow, yHigh);
}

// ---- Messages -----------------------------------------------------------------------------------------------------

bool TirovaAnalysisPlot::Receive(MessSys::Message& message) {
    if (dynamic_cast<MGraph1::MsgGraph2DDrawerNotifyBeginRedraw*>(&message) ||
        dynamic_cast<MGraph1::MsgGraph2DDrawerNotifyEndRedraw*>(&message)) {
        drawing_ = dynamic_cast<MGraph1::MsgGraph2DDrawerNotifyBeginRedraw*>(&message) != nullptr;
        drawnSeries_.valid = false;
        return false;
    }
    MGraph1::Graph2DDrawer* drawer = GetDrawer();
    DocSettings* settings = document ? document->Settings() : nullptr;
    double before[4] = {};
    if (settings)
        std::copy(settings->axisRanges + 4, settings->axisRanges + 8, before);
    if (StoreAxisChange(message, drawer, settings ? &settings->AnalysisXRange().minimum : nullptr,
                        settings ? &settings->AnalysisYRange().minimum : nullptr)) {
        // A range the user chose is kept with the document, so the document has changed; the ranges a refresh
        // fits to the cell are made again from the data and change nothing worth saving.
        if (settings && !placingAxes_ && !std::equal(before, before + 4, settings->axisRanges + 4)) {
            if (document->settings)
                document->settings->dirty = true;
            document->MarkStreamDirty();
        }
        return true;
    }
    if (auto* moved = dynamic_cast<MGraph1::MessageQueenChanged*>(&message)) {
        // The baseline's place before the drag: its ends' release places follow from it.
        if (moved->queenId == baseline.id && !baselineDragFrom_)
            baselineDragFrom_ = moved->anchorY;
        return false;
    }
    auto* end = dynamic_cast<MGraph1::MessageQueenTrackEnd*>(&message);
    if (!end)
        return false;
    const double dragFrom = baselineDragFrom_.value_or(end->anchorY);
    baselineDragFrom_.reset();
    CellAnalysis* cell = document ? document->cellAnalysis : nullptr;
    if (!cell)
        return true;
    const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    switch (end->queenId) {
    case 1:
        cell->MoveWindowStart(end->anchorX);
        break;
    case 2:
        cell->MoveWindowStop(end->anchorX);
        break;
    case 3:
    case 5:
    case 6: {
        // The ends where the user let go: for the line, moved by as much as the line was (their anchors still
        // hold the places before the drag); for a handle, their anchors.
        const double lift = end->queenId == 3 ? end->anchorY - dragFrom : 0.0;
        const double xA = boxA.anchorX, yA = boxA.anchorY + lift;
        const double xB = boxB.anchorX, yB = boxB.anchorY + lift;
        const double slope = xA == xB || shift ? 0.0 : (yB - yA) / (xB - xA);
        cell->SetBaseline(true, yA - slope * xA, slope);
        break;
    }
    default:
        break;
    }
    return true;
}

// ---- Window -------------------------------------------------------------------------------------------------------

void TirovaAnalysisPlot::EvSize(UINT, const owl::TSize& size) {
    if (graphWindow_ && graphWindow_->GetHandle())
        graphWindow_->MoveWindow(0, kStripHeight, size.cx, std::max(0, int(size.cy) - kStripHeight), true);
}

void TirovaAnalysisPlot::EvPaint() {
    owl::TPaintDC dc(*this);
    PaintStrip(dc);
}

void TirovaAnalysisPlot::Paint(owl::TDC& dc, bool, owl::TRect&) { PaintStrip(dc); }

void TirovaAnalysisPlot::PaintStrip(HDC dc) {
    const RECT client = GetClientRect();
    const int width = client.right - client.left;
    if (width < 1)
        return;
    HDC memory = ::CreateCompatibleDC(dc);
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, width, kStripHeight);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    PaintCaptionStrip(memory, RECT{0, 0, width, kStripHeight}, caption_);
    ::BitBlt(dc, 0, 0, width, kStripHeight, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
}

// ---- Drawing into another device context ------------------------------------------------------------------------

void TirovaAnalysisPlot::DrawToDC(HDC dc, HDC attributeDc, const RECT& rect) {
    MGraph1::Graph2DDrawer* drawer = GetDrawer();
    if (!drawer || !dc)
        return;
    MGraph1::Graph2DDrawer copy(-1, -1);
    CopyDisplayScales(*drawer, copy);
    HDC layoutDc = attributeDc ? attributeDc : dc;
    PlaceDrawer(copy, rect, layoutDc);
    CopyAxisTexts(*drawer, copy);
    AddPlotters(copy);

    // Copies of the visible cursors at their anchors, in the drawing colours of a picture.
    std::vector<std::unique_ptr<MGraph1::Queen>> copies;
    auto add = [&](std::unique_ptr<MGraph1::Queen> q, const MGraph1::Queen& from, bool shown) {
        Place(*q, from.anchorX, from.anchorY);
        copy.AddQueen(q.get(), false);
        q->SetVisible(shown);
        copies.push_back(std::move(q));
        return copies.back().get();
    };
    auto lineV = [&](const MGraph1::QueenLineV& from) {
        if (!from.IsVisible())
            return;
        auto q = std::make_unique<MGraph1::QueenLineV>(from.id, 0x808080, 0x808080);
        q->label = from.label;
        add(std::move(q), from, true);
    };
    lineV(doseLine);
    lineV(start);
    lineV(stop);
    if (baseline.IsVisible()) {
        auto a = std::make_unique<MGraph1::QueenBox>(5, 0x808080, 0x808080);
        auto b = std::make_unique<MGraph1::QueenBox>(6, 0x808080, 0x808080);
        a->halfWidth = a->halfHeight = b->halfWidth = b->halfHeight = 5;
        auto line = std::make_unique<MGraph1::QueenLine>(3, 0x808080, 0x808080);
        line->endA = a.get();
        line->endB = b.get();
        add(std::move(line), baseline, true);
        add(std::move(a), boxA, boxA.IsVisible());
        add(std::move(b), boxB, boxB.IsVisible());
    }
    for (const MGraph1::QueenLineH* from : {&minimumLine, &maximumLine}) {
        if (!from->IsVisible())
            continue;
        auto q = std::make_unique<MGraph1::QueenLineH>(0, 0xC4C4C4, 0x808080);
        q->label = from->label;
        add(std::move(q), *from, true);
    }
    if (responseLine.IsVisible()) {
        // Its ends give the line its place and are not drawn.
        auto a = std::make_unique<MGraph1::QueenBox>(0, 0xC4C4C4, 0x808080);
        auto b = std::make_unique<MGraph1::QueenBox>(0, 0xC4C4C4, 0x808080);
        a->halfWidth = a->halfHeight = b->halfWidth = b->halfHeight = 5;
        Place(*a, responseBoxA.anchorX, responseBoxA.anchorY);
        Place(*b, responseBoxB.anchorX, responseBoxB.anchorY);
        auto line = std::make_unique<MGraph1::QueenLine>(0, 0xC4C4C4, 0x808080);
        line->endA = a.get();
        line->endB = b.get();
        add(std::move(line), responseLine, true);
        copies.push_back(std::move(a));
        copies.push_back(std::move(b));
    }

    double low, high;
    drawer->GetDomain(&low, &high);
    copy.SetDomain(low, high);
    drawer->GetRange(&low, &high);
    copy.SetRange(low, high);
    copy.UpdateQueenFonts(layoutDc);
    copy.DrawDirect(dc, attributeDc, rect);
    // The copies go before the drawer that holds them.
    for (auto& q : copies)
        copy.RemoveQueen(q.get());
}

} // namespace Tirova
