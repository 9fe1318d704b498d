#include "graph/graticule.h"

#include <cmath>
#include <vector>

#include "velmora.h"

namespace MGraph1 {
namespace {

template <class I> I* Ask(IUnknown* source) {
    I* face = nullptr;
    if (!source || FAILED(source->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&face))))
        return nullptr;
    return face;
}

template <class I> void Drop(I*& face) {
    if (face)
        face->Release();
    face = nullptr;
}

// Touching edges do not overlap.
bool Overlaps(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::vector<LONG> ReadTicks(IAxisTicks* ticks, LONG count) {
    std::vector<AxisTick> entries(static_cast<size_t>(count));
    LONG filled = 0;
    if (FAILED(ticks->GetTicks(count, entries.data(), &filled)))
        filled = 0;
    std::vector<LONG> offsets;
    for (LONG i = 0; i < filled && i < count; ++i)
        offsets.push_back(entries[size_t(i)].offset);
    return offsets;
}

// Regular tick positions from the largest offset f in steps of s (negative) down to 0; empty unless the step
// is negative and there are at most 10000 of them.
bool RegularPositions(IDragScaleControl* control, std::vector<double>& positions) {
    double first = 0.0, ignored = 0.0, step = 0.0;
    if (!control || FAILED(control->GetTickSpacing(&first, &ignored, &step)))
        return false;
    if (!(step < 0.0) || !std::isfinite(step) || !(first >= 0.0) || !(first / -step <= 10000.0))
        return false;
    const int n = int(first / -step) + 1;
    for (int k = 0; k < n; ++k) {
        const double p = first + k * step;
        if (p < 0.0)
            break;
        positions.push_back(p);
    }
    return true;
}

} // namespace

GraphGraticule::GraphGraticule(const GraphDisplayInfo& info, IUnknown* xSource, IUnknown* ySource) {
    SetDisplayInfo(info);
    SetSources(xSource, ySource);
}

GraphGraticule::~GraphGraticule() { SetSources(nullptr, nullptr); }

void GraphGraticule::SetSources(IUnknown* xSource, IUnknown* ySource) {
    if (xSource)
        xSource->AddRef();
    if (ySource)
        ySource->AddRef();
    Drop(m_xSource);
    Drop(m_ySource);
    m_xSource = xSource;
    m_ySource = ySource;
}

void GraphGraticule::SetDisplayInfo(const GraphDisplayInfo& info) { m_info = info; }

void GraphGraticule::Draw(HDC dc, HDC, const RECT* clip) {
    IAxisTicks* xTicks = Ask<IAxisTicks>(m_xSource);
    IAxisTicks* yTicks = Ask<IAxisTicks>(m_ySource);
    if (!xTicks || !yTicks) {
        Drop(xTicks);
        Drop(yTicks);
        DrawRegular(dc, clip);
        return;
    }
    RECT xExtent{}, yExtent{};
    xTicks->GetExtent(&xExtent);
    yTicks->GetExtent(&yExtent);
    if (xExtent.right - xExtent.left >= 2 && yExtent.bottom - yExtent.top >= 2) {
        LONG nx = 0, ny = 0;
        xTicks->GetTickCount(&nx);
        yTicks->GetTickCount(&ny);
        std::vector<LONG> xs, ys;
        if (nx > 0)
            xs = ReadTicks(xTicks, nx);
        if (ny > 0)
            ys = ReadTicks(yTicks, ny);
        if (nx > 0 && ny > 0)
            DrawListed(dc, clip, xs, ys);
        else
            DrawRegular(dc, clip);
    }
    Drop(xTicks);
    Drop(yTicks);
}

void GraphGraticule::DrawListed(HDC dc, const RECT* clip, const std::vector<LONG>& xOffsets,
                                const std::vector<LONG>& yOffsets) {
    const RECT& r = m_rect;
    if (clip && !Overlaps(*clip, r))
        return;
    std::vector<int> xs, ys;
    for (LONG offset : xOffsets)
        if (r.left + offset >= r.left && r.left + offset < r.right)
            xs.push_back(r.left + offset);
    for (LONG offset : yOffsets)
        if (r.top + offset >= r.top && r.top + offset < r.bottom)
            ys.push_back(r.top + offset);
    if (m_info.style != 0)
        DrawDots(dc, xs, ys);
    else
        DrawLines(dc, xs, ys);
}

void GraphGraticule::DrawRegular(HDC dc, const RECT* clip) {
    const RECT& r = m_rect;
    if (clip && !Overlaps(*clip, r))
        return;
    IDragScaleControl* xControl = Ask<IDragScaleControl>(m_xSource);
    IDragScaleControl* yControl = Ask<IDragScaleControl>(m_ySource);
    std::vector<double> xPositions, yPositions;
    const bool spaced =
        xControl && yControl && RegularPositions(xControl, xPositions) && RegularPositions(yControl, yPositions);
    Drop(xControl);
    Drop(yControl);
    if (!spaced)
        return;
    // Only lines inside the rectangle: the right and bottom edges are outside, as on the listed path.
    std::vector<int> xs, ys;
    for (double p : xPositions) {
        const int x = int(r.left + p);
        if (x < r.right)
            xs.push_back(x);
    }
    for (double p : yPositions) {
        const int y = int(r.top + p);
        if (y < r.bottom)
            ys.push_back(y);
    }
    if (m_info.style != 0)
        DrawDots(dc, xs, ys);
    else
        DrawLines(dc, xs, ys);
}

void GraphGraticule::DrawLines(HDC dc, const std::vector<int>& xs, const std::vector<int>& ys) {
    const RECT& r = m_rect;
    HPEN pen = ::CreatePen(PS_DOT, 0, m_info.colour);
    HGDIOBJ old = ::SelectObject(dc, pen);
    for (int x : xs) {
        ::MoveToEx(dc, x, r.top, nullptr);
        ::LineTo(dc, x, r.bottom);
    }
    for (int y : ys) {
        ::MoveToEx(dc, r.left, y, nullptr);
        ::LineTo(dc, r.right, y);
    }
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

void GraphGraticule::DrawDots(HDC dc, const std::vector<int>& xs, const std::vector<int>& ys) {
    for (int x : xs)
        for (int y : ys)
            ::SetPixel(dc, x, y, m_info.colour);
}

} // namespace MGraph1
