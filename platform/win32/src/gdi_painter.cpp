// The painter: every GDI pixel rule in one place. Drawing is done in device pixels with anti-aliasing off, so
// cairo fills sample pixel centres (right and bottom edges excluded). Cosmetic lines are rasterised here with
// Bresenham's rule and the last point of each line left out; styled cosmetic pens follow fixed on/off patterns
// (PS_DOT 3 on 3 off, PS_DASH 18/6, PS_DASHDOT 9/6/3/6, PS_DASHDOTDOT 9/3/3/3/3/3, PS_ALTERNATE 1/1) that
// continue from segment to segment; pens wider than one pixel are stroked solid with round caps and joins (a
// two-point line of a solid round pen is set from the kept raster of its capsule).
// Binary and ternary raster operations other than plain copies are applied per pixel on image surfaces. On image
// surfaces solid fills, single pixels, cosmetic lines and unstretched copies are written into the pixels directly,
// as cairo would set them: a redraw makes thousands of these calls, too many for a cairo context each.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "gdi_objects.h"
#include "gdi_settings.h"

namespace Win32Gdi {
namespace {

void SetColor(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// The effective clip of a drawing call, kept as its box alone when it is one rectangle (the common case).
struct DrawClip {
    explicit DrawClip(const DcObject& dc) {
        simple = SimpleClip(dc, &box);
        if (!simple) {
            region = EffectiveClip(dc);
            box = region.Box();
        }
    }
    bool Empty() const { return box.left >= box.right || box.top >= box.bottom; }
    bool Contains(int x, int y) const {
        return x >= box.left && y >= box.top && x < box.right && y < box.bottom && (simple || region.Contains(x, y));
    }
    bool simple = true;
    RECT box{};
    RegionData region; // when not simple
};

void ClipTo(cairo_t* cr, const DrawClip& clip) {
    if (clip.simple)
        cairo_rectangle(cr, clip.box.left, clip.box.top, clip.box.right - clip.box.left,
                        clip.box.bottom - clip.box.top);
    else
        for (auto& b : clip.region.bands)
            for (auto& s : b.spans)
                cairo_rectangle(cr, s.first, b.top, s.second - s.first, b.bottom - b.top);
    cairo_clip(cr);
}

// GDI writes 0 into the fourth byte of every pixel it draws on a 32-bit DIB section (the byte the caller may use
// for alpha) and leaves the other pixels' fourth bytes alone. Our surfaces are RGB24, whose drawing sets that
// byte, so around each drawing call the fourth bytes are set aside and cleared; afterwards a pixel whose byte
// is set again was drawn (and gets 0), and every other pixel gets its own byte back.
bool IsDibTarget(const DcObject& dc) {
    return dc.kind == DcKind::Memory && dc.s.bitmap && dc.s.bitmap->dib && dc.s.bitmap->surface;
}

void HoldFourthBytes(DcObject& dc) {
    if (!IsDibTarget(dc) || dc.fourthByteHolds++ > 0)
        return;
    cairo_surface_t* t = dc.s.bitmap->surface;
    cairo_surface_flush(t);
    unsigned char* data = cairo_image_surface_get_data(t);
    int stride = cairo_image_surface_get_stride(t), w = dc.s.bitmap->width, h = dc.s.bitmap->height;
    dc.heldFourthBytes.resize((size_t)w * h);
    for (int y = 0; y < h; ++y) {
        auto* row = (uint32_t*)(data + (size_t)y * stride);
        for (int x = 0; x < w; ++x) {
            dc.heldFourthBytes[(size_t)y * w + x] = (BYTE)(row[x] >> 24);
            row[x] &= 0x00FFFFFFu;
        }
    }
    cairo_surface_mark_dirty(t);
}

void RestoreFourthBytes(DcObject& dc) {
    if (!IsDibTarget(dc) || dc.fourthByteHolds == 0 || --dc.fourthByteHolds > 0)
        return;
    cairo_surface_t* t = dc.s.bitmap->surface;
    cairo_surface_flush(t);
    unsigned char* data = cairo_image_surface_get_data(t);
    int stride = cairo_image_surface_get_stride(t), w = dc.s.bitmap->width, h = dc.s.bitmap->height;
    for (int y = 0; y < h; ++y) {
        auto* row = (uint32_t*)(data + (size_t)y * stride);
        for (int x = 0; x < w; ++x) {
            if (row[x] >> 24)
                row[x] &= 0x00FFFFFFu;
            else
                row[x] |= (uint32_t)dc.heldFourthBytes[(size_t)y * w + x] << 24;
        }
    }
    cairo_surface_mark_dirty(t);
}

cairo_t* Begin(DcObject& dc, cairo_surface_t* target = nullptr) {
    dc.Sync(false);
    cairo_surface_t* t = target ? target : dc.Target();
    if (!t)
        return nullptr;
    const DrawClip clip(dc);
    if (clip.Empty())
        return nullptr;
    if (t == dc.Target())
        HoldFourthBytes(dc);
    cairo_t* cr = cairo_create(t);
    cairo_translate(cr, dc.originX, dc.originY);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    ClipTo(cr, clip);
    return cr;
}

void End(DcObject& dc, cairo_t* cr) {
    bool own = cairo_get_target(cr) == dc.Target();
    cairo_destroy(cr);
    if (own)
        RestoreFourthBytes(dc);
    dc.Sync(true);
}

// The target's pixels written straight, for the whole of the object's life: the fourth bytes are held and cairo
// told of the change at the end. Only for image targets.
class TargetPixels {
public:
    explicit TargetPixels(DcObject& dc) : dc_(dc), target_(dc.Target()) {
        dc.Sync(false);
        HoldFourthBytes(dc);
        cairo_surface_flush(target_);
        data_ = cairo_image_surface_get_data(target_);
        stride_ = cairo_image_surface_get_stride(target_);
        originX_ = dc.originX;
        originY_ = dc.originY;
    }
    ~TargetPixels() {
        cairo_surface_mark_dirty(target_);
        RestoreFourthBytes(dc_);
        dc_.Sync(true);
    }
    TargetPixels(const TargetPixels&) = delete;
    TargetPixels& operator=(const TargetPixels&) = delete;
    // Logical row y, from logical column 0.
    uint32_t* Row(int y) const { return (uint32_t*)(data_ + (size_t)(y + originY_) * stride_) + originX_; }

private:
    DcObject& dc_;
    cairo_surface_t* target_;
    unsigned char* data_ = nullptr;
    int stride_ = 0;
    int originX_ = 0, originY_ = 0;
};

// Truth tables: a binary raster operation R2_x has the table x - 1 over (pen, dest); a ternary one has the
// table (rop >> 16) & 0xFF over (pattern, source, dest).
uint32_t Rop2Value(int rop2, uint32_t p, uint32_t d) {
    uint32_t t = (uint32_t)(rop2 - 1), r = 0;
    if (t & 1)
        r |= ~p & ~d;
    if (t & 2)
        r |= ~p & d;
    if (t & 4)
        r |= p & ~d;
    if (t & 8)
        r |= p & d;
    return r;
}

uint32_t Rop3Value(DWORD rop, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t t = (rop >> 16) & 0xFF, r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!(t & (1u << i)))
            continue;
        uint32_t term = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        r |= term;
    }
    return r;
}

// The DC pen and the DC brush draw in the colours of the DC that uses them.
COLORREF PenColor(const DcObject& dc, const PenObject& pen) {
    return &pen == StockPen(DC_PEN).get() ? dc.s.dcPenColor : pen.color;
}
COLORREF BrushColor(const DcObject& dc, const BrushObject* brush) {
    return brush == StockBrush(DC_BRUSH).get() ? dc.s.dcBrushColor : brush->color;
}

uint32_t Pixel(COLORREF c) { return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
COLORREF Colorref(uint32_t px) { return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF); }

// Visits every pixel of the target inside the clip and the device rectangle `d`.
template <class F> void ForEachPixel(DcObject& dc, RECT d, F fn) {
    cairo_surface_t* t = dc.Target();
    if (!t || cairo_surface_get_type(t) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    const TargetPixels pixels(dc);
    RegionData area =
        RegionData::Combine(EffectiveClip(dc), RegionData::FromRect(d.left, d.top, d.right, d.bottom), RGN_AND);
    for (auto& b : area.bands)
        for (int y = b.top; y < b.bottom; ++y) {
            uint32_t* row = pixels.Row(y);
            for (auto& s : b.spans)
                for (int x = s.first; x < s.second; ++x)
                    fn(row[x], x, y);
        }
}

cairo_pattern_t* HatchPattern(const BrushObject& b, POINT org) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    std::memset(data, 0, (size_t)stride * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool on = false;
            switch (b.hatch) {
            case HS_HORIZONTAL:
                on = y == 7;
                break;
            case HS_VERTICAL:
                on = x == 7;
                break;
            case HS_FDIAGONAL:
                on = x == y;
                break;
            case HS_BDIAGONAL:
                on = x == 7 - y;
                break;
            case HS_CROSS:
                on = x == 7 || y == 7;
                break;
            case HS_DIAGCROSS:
                on = x == y || x == 7 - y;
                break;
            }
            if (on)
                ((uint32_t*)(data + y * stride))[x] = Pixel(b.color);
        }
    cairo_surface_mark_dirty(s);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
    cairo_surface_destroy(s);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, -org.x, -org.y);
    cairo_pattern_set_matrix(p, &m);
    cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
    return p;
}

