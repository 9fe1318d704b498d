// GDI+ start-up, images and bitmaps (premultiplied ARGB cairo surfaces), image attributes and solid brushes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gdi_internal.h"
#include "gdiplus.h"
#include "gdiplus_internal.h"

namespace Gdiplus {

namespace {
// Counts start-ups, builds images from memory, streams, GDI bitmaps and resources, and keeps the
// colour adjustments that drawing applies to each pixel. Once its arguments pass, a Bitmap
// constructor makes or decodes a cairo surface and gives it to Adopt, which stores it or records
// why there is none. From then on a null surface marks a failed image. Pixels are held
// premultiplied, so colours going in and out pass through the pixel helpers at the end. Start-up
// has to come before construction, because an image built earlier stays empty.
int& StartCount() {
    static int n = 0;
    return n;
}

// cairo reports failure through an error surface, not through null. Turning that into null gives
// callers a single test; the error surface still has to be destroyed. A surface returned belongs
// to the caller.
cairo_surface_t* NewSurface(int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

// An opaque copy of a GDI bitmap.
cairo_surface_t* FromGdiBitmap(HBITMAP hbm) {
    // src is only borrowed from the GDI bitmap, so it is not destroyed here, while the copy
    // returned belongs to the caller.
    cairo_surface_t* src = Win32Gdi::GetBitmapSurface(hbm);
    if (!src)
        return nullptr;
    int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    cairo_surface_t* s = NewSurface(w, h);
    if (!s)
        return nullptr;
    cairo_t* cr = cairo_create(s);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return s;
}

// Decodes PNG (keeping alpha) or BMP/packed-DIB bytes.
cairo_surface_t* Decode(const std::vector<unsigned char>& bytes, PixelFormat& format) {
    if (Win32Gdi::IsPngData(bytes.data(), bytes.size())) {
        cairo_surface_t* s = Win32Gdi::DecodePngData(bytes.data(), bytes.size());
        if (!s)
            return nullptr;
        // A PNG may decode to another cairo format, but pixel access in these files reads 32-bit
        // ARGB, so such a surface is repainted into an ARGB one and the first is released.
        if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
            int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
            cairo_surface_t* c = NewSurface(w, h);
            cairo_t* cr = cairo_create(c);
            cairo_set_source_surface(cr, s, 0, 0);
            cairo_paint(cr);
            cairo_destroy(cr);
            cairo_surface_destroy(s);
            s = c;
        }
        format = PixelFormat32bppARGB;
        return s;
    }
    HBITMAP hbm = Win32Gdi::CreateBitmapFromImageBytes(bytes.data(), bytes.size());
    if (!hbm)
        return nullptr;
    cairo_surface_t* s = FromGdiBitmap(hbm);
    // FromGdiBitmap has made its own copy, so the temporary bitmap can go, whether or not the copy
    // succeeded.
    DeleteObject(hbm);
    // This is only what GetPixelFormat will answer; the surface itself is ARGB32 in both branches.
    format = PixelFormat32bppRGB;
    return s;
}

} // namespace

bool IsStarted() { return StartCount() > 0; }

// Start-ups are counted, so each successful one needs its own shutdown before IsStarted turns
// false. The arguments are checked before anything is written, so a failed call leaves token,
// output and count as they were.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
    if (!token || !input)
        return InvalidParameter;
    if (input->GdiplusVersion != 1)
        return UnsupportedGdiplusVersion;
    if (input->SuppressBackgroundThread && !output)
        return InvalidParameter;
    if (output)
        *output = GdiplusStartupOutput{nullptr, nullptr};
    // Tokens start above zero because GdiplusShutdown ignores a token of 0.
    static ULONG_PTR next = 0x1000;
    *token = next++;
    ++StartCount();
    return Ok;
}

void GdiplusShutdown(ULONG_PTR token) {
    // The count does not fall below zero, so a surplus shutdown cannot cancel a later start-up:
    // start, stop, stop, start leaves it at 1.
    if (token && StartCount() > 0)
        --StartCount();
}

