#include "graph/yc_plotter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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
    // The next segment starts from this point inside the plot, drawn by someone else.
    void Join(int px, int py) {
        m_previous = true;
        m_previousOutside = false;
        m_px = px;
        m_py = py;
    }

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
                ClipSegment s{float(m_px), float(m_py), float(px),    float(py),
                              r.clip.left, r.clip.top,  r.clip.right, r.clip.bottom};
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

// The samples whose segments can reach the plot: those of the shown domain and one on each side. Before the
// last sample left of the plot, both ends of every segment lie left of it (x grows with the index, and every
// rounding step keeps that order), so the line clip leaves nothing of them and no glyph is drawn there; after the
// first sample right of it, likewise. The rest is drawn as the whole series would be.
void ShownSamples(const YCPlotterEx::SeriesRecord& r, const SamplePixels& pixels, int& begin, int& end) {
    if (!(r.dx > 0 && pixels.sx > 0) || r.count < 2)
        return;
    int px;
    if (!pixels.X(0, px) || !pixels.X(r.count - 1, px))
        return;
    // The first sample at or right of column `edge`, by bisection.
    auto firstFrom = [&](int edge) {
        int low = 0, high = r.count;
        while (low < high) {
            const int mid = low + (high - low) / 2;
            pixels.X(mid, px);
            if (px >= edge)
                high = mid;
            else
                low = mid + 1;
        }
        return low;
    };
    begin = std::max(0, firstFrom(r.plot.left) - 1);
    end = std::min(r.count, firstFrom(r.plot.right) + 1);
}

// Whether drawing fewer points can give the very pixels of drawing every segment: a raster target in its own
// pixels, copying pixels, one colour, no glyphs and a solid pen (a styled pen's pattern runs on from segment to
// segment). A metafile or a printer, which keep lines as lines, gets every point.
bool ReducibleTarget(HDC dc, const YCPlotterEx::SeriesRecord& r, int penStyle) {
    if (r.colours || r.glyphs || penStyle != PS_SOLID || ::GetROP2(dc) != R2_COPYPEN)
        return false;
    const DWORD type = ::GetObjectType(dc);
    if (type != OBJ_DC && type != OBJ_MEMDC)
        return false;
    const int technology = ::GetDeviceCaps(dc, TECHNOLOGY);
    return technology == DT_RASDISPLAY && ::GetMapMode(dc) == MM_TEXT;
}

// Runs of samples in one pixel column are reduced to their first, lowest, highest and last sample. The column's
// pixels are then those of every segment: consecutive points of a column are joined by vertical lines whose
// union runs from the lowest to the highest point. A one-pixel line leaves out its last point, which is left out
// of the column only when no segment leaves from it; a wider pen's line is a capsule around its two points, and
// the capsules of one column's lines make the capsule from the lowest to the highest point. So a run is reduced
// only when all of it lies inside the clip rectangle (no segment of it is clipped) and the next sample is inside
// too (the segment leaving the run starts at its last point and is drawn whole); such a run is drawn as the
// segment that reaches its first point and one vertical line from its lowest to its highest pixel. Any other run
// is drawn point by point.
class ColumnReducer {
public:
    ColumnReducer(const YCPlotterEx::SeriesRecord& record, const SamplePixels& pixels, SeriesTracer& tracer,
                  SegmentWriter& writer, int penWidth, int begin, int end)
        : r(record), m_pixels(pixels), m_tracer(tracer), m_writer(writer), m_wide(penWidth > 1), m_begin(begin),
          m_end(end) {}