// Draws `op` (which builds a path and fills or strokes it) with a colour or a brush under a binary raster
// operation.
void PaintShape(DcObject& dc, const std::function<void(cairo_t*)>& op, COLORREF color, const BrushObject* brush,
                int rop2) {
    if (rop2 == R2_NOP || (brush && brush->style == BS_NULL))
        return;
    if (brush && (brush->style == BS_SOLID || brush->style == BS_HATCHED))
        color = BrushColor(dc, brush);
    if (rop2 != R2_COPYPEN && dc.TargetIsImage()) {
        cairo_surface_t* t = dc.Target();
        int w = cairo_image_surface_get_width(t), h = cairo_image_surface_get_height(t);
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
        cairo_t* m = Begin(dc, mask);
        if (!m) {
            cairo_surface_destroy(mask);
            return;
        }
        cairo_set_source_rgba(m, 0, 0, 0, 1);
        op(m);
        cairo_destroy(m);
        cairo_surface_flush(mask);
        const unsigned char* md = cairo_image_surface_get_data(mask);
        int ms = cairo_image_surface_get_stride(mask);
        uint32_t p = Pixel(color);
        ForEachPixel(dc, TargetBounds(dc), [&](uint32_t& px, int x, int y) {
            if (md[(size_t)(y + dc.originY) * ms + x + dc.originX] >= 128)
                px = 0xFF000000u | (Rop2Value(rop2, p, px) & 0x00FFFFFFu);
        });
        cairo_surface_destroy(mask);
        return;
    }
    cairo_t* cr = Begin(dc);
    if (!cr)
        return;
    switch (rop2) {
    case R2_BLACK:
        color = RGB(0, 0, 0);
        brush = nullptr;
        break;
    case R2_WHITE:
        color = RGB(255, 255, 255);
        brush = nullptr;
        break;
    case R2_NOTCOPYPEN:
        color = ~color & 0x00FFFFFF;
        brush = nullptr;
        break;
    default:
        break;
    }
    if (brush && brush->style == BS_HATCHED) {
        if (dc.s.bkMode == OPAQUE) {
            SetColor(cr, dc.s.bkColor);
            op(cr);
        }
        cairo_pattern_t* p = HatchPattern(*brush, dc.s.brushOrg);
        cairo_set_source(cr, p);
        op(cr);
        cairo_pattern_destroy(p);
    } else if (brush && brush->style == BS_PATTERN && brush->pattern) {
        cairo_pattern_t* p = cairo_pattern_create_for_surface(brush->pattern->surface);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
        cairo_matrix_t mm;
        cairo_matrix_init_translate(&mm, -dc.s.brushOrg.x, -dc.s.brushOrg.y);
        cairo_pattern_set_matrix(p, &mm);
        cairo_set_source(cr, p);
        op(cr);
        cairo_pattern_destroy(p);
    } else {
        SetColor(cr, color);
        op(cr);
    }
    End(dc, cr);
}

void RegionPath(cairo_t* cr, const RegionData& rgn) {
    for (auto& b : rgn.bands)
        for (auto& s : b.spans)
            cairo_rectangle(cr, s.first, b.top, s.second - s.first, b.bottom - b.top);
}

