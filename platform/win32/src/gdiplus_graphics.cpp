// GDI+ Graphics over a device context (drawn through the GDI painter, so the DC's origin and clip apply) or over
// an image. Before GdiplusStartup nothing is drawn and calls answer GdiplusNotInitialized.
#include <cmath>

#include "gdi_objects.h"
#include "gdiplus.h"
#include "gdiplus_internal.h"

namespace Gdiplus {

// Draws images and filled rectangles either onto a device context or into the cairo surface of an
// image. The DrawImage and FillRectangle overloads narrow down to one full version each, which
// checks its arguments, prepares a source surface and hands it to Paint, where the two kinds of
// target part. Clip, interpolation and compositing settings are only stored by their setters and
// take effect at the next draw. Failures stay in lastStatus_ until GetLastStatus reads them, and a
// stored GdiplusNotInitialized blocks drawing until then.
Graphics::Graphics(HDC hdc) : hdc_(hdc) {
    if (!IsStarted())
        lastStatus_ = GdiplusNotInitialized;
    else if (!Win32Gdi::FindDc(hdc))
        lastStatus_ = InvalidParameter;
}

Graphics::Graphics(Image* image) : image_(image) {
    if (!IsStarted())
        lastStatus_ = GdiplusNotInitialized;
    else if (!image || !image->GetData()->surface)
        lastStatus_ = InvalidParameter;
}

Graphics::~Graphics() = default;

Graphics* Graphics::FromHDC(HDC hdc) { return new Graphics(hdc); }
Graphics* Graphics::FromImage(Image* image) { return new Graphics(image); }

// Reading the status also resets it to Ok, so a second call in a row answers Ok.
Status Graphics::GetLastStatus() const {
    Status s = lastStatus_;
    lastStatus_ = Ok;
    return s;
}

// Scales the source part (sx, sy, sw, sh) onto dest. sw and sh must be above zero because the
// image path divides by them: DrawImage rejects smaller sizes and FillRectangle passes 1 by 1. The
// surface stays the caller's to destroy.
Status Graphics::Paint(void* surfacePtr, double sx, double sy, double sw, double sh, const RectF& dest, bool nearest) {
    auto* surface = (cairo_surface_t*)surfacePtr;
    if (hdc_) {
        // The DC is looked up again at each paint, so one that has gone since the constructor ran
        // gives InvalidParameter.
        auto dc = Win32Gdi::FindDc(hdc_);
        if (!dc)
            return lastStatus_ = InvalidParameter;
        // The clip is intersected into the DC itself. Without the save and restore each draw would
        // leave the caller's clip narrower.
        int saved = SaveDC(hdc_);
        if (hasClip_)
            IntersectClipRect(hdc_, clip_.X, clip_.Y, clip_.X + clip_.Width, clip_.Y + clip_.Height);
        // Both edges are rounded, not the width, so rectangles that share an edge also meet on the
        // device. X 10.4 with width 5.2 runs from 10 to lround(15.6) = 16, where a rounded width
        // would stop at 15.
        POINT a = Win32Gdi::ToDevice(*dc, (int)std::lround(dest.X), (int)std::lround(dest.Y));
        POINT b =
            Win32Gdi::ToDevice(*dc, (int)std::lround(dest.X + dest.Width), (int)std::lround(dest.Y + dest.Height));
        Win32Gdi::Painter::Image(*dc, RECT{a.x, a.y, b.x, b.y}, surface, sx, sy, sw, sh, !nearest);
        RestoreDC(hdc_, saved);
        return Ok;
    }
    cairo_t* cr = cairo_create(image_->GetData()->surface);
    if (hasClip_) {
        cairo_rectangle(cr, clip_.X, clip_.Y, clip_.Width, clip_.Height);
        cairo_clip(cr);
    }
    // cairo_paint fills the whole clip, so dest has to become part of it. With the SOURCE operator
    // the paint would otherwise also wipe pixels beyond dest.
    cairo_rectangle(cr, dest.X, dest.Y, dest.Width, dest.Height);
    cairo_clip(cr);
    // After the translate and scale one source pixel spans dest.Width / sw target pixels, and the
    // offset -sx puts source column sx on the left edge of dest. With sw 50, dest.Width 100 and sx
    // 10, source x 35 lands (35 - 10) * 2 = 50 pixels right of dest.X.
    cairo_translate(cr, dest.X, dest.Y);
    cairo_scale(cr, dest.Width / sw, dest.Height / sh);
    cairo_set_source_surface(cr, surface, -sx, -sy);
    // The filter belongs to the source pattern, so it can only be set once the source is in place.
    cairo_pattern_set_filter(cairo_get_source(cr), nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    // Source copy replaces the target pixels, alpha included, where cairo's default operator
    // blends over them.
    if (compositing_ == CompositingModeSourceCopy)
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return Ok;
}

Status Graphics::DrawImage(Image* image, const RectF& destRect, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight,
                           Unit srcUnit, const ImageAttributes* attributes, DrawImageAbort, void*) {
    if (lastStatus_ == GdiplusNotInitialized || !IsStarted())
        return lastStatus_ = GdiplusNotInitialized;
    if (!image || !image->GetData()->surface || srcwidth <= 0 || srcheight <= 0)
        return lastStatus_ = InvalidParameter;
    if (srcUnit != UnitPixel)
        return lastStatus_ = NotImplemented;
    cairo_surface_t* src = image->GetData()->surface;
    // At equal source and destination size there is nothing to scale, so nearest is used whatever
    // the mode, and pixels do not mix with their neighbours.
    bool nearest = interpolation_ == InterpolationModeNearestNeighbor ||
                   (destRect.Width == srcwidth && destRect.Height == srcheight);
    if (!attributes || !attributes->GetData())
        return Paint(src, srcx, srcy, srcwidth, srcheight, destRect, nearest);
    // Adjust a copy of the source part, then draw that.
    int x0 = (int)std::floor(srcx), y0 = (int)std::floor(srcy);
    // The copy covers whole pixels, with the start rounded down and the end rounded up. srcx 2.5
    // with srcwidth 3 gives x0 = 2 and w = 6 - 2 = 4.
    int w = (int)std::ceil(srcx + srcwidth) - x0, h = (int)std::ceil(srcy + srcheight) - y0;
    int iw = cairo_image_surface_get_width(src), ih = cairo_image_surface_get_height(src);
    cairo_surface_t* tmp = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // cairo needs a flush before its pixel memory is touched directly, and a mark_dirty after
    // writing to it.
    cairo_surface_flush(src);
    cairo_surface_flush(tmp);
    const unsigned char* sd = cairo_image_surface_get_data(src);
    unsigned char* td = cairo_image_surface_get_data(tmp);
    int ss = cairo_image_surface_get_stride(src), ts = cairo_image_surface_get_stride(tmp);
    const auto& data = *attributes->GetData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sx = x0 + x, sy = y0 + y;
            // Positions outside the image read as 0, transparent, and still pass through the
            // attributes. These work on unpremultiplied colour, hence the conversion on either
            // side.
            uint32_t p = (sx >= 0 && sy >= 0 && sx < iw && sy < ih) ? ((const uint32_t*)(sd + (size_t)sy * ss))[sx] : 0;
            ((uint32_t*)(td + (size_t)y * ts))[x] = PremultiplyPixel(ApplyAttributes(data, UnpremultiplyPixel(p)));
        }
    cairo_surface_mark_dirty(tmp);
    // Taking off x0 and y0 keeps the fraction of the start: 2.5 - 2 = 0.5 in the example above.
    Status s = Paint(tmp, srcx - x0, srcy - y0, srcwidth, srcheight, destRect, nearest);
    cairo_surface_destroy(tmp);
    return s;
}

Status Graphics::DrawImage(Image* image, const Rect& d, INT srcx, INT srcy, INT srcwidth, INT srcheight, Unit srcUnit,
                           const ImageAttributes* attributes, DrawImageAbort callback, void* callbackData) {
    return DrawImage(image, RectF((REAL)d.X, (REAL)d.Y, (REAL)d.Width, (REAL)d.Height), (REAL)srcx, (REAL)srcy,
                     (REAL)srcwidth, (REAL)srcheight, srcUnit, attributes, callback, callbackData);
}

Status Graphics::DrawImage(Image* image, const Rect& destRect) {
    // The size is asked for before the full version can check the pointer, so null must be caught
    // here. An image without a surface reports 0 by 0 and is turned down there.
    if (!image)
        return lastStatus_ = InvalidParameter;
    return DrawImage(image, destRect, 0, 0, (INT)image->GetWidth(), (INT)image->GetHeight(), UnitPixel);
}

Status Graphics::DrawImage(Image* image, INT x, INT y) {
    if (!image)
        return lastStatus_ = InvalidParameter;
    return DrawImage(image, Rect(x, y, (INT)image->GetWidth(), (INT)image->GetHeight()));
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height) {
    return DrawImage(image, Rect(x, y, width, height));
}

// Stretches a single pixel of the brush colour over rect, so clipping and mapping come from Paint
// just as for images. A null brush fails the same test as one that is not solid, because
// dynamic_cast then gives null.
Status Graphics::FillRectangle(const Brush* brush, const RectF& rect) {
    if (lastStatus_ == GdiplusNotInitialized || !IsStarted())
        return lastStatus_ = GdiplusNotInitialized;
    auto* solid = dynamic_cast<const SolidBrush*>(brush);
    if (!solid || rect.Width < 0 || rect.Height < 0)
        return lastStatus_ = InvalidParameter;
    Color c;
    solid->GetColor(&c);
    cairo_surface_t* px = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_surface_flush(px);
    *(uint32_t*)cairo_image_surface_get_data(px) = PremultiplyPixel(c.GetValue());
    cairo_surface_mark_dirty(px);
    // Nearest keeps the colour even over the whole area; bilinear would fade the single pixel
    // towards transparent at its borders.
    Status s = Paint(px, 0, 0, 1, 1, rect, true);
    cairo_surface_destroy(px);
    return s;
}

Status Graphics::FillRectangle(const Brush* brush, const Rect& r) {
    return FillRectangle(brush, RectF((REAL)r.X, (REAL)r.Y, (REAL)r.Width, (REAL)r.Height));
}

Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height) {
    return FillRectangle(brush, Rect(x, y, width, height));
}

