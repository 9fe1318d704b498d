#include "graph/plot_data.h"

#include <cmath>
#include <string>

namespace MGraph1 {

bool PlotDataBase::GetPointInfo(int, PointInfo*) { return false; }

void PlotDataBase::RequestRecompute(bool request) {
    recomputeRequested = request;
    if (request) {
        changed = true;
        lookupPending = true;
    }
}

void GiveDomain(PlotDataBase& data, const Interval& interval) {
    data.domain = interval;
    data.RequestRecompute(true);
}

void GiveRange(PlotDataBase& data, const Interval& interval) {
    data.range = interval;
    data.RequestRecompute(true);
}

bool YCPlotDataEx::GetSeriesBasic(int, int*, double*, double*, const float**, const COLORREF**, COLORREF*) {
    return false;
}

bool YCPlotDataEx::GetPointInfo(int series, PointInfo* info) {
    if (!info || IsRecomputeRequested())
        return false;
    int count = 0;
    double x0 = 0.0, dx = 1.0;
    const float* values = nullptr;
    const COLORREF* colours = nullptr;
    COLORREF colour = 0xFF0000;
    if (!GetSeriesBasic(series, &count, &x0, &dx, &values, &colours, &colour))
        return false;
    lookupPending = false;
    const double x = info->queryX;
    if (x < domain.low || x > domain.high) {
        info->text = L" Series " + std::to_wstring(series) + L" out of range";
        info->valid = false;
        return true;
    }
    // The nearest sample; a step of 0 or a value that is no number finds none.
    const double q = std::floor((x - x0 + dx * 0.5) / dx);
    const int i = std::isnan(q) ? -1 : LimitToInt32(q);
    info->index = i;
    info->x = snap ? i * dx + x0 : x;
    if (values && i >= 0 && i < count) {
        info->y = values[i];
        info->valid = true;
    } else {
        info->y = 0.0;
        info->valid = false;
    }
    return true;
}

bool GlyphPlotData::GetGlyphs(double, double, int, int* count, const GlyphArea** areas) {
    if (count)
        *count = 0;
    if (areas)
        *areas = nullptr;
    return false;
}

} // namespace MGraph1
