// Bitmaps and DIB sections over cairo image surfaces, DIB transfers, resources and the blit calls.
#include <algorithm>
#include <cstring>

#include "gdi_internal.h"
#include "gdi_objects.h"

namespace Win32Gdi {
namespace {

// Converts DIB rows of any supported depth to 0x00RRGGBB words, top-down. False for unsupported formats.
bool DecodeDib(const BITMAPINFO* bmi, const void* bits, std::vector<uint32_t>& out, int& w, int& h) {
    // w and h are set from the header even when the result is false, so callers must check the
    // result before using them.
    const BITMAPINFOHEADER& hd = bmi->bmiHeader;
    w = hd.biWidth;
    h = std::abs(hd.biHeight);
    // A positive height means that the first row in memory is the bottom one. A negative height
    // means top-down rows.
    bool bottomUp = hd.biHeight > 0;
    int bpp = hd.biBitCount;
    if (w <= 0 || h <= 0 || !bits || (hd.biCompression != BI_RGB && hd.biCompression != BI_BITFIELDS))
        return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;
    // The colour table starts right after the header, whose real length is biSize, so longer
    // header versions work as well.
    const RGBQUAD* palette = (const RGBQUAD*)((const BYTE*)bmi + hd.biSize);
    // Zero in biClrUsed stands for a full table: 2, 16 or 256 entries for 1, 4 or 8 bits, and none
    // for deeper formats.
    int colors = hd.biClrUsed ? (int)hd.biClrUsed : (bpp <= 8 ? 1 << bpp : 0);
    // DIB rows are padded to four bytes. Five pixels of 24 bits are 120 bits: (120 + 31) / 32 * 4
    // gives 16 bytes, for 15 bytes of colour.
    size_t stride = ((size_t)w * bpp + 31) / 32 * 4;
    out.assign((size_t)w * h, 0);
    for (int y = 0; y < h; ++y) {
        const BYTE* row = (const BYTE*)bits + stride * (bottomUp ? h - 1 - y : y);
        for (int x = 0; x < w; ++x) {
            uint32_t v = 0;
            if (bpp <= 8) {
                // Packed pixels run from the high bits down: at 4 bits, pixel 0 is the upper half
                // of the byte and pixel 1 the lower. At 1 bit, pixel 0 is bit 7.
                int idx = bpp == 8   ? row[x]
                          : bpp == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF
                                     : (row[x / 8] >> (7 - x % 8)) & 1;
                // An index beyond the table leaves v at 0, so the pixel is black and nothing past
                // the table is read.
                if (idx < colors)
                    v = (palette[idx].rgbRed << 16) | (palette[idx].rgbGreen << 8) | palette[idx].rgbBlue;
            } else if (bpp == 16) {
                WORD p = (WORD)(row[2 * x] | (row[2 * x + 1] << 8));
                // Five bits for each colour, red highest, spread over 0 to 255: 31 becomes 255 and
                // 16 becomes 131. The top bit is ignored.
                v = (((p >> 10) & 31) * 255 / 31) << 16 | (((p >> 5) & 31) * 255 / 31) << 8 | ((p & 31) * 255 / 31);
            } else if (bpp == 24) {
                // The bytes lie in the order blue, green, red.
                v = (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
            } else {
                // Copies the fourth byte too, so any alpha a 32-bit DIB carries stays in the word.
                std::memcpy(&v, row + 4 * x, 4);
            }
            out[(size_t)y * w + x] = v;
        }
    }
    return true;
}

// px must hold w * h words, top row first, as DecodeDib leaves them. Gives null when no surface
// can be made.
std::shared_ptr<BitmapObject> BitmapFromPixels(const std::vector<uint32_t>& px, int w, int h) {
    auto b = NewBitmapSurface(w, h);
    if (!b)
        return nullptr;
    // cairo needs a flush before its pixels are touched directly and a mark_dirty afterwards.
    // Without them it may work from stale data.
    cairo_surface_flush(b->surface);
    unsigned char* data = cairo_image_surface_get_data(b->surface);
    int stride = cairo_image_surface_get_stride(b->surface);
    // Copied row by row because cairo chooses the stride, which may be wider than w * 4.
    for (int y = 0; y < h; ++y)
        std::memcpy(data + (size_t)y * stride, px.data() + (size_t)y * w, (size_t)w * 4);
    cairo_surface_mark_dirty(b->surface);
    return b;
}

// A cursor over memory that the caller keeps. It must outlive the decoding but is not freed here.
struct PngReader {
    const unsigned char* p;
    size_t left;
};
// cairo calls this repeatedly for the next piece of the PNG. A request is met in full or fails, so
// a cut-off image ends in an error instead of a read past the end.
cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
    auto* r = (PngReader*)closure;
    if (length > r->left)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->p, length);
    r->p += length;
    r->left -= length;
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

// Compares the eight signature bytes that open a PNG. Null or shorter data gives false, so callers
// need not check first.
bool IsPngData(const void* data, size_t size) {
    static const unsigned char pngSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return data && size >= 8 && std::memcmp(data, pngSig, 8) == 0;
}

// The caller owns the surface returned and must destroy it. The reader can live on the stack
// because cairo reads the whole image before it returns.
cairo_surface_t* DecodePngData(const void* data, size_t size) {
    PngReader r{(const unsigned char*)data, size};
    cairo_surface_t* img = cairo_image_surface_create_from_png_stream(ReadPng, &r);
    // cairo reports failure through an error surface, not a null pointer. That surface is released
    // here and callers see null instead.
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        return nullptr;
    }
    return img;
}

// Tells three layouts apart by their first bytes: a PNG, a bitmap file starting with "BM", and
// otherwise a bare DIB, the form bitmap resources have, without a file header. Unusable data gives
// null.
HBITMAP CreateBitmapFromImageBytes(const void* data, size_t size) {
    if (!data || size < 16)
        return nullptr;
    const unsigned char* p = (const unsigned char*)data;
    if (IsPngData(p, size)) {
        cairo_surface_t* img = DecodePngData(p, size);
        if (!img)
            return nullptr;
        HBITMAP h = CreateBitmapFromSurface(img);
        // Drops the reference taken by decoding. The bitmap handle is what the caller keeps.
        cairo_surface_destroy(img);
        return h;
    }
    if (p[0] == 'B' && p[1] == 'M') {
        if (size < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))
            return nullptr;
        BITMAPFILEHEADER fh;
        // Copied out, so that reading its fields does not depend on how the data is aligned.
        std::memcpy(&fh, p, sizeof fh);
        const auto* bmi = (const BITMAPINFO*)(p + sizeof(BITMAPFILEHEADER));
        // In a file, the pixels start where bfOffBits says and not necessarily right after the
        // colour table.
        if (fh.bfOffBits >= size)
            return nullptr;
        std::vector<uint32_t> px;
        int w, h;
        if (!DecodeDib(bmi, p + fh.bfOffBits, px, w, h))
            return nullptr;
        return (HBITMAP)AddObject(BitmapFromPixels(px, w, h));
    }
    const auto* bmi = (const BITMAPINFO*)p;
    // Older headers shorter than BITMAPINFOHEADER are refused, because the fields read below would
    // not be where they are expected.
    if (bmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || bmi->bmiHeader.biSize > size)
        return nullptr;
    int bpp = bmi->bmiHeader.biBitCount;
    int colors = bmi->bmiHeader.biClrUsed ? (int)bmi->bmiHeader.biClrUsed : (bpp <= 8 ? 1 << bpp : 0);
    // A bare DIB does not state where its pixels start, so it is worked out: header, colour table,
    // then 12 bytes for three colour masks with BI_BITFIELDS. A 40-byte header with 8-bit pixels
    // and a full table gives 40 + 1024 = 1064.
    size_t offset =
        bmi->bmiHeader.biSize + (size_t)colors * 4 + (bmi->bmiHeader.biCompression == BI_BITFIELDS ? 12 : 0);
    size_t stride = ((size_t)bmi->bmiHeader.biWidth * bpp + 31) / 32 * 4;
    // DecodeDib is not told the size of the data, so the length is checked here. Ten by ten pixels
    // at 8 bits have a stride of 12 and need 1064 + 120 = 1184 bytes.
    if (offset + stride * (size_t)std::abs(bmi->bmiHeader.biHeight) > size)
        return nullptr;
    std::vector<uint32_t> px;
    int w, h;
    if (!DecodeDib(bmi, p + offset, px, w, h))
        return nullptr;
    return (HBITMAP)AddObject(BitmapFromPixels(px, w, h));
}

