#include "graph/yc_plotter.h"

#include <algorithm>
#include <cmath>

#include "graph/line_clip.h"
#include "graph/segment_writer.h"

namespace MGraph1 {
namespace {

// Pixel positions of the samples of one series.
struct SamplePixels {
    const YCPlotterEx::SeriesRecord& r;
    double ox, sx, oy, sy;

    // False for a sample without a position (its x is no number).
    bool X(int i, int& px) const {
        const double fx = (i * r.dx + r.x0 + ox) * sx + r.plot.left;
        if (std::isnan(fx))
            return false;
        px = LimitToInt32(fx);
        return true;
    }
    int Y(float v) const { return LimitToInt32(std::floor((v + oy) * sy + r.plot.top)); }
};

// The per-point rule of the series: gaps, clipping of segments that touch the outside, glyphs.
class SeriesTracer {
public:
    SeriesTracer(const YCPlotterEx::SeriesRecord& record, const SamplePixels& pixels, SegmentWriter& writer)
        : r(record), m_pixels(pixels), m_writer(writer) {}

    void Gap() { m_previous = false; }

    void Point(int i) {
        const float v = r.values[i];
        int px;
        if (!std::isfinite(v) || !m_pixels.X(i, px)) {
            m_previous = false;
            return;
        }
        const int py = m_pixels.Y(v);
        const bool outside = px < r.plot.left || px >= r.plot.right || py < r.plot.top || py > r.plot.bottom - 1;
        const COLORREF colour = r.colours ? r.colours[i] : r.colour;
        if (m_previous) {
            if (outside || m_previousOutside) {
                ClipSegment s{float(m_px), float(m_py), float(px), float(py),
                              r.clip.left,  r.clip.top,  r.clip.right, r.clip.bottom};
                if (ClipLine(s))
                    m_writer.Line(int(s.x1), int(s.y1), int(s.x2), int(s.y2), colour);
            } else {
                m_writer.Line(m_px, m_py, px, py, colour);
            }
        }
        if (r.glyphs && !outside) {
            m_writer.Line(px - r.gx, py + r.gy, px + r.gx + 1, py - r.gy - 1, colour);
            m_writer.Line(px - r.gx, py - r.gy, px + r.gx + 1, py + r.gy + 1, colour);
        }
        m_previous = true;
        m_previousOutside = outside;
        m_px = px;
        m_py = py;
    }

private:
    const YCPlotterEx::SeriesRecord& r;
    const SamplePixels& m_pixels;
    SegmentWriter& m_writer;
    bool m_previous = false;
    bool m_previousOutside = false;
    int m_px = 0;
    int m_py = 0;
};

// Whether drawing fewer points can give the very pixels of drawing every segment: a raster target in its own
// pixels, copying pixels, one colour, no glyphs and a plain one-pixel pen (a styled pen's pattern runs on
// from segment to segment, a wide pen has round caps). A metafile gets every point.
bool ReducibleTarget(HDC dc, const YCPlotterEx::SeriesRecord& r, int penStyle, int penWidth) {
    if (r.colours || r.glyphs || penStyle != PS_SOLID || penWidth > 1 || ::GetROP2(dc) != R2_COPYPEN)
        return false;
    const DWORD type = ::GetObjectType(dc);
    if (type != OBJ_DC && type != OBJ_MEMDC)
        return false;
    const int technology = ::GetDeviceCaps(dc, TECHNOLOGY);
    return (technology == DT_RASDISPLAY || technology == DT_RASPRINTER) && ::GetMapMode(dc) == MM_TEXT;
}

// Runs of samples in one pixel column are reduced to their first, lowest, highest and last sample (in sample
// order). The column's pixels are then those of every segment: consecutive points of a column are joined by
// vertical lines whose union runs from the lowest to the highest point, the highest or lowest of them being
// left out only when it is the last point and no segment leaves from it. So a run is reduced only when all of
// it lies inside the clip rectangle (no segment of it is clipped) and the next sample is inside too (the
// segment leaving the run starts at its last point and is drawn whole); any other run is drawn point by point.
class ColumnReducer {
public:
    ColumnReducer(const YCPlotterEx::SeriesRecord& record, const SamplePixels& pixels, SeriesTracer& tracer)
        : r(record), m_pixels(pixels), m_tracer(tracer) {}