    void Run() {
        // When the first and last samples lie inside the 32-bit range, every sample between does too (x grows
        // or falls steadily with the index), so the loop needs no checks of its own.
        int first = 0, last = 0;
        const bool plainX =
            m_pixels.X(m_begin, first) && m_pixels.X(m_end - 1, last) && Modest(m_begin) && Modest(m_end - 1);
        if (plainX)
            Scan<true>();
        else
            Scan<false>();
        FlushAll();
    }

private:
    bool Modest(int i) const {
        const double fx = (i * r.dx + r.x0 + m_pixels.ox) * m_pixels.sx + r.plot.left;
        return fx > -2.0e9 && fx < 2.0e9;
    }
    static bool Finite(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return (bits & 0x7F800000u) != 0x7F800000u;
    }
    template <bool PlainX> void Scan() {
        const float* values = r.values;
        const int count = m_end;
        const double dx = r.dx, x0 = r.x0, ox = m_pixels.ox, sx = m_pixels.sx, left = r.plot.left;
        int i = m_begin;
        while (i < count) {
            const float v = values[i];
            int px;
            if (!Finite(v)) {
                FlushAll();
                m_tracer.Gap();
                ++i;
                continue;
            }
            if constexpr (PlainX) {
                px = int((i * dx + x0 + ox) * sx + left);
            } else if (!m_pixels.X(i, px)) {
                FlushAll();
                m_tracer.Gap();
                ++i;
                continue;
            }
            const bool nextInside = Inside(px, m_pixels.Y(v));
            if (m_open) {
                if (nextInside && RunInside())
                    FlushReduced();
                else
                    FlushAll();
            }
            // A new run: take in the samples of the same column.
            m_open = true;
            m_px = px;
            m_first = m_last = m_low = m_high = i;
            float lowest = v, highest = v;
            for (++i; i < count; ++i) {
                const float w = values[i];
                if (!Finite(w))
                    break;
                int column;
                if constexpr (PlainX)
                    column = int((i * dx + x0 + ox) * sx + left);
                else if (!m_pixels.X(i, column))
                    break;
                if (column != px)
                    break;
                if (w < lowest) {
                    lowest = w;
                    m_low = i;
                } else if (w > highest) {
                    highest = w;
                    m_high = i;
                }
                m_last = i;
            }
        }
    }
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
        m_tracer.Point(m_first);
        const int a = m_pixels.Y(r.values[m_low]), b = m_pixels.Y(r.values[m_high]);
        const int top = std::min(a, b), bottom = std::max(a, b);
        if (m_wide) {
            // Even a run of one pixel row strokes its lines, each a round dot.
            if (m_last > m_first)
                m_writer.Line(m_px, top, m_px, bottom, r.colour);
        } else if (bottom > top) {
            m_writer.Line(m_px, top, m_px, bottom + 1, r.colour);
        }
        m_tracer.Join(m_px, m_pixels.Y(r.values[m_last]));
        m_open = false;
    }

    const YCPlotterEx::SeriesRecord& r;
    const SamplePixels& m_pixels;
    SeriesTracer& m_tracer;
    SegmentWriter& m_writer;
    bool m_wide;
    int m_begin, m_end; // the samples drawn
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
    int begin = 0, end = r.count;
    ShownSamples(r, pixels, begin, end);
    if (ReducibleTarget(dc, r, m_penStyle)) {
        ColumnReducer(r, pixels, tracer, writer, penWidth, begin, end).Run();
        return;
    }
    for (int i = begin; i < end; ++i)
        tracer.Point(i);
}

void YCPlotterEx::DrawSeriesWithoutGaps(HDC dc, HDC, const SeriesRecord& r) {
    const GraphMap* tx = GetTransform(kX);
    const GraphMap* ty = GetTransform(kY);
    if (!tx || !ty || !r.values || r.count <= 0)
        return;
    SamplePixels pixels{r, tx->offset, tx->scale, ty->offset, ty->scale};
    SegmentWriter writer(dc, m_penStyle, PenWidthOf(m_lineWidth), r.colours == nullptr);
    bool previous = false, previousOutside = false;
    int lastX = 0, lastY = 0;
    for (int i = 0; i < r.count; ++i) {
        int px;
        if (!std::isfinite(r.values[i]) || !pixels.X(i, px))
            continue;
        const int py = pixels.Y(r.values[i]);
        if (previous && px == lastX && py == lastY)
            continue;
        // As the series with gaps: only a segment that touches the outside is clipped, so a segment on the plot's
        // first column is drawn whole.
        const bool outside = px < r.plot.left || px >= r.plot.right || py < r.plot.top || py > r.plot.bottom - 1;
        const COLORREF colour = r.colours ? r.colours[i] : r.colour;
        if (previous && (outside || previousOutside)) {
            ClipSegment s{float(lastX), float(lastY), float(px),    float(py),
                          r.clip.left,  r.clip.top,   r.clip.right, r.clip.bottom};
            if (ClipLine(s))
                writer.Line(int(s.x1), int(s.y1), int(s.x2), int(s.y2), colour);
        } else if (previous) {
            writer.Line(lastX, lastY, px, py, colour);
        }
        previous = true;
        previousOutside = outside;
        lastX = px;
        lastY = py;
    }
}

} // namespace MGraph1