// An ordinary bitmap resource wins over one of the type "PNG" with the same name. Either kind goes
// to CreateBitmapFromImageBytes, which looks at the data and not at the resource type.
HBITMAP LoadBitmapResource(HINSTANCE instance, LPCWSTR name) {
    HRSRC res = FindResourceW(instance, name, RT_BITMAP);
    if (!res)
        res = FindResourceW(instance, name, L"PNG");
    if (!res)
        return nullptr;
    HGLOBAL g = LoadResource(instance, res);
    const void* data = g ? LockResource(g) : nullptr;
    if (!data)
        return nullptr;
    return CreateBitmapFromImageBytes(data, SizeofResource(instance, res));
}

} // namespace Win32Gdi

using namespace Win32Gdi;

HBITMAP LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName) { return LoadBitmapResource(hInstance, lpBitmapName); }

// The pixels are kept as 32-bit words whatever the depth, and bitsPixel merely records what was
// asked for. A width or height of zero becomes 1. Initial bits are used at 1 and 32 bits; at other
// depths the bitmap starts black.
HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
    if (nWidth < 0 || nHeight < 0 || nPlanes != 1 || nBitCount > 32)
        return nullptr;
    auto b = NewBitmapSurface(std::max(nWidth, 1), std::max(nHeight, 1));
    if (!b)
        return nullptr;
    b->bitsPixel = (int)nBitCount;
    if (lpBits && nBitCount == 1) {
        // Rows of bits padded to 16-bit words; 1 is white, 0 black.
        cairo_surface_flush(b->surface);
        unsigned char* data = cairo_image_surface_get_data(b->surface);
        int stride = cairo_image_surface_get_stride(b->surface);
        // These rows are padded to two bytes, unlike the four of a DIB: ten pixels take (10 + 15)
        // / 16 * 2 = 2 bytes here and 4 in a DIB.
        size_t rowBytes = ((size_t)nWidth + 15) / 16 * 2;
        for (int y = 0; y < nHeight; ++y) {
            const BYTE* row = (const BYTE*)lpBits + rowBytes * y;
            auto* out = (uint32_t*)(data + (size_t)y * stride);
            for (int x = 0; x < nWidth; ++x)
                out[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 0x00FFFFFFu : 0;
        }
        cairo_surface_mark_dirty(b->surface);
    } else if (lpBits && nBitCount == 32) {
        cairo_surface_flush(b->surface);
        unsigned char* data = cairo_image_surface_get_data(b->surface);
        int stride = cairo_image_surface_get_stride(b->surface);
        // Source rows of 32-bit pixels follow each other without padding, while the surface has a
        // stride of its own.
        for (int y = 0; y < nHeight; ++y)
            std::memcpy(data + (size_t)y * stride, (const BYTE*)lpBits + (size_t)y * nWidth * 4, (size_t)nWidth * 4);
        cairo_surface_mark_dirty(b->surface);
    } else {
        cairo_t* cr = cairo_create(b->surface);
        cairo_set_source_rgb(cr, nBitCount == 1 ? 0 : 0, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    return (HBITMAP)AddObject(b);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    DC_OR(nullptr);
    if (cx < 0 || cy < 0)
        return nullptr;
    // A memory DC makes bitmaps like the one it holds: monochrome while it holds its default 1x1 bitmap (as a new
    // memory DC does). A size of zero gives a 1x1 monochrome bitmap.
    bool mono = cx == 0 || cy == 0 || (dc->kind == DcKind::Memory && dc->s.bitmap && dc->s.bitmap->bitsPixel == 1);
    auto b = NewBitmapSurface(cx && cy ? cx : 1, cx && cy ? cy : 1);
    if (!b)
        return nullptr;
    // The surface is made the same way for both kinds. This mark alone makes the bitmap
    // monochrome.
    if (mono)
        b->bitsPixel = 1;
    return (HBITMAP)AddObject(b);
}

// A top-down section gives the caller the surface's own pixels. cairo has no bottom-up rows, so a
// bottom-up section gets a second buffer, dibMemory, which has to be brought into step with the
// surface: SetDIBits calls PullFromCaller before it works and PushToCaller after.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection, DWORD) {
    if (ppvBits)
        *ppvBits = nullptr;
    // Sections over a file mapping and those with palette indices are refused. *ppvBits is cleared
    // first, so a refused caller does not keep an old pointer.
    if (!pbmi || hSection || usage != DIB_RGB_COLORS)
        return nullptr;
    const BITMAPINFOHEADER& h = pbmi->bmiHeader;
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biBitCount != 32 ||
        (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS))
        return nullptr; // only the 32-bit sections the module makes
    int w = h.biWidth, ht = std::abs(h.biHeight);
    auto b = NewBitmapSurface(w, ht);
    if (!b)
        return nullptr;
    b->dib = true;
    b->header = h;
    // Filled in here because callers may leave it at zero. Ten by ten pixels give 400 bytes.
    b->header.biSizeImage = (DWORD)(w * 4 * ht);
    cairo_surface_flush(b->surface);
    std::memset(cairo_image_surface_get_data(b->surface), 0, (size_t)cairo_image_surface_get_stride(b->surface) * ht);
    cairo_surface_mark_dirty(b->surface);
    if (h.biHeight > 0) {
        b->bottomUp = true;
        b->dibMemory.assign((size_t)w * ht * 4, 0);
    }
    // The pointer leads into memory that the bitmap owns, so it is good just as long as the bitmap
    // lives, and dibMemory must not be resized once it has been handed out.
    if (ppvBits)
        *ppvBits = b->bottomUp ? (void*)b->dibMemory.data() : (void*)cairo_image_surface_get_data(b->surface);
    return (HBITMAP)AddObject(b);
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits, const BITMAPINFO* pbmi,
                       UINT) {
    if (!pbmih)
        return nullptr;
    HBITMAP h = CreateCompatibleBitmap(hdc ? hdc : nullptr, pbmih->biWidth, std::abs(pbmih->biHeight));
    // Without a DC there may be nothing to be compatible with, so a plain 32-bit bitmap takes its
    // place.
    if (!h && !hdc)
        h = CreateBitmap(pbmih->biWidth, std::abs(pbmih->biHeight), 1, 32, nullptr);
    // The pixels are copied just when CBM_INIT is set and both the bits and their description are
    // given. Otherwise the new bitmap keeps its starting content.
    if (h && (flInit & CBM_INIT) && pjBits && pbmi)
        SetDIBits(hdc, h, 0, (UINT)std::abs(pbmih->biHeight), pjBits, pbmi, DIB_RGB_COLORS);
    return h;
}

