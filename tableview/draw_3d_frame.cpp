#include "tableview/draw_3d_frame.h"

#include <owl/dc.h>

namespace TVF_Grid {

void Draw3DFrame(owl::TDC& dc, int left, int top, int right, int bottom) {
    owl::TPen highlight(::GetSysColor(COLOR_BTNHIGHLIGHT));
    dc.SelectObject(highlight);
    dc.MoveTo(right, top);
    dc.LineTo(left, top);
    dc.LineTo(left, bottom);
    dc.RestorePen();
    owl::TPen shadow(::GetSysColor(COLOR_BTNSHADOW));
    dc.SelectObject(shadow);
    dc.LineTo(right, bottom);
    dc.LineTo(right, top);
    dc.RestorePen();
}

} // namespace TVF_Grid
