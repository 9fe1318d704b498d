// comctl32 image lists: images of one size, each with its mask kept as the image's alpha, drawn through gdi32.
#include <algorithm>
#include <cstring>

#include "gdi_internal.h"
#include "user_internal.h"

// What an HIMAGELIST points to. It owns its surfaces: AddImages creates them, and ImageList_Remove
// or the destructor releases them.
struct _IMAGELIST {
    int cx = 16, cy = 16;
    UINT flags = 0;
    // CLR_NONE means no background fill, so a masked list is then drawn with its transparent
    // pixels left open.
    COLORREF bk = CLR_NONE;
    std::vector<cairo_surface_t*> images; // ARGB32, transparent where masked
    ~_IMAGELIST() {
        for (auto* s : images)
            cairo_surface_destroy(s);
    }
};

namespace {

// Every live list is registered here. The vector is never deleted, so it still exists during
// static destruction.
std::vector<_IMAGELIST*>& Lists() {
    static auto* v = new std::vector<_IMAGELIST*>;
    return *v;
}

// Compares the handle by address without reading through it, so a value that is not in the
// registry is never dereferenced.
bool Valid(HIMAGELIST l) { return l && std::find(Lists().begin(), Lists().end(), l) != Lists().end(); }

// Assumes 4 bytes per pixel and coordinates inside the surface. Rows are stepped by the stride,
// and the surface must have been flushed first.
uint32_t Pixel(cairo_surface_t* s, int x, int y) {
    const unsigned char* d = cairo_image_surface_get_data(s);
    return *(const uint32_t*)(d + y * cairo_image_surface_get_stride(s) + x * 4);
}

uint32_t& PixelRef(cairo_surface_t* s, int x, int y) {
    unsigned char* d = cairo_image_surface_get_data(s);
    return *(uint32_t*)(d + y * cairo_image_surface_get_stride(s) + x * 4);
}

// Cuts a bitmap into images of the list's width; `transparent` tells which source pixels are masked.
int AddImages(HIMAGELIST l, HBITMAP image, const std::function<bool(int, int, uint32_t)>& transparent) {
    cairo_surface_t* src = Win32Gdi::GetBitmapSurface(image);
    if (!src)
        return -1;
    cairo_surface_flush(src);
    int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    bool alphaSource = cairo_image_surface_get_format(src) == CAIRO_FORMAT_ARGB32;
    // Whole widths only: a 40-pixel strip with cx = 16 gives 2 images and drops the last 8
    // columns. A bitmap narrower than cx still gives one.
    int count = std::max(1, w / l->cx);
    int first = (int)l->images.size();
    for (int n = 0; n < count; ++n) {
        cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, l->cx, l->cy);
        cairo_surface_flush(img);
        for (int y = 0; y < l->cy; ++y)
            for (int x = 0; x < l->cx; ++x) {
                // Image n starts at source column n * cx, so pixel 3 of image 2 at width 16 comes
                // from column 35.
                int sx = n * l->cx + x;
                uint32_t p = (sx < w && y < h) ? Pixel(src, sx, y) : 0;
                // A source without an alpha format has no usable top byte, so its pixels are made
                // opaque before masking.
                if (!alphaSource)
                    p |= 0xFF000000u;
                // The predicate runs only for lists with ILC_MASK and only inside the source; it
                // gets the colour without alpha. A masked pixel becomes 0, that is, fully
                // transparent.
                if ((l->flags & ILC_MASK) && sx < w && y < h && transparent(sx, y, p & 0x00FFFFFF))
                    p = 0;
                PixelRef(img, x, y) = p;
            }
        // Tells cairo the pixels were changed behind its back, which it requires after direct
        // writes.
        cairo_surface_mark_dirty(img);
        l->images.push_back(img);
    }
    // Index of the first new image; the others follow it in order.
    return first;
}

HBITMAP ToDib(HDC ref, cairo_surface_t* img, COLORREF bk, bool mask) {
    int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // A negative height makes the DIB top-down, so row y of the surface is row y of the bits.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(ref, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits)
        return dib;
    cairo_surface_flush(img);
    auto* out = (uint32_t*)bits;
    // COLORREF keeps red in the low byte while the pixel wants it above green and blue: RGB(255,
    // 128, 0) becomes 0xFFFF8000.
    uint32_t bkPixel =
        bk == CLR_NONE ? 0 : (0xFF000000u | (GetRValue(bk) << 16) | (GetGValue(bk) << 8) | GetBValue(bk));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t p = Pixel(img, x, y);
            // The mask picture is black where the image has any alpha and white where it is fully
            // transparent. Otherwise the background replaces only pixels with alpha 0; partly
            // transparent ones are not blended with it.
            if (mask)
                p = (p >> 24) ? 0xFF000000u : 0xFFFFFFFFu;
            else if (bk != CLR_NONE && (p >> 24) == 0)
                p = bkPixel;
            // Rows of 32-bit pixels need no padding, so w is also the row length of the DIB.
            out[y * w + x] = p;
        }
    return dib;
}

} // namespace

void InitCommonControls(void) { Win32User::EnsureSystemClasses(); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) {
    if (!icc || icc->dwSize != sizeof(INITCOMMONCONTROLSEX))
        return FALSE;
    Win32User::EnsureSystemClasses();
    return TRUE;
}

// The initial and growth counts are ignored, as the image vector grows by itself.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
    if (cx <= 0 || cy <= 0)
        return nullptr;
    auto* l = new _IMAGELIST;
    l->cx = cx;
    l->cy = cy;
    l->flags = flags;
    Lists().push_back(l);
    return l;
}