// Gives the number of rows copied, or 0 on failure. DecodeDib reads as many rows as the header's
// height states before start and cLines choose among them, so lpBits must hold them all.
int SetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi, UINT) {
    auto b = Find<BitmapObject>(hbm, OBJ_BITMAP);
    if (!b || !lpBits || !lpbmi)
        return 0;
    std::vector<uint32_t> px;
    int w, h;
    if (!DecodeDib(lpbmi, lpBits, px, w, h))
        return 0;
    // Fetches what the caller wrote into a section's memory first, so that rows not replaced below
    // are kept when PushToCaller runs at the end.
    b->PullFromCaller();
    cairo_surface_flush(b->surface);
    unsigned char* data = cairo_image_surface_get_data(b->surface);
    int stride = cairo_image_surface_get_stride(b->surface);
    int done = 0;
    for (int y = 0; y < h && y < b->height; ++y) {
        int dibRow = lpbmi->bmiHeader.biHeight > 0 ? h - 1 - y : y; // scan line number counted from the bottom
        if (lpbmi->bmiHeader.biHeight > 0 && ((UINT)dibRow < start || (UINT)dibRow >= start + cLines))
            continue;
        // Copies the narrower of the two widths, so neither the decoded row nor the surface row is
        // overrun.
        std::memcpy(data + (size_t)y * stride, px.data() + (size_t)y * w, (size_t)std::min(w, b->width) * 4);
        ++done;
    }
    cairo_surface_mark_dirty(b->surface);
    // Snapping comes before pushing, so the caller's memory receives the final pixels.
    b->SnapToMonochrome();
    b->PushToCaller();
    return done;
}

