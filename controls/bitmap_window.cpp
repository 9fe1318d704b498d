#include "controls/bitmap_window.h"

#include <owl/dc.h>

namespace QorControls {

DEFINE_RESPONSE_TABLE1(BitmapWindow, owl::TStatic)
EV_WM_PAINT
END_RESPONSE_TABLE;

BitmapWindow::BitmapWindow(owl::TWindow* parentDialog, owl::TBitmap* bitmap)
    : owl::TStatic(parentDialog, ControlId, 0, nullptr), Bitmap(bitmap) {}

BitmapWindow::~BitmapWindow() = default;

void BitmapWindow::SetupWindow() {
    owl::TStatic::SetupWindow();
    ModifyStyle(0, SS_NOTIFY);
    DrawRect = owl::TRect(0, 0, Attr.W, Attr.H);
}

void BitmapWindow::Paint(owl::TDC& dc, bool, owl::TRect& rect) {
    owl::TBrush face(owl::TColor::Sys3dFace);
    dc.FillRect(rect, face);
    if (!Bitmap)
        return;
    owl::TMemoryDC memory(dc);
    memory.SelectObject(*Bitmap);
    const COLORREF transparent = ::GetPixel(memory, 0, 0);
    // The picture at its own place: a partial repaint draws only what the update region uncovers of it.
    if (!::TransparentBlt(dc, DrawRect.left, DrawRect.top, DrawRect.Width(), DrawRect.Height(), memory, 0, 0,
                          DrawRect.Width(), DrawRect.Height(), transparent))
        dc.BitBlt(0, 0, Bitmap->Width(), Bitmap->Height(), memory, 0, 0, SRCCOPY);
}

} // namespace QorControls