void PixelsPath(cairo_t* cr, std::vector<POINT>& px) {
    std::sort(px.begin(), px.end(), [](const POINT& a, const POINT& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    px.erase(std::unique(px.begin(), px.end(), [](const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }),
             px.end());
    size_t i = 0;
    while (i < px.size()) {
        size_t j = i + 1;
        while (j < px.size() && px[j].y == px[i].y && px[j].x == px[j - 1].x + 1)
            ++j;
        cairo_rectangle(cr, px[i].x, px[i].y, (double)(px[j - 1].x - px[i].x + 1), 1);
        i = j;
    }
}

std::vector<DWORD> CosmeticPattern(const PenObject& pen) {
    switch (pen.Style()) {
    case PS_DOT:
        return {3, 3};
    case PS_DASH:
        return {18, 6};
    case PS_DASHDOT:
        return {9, 6, 3, 6};
    case PS_DASHDOTDOT:
        return {9, 3, 3, 3, 3, 3};
    case PS_ALTERNATE:
        return {1, 1};
    case PS_USERSTYLE:
        return pen.userStyle;
    default:
        return {};
    }
}

// Writes straight into an image target's pixels what a cairo fill without anti-aliasing of whole-pixel
// rectangles sets, without a cairo context for every call: drawn pixels get 0xFF in the fourth byte, as RGB24
// drawing does, or 0 on a 32-bit DIB section unless a caller holds the fourth bytes (see HoldFourthBytes).
class PixelWriter {
public:
    explicit PixelWriter(DcObject& dc) : dc_(dc), target_(dc.Target()) {
        dc.Sync(false);
        cairo_surface_flush(target_);
        data_ = cairo_image_surface_get_data(target_);
        stride_ = cairo_image_surface_get_stride(target_);
        drawnByte_ = IsDibTarget(dc) && dc.fourthByteHolds == 0 ? 0 : 0xFF000000u;
    }
    ~PixelWriter() {
        cairo_surface_mark_dirty(target_);
        dc_.Sync(true);
    }
    PixelWriter(const PixelWriter&) = delete;
    PixelWriter& operator=(const PixelWriter&) = delete;

    // The pixel at device (x, y), which must lie on the target.
    uint32_t* Row(int y) const { return (uint32_t*)(data_ + (size_t)(y + dc_.originY) * stride_) + dc_.originX; }
    uint32_t Drawn(uint32_t rgb) const { return drawnByte_ | (rgb & 0x00FFFFFFu); }
    // Device pixels [x0, x1) x [y0, y1) under a binary raster operation with the pen or brush colour `p`.
    void Fill(int x0, int y0, int x1, int y1, uint32_t p, int rop2) const {
        if (rop2 == R2_COPYPEN && y0 < y1) {
            // One row, then copies of it: far quicker than filling every row.
            uint32_t* first = Row(y0) + x0;
            std::fill(first, first + (x1 - x0), Drawn(p));
            for (int y = y0 + 1; y < y1; ++y)
                std::memcpy(Row(y) + x0, first, sizeof(uint32_t) * (size_t)(x1 - x0));
            return;
        }
        for (int y = y0; y < y1; ++y) {
            uint32_t* row = Row(y);
            for (int x = x0; x < x1; ++x)
                row[x] = Drawn(Rop2Value(rop2, p, row[x]));
        }
    }

private:
    DcObject& dc_;
    cairo_surface_t* target_;
    unsigned char* data_ = nullptr;
    int stride_ = 0;
    uint32_t drawnByte_ = 0xFF000000u;
};

// Calls fn(left, top, right, bottom) for the parts of `rgn` inside `clip`, every device rectangle once.
template <class F> void ForClippedRects(const DrawClip& clip, const RegionData& rgn, F fn) {
    if (!clip.simple) {
        RegionData area = RegionData::Combine(clip.region, rgn, RGN_AND);
        for (auto& b : area.bands)
            for (auto& s : b.spans)
                fn(s.first, b.top, s.second, b.bottom);
        return;
    }
    const RECT& c = clip.box;
    for (auto& b : rgn.bands) {
        int top = std::max<int>(b.top, c.top), bottom = std::min<int>(b.bottom, c.bottom);
        if (top >= bottom)
            continue;
        for (auto& s : b.spans) {
            int left = std::max<int>(s.first, c.left), right = std::min<int>(s.second, c.right);
            if (left < right)
                fn(left, top, right, bottom);
        }
    }
}

// Sets device pixels of an image target, inside the clip, under a binary raster operation.
void PlotPixels(DcObject& dc, const std::vector<POINT>& px, COLORREF color, int rop2) {
    if (px.empty() || rop2 == R2_NOP)
        return;
    const DrawClip clip(dc);
    if (clip.Empty())
        return;
    PixelWriter out(dc);
    uint32_t p = Pixel(color);
    for (const POINT& q : px) {
        if (!clip.Contains(q.x, q.y))
            continue;
        uint32_t& d = out.Row(q.y)[q.x];
        d = out.Drawn(rop2 == R2_COPYPEN ? p : Rop2Value(rop2, p, d));
    }
}

// The pixels of a cosmetic line from a to b, leaving out b: one pixel per step along the major axis, at the
// nearest minor coordinate; a line passing half-way between two pixels lights the upper (x-major) or the left
// (y-major) one, whichever way it is drawn (the grid intersection quantization diamond rule).
template <class F> void LinePixels(POINT a, POINT b, F plot) {
    long long dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    bool xMajor = dx >= dy;
    long long major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    int minorStep = xMajor ? sy : sx;
    // The exact minor offset is i * minor / major; a tie goes to the smaller coordinate. It is the quotient
    // (2 i minor + bias) / (2 major), kept as quotient and remainder from step to step.
    const long long bias = minorStep > 0 ? major - 1 : major, divisor = 2 * major;
    long long offset = major > 0 ? bias / divisor : 0, rest = major > 0 ? bias % divisor : 0;
    for (long long i = 0; i < major; ++i) {
        if (i > 0) {
            rest += 2 * minor;
            if (rest >= divisor) {
                rest -= divisor;
                ++offset;
            }
        }
        int along = (int)(i * (xMajor ? sx : sy));
        int across = (int)(offset * minorStep);
        if (xMajor)
            plot(a.x + along, a.y + across);
        else
            plot(a.x + across, a.y + along);
    }
}

// The pixels of solid cosmetic lines set straight in an image target, inside the clip, under a binary raster
// operation: the pixels LinePixels gives, a vertical or horizontal line's as one run of the row or column. The
// pen and the operation are the same for every pixel, so the order in which the lines are set changes nothing.
class SolidLineWriter {
public:
    SolidLineWriter(DcObject& dc, const DrawClip& clip, COLORREF color, int rop2)
        : clip_(clip), out_(dc), p_(Pixel(color)), rop2_(rop2) {}

    void Line(POINT a, POINT b) {
        if (a.y == b.y && a.x != b.x) {
            // From a up to b, b left out.
            const int lo = a.x < b.x ? a.x : b.x + 1, hi = a.x < b.x ? b.x : a.x + 1;
            if (clip_.simple)
                Row(a.y, lo, hi);
            else
                for (int x = lo; x < hi; ++x)
                    Put(x, a.y);
        } else if (a.x == b.x && a.y != b.y) {
            const int lo = a.y < b.y ? a.y : b.y + 1, hi = a.y < b.y ? b.y : a.y + 1;
            if (clip_.simple)
                Column(a.x, lo, hi);
            else
                for (int y = lo; y < hi; ++y)
                    Put(a.x, y);
        } else {
            LinePixels(a, b, [this](int x, int y) { Put(x, y); });
        }
    }

private:
    void Put(int x, int y) {
        if (!clip_.Contains(x, y))
            return;
        uint32_t& d = out_.Row(y)[x];
        d = out_.Drawn(rop2_ == R2_COPYPEN ? p_ : Rop2Value(rop2_, p_, d));
    }
    void Row(int y, int x0, int x1) {
        const RECT& c = clip_.box;
        if (y < c.top || y >= c.bottom)
            return;
        x0 = std::max<int>(x0, c.left);
        x1 = std::min<int>(x1, c.right);
        if (x0 >= x1)
            return;
        uint32_t* row = out_.Row(y);
        if (rop2_ == R2_COPYPEN) {
            std::fill(row + x0, row + x1, out_.Drawn(p_));
            return;
        }
        for (int x = x0; x < x1; ++x)
            row[x] = out_.Drawn(Rop2Value(rop2_, p_, row[x]));
    }
    void Column(int x, int y0, int y1) {
        const RECT& c = clip_.box;
        if (x < c.left || x >= c.right)
            return;
        y0 = std::max<int>(y0, c.top);
        y1 = std::min<int>(y1, c.bottom);
        if (y0 >= y1)
            return;
        uint32_t* d = out_.Row(y0) + x;
        const ptrdiff_t step = y1 - y0 > 1 ? out_.Row(y0 + 1) - out_.Row(y0) : 0;
        if (rop2_ == R2_COPYPEN) {
            const uint32_t v = out_.Drawn(p_);
            for (int y = y0; y < y1; ++y, d += step)
                *d = v;
            return;
        }
        for (int y = y0; y < y1; ++y, d += step)
            *d = out_.Drawn(Rop2Value(rop2_, p_, *d));
    }

    const DrawClip& clip_;
    PixelWriter out_;
    uint32_t p_;
    int rop2_;
};

// Whether a DC draws into an image of its own (a screen or memory bitmap), not a printer's page or a metafile,
// which keep lines as lines.
bool OwnPixels(const DcObject& dc) {
    return (dc.kind == DcKind::Memory || dc.kind == DcKind::Surface) && dc.TargetIsImage();
}

// Whether any of the lines between consecutive points has a pixel.
bool AnyPixel(const POINT* pts, size_t count) {
    for (size_t i = 0; i + 1 < count; ++i)
        if (pts[i].x != pts[i + 1].x || pts[i].y != pts[i + 1].y)
            return true;
    return false;
}

// A wide solid pen with round caps and joins draws a two-point line as a capsule. Its pixels depend only on the
// pen's width and the line's vector, cairo's fixed-point geometry and pixel-centre sampling being the same at
// every whole-pixel position; so each capsule is stroked once, on a scratch mask, and kept as rows of spans from
// its first point, which a line of the same vector then sets straight in the target. A trace draws many lines of
// few different vectors, far too many for a cairo context each.
struct CapsuleStamp {
    struct Span {
        int dy, x0, x1; // a row from the first point, and its pixels [x0, x1) from the first point's column
    };
    std::vector<Span> spans;
};

const CapsuleStamp& CapsuleOf(int width, int dx, int dy) {
    static std::map<std::tuple<int, int, int>, CapsuleStamp> stamps;
    const auto key = std::make_tuple(width, dx, dy);
    if (auto it = stamps.find(key); it != stamps.end())
        return it->second;
    if (stamps.size() > 50000)
        stamps.clear();
    const int margin = width + 2;
    const int ax = (dx < 0 ? -dx : 0) + margin, ay = (dy < 0 ? -dy : 0) + margin;
    const int w = std::abs(dx) + 2 * margin, h = std::abs(dy) + 2 * margin;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(mask);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, ax + 0.5, ay + 0.5);
    cairo_line_to(cr, ax + dx + 0.5, ay + dy + 0.5);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    const unsigned char* md = cairo_image_surface_get_data(mask);
    const int ms = cairo_image_surface_get_stride(mask);
    CapsuleStamp stamp;
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = md + (size_t)y * ms;
        for (int x = 0; x < w;) {
            if (row[x] < 128) {
                ++x;
                continue;
            }
            int end = x;
            while (end < w && row[end] >= 128)
                ++end;
            stamp.spans.push_back({y - ay, x - ax, end - ax});
            x = end;
        }
    }
    cairo_surface_destroy(mask);
    return stamps[key] = std::move(stamp);
}

// Whether a wide pen's two-point line can be set from its capsule: a plain copy of a solid round pen onto an
// image in one clip rectangle.
bool StampsCapsule(const DcObject& dc, const PenObject& pen) {
    return dc.TargetIsImage() && dc.s.rop2 == R2_COPYPEN && pen.Style() == PS_SOLID &&
           (pen.style & PS_ENDCAP_MASK) == PS_ENDCAP_ROUND && (pen.style & PS_JOIN_MASK) == PS_JOIN_ROUND;
}

void StampCapsule(DcObject& dc, const DrawClip& clip, POINT a, POINT b, int width, COLORREF color) {
    const CapsuleStamp& stamp = CapsuleOf(width, b.x - a.x, b.y - a.y);
    PixelWriter out(dc);
    const uint32_t p = out.Drawn(Pixel(color));
    const RECT& c = clip.box;
    for (const CapsuleStamp::Span& s : stamp.spans) {
        const int y = a.y + s.dy;
        if (y < c.top || y >= c.bottom)
            continue;
        const int x0 = std::max<int>(a.x + s.x0, c.left), x1 = std::min<int>(a.x + s.x1, c.right);
        if (x0 < x1)
            std::fill(out.Row(y) + x0, out.Row(y) + x1, p);
    }
}

// The pixels of a cosmetic line's figure, on and off its pattern, which continues from segment to segment.
void CosmeticPixels(const POINT* pts, size_t count, const MetaLine& line, std::vector<POINT>& on,
                    std::vector<POINT>& off) {
    on.clear();
    off.clear();
    const std::vector<DWORD>& pattern = line.pattern;
    size_t idx = 0;
    DWORD left = pattern.empty() ? 0 : pattern[0];
    auto plot = [&](int x, int y) {
        if (pattern.empty()) {
            on.push_back({x, y});
            return;
        }
        while (left == 0) {
            idx = (idx + 1) % pattern.size();
            left = pattern[idx];
        }
        (idx % 2 == 0 ? on : off).push_back({x, y});
        --left;
    };
    for (size_t i = 0; i + 1 < count; ++i)
        LinePixels(pts[i], pts[i + 1], plot);
    if (line.closed)
        LinePixels(pts[count - 1], pts[0], plot);
}

} // namespace

