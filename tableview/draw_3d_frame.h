// A raised one-pixel frame: highlight along the top and left, shadow along the bottom and right.
#pragma once

namespace owl {
class TDC;
}

namespace TVF_Grid {

void Draw3DFrame(owl::TDC& dc, int left, int top, int right, int bottom);

} // namespace TVF_Grid