    void Run() {
        const float* values = r.values;
        for (int i = 0; i < r.count; ++i) {
            const float v = values[i];
            int px;
            if (!std::isfinite(v) || !m_pixels.X(i, px)) {
                FlushAll();
                m_tracer.Gap();
                continue;
            }
            if (m_open && px == m_px) {
                if (v < values[m_low])
                    m_low = i;
                else if (v > values[m_high])
                    m_high = i;
                m_last = i;
                continue;
            }
            const bool nextInside = Inside(px, m_pixels.Y(v));
            if (m_open) {
                if (nextInside && RunInside())
                    FlushReduced();
                else
                    FlushAll();
            }
            m_open = true;
            m_px = px;
            m_first = m_last = m_low = m_high = i;
        }
        FlushAll();
    }

private:
    bool Inside(int px, int py) const {
        return px >= r.clip.left && px < r.clip.right && py >= r.clip.top && py < r.clip.bottom;
    }
    bool RunInside() const {
        return Inside(m_px, m_pixels.Y(r.values[m_low])) && Inside(m_px, m_pixels.Y(r.values[m_high]));
    }
    void FlushAll() {
        if (!m_open)
            return;
        for (int i = m_first; i <= m_last; ++i)
            m_tracer.Point(i);
        m_open = false;
    }
    void FlushReduced() {
        const int lower = m_low < m_high ? m_low : m_high;
        const int upper = m_low < m_high ? m_high : m_low;
        int emitted = -1;
        for (int i : {m_first, lower, upper, m_last})
            if (i != emitted) {
                m_tracer.Point(i);
                emitted = i;
            }
        m_open = false;
    }

    const YCPlotterEx::SeriesRecord& r;
    const SamplePixels& m_pixels;
    SeriesTracer& m_tracer;
    bool m_open = false;
    int m_px = 0;
    int m_first = 0, m_last = 0, m_low = 0, m_high = 0;
};

} // namespace

bool YCPlotterEx::IsDirty() { return m_dirty || (m_data && m_data->changed); }

void YCPlotterEx::OnDraw(HDC dc, HDC attributeDc, RECT plot, RECT clip) {
    Prepare(dc, attributeDc, plot, clip);
    m_dirty = false;
}

void YCPlotterEx::Prepare(HDC dc, HDC attributeDc, RECT plot, RECT clip) {
    auto* data = dynamic_cast<YCPlotDataEx*>(m_data);
    if (!data)
        return;
    OfferIntervals(*this, *data);
    SeriesRecord r{};
    r.plot = plot;
    r.clip = RECT{plot.left + 1, plot.top, plot.right, plot.bottom - 1};
    r.count = 0;
    r.x0 = 0.0;
    r.dx = 1.0;
    r.values = nullptr;
    r.colours = nullptr;
    r.colour = 0xFF0000;
    r.flags = 0;
    if (!data->GetSeries(m_series, &r.count, &r.x0, &r.dx, &r.values, &r.colours, &r.colour, &r.flags))
        return;
    data->changed = false;
    HDC metrics = attributeDc ? attributeDc : dc;
    r.gx = std::max(2, int(::GetDeviceCaps(metrics, LOGPIXELSX) * 2.0 / 72)) / 2;
    r.gy = std::max(2, int(::GetDeviceCaps(metrics, LOGPIXELSY) * 2.0 / 72)) / 2;
    r.glyphs = (r.flags & kYCGlyphFlag) != 0;
    DrawSeries(dc, attributeDc, r);
}

void YCPlotterEx::DrawSeries(HDC dc, HDC, const SeriesRecord& r) {
    const GraphMap* tx = GetTransform(kX);
    const GraphMap* ty = GetTransform(kY);
    if (!tx || !ty || !r.values || r.count <= 0)
        return;
    SamplePixels pixels{r, tx->offset, tx->scale, ty->offset, ty->scale};
    const int penWidth = PenWidthOf(m_lineWidth);
    SegmentWriter writer(dc, m_penStyle, penWidth, r.colours == nullptr);
    SeriesTracer tracer(r, pixels, writer);
    if (ReducibleTarget(dc, r, m_penStyle, penWidth)) {
        ColumnReducer(r, pixels, tracer).Run();
        return;
    }
    for (int i = 0; i < r.count; ++i)
        tracer.Point(i);
}

void YCPlotterEx::DrawSeriesWithoutGaps(HDC dc, HDC, const SeriesRecord& r) {
    const GraphMap* tx = GetTransform(kX);
    const GraphMap* ty = GetTransform(kY);
    if (!tx || !ty || !r.values || r.count <= 0)
        return;
    SamplePixels pixels{r, tx->offset, tx->scale, ty->offset, ty->scale};
    SegmentWriter writer(dc, m_penStyle, PenWidthOf(m_lineWidth), r.colours == nullptr);
    bool previous = false;
    int lastX = 0, lastY = 0;
    for (int i = 0; i < r.count; ++i) {
        int px;
        if (!std::isfinite(r.values[i]) || !pixels.X(i, px))
            continue;
        const int py = pixels.Y(r.values[i]);
        if (previous && px == lastX && py == lastY)
            continue;
        if (previous) {
            ClipSegment s{float(lastX), float(lastY), float(px), float(py),
                          r.clip.left,  r.clip.top,   r.clip.right, r.clip.bottom};
            if (ClipLine(s))
                writer.Line(int(s.x1), int(s.y1), int(s.x2), int(s.y2), r.colours ? r.colours[i] : r.colour);
        }
        previous = true;
        lastX = px;
        lastY = py;
    }
}

} // namespace MGraph1
