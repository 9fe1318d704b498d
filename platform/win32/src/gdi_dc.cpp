// Device contexts: creation, the attributes SaveDC keeps, coordinate spaces, clipping and object selection.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cwctype>
#include <utility>

#include "gdi_internal.h"
#include "replace_file_bytes.h"
#include "wide_utf8.h"
#include "gdi_objects.h"
#include "gdi_settings.h"

namespace Win32Gdi {

namespace {

// Set dc.kind before calling this: only a Memory DC starts with a bitmap. The other kinds keep a
// null bitmap, which Sync and GetCurrentObject test for. The pen, brush and font are set here so
// that Log can dereference them without a check.
void InitDefaults(DcObject& dc) {
    dc.s.pen = StockPen(BLACK_PEN);
    dc.s.brush = StockBrush(WHITE_BRUSH);
    dc.s.font = StockFont(SYSTEM_FONT);
    dc.s.bitmap = dc.kind == DcKind::Memory ? DefaultBitmap() : nullptr;
}

// The resolution comes from the settings, but the pixel size is fixed at 1280 by 1024. Printer DCs
// fill in these fields from the printer settings instead.
void ApplyScreenCaps(DcObject& dc) {
    dc.dpiX = dc.dpiY = Settings().screenDpi;
    dc.horzRes = dc.physW = 1280;
    dc.vertRes = dc.physH = 1024;
}

// std::lround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. Lengths use this so
// that a length and its negative round to the same size; points have their own rounding further
// down.
LONG RoundHalfAway(double v) { return (LONG)std::lround(v); }

// Makes one logical unit equally long on both axes by shrinking the viewport extent of the axis
// with the larger scale. It never enlarges one. With a window of 100 x 100 and a viewport of 200 x
// -100 the scales are 2 and 1, so the viewport becomes 100 x -100. The signs survive, because they
// hold the axis directions.
void FixIsotropic(DcState& s) {
    if (s.mapMode != MM_ISOTROPIC || s.windowExt.cx == 0 || s.windowExt.cy == 0)
        return;
    double xs = std::fabs((double)s.viewportExt.cx / s.windowExt.cx);
    double ys = std::fabs((double)s.viewportExt.cy / s.windowExt.cy);
    if (xs > ys) {
        long v = RoundHalfAway(std::fabs((double)s.windowExt.cx) * ys);
        s.viewportExt.cx = s.viewportExt.cx < 0 ? -v : v;
    } else if (ys > xs) {
        long v = RoundHalfAway(std::fabs((double)s.windowExt.cy) * xs);
        s.viewportExt.cy = s.viewportExt.cy < 0 ? -v : v;
    }
}

} // namespace

// Only the recording is released here. A surface handed to CreateSurfaceDC stays with its caller.
DcObject::~DcObject() { DestroyRecording(recording); }

// The surface to draw on right now, or null when drawing has nowhere to go. The answer can change
// during the DC's life: selecting another bitmap changes it for a memory DC, and a printer DC has
// a target only while a page is open. Don't keep the pointer across such calls.
cairo_surface_t* DcObject::Target() const {
    switch (kind) {
    case DcKind::Memory:
        return s.bitmap ? s.bitmap->surface : nullptr;
    case DcKind::Surface:
        return external;
    case DcKind::EnhMetafile:
        return recording;
    case DcKind::Printer:
        return job && job->inPage ? recording : nullptr;
    default:
        return nullptr;
    }
}

// False for recording surfaces too, so it separates targets with readable pixels from metafiles
// and printer pages.
bool DcObject::TargetIsImage() const {
    cairo_surface_t* t = Target();
    return t && cairo_surface_get_type(t) == CAIRO_SURFACE_TYPE_IMAGE;
}

// Call it with false before touching the pixels and with true afterwards. Before drawing, a
// bottom-up bitmap takes in what the caller has put in its bits; after drawing, the result goes
// back to them.
void DcObject::Sync(bool afterDrawing) {
    // This has to run before the push below, so that the caller receives pixels that are already
    // snapped. It applies to every memory bitmap, not just the bottom-up ones.
    if (kind == DcKind::Memory && s.bitmap && afterDrawing)
        s.bitmap->SnapToMonochrome();
    if (kind != DcKind::Memory || !s.bitmap || !s.bitmap->bottomUp)
        return;
    if (afterDrawing)
        s.bitmap->PushToCaller();
    else
        s.bitmap->PullFromCaller();
}

// Cairo wants an origin and a size where RECT holds edges: left 10 and right 50 become x 10 and
// width 40. The caller owns the result and gives it back through DestroyRecording.
cairo_surface_t* NewRecording(const RECT& e) {
    cairo_rectangle_t r{(double)e.left, (double)e.top, (double)(e.right - e.left), (double)(e.bottom - e.top)};
    return cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &r);
}

void DestroyRecording(cairo_surface_t* recording) {
    if (!recording)
        return;
    // Finishing first drops the surface's resources even if something else still holds a
    // reference; destroy then gives up ours.
    cairo_surface_finish(recording);
    cairo_surface_destroy(recording);
}

// Logical to device rounds halves up, device to logical halves towards zero (as Wine answers).
static LONG RoundHalfUp(double v) { return (LONG)std::floor(v + 0.5); }
// The small 1e-9 pulls an exact half below the next whole number: 2.5 becomes floor(2.999999999) =
// 2. Negative values are mirrored, so -2.5 gives -2.
static LONG RoundHalfTowardsZero(double v) {
    return (LONG)(v < 0 ? -std::floor(-v + 0.5 - 1e-9) : std::floor(v + 0.5 - 1e-9));
}

