// GDI+ bitmaps the controls own: TGdiPlusBitmap holds one; TGdiPlusBitmapResource loads one from a resource of any
// type through a memory stream over a copy of the resource's bytes; LoadPngResourceBitmap turns a "PNG" resource
// of the library into a 32-bit premultiplied bitmap.
#pragma once

#include <windows.h>

#include <gdiplus.h>

class TGdiPlusBitmap {
public:
    TGdiPlusBitmap() = default;
    explicit TGdiPlusBitmap(Gdiplus::Bitmap* bitmap) : Bitmap(bitmap) {}
    virtual ~TGdiPlusBitmap() { delete Bitmap; }
    TGdiPlusBitmap(const TGdiPlusBitmap&) = delete;
    TGdiPlusBitmap& operator=(const TGdiPlusBitmap&) = delete;

    Gdiplus::Bitmap* GetBitmap() const { return Bitmap; }
    // Hands the bitmap to the caller.
    Gdiplus::Bitmap* Release() {
        Gdiplus::Bitmap* bitmap = Bitmap;
        Bitmap = nullptr;
        return bitmap;
    }

protected:
    Gdiplus::Bitmap* Bitmap = nullptr;
};

class TGdiPlusBitmapResource : public TGdiPlusBitmap {
public:
    TGdiPlusBitmapResource() = default;
    // Deletes the bitmap, then unlocks and frees the memory block it reads from.
    ~TGdiPlusBitmapResource() override;

    // Replaces what it holds by the image of that resource. False, holding nothing, when the resource is not
    // there, empty, cannot be copied or is not an image GDI+ reads.
    bool Load(LPCWSTR name, LPCWSTR type, HINSTANCE instance);

private:
    void Free();

    HGLOBAL Block = nullptr;
};

// A new bitmap (the caller's) of the library's "PNG" resource, in 32-bit premultiplied ARGB; null when the library
// has no such resource.
Gdiplus::Bitmap* LoadPngResourceBitmap(UINT resourceId);
// The same from any module's "PNG" resource.
Gdiplus::Bitmap* LoadPngResourceBitmap(HINSTANCE instance, UINT resourceId);
