#include "graph/line_clip.h"

namespace MGraph1 {
namespace {

enum : unsigned { kLeft = 8, kRight = 4, kTop = 2, kBottom = 1 };

unsigned OutCode(const ClipSegment& s, float x, float y) { return ClipOutCode(s, x, y); }

} // namespace

bool ClipLine(ClipSegment& s) {
    // Each pass moves one end point onto an edge; four edges bound the passes, a few more guard rounding.
    for (int pass = 0; pass < 16; ++pass) {
        const unsigned c1 = OutCode(s, s.x1, s.y1);
        const unsigned c2 = OutCode(s, s.x2, s.y2);
        if ((c1 | c2) == 0)
            return true;
        if (c1 & c2)
            return false;
        const unsigned code = c1 ? c1 : c2;
        const float dx = s.x2 - s.x1;
        const float dy = s.y2 - s.y1;
        float x, y;
        if (code & kLeft) {
            x = float(s.left);
            y = s.y1 + dy * (x - s.x1) / dx;
        } else if (code & kRight) {
            x = float(s.right - 1);
            y = s.y1 + dy * (x - s.x1) / dx;
        } else if (code & kTop) {
            y = float(s.top);
            x = s.x1 + dx * (y - s.y1) / dy;
        } else {
            y = float(s.bottom - 1);
            x = s.x1 + dx * (y - s.y1) / dy;
        }
        if (code == c1) {
            s.x1 = x;
            s.y1 = y;
        } else {
            s.x2 = x;
            s.y2 = y;
        }
    }
    return false;
}

} // namespace MGraph1
