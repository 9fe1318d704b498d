// GDI object wrappers: TGdiObject and its pens, brushes, fonts, bitmaps and regions.
#pragma once

#include <owl/color.h>
#include <owl/except.h>
#include <owl/geometry.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

enum TAutoDelete { NoAutoDelete, AutoDelete };

class TDC;

class TGdiObject {
public:
    virtual ~TGdiObject();
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;

    HGDIOBJ GetHandle() const { return Handle; }
    operator HGDIOBJ() const { return Handle; }
    int GetObject(int count, void* object) const { return ::GetObjectW(Handle, count, object); }
    bool IsGDIObject() const { return Handle != nullptr; }

protected:
    TGdiObject() = default;
    TGdiObject(HGDIOBJ handle, TAutoDelete autoDelete) : Handle(handle), ShouldDelete(autoDelete == AutoDelete) {}
    // Throws TXGdi when the object could not be made.
    void CheckValid(const char* what) const;

    HGDIOBJ Handle = nullptr;
    bool ShouldDelete = true;
};

class TPen : public TGdiObject {
public:
    TPen(HPEN handle, TAutoDelete autoDelete = NoAutoDelete) : TGdiObject(handle, autoDelete) {}
    TPen(const TColor& color, int width = 1, int style = PS_SOLID);
    explicit TPen(const LOGPEN& logPen);
    operator HPEN() const { return static_cast<HPEN>(Handle); }
};

class TBitmap;

class TBrush : public TGdiObject {
public:
    TBrush(HBRUSH handle, TAutoDelete autoDelete = NoAutoDelete) : TGdiObject(handle, autoDelete) {}
    TBrush(const TColor& color);
    TBrush(const TColor& color, int hatchStyle);
    explicit TBrush(const TBitmap& pattern);
    explicit TBrush(const LOGBRUSH& logBrush);
    operator HBRUSH() const { return static_cast<HBRUSH>(Handle); }
};

class TFont : public TGdiObject {
public:
    TFont(HFONT handle, TAutoDelete autoDelete = NoAutoDelete) : TGdiObject(handle, autoDelete) {}
    TFont(LPCWSTR facename, int height = 0, int width = 0, int escapement = 0, int orientation = 0,
          int weight = FW_NORMAL, BYTE pitchAndFamily = DEFAULT_PITCH | FF_DONTCARE, BYTE italic = false,
          BYTE underline = false, BYTE strikeout = false, BYTE charSet = DEFAULT_CHARSET,
          BYTE outputPrecision = OUT_DEFAULT_PRECIS, BYTE clipPrecision = CLIP_DEFAULT_PRECIS,
          BYTE quality = DEFAULT_QUALITY);
    explicit TFont(const LOGFONTW& logFont);
    operator HFONT() const { return static_cast<HFONT>(Handle); }

    bool GetObject(LOGFONTW& logFont) const {
        return TGdiObject::GetObject(sizeof(LOGFONTW), &logFont) == static_cast<int>(sizeof(LOGFONTW));
    }
    LOGFONTW GetObject() const;
    int GetHeight() const;
    int GetMaxWidth() const;
    TSize GetTextExtent(const tstring& text) const;
    tstring GetFaceName() const;
};

// The system's default GUI font (the stock DEFAULT_GUI_FONT).
class TDefaultGUIFont : public TFont {
public:
    TDefaultGUIFont();
};

// A font of the dialog face that message boxes use, from the non-client metrics; the stock GUI font when those
// cannot be read.
class TDefaultGUIFont2 : public TFont {
public:
    TDefaultGUIFont2();
};

class TBitmap : public TGdiObject {
public:
    TBitmap(HBITMAP handle, TAutoDelete autoDelete = NoAutoDelete) : TGdiObject(handle, autoDelete) {}
    TBitmap(int width, int height, BYTE planes = 1, BYTE bitCount = 1, const void* bits = nullptr);
    // A bitmap compatible with the device context.
    TBitmap(const TDC& dc, int width, int height, bool discardable = false);
    TBitmap(HINSTANCE instance, TResId resId);
    explicit TBitmap(const BITMAP& bitmap);
    operator HBITMAP() const { return static_cast<HBITMAP>(Handle); }

    bool GetObject(BITMAP& bitmap) const {
        return TGdiObject::GetObject(sizeof(BITMAP), &bitmap) == static_cast<int>(sizeof(BITMAP));
    }
    int Width() const;
    int Height() const;
    TSize Size() const { return TSize(Width(), Height()); }
    int Planes() const;
    int BitsPixel() const;
};

class TRegion : public TGdiObject {
public:
    TRegion();
    TRegion(HRGN handle, TAutoDelete autoDelete = NoAutoDelete) : TGdiObject(handle, autoDelete) {}
    explicit TRegion(const TRect& rect);
    TRegion(const TRect& rect, const TSize& corner);
    TRegion(const POINT* points, int count, int fillMode);
    TRegion(const TRegion& source);
    operator HRGN() const { return static_cast<HRGN>(Handle); }

    void SetRectRgn(const TRect& rect) { ::SetRectRgn(*this, rect.left, rect.top, rect.right, rect.bottom); }
    bool Contains(const TPoint& point) const { return ::PtInRegion(*this, point.x, point.y) != 0; }
    bool Touches(const TRect& rect) const { return ::RectInRegion(*this, &rect) != 0; }
    TRect GetRgnBox() const;
    int GetRgnBox(TRect& box) const { return ::GetRgnBox(*this, &box); }
    bool operator==(const TRegion& other) const { return ::EqualRgn(*this, other) != 0; }
    bool operator!=(const TRegion& other) const { return !(*this == other); }
    TRegion& operator+=(const TSize& delta);
    TRegion& operator|=(const TRegion& source);
    TRegion& operator|=(const TRect& source);
    TRegion& operator&=(const TRegion& source);
    TRegion& operator-=(const TRegion& source);
    TRegion& operator^=(const TRegion& source);
};

} // namespace owl
PLATFORM_VISIBLE_END