POINT ToDevice(const DcObject& dc, int x, int y) {
    const DcState& s = dc.s;
    // MM_TEXT is a plain shift, done in 64 bits so that large coordinates and origins cannot wrap.
    // Sums that don't fit an int fall through to the floating-point path.
    if (s.mapMode == MM_TEXT) {
        // Whole-pixel offsets: the rounding below changes nothing while the sums stay in range.
        const long long dx = (long long)x - s.windowOrg.x + s.viewportOrg.x;
        const long long dy = (long long)y - s.windowOrg.y + s.viewportOrg.y;
        if (dx >= INT_MIN && dx <= INT_MAX && dy >= INT_MIN && dy <= INT_MAX)
            return POINT{(LONG)dx, (LONG)dy};
    }
    double dx, dy;
    ToDeviceF(dc, x, y, dx, dy);
    return POINT{RoundHalfUp(dx), RoundHalfUp(dy)};
}

// Unrounded form of ToDevice, for callers that need fractions of a pixel. In MM_LOMETRIC at 96 dpi
// the window extent is 254 and the viewport extent 96 x -96, so with zero origins the point (254,
// 254) lands on (96, -96).
void ToDeviceF(const DcObject& dc, double x, double y, double& dx, double& dy) {
    const DcState& s = dc.s;
    if (s.mapMode == MM_TEXT) {
        dx = x - s.windowOrg.x + s.viewportOrg.x;
        dy = y - s.windowOrg.y + s.viewportOrg.y;
        return;
    }
    dx = (x - s.windowOrg.x) * (double)s.viewportExt.cx / s.windowExt.cx + s.viewportOrg.x;
    dy = (y - s.windowOrg.y) * (double)s.viewportExt.cy / s.windowExt.cy + s.viewportOrg.y;
}

// Inverse of ToDevice, with window and viewport swapped. Rounding means a round trip need not be
// exact: in MM_HIMETRIC at 96 dpi device x 1 is 2540 / 96 = 26.46, which gives 26.
POINT ToLogical(const DcObject& dc, int x, int y) {
    const DcState& s = dc.s;
    if (s.mapMode == MM_TEXT)
        return POINT{x - s.viewportOrg.x + s.windowOrg.x, y - s.viewportOrg.y + s.windowOrg.y};
    double lx = (x - s.viewportOrg.x) * (double)s.windowExt.cx / s.viewportExt.cx + s.windowOrg.x;
    double ly = (y - s.viewportOrg.y) * (double)s.windowExt.cy / s.viewportExt.cy + s.windowOrg.y;
    return POINT{RoundHalfTowardsZero(lx), RoundHalfTowardsZero(ly)};
}