BOOL ImageList_Destroy(HIMAGELIST l) {
    if (!Valid(l))
        return FALSE;
    // Unregistered before it is deleted, so the registry does not keep a dangling pointer.
    Lists().erase(std::find(Lists().begin(), Lists().end(), l));
    delete l;
    return TRUE;
}

int ImageList_Add(HIMAGELIST l, HBITMAP image, HBITMAP mask) {
    if (!Valid(l) || !image)
        return -1;
    cairo_surface_t* m = mask ? Win32Gdi::GetBitmapSurface(mask) : nullptr;
    if (m)
        cairo_surface_flush(m);
    // Without a mask surface, or outside it, a pixel counts as opaque.
    return AddImages(l, image, [&](int x, int y, uint32_t) {
        // White in the mask is transparent.
        if (!m || x >= cairo_image_surface_get_width(m) || y >= cairo_image_surface_get_height(m))
            return false;
        return (Pixel(m, x, y) & 0x00FFFFFF) == 0x00FFFFFF;
    });
}

int ImageList_AddMasked(HIMAGELIST l, HBITMAP image, COLORREF maskColor) {
    if (!Valid(l) || !image)
        return -1;
    // Reordered to the surface's red-green-blue layout so it can be compared directly: COLORREF
    // 0x000080FF becomes 0xFF8000.
    uint32_t key = (GetRValue(maskColor) << 16) | (GetGValue(maskColor) << 8) | GetBValue(maskColor);
    int first = AddImages(l, image, [&](int, int, uint32_t p) { return p == key; });
    if (first < 0)
        return -1;
    // As on Windows, the masked pixels of the source bitmap become black.
    if (cairo_surface_t* src = Win32Gdi::GetBitmapSurface(image)) {
        // This has to follow AddImages, which still needs the key colour in the source to find the
        // masked pixels. The alpha byte is kept.
        cairo_surface_flush(src);
        int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((Pixel(src, x, y) & 0x00FFFFFF) == key)
                    PixelRef(src, x, y) &= 0xFF000000u;
        cairo_surface_mark_dirty(src);
    }
    return first;
}

BOOL ImageList_Remove(HIMAGELIST l, int index) {
    if (!Valid(l))
        return FALSE;
    // -1 empties the list but keeps the list itself usable.
    if (index == -1) {
        for (auto* s : l->images)
            cairo_surface_destroy(s);
        l->images.clear();
        return TRUE;
    }
    if (index < 0 || index >= (int)l->images.size())
        return FALSE;
    // The surface is released before its pointer is erased, or it would leak. Images behind it
    // move down by one index.
    cairo_surface_destroy(l->images[index]);
    l->images.erase(l->images.begin() + index);
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST l) { return Valid(l) ? (int)l->images.size() : 0; }

BOOL ImageList_GetIconSize(HIMAGELIST l, int* cx, int* cy) {
    if (!Valid(l) || !cx || !cy)
        return FALSE;
    *cx = l->cx;
    *cy = l->cy;
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST l, COLORREF bk) {
    if (!Valid(l))
        return CLR_NONE;
    COLORREF old = l->bk;
    l->bk = bk;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST l) { return Valid(l) ? l->bk : CLR_NONE; }

BOOL ImageList_DrawEx(HIMAGELIST l, int index, HDC dst, int x, int y, int dx, int dy, COLORREF bk, COLORREF,
                      UINT style) {
    if (!Valid(l) || !dst || index < 0 || index >= (int)l->images.size())
        return FALSE;
    // Zero or negative sizes mean the full image size.
    if (dx <= 0)
        dx = l->cx;
    if (dy <= 0)
        dy = l->cy;
    if (bk == CLR_DEFAULT)
        bk = l->bk;
    bool mask = (style & ILD_MASK) != 0;
    // For a masked list ILD_TRANSPARENT overrides any background. A list without a mask keeps it,
    // but is copied opaquely below in either case.
    if ((style & ILD_TRANSPARENT) || !(l->flags & ILC_MASK))
        bk = (l->flags & ILC_MASK) ? CLR_NONE : bk;
    HBITMAP dib = ToDib(dst, l->images[index], mask ? CLR_NONE : bk, mask);
    if (!dib)
        return FALSE;
    // The DIB is drawn through a memory DC, because GDI blits from one DC to another.
    HDC mem = CreateCompatibleDC(dst);
    HGDIOBJ old = SelectObject(mem, dib);
    BOOL ok;
    // A plain copy serves the mask picture, a filled background and unmasked lists; only a masked
    // image without a background needs blending by alpha. The size is capped at the image's, so a
    // larger dx or dy does not stretch it.
    if (mask || bk != CLR_NONE || !(l->flags & ILC_MASK))
        ok = BitBlt(dst, x, y, std::min(dx, l->cx), std::min(dy, l->cy), mem, 0, 0, SRCCOPY);
    else {
        BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ok = AlphaBlend(dst, x, y, std::min(dx, l->cx), std::min(dy, l->cy), mem, 0, 0, std::min(dx, l->cx),
                        std::min(dy, l->cy), bf);
    }
    // Order matters: GDI does not delete a bitmap that is still selected into a DC.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(dib);
    return ok;
}

BOOL ImageList_Draw(HIMAGELIST l, int index, HDC dst, int x, int y, UINT style) {
    // Zero sizes select the full image, and CLR_DEFAULT selects the list's own background colour.
    return ImageList_DrawEx(l, index, dst, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}
