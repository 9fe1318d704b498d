// Plot data: plotters ask these objects for their numbers when they draw. The module's plots derive from them
// and supply the series.
#pragma once

#include "graph/graph_types.h"

namespace MGraph1 {

class PlotDataBase {
public:
    virtual ~PlotDataBase() = default;

    // Looks a point up for the query in the record (its pixel position and query x).
    virtual bool GetPointInfo(int series, PointInfo* info);
    virtual bool IsRecomputeRequested() const { return recomputeRequested; }
    // Stores the request; a request also marks the data changed and a lookup pending.
    virtual void RequestRecompute(bool request);
    virtual void ClearRecomputeRequest() { recomputeRequested = false; }

    bool recomputeRequested = false;
    // Set with a request, cleared by a plotter once it has drawn the new data.
    bool changed = false;
    // Set with a request, cleared when a point lookup runs.
    bool lookupPending = false;
    // What the data last received from its plotter: the domain, a second interval and the range.
    Interval domain;
    Interval second;
    Interval range;
};

class PlotData : public PlotDataBase {};

// A plotter hands its domain or range to the data this way.
void GiveDomain(PlotDataBase& data, const Interval& domain);
void GiveRange(PlotDataBase& data, const Interval& range);

class YCPlotData : public PlotData {};

// A series of y values at regular x steps: values[i] lies at x0 + i * dx.
class YCPlotDataEx : public YCPlotData {
public:
    // A lookup with the snap flag reports the sample's x instead of the queried x.
    bool GetPointInfo(int series, PointInfo* info) override;

    // The basic getter that point lookups use; false here.
    virtual bool GetSeriesBasic(int series, int* count, double* x0, double* dx, const float** values,
                                const COLORREF** colours, COLORREF* colour);
    // The series a plotter draws; colours is an array of one colour per point, or null for the single colour.
    virtual bool GetSeries(int series, int* count, double* x0, double* dx, const float** values,
                           const COLORREF** colours, COLORREF* colour, DWORD* flags) = 0;

    bool snap = false;
};

// One translucent area under a series: from x start to x end, closed by the baseline between its two ends.
struct GlyphArea {
    double xStart;
    double yStart;
    double xEnd;
    double yEnd;
    int reserved;
    COLORREF colour;
};

class GlyphPlotData : public PlotData {
public:
    bool GetPointInfo(int, PointInfo*) override { return false; }
    // The areas of the series that lie in the domain.
    virtual bool GetGlyphs(double domainLow, double domainHigh, int series, int* count, const GlyphArea** areas);
};

} // namespace MGraph1
