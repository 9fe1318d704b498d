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
bool ClipLine(ClipSegment& segment);

} // namespace MGraph1