namespace Painter {

// A cosmetic line into any target. A metafile keeps the line itself between what was drawn before and after it.
void CosmeticLine(DcObject& dc, const POINT* pts, size_t count, const MetaLine& style) {
    if (count < 2)
        return;
    if (dc.kind == DcKind::EnhMetafile && dc.picture && dc.recording) {
        const DrawClip clip(dc);
        if (clip.Empty())
            return;
        // What was drawn since the last line goes before this one; lines in a row share no drawing.
        double x, y, w, h;
        cairo_recording_surface_ink_extents(dc.recording, &x, &y, &w, &h);
        const bool drawn = w > 0 && h > 0;
        if (drawn) {
            MetaPart before;
            before.drawing = dc.recording;
            dc.picture->parts.push_back(std::move(before));
        }
        MetaPart part;
        part.line = style;
        part.line.points.assign(pts, pts + count);
        part.line.clip = EffectiveClip(dc);
        dc.picture->parts.push_back(std::move(part));
        if (drawn)
            dc.recording = NewRecording(RECT{-32768, -32768, 32768, 32768});
        return;
    }
    // The pixels on and off the pattern, in buffers kept between calls.
    thread_local std::vector<POINT> onBuffer, offBuffer;
    std::vector<POINT>& on = onBuffer;
    std::vector<POINT>& off = offBuffer;
    CosmeticPixels(pts, count, style, on, off);
    bool gaps = style.opaqueGaps && !off.empty();
    if (dc.TargetIsImage()) {
        // Straight into the pixels: the common case, and far cheaper than a path of unit squares.
        PlotPixels(dc, on, style.color, style.rop2);
        if (gaps)
            PlotPixels(dc, off, style.background, style.rop2);
        return;
    }
    if (!on.empty())
        PaintShape(
            dc, [&](cairo_t* cr) { PixelsPath(cr, on), cairo_fill(cr); }, style.color, nullptr, style.rop2);
    if (gaps)
        PaintShape(
            dc, [&](cairo_t* cr) { PixelsPath(cr, off), cairo_fill(cr); }, style.background, nullptr, style.rop2);
}

cairo_surface_t* FlattenParts(const std::vector<MetaPart>& parts, const RECT& extent) {
    cairo_surface_t* all = NewRecording(extent);
    std::vector<POINT> on, off;
    for (const MetaPart& part : parts) {
        cairo_t* cr = cairo_create(all);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        if (part.drawing) {
            // Only where the drawing has ink, so that the picture's bounds stay those of its ink.
            double x, y, w, h;
            cairo_recording_surface_ink_extents(part.drawing, &x, &y, &w, &h);
            if (w > 0 && h > 0) {
                cairo_rectangle(cr, x, y, w, h);
                cairo_clip(cr);
                cairo_set_source_surface(cr, part.drawing, 0, 0);
                cairo_paint(cr);
            }
        } else {
            const MetaLine& line = part.line;
            RegionPath(cr, line.clip);
            cairo_clip(cr);
            CosmeticPixels(line.points.data(), line.points.size(), line, on, off);
            SetColor(cr, line.color);
            PixelsPath(cr, on);
            cairo_fill(cr);
            if (line.opaqueGaps && !off.empty()) {
                SetColor(cr, line.background);
                PixelsPath(cr, off);
                cairo_fill(cr);
            }
        }
        cairo_destroy(cr);
    }
    return all;
}

void PlayParts(DcObject& dst, const std::vector<MetaPart>& parts, const RECT& src, RECT d) {
    const double srcW = src.right - src.left, srcH = src.bottom - src.top;
    if (srcW <= 0 || srcH <= 0)
        return;
    const double sx = (d.right - d.left) / srcW, sy = (d.bottom - d.top) / srcH;
    auto mapX = [&](double x) { return (LONG)std::lround(d.left + (x - src.left) * sx); };
    auto mapY = [&](double y) { return (LONG)std::lround(d.top + (y - src.top) * sy); };
    for (const MetaPart& part : parts) {
        if (part.drawing) {
            Picture(dst, part.drawing, src.left, src.top, srcW, srcH, d);
            continue;
        }
        const MetaLine& line = part.line;
        std::vector<POINT> pts;
        pts.reserve(line.points.size());
        for (const POINT& p : line.points)
            pts.push_back({mapX(p.x), mapY(p.y)});
        // A pixel (or a line shorter than one) shrunk to nothing is still one pixel.
        if (pts.size() == 2 && pts[0].x == pts[1].x && pts[0].y == pts[1].y)
            ++pts[1].x;
        // The line's own clip, carried to the target, within the target's.
        RegionData clip;
        for (const auto& band : line.clip.bands)
            for (const auto& span : band.spans)
                clip = RegionData::Combine(
                    clip, RegionData::FromRect(mapX(span.first), mapY(band.top), mapX(span.second), mapY(band.bottom)),
                    RGN_OR);
        const bool hadClip = dst.s.hasClip;
        const RegionData before = dst.s.clip;
        dst.s.clip = hadClip ? RegionData::Combine(before, clip, RGN_AND) : clip;
        dst.s.hasClip = true;
        CosmeticLine(dst, pts.data(), pts.size(), line);
        dst.s.clip = before;
        dst.s.hasClip = hadClip;
    }
}

void Lines(DcObject& dc, const POINT* pts, size_t count, bool closed) {
    const PenObject& pen = *dc.s.pen;
    if (pen.Style() == PS_NULL || count < 2)
        return;
    int w = DeviceWidth(dc, pen.width);
    if (w <= 1) {
        std::vector<DWORD> pattern = CosmeticPattern(pen);
        if (pattern.empty() && OwnPixels(dc)) {
            const bool closing = closed && (pts[count - 1].x != pts[0].x || pts[count - 1].y != pts[0].y);
            if (!(closing || AnyPixel(pts, count)) || dc.s.rop2 == R2_NOP)
                return;
            const DrawClip clip(dc);
            if (clip.Empty())
                return;
            SolidLineWriter out(dc, clip, PenColor(dc, pen), dc.s.rop2);
            for (size_t i = 0; i + 1 < count; ++i)
                out.Line(pts[i], pts[i + 1]);
            if (closed)
                out.Line(pts[count - 1], pts[0]);
            return;
        }
        MetaLine line;
        line.closed = closed;
        line.pattern = std::move(pattern);
        line.color = PenColor(dc, pen);
        line.opaqueGaps = dc.s.bkMode == OPAQUE;
        line.background = dc.s.bkColor;
        line.rop2 = dc.s.rop2;
        CosmeticLine(dc, pts, count, line);
        return;
    }
    if (count == 2 && !closed && StampsCapsule(dc, pen)) {
        const DrawClip clip(dc);
        if (clip.Empty())
            return;
        if (clip.simple) {
            StampCapsule(dc, clip, pts[0], pts[1], w, PenColor(dc, pen));
            return;
        }
    }
    DWORD cap = pen.style & PS_ENDCAP_MASK, join = pen.style & PS_JOIN_MASK;
    PaintShape(
        dc,
        [&](cairo_t* cr) {
            cairo_set_line_width(cr, w);
            cairo_set_line_cap(cr, cap == PS_ENDCAP_FLAT     ? CAIRO_LINE_CAP_BUTT
                                   : cap == PS_ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                                                             : CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, join == PS_JOIN_BEVEL   ? CAIRO_LINE_JOIN_BEVEL
                                    : join == PS_JOIN_MITER ? CAIRO_LINE_JOIN_MITER
                                                            : CAIRO_LINE_JOIN_ROUND);
            cairo_move_to(cr, pts[0].x + 0.5, pts[0].y + 0.5);
            for (size_t i = 1; i < count; ++i)
                cairo_line_to(cr, pts[i].x + 0.5, pts[i].y + 0.5);
            if (closed)
                cairo_close_path(cr);
            cairo_stroke(cr);
        },
        PenColor(dc, pen), nullptr, dc.s.rop2);
}

void PolyLines(DcObject& dc, const POINT* pts, const DWORD* counts, size_t figures) {
    const PenObject& pen = *dc.s.pen;
    if (pen.Style() == PS_NULL)
        return;
    // A solid cosmetic pen has no pattern to carry from figure to figure, so the pixels of every figure are set
    // in one pass, in the order the figures give them.
    if (DeviceWidth(dc, pen.width) <= 1 && CosmeticPattern(pen).empty() && OwnPixels(dc)) {
        size_t total = 0;
        bool any = false;
        for (size_t f = 0; f < figures; ++f) {
            any = any || AnyPixel(pts + total, counts[f]);
            total += counts[f];
        }
        if (!any || dc.s.rop2 == R2_NOP)
            return;
        const DrawClip clip(dc);
        if (clip.Empty())
            return;
        SolidLineWriter out(dc, clip, PenColor(dc, pen), dc.s.rop2);
        size_t start = 0;
        for (size_t f = 0; f < figures; ++f) {
            for (size_t i = start; i + 1 < start + counts[f]; ++i)
                out.Line(pts[i], pts[i + 1]);
            start += counts[f];
        }
        return;
    }
    size_t start = 0;
    for (size_t f = 0; f < figures; ++f) {
        Lines(dc, pts + start, counts[f], false);
        start += counts[f];
    }
}

void FillRegion(DcObject& dc, const RegionData& rgn, const BrushObject* brush, int rop2) {
    if (rgn.Empty() || !brush)
        return;
    if (brush->style == BS_SOLID && rop2 != R2_NOP && dc.TargetIsImage()) {
        // A solid brush on an image: straight into the pixels.
        const DrawClip clip(dc);
        if (clip.Empty())
            return;
        PixelWriter out(dc);
        const uint32_t p = Pixel(BrushColor(dc, brush));
        ForClippedRects(clip, rgn, [&](int l, int t, int r, int b) { out.Fill(l, t, r, b, p, rop2); });
        return;
    }
    PaintShape(
        dc, [&](cairo_t* cr) { RegionPath(cr, rgn), cairo_fill(cr); }, BrushColor(dc, brush), brush, rop2);
}

void InvertRegion(DcObject& dc, const RegionData& rgn) {
    if (rgn.Empty())
        return;
    PaintShape(
        dc, [&](cairo_t* cr) { RegionPath(cr, rgn), cairo_fill(cr); }, RGB(0, 0, 0), nullptr, R2_NOT);
}

void Polygon(DcObject& dc, const std::vector<std::vector<POINT>>& polys, int fillMode) {
    std::vector<std::pair<double, double>> pts;
    std::vector<int> counts;
    for (auto& p : polys) {
        for (auto& q : p)
            pts.push_back({(double)q.x, (double)q.y});
        counts.push_back((int)p.size());
    }
    FillRegion(dc, PolygonRegion(pts, counts, fillMode), dc.s.brush.get(),
               R2_COPYPEN == dc.s.rop2 ? R2_COPYPEN : dc.s.rop2);
    for (auto& p : polys)
        Lines(dc, p, true);
}

void Rectangle(DcObject& dc, RECT r) {
    if (r.right - r.left < 1 || r.bottom - r.top < 1)
        return;
    const PenObject& pen = *dc.s.pen;
    if (pen.Style() == PS_NULL) {
        // Without a pen the figure is one pixel smaller to the right and bottom, as on Windows.
        FillRegion(dc, RegionData::FromRect(r.left, r.top, r.right - 1, r.bottom - 1), dc.s.brush.get(), dc.s.rop2);
        return;
    }
    int w = DeviceWidth(dc, pen.width);
    if (w <= 1)
        FillRegion(dc, RegionData::FromRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1), dc.s.brush.get(),
                   dc.s.rop2);
    else
        FillRegion(dc, RegionData::FromRect(r.left, r.top, r.right, r.bottom), dc.s.brush.get(), dc.s.rop2);
    Lines(dc, RectangleOutline(r), true);
}

