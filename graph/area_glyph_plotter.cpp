#include "graph/area_glyph_plotter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace MGraph1 {

AreaGlyphPlotter::~AreaGlyphPlotter() {
    if (m_data2Owned)
        delete m_data2;
}

void AreaGlyphPlotter::SetData2(PlotData* data, int series, bool owned) {
    if (m_data2Owned && m_data2 != data)
        delete m_data2;
    m_data2 = data;
    m_series2 = series;
    m_data2Owned = owned;
    OnDataChanged();
}

void AreaGlyphPlotter::OnDraw(HDC dc, HDC, RECT plot, RECT) {
    auto* series = dynamic_cast<YCPlotDataEx*>(m_data);
    auto* glyphs = dynamic_cast<GlyphPlotData*>(m_data2);
    const GraphMap* tx = GetTransform(kX);
    const GraphMap* ty = GetTransform(kY);
    if (!series || !glyphs || !tx || !ty)
        return;
    int count = 0;
    double x0 = 0.0, dx = 1.0;
    const float* values = nullptr;
    const COLORREF* colours = nullptr;
    COLORREF colour = 0xFF0000;
    DWORD flags = 0;
    if (!series->GetSeries(m_series, &count, &x0, &dx, &values, &colours, &colour, &flags))
        return;
    series->changed = false;
    int areaCount = 0;
    const GlyphArea* areas = nullptr;
    const Interval& domain = GetDomain();
    if (!glyphs->GetGlyphs(domain.low, domain.high, m_series2, &areaCount, &areas) || !areas || !values)
        return;
    const bool blend =
        (::GetDeviceCaps(dc, SHADEBLENDCAPS) & (SB_CONST_ALPHA | SB_PIXEL_ALPHA)) == (SB_CONST_ALPHA | SB_PIXEL_ALPHA);
    // Pixel coordinates relative to the plot rectangle's corner; a value that is no number has none.
    auto pixel = [](double v, const GraphMap* m, int& p) {
        const double f = (v + m->offset) * m->scale;
        if (std::isnan(f))
            return false;
        p = LimitToInt32(f);
        return true;
    };
    std::vector<POINT> points;
    for (int a = 0; a < areaCount; ++a) {
        const GlyphArea& area = areas[a];
        points.clear();
        // Start near the area's first sample rather than at the series' start.
        int first = 0;
        if (dx > 0.0 && std::isfinite((area.xStart - x0) / dx))
            first = int(std::max(0.0, std::min(double(count), std::floor((area.xStart - x0) / dx) - 1)));
        for (int i = first; i < count; ++i) {
            const double x = i * dx + x0;
            if (dx > 0.0 && x >= area.xEnd)
                break;
            if (!(x >= area.xStart && x < area.xEnd) || !std::isfinite(values[i]))
                continue;
            int px, py;
            if (!pixel(x, tx, px) || !pixel(values[i], ty, py))
                continue;
            if (!points.empty() && points.back().x == px)
                continue;
            points.push_back(POINT{px, py});
        }
        if (points.empty())
            continue;
        const int firstX = points.front().x;
        const int lastX = points.back().x;
        int py;
        if (std::isfinite(area.yEnd) && pixel(area.yEnd, ty, py))
            points.push_back(POINT{lastX, py});
        if (std::isfinite(area.yStart) && pixel(area.yStart, ty, py))
            points.push_back(POINT{firstX, py});
        if (blend)
            DrawBlended(dc, plot, points.data(), int(points.size()), area.colour);
        else
            DrawLightened(dc, plot, points.data(), int(points.size()), area.colour);
    }
}

void AreaGlyphPlotter::DrawBlended(HDC dc, const RECT& plot, const POINT* points, int count, COLORREF colour) {
    const int w = plot.right - plot.left;
    const int h = plot.bottom - plot.top;
    if (w <= 0 || h <= 0)
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h; // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits) {
        if (dib)
            ::DeleteObject(dib);
        return;
    }
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ oldBitmap = ::SelectObject(memory, dib);
    // Pixels the polygon leaves must never match the area colour, black areas included: start from its
    // complement.
    RECT all{0, 0, w, h};
    HBRUSH background = ::CreateSolidBrush(colour ^ 0x00FFFFFF);
    ::FillRect(memory, &all, background);
    ::DeleteObject(background);
    HBRUSH brush = ::CreateSolidBrush(colour);
    HGDIOBJ oldBrush = ::SelectObject(memory, brush);
    HGDIOBJ oldPen = ::SelectObject(memory, ::GetStockObject(NULL_PEN));
    ::Polygon(memory, points, count);
    ::SelectObject(memory, oldPen);
    ::SelectObject(memory, oldBrush);
    ::DeleteObject(brush);
    ::GdiFlush();
    // A DIB pixel is 0x00RRGGBB where a COLORREF is 0x00BBGGRR. Blending takes premultiplied pixels, so the
    // transparent ones are 0 throughout.
    const uint32_t wanted =
        (uint32_t(GetRValue(colour)) << 16) | (uint32_t(GetGValue(colour)) << 8) | GetBValue(colour);
    auto* pixels = static_cast<uint32_t*>(bits);
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i)
        pixels[i] = (pixels[i] & 0x00FFFFFFu) == wanted ? (0xFF000000u | wanted) : 0u;
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 127, AC_SRC_ALPHA};
    ::AlphaBlend(dc, plot.left, plot.top, w, h, memory, 0, 0, w, h, blend);
    ::SelectObject(memory, oldBitmap);
    ::DeleteDC(memory);
    ::DeleteObject(dib);
}

void AreaGlyphPlotter::DrawLightened(HDC dc, const RECT& plot, const POINT* points, int count, COLORREF colour) {
    auto lighten = [](int c) { return BYTE(c * 0.5 + 127); };
    const COLORREF light = RGB(lighten(GetRValue(colour)), lighten(GetGValue(colour)), lighten(GetBValue(colour)));
    const int w = plot.right - plot.left;
    const int h = plot.bottom - plot.top;
    const int saved = ::SaveDC(dc);
    ::OffsetWindowOrgEx(dc, -plot.left, -plot.top, nullptr);
    ::IntersectClipRect(dc, 0, 0, w - 1, h - 1);
    HBRUSH brush = ::CreateSolidBrush(light);
    HGDIOBJ oldBrush = ::SelectObject(dc, brush);
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
    ::Polygon(dc, points, count);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(brush);
    ::RestoreDC(dc, saved);
}

} // namespace MGraph1
