#include "graph/xyc_plotter.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "base/font_helpers.h"
#include "graph/line_clip.h"
#include "graph/segment_writer.h"

namespace MGraph1 {
namespace {

int g_drawSerial = 0;

// The glyph shape of a series: the lowest shape bit set, 0 for the cross.
DWORD ShapeOf(DWORD flags) {
    for (DWORD bit = kXYCFilledTriangleUp; bit <= kXYCTriangleDown; bit <<= 1)
        if (flags & bit)
            return bit;
    return 0;
}

// The filling of a drawing's glyphs: the solid brush of the last colour (a series fills all its glyphs in one
// colour) and the polygon region of the last shape, moved from glyph to glyph rather than made again for each:
// a region moved by whole pixels covers the pixels the same polygon made there would.
class GlyphFill {
public:
    GlyphFill() = default;
    ~GlyphFill() {
        if (m_brush)
            ::DeleteObject(m_brush);
        if (m_region)
            ::DeleteObject(m_region);
    }
    GlyphFill(const GlyphFill&) = delete;
    GlyphFill& operator=(const GlyphFill&) = delete;
    HBRUSH BrushOf(COLORREF colour) {
        if (!m_brush || colour != m_colour) {
            if (m_brush)
                ::DeleteObject(m_brush);
            m_brush = ::CreateSolidBrush(colour);
            m_colour = colour;
        }
        return m_brush;
    }
    // Fills the polygon `points` (of a glyph of `shape` and half sizes fx, fy centred at (x, y)).
    void Polygon(HDC dc, DWORD shape, int fx, int fy, int x, int y, const POINT* points, int count, COLORREF colour) {
        if (m_region && shape == m_shape && fx == m_fx && fy == m_fy) {
            ::OffsetRgn(m_region, x - m_at.x, y - m_at.y);
        } else {
            if (m_region)
                ::DeleteObject(m_region);
            m_region = ::CreatePolygonRgn(points, count, ALTERNATE);
            m_shape = shape;
            m_fx = fx;
            m_fy = fy;
        }
        m_at = POINT{x, y};
        ::FillRgn(dc, m_region, BrushOf(colour));
    }

private:
    HBRUSH m_brush = nullptr;
    COLORREF m_colour = 0;
    HRGN m_region = nullptr;
    DWORD m_shape = 0;
    int m_fx = 0, m_fy = 0;
    POINT m_at{0, 0};
};

// One glyph at (x, y): filled shapes in the colour, outlines and the cross with the selected pen.
void DrawGlyph(HDC dc, DWORD shape, int x, int y, int gx, int gy, float lineWidth, COLORREF colour, GlyphFill& fill) {
    const int fx = int(gx * 2.5), fy = int(gy * 2.5);
    switch (shape) {
    case kXYCFilledTriangleUp: {
        POINT p[] = {{x, y - fy}, {x - fx, y + fy}, {x + fx, y + fy}};
        fill.Polygon(dc, shape, fx, fy, x, y, p, 3, colour);
        break;
    }
    case kXYCFilledSquare: {
        POINT p[] = {{x - fx, y - fy}, {x + fx, y - fy}, {x + fx, y + fy}, {x - fx, y + fy}};
        fill.Polygon(dc, shape, fx, fy, x, y, p, 4, colour);
        break;
    }
    case kXYCFilledDiamond: {
        POINT p[] = {{x - fx, y}, {x, y + fy}, {x + fx, y}, {x, y - fy}};
        fill.Polygon(dc, shape, fx, fy, x, y, p, 4, colour);
        break;
    }
    case kXYCFilledTriangleDown: {
        POINT p[] = {{x, y + fy}, {x - fx, y - fy}, {x + fx, y - fy}};
        fill.Polygon(dc, shape, fx, fy, x, y, p, 3, colour);
        break;
    }
    case kXYCTriangleUp: {
        POINT p[] = {{x, y - 2 * gy}, {x - 2 * gx, y + 2 * gy}, {x + 2 * gx, y + 2 * gy}, {x, y - 2 * gy}};
        ::Polyline(dc, p, 4);
        break;
    }
    case kXYCSquare: {
        POINT p[] = {{x - 2 * gx, y - 2 * gy},
                     {x + 2 * gx, y - 2 * gy},
                     {x + 2 * gx, y + 2 * gy},
                     {x - 2 * gx, y + 2 * gy},
                     {x - 2 * gx, y - 2 * gy}};
        ::Polyline(dc, p, 5);
        break;
    }
    case kXYCDiamond: {
        POINT p[] = {{x - fx, y}, {x, y + fy}, {x + fx, y}, {x, y - fy}, {x - fx, y}};
        ::Polyline(dc, p, 5);
        break;
    }
    case kXYCTriangleDown: {
        POINT p[] = {{x, y + 2 * gy}, {x - 2 * gx, y - 2 * gy}, {x + 2 * gx, y - 2 * gy}, {x, y + 2 * gy}};
        ::Polyline(dc, p, 4);
        break;
    }
    default: {
        const int w = int(2.0f - lineWidth);
        ::MoveToEx(dc, x - gx, y + gy, nullptr);
        ::LineTo(dc, x + gx + w, y - w - gy);
        ::MoveToEx(dc, x - gx, y - gy, nullptr);
        ::LineTo(dc, x + gx + w, y + w + gy);
        break;
    }
    }
}

} // namespace

int CurrentXYCDrawSerial() { return g_drawSerial; }

void XYCPlotterBase::OnInterval1Changed() {
    if (XYCPlotDataBase* data = GetPointData())
        OfferIntervals(*this, *data);
}

void XYCPlotterBase::OnInterval3Changed() { OnInterval1Changed(); }

void XYCPlotterBase::OnDataChanged() { OnInterval1Changed(); }

bool XYCPlotterBase::RedrawEveryDraw() {
    XYCPlotDataBase* data = GetPointData();
    return !data || data->changed;
}

bool XYCPlotterBase::IsDirty() {
    XYCPlotDataBase* data = GetPointData();
    return m_dirty || (data && (data->changed || data->refill));
}

template <class Data, class Points>
void XYCPlotterDrawCore<Data, Points>::OnDraw(HDC dc, HDC attributeDc, RECT plot, RECT clip) {
    Data* data = GetTypedData();
    if (!data)
        return;
    OfferIntervals(*this, *data);
    XYCDrawRecord<Points> r{};
    r.plot = plot;
    r.clip = RECT{plot.left + 1, plot.top, plot.right, plot.bottom - 1};
    r.colour = 0;
    bool rebuild = false;
    bool ok;
    if (!data->changed && data->refill) {
        ok = FetchSeries(*data, r);
        data->refill = false;
    } else {
        ok = data->CanDraw(m_series) && FetchSeries(*data, r);
        rebuild = true;
    }
    data->changed = false;
    if (!ok || !r.points.Valid())
        return;
    r.glyphs = (r.flags & kXYCGlyphs) != 0;
    r.join = (r.flags & kXYCJoin) != 0;
    HDC metrics = attributeDc ? attributeDc : dc;
    r.gx = std::max(2, int(::GetDeviceCaps(metrics, LOGPIXELSX) * glyphWidth / 72));
    r.gy = std::max(2, int(::GetDeviceCaps(metrics, LOGPIXELSY) * glyphHeight / 72));
    if (rebuild)
        data->ClearCells();
    int reserved = 0;
    const bool gridSet =
        data->SetGridSize(std::abs(int(plot.right - plot.left)), std::abs(int(plot.bottom - plot.top)), &reserved);
    DrawPoints(dc, r, *data, gridSet);
    if (gridSet)
        data->Unlock();
    m_dirty = false;
}

template <class Data, class Points>
bool XYCPlotterDrawCore<Data, Points>::FetchSeries(Data& data, XYCDrawRecord<Points>& r) {
    r.count = 0;
    r.firstIndex = 0;
    r.flags = 0;
    return data.GetSeries(m_series, &r.count, &r.firstIndex, &r.points.x, &r.points.y, &r.points.colours, &r.colour,
                          &r.flags);
}

template <class Data, class Points>
void XYCPlotterDrawCore<Data, Points>::DrawPoints(HDC dc, const XYCDrawRecord<Points>& r, XYCPlotDataBase& data,
                                                  bool recordPixels) {
    const GraphMap* tx = GetTransform(kX);
    const GraphMap* ty = GetTransform(kY);
    if (!tx || !ty)
        return;
    const int serial = ++g_drawSerial;
    const DWORD shape = ShapeOf(r.flags);
    const bool record = recordPixels && !(r.flags & kXYCNoPixelRecord);
    // A curve of one colour drawn with a solid one-pixel pen that copies, on a display's pixels:
    // all its pixels get that colour whatever the order, so its lines and points go to the device in batches
    // rather than a call or two each. A metafile or a printer keeps every call as it was made.
    const int penWidth = PenWidthOf(m_lineWidth);
    const DWORD dcType = ::GetObjectType(dc);
    const int technology = ::GetDeviceCaps(dc, TECHNOLOGY);
    const bool batched = r.join && !r.glyphs && !r.points.HasColours() && (r.colour >> 24) == 0 &&
                         m_penStyle == PS_SOLID && penWidth <= 1 && ::GetROP2(dc) == R2_COPYPEN &&
                         ::GetMapMode(dc) == MM_TEXT && (dcType == OBJ_DC || dcType == OBJ_MEMDC) &&
                         technology == DT_RASDISPLAY;
    SegmentWriter pen(dc, m_penStyle, penWidth, batched);
    GlyphFill fill;
    COLORREF lastColour = r.colour;
    double previousX = 0.0, previousY = 0.0;
    bool previousInside = false;
    // Where the previous point lies against the segment clip (as a float, as the clip takes it).
    const ClipSegment edges{0.0f, 0.0f, 0.0f, 0.0f, r.clip.left, r.clip.top, r.clip.right, r.clip.bottom};
    unsigned previousCode = 0;
    for (int i = 0; i < r.count; ++i) {
        if (r.join && i > 0 && previousCode != 0 && !previousInside && !std::isnan(previousX) &&
            !std::isnan(previousY)) {
            // Points outside the plot beyond an edge the point before each lies beyond too (a curve's samples far
            // off the axes) draw and record nothing: over them at once.
            const GraphMap mx = *tx, my = *ty;
            int j = i;
            double lastX = previousX, lastY = previousY;
            unsigned lastCode = previousCode;
            for (; j < r.count; ++j) {
                const double px = (r.points.X(j) + mx.offset) * mx.scale + r.plot.left;
                const double py = (r.points.Y(j) + my.offset) * my.scale + r.plot.top;
                if (std::isnan(px) || std::isnan(py))
                    break;
                const bool outside =
                    px < r.plot.left || px >= r.plot.right || py < r.plot.top || py >= r.plot.bottom - 1;
                const unsigned code = ClipOutCode(edges, float(px), float(py));
                if (!outside || (code & lastCode) == 0)
                    break;
                lastX = px;
                lastY = py;
                lastCode = code;
            }
            if (j > i) {
                previousX = lastX;
                previousY = lastY;
                previousCode = lastCode;
                i = j;
                if (i == r.count)
                    break;
            }
        }
        const COLORREF colour = r.points.HasColours() ? r.points.Colour(i) : r.colour;
        const double x = r.points.X(i), y = r.points.Y(i);
        const double px = (x + tx->offset) * tx->scale + r.plot.left;
        const double py = (y + ty->offset) * ty->scale + r.plot.top;
        // A point whose y is no number counts as inside (it is marked on the top edge); one whose x is no number
        // has no place at all.
        const bool outside =
            std::isnan(px) || px < r.plot.left || px >= r.plot.right || py < r.plot.top || py >= r.plot.bottom - 1;
        const bool placed = !std::isnan(px) && !std::isnan(py);
        bool drawPoint = !outside;
        if (record && !outside && placed) {
            // One glyph per pixel, colour and draw.
            drawPoint = data.RecordCell(int(px - r.plot.left), int(py - r.plot.top),
                                        XYCCell{-1, x, y, r.firstIndex + i, serial, colour});
        }
        const unsigned code = r.join ? ClipOutCode(edges, float(px), float(py)) : 0;
        if (r.join && i > 0 && placed && !std::isnan(previousX) && !std::isnan(previousY)) {
            if (!outside && previousInside) {
                pen.Line(int(previousX), int(previousY), int(px), int(py), colour);
            } else if ((code & previousCode) == 0) { // ends beyond one edge (a curve far off the axes) leave nothing
                ClipSegment s{float(previousX), float(previousY), float(px),    float(py),
                              r.clip.left,      r.clip.top,       r.clip.right, r.clip.bottom};
                const float endX = s.x2, endY = s.y2;
                if (ClipLine(s)) {
                    if (s.x2 == endX && s.y2 == endY)
                        pen.Line(int(s.x1), int(s.y1), int(px), int(py), colour);
                    else
                        pen.Line(int(s.x2), int(s.y2), int(s.x1), int(s.y1), colour);
                }
            }
        }
        if (drawPoint) {
            pen.UseColour(colour);
            lastColour = colour;
            if (batched) {
                if (placed)
                    pen.Dot(int(px), int(py), colour);
            } else if (!r.glyphs)
                ::SetPixel(dc, int(px), int(py), colour);
            else if (std::isnan(y)) {
                ::MoveToEx(dc, int(px) - r.gx, r.plot.top, nullptr);
                ::LineTo(dc, int(px) + r.gx + 1, r.plot.top);
            } else
                DrawGlyph(dc, shape, int(px), int(py), r.gx, r.gy, m_lineWidth, colour, fill);
        }
        previousX = px;
        previousY = py;
        previousInside = !outside && placed;
        previousCode = code;
    }
    pen.Flush();
    if (r.flags & kXYCLegend) {
        pen.UseColour(lastColour);
        DrawLegend(dc, r, data, lastColour);
    }
    DrawHighlight(dc, r, data);
}

template <class Data, class Points>
void XYCPlotterDrawCore<Data, Points>::DrawLegend(HDC dc, const XYCDrawRecord<Points>& r, XYCPlotDataBase& data,
                                                  COLORREF colour) {
    LOGFONTW lf{};
    lf.lfHeight = PointSizeToLogical(dc, 9);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    if (::GetDeviceCaps(dc, TECHNOLOGY) != DT_RASDISPLAY)
        lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    std::wcsncpy(lf.lfFaceName, L"MS Shell Dlg 2", LF_FACESIZE - 1);
    HFONT font = ::CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    const UINT oldAlign = ::SetTextAlign(dc, TA_LEFT | TA_TOP);
    const int h = tm.tmHeight, cw = tm.tmAveCharWidth;
    const int x0 = r.plot.left, y0 = r.plot.top;
    const int rowHeight = int(1.5 * h);
    const int textX = int(15 * cw + rowHeight * 0.5);
    const int glyphX = int(rowHeight + (15 * cw - rowHeight) * 0.5);
    const int y = y0 + (data.legend.index + 1) * rowHeight;
    ::MoveToEx(dc, x0 + rowHeight, y, nullptr);
    ::LineTo(dc, x0 + 15 * cw, y);
    ::TextOutW(dc, x0 + textX, y - int(h * 0.5), data.name.c_str(), int(data.name.size()));
    GlyphFill fill;
    DrawGlyph(dc, ShapeOf(r.flags), x0 + glyphX, y, r.gx, r.gy, m_lineWidth, colour, fill);
    ::SetTextAlign(dc, oldAlign);
    ::SelectObject(dc, oldFont);
    ::DeleteObject(font);
    if (!m_data)
        return;
    // The box in client pixels, where clicks arrive.
    const int ox = m_clientOrigin.x, oy = m_clientOrigin.y;
    XYCLegendState& box = data.legend;
    box.left = std::min(box.left, ox + x0 + rowHeight);
    box.right = std::max(box.right, ox + x0 + textX + int(data.name.size() * cw * 1.3));
    box.top = std::min(box.top, oy + y - rowHeight / 2);
    box.bottom = std::max(box.bottom, oy + y + rowHeight / 2);
    box.rowHeight = std::max(box.rowHeight, rowHeight);
}

template <class Data, class Points>
void XYCPlotterDrawCore<Data, Points>::DrawHighlight(HDC dc, const XYCDrawRecord<Points>& r,
                                                     const XYCPlotDataBase& data) {
    const GraphMap* tx = GetTransform(kX);
    const GraphMap* ty = GetTransform(kY);
    if (!std::isfinite(data.selectedX) || !std::isfinite(data.selectedY) || data.selectedX == 2147483647.0 ||
        data.selectedY == 2147483647.0 || !tx || !ty)
        return;
    const double fx = (data.selectedX + tx->offset) * tx->scale + r.plot.left;
    const double fy = (data.selectedY + ty->offset) * ty->scale + r.plot.top;
    if (!std::isfinite(fx) || !std::isfinite(fy))
        return;
    const int px = LimitToInt32(fx), py = LimitToInt32(fy);
    int w = data.markerFactor * r.gx * 4;
    int h = data.markerFactor * r.gy * 4;
    if (px + 1 + w > r.plot.right)
        w = r.plot.right - px - 1;
    if (py + 1 + h > r.plot.bottom)
        h = r.plot.bottom - py - 1;
    if (w <= 1 || h <= 1 || !(r.plot.left + 1 < px && px < r.plot.right - 1) ||
        !(r.plot.top + 1 < py && py < r.plot.bottom - 1))
        return;
    HPEN pen = ::CreatePen(m_penStyle, PenWidthOf(m_lineWidth), data.markerColour);
    HGDIOBJ old = ::SelectObject(dc, pen);
    POINT square[] = {{px - w, py - h}, {px + w, py - h}, {px + w, py + h}, {px - w, py + h}, {px - w, py - h}};
    ::Polyline(dc, square, 5);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

XYCPlotter2& ProcessXYCPlotter2() {
    static XYCPlotter2* plotter = new XYCPlotter2;
    return *plotter;
}

template class XYCPlotterDrawCore<XYCPlotData, XYCArrayPoints>;
template class XYCPlotterDrawCore<XYCPlotData2, XYCIteratorPoints>;

} // namespace MGraph1