std::vector<POINT> RectangleOutline(RECT r) {
    return {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
}

RegionData PathRegion(const std::vector<std::vector<POINT>>& figures, int fillMode) {
    // Every figure is a polygon of the region, so a path rectangle, which runs through its last pixel column and
    // row, leaves them out of the region, as a polygon region leaves out its right and bottom edges.
    std::vector<std::pair<double, double>> pts;
    std::vector<int> counts;
    for (auto& f : figures) {
        if (f.size() < 3)
            continue; // no area
        for (auto& p : f)
            pts.push_back({(double)p.x, (double)p.y});
        counts.push_back((int)f.size());
    }
    return PolygonRegion(pts, counts, fillMode);
}

namespace {
void RoundShape(DcObject& dc, RECT r, int cw, int ch, bool ellipse) {
    if (r.right - r.left < 1 || r.bottom - r.top < 1)
        return;
    auto shape = [&](int l, int t, int rr, int b) {
        return ellipse ? EllipseRegion(l, t, rr, b) : RoundRectRegion(l, t, rr, b, cw, ch);
    };
    const PenObject& pen = *dc.s.pen;
    if (pen.Style() == PS_NULL) {
        FillRegion(dc, shape(r.left, r.top, r.right - 1, r.bottom - 1), dc.s.brush.get(), dc.s.rop2);
        return;
    }
    int w = std::max(1, DeviceWidth(dc, pen.width));
    RegionData outer = shape(r.left, r.top, r.right, r.bottom);
    RegionData inner = shape(r.left + w, r.top + w, r.right - w, r.bottom - w);
    FillRegion(dc, inner, dc.s.brush.get(), dc.s.rop2);
    RegionData ring = RegionData::Combine(outer, inner, RGN_DIFF);
    PaintShape(
        dc, [&](cairo_t* cr) { RegionPath(cr, ring), cairo_fill(cr); }, PenColor(dc, pen), nullptr, dc.s.rop2);
}
} // namespace

void Ellipse(DcObject& dc, RECT r) { RoundShape(dc, r, 0, 0, true); }
void RoundRect(DcObject& dc, RECT r, int w, int h) { RoundShape(dc, r, w, h, false); }

bool SetPixel(DcObject& dc, POINT p, COLORREF c) {
    if (!DrawClip(dc).Contains(p.x, p.y))
        return false;
    if (dc.kind == DcKind::EnhMetafile && dc.picture) {
        // A metafile keeps the pixel as a point: played back at any size it is one pixel.
        MetaLine dot;
        dot.color = c;
        const POINT pts[2] = {p, {p.x + 1, p.y}};
        CosmeticLine(dc, pts, 2, dot);
        return true;
    }
    if (dc.TargetIsImage()) {
        PixelWriter out(dc);
        out.Row(p.y)[p.x] = out.Drawn(Pixel(c));
        return true;
    }
    PaintShape(
        dc, [&](cairo_t* cr) { cairo_rectangle(cr, p.x, p.y, 1, 1), cairo_fill(cr); }, c, nullptr, R2_COPYPEN);
    return true;
}

COLORREF GetPixel(DcObject& dc, POINT p) {
    cairo_surface_t* t = dc.Target();
    if (!t || cairo_surface_get_type(t) != CAIRO_SURFACE_TYPE_IMAGE || !EffectiveClip(dc).Contains(p.x, p.y))
        return CLR_INVALID;
    dc.Sync(false);
    cairo_surface_flush(t);
    const unsigned char* data = cairo_image_surface_get_data(t);
    int stride = cairo_image_surface_get_stride(t);
    uint32_t px = ((const uint32_t*)(data + (size_t)(p.y + dc.originY) * stride))[p.x + dc.originX];
    return Colorref(px);
}

namespace {

// Grey-level text as GDI draws it on a bitmap: the glyphs' coverage in 16 steps (a pixel less than an eighth covered
// keeps its colour), each step moving a colour channel from the background towards the text by a fixed share, a
// larger share when the text is the lighter of the two in that channel, so that light text on a dark ground keeps
// its weight. The shares are the ones Wine's GDI draws with, which the conformance checks compare.
constexpr unsigned char kDarkerShare[16] = {0, 15, 22, 30, 38, 47, 56, 66, 77, 88, 101, 115, 131, 151, 178, 255};
constexpr unsigned char kLighterShare[16] = {0,   104, 124, 140, 154, 167, 178, 189,
                                             199, 208, 217, 225, 233, 240, 248, 255};

// The step of each coverage value, looked up per pixel where glyphs overlap.
constexpr std::array<unsigned char, 256> kCoverageStep = [] {
    std::array<unsigned char, 256> steps{};
    for (int c = 0; c < 256; ++c)
        steps[(size_t)c] = CoverageStep(c);
    return steps;
}();

// Lays a text colour on one pixel at a coverage step, remembering the last ground each step was laid on: text is
// mostly drawn on a plain ground, where each pixel then costs one comparison.
class StepLayer {
public:
    explicit StepLayer(uint32_t colour) : colour_(colour) {
        for (uint32_t& g : grounds_)
            g = 0xFFFFFFFFu; // no ground yet: never a 24-bit colour
    }
    void Lay(uint32_t& px, int step) {
        const uint32_t ground = px & 0x00FFFFFFu;
        if (grounds_[step] != ground) {
            grounds_[step] = ground;
            outs_[step] = Blend(ground, step);
        }
        px = outs_[step];
    }
    uint32_t Colour() const { return colour_; }
    // Lays n pixels from their steps (0: left alone).
    void LaySpan(uint32_t* px, const unsigned char* steps, int n) {
        for (int k = 0; k < n; ++k)
            if (const int step = steps[k])
                Lay(px[k], step);
    }

private:
    uint32_t Blend(uint32_t ground, int step) const {
        uint32_t out = 0xFF000000u;
        for (int shift : {16, 8, 0}) {
            int text = (int)(colour_ >> shift) & 0xFF, back = (int)(ground >> shift) & 0xFF;
            int share = text > back ? kLighterShare[step] : kDarkerShare[step];
            // The share's part of the way, rounded towards the text.
            int part = (std::abs(text - back) * share + 254) / 255;
            out |= (uint32_t)(text < back ? back - part : back + part) << shift;
        }
        return out;
    }
    uint32_t colour_;
    uint32_t grounds_[16];
    uint32_t outs_[16] = {};
};

// Whether v is a whole number (without a call to floor for the usual coordinates).
bool Whole(double v) { return std::fabs(v) < 1e9 ? v == (double)(long long)v : v == std::floor(v); }

// Draws upright glyphs at whole pixels onto an image target through their coverage; false for any other target or
// text, which cairo draws.
bool SmoothedGlyphs(DcObject& dc, const FontInstance& font, const std::vector<cairo_glyph_t>& glyphs,
                    const RECT* clip) {
    if (!dc.TargetIsImage() || glyphs.empty() || EscapementOf(font) != 0)
        return false;
    struct Placed {
        const GlyphCoverage* g;
        int x, y; // the coverage's top left
    };
    // Kept from call to call: text is drawn often, in short runs.
    thread_local std::vector<Placed> placedKept;
    std::vector<Placed>& placed = placedKept;
    placed.clear();
    RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const cairo_glyph_t& glyph : glyphs) {
        if (!Whole(glyph.x) || !Whole(glyph.y))
            return false;
        const GlyphCoverage* g = CoverageOf(font, glyph.index);
        if (!g)
            continue;
        Placed p{g, (int)glyph.x + g->left, (int)glyph.y - g->top};
        box.left = std::min(box.left, (LONG)p.x), box.top = std::min(box.top, (LONG)p.y);
        box.right = std::max(box.right, (LONG)(p.x + g->width)),
        box.bottom = std::max(box.bottom, (LONG)(p.y + g->rows));
        placed.push_back(p);
    }
    // Only what the clip lets through is worked on.
    const DrawClip drawClip(dc);
    for (const RECT* limit : {clip, &drawClip.box})
        if (limit) {
            box.left = std::max(box.left, limit->left), box.top = std::max(box.top, limit->top);
            box.right = std::min(box.right, limit->right), box.bottom = std::min(box.bottom, limit->bottom);
        }
    if (placed.empty() || box.left >= box.right || box.top >= box.bottom)
        return true;
    // The colours laid are kept from call to call while the text colour stays (a redraw draws many short runs).
    thread_local StepLayer kept(0);
    struct KeptLayer {
        StepLayer& slot;
        StepLayer layer;
        ~KeptLayer() { slot = layer; }
    } keptLayer{kept, kept.Colour() == Pixel(dc.s.textColor) ? kept : StepLayer(Pixel(dc.s.textColor))};
    StepLayer& layer = keptLayer.layer;
    // Glyphs whose coverage does not meet (the common case: side by side, left to right) are laid each from its
    // own steps, with no coverage to add up.
    bool apart = drawClip.simple;
    // Most often each glyph's coverage starts right of all but the one before it, and right of that one's in every
    // row (a glyph's corner may reach over its neighbour's); else all glyphs are compared row by row.
    bool inOrder = true;
    int farRight = INT_MIN; // where the coverage of the glyphs before the previous one ends
    for (size_t i = 1; apart && inOrder && i < placed.size(); ++i) {
        const Placed &before = placed[i - 1], &p = placed[i];
        inOrder = p.x + p.g->inkLeft >= farRight;
        if (inOrder && p.x + p.g->inkLeft < before.x + before.g->inkRight) {
            const int y0 = std::max(p.y, before.y), y1 = std::min(p.y + p.g->rows, before.y + before.g->rows);
            for (int y = y0; apart && y < y1; ++y) {
                const GlyphCoverage::RowSpans &a = before.g->spans[(size_t)(y - before.y)],
                                              &b = p.g->spans[(size_t)(y - p.y)];
                apart = a.inkFirst == a.inkEnd || b.inkFirst == b.inkEnd || before.x + a.inkEnd <= p.x + b.inkFirst;
            }
        }
        farRight = std::max(farRight, before.x + before.g->inkRight);
    }
    if (apart && !inOrder) {
        int top = INT_MAX, bottom = INT_MIN;
        for (const Placed& p : placed)
            top = std::min(top, p.y), bottom = std::max(bottom, p.y + p.g->rows);
        // Per row, where the coverage of the glyphs so far ends.
        thread_local std::vector<int> inkEndKept;
        std::vector<int>& inkEnd = inkEndKept;
        inkEnd.assign((size_t)(bottom - top), INT_MIN);
        for (const Placed& p : placed) {
            for (int y = 0; apart && y < p.g->rows; ++y) {
                const GlyphCoverage::RowSpans& r = p.g->spans[(size_t)y];
                if (r.inkFirst == r.inkEnd)
                    continue;
                int& end = inkEnd[(size_t)(p.y + y - top)];
                apart = p.x + r.inkFirst >= end;
                end = p.x + r.inkEnd;
            }
            if (!apart)
                break;
        }
    }
    if (apart) {
        const TargetPixels pixels(dc);
        // Everything a row needs is read once into locals: the pixels written could alias it.
        for (const Placed& p : placed) {
            const int gx = p.x, gy = p.y, gw = p.g->width;
            const unsigned char* steps = p.g->steps.data();
            const GlyphCoverage::RowSpans* spans = p.g->spans.data();
            const int x0 = std::max(gx, (int)box.left) - gx, x1 = std::min(gx + gw, (int)box.right) - gx;
            const int y0 = std::max(gy, (int)box.top), y1 = std::min(gy + p.g->rows, (int)box.bottom);
            for (int y = y0; y < y1; ++y) {
                const GlyphCoverage::RowSpans r = spans[y - gy];
                const int first = std::max(x0, r.stepFirst), end = std::min(x1, r.stepEnd);
                if (first < end)
                    layer.LaySpan(pixels.Row(y) + gx + first, steps + (size_t)(y - gy) * gw + first, end - first);
            }
        }
        return true;
    }
    // Overlapping glyphs add up, as their outlines would.
    const int mw = box.right - box.left, mh = box.bottom - box.top;
    thread_local std::vector<unsigned char> coverageKept;
    std::vector<unsigned char>& coverage = coverageKept;
    coverage.assign((size_t)mw * mh, 0);
    for (const Placed& p : placed) {
        const int x0 = std::max(0, (int)box.left - p.x), x1 = std::min(p.g->width, (int)box.right - p.x);
        const int y0 = std::max(0, (int)box.top - p.y), y1 = std::min(p.g->rows, (int)box.bottom - p.y);
        for (int y = y0; y < y1; ++y) {
            const unsigned char* from = p.g->coverage.data() + (size_t)y * p.g->width;
            unsigned char* to = coverage.data() + (size_t)(p.y + y - box.top) * mw;
            const int at = p.x - box.left; // the glyph's first column in the run's box
            for (int x = x0; x < x1; ++x)
                to[at + x] = (unsigned char)std::min(255, to[at + x] + from[x]);
        }
    }
    // The clip as a rectangle needs no region (text is drawn often).
    if (!drawClip.simple) {
        ForEachPixel(dc, box, [&](uint32_t& px, int x, int y) {
            if (int step = kCoverageStep[coverage[(size_t)(y - box.top) * mw + (x - box.left)]])
                layer.Lay(px, step);
        });
        return true;
    }
    const TargetPixels pixels(dc);
    for (int y = box.top; y < box.bottom; ++y) {
        uint32_t* row = pixels.Row(y);
        const unsigned char* cov = coverage.data() + (size_t)(y - box.top) * mw;
        for (int x = 0; x < mw; ++x)
            if (int step = kCoverageStep[cov[x]])
                layer.Lay(row[box.left + x], step);
    }
    return true;
}

} // namespace

