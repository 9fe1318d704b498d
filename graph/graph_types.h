// Small records shared across the graph library: intervals, maps from values to pixels, and the point-info
// record that point lookups and hints fill.
#pragma once

#include <windows.h>

#include <cfloat>
#include <string>
#include <vector>

namespace MGraph1 {

// An interval of data values; a new one spans everything.
struct Interval {
    double low = -DBL_MAX;
    double high = DBL_MAX;
};

// {scale, offset}: through an axis transform a value v lies at pixel origin + (v + offset) * scale, the origin
// being the plot rectangle's left (x) or top (y) edge; a display scaling is the unit scaling an axis shows.
struct GraphMap {
    double scale = 1.0;
    double offset = 0.0;
};

// A point lookup or a hover hint: the pixel queried, the query's x in data units, the point found, its index,
// a text and whether the result holds. Hints also carry the plot rectangle they were asked in.
struct PointInfo {
    POINT pixel{0, 0};
    RECT plot{0, 0, 0, 0};
    double queryX = 0.0;
    double x = 0.0;
    double y = 0.0;
    int index = 0;
    std::wstring text;
    bool valid = false;
};

using HintList = std::vector<PointInfo>;

// The largest and smallest 32-bit values a pixel coordinate is limited to; NaN is the caller's to keep out.
inline int LimitToInt32(double v) {
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(v);
}

} // namespace MGraph1
