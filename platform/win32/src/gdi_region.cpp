// Regions as bands of spans: construction from shapes, set operations, and the region calls.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi_objects.h"

namespace Win32Gdi {

namespace {

using Spans = std::vector<std::pair<int, int>>;

// Whether `a` is already what the sweep below makes of it alone: sorted non-empty spans apart from each other.
bool Normal(const Spans& a) {
    // Touching spans fail the test too: {0,5},{5,8} has to become {0,8}.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].first >= a[i].second || (i > 0 && a[i - 1].second >= a[i].first))
            return false;
    return true;
}

// Combines two rows of spans into sorted, non-empty spans with gaps between them. The spans within
// one input may touch and come in any order, but must not be empty or overlap, because each input
// has a single flag and not a count.
Spans CombineSpans(const Spans& a, const Spans& b, int mode) {
    // With nothing in b these modes yield a itself, so the sweep can be skipped if a is already in
    // normal form. RGN_AND is left out because its result would be empty.
    if (b.empty() && (mode == RGN_COPY || mode == RGN_OR || mode == RGN_XOR || mode == RGN_DIFF) && Normal(a))
        return a;
    // Sweep over the sorted end points, tracking whether each input covers the current stretch.
    std::vector<std::pair<int, int>> events; // x, bit change (1 = a, 2 = b)
    for (auto& s : a) {
        events.push_back({s.first, 1});
        events.push_back({s.second, -1});
    }
    for (auto& s : b) {
        events.push_back({s.first, 2});
        events.push_back({s.second, -2});
    }
    // At equal x the negative changes sort first, so an end comes before a start. For {0,5},{5,8}
    // the flag is therefore set again after x = 5, and the two spans merge.
    std::sort(events.begin(), events.end());
    Spans out;
    bool inA = false, inB = false;
    auto covered = [&] {
        switch (mode) {
        case RGN_AND:
            return inA && inB;
        case RGN_OR:
            return inA || inB;
        case RGN_XOR:
            return inA != inB;
        case RGN_DIFF:
            return inA && !inB;
        default:
            return inA;
        }
    };
    size_t i = 0;
    while (i < events.size()) {
        int x = events[i].first;
        bool before = covered();
        // All changes at one x are applied before coverage is compared, so no empty span or
        // zero-width gap comes out.
        while (i < events.size() && events[i].first == x) {
            int e = events[i].second;
            if (e == 1 || e == -1)
                inA = e > 0;
            else
                inB = e > 0;
            ++i;
        }
        bool after = covered();
        // The span is opened with a provisional end, set when coverage stops. {0,10} minus {3,6}
        // opens at 0, closes at 3, opens at 6 and closes at 10, giving {0,3},{6,10}.
        if (!before && after)
            out.push_back({x, x});
        else if (before && !after)
            out.back().second = x;
    }
    return out;
}

// Null means that no band covers the row, since empty bands are not stored.
const Spans* SpansAt(const RegionData& r, int y) {
    for (auto& b : r.bands)
        if (y >= b.top && y < b.bottom)
            return &b.spans;
    return nullptr;
}

// Keeps the bands in normal form: none is empty, and a band equal to the one directly above
// extends it. Rows 3 and 4 with {2,7} become one band from 3 to 5. Callers must append from top to
// bottom.
void AppendBand(std::vector<Band>& bands, int top, int bottom, Spans spans) {
    if (spans.empty() || top >= bottom)
        return;
    if (!bands.empty() && bands.back().bottom == top && bands.back().spans == spans) {
        bands.back().bottom = bottom;
        return;
    }
    bands.push_back({top, bottom, std::move(spans)});
}

// The same for spans of a buffer the caller keeps, copied only when they start a band.
void AppendBandOf(std::vector<Band>& bands, int top, int bottom, const Spans& spans) {
    if (spans.empty() || top >= bottom)
        return;
    if (!bands.empty() && bands.back().bottom == top && bands.back().spans == spans) {
        bands.back().bottom = bottom;
        return;
    }
    bands.push_back({top, bottom, spans});
}

// Pixel x is inside [xa, xb) when its centre x + 0.5 is.
std::pair<int, int> CentreSpan(double xa, double xb) { return {(int)std::ceil(xa - 0.5), (int)std::ceil(xb - 0.5)}; }

} // namespace

// The bands are sorted, so the first and last give top and bottom. Left and right can come from
// any band and need the loop. This relies on each band having at least one span.
RECT RegionData::Box() const {
    if (bands.empty())
        return RECT{0, 0, 0, 0};
    RECT r{bands.front().spans.front().first, bands.front().top, bands.front().spans.back().second,
           bands.back().bottom};
    for (auto& b : bands) {
        r.left = std::min<LONG>(r.left, b.spans.front().first);
        r.right = std::max<LONG>(r.right, b.spans.back().second);
    }
    return r;
}

// Because equal neighbouring bands are merged, a plain rectangle is exactly one band with one
// span.
int RegionData::Complexity() const {
    if (bands.empty())
        return NULLREGION;
    if (bands.size() == 1 && bands[0].spans.size() == 1)
        return SIMPLEREGION;
    return COMPLEXREGION;
}

// Left and top edges are inside, right and bottom ones outside.
bool RegionData::Contains(int x, int y) const {
    const Spans* s = SpansAt(*this, y);
    if (!s)
        return false;
    for (auto& sp : *s)
        if (x >= sp.first && x < sp.second)
            return true;
    return false;
}

// Moving everything by the same amount keeps order and gaps, so the bands stay in normal form.
void RegionData::Offset(int dx, int dy) {
    for (auto& b : bands) {
        b.top += dy;
        b.bottom += dy;
        for (auto& s : b.spans) {
            s.first += dx;
            s.second += dx;
        }
    }
}

// Corners may come in either order; zero width or height gives a region without bands.
RegionData RegionData::FromRect(int l, int t, int r, int b) {
    RegionData d;
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    if (l < r && t < b)
        d.bands.push_back({t, b, {{l, r}}});
    return d;
}

// Element i holds the spans of row top + i. An empty row leaves a gap, and equal rows in
// succession merge into one band.
RegionData RegionData::FromRows(int top, const std::vector<Spans>& rows) {
    RegionData d;
    for (size_t i = 0; i < rows.size(); ++i) {
        Spans s = CombineSpans(rows[i], {}, RGN_COPY); // normalise
        AppendBand(d.bands, top + (int)i, top + (int)i + 1, std::move(s));
    }
    return d;
}

// Cuts the plane at every band edge of both inputs. Between two neighbouring cuts neither input
// changes, so looking up the first row is enough for the whole strip. Bands 0 to 10 and 5 to 15
// give the strips 0-5, 5-10 and 10-15. RGN_COPY returns a and ignores b.
RegionData RegionData::Combine(const RegionData& a, const RegionData& b, int mode) {
    if (mode == RGN_COPY)
        return a;
    std::vector<int> ys;
    for (auto& x : a.bands) {
        ys.push_back(x.top);
        ys.push_back(x.bottom);
    }
    for (auto& x : b.bands) {
        ys.push_back(x.top);
        ys.push_back(x.bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    RegionData out;
    static const Spans none;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        const Spans* sa = SpansAt(a, ys[i]);
        const Spans* sb = SpansAt(b, ys[i]);
        AppendBand(out.bands, ys[i], ys[i + 1], CombineSpans(sa ? *sa : none, sb ? *sb : none, mode));
    }
    return out;
}

// Comparing band by band is enough to compare areas, because the normal form gives each area a
// single set of bands.
bool RegionData::operator==(const RegionData& o) const {
    if (bands.size() != o.bands.size())
        return false;
    for (size_t i = 0; i < bands.size(); ++i)
        if (bands[i].top != o.bands[i].top || bands[i].bottom != o.bands[i].bottom ||
            bands[i].spans != o.bands[i].spans)
            return false;
    return true;
}

// Builds the shape row by row, moving both ends inwards by the same inset in the rows that cross
// the rounded corners. w and h are the full width and height of the corner ellipse, not its radii.
RegionData RoundRectRegion(int l, int t, int r, int b, int w, int h) {
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    // Limiting the ellipse to the rectangle keeps opposite corners from overlapping. At the full
    // size the result is an ellipse, which is how EllipseRegion uses it.
    w = std::min(std::abs(w), r - l);
    h = std::min(std::abs(h), b - t);
    double rx = w / 2.0, ry = h / 2.0;
    std::vector<Spans> rows;
    for (int y = t; y < b; ++y) {
        double yc = y + 0.5;
        double inset = 0;
        // A corner height of zero means square corners, and skipping them avoids dividing by zero.
        if (ry > 0) {
            double dy = 0;
            if (yc < t + ry)
                dy = t + ry - yc;
            else if (yc > b - ry)
                dy = yc - (b - ry);
            // dy is the distance of the row's centre from the corner ellipse's centre line. For a
            // 10 by 10 circle, row 0 has dy = 4.5 and q = 0.19, so the inset is about 2.82 and the
            // row covers pixels 3 to 6.
            if (dy > 0) {
                double q = 1 - (dy / ry) * (dy / ry);
                inset = q <= 0 ? rx : rx - rx * std::sqrt(q);
            }
        }
        auto s = CentreSpan(l + inset, r - inset);
        // An empty row is still added, since FromRows takes y from the index.
        rows.push_back(s.first < s.second ? Spans{s} : Spans{});
    }
    return RegionData::FromRows(t, rows);
}

RegionData EllipseRegion(int l, int t, int r, int b) { return RoundRectRegion(l, t, r, b, r - l, b - t); }

// Scan-converts one or more figures together. counts says how many successive points belong to
// each figure, so its sum must not exceed the number of points.
RegionData PolygonRegion(const std::vector<std::pair<double, double>>& pts, const std::vector<int>& counts,
                         int fillMode) {
    if (pts.empty())
        return {};
    double minY = pts[0].second, maxY = pts[0].second;
    for (auto& p : pts) {
        minY = std::min(minY, p.second);
        maxY = std::max(maxY, p.second);
    }
    // Edges are stored with y0 above y1; dir remembers which way the outline ran, for the winding
    // count.
    struct Edge {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    size_t start = 0;
    for (int n : counts) {
        for (int i = 0; i < n; ++i) {
            auto a = pts[start + i];
            // The modulo joins the last point to the first, closing the figure.
            auto b = pts[start + (i + 1) % n];
            // A horizontal edge crosses no row, and its zero height would be a divisor below.
            if (a.second == b.second)
                continue;
            if (a.second < b.second)
                edges.push_back({a.first, a.second, b.first, b.second, 1});
            else
                edges.push_back({b.first, b.second, a.first, a.second, -1});
        }
        start += n;
    }
    // A pixel belongs to the polygon when its grid point (its top-left corner) lies inside, the left and top
    // edges included, the right and bottom ones not.
    int top = (int)std::ceil(minY), bottom = (int)std::ceil(maxY);
    // Row by row into bands, as FromRows makes them.
    RegionData out;
    std::vector<std::pair<double, int>> xs;
    Spans row;
    for (int y = top; y < bottom; ++y) {
        double yc = y;
        xs.clear();
        row.clear();
        // The lower end of an edge is excluded, so where an outline passes down through a vertex
        // only one of the two edges counts.
        for (auto& e : edges)
            if (yc >= e.y0 && yc < e.y1)
                xs.push_back({e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
        std::sort(xs.begin(), xs.end());
        int winding = 0;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            // With crossings at 0, 3, 7 and 10 and directions +1, +1, -1, -1, winding runs 1, 2, 1
            // and fills 0 to 10. ALTERNATE fills only every other stretch, 0-3 and 7-10.
            winding += xs[i].second;
            bool inside = fillMode == WINDING ? winding != 0 : (i % 2 == 0);
            if (inside) {
                std::pair<int, int> s{(int)std::ceil(xs[i].first), (int)std::ceil(xs[i + 1].first)};
                if (s.first < s.second)
                    row.push_back(s);
            }
        }
        // Winding mode can leave touching spans, such as {0,3},{3,7},{7,10}; the sweep joins them
        // into {0,10}. A row already in normal form is copied only if it starts a band.
        if (Normal(row))
            AppendBandOf(out.bands, y, y + 1, row);
        else
            AppendBand(out.bands, y, y + 1, CombineSpans(row, {}, RGN_OR));
    }
    return out;
}

} // namespace Win32Gdi

using namespace Win32Gdi;

namespace Win32Gdi {
// Each region handle made in this file comes from here, with the data moved into a new object.
HRGN NewRegion(RegionData d) {
    auto r = std::make_shared<RegionObject>();
    r->data = std::move(d);
    return (HRGN)AddObject(r);
}
} // namespace Win32Gdi

HRGN CreateRectRgn(int x1, int y1, int x2, int y2) { return NewRegion(RegionData::FromRect(x1, y1, x2, y2)); }

HRGN CreateRectRgnIndirect(const RECT* lprect) {
    if (!lprect)
        return nullptr;
    return CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

// Elliptic and round-rectangle regions are a pixel smaller at the right and bottom than the shapes Ellipse and
// RoundRect draw in the same rectangle.
HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h) {
    // The corners are put in order first, so that the pixel comes off the right and bottom
    // whichever way they were given.
    return NewRegion(
        RoundRectRegion(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) - 1, std::max(y1, y2) - 1, w, h));
}

HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2) {
    return NewRegion(EllipseRegion(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) - 1, std::max(y1, y2) - 1));
}