void Text(DcObject& dc, const FontInstance& font, const ShapedText& shaped, double x, double y, int escapement,
          const RECT* opaque, const RECT* clip) {
    cairo_t* cr = Begin(dc);
    if (!cr)
        return;
    if (clip) {
        cairo_rectangle(cr, clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top);
        cairo_clip(cr);
    }
    FontMetrics m = MetricsOf(font);
    double angle = escapement * M_PI / 1800.0;
    double ux = std::cos(angle), uy = -std::sin(angle); // along the baseline
    double vx = -uy, vy = ux;                           // down the cell
    if (opaque) {
        SetColor(cr, dc.s.bkColor);
        cairo_rectangle(cr, opaque->left, opaque->top, opaque->right - opaque->left, opaque->bottom - opaque->top);
        cairo_fill(cr);
    } else if (dc.s.bkMode == OPAQUE && shaped.width > 0) {
        SetColor(cr, dc.s.bkColor);
        double tx = x - vx * m.ascent, ty = y - vy * m.ascent;
        cairo_move_to(cr, tx, ty);
        cairo_line_to(cr, tx + ux * shaped.width, ty + uy * shaped.width);
        cairo_line_to(cr, tx + ux * shaped.width + vx * m.height, ty + uy * shaped.width + vy * m.height);
        cairo_line_to(cr, tx + vx * m.height, ty + vy * m.height);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    std::vector<cairo_glyph_t> glyphs;
    glyphs.reserve(shaped.glyphs.size());
    double pen = 0;
    for (size_t i = 0; i < shaped.glyphs.size(); ++i) {
        glyphs.push_back({shaped.glyphs[i], x + ux * pen, y + uy * pen});
        pen += shaped.advances[i];
    }
    if (!(IsSmoothed(font) && SmoothedGlyphs(dc, font, glyphs, clip))) {
        SetColor(cr, dc.s.textColor);
        cairo_set_scaled_font(cr, ScaledFontOf(font));
        cairo_show_glyphs(cr, glyphs.data(), (int)glyphs.size());
    }
    auto bar = [&](double offset, double thickness) {
        double tx = x + vx * offset, ty = y + vy * offset;
        cairo_move_to(cr, tx, ty);
        cairo_line_to(cr, tx + ux * pen, ty + uy * pen);
        cairo_line_to(cr, tx + ux * pen + vx * thickness, ty + uy * pen + vy * thickness);
        cairo_line_to(cr, tx + vx * thickness, ty + vy * thickness);
        cairo_close_path(cr);
        cairo_fill(cr);
    };
    double thick = std::max(1.0, std::round(m.emSize / 14.0));
    if (IsUnderline(font))
        bar(std::max(1.0, std::round(m.descent / 2.0)), thick);
    if (IsStrikeOut(font))
        bar(-std::round(m.ascent / 3.0), thick);
    End(dc, cr);
}

namespace {

// How the source pixels that fall on one destination pixel make it: the one at its centre, or (shrinking) all of
// them ANDed (BLACKONWHITE), ORed (WHITEONBLACK) or averaged (HALFTONE).
enum class Combine { Centre, And, Or, Average };

Combine CombineFor(int stretchMode) {
    switch (stretchMode) {
    case BLACKONWHITE:
        return Combine::And;
    case WHITEONBLACK:
        return Combine::Or;
    case HALFTONE:
        return Combine::Average;
    default:
        return Combine::Centre;
    }
}

// Reads source pixels for a destination of dw x dh: raw 32-bit words for image sources (alpha included), a
// rendering for recorded ones.
struct SourceSampler {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    bool ok = false;
    SourceSampler(DcObject& src, RECT s, int dw, int dh, Combine combine = Combine::Centre) {
        w = std::abs(dw);
        h = std::abs(dh);
        if (w == 0 || h == 0)
            return;
        px.assign((size_t)w * h, 0);
        cairo_surface_t* t = src.Target();
        if (!t)
            return;
        src.Sync(false);
        int sw = s.right - s.left, sh = s.bottom - s.top;
        if (cairo_surface_get_type(t) == CAIRO_SURFACE_TYPE_IMAGE) {
            cairo_surface_flush(t);
            const unsigned char* data = cairo_image_surface_get_data(t);
            int stride = cairo_image_surface_get_stride(t);
            int tw = cairo_image_surface_get_width(t), th = cairo_image_surface_get_height(t);
            auto at = [&](int sx, int sy, uint32_t* v) {
                sx += s.left + src.originX;
                sy += s.top + src.originY;
                if (sx < 0 || sy < 0 || sx >= tw || sy >= th)
                    return false;
                *v = ((const uint32_t*)(data + (size_t)sy * stride))[sx];
                return true;
            };
            // The source span [first, last) of destination pixel i of n, out of m source pixels; when growing,
            // the one pixel at the destination pixel's centre.
            auto span = [](int i, int n, int m, int* first, int* last) {
                if (m <= n) {
                    *first = (int)((2LL * i + 1) * m / (2LL * n));
                    *last = *first + 1;
                } else {
                    *first = (int)((long long)i * m / n);
                    *last = (int)((long long)(i + 1) * m / n);
                }
            };
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    uint32_t v = 0;
                    if (combine == Combine::Centre) {
                        at((int)((2LL * x + 1) * sw / (2LL * w)), (int)((2LL * y + 1) * sh / (2LL * h)), &v);
                    } else {
                        int x0, x1, y0, y1;
                        span(x, w, sw, &x0, &x1);
                        span(y, h, sh, &y0, &y1);
                        uint32_t acc = combine == Combine::And ? 0xFFFFFFFFu : 0;
                        unsigned long long sum[4] = {0, 0, 0, 0};
                        int count = 0;
                        for (int sy = y0; sy < y1; ++sy)
                            for (int sx = x0; sx < x1; ++sx) {
                                uint32_t p;
                                if (!at(sx, sy, &p))
                                    continue;
                                ++count;
                                if (combine == Combine::And)
                                    acc &= p;
                                else if (combine == Combine::Or)
                                    acc |= p;
                                else
                                    for (int c = 0; c < 4; ++c)
                                        sum[c] += (p >> (8 * c)) & 0xFF;
                            }
                        if (count && combine == Combine::Average)
                            for (int c = 0; c < 4; ++c)
                                v |= (uint32_t)(sum[c] / count) << (8 * c);
                        else if (count)
                            v = acc;
                    }
                    px[(size_t)y * w + x] = v;
                }
        } else {
            cairo_surface_t* tmp =
                cairo_image_surface_create_for_data((unsigned char*)px.data(), CAIRO_FORMAT_ARGB32, w, h, w * 4);
            cairo_t* cr = cairo_create(tmp);
            cairo_scale(cr, (double)w / sw, (double)h / sh);
            cairo_set_source_surface(cr, t, -(s.left + src.originX), -(s.top + src.originY));
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
            cairo_destroy(cr);
            cairo_surface_destroy(tmp);
        }
        // Negative destination extents mirror.
        if (dw < 0)
            for (int y = 0; y < h; ++y)
                std::reverse(px.begin() + (size_t)y * w, px.begin() + (size_t)(y + 1) * w);
        if (dh < 0)
            for (int y = 0; y < h / 2; ++y)
                std::swap_ranges(px.begin() + (size_t)y * w, px.begin() + (size_t)(y + 1) * w,
                                 px.begin() + (size_t)(h - 1 - y) * w);
        ok = true;
    }
    uint32_t At(int x, int y) const { return px[(size_t)y * w + x]; }
};

// An unstretched copy from an RGB24 image onto another image that is no DIB section: the rows themselves, as
// cairo's SOURCE paint copies them (all four bytes onto RGB24, with 0xFF in the fourth onto ARGB32). False when
// the copy needs the general path (the same surface, a source rectangle off the source, other formats).
bool CopyPixels(DcObject& dst, RECT d, DcObject& src, RECT s) {
    cairo_surface_t* dt = dst.Target();
    cairo_surface_t* st = src.Target();
    if (!dt || !st || dt == st || !dst.TargetIsImage() || !src.TargetIsImage() || IsDibTarget(dst))
        return false;
    const cairo_format_t df = cairo_image_surface_get_format(dt);
    if (cairo_image_surface_get_format(st) != CAIRO_FORMAT_RGB24 ||
        (df != CAIRO_FORMAT_RGB24 && df != CAIRO_FORMAT_ARGB32))
        return false;
    const int w = d.right - d.left, h = d.bottom - d.top;
    if (w <= 0 || h <= 0 || s.right - s.left != w || s.bottom - s.top != h)
        return false;
    const int sx = s.left + src.originX, sy = s.top + src.originY;
    if (sx < 0 || sy < 0 || sx + w > cairo_image_surface_get_width(st) || sy + h > cairo_image_surface_get_height(st))
        return false;
    src.Sync(false);
    const DrawClip clip(dst);
    if (clip.Empty())
        return true;
    cairo_surface_flush(st);
    const unsigned char* sdata = cairo_image_surface_get_data(st);
    const int sstride = cairo_image_surface_get_stride(st);
    PixelWriter out(dst);
    const uint32_t opaque = df == CAIRO_FORMAT_ARGB32 ? 0xFF000000u : 0;
    ForClippedRects(clip, RegionData::FromRect(d.left, d.top, d.right, d.bottom), [&](int l, int t, int r, int b) {
        for (int y = t; y < b; ++y) {
            const auto* from = (const uint32_t*)(sdata + (size_t)(y - d.top + sy) * sstride) + (l - d.left + sx);
            uint32_t* to = out.Row(y) + l;
            // Onto ARGB32 the fourth byte is set in the same pass as the copy.
            if (opaque)
                for (int x = 0; x < r - l; ++x)
                    to[x] = from[x] | opaque;
            else
                std::memmove(to, from, sizeof(uint32_t) * (size_t)(r - l));
        }
    });
    return true;
}

RECT Normal(RECT r) {
    return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom)};
}

} // namespace

