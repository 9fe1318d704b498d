// Tirova::ResultsPlotModel: the curve sampling, the points, colour slots, series records, hit test and the fitted
// parameters of a slot.
#include "views/results_plot_model.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/document.h"

namespace Tirova {

namespace {

constexpr double kFloatMax = 3.4028234663852886e38;

// Bottom to zero and normalising, on the values as drawn: y - m, then 100 / M x y (all 0 when M vanishes).
void Adjust(std::vector<float>& y, double m, bool normalize, double largest) {
    for (float& v : y)
        v = float(v - m);
    if (!normalize)
        return;
    const bool vanishes = largest == 0.0 || std::fabs(largest) < 1e-30;
    for (float& v : y)
        v = vanishes ? 0.0f : float((100.0 / largest) * v);
}

} // namespace

ResultsData* ResultsPlotModel::Data() const { return document_ ? document_->resultsData : nullptr; }

int ResultsPlotModel::ShownColumn(int slot) const {
    const ResultsData* data = Data();
    return data && slot >= 0 && slot < kSlots ? int(data->firstSlots[slot]) : 0;
}

int ResultsPlotModel::SelectedSlot() const { return Data() ? int(Data()->words[0]) : 0; }

int ResultsPlotModel::SelectedColumn() const { return Data() ? int(Data()->words[1]) : 0; }

void ResultsPlotModel::Select(int slot, int column) {
    if (ResultsData* data = Data()) {
        data->words[0] = DWORD(slot);
        data->words[1] = DWORD(column);
    }
}

bool ResultsPlotModel::BottomToZero() const {
    const DocSettings* settings = document_ ? document_->Settings() : nullptr;
    return settings && settings->bottomToZero;
}

bool ResultsPlotModel::Normalize() const {
    const DocSettings* settings = document_ ? document_->Settings() : nullptr;
    return settings && settings->normalize;
}

void ResultsPlotModel::ResetFitsAndCurves() {
    if (ResultsData* data = Data())
        data->ResetFitResults();
    std::fill(std::begin(curveLive_), std::end(curveLive_), false);
}

void ResultsPlotModel::ResetPoints() {
    if (ResultsData* data = Data())
        data->ResetCurveSeries();
    for (int k = 0; k < kSlots; ++k) {
        pointX_[k].clear();
        pointY_[k].clear();
    }
}

// The fit results and their curves stay the same length, as the reset of the fits requires.
void ResultsPlotModel::Grow(int slot) {
    ResultsData* data = Data();
    if (data && data->fitResults.size() < size_t(slot) + 1) {
        data->fitResults.resize(size_t(slot) + 1);
        data->dataSeries.resize(size_t(slot) + 1);
    }
}

RunSeries* ResultsPlotModel::CurveRecord(int slot) {
    ResultsData* data = Data();
    return data && slot >= 0 && size_t(slot) < data->dataSeries.size() ? &data->dataSeries[size_t(slot)] : nullptr;
}

RunSeries* ResultsPlotModel::PointRecord(int slot) {
    ResultsData* data = Data();
    return data && slot >= 0 && size_t(slot) < data->curveSeries.size() ? &data->curveSeries[size_t(slot)] : nullptr;
}

void ResultsPlotModel::SampleSigmoidCurve(const FitResult& fit, const std::vector<double>& doses,
                                          const std::vector<double>& responses, int slot, unsigned fitId) {
    ResultsData* data = Data();
    if (!data || slot < 0 || slot >= kSlots)
        return;
    Grow(slot);
    data->fitResults[size_t(slot)] = fit;
    RunSeries& curve = data->dataSeries[size_t(slot)];
    curve.Clear();
    curveLive_[slot] = true;
    std::vector<float>& xs = curveX_[slot];
    std::vector<float>& ys = curveY_[slot];
    const CurveSource source{fitId, BottomToZero(), Normalize()};
    CurveSource& last = curveSource_[slot];
    const bool same = fitId != 0 && last.fitId == fitId && last.bottomToZero == source.bottomToZero &&
                      last.normalize == source.normalize;
    last = source;
    if (!same) {
        xs.clear();
        ys.clear();
        SampleInto(xs, ys, fit, doses, responses);
    }
    curve.x.assign(xs.begin(), xs.end());
    curve.y.assign(ys.begin(), ys.end());
}

void ResultsPlotModel::SampleInto(std::vector<float>& xs, std::vector<float>& ys, const FitResult& fit,
                                  const std::vector<double>& doses, const std::vector<double>& responses) const {
    if (doses.empty())
        return;
    double dmin = kFloatMax, dmax = -kFloatMax;
    for (double d : doses) {
        dmin = std::min(dmin, d);
        dmax = std::max(dmax, d);
    }
    const double lmin = std::log10(dmin), lmax = std::log10(dmax), R = lmax - lmin;
    // BOTTOM + (TOP - BOTTOM) / (10^((LOGEC50 - x) h) + 1) from lmin - 3R to lmax + 3R in steps of R / 100.
    const double bottom = fit.bottom.value, top = fit.top.value, logEC50 = fit.logEC50.value;
    const double h = fit.hillSlope.value;
    double x = lmin - 3 * R;
    do {
        const double y = bottom + (top - bottom) / (std::pow(10.0, (logEC50 - x) * h) + 1);
        xs.push_back(float(x));
        ys.push_back(float(y));
        x += 0.01 * R;
    } while (x <= lmax + 3 * R && R > 0);
    if (BottomToZero() || Normalize()) {
        double m = kFloatMax;
        for (double r : responses)
            m = std::min(m, r);
        double M = -kFloatMax;
        for (double r : responses)
            M = std::max(M, r - m);
        Adjust(ys, m, Normalize(), M);
    }
}

void ResultsPlotModel::StoreRunPoints(const std::vector<double>& doses, const std::vector<double>& responses,
                                      const std::vector<int>& rows, const std::vector<int>& columns, int series) {
    ResultsData* data = Data();
    const int slot = series - 8;
    if (!data || slot < 0 || slot >= kSlots)
        return;
    if (data->curveSeries.size() < size_t(slot) + 1)
        data->curveSeries.resize(size_t(slot) + 1);
    RunSeries& points = data->curveSeries[size_t(slot)];
    points.Clear();
    std::vector<float>& xs = pointX_[slot];
    std::vector<float>& ys = pointY_[slot];
    xs.clear();
    ys.clear();
    if (doses.empty())
        return;
    for (size_t i = 0; i < doses.size(); ++i) {
        xs.push_back(float(std::log10(doses[i])));
        ys.push_back(float(responses[i]));
        points.dose.push_back(doses[i]);
        points.response.push_back(responses[i]);
        points.row.push_back(rows[i]);
        points.column.push_back(columns[i]);
    }
    if (BottomToZero() || Normalize()) {
        const double m = *std::min_element(ys.begin(), ys.end());
        Adjust(ys, m, false, 0.0);
        if (Normalize())
            Adjust(ys, 0.0, true, *std::max_element(ys.begin(), ys.end()));
    }
    points.x.assign(xs.begin(), xs.end());
    points.y.assign(ys.begin(), ys.end());
    // The extents only grow; the first point after a reset replaces them. A point that cannot be placed (a
    // response too large for the plot's numbers) takes no part in them.
    for (size_t i = 0; i < xs.size(); ++i) {
        const double x = xs[i], y = ys[i];
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        if (data->rangesReset) {
            data->xMinimum = data->xMaximum = x;
            data->yMinimum = data->yMaximum = y;
            data->rangesReset = 0;
            continue;
        }
        data->xMinimum = std::min(data->xMinimum, x);
        data->xMaximum = std::max(data->xMaximum, x);
        data->yMinimum = std::min(data->yMinimum, y);
        data->yMaximum = std::max(data->yMaximum, y);
    }
}

int ResultsPlotModel::ColourSlotOf(int column) {
    ResultsData* data = Data();
    if (!data)
        return 0;
    for (int k = 0; k < kSlots; ++k)
        if (int(data->secondSlots[k]) == column)
            return k;
    for (DWORD& colourColumn : data->secondSlots)
        if (std::find(std::begin(data->firstSlots), std::end(data->firstSlots), colourColumn) ==
            std::end(data->firstSlots))
            colourColumn = 0;
    for (int k = 0; k < kSlots; ++k)
        if (data->secondSlots[k] == 0) {
            data->secondSlots[k] = DWORD(column);
            return k;
        }
    return 0;
}

ResultsSeriesRecord ResultsPlotModel::GetSeriesRecord(int series, int column) {
    ResultsSeriesRecord record;
    const std::vector<float>* xs = nullptr;
    const std::vector<float>* ys = nullptr;
    if (series >= 0 && series < kSlots) {
        if (!curveLive_[series])
            return record;
        xs = &curveX_[series];
        ys = &curveY_[series];
    } else if (series >= kSlots && series < 2 * kSlots) {
        xs = &pointX_[series - kSlots];
        ys = &pointY_[series - kSlots];
    }
    if (!xs || xs->empty())
        return record;
    record.count = int(xs->size());
    record.x = xs->data();
    record.y = ys->data();
    const ResultsData* data = Data();
    record.colour = data ? data->curveColours[ColourSlotOf(column)] : 0;
    return record;
}

bool ResultsPlotModel::HitTest(double x, double y, double xScale, double yScale, ResultsHit& hit) {
    hit.isPoint = true;
    const double a = 7 / xScale, b = 7 / yScale;
    for (int k = 0; k < kSlots; ++k) {
        const RunSeries* points = PointRecord(k);
        if (!points)
            continue;
        for (size_t j = 0; j < points->x.size(); ++j) {
            const double dy = y - points->y[j], dx = x - points->x[j];
            if (dy * dy / (b * b) + dx * dx / (a * a) > 1)
                continue;
            hit.slot = k;
            hit.index = int(j);
            hit.dose = points->dose[j];
            hit.response = points->response[j];
            hit.row = int(points->row[j]);
            hit.column = int(points->column[j]);
            hit.pointX = points->x[j];
            hit.pointY = points->y[j];
            Select(k, hit.column);
            return true;
        }
    }
    hit.isPoint = false;
    bool found = false;
    double best = DBL_MAX;
    const double cx = 5 / xScale, cy = 5 / yScale;
    for (int k = 0; k < kSlots; ++k) {
        const RunSeries* curve = CurveRecord(k);
        if (!curve || curve->x.size() < 2)
            continue;
        const double step = (x - curve->x[0]) / (curve->x[1] - curve->x[0]);
        const size_t last = curve->x.size() - 1;
        size_t i = 0;
        if (step >= double(last))
            i = last;
        else if (step >= 1)
            i = size_t(std::trunc(step));
        const double dy = y - curve->y[i], dx = x - curve->x[i];
        const double d = dy * dy / (cy * cy) + dx * dx / (cx * cx);
        if (d <= 1 && d < best) {
            best = d;
            hit.slot = k;
            hit.index = int(i);
            hit.column = ShownColumn(k);
            Select(k, hit.column);
            found = true;
        }
    }
    return found;
}

void ResultsPlotModel::ShowFittedParams(int slot, int row, int column, bool flag) {
    const ResultsData* data = Data();
    if (!document_ || !data)
        return;
    const FitResult fit =
        slot >= 0 && size_t(slot) < data->fitResults.size() ? data->fitResults[size_t(slot)] : FitResult();
    document_->ShowFittedParams(slot, fit, row, column, flag);
}

} // namespace Tirova