HRGN CreateEllipticRgnIndirect(const RECT* lprect) {
    if (!lprect)
        return nullptr;
    return CreateEllipticRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

HRGN CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode) {
    // Two points are accepted but enclose nothing: the edges out and back cross each row at the
    // same x, so the region is empty.
    if (!pptl || cPoint < 2 || (iMode != ALTERNATE && iMode != WINDING))
        return nullptr;
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < cPoint; ++i)
        pts.push_back({(double)pptl[i].x, (double)pptl[i].y});
    return NewRegion(PolygonRegion(pts, {cPoint}, iMode));
}

BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom) {
    auto r = Find<RegionObject>(hrgn, OBJ_REGION);
    if (!r)
        return FALSE;
    // Only the contents are replaced; the handle stays valid.
    r->data = RegionData::FromRect(left, top, right, bottom);
    return TRUE;
}

// The destination must already exist and may also be a source, because the result is complete
// before it is assigned.
int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) {
    auto d = Find<RegionObject>(hrgnDst, OBJ_REGION);
    auto a = Find<RegionObject>(hrgnSrc1, OBJ_REGION);
    if (!d || !a || iMode < RGN_AND || iMode > RGN_COPY)
        return ERROR;
    // A copy does not look at the second source, so its handle may be null.
    if (iMode == RGN_COPY) {
        d->data = a->data;
        return d->data.Complexity();
    }
    auto b = Find<RegionObject>(hrgnSrc2, OBJ_REGION);
    if (!b)
        return ERROR;
    d->data = RegionData::Combine(a->data, b->data, iMode);
    return d->data.Complexity();
}

BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2) {
    auto a = Find<RegionObject>(hrgn1, OBJ_REGION);
    auto b = Find<RegionObject>(hrgn2, OBJ_REGION);
    // ERROR is 0, so a bad handle reads as not equal.
    if (!a || !b)
        return ERROR;
    return a->data == b->data ? TRUE : FALSE;
}

int OffsetRgn(HRGN hrgn, int x, int y) {
    auto r = Find<RegionObject>(hrgn, OBJ_REGION);
    if (!r)
        return ERROR;
    r->data.Offset(x, y);
    return r->data.Complexity();
}

BOOL PtInRegion(HRGN hrgn, int x, int y) {
    auto r = Find<RegionObject>(hrgn, OBJ_REGION);
    return r && r->data.Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN hrgn, const RECT* lprect) {
    auto r = Find<RegionObject>(hrgn, OBJ_REGION);
    if (!r || !lprect)
        return FALSE;
    // A rectangle that only touches the region's edge shares no pixel with it and gives FALSE.
    auto probe = RegionData::FromRect(lprect->left, lprect->top, lprect->right, lprect->bottom);
    return RegionData::Combine(r->data, probe, RGN_AND).Empty() ? FALSE : TRUE;
}

int GetRgnBox(HRGN hrgn, LPRECT lprc) {
    auto r = Find<RegionObject>(hrgn, OBJ_REGION);
    if (!r || !lprc)
        return ERROR;
    *lprc = r->data.Box();
    return r->data.Complexity();
}

DWORD GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData) {
    auto r = Find<RegionObject>(hrgn, OBJ_REGION);
    if (!r)
        return 0;
    // Each span of each band becomes one rectangle, from top to bottom and left to right within a
    // band. A band with one span followed by one with two gives three rectangles.
    std::vector<RECT> rects;
    for (auto& b : r->data.bands)
        for (auto& s : b.spans)
            rects.push_back(RECT{s.first, b.top, s.second, b.bottom});
    DWORD need = (DWORD)(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    // Without a large enough buffer nothing is written and the needed size is returned, so a
    // caller can ask first and allocate then.
    if (!lpRgnData || nCount < need)
        return need;
    lpRgnData->rdh.dwSize = sizeof(RGNDATAHEADER);
    lpRgnData->rdh.iType = RDH_RECTANGLES;
    lpRgnData->rdh.nCount = (DWORD)rects.size();
    lpRgnData->rdh.nRgnSize = (DWORD)(rects.size() * sizeof(RECT));
    lpRgnData->rdh.rcBound = r->data.Box();
    // An empty region has only a header, and the vector's data pointer may then be null.
    if (!rects.empty())
        std::memcpy(lpRgnData->Buffer, rects.data(), rects.size() * sizeof(RECT));
    return need;
}