Status Graphics::Clear(const Color& color) {
    if (lastStatus_ == GdiplusNotInitialized || !IsStarted())
        return lastStatus_ = GdiplusNotInitialized;
    if (image_) {
        cairo_t* cr = cairo_create(image_->GetData()->surface);
        // SOURCE lets the colour's alpha replace the old one; with the default operator, clearing
        // to transparent would change nothing.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, color.GetR() / 255.0, color.GetG() / 255.0, color.GetB() / 255.0,
                              color.GetA() / 255.0);
        cairo_paint(cr);
        cairo_destroy(cr);
        return Ok;
    }
    // GetClipBox answers in logical units, which is what FillRectangle expects.
    RECT box;
    GetClipBox(hdc_, &box);
    SolidBrush b(color);
    return FillRectangle(&b, Rect(box.left, box.top, box.right - box.left, box.bottom - box.top));
}

Status Graphics::SetClip(const Rect& rect, CombineMode combineMode) {
    // With no clip in force the area is unbounded, so intersecting with rect gives rect itself.
    if (combineMode == CombineModeReplace || !hasClip_) {
        clip_ = rect;
    } else if (combineMode == CombineModeIntersect) {
        int l = std::max(clip_.X, rect.X), t = std::max(clip_.Y, rect.Y);
        int r = std::min(clip_.GetRight(), rect.GetRight()), b = std::min(clip_.GetBottom(), rect.GetBottom());
        // Rectangles that do not meet leave an empty clip rather than a negative size: 0..10 with
        // 20..30 gives l = 20, r = 10 and width 0. hasClip_ is still set, so nothing is drawn.
        clip_ = Rect(l, t, std::max(0, r - l), std::max(0, b - t));
    } else {
        return lastStatus_ = NotImplemented;
    }
    hasClip_ = true;
    return Ok;
}

Status Graphics::ResetClip() {
    // clip_ keeps its old value, but it is not read while hasClip_ is false.
    hasClip_ = false;
    return Ok;
}

Status Graphics::SetInterpolationMode(InterpolationMode mode) {
    // DrawImage tells only nearest from the rest, so other modes scale bilinearly.
    interpolation_ = mode == InterpolationModeDefault ? InterpolationModeBilinear : mode;
    return Ok;
}
Status Graphics::SetSmoothingMode(SmoothingMode) { return Ok; }
Status Graphics::SetPixelOffsetMode(PixelOffsetMode) { return Ok; }
Status Graphics::SetCompositingMode(CompositingMode mode) {
    compositing_ = mode;
    return Ok;
}

} // namespace Gdiplus
