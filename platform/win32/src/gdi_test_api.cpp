// The GDI part of the test API: logs, pictures, comparisons, printer set-up and failure switches.
#include <cairo-svg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gdi_internal.h"
#include "gdi_objects.h"
#include "gdi_settings.h"

using namespace Win32Gdi;

namespace Win32Test {

void EnableGdiCallLog(HDC hdc, bool on) {
    if (auto dc = FindDc(hdc))
        dc->logging = on;
}

std::vector<GdiCall> GetGdiCallLog(HDC hdc) {
    auto dc = FindDc(hdc);
    return dc ? dc->log : std::vector<GdiCall>{};
}

void ClearGdiCallLog(HDC hdc) {
    if (auto dc = FindDc(hdc))
        dc->log.clear();
}

std::vector<GdiCall> GetEnhMetaFileCallLog(HENHMETAFILE hemf) {
    auto mf = Find<MetafileObject>(hemf, OBJ_ENHMETAFILE);
    return mf ? mf->picture->log : std::vector<GdiCall>{};
}

bool SaveBitmapPng(HBITMAP hbm, const std::string& path) { return WriteSurfacePng(GetBitmapSurface(hbm), path); }

bool SaveDCPng(HDC hdc, const std::string& path) {
    auto dc = FindDc(hdc);
    if (!dc)
        return false;
    dc->Sync(false);
    cairo_surface_t* t = dc->Target();
    if (t && cairo_surface_get_type(t) == CAIRO_SURFACE_TYPE_IMAGE)
        return WriteSurfacePng(t, path);
    return false;
}

namespace {
cairo_surface_t* RenderPicture(const EnhMetaPicture& pic, double scale) {
    RECT f = pic.framePixels;
    int w = std::max(1, (int)std::lround((f.right - f.left) * scale));
    int h = std::max(1, (int)std::lround((f.bottom - f.top) * scale));
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(img);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (!pic.parts.empty()) {
        // Played back as PlayEnhMetaFile plays it: cosmetic lines one pixel wide at any scale.
        cairo_destroy(cr);
        HDC dc = CreateSurfaceDC(img, 0, 0, nullptr);
        if (auto target = FindDc(dc))
            Painter::PlayParts(*target, pic.parts, f, RECT{0, 0, w, h});
        ReleaseSurfaceDC(dc);
        return img;
    }
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, pic.recording, -f.left, -f.top);
    cairo_paint(cr);
    cairo_destroy(cr);
    return img;
}

ImageDifference Compare(cairo_surface_t* a, cairo_surface_t* b, int tolerance) {
    ImageDifference d;
    if (!a || !b || cairo_surface_status(a) || cairo_surface_status(b))
        return d;
    int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b))
        return d;
    d.sameSize = true;
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const unsigned char* pa = cairo_image_surface_get_data(a);
    const unsigned char* pb = cairo_image_surface_get_data(b);
    int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t u = ((const uint32_t*)(pa + (size_t)y * sa))[x], v = ((const uint32_t*)(pb + (size_t)y * sb))[x];
            int worst = 0;
            for (int s = 0; s < 24; s += 8)
                worst = std::max(worst, std::abs((int)((u >> s) & 0xFF) - (int)((v >> s) & 0xFF)));
            d.maxChannelDelta = std::max(d.maxChannelDelta, worst);
            if (worst > tolerance)
                ++d.differingPixels;
        }
    return d;
}
} // namespace

bool SaveEnhMetaFilePng(HENHMETAFILE hemf, const std::string& path, double scale) {
    auto mf = Find<MetafileObject>(hemf, OBJ_ENHMETAFILE);
    if (!mf)
        return false;
    cairo_surface_t* img = RenderPicture(*mf->picture, scale);
    bool ok = WriteSurfacePng(img, path);
    cairo_surface_destroy(img);
    return ok;
}

bool SaveEnhMetaFileSvg(HENHMETAFILE hemf, const std::string& path) {
    auto mf = Find<MetafileObject>(hemf, OBJ_ENHMETAFILE);
    if (!mf)
        return false;
    RECT f = mf->picture->framePixels;
    // cairo's SVG output keeps a reference to a recording it was given as a source; the pictures exported
    // stay reachable here rather than leak.
    static auto* exported = new std::vector<std::shared_ptr<EnhMetaPicture>>;
    exported->push_back(mf->picture);
    cairo_surface_t* svg = cairo_svg_surface_create(path.c_str(), f.right - f.left, f.bottom - f.top);
    cairo_t* cr = cairo_create(svg);
    cairo_set_source_surface(cr, mf->picture->recording, -f.left, -f.top);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_finish(svg);
    bool ok = cairo_surface_status(svg) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(svg);
    return ok;
}