// A negative extent turns an axis round, so the converted corners are sorted again. In MM_LOMETRIC
// at 96 dpi, top 0 and bottom 254 become 0 and -96, and the result has top -96 and bottom 0.
// Region code relies on ordered edges.
RECT ToDeviceRect(const DcObject& dc, const RECT& r) {
    POINT a = ToDevice(dc, r.left, r.top), b = ToDevice(dc, r.right, r.bottom);
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Device pixels per logical unit, without the axis direction. Use it for lengths; positions need
// ToDevice, which keeps the sign and the origins.
double ScaleX(const DcObject& dc) {
    if (dc.s.mapMode == MM_TEXT)
        return 1.0;
    return std::fabs((double)dc.s.viewportExt.cx / dc.s.windowExt.cx);
}
double ScaleY(const DcObject& dc) {
    if (dc.s.mapMode == MM_TEXT)
        return 1.0;
    return std::fabs((double)dc.s.viewportExt.cy / dc.s.windowExt.cy);
}

// May come out as 0 for thin lines: one MM_LOMETRIC unit at 96 dpi is 0.38 pixel. Callers that
// need a visible width must handle that themselves.
int DeviceWidth(const DcObject& dc, int logicalWidth) { return (int)RoundHalfAway(logicalWidth * ScaleX(dc)); }

// Converts a distance, not a position: origins play no part and the sign of dy is kept, whichever
// way the axis runs. In MM_LOMETRIC at 96 dpi, 96 pixels give 254.
int LogicalFromDeviceY(const DcObject& dc, int dy) { return (int)RoundHalfAway(dy / ScaleY(dc)); }
int LogicalFromDeviceX(const DcObject& dc, int dx) { return (int)RoundHalfAway(dx / ScaleX(dc)); }

// The drawable area in device coordinates, from which all clipping starts. A DC with no image to
// draw on gets an empty rectangle, so everything is clipped away.
RECT TargetBounds(const DcObject& dc) {
    // Metafiles and printers are answered before the surface is looked at, because their target is
    // a recording, which has no pixel size to ask for. A printer therefore has bounds between
    // pages as well.
    if (dc.kind == DcKind::EnhMetafile)
        return RECT{-32768, -32768, 32768, 32768};
    if (dc.kind == DcKind::Printer || dc.kind == DcKind::Info)
        return RECT{0, 0, dc.horzRes, dc.vertRes};
    cairo_surface_t* t = dc.Target();
    if (!t || cairo_surface_get_type(t) != CAIRO_SURFACE_TYPE_IMAGE)
        return RECT{0, 0, 0, 0};
    int w = cairo_image_surface_get_width(t), h = cairo_image_surface_get_height(t);
    // Device (0, 0) lies at the origin inside the surface, so the bounds move the other way. A 200
    // x 100 surface with origin (10, 20) gives left -10, top -20, right 190 and bottom 80.
    return RECT{-dc.originX, -dc.originY, w - dc.originX, h - dc.originY};
}

// What may really be drawn on: the target's bounds cut by the system clip and then by the
// application's clip. It is worked out afresh on each call, so a newly selected bitmap or a
// changed system clip counts at once.
RegionData EffectiveClip(const DcObject& dc) {
    RECT b = TargetBounds(dc);
    RegionData r = RegionData::FromRect(b.left, b.top, b.right, b.bottom);
    if (dc.hasSystemClip)
        r = RegionData::Combine(r, dc.systemClip, RGN_AND);
    if (dc.s.hasClip)
        r = RegionData::Combine(r, dc.s.clip, RGN_AND);
    return r;
}

// Shortcut for EffectiveClip when the clip is a single rectangle: only boxes are intersected and
// no region is built. On false, box is left unwritten and the caller needs the full region.
bool SimpleClip(const DcObject& dc, RECT* box) {
    RECT b = TargetBounds(dc);
    for (const RegionData* clip : {dc.hasSystemClip ? &dc.systemClip : nullptr, dc.s.hasClip ? &dc.s.clip : nullptr}) {
        if (!clip)
            continue;
        if (clip->Complexity() == COMPLEXREGION)
            return false;
        RECT c = clip->Box();
        b = RECT{std::max(b.left, c.left), std::max(b.top, c.top), std::min(b.right, c.right),
                 std::min(b.bottom, c.bottom)};
    }
    // Rectangles that don't meet leave crossed edges, for example left 50 and right 30. These
    // become the zero rectangle, so that callers see one form of empty.
    if (b.left >= b.right || b.top >= b.bottom)
        b = RECT{0, 0, 0, 0};
    *box = b;
    return true;
}

// Must stay in step with the early return in Log, which tests the same three destinations.
bool Logs(const DcObject& dc) {
    return dc.logging || (dc.kind == DcKind::Printer && dc.job && dc.job->inPage) ||
           (dc.kind == DcKind::EnhMetafile && dc.picture);
}

// Records a call together with the attributes in force at that moment, so later changes to the DC
// don't alter the entry. One call can go to several logs: the DC's own, the open page's and the
// metafile's.
void Log(DcObject& dc, const char* op, std::vector<long> args, const std::wstring& text, const BrushObject* brush) {
    bool toPage = dc.kind == DcKind::Printer && dc.job && dc.job->inPage;
    bool toPicture = dc.kind == DcKind::EnhMetafile && dc.picture;
    if (!dc.logging && !toPage && !toPicture)
        return;
    Win32Test::GdiCall c;
    c.op = op;
    c.args = std::move(args);
    c.text = text;
    c.penColor = dc.s.pen->color;
    c.penStyle = dc.s.pen->Style();
    c.penWidth = dc.s.pen->width;
    // A brush passed in, as for a fill with an explicit brush, takes precedence over the selected
    // one.
    const BrushObject* b = brush ? brush : dc.s.brush.get();
    c.brushColor = b->color;
    c.brushStyle = (int)b->style;
    c.textColor = dc.s.textColor;
    c.bkColor = dc.s.bkColor;
    c.bkMode = dc.s.bkMode;
    c.textAlign = dc.s.textAlign;
    c.font = dc.s.font->lf;
    // The clip is kept in device units but logged in logical ones, like the coordinates
    // applications pass. The corners are sorted because converting back may swap them.
    RECT box = EffectiveClip(dc).Box();
    POINT a = ToLogical(dc, box.left, box.top), z = ToLogical(dc, box.right, box.bottom);
    c.clipBox = RECT{std::min(a.x, z.x), std::min(a.y, z.y), std::max(a.x, z.x), std::max(a.y, z.y)};
    if (dc.logging)
        dc.log.push_back(c);
    // An open page must already have its entry in pageLogs, since back() on an empty list is
    // undefined.
    if (toPage)
        dc.job->pageLogs.back().push_back(c);
    if (toPicture)
        dc.picture->log.push_back(c);
}

// Wraps a surface the caller keeps. No reference is taken, so the surface has to outlive the DC.
HDC CreateSurfaceDC(cairo_surface_t* surface, int originX, int originY, HRGN systemClip, int technology) {
    auto dc = std::make_shared<DcObject>();
    dc->kind = DcKind::Surface;
    dc->external = surface;
    dc->originX = originX;
    dc->originY = originY;
    dc->technology = technology;
    ApplyScreenCaps(*dc);
    InitDefaults(*dc);
    HDC h = (HDC)AddObject(dc);
    // The clip is set last because SetSystemClip finds the DC through its handle, which exists
    // only after AddObject.
    SetSystemClip(h, systemClip);
    return h;
}

void ReleaseSurfaceDC(HDC hdc) { DeleteDC(hdc); }

// Copies the region's data, so the caller may change or delete the region afterwards. A null
// region removes the system clip. SaveDC and RestoreDC don't touch this clip, as it lives outside
// the saved state.
void SetSystemClip(HDC hdc, HRGN systemClip) {
    auto dc = FindDc(hdc);
    if (!dc)
        return;
    auto rgn = Find<RegionObject>(systemClip, OBJ_REGION);
    dc->hasSystemClip = rgn != nullptr;
    dc->systemClip = rgn ? rgn->data : RegionData{};
}

cairo_surface_t* GetDCSurface(HDC hdc) {
    auto dc = FindDc(hdc);
    return dc ? dc->Target() : nullptr;
}

cairo_surface_t* GetBitmapSurface(HBITMAP hbm) {
    auto b = Find<BitmapObject>(hbm, OBJ_BITMAP);
    if (!b)
        return nullptr;
    // Brings in what the caller wrote to the bits, so the surface returned is current. It still
    // belongs to the bitmap and must not be destroyed.
    b->PullFromCaller();
    return b->surface;
}

HBITMAP CreateBitmapFromSurface(cairo_surface_t* surface) {
    // Only image surfaces have the width and height read below.
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    auto b = NewBitmapSurface(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
    if (!b)
        return nullptr;
    cairo_t* cr = cairo_create(b->surface);
    // The white ground shows through wherever the source is transparent: half-transparent black
    // comes out mid-grey, and a fully transparent pixel white.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return (HBITMAP)AddObject(b);
}

// Draws src with its top left at (x, y). The clip is in dst's pixels and does not move with x and
// y.
void CompositeSurface(cairo_surface_t* dst, int x, int y, cairo_surface_t* src, HRGN clip) {
    if (!dst || !src)
        return;
    cairo_t* cr = cairo_create(dst);
    // Keeps the clip's edges hard, so neighbouring areas composited one after another don't blend
    // along the seam.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    if (auto rgn = Find<RegionObject>(clip, OBJ_REGION)) {
        for (auto& b : rgn->data.bands)
            for (auto& s : b.spans)
                cairo_rectangle(cr, s.first, b.top, s.second - s.first, b.bottom - b.top);
        // A region with no bands adds no rectangles, and clipping to an empty path hides
        // everything. A null clip skips this block and leaves dst unclipped.
        cairo_clip(cr);
    }
    cairo_set_source_surface(cr, src, x, y);
    cairo_paint(cr);
    cairo_destroy(cr);
}

bool WriteSurfacePng(cairo_surface_t* surface, const std::string& path) {
    if (!surface) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // Drawing that is still pending has to reach the surface before it is encoded.
    cairo_surface_flush(surface);
    // Encoded in memory first, then written as a whole: a failed write keeps the picture that was there.
    std::string png;
    // Cairo delivers the file in pieces and passes &png back as closure. The lambda captures
    // nothing, which is what lets it convert to the plain function pointer cairo expects.
    const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(surface, append, &png) != CAIRO_STATUS_SUCCESS) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    return Win32Impl::ReplaceFileBytes(Win32Impl::Utf8ToWide(path), png.data(), png.size());
}

} // namespace Win32Gdi

