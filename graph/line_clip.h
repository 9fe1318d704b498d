// The library's Cohen-Sutherland line clip, with the right and bottom edges exclusive.
#pragma once

#include <windows.h>

namespace MGraph1 {

struct ClipSegment {
    float x1, y1, x2, y2;
    LONG left, top, right, bottom;
};

// Clips the segment in place to the rectangle; an end point outside is moved onto x = left, x = right - 1,
// y = top or y = bottom - 1. False when nothing is visible.
// Where a point lies against the segment's clip rectangle: 8 left of it, 4 right, 2 above, 1 below, 0 inside.
// Two end points that share a bit leave nothing of their segment.
inline unsigned ClipOutCode(const ClipSegment& s, float x, float y) {
    unsigned code = 0;
    if (x < s.left)
        code |= 8;
    else if (x >= s.right)
        code |= 4;
    if (y < s.top)
        code |= 2;
    else if (y >= s.bottom)
        code |= 1;
    return code;
}

bool ClipLine(ClipSegment& segment);

} // namespace MGraph1
