#include "graph/plotter.h"

#include <cmath>

namespace MGraph1 {

Plotter::~Plotter() {
    if (m_dataOwned)
        delete m_data;
}

int Plotter::SetPenStyle(int penStyle) {
    int old = m_penStyle;
    m_penStyle = penStyle;
    return old;
}

void Plotter::SetData(PlotData* data, int series, bool owned) {
    if (m_dataOwned && m_data != data)
        delete m_data;
    m_data = data;
    m_series = series;
    m_dataOwned = owned;
    OnDataChanged();
}

bool Plotter::GetHint(PointInfo* hint) {
    if (!hint)
        return false;
    hint->text = L"Dummy hint";
    return true;
}

namespace {
bool Differs(const Interval& a, const Interval& b) { return a.low != b.low || a.high != b.high; }
} // namespace

void OfferIntervals(const GraphDrawer& drawer, PlotDataBase& data) {
    const Interval& domain = drawer.GetDomain();
    if (domain.high > domain.low && Differs(domain, data.domain))
        GiveDomain(data, domain);
    const Interval& range = drawer.GetRange();
    if (range.high > range.low && Differs(range, data.range))
        GiveRange(data, range);
}

int PenWidthOf(float width) {
    if (!(width >= 0.0f) || width > 1.0e6f)
        return 0;
    return int(width);
}

} // namespace MGraph1