// Without a buffer this describes the bitmap, and with one it copies rows out as 24 or 32 bits.
// Zero means failure or that no row was in range.
int GetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT) {
    auto b = Find<BitmapObject>(hbm, OBJ_BITMAP);
    if (!b || !lpbmi)
        return 0;
    BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    // The header is filled in just when biBitCount is 0, the way a caller asks for a description.
    // Otherwise it stays untouched and the height alone is given.
    if (!lpvBits) {
        // Describe the bitmap.
        if (h.biBitCount == 0) {
            h.biWidth = b->width;
            h.biHeight = b->height;
            h.biPlanes = 1;
            h.biBitCount = 32;
            h.biCompression = BI_RGB;
            h.biSizeImage = (DWORD)(b->width * b->height * 4);
        }
        return b->height;
    }
    if (h.biBitCount != 32 && h.biBitCount != 24)
        return 0;
    b->PullFromCaller();
    cairo_surface_flush(b->surface);
    const unsigned char* data = cairo_image_surface_get_data(b->surface);
    int stride = cairo_image_surface_get_stride(b->surface);
    // Clipped to the bitmap. If more width is requested, the rest of each output row is left as
    // the caller had it.
    int w = std::min<int>(h.biWidth, b->width);
    bool bottomUp = h.biHeight > 0;
    // The row length follows the requested width, not the clipped one, because the caller laid out
    // the buffer from its own header.
    size_t outStride = ((size_t)h.biWidth * h.biBitCount + 31) / 32 * 4;
    int done = 0;
    for (UINT i = 0; i < cLines; ++i) {
        int scan = (int)(start + i); // counted from the bottom for bottom-up requests
        int y = bottomUp ? b->height - 1 - scan : scan;
        // Stops at the first scan line outside the bitmap: with a height of 10, start 8 and cLines
        // 5, two rows are copied and 2 is returned.
        if (y < 0 || y >= b->height)
            break;
        const uint32_t* src = (const uint32_t*)(data + (size_t)y * stride);
        BYTE* dst = (BYTE*)lpvBits + outStride * i;
        for (int x = 0; x < w; ++x) {
            if (h.biBitCount == 32) {
                // A DIB section keeps its fourth byte, where a caller may hold alpha.
                uint32_t v = src[x];
                if (!b->dib)
                    v &= 0x00FFFFFF; // GDI drawing leaves the fourth byte clear
                std::memcpy(dst + 4 * x, &v, 4);
            } else {
                dst[3 * x] = src[x] & 0xFF;
                dst[3 * x + 1] = (src[x] >> 8) & 0xFF;
                dst[3 * x + 2] = (src[x] >> 16) & 0xFF;
            }
        }
        ++done;
    }
    return done;
}

