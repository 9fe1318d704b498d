#include <owl/celarray.h>

namespace owl {

void TDib::MapUIColors(UINT mapColors, const TColor* bkColor) {
    struct Mapping {
        UINT flag;
        COLORREF from;
        COLORREF to;
    } mappings[] = {
        {MapFace, RGB(192, 192, 192), bkColor ? bkColor->GetValue() : TColor::Sys3dFace.GetValue()},
        {MapText, RGB(0, 0, 0), TColor::SysBtnText.GetValue()},
        {MapShadow, RGB(128, 128, 128), TColor::Sys3dShadow.GetValue()},
        {MapHighlight, RGB(255, 255, 255), TColor::Sys3dHilight.GetValue()},
        {MapFrame, RGB(255, 0, 255), TColor::SysWindowFrame.GetValue()},
    };
    TMemoryDC dc;
    dc.SelectObject(*this);
    int w = Width(), h = Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            COLORREF pixel = ::GetPixel(dc, x, y);
            for (const Mapping& m : mappings)
                if ((mapColors & m.flag) && pixel == m.from && m.from != m.to) {
                    ::SetPixel(dc, x, y, m.to);
                    break;
                }
        }
}

TCelArray::TCelArray(TBitmap* bitmap, int numCels) : Bitmap(bitmap), Count(numCels > 0 ? numCels : 1) {
    Size = TSize(bitmap->Width() / Count, bitmap->Height());
}

TCelArray::~TCelArray() { delete Bitmap; }

bool TCelArray::BitBlt(int cel, TDC& dc, int x, int y, DWORD rop) const {
    TMemoryDC memory(dc);
    memory.SelectObject(*Bitmap);
    TRect r = CelRect(cel);
    return dc.BitBlt(x, y, r.Width(), r.Height(), memory, r.left, r.top, rop);
}

} // namespace owl