using namespace Win32Gdi;

namespace {

// Compares the whole name without regard to case. "display" matches, "DISP" and "DISPLAY1" do not:
// the loop stops at the end of the shorter string, and the last line requires that both have
// ended.
bool IsDisplayName(LPCWSTR s) {
    if (!s)
        return false;
    const wchar_t* d = L"DISPLAY";
    for (; *s && *d; ++s, ++d)
        if ((wchar_t)std::towupper(*s) != *d)
            return false;
    return *s == 0 && *d == 0;
}

HDC CreateDeviceDc(LPCWSTR pszDriver, LPCWSTR pszDevice, LPCWSTR pszPort, bool info) {
    auto dc = std::make_shared<DcObject>();
    // The device name counts only when the driver is null. Both CreateDCW and CreateICW get an
    // Info DC for the screen.
    if (IsDisplayName(pszDriver) || (!pszDriver && IsDisplayName(pszDevice))) {
        // A display DC with no window behind it draws nowhere; it answers the screen's capabilities.
        dc->kind = DcKind::Info;
        ApplyScreenCaps(*dc);
        InitDefaults(*dc);
        return (HDC)AddObject(dc);
    }
    auto& st = Settings();
    // Noted before the checks below, so failed attempts appear in the log as well. Requests for
    // the display have returned already and are not listed.
    st.createDcLog.push_back({pszDriver ? pszDriver : L"", pszDevice ? pszDevice : L"", pszPort ? pszPort : L""});
    if (!st.printer.present || (!pszDriver && !pszDevice))
        return nullptr;
    // An information context has the printer's measurements but no target. Its technology is still
    // that of a printer, so GetDeviceCaps answers both alike.
    dc->kind = info ? DcKind::Info : DcKind::Printer;
    dc->technology = DT_RASPRINTER;
    dc->dpiX = st.printer.dpiX;
    dc->dpiY = st.printer.dpiY;
    dc->physW = st.printer.physicalWidth;
    dc->physH = st.printer.physicalHeight;
    dc->physOffX = st.printer.offsetX;
    dc->physOffY = st.printer.offsetY;
    // The unprintable margin is taken off both sides: a physical width of 5000 with an offset of
    // 100 leaves 4800. The origin is then set to that offset, so device (0, 0) is the first
    // printable pixel.
    dc->horzRes = dc->physW - 2 * dc->physOffX;
    dc->vertRes = dc->physH - 2 * dc->physOffY;
    dc->originX = dc->physOffX;
    dc->originY = dc->physOffY;
    dc->driver = pszDriver ? pszDriver : L"";
    dc->device = pszDevice ? pszDevice : L"";
    InitDefaults(*dc);
    return (HDC)AddObject(dc);
}

} // namespace

// The DEVMODE is ignored; paper size and resolution come from the printer settings.
HDC CreateDCW(LPCWSTR pszDriver, LPCWSTR pszDevice, LPCWSTR pszPort, const DEVMODEW*) {
    return CreateDeviceDc(pszDriver, pszDevice, pszPort, false);
}