// Puts the decoded pixels into a temporary bitmap in a memory DC and lets StretchBlt do the
// drawing, so scaling, mirroring and raster operations behave the same in both calls.
int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                  int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT, DWORD rop) {
    DC_OR(0);
    std::vector<uint32_t> px;
    int w, h;
    if (!lpbmi || !DecodeDib(lpbmi, lpBits, px, w, h))
        return 0;
    auto tmp = BitmapFromPixels(px, w, h);
    if (!tmp)
        return 0;
    HBITMAP hb = (HBITMAP)AddObject(tmp);
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, hb);
    // Source coordinates of a bottom-up DIB count from its bottom row.
    int sy = lpbmi->bmiHeader.biHeight > 0 ? h - ySrc - SrcHeight : ySrc;
    // For a bottom-up DIB of height 100, ySrc 10 and SrcHeight 20 give sy = 100 - 10 - 20 = 70:
    // the rows 10 to 29 from the bottom are the rows 70 to 89 from the top.
    BOOL ok = StretchBlt(hdc, xDest, yDest, DestWidth, DestHeight, mem, xSrc, sy, SrcWidth, SrcHeight, rop);
    // The old bitmap is selected back first, since GDI objects should not be deleted while a DC
    // holds them.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(hb);
    // Success is told by a count of scan lines, not by TRUE.
    return ok ? SrcHeight : 0;
}