// ---- Image and Bitmap -----------------------------------------------------------------------------------------

Image::Image() : data_(new Data), lastStatus_(Ok) {}

Image::~Image() {
    // The image owns its surface, which is null when creation failed. data_ itself exists even
    // then, so the methods can read data_->surface without testing data_.
    if (data_->surface)
        cairo_surface_destroy(data_->surface);
    delete data_;
}

// An image whose creation failed answers 0 and keeps InvalidParameter as its last status, as GDI+ does.
UINT Image::GetWidth() {
    if (!data_->surface) {
        lastStatus_ = InvalidParameter;
        return 0;
    }
    return (UINT)cairo_image_surface_get_width(data_->surface);
}
UINT Image::GetHeight() {
    if (!data_->surface) {
        lastStatus_ = InvalidParameter;
        return 0;
    }
    return (UINT)cairo_image_surface_get_height(data_->surface);
}
PixelFormat Image::GetPixelFormat() {
    if (!data_->surface) {
        lastStatus_ = InvalidParameter;
        return 0; // PixelFormatUndefined
    }
    // The format recorded at creation, not the layout in memory: a 24-bit bitmap also sits in a
    // 32-bit surface.
    return data_->format;
}

Status Image::GetLastStatus() const {
    // Reading clears the status, so a caller that needs it twice has to keep it.
    Status s = lastStatus_;
    lastStatus_ = Ok;
    return s;
}

namespace {
// Takes over s in every case, either storing it in d or destroying it when GDI+ is not started.
// The start-up test must come first: constructors pass null before start-up, and that should be
// reported as GdiplusNotInitialized rather than as the given failure. On success status is left
// alone.
void Adopt(Image::Data* d, Status& status, cairo_surface_t* s, PixelFormat f, Status failure) {
    if (!IsStarted()) {
        if (s)
            cairo_surface_destroy(s);
        status = GdiplusNotInitialized;
        return;
    }
    if (!s) {
        status = failure;
        return;
    }
    d->surface = s;
    d->format = f;
}
} // namespace