HDC CreateICW(LPCWSTR pszDriver, LPCWSTR pszDevice, LPCWSTR pszPort, const DEVMODEW*) {
    return CreateDeviceDc(pszDriver, pszDevice, pszPort, true);
}

// A null hdc means the screen. A handle that is not a DC fails, and nothing has been added to the
// object table by then.
HDC CreateCompatibleDC(HDC hdc) {
    auto dc = std::make_shared<DcObject>();
    dc->kind = DcKind::Memory;
    dc->type = OBJ_MEMDC;
    ApplyScreenCaps(*dc);
    if (hdc) {
        auto ref = FindDc(hdc);
        if (!ref)
            return nullptr;
        dc->dpiX = ref->dpiX;
        dc->dpiY = ref->dpiY;
        // A memory DC draws on pixels even when its model is a metafile, so it reports a raster
        // display in that case.
        dc->technology = ref->technology == DT_METAFILE ? DT_RASDISPLAY : ref->technology;
        dc->horzRes = ref->horzRes;
        dc->vertRes = ref->vertRes;
    }
    InitDefaults(*dc);
    return (HDC)AddObject(dc);
}

BOOL DeleteDC(HDC hdc) {
    auto dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    // A job still running has to be ended while the DC is intact.
    if (dc->kind == DcKind::Printer && dc->job)
        EndPrintJob(*dc, true);
    // The selected objects are moved out and kept alive until the DC has left the table. LetGo
    // comes last, when this DC no longer holds them.
    DcState held = std::move(dc->s);
    dc->saved.clear();
    RemoveObject(hdc);
    LetGo(held);
    return TRUE;
}

// Returns the new depth of the stack, which is also the number RestoreDC takes for this state.
// Numbering starts at 1, so 0 can stand for failure.
int SaveDC(HDC hdc) {
    auto dc = FindDc(hdc);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->s);
    return (int)dc->saved.size();
}

BOOL RestoreDC(HDC hdc, int nSavedDC) {
    auto dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    int n = (int)dc->saved.size();
    // Negative numbers count back from the newest. With three states saved, -1 gives 3 and -3
    // gives 1; 0 and -4 both end up at 0 and are refused.
    int target = nSavedDC < 0 ? n + nSavedDC + 1 : nSavedDC; // the state with that number
    if (target < 1 || target > n)
        return FALSE;
    DcState before = std::exchange(dc->s, dc->saved[target - 1]);
    // The restored state leaves the stack together with those saved after it. Restoring number 1
    // of 3 empties the stack.
    dc->saved.resize(target - 1);
    LetGo(before);
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
    auto dc = FindDc(hdc);
    if (!dc)
        return 0;
    // Goes by technology, not by kind, so a printer's information context and a memory DC made
    // from a printer count as printers too.
    bool printer = dc->technology == DT_RASPRINTER;
    switch (index) {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return dc->technology;
    case HORZSIZE:
        // Pixels to millimetres at 25.4 to the inch: 1280 pixels at 96 dpi are 338.67, answered as
        // 339.
        return (int)std::lround(dc->horzRes * 25.4 / dc->dpiX);
    case VERTSIZE:
        return (int)std::lround(dc->vertRes * 25.4 / dc->dpiY);
    case HORZRES:
        return dc->horzRes;
    case VERTRES:
        return dc->vertRes;
    case DESKTOPHORZRES:
        return dc->horzRes;
    case DESKTOPVERTRES:
        return dc->vertRes;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    // GDI answers -1 for devices with more than 8 bits per pixel, and BITSPIXEL is 32 here.
    case NUMCOLORS:
        return -1;
    case LOGPIXELSX:
        return dc->dpiX;
    case LOGPIXELSY:
        return dc->dpiY;
    case ASPECTX:
    case ASPECTY:
        return 36;
    // The diagonal of the two values above: the root of 36² + 36² is 50.9, rounded to 51.
    case ASPECTXY:
        return 51;
    case PHYSICALWIDTH:
        return printer ? dc->physW : 0;
    case PHYSICALHEIGHT:
        return printer ? dc->physH : 0;
    case PHYSICALOFFSETX:
        return printer ? dc->physOffX : 0;
    case PHYSICALOFFSETY:
        return printer ? dc->physOffY : 0;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB |
               (printer ? RC_BANDING : 0);
    // Read from the settings on each call, so a change there shows at once in DCs that already
    // exist.
    case SHADEBLENDCAPS:
        return Settings().alphaBlendAvailable
                   ? (SB_CONST_ALPHA | SB_PIXEL_ALPHA | SB_PREMULT_ALPHA | SB_GRAD_RECT | SB_GRAD_TRI)
                   : SB_NONE;
    case VREFRESH:
        return printer ? 0 : 60;
    case SIZEPALETTE:
    case NUMRESERVED:
    case COLORRES:
        return 0;
    default:
        return 0;
    }
}