// The dimension is a note stored with the bitmap. It changes neither the pixels nor width and
// height.
BOOL SetBitmapDimensionEx(HBITMAP hbm, int w, int h, LPSIZE lpsz) {
    auto b = Find<BitmapObject>(hbm, OBJ_BITMAP);
    if (!b)
        return FALSE;
    // The previous value must be handed out before the next statement overwrites it.
    if (lpsz)
        *lpsz = b->dimension;
    b->dimension = SIZE{w, h};
    return TRUE;
}

BOOL GetBitmapDimensionEx(HBITMAP hbit, LPSIZE lpsize) {
    auto b = Find<BitmapObject>(hbit, OBJ_BITMAP);
    if (!b || !lpsize)
        return FALSE;
    *lpsize = b->dimension;
    return TRUE;
}

namespace {
// Converts both corners instead of the size, so a mapping that scales or flips an axis is taken
// into account.
RECT DeviceBox(const DcObject& dc, int x, int y, int w, int h) {
    POINT a = ToDevice(dc, x, y), b = ToDevice(dc, x + w, y + h);
    return RECT{a.x, a.y, b.x, b.y}; // not normalised: a negative extent mirrors
}
// A negative extent covers the pixels from its start back: x + w < px <= x.
RECT MirroredBox(RECT r) {
    // With x = 100 and w = -10 the box is 100 to 90. Shifted by one it is 101 to 91, which covers
    // the pixels 91 to 100, the starting pixel included.
    if (r.right < r.left)
        ++r.left, ++r.right;
    if (r.bottom < r.top)
        ++r.top, ++r.bottom;
    return r;
}
} // namespace

// The source may be missing, as for operations that just fill. It then gets an empty rectangle,
// and Painter::Blt is handed a null source.
BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop) {
    auto dst = FindDc(hdcDest);
    if (!dst)
        return FALSE;
    auto src = FindDc(hdcSrc);
    Log(*dst, "StretchBlt", {xDest, yDest, wDest, hDest, xSrc, ySrc, wSrc, hSrc, (long)rop});
    RECT d = MirroredBox(DeviceBox(*dst, xDest, yDest, wDest, hDest));
    RECT s = src ? MirroredBox(DeviceBox(*src, xSrc, ySrc, wSrc, hSrc)) : RECT{0, 0, 0, 0};
    // A mirrored source is put in order and the mirroring is moved to the destination. Source 20
    // to 10 onto 0 to 10 becomes source 10 to 20 onto 10 to 0. If both were mirrored, the two
    // cancel out.
    if (s.right < s.left) {
        std::swap(s.left, s.right);
        std::swap(d.left, d.right);
    }
    if (s.bottom < s.top) {
        std::swap(s.top, s.bottom);
        std::swap(d.top, d.bottom);
    }
    return Painter::Blt(*dst, d, src.get(), s, rop) ? TRUE : FALSE;
}