bool Blt(DcObject& dst, RECT d, DcObject* src, RECT s, DWORD rop) {
    rop &= 0x00FFFFFF;
    unsigned table = (rop >> 16) & 0xFF;
    bool usesSource = ((table >> 2) & 0x33) != (table & 0x33);
    RECT nd = Normal(d);
    if (nd.right == nd.left || nd.bottom == nd.top)
        return true;
    if (usesSource && !src)
        return false;
    const BrushObject* brush = dst.s.brush.get();
    uint32_t pat = Pixel(BrushColor(dst, brush));
    switch (rop) {
    case BLACKNESS:
    case WHITENESS: {
        BrushObject b;
        b.color = rop == BLACKNESS ? RGB(0, 0, 0) : RGB(255, 255, 255);
        FillRegion(dst, RegionData::FromRect(nd.left, nd.top, nd.right, nd.bottom), &b, R2_COPYPEN);
        return true;
    }
    case PATCOPY:
        FillRegion(dst, RegionData::FromRect(nd.left, nd.top, nd.right, nd.bottom), brush, R2_COPYPEN);
        return true;
    case DSTINVERT:
        InvertRegion(dst, RegionData::FromRect(nd.left, nd.top, nd.right, nd.bottom));
        return true;
    default:
        break;
    }
    // Between monochrome and colour the source is converted first: white to the destination's background colour
    // and black to its text colour; colour to monochrome, the source's background colour to white, all else black.
    bool srcMono = src && src->kind == DcKind::Memory && src->s.bitmap && src->s.bitmap->bitsPixel == 1;
    bool dstMono = dst.kind == DcKind::Memory && dst.s.bitmap && dst.s.bitmap->bitsPixel == 1;
    bool convert = usesSource && srcMono != dstMono;
    bool stretched = (d.right - d.left) != (s.right - s.left) || (d.bottom - d.top) != (s.bottom - s.top);
    if (rop == SRCCOPY && (!dst.TargetIsImage() || (!convert && !stretched))) {
        if (src && CopyPixels(dst, d, *src, s))
            return true;
        cairo_surface_t* st = src->Target();
        if (!st)
            return false;
        src->Sync(false);
        int sw = s.right - s.left, sh = s.bottom - s.top;
        if (sw == 0 || sh == 0)
            return true;
        cairo_surface_t* source = st;
        bool copied = false;
        if (st == dst.Target()) {
            // Overlapping copy within one surface: take the source pixels first.
            source = cairo_surface_create_similar_image(st, CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(st),
                                                        cairo_image_surface_get_height(st));
            cairo_t* c = cairo_create(source);
            cairo_set_source_surface(c, st, 0, 0);
            cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
            cairo_paint(c);
            cairo_destroy(c);
            copied = true;
        }
        cairo_t* cr = Begin(dst);
        if (cr) {
            cairo_rectangle(cr, nd.left, nd.top, nd.right - nd.left, nd.bottom - nd.top);
            cairo_clip(cr);
            cairo_translate(cr, d.left, d.top);
            cairo_scale(cr, (double)(d.right - d.left) / sw, (double)(d.bottom - d.top) / sh);
            cairo_set_source_surface(cr, source, -(s.left + src->originX), -(s.top + src->originY));
            bool stretched = (d.right - d.left) != sw || (d.bottom - d.top) != sh;
            cairo_pattern_set_filter(cairo_get_source(cr), stretched && dst.s.stretchMode == HALFTONE
                                                               ? CAIRO_FILTER_GOOD
                                                               : CAIRO_FILTER_NEAREST);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_paint(cr);
            End(dst, cr);
        }
        if (copied)
            cairo_surface_destroy(source);
        return true;
    }
    if (!dst.TargetIsImage())
        return false; // other raster operations need pixels
    std::unique_ptr<SourceSampler> sampler;
    if (usesSource) {
        sampler =
            std::make_unique<SourceSampler>(*src, s, d.right - d.left, d.bottom - d.top, CombineFor(dst.s.stretchMode));
        if (!sampler->ok)
            return false;
        if (convert)
            for (uint32_t& p : sampler->px)
                p = srcMono ? ((p & 0x00FFFFFF) ? Pixel(dst.s.bkColor) : Pixel(dst.s.textColor))
                            : ((p & 0x00FFFFFF) == (Pixel(src->s.bkColor) & 0x00FFFFFF) ? 0x00FFFFFFu : 0);
    }
    ForEachPixel(dst, nd, [&](uint32_t& px, int x, int y) {
        uint32_t sp = sampler ? sampler->At(x - nd.left, y - nd.top) : 0;
        px = 0xFF000000u | (Rop3Value(rop, pat, sp, px) & 0x00FFFFFFu);
    });
    return true;
}