// The attribute setters return the previous value. DC_OR supplies dc and returns its argument when
// the handle is not a DC. A bad mode gives 0, which is no valid mode, and leaves the old one in
// place.
int SetBkMode(HDC hdc, int mode) {
    DC_OR(0);
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return std::exchange(dc->s.bkMode, mode);
}
int GetBkMode(HDC hdc) {
    DC_OR(0);
    return dc->s.bkMode;
}
COLORREF SetBkColor(HDC hdc, COLORREF color) {
    DC_OR(CLR_INVALID);
    // Only the low 24 bits are kept: 0x02FF8040 is stored as 0x00FF8040. A stored colour can
    // therefore never equal CLR_INVALID, the failure value.
    return std::exchange(dc->s.bkColor, color & 0x00FFFFFF);
}
COLORREF GetBkColor(HDC hdc) {
    DC_OR(CLR_INVALID);
    return dc->s.bkColor;
}
COLORREF SetTextColor(HDC hdc, COLORREF color) {
    DC_OR(CLR_INVALID);
    return std::exchange(dc->s.textColor, color & 0x00FFFFFF);
}
COLORREF GetTextColor(HDC hdc) {
    DC_OR(CLR_INVALID);
    return dc->s.textColor;
}
// The flags are stored unchecked, so code that reads them must cope with any combination.
UINT SetTextAlign(HDC hdc, UINT align) {
    DC_OR(GDI_ERROR);
    return std::exchange(dc->s.textAlign, align);
}
UINT GetTextAlign(HDC hdc) {
    DC_OR(GDI_ERROR);
    return dc->s.textAlign;
}
int SetROP2(HDC hdc, int rop2) {
    DC_OR(0);
    if (rop2 < R2_BLACK || rop2 > R2_WHITE)
        return 0;
    return std::exchange(dc->s.rop2, rop2);
}
int GetROP2(HDC hdc) {
    DC_OR(0);
    return dc->s.rop2;
}
int SetPolyFillMode(HDC hdc, int mode) {
    DC_OR(0);
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    return std::exchange(dc->s.polyFillMode, mode);
}
int GetPolyFillMode(HDC hdc) {
    DC_OR(0);
    return dc->s.polyFillMode;
}
int SetStretchBltMode(HDC hdc, int mode) {
    DC_OR(0);
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return std::exchange(dc->s.stretchMode, mode);
}
int GetStretchBltMode(HDC hdc) {
    DC_OR(0);
    return dc->s.stretchMode;
}
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    DC_OR(FALSE);
    if (lppt)
        *lppt = dc->s.brushOrg;
    dc->s.brushOrg = POINT{x, y};
    return TRUE;
}
BOOL GetBrushOrgEx(HDC hdc, LPPOINT lppt) {
    DC_OR(FALSE);
    if (lppt)
        *lppt = dc->s.brushOrg;
    return TRUE;
}
// Each DC has its own DC brush and pen colours, kept by SaveDC.
COLORREF SetDCBrushColor(HDC hdc, COLORREF color) {
    DC_OR(CLR_INVALID);
    return std::exchange(dc->s.dcBrushColor, color & 0x00FFFFFF);
}
COLORREF GetDCBrushColor(HDC hdc) {
    DC_OR(CLR_INVALID);
    return dc->s.dcBrushColor;
}
COLORREF SetDCPenColor(HDC hdc, COLORREF color) {
    DC_OR(CLR_INVALID);
    return std::exchange(dc->s.dcPenColor, color & 0x00FFFFFF);
}
COLORREF GetDCPenColor(HDC hdc) {
    DC_OR(CLR_INVALID);
    return dc->s.dcPenColor;
}
int SetTextCharacterExtra(HDC hdc, int extra) {
    // Zero and small negative spacings are valid values, so failure needs a number outside normal
    // use.
    DC_OR((int)0x80000000);
    return std::exchange(dc->s.charExtra, extra);
}
int GetTextCharacterExtra(HDC hdc) {
    DC_OR((int)0x80000000);
    return dc->s.charExtra;
}

// Sets the extents that go with the mode and leaves both origins alone. MM_ANISOTROPIC reaches the
// default case and keeps the extents of the previous mode until they are set explicitly.
int SetMapMode(HDC hdc, int mode) {
    DC_OR(0);
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    int old = dc->s.mapMode;
    DcState& s = dc->s;
    s.mapMode = mode;
    // One inch is unitsPerInch logical units and dpi pixels, so the two extents give the scale
    // directly. The negative y extent makes y grow upwards, as the metric, English and twips modes
    // require.
    auto fixed = [&](int unitsPerInch) {
        s.windowExt = SIZE{unitsPerInch, unitsPerInch};
        s.viewportExt = SIZE{dc->dpiX, -dc->dpiY};
    };
    switch (mode) {
    case MM_TEXT:
        s.windowExt = s.viewportExt = SIZE{1, 1};
        break;
    case MM_LOMETRIC:
        fixed(254);
        break;
    case MM_HIMETRIC:
        fixed(2540);
        break;
    case MM_LOENGLISH:
        fixed(100);
        break;
    case MM_HIENGLISH:
        fixed(1000);
        break;
    case MM_TWIPS:
        fixed(1440);
        break;
    case MM_ISOTROPIC:
        // Extents the application could set itself are kept and only made isotropic. Coming from a
        // fixed mode they start at 254 units to the inch. With 600 x 300 dpi, FixIsotropic then
        // cuts the viewport from 600 x -300 to 300 x -300.
        if (old != MM_ANISOTROPIC && old != MM_ISOTROPIC) {
            s.windowExt = SIZE{254, 254};
            s.viewportExt = SIZE{dc->dpiX, -dc->dpiY};
        }
        FixIsotropic(s);
        break;
    default:
        break;
    }
    return old;
}
int GetMapMode(HDC hdc) {
    DC_OR(0);
    return dc->s.mapMode;
}