// Does not scale: the destination size is worked out in device pixels and reused for the source,
// whatever mapping the source DC has.
BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    DC_OR(FALSE);
    auto src = FindDc(hdcSrc);
    Log(*dc, "BitBlt", {x, y, cx, cy, x1, y1, (long)rop});
    RECT d = DeviceBox(*dc, x, y, cx, cy);
    // BitBlt keeps the size in device pixels: the source rectangle is as large as the destination one.
    RECT s{0, 0, 0, 0};
    if (src) {
        POINT o = ToDevice(*src, x1, y1);
        s = RECT{o.x, o.y, o.x + (d.right - d.left), o.y + (d.bottom - d.top)};
        // Only the part of the source inside a memory DC's bitmap is copied: the destination beyond it stays as it
        // was.
        const bool usesSource = (((rop >> 2) ^ rop) & 0x00330000) != 0;
        // The test above compares the operation's results for a source bit of 1 and of 0. SRCCOPY
        // (0xCC) gives 0x33, so the source matters; PATCOPY (0xF0) gives 0, so the destination is
        // not cut. Mirrored destinations are not cut either.
        if (usesSource && src->kind == DcKind::Memory && src->s.bitmap && d.left <= d.right && d.top <= d.bottom) {
            const int w = src->s.bitmap->width, h = src->s.bitmap->height;
            const LONG cutLeft = std::max<LONG>(0, -s.left), cutTop = std::max<LONG>(0, -s.top);
            const LONG cutRight = std::max<LONG>(0, s.right - w), cutBottom = std::max<LONG>(0, s.bottom - h);
            // Both rectangles lose the same margins, which keeps the pixels lined up. With a
            // bitmap 20 wide, x1 = -5 and cx = 30, the source -5 to 25 becomes 0 to 20 and the
            // destination loses 5 pixels at each side.
            s = RECT{s.left + cutLeft, s.top + cutTop, s.right - cutRight, s.bottom - cutBottom};
            d = RECT{d.left + cutLeft, d.top + cutTop, d.right - cutRight, d.bottom - cutBottom};
            // The source lies wholly outside its bitmap. Nothing is drawn, and that counts as
            // success.
            if (s.left >= s.right || s.top >= s.bottom)
                return TRUE;
        }
    }
    return Painter::Blt(*dc, d, src.get(), s, rop) ? TRUE : FALSE;
}

BOOL TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc, int xoriginSrc,
                    int yoriginSrc, int wSrc, int hSrc, UINT crTransparent) {
    auto dst = FindDc(hdcDest);
    auto src = FindDc(hdcSrc);
    // A source is required here, unlike in StretchBlt, and zero or negative extents are refused,
    // so there is no mirroring to handle.
    if (!dst || !src || wDest <= 0 || hDest <= 0 || wSrc <= 0 || hSrc <= 0)
        return FALSE;
    Log(*dst, "TransparentBlt",
        {xoriginDest, yoriginDest, wDest, hDest, xoriginSrc, yoriginSrc, wSrc, hSrc, (long)crTransparent});
    RECT d = ToDeviceRect(*dst, RECT{xoriginDest, yoriginDest, xoriginDest + wDest, yoriginDest + hDest});
    RECT s = ToDeviceRect(*src, RECT{xoriginSrc, yoriginSrc, xoriginSrc + wSrc, yoriginSrc + hSrc});
    // The mask drops the top byte of the colour, leaving its red, green and blue to be matched.
    return Painter::Transparent(*dst, d, *src, s, crTransparent & 0x00FFFFFF) ? TRUE : FALSE;
}

BOOL AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc, int xoriginSrc,
                int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn) {
    auto dst = FindDc(hdcDest);
    auto src = FindDc(hdcSrc);
    // Zero extents pass, unlike in TransparentBlt. Negative ones are refused.
    if (!dst || !src || wDest < 0 || hDest < 0 || wSrc < 0 || hSrc < 0)
        return FALSE;
    Log(*dst, "AlphaBlend",
        {xoriginDest, yoriginDest, wDest, hDest, xoriginSrc, yoriginSrc, wSrc, hSrc, ftn.SourceConstantAlpha,
         ftn.AlphaFormat});
    RECT d = ToDeviceRect(*dst, RECT{xoriginDest, yoriginDest, xoriginDest + wDest, yoriginDest + hDest});
    RECT s = ToDeviceRect(*src, RECT{xoriginSrc, yoriginSrc, xoriginSrc + wSrc, yoriginSrc + hSrc});
    // The blend function goes on unchanged, so its constant alpha and its alpha format are
    // interpreted in Painter::Alpha, not here.
    return Painter::Alpha(*dst, d, *src, s, ftn) ? TRUE : FALSE;
}