HBITMAP LoadPngAsBitmap(const std::string& path) {
    cairo_surface_t* img = cairo_image_surface_create_from_png(path.c_str());
    HBITMAP h = cairo_surface_status(img) == CAIRO_STATUS_SUCCESS ? CreateBitmapFromSurface(img) : nullptr;
    cairo_surface_destroy(img);
    return h;
}

ImageDifference CompareBitmaps(HBITMAP a, HBITMAP b, int tolerance) {
    return Compare(GetBitmapSurface(a), GetBitmapSurface(b), tolerance);
}

ImageDifference ComparePngFiles(const std::string& a, const std::string& b, int tolerance) {
    cairo_surface_t* sa = cairo_image_surface_create_from_png(a.c_str());
    cairo_surface_t* sb = cairo_image_surface_create_from_png(b.c_str());
    ImageDifference d = Compare(sa, sb, tolerance);
    cairo_surface_destroy(sa);
    cairo_surface_destroy(sb);
    return d;
}

void SetPrinter(const PrinterSetup& setup) { Settings().printer = setup; }
PrinterSetup GetPrinter() { return Settings().printer; }
std::vector<CreateDCRecord> GetCreateDCLog() { return Settings().createDcLog; }
void ClearCreateDCLog() { Settings().createDcLog.clear(); }

int GetPrintedPageCount() {
    auto& job = LastPrintJob();
    return job ? (int)job->pages.size() : 0;
}

bool RenderPrintedPagePng(int pageIndex, const std::string& path, double scale) {
    auto& job = LastPrintJob();
    if (!job || pageIndex < 0 || pageIndex >= (int)job->pages.size())
        return false;
    const PrinterSetup& p = Settings().printer;
    int w = std::max(1, (int)std::lround(p.physicalWidth * scale)),
        h = std::max(1, (int)std::lround(p.physicalHeight * scale));
    // The page is drawn at its own device resolution first and then shrunk by averaging, as a preview window
    // shows it: a one-pixel line stays visible (lighter) instead of falling between the preview's pixels.
    const int pw = std::max(1, p.physicalWidth), ph = std::max(1, p.physicalHeight);
    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw, ph);
    cairo_t* pc = cairo_create(page);
    cairo_set_source_rgb(pc, 1, 1, 1);
    cairo_paint(pc);
    cairo_set_source_surface(pc, job->pages[pageIndex], 0, 0);
    cairo_paint(pc);
    cairo_destroy(pc);
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(img);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, double(w) / pw, double(h) / ph);
    cairo_set_source_surface(cr, page, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(page);
    bool ok = WriteSurfacePng(img, path);
    cairo_surface_destroy(img);
    return ok;
}

std::vector<GdiCall> GetPrintedPageCallLog(int pageIndex) {
    auto& job = LastPrintJob();
    if (!job || pageIndex < 0 || pageIndex >= (int)job->pageLogs.size())
        return {};
    return job->pageLogs[pageIndex];
}

std::string GetLastPdfPath() { return Settings().lastPdfPath; }
std::string GetLastPrintFailure() { return Settings().lastPrintFailure; }

void SetScreenDpi(int dpi) { Settings().screenDpi = dpi > 0 ? dpi : 96; }
void SetAlphaBlendAvailable(bool available) { Settings().alphaBlendAvailable = available; }
void SetTransparentBltFails(bool fail) { Settings().transparentBltFails = fail; }
int GetLiveGdiObjectCount() { return LiveObjectCount(); }

void ResetThemeState(); // uxtheme part

void ResetGdi() {
    auto& s = Settings();
    s.screenDpi = 96;
    s.alphaBlendAvailable = true;
    s.transparentBltFails = false;
    s.printer = PrinterSetup{};
    s.createDcLog.clear();
    s.lastPdfPath.clear();
    s.lastPrintFailure.clear();
    LastPrintJob() = nullptr;
    ResetThemeState();
}

} // namespace Win32Test