Bitmap::Bitmap(INT width, INT height, PixelFormat format) {
    if (width <= 0 || height <= 0) {
        lastStatus_ = InvalidParameter;
        return;
    }
    // Once started, null can only mean that the surface could not be made, hence OutOfMemory.
    Adopt(data_, lastStatus_, IsStarted() ? NewSurface(width, height) : nullptr, format, OutOfMemory);
    // A new ARGB32 surface is all zero, which means transparent, and formats with alpha keep it
    // that way.
    if (data_->surface && format != PixelFormat32bppARGB && format != PixelFormat32bppPARGB) {
        // Formats without alpha start opaque black.
        cairo_t* cr = cairo_create(data_->surface);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
}

// Copies the caller's pixels into a surface of its own, so scan0 need only stay valid during the
// constructor.
Bitmap::Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0) {
    if (width <= 0 || height <= 0 || !scan0 ||
        (format != PixelFormat32bppARGB && format != PixelFormat32bppPARGB && format != PixelFormat32bppRGB &&
         format != PixelFormat24bppRGB)) {
        lastStatus_ = InvalidParameter;
        return;
    }
    cairo_surface_t* s = IsStarted() ? NewSurface(width, height) : nullptr;
    if (s) {
        cairo_surface_flush(s);
        unsigned char* data = cairo_image_surface_get_data(s);
        int ds = cairo_image_surface_get_stride(s);
        for (int y = 0; y < height; ++y) {
            // stride may be negative for rows stored bottom up, with scan0 at the top row: at
            // -400, row 2 starts 800 bytes before scan0. The ptrdiff_t product keeps the sign and
            // does not overflow int. The surface has its own stride, ds, which can differ.
            const BYTE* row = scan0 + (ptrdiff_t)y * stride;
            auto* out = (uint32_t*)(data + (size_t)y * ds);
            for (int x = 0; x < width; ++x) {
                // Alpha stays 255 for the formats that carry none, so their pixels come out
                // opaque.
                uint32_t a = 255, r, g, b;
                if (format == PixelFormat24bppRGB) {
                    b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
                } else {
                    // The bytes lie in memory as blue, green, red and then alpha or filler.
                    b = row[4 * x], g = row[4 * x + 1], r = row[4 * x + 2];
                    if (format != PixelFormat32bppRGB)
                        a = row[4 * x + 3];
                    // Only plain ARGB needs multiplying: PARGB already is, and at alpha 255 the
                    // values would not change.
                    if (format == PixelFormat32bppARGB) {
                        r = (r * a + 127) / 255, g = (g * a + 127) / 255, b = (b * a + 127) / 255;
                    }
                }
                out[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
        cairo_surface_mark_dirty(s);
    }
    Adopt(data_, lastStatus_, s, format, OutOfMemory);
}

Bitmap::Bitmap(IStream* stream, BOOL) {
    if (!stream) {
        lastStatus_ = InvalidParameter;
        return;
    }
    std::vector<unsigned char> bytes;
    unsigned char buf[4096];
    // Collects the stream from its current position in blocks of 4096 bytes; a block that is not
    // full ends it. A stream of 8192 bytes takes a third read that gets 0.
    for (;;) {
        ULONG got = 0;
        HRESULT hr = stream->Read(buf, sizeof buf, &got);
        // Returning without Adopt leaves the surface null, so the image counts as failed.
        if (FAILED(hr)) {
            lastStatus_ = Win32Error;
            return;
        }
        bytes.insert(bytes.end(), buf, buf + got);
        if (got < sizeof buf)
            break;
    }
    PixelFormat f = PixelFormat32bppARGB;
    cairo_surface_t* s = IsStarted() ? Decode(bytes, f) : nullptr;
    // An empty stream is reported as InvalidParameter, bytes that do not decode as
    // UnknownImageFormat.
    Adopt(data_, lastStatus_, s, f, bytes.empty() ? InvalidParameter : UnknownImageFormat);
}

Bitmap::Bitmap(HBITMAP hbm, HPALETTE) {
    // The pixels are copied, so hbm stays the caller's and may be deleted afterwards.
    cairo_surface_t* s = IsStarted() ? FromGdiBitmap(hbm) : nullptr;
    Adopt(data_, lastStatus_, s, PixelFormat32bppRGB, InvalidParameter);
}

Bitmap::Bitmap(HINSTANCE hInstance, const WCHAR* bitmapName) {
    cairo_surface_t* s = nullptr;
    PixelFormat f = PixelFormat32bppRGB;
    // Only BITMAP resources: a PNG resource is reached through a stream over its bytes.
    if (IsStarted()) {
        // The resource is looked up first, so loading is tried only for a name that exists as
        // RT_BITMAP.
        if (FindResourceW(hInstance, bitmapName, RT_BITMAP))
            if (HBITMAP hbm = Win32Gdi::LoadBitmapResource(hInstance, bitmapName)) {
                s = FromGdiBitmap(hbm);
                DeleteObject(hbm);
            }
    }
    Adopt(data_, lastStatus_, s, f, InvalidParameter);
}

// The three factories return an object even when creation failed, so callers must ask
// GetLastStatus rather than test for null. They also have to delete the result.
Bitmap* Bitmap::FromStream(IStream* stream, BOOL icm) { return new Bitmap(stream, icm); }
Bitmap* Bitmap::FromHBITMAP(HBITMAP hbm, HPALETTE hpal) { return new Bitmap(hbm, hpal); }
Bitmap* Bitmap::FromResource(HINSTANCE hInstance, const WCHAR* bitmapName) { return new Bitmap(hInstance, bitmapName); }

Status Bitmap::GetPixel(INT x, INT y, Color* color) {
    if (!data_->surface)
        return lastStatus_ = InvalidParameter;
    if (!color || x < 0 || y < 0 || x >= (INT)GetWidth() || y >= (INT)GetHeight())
        return lastStatus_ = InvalidParameter;
    cairo_surface_flush(data_->surface);
    const unsigned char* data = cairo_image_surface_get_data(data_->surface);
    // Stride counts bytes, so the row is found through the byte pointer before the cast to 32-bit
    // pixels.
    uint32_t p = ((const uint32_t*)(data + (size_t)y * cairo_image_surface_get_stride(data_->surface)))[x];
    *color = Color(UnpremultiplyPixel(p));
    return Ok;
}

// Storing premultiplied loses colour detail at low alpha: red 100 at alpha 1 is kept as (100 +
// 127) / 255 = 0, and GetPixel then answers red 0.
Status Bitmap::SetPixel(INT x, INT y, const Color& color) {
    if (!data_->surface || x < 0 || y < 0 || x >= (INT)GetWidth() || y >= (INT)GetHeight())
        return lastStatus_ = InvalidParameter;
    cairo_surface_flush(data_->surface);
    unsigned char* data = cairo_image_surface_get_data(data_->surface);
    ((uint32_t*)(data + (size_t)y * cairo_image_surface_get_stride(data_->surface)))[x] =
        PremultiplyPixel(color.GetValue());
    cairo_surface_mark_dirty(data_->surface);
    return Ok;
}

Status Bitmap::GetHBITMAP(const Color& colorBackground, HBITMAP* hbmReturn) {
    if (!hbmReturn || !data_->surface)
        return lastStatus_ = InvalidParameter;
    int w = (int)GetWidth(), h = (int)GetHeight();
    // The RGB24 target has no alpha, so translucent pixels are blended into the background for
    // good. The background's own alpha is not used.
    cairo_surface_t* tmp = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(tmp);
    cairo_set_source_rgb(cr, colorBackground.GetR() / 255.0, colorBackground.GetG() / 255.0,
                         colorBackground.GetB() / 255.0);
    cairo_paint(cr);
    cairo_set_source_surface(cr, data_->surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    *hbmReturn = Win32Gdi::CreateBitmapFromSurface(tmp);
    cairo_surface_destroy(tmp);
    return *hbmReturn ? Ok : (lastStatus_ = OutOfMemory);
}

// ---- Image attributes and brushes -----------------------------------------------------------------------------

ImageAttributes::ImageAttributes() : data_(new Data), lastStatus_(Ok) {}
ImageAttributes::~ImageAttributes() { delete data_; }

Status ImageAttributes::SetColorMatrix(const ColorMatrix* matrix, ColorMatrixFlags flags, ColorAdjustType) {
    if (!matrix || flags > ColorMatrixFlagsAltGray)
        return lastStatus_ = InvalidParameter;
    data_->hasMatrix = true;
    // The matrix is copied, so the caller's may change or go away afterwards.
    data_->matrix = *matrix;
    data_->skipGrays = flags == ColorMatrixFlagsSkipGrays;
    return Ok;
}
Status ImageAttributes::ClearColorMatrix(ColorAdjustType) {
    // Only the flag drops; ApplyAttributes does not read the matrix while it is false.
    data_->hasMatrix = false;
    return Ok;
}
Status ImageAttributes::SetRemapTable(UINT mapSize, const ColorMap* map, ColorAdjustType) {
    if (!map || mapSize == 0)
        return lastStatus_ = InvalidParameter;
    // Replaces the former table as a whole. Order counts, since ApplyAttributes takes the first
    // entry that matches.
    data_->remap.assign(map, map + mapSize);
    return Ok;
}
Status ImageAttributes::ClearRemapTable(ColorAdjustType) {
    data_->remap.clear();
    return Ok;
}
Status ImageAttributes::SetColorKey(const Color& colorLow, const Color& colorHigh, ColorAdjustType) {
    // Both limits belong to the key. They are compared channel by channel without alpha, so a low
    // above its high in one channel matches nothing.
    data_->hasKey = true;
    data_->keyLow = colorLow;
    data_->keyHigh = colorHigh;
    return Ok;
}
Status ImageAttributes::ClearColorKey(ColorAdjustType) {
    data_->hasKey = false;
    return Ok;
}
Status ImageAttributes::GetLastStatus() const {
    Status s = lastStatus_;
    lastStatus_ = Ok;
    return s;
}

SolidBrush::SolidBrush(const Color& color) : color_(color) {
    if (!IsStarted())
        lastStatus_ = GdiplusNotInitialized;
}
Status SolidBrush::GetColor(Color* color) const {
    if (!color)
        return lastStatus_ = InvalidParameter;
    *color = color_;
    return Ok;
}
Status SolidBrush::SetColor(const Color& color) {
    color_ = color;
    return Ok;
}

// ---- Pixel helpers --------------------------------------------------------------------------------------------

uint32_t PremultiplyPixel(ARGB c) {
    // Adding 127 rounds to the nearest value: 201 at alpha 128 gives (25728 + 127) / 255 = 101,
    // where plain division would give 100.
    uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return (a << 24) | (((r * a + 127) / 255) << 16) | (((g * a + 127) / 255) << 8) | ((b * a + 127) / 255);
}

ARGB UnpremultiplyPixel(uint32_t p) {
    uint32_t a = p >> 24;
    // Alpha 0 keeps no colour to recover, and dividing by it would fail.
    if (a == 0)
        return 0;
    // Reverses PremultiplyPixel with rounding: 101 at alpha 128 gives (25755 + 64) / 128 = 201.
    // The cap of 255 matters only for a channel larger than its alpha, which would otherwise spill
    // into the next one.
    auto un = [&](uint32_t v) { return std::min<uint32_t>(255, (v * 255 + a / 2) / a); };
    return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

ARGB ApplyAttributes(const ImageAttributes::Data& d, ARGB c) {
    // Remapping, colour key and matrix run in this order, each on the result of the one before.
    // The first match ends the loop, so a new colour is not remapped again. The comparison
    // includes alpha.
    for (auto& m : d.remap)
        if (m.oldColor.GetValue() == c) {
            c = m.newColor.GetValue();
            break;
        }
    // A pixel within the key turns fully transparent and skips the matrix.
    if (d.hasKey) {
        Color k(c);
        auto in = [](BYTE v, BYTE lo, BYTE hi) { return v >= lo && v <= hi; };
        if (in(k.GetR(), d.keyLow.GetR(), d.keyHigh.GetR()) && in(k.GetG(), d.keyLow.GetG(), d.keyHigh.GetG()) &&
            in(k.GetB(), d.keyLow.GetB(), d.keyHigh.GetB()))
            return 0;
    }
    if (d.hasMatrix) {
        Color k(c);
        // Grays are judged after remapping and returned without the matrix.
        if (d.skipGrays && k.GetR() == k.GetG() && k.GetG() == k.GetB())
            return c;
        // The colour is a row vector (r, g, b, a, 1) times the matrix, components in 0..1.
        REAL in[5] = {k.GetR() / 255.0f, k.GetG() / 255.0f, k.GetB() / 255.0f, k.GetA() / 255.0f, 1.0f};
        REAL out[4];
        for (int j = 0; j < 4; ++j) {
            REAL s = 0;
            for (int i = 0; i < 5; ++i)
                s += in[i] * d.matrix.m[i][j];
            // Clamping has to come before the conversion to a byte: 1.2 would become 306 and wrap
            // to 50. The constant fifth input makes matrix row 4 an offset, so 0.2 there adds 51
            // of 255.
            out[j] = std::clamp(s, 0.0f, 1.0f);
        }
        auto byte = [](REAL v) { return (BYTE)std::lround(v * 255.0f); };
        // out is ordered red, green, blue, alpha, while MakeARGB takes alpha first.
        c = Color::MakeARGB(byte(out[3]), byte(out[0]), byte(out[1]), byte(out[2]));
    }
    return c;
}

} // namespace Gdiplus

namespace Win32Test {
bool IsGdiplusStarted() { return Gdiplus::IsStarted(); }
} // namespace Win32Test