namespace {
// Shared by the window and viewport origins; member picks the one to change. The old value is
// stored first, so callers can put it back later.
BOOL SetPoint(HDC hdc, POINT DcState::*member, int x, int y, LPPOINT old, bool offset) {
    DC_OR(FALSE);
    POINT& p = dc->s.*member;
    if (old)
        *old = p;
    if (offset) {
        p.x += x;
        p.y += y;
    } else {
        p = POINT{x, y};
    }
    return TRUE;
}
// The old extent is reported even when the new one is ignored or refused.
BOOL SetExtent(HDC hdc, SIZE DcState::*member, int x, int y, LPSIZE old) {
    DC_OR(FALSE);
    SIZE& e = dc->s.*member;
    if (old)
        *old = e;
    if (dc->s.mapMode != MM_ISOTROPIC && dc->s.mapMode != MM_ANISOTROPIC)
        return TRUE; // fixed modes ignore extents
    // A zero extent would later be a divisor in ToDeviceF or ToLogical.
    if (x == 0 || y == 0)
        return FALSE;
    e = SIZE{x, y};
    // Runs for the window extent too, and since it only shrinks the viewport, order matters in
    // MM_ISOTROPIC. With a viewport of 100 x 100, a window of 100 x 50 cuts it to 100 x 50, and
    // going back to a window of 100 x 100 leaves 50 x 50. Set the window extent first, then the
    // viewport.
    FixIsotropic(dc->s);
    return TRUE;
}
} // namespace

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return SetPoint(hdc, &DcState::windowOrg, x, y, lppt, false);
}
BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return SetPoint(hdc, &DcState::windowOrg, x, y, lppt, true);
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppoint) {
    DC_OR(FALSE);
    if (lppoint)
        *lppoint = dc->s.windowOrg;
    return TRUE;
}
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return SetPoint(hdc, &DcState::viewportOrg, x, y, lppt, false);
}
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return SetPoint(hdc, &DcState::viewportOrg, x, y, lppt, true);
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppoint) {
    DC_OR(FALSE);
    if (lppoint)
        *lppoint = dc->s.viewportOrg;
    return TRUE;
}
BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz) { return SetExtent(hdc, &DcState::windowExt, x, y, lpsz); }
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz) { return SetExtent(hdc, &DcState::viewportExt, x, y, lpsz); }
BOOL GetWindowExtEx(HDC hdc, LPSIZE lpsize) {
    DC_OR(FALSE);
    if (lpsize)
        *lpsize = dc->s.windowExt;
    return TRUE;
}
BOOL GetViewportExtEx(HDC hdc, LPSIZE lpsize) {
    DC_OR(FALSE);
    if (lpsize)
        *lpsize = dc->s.viewportExt;
    return TRUE;
}
BOOL ScaleViewportExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE lpsz) {
    DC_OR(FALSE);
    if (xd == 0 || yd == 0)
        return FALSE;
    SIZE e = dc->s.viewportExt;
    // Multiplying before dividing keeps the fraction's effect: 100 * 2 / 3 is 66, while 2 / 3
    // alone would be 0. A result of 0 is refused by SetExtent, and the fixed modes ignore the
    // call.
    return SetViewportExtEx(hdc, e.cx * xn / xd, e.cy * yn / yd, lpsz);
}
BOOL ScaleWindowExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE lpsz) {
    DC_OR(FALSE);
    if (xd == 0 || yd == 0)
        return FALSE;
    SIZE e = dc->s.windowExt;
    return SetWindowExtEx(hdc, e.cx * xn / xd, e.cy * yn / yd, lpsz);
}
// Converts the points in place. A count of zero or less changes nothing and still succeeds.
BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c) {
    DC_OR(FALSE);
    for (int i = 0; i < c; ++i)
        lppt[i] = ToDevice(*dc, lppt[i].x, lppt[i].y);
    return TRUE;
}
BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c) {
    DC_OR(FALSE);
    for (int i = 0; i < c; ++i)
        lppt[i] = ToLogical(*dc, lppt[i].x, lppt[i].y);
    return TRUE;
}

// ---- Clipping -------------------------------------------------------------------------------------------------

namespace {
// The clip functions report the shape of what can really be drawn on, not of the region just
// passed in. A rectangle wholly outside the target therefore gives NULLREGION.
int ClipResult(const DcObject& dc) { return EffectiveClip(dc).Complexity(); }

// With no application clip set, the whole target stands in for it, so there is something to
// intersect with or subtract from.
RegionData CurrentAppClip(const DcObject& dc) {
    if (dc.s.hasClip)
        return dc.s.clip;
    RECT b = TargetBounds(dc);
    return RegionData::FromRect(b.left, b.top, b.right, b.bottom);
}
} // namespace

// The region is taken in device coordinates and is not converted, unlike the rectangles of
// IntersectClipRect and ExcludeClipRect.
int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode) {
    DC_OR(ERROR);
    auto rgn = Find<RegionObject>(hrgn, OBJ_REGION);
    if (!rgn) {
        // Having no region is meaningful only for RGN_COPY, where it removes the application's
        // clip. The system clip stays in force.
        if (mode != RGN_COPY)
            return ERROR;
        dc->s.hasClip = false;
        dc->s.clip = {};
        return ClipResult(*dc);
    }
    if (mode == RGN_COPY)
        dc->s.clip = rgn->data;
    else if (mode >= RGN_AND && mode <= RGN_DIFF)
        dc->s.clip = RegionData::Combine(CurrentAppClip(*dc), rgn->data, mode);
    else
        return ERROR;
    dc->s.hasClip = true;
    return ClipResult(*dc);
}