bool Transparent(DcObject& dst, RECT d, DcObject& src, RECT s, COLORREF key) {
    if (Settings().transparentBltFails)
        return false;
    if (d.right <= d.left || d.bottom <= d.top || s.right <= s.left || s.bottom <= s.top)
        return false;
    SourceSampler sampler(src, s, d.right - d.left, d.bottom - d.top);
    if (!sampler.ok)
        return false;
    uint32_t k = Pixel(key) & 0x00FFFFFF;
    if (!dst.TargetIsImage()) {
        // Vector targets get the kept pixels as an image with the key colour cleared.
        cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sampler.w, sampler.h);
        cairo_surface_flush(img);
        unsigned char* data = cairo_image_surface_get_data(img);
        int stride = cairo_image_surface_get_stride(img);
        for (int y = 0; y < sampler.h; ++y)
            for (int x = 0; x < sampler.w; ++x) {
                uint32_t p = sampler.At(x, y);
                ((uint32_t*)(data + (size_t)y * stride))[x] = (p & 0x00FFFFFF) == k ? 0 : (0xFF000000u | p);
            }
        cairo_surface_mark_dirty(img);
        Image(dst, d, img, 0, 0, sampler.w, sampler.h, false);
        cairo_surface_destroy(img);
        return true;
    }
    ForEachPixel(dst, d, [&](uint32_t& px, int x, int y) {
        uint32_t p = sampler.At(x - d.left, y - d.top);
        if ((p & 0x00FFFFFF) != k)
            px = 0xFF000000u | (p & 0x00FFFFFF);
    });
    return true;
}

bool Alpha(DcObject& dst, RECT d, DcObject& src, RECT s, BLENDFUNCTION bf) {
    if (!Settings().alphaBlendAvailable || bf.BlendOp != AC_SRC_OVER)
        return false;
    if (d.right <= d.left || d.bottom <= d.top || s.right <= s.left || s.bottom <= s.top)
        return false;
    RECT sb = TargetBounds(src);
    if (src.TargetIsImage() && (s.left < sb.left || s.top < sb.top || s.right > sb.right || s.bottom > sb.bottom))
        return false; // the source rectangle must lie inside the source surface
    SourceSampler sampler(src, s, d.right - d.left, d.bottom - d.top);
    if (!sampler.ok)
        return false;
    unsigned ca = bf.SourceConstantAlpha;
    bool perPixel = (bf.AlphaFormat & AC_SRC_ALPHA) != 0;
    auto blend = [&](uint32_t sp, uint32_t dp) {
        unsigned sa = perPixel ? (sp >> 24) : 255;
        unsigned k = (sa * ca + 127) / 255; // effective source alpha
        uint32_t out = 0;
        for (int sh = 0; sh < 32; sh += 8) {
            unsigned sc = (sp >> sh) & 0xFF, dc = (dp >> sh) & 0xFF;
            if (sh == 24 && !perPixel)
                sc = 255;
            unsigned v = (sc * ca + 127) / 255 + (dc * (255 - k) + 127) / 255;
            out |= (std::min(v, 255u)) << sh;
        }
        return out;
    };
    if (!dst.TargetIsImage()) {
        // Vector targets: premultiplied source image painted over with the constant alpha.
        cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sampler.w, sampler.h);
        cairo_surface_flush(img);
        unsigned char* data = cairo_image_surface_get_data(img);
        int stride = cairo_image_surface_get_stride(img);
        for (int y = 0; y < sampler.h; ++y)
            for (int x = 0; x < sampler.w; ++x) {
                uint32_t p = sampler.At(x, y);
                ((uint32_t*)(data + (size_t)y * stride))[x] = perPixel ? p : (p | 0xFF000000u);
            }
        cairo_surface_mark_dirty(img);
        cairo_t* cr = Begin(dst);
        if (cr) {
            cairo_translate(cr, d.left, d.top);
            cairo_set_source_surface(cr, img, 0, 0);
            cairo_paint_with_alpha(cr, ca / 255.0);
            End(dst, cr);
        }
        cairo_surface_destroy(img);
        return true;
    }
    ForEachPixel(dst, d, [&](uint32_t& px, int x, int y) { px = blend(sampler.At(x - d.left, y - d.top), px); });
    return true;
}

void Gradient(DcObject& dst, RECT d, const TRIVERTEX& a, const TRIVERTEX& b, bool vertical) {
    int n = vertical ? d.bottom - d.top : d.right - d.left;
    if (n <= 0 || d.right <= d.left || d.bottom <= d.top)
        return;
    for (int i = 0; i < n; ++i) {
        auto mix = [&](COLOR16 p, COLOR16 q) { return (BYTE)(((p >> 8) * (n - i) + (q >> 8) * i) / n); };
        COLORREF c = RGB(mix(a.Red, b.Red), mix(a.Green, b.Green), mix(a.Blue, b.Blue));
        RECT r = vertical ? RECT{d.left, d.top + i, d.right, d.top + i + 1}
                          : RECT{d.left + i, d.top, d.left + i + 1, d.bottom};
        BrushObject br;
        br.color = c;
        FillRegion(dst, RegionData::FromRect(r.left, r.top, r.right, r.bottom), &br, R2_COPYPEN);
    }
}

void Image(DcObject& dst, RECT d, cairo_surface_t* img, double sx, double sy, double sw, double sh, bool smooth) {
    if (sw <= 0 || sh <= 0 || d.right == d.left || d.bottom == d.top)
        return;
    cairo_t* cr = Begin(dst);
    if (!cr)
        return;
    RECT nd = Normal(d);
    cairo_rectangle(cr, nd.left, nd.top, nd.right - nd.left, nd.bottom - nd.top);
    cairo_clip(cr);
    cairo_translate(cr, d.left, d.top);
    cairo_scale(cr, (d.right - d.left) / sw, (d.bottom - d.top) / sh);
    cairo_set_source_surface(cr, img, -sx, -sy);
    cairo_pattern_set_filter(cairo_get_source(cr), smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    End(dst, cr);
}

void Picture(DcObject& dst, cairo_surface_t* recording, double srcX, double srcY, double srcW, double srcH, RECT d) {
    if (srcW <= 0 || srcH <= 0)
        return;
    cairo_t* cr = Begin(dst);
    if (!cr)
        return;
    cairo_translate(cr, d.left, d.top);
    cairo_scale(cr, (d.right - d.left) / srcW, (d.bottom - d.top) / srcH);
    cairo_set_source_surface(cr, recording, -srcX, -srcY);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    End(dst, cr);
}

} // namespace Painter
} // namespace Win32Gdi
