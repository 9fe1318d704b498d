// TDib and TCelArray: button bitmaps with the standard user-interface colours mapped to the system's, and
// a strip of equally sized images (cels) cut from one bitmap.
#pragma once

#include <owl/dc.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TDib : public TBitmap {
public:
    enum { MapFace = 0x01, MapText = 0x02, MapShadow = 0x04, MapHighlight = 0x08, MapFrame = 0x10 };
    TDib(HINSTANCE instance, TResId resId) : TBitmap(instance, resId) {}
    explicit TDib(HBITMAP handle, TAutoDelete autoDelete = AutoDelete) : TBitmap(handle, autoDelete) {}
    // Replaces the classic button colours (light grey face, black text, grey shadow, white highlight) by the
    // system colours; bkColor, when given, stands for the face.
    void MapUIColors(UINT mapColors, const TColor* bkColor = nullptr);
};

class TCelArray {
public:
    // Takes ownership of the bitmap; the cels lie side by side.
    TCelArray(TBitmap* bitmap, int numCels);
    ~TCelArray();
    TCelArray(const TCelArray&) = delete;
    TCelArray& operator=(const TCelArray&) = delete;

    int NumCels() const { return Count; }
    TSize CelSize() const { return Size; }
    TRect CelRect(int cel) const { return TRect(TPoint(cel * Size.cx, 0), Size); }
    const TBitmap& GetBitmap() const { return *Bitmap; }
    // Copies one cel to the device context.
    bool BitBlt(int cel, TDC& dc, int x, int y, DWORD rop = SRCCOPY) const;

private:
    TBitmap* Bitmap;
    int Count;
    TSize Size;
};

} // namespace owl
PLATFORM_VISIBLE_END