int SelectClipRgn(HDC hdc, HRGN hrgn) { return ExtSelectClipRgn(hdc, hrgn, RGN_COPY); }

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DC_OR(ERROR);
    RECT d = ToDeviceRect(*dc, RECT{left, top, right, bottom});
    // The clip can only get smaller here. Widening it again takes SelectClipRgn or RestoreDC.
    dc->s.clip =
        RegionData::Combine(CurrentAppClip(*dc), RegionData::FromRect(d.left, d.top, d.right, d.bottom), RGN_AND);
    dc->s.hasClip = true;
    return ClipResult(*dc);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DC_OR(ERROR);
    RECT d = ToDeviceRect(*dc, RECT{left, top, right, bottom});
    // Without an earlier clip the hole is cut out of the target's current bounds, and those bounds
    // become part of the stored clip.
    dc->s.clip =
        RegionData::Combine(CurrentAppClip(*dc), RegionData::FromRect(d.left, d.top, d.right, d.bottom), RGN_DIFF);
    dc->s.hasClip = true;
    return ClipResult(*dc);
}

int OffsetClipRgn(HDC hdc, int x, int y) {
    DC_OR(ERROR);
    // Only the application's clip can move. Without one the call merely reports the current shape.
    if (dc->s.hasClip)
        dc->s.clip.Offset((int)std::lround(x * ScaleX(*dc)), (int)std::lround(y * ScaleY(*dc)));
    return ClipResult(*dc);
}

int GetClipBox(HDC hdc, LPRECT lprect) {
    DC_OR(ERROR);
    if (!lprect)
        return ERROR;
    RegionData r = EffectiveClip(*dc);
    RECT box = r.Box();
    // Callers expect logical units, and sorting the corners keeps left below right and top below
    // bottom when an axis is reversed.
    POINT a = ToLogical(*dc, box.left, box.top), b = ToLogical(*dc, box.right, box.bottom);
    *lprect = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return r.Complexity();
}

// Gives back only the application's clip, in device units, without the system clip or the target's
// bounds. The result is 1 when hrgn was filled, 0 when no clip is set and hrgn is untouched, and
// -1 on error.
int GetClipRgn(HDC hdc, HRGN hrgn) {
    DC_OR(-1);
    auto rgn = Find<RegionObject>(hrgn, OBJ_REGION);
    if (!rgn)
        return -1;
    if (!dc->s.hasClip)
        return 0;
    rgn->data = dc->s.clip;
    return 1;
}

BOOL PtVisible(HDC hdc, int x, int y) {
    DC_OR(-1);
    POINT p = ToDevice(*dc, x, y);
    return EffectiveClip(*dc).Contains(p.x, p.y) ? TRUE : FALSE;
}

// True when at least one pixel of the rectangle survives clipping. One that covers no pixels after
// conversion is not visible.
BOOL RectVisible(HDC hdc, const RECT* lprect) {
    DC_OR(FALSE);
    if (!lprect)
        return FALSE;
    RECT d = ToDeviceRect(*dc, *lprect);
    return RegionData::Combine(EffectiveClip(*dc), RegionData::FromRect(d.left, d.top, d.right, d.bottom), RGN_AND)
                   .Empty()
               ? FALSE
               : TRUE;
}

// ---- Selection ------------------------------------------------------------------------------------------------

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    DC_OR(nullptr);
    auto o = FindObject(h);
    if (!o)
        return nullptr;
    // The type tag decides the cast, so each tag must belong to the matching class;
    // static_pointer_cast checks nothing.
    switch (o->type) {
    case OBJ_PEN: {
        // The order is the same for each kind of object: swap first, read the old handle, then let
        // go. LetGo thus sees the object after this DC has given up its current selection.
        auto old = std::exchange(dc->s.pen, std::static_pointer_cast<PenObject>(o));
        HGDIOBJ h = HandleOf(old.get());
        LetGo(old.get());
        return h;
    }
    case OBJ_BRUSH: {
        auto old = std::exchange(dc->s.brush, std::static_pointer_cast<BrushObject>(o));
        HGDIOBJ h = HandleOf(old.get());
        LetGo(old.get());
        return h;
    }
    case OBJ_FONT: {
        auto old = std::exchange(dc->s.font, std::static_pointer_cast<FontObject>(o));
        HGDIOBJ h = HandleOf(old.get());
        LetGo(old.get());
        return h;
    }
    case OBJ_BITMAP: {
        // Other kinds have a fixed target, so there is no bitmap to exchange.
        if (dc->kind != DcKind::Memory)
            return nullptr;
        // A bitmap is selected into one DC at a time.
        if (!o->stock && dc->s.bitmap != o && SelectedInADc(o.get(), dc.get()))
            return nullptr;
        // Target reads the surface through this member, so the next drawing call goes to the new
        // bitmap.
        auto old = std::exchange(dc->s.bitmap, std::static_pointer_cast<BitmapObject>(o));
        // A memory DC takes the resolution of what it was made from; the bitmap decides only its size.
        HGDIOBJ h = HandleOf(old.get());
        LetGo(old.get());
        return h;
    }
    // Regions are copied, not held, so there is no old handle to return. The caller gets the
    // clip's complexity in its place.
    case OBJ_REGION:
        return (HGDIOBJ)(INT_PTR)SelectClipRgn(hdc, (HRGN)h);
    default:
        return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    DC_OR(nullptr);
    switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
        return HandleOf(dc->s.pen.get());
    case OBJ_BRUSH:
        return HandleOf(dc->s.brush.get());
    case OBJ_FONT:
        return HandleOf(dc->s.font.get());
    case OBJ_BITMAP:
        // Null for everything but memory DCs, since those alone receive a bitmap.
        return dc->s.bitmap ? HandleOf(dc->s.bitmap.get()) : nullptr;
    default:
        return nullptr;
    }
}
