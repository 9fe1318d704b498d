// The GDI object model behind the handles: pens, brushes, fonts, bitmaps, regions, device contexts and
// metafiles. Handles are the addresses of these objects; a table keeps the live ones, and device contexts hold
// shared references to what is selected, so deleting a selected object never leaves a dangling pointer.
#pragma once

#include <cairo.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "windows.h"
#include "win32_test_gdi.h"

namespace Win32Gdi {

struct GdiObject {
    explicit GdiObject(DWORD t) : type(t) {}
    virtual ~GdiObject() = default;
    DWORD type; // OBJ_*
    bool stock = false;
    bool deletePending = false; // DeleteObject while selected: it goes when the last DC lets go of it
};

struct PenObject : GdiObject {
    PenObject() : GdiObject(OBJ_PEN) {}
    DWORD style = PS_SOLID; // full style word (type, caps, joins, style)
    int width = 0;          // logical width
    COLORREF color = 0;
    std::vector<DWORD> userStyle;
    bool extended = false;
    int Style() const { return (int)(style & PS_STYLE_MASK); }
};

struct BitmapObject;

struct BrushObject : GdiObject {
    BrushObject() : GdiObject(OBJ_BRUSH) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    std::shared_ptr<BitmapObject> pattern;
};

struct FontInstance;

struct FontObject : GdiObject {
    FontObject() : GdiObject(OBJ_FONT) {}
    LOGFONTW lf{};
    // The instance last found for this font and the device scale it was found for (see FontFor).
    mutable std::shared_ptr<FontInstance> instance;
    mutable double instanceScale = 0;
};

// A bitmap is a cairo image surface (RGB24 for colour bitmaps, whose memory is a top-down 32-bit DIB).
// A bottom-up DIB section keeps the caller's memory apart and is copied to and from the surface around GDI use.
struct BitmapObject : GdiObject {
    BitmapObject() : GdiObject(OBJ_BITMAP) {}
    ~BitmapObject() override;
    cairo_surface_t* surface = nullptr;
    int width = 0, height = 0;
    int bitsPixel = 32, planes = 1;
    bool dib = false;
    bool bottomUp = false;
    std::vector<BYTE> dibMemory; // bottom-up DIB only: the pixel memory the caller sees
    SIZE dimension{0, 0};        // SetBitmapDimensionEx
    BITMAPINFOHEADER header{};   // DIB sections
    void PullFromCaller();       // caller's memory -> surface (bottom-up DIB)
    void PushToCaller();         // surface -> caller's memory
    // A monochrome bitmap holds black and white only: every other colour goes to the nearer of the two.
    void SnapToMonochrome();
};

// A region: horizontal bands, each a sorted list of disjoint x-spans; half-open in both directions.
struct Band {
    int top, bottom;
    std::vector<std::pair<int, int>> spans;
};
struct RegionData {
    std::vector<Band> bands;
    bool Empty() const { return bands.empty(); }
    RECT Box() const;
    int Complexity() const; // NULLREGION, SIMPLEREGION, COMPLEXREGION
    bool Contains(int x, int y) const;
    void Offset(int dx, int dy);
    static RegionData FromRect(int l, int t, int r, int b);
    static RegionData FromRows(int top, const std::vector<std::vector<std::pair<int, int>>>& rows);
    static RegionData Combine(const RegionData& a, const RegionData& b, int mode);
    bool operator==(const RegionData& o) const;
};
RegionData EllipseRegion(int l, int t, int r, int b);
RegionData RoundRectRegion(int l, int t, int r, int b, int w, int h);
RegionData PolygonRegion(const std::vector<std::pair<double, double>>& pts, const std::vector<int>& counts,
                         int fillMode);

struct RegionObject : GdiObject {
    RegionObject() : GdiObject(OBJ_REGION) {}
    RegionData data;
};
// A new region object holding `d`.
HRGN NewRegion(RegionData d);

struct EnhMetaPicture; // the recording behind an HENHMETAFILE

struct MetafileObject : GdiObject {
    MetafileObject() : GdiObject(OBJ_ENHMETAFILE) {}
    std::shared_ptr<EnhMetaPicture> picture;
};

struct WinMetafileObject : GdiObject {
    WinMetafileObject() : GdiObject(OBJ_METAFILE) {}
    std::vector<BYTE> bits;
    std::shared_ptr<EnhMetaPicture> picture; // when made from one of our enhanced metafiles
};

enum class DcKind { Memory, Surface, Printer, EnhMetafile, Info };

// The attributes SaveDC keeps.
struct DcState {
    std::shared_ptr<PenObject> pen;
    std::shared_ptr<BrushObject> brush;
    std::shared_ptr<FontObject> font;
    std::shared_ptr<BitmapObject> bitmap;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF dcBrushColor = RGB(255, 255, 255);
    COLORREF dcPenColor = RGB(0, 0, 0);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int rop2 = R2_COPYPEN;
    int polyFillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    int charExtra = 0;
    POINT brushOrg{0, 0};
    POINT pos{0, 0};
    int mapMode = MM_TEXT;
    POINT windowOrg{0, 0}, viewportOrg{0, 0};
    SIZE windowExt{1, 1}, viewportExt{1, 1};
    bool hasClip = false;
    RegionData clip; // device coordinates
    // Path bracket (BeginPath ... EndPath): the figures drawn inside it, in device coordinates, as Windows keeps
    // them. A figure is a polygon; open ones are closed when the path becomes a region.
    enum class PathState { None, Open, Closed } path = PathState::None;
    std::vector<std::vector<POINT>> pathFigures;
    bool pathNewFigure = true; // the next LineTo starts a new figure at the current position
};

struct PrintJob;

struct DcObject : GdiObject {
    DcObject() : GdiObject(OBJ_DC) {}
    ~DcObject() override;
    DcKind kind = DcKind::Memory;
    DcState s;
    std::vector<DcState> saved;
    // Target
    cairo_surface_t* external = nullptr;  // Surface DC: not owned
    cairo_surface_t* recording = nullptr; // metafile or printer page: owned
    int originX = 0, originY = 0;         // device (0,0) inside the target surface
    bool hasSystemClip = false;
    RegionData systemClip; // device coordinates
    // Capabilities
    int technology = DT_RASDISPLAY;
    int dpiX = 96, dpiY = 96;
    int horzRes = 1280, vertRes = 1024;
    int physW = 1280, physH = 1024, physOffX = 0, physOffY = 0;
    // Log
    bool logging = false;
    std::vector<Win32Test::GdiCall> log;
    // Metafile and printer extras
    std::shared_ptr<EnhMetaPicture> picture; // metafile under construction
    std::shared_ptr<PrintJob> job;           // printer
    std::wstring driver, device;

    // The fourth bytes of a 32-bit DIB section target, set aside while a drawing call runs (see the painter).
    std::vector<BYTE> heldFourthBytes;
    int fourthByteHolds = 0;

    cairo_surface_t* Target() const; // null when nothing to draw on (printer outside a page)
    bool TargetIsImage() const;
    void Sync(bool afterDrawing); // bottom-up DIB memory around GDI use
};

// ---- The handle table -----------------------------------------------------------------------------------------
HGDIOBJ AddObject(std::shared_ptr<GdiObject> obj);
std::shared_ptr<GdiObject> FindObject(HANDLE h);
template <class T> std::shared_ptr<T> Find(HANDLE h, DWORD type) {
    auto o = FindObject(h);
    if (!o || o->type != type)
        return nullptr;
    return std::static_pointer_cast<T>(o);
}
std::shared_ptr<DcObject> FindDc(HDC hdc); // any DC kind
// Opens a gdi32 call on `hdc`: `dc` is its DC, and a handle that is no DC returns `ret`.
#define DC_OR(ret)                                                                                                     \
    auto dc = FindDc(hdc);                                                                                             \
    if (!dc)                                                                                                           \
    return ret
bool RemoveObject(HANDLE h);
// Whether a DC other than `except` has `o` selected now.
bool SelectedInADc(const GdiObject* o, const DcObject* except = nullptr);
// An object a DC has just let go of: deleted now if DeleteObject was asked for while it was selected.
void LetGo(const GdiObject* o);
void LetGo(const DcState& s);
int LiveObjectCount();
std::shared_ptr<PenObject> StockPen(int which);
std::shared_ptr<BrushObject> StockBrush(int which);
std::shared_ptr<FontObject> StockFont(int which);
std::shared_ptr<BitmapObject> DefaultBitmap();
std::shared_ptr<BitmapObject> NewBitmapSurface(int w, int h);
HGDIOBJ HandleOf(const GdiObject* o);

// ---- Coordinate spaces ----------------------------------------------------------------------------------------
POINT ToDevice(const DcObject& dc, int x, int y);
void ToDeviceF(const DcObject& dc, double x, double y, double& dx, double& dy);
POINT ToLogical(const DcObject& dc, int x, int y);
RECT ToDeviceRect(const DcObject& dc, const RECT& r); // normalised
double ScaleX(const DcObject& dc);                    // device units per logical unit
double ScaleY(const DcObject& dc);
int DeviceWidth(const DcObject& dc, int logicalWidth); // for pen widths
RegionData EffectiveClip(const DcObject& dc);          // device coordinates, what drawing may touch
RECT TargetBounds(const DcObject& dc);                 // device coordinates
// The effective clip's box when the clip is one rectangle or empty (then the box is empty), without building the
// region; false when it may be more complex.
bool SimpleClip(const DcObject& dc, RECT* box);

// ---- Fonts ----------------------------------------------------------------------------------------------------
struct FontMetrics {
    int height, ascent, descent, internalLeading, externalLeading, aveCharWidth, maxCharWidth, emSize;
};
struct ShapedText {
    std::vector<unsigned long> glyphs;
    std::vector<int> advances; // device pixels, integers
    int width = 0;
};
struct FontInstance;                                       // a face at a device size
std::shared_ptr<FontInstance> FontFor(const DcObject& dc); // the selected font at the DC's device scale
FontMetrics MetricsOf(const FontInstance& f);
ShapedText Shape(const FontInstance& f, const std::wstring& text, int charExtra);
cairo_scaled_font_t* ScaledFontOf(const FontInstance& f);
bool IsUnderline(const FontInstance& f);
bool IsStrikeOut(const FontInstance& f);
bool IsSmoothed(const FontInstance& f); // drawn with grey levels (not a raster or non-antialiased font)
// A glyph's grey-level coverage at the font's size, upright, placed from its origin; null when it has none.
struct GlyphCoverage {
    int left = 0, top = 0, width = 0, rows = 0; // top: pixels above the baseline
    std::vector<unsigned char> coverage;        // rows x width, 0 to 255
    std::vector<unsigned char> steps;           // rows x width: the grey step (0 to 15) each coverage is laid at
    // Per row, the columns [first, end) with any coverage and those with a step (empty ranges if none).
    struct RowSpans {
        int inkFirst = 0, inkEnd = 0;
        int stepFirst = 0, stepEnd = 0;
    };
    std::vector<RowSpans> spans;
    int inkLeft = 0, inkRight = 0; // the columns [inkLeft, inkRight) with any coverage, over all rows
};
const GlyphCoverage* CoverageOf(const FontInstance& f, unsigned long glyph);
// The grey step a pixel of a coverage (0 to 255) is laid at: 16 steps, a pixel less than an eighth covered keeps its
// colour.
constexpr int CoverageStep(int coverage) { return std::clamp((coverage - 1) / 15 - 1, 0, 15); }
int EscapementOf(const FontInstance& f); // tenths of a degree
int LogicalFromDeviceY(const DcObject& dc, int dy);
int LogicalFromDeviceX(const DcObject& dc, int dx);

// ---- Paths ----------------------------------------------------------------------------------------------------
// True while a path bracket is open: the line and shape calls then add figures (device points) instead of
// drawing. A shape is a figure of its own; LineTo continues the current figure, or starts one at the current
// position after a MoveToEx or a shape.
bool InPath(const DcObject& dc);
void AddPathFigure(DcObject& dc, std::vector<POINT> devicePts);
void AddPathLine(DcObject& dc, POINT deviceFrom, POINT deviceTo);
void AddPathMove(DcObject& dc);

// ---- Call log -------------------------------------------------------------------------------------------------
bool Logs(const DcObject& dc); // whether the DC records its calls
void Log(DcObject& dc, const char* op, std::vector<long> args, const std::wstring& text = {},
         const BrushObject* brush = nullptr);
// The same without making the argument list when nothing records.
inline void Log(DcObject& dc, const char* op, std::initializer_list<long> args, const std::wstring& text = {},
                const BrushObject* brush = nullptr) {
    if (Logs(dc))
        Log(dc, op, std::vector<long>(args), text, brush);
}

// ---- The painter: every pixel rule ----------------------------------------------------------------------------
namespace Painter {
// Cosmetic and wide lines through device points; each segment leaves out its end point (the last point of an
// open figure); `closed` joins the last point to the first.
void Lines(DcObject& dc, const POINT* devicePts, size_t count, bool closed);
inline void Lines(DcObject& dc, const std::vector<POINT>& devicePts, bool closed) {
    Lines(dc, devicePts.data(), devicePts.size(), closed);
}
// Open figures of device points, `counts[i]` points each (PolyPolyline): every figure as Lines draws it.
void PolyLines(DcObject& dc, const POINT* devicePts, const DWORD* counts, size_t figures);
// Region fill with a brush (FillRgn, FillRect, PatBlt PATCOPY) or a colour.
void FillRegion(DcObject& dc, const RegionData& rgn, const BrushObject* brush, int rop2 = R2_COPYPEN);
void InvertRegion(DcObject& dc, const RegionData& rgn);
// A closed shape: interior with the selected brush, outline with the selected pen.
void Polygon(DcObject& dc, const std::vector<std::vector<POINT>>& devicePolys, int fillMode);
void Rectangle(DcObject& dc, RECT deviceRect);
// The outline a rectangle is drawn along (and adds to a path): through its last pixel column and row.
std::vector<POINT> RectangleOutline(RECT deviceRect);
// A path's figures as a region, filled with the polygon fill mode.
RegionData PathRegion(const std::vector<std::vector<POINT>>& figures, int fillMode);
void Ellipse(DcObject& dc, RECT deviceRect);
void RoundRect(DcObject& dc, RECT deviceRect, int w, int h);
bool SetPixel(DcObject& dc, POINT devicePt, COLORREF c); // false outside the clip
COLORREF GetPixel(DcObject& dc, POINT devicePt);
// Glyph run at a device reference point (already aligned), with underline/strike-out and optional opaque box.
void Text(DcObject& dc, const FontInstance& font, const ShapedText& shaped, double x, double y, int escapement,
          const RECT* opaqueDevice, const RECT* clipDevice);
// Raster operations between DCs; device rectangles.
bool Blt(DcObject& dst, RECT d, DcObject* src, RECT s, DWORD rop);
bool Transparent(DcObject& dst, RECT d, DcObject& src, RECT s, COLORREF key);
bool Alpha(DcObject& dst, RECT d, DcObject& src, RECT s, BLENDFUNCTION bf);
void Gradient(DcObject& dst, RECT d, const TRIVERTEX& a, const TRIVERTEX& b, bool vertical);
// Puts an image surface (premultiplied ARGB) scaled into a device rectangle, clipped like any drawing.
void Image(DcObject& dst, RECT d, cairo_surface_t* img, double sx, double sy, double sw, double sh, bool smooth);
// A whole recorded picture into a device rectangle.
void Picture(DcObject& dst, cairo_surface_t* recording, double srcX, double srcY, double srcW, double srcH, RECT d);
} // namespace Painter

// ---- Metafiles and printing -----------------------------------------------------------------------------------
// A cosmetic line as a metafile keeps it: its points, not its pixels, so that a playback at another size draws it
// one pixel wide with its pattern in the target's pixels, as GDI plays back a cosmetic pen.
struct MetaLine {
    std::vector<POINT> points; // device pixels of the metafile
    bool closed = false;
    std::vector<DWORD> pattern; // on/off lengths; empty for solid
    COLORREF color = 0;
    bool opaqueGaps = false; // the pattern's gaps in the background colour
    COLORREF background = 0;
    int rop2 = R2_COPYPEN;
    RegionData clip; // device pixels
};
// One step of a picture that holds cosmetic lines: what was drawn before a line (a recording), or the line.
struct MetaPart {
    cairo_surface_t* drawing = nullptr; // owned
    MetaLine line;                      // when drawing is null
};

struct EnhMetaPicture {
    ~EnhMetaPicture();
    std::vector<MetaPart> parts;          // in drawing order, when the picture has cosmetic lines
    cairo_surface_t* recording = nullptr; // in reference-device pixels
    RECT frame{};                         // 0.01 mm
    RECT framePixels{};                   // the frame in reference-device pixels
    RECT bounds{};                        // ink, device pixels, inclusive
    int refDpiX = 96, refDpiY = 96, refHorzRes = 1280, refVertRes = 1024;
    std::wstring description;
    std::vector<Win32Test::GdiCall> log;
};

struct PrintJob {
    ~PrintJob();
    std::wstring docName;
    std::string pdfPath;
    bool inPage = false;
    std::vector<cairo_surface_t*> pages; // recordings, device pixels
    std::vector<std::vector<Win32Test::GdiCall>> pageLogs;
};
bool EndPrintJob(DcObject& dc, bool abort); // false when no PDF was written
std::shared_ptr<PrintJob>& LastPrintJob();

namespace Painter {
// The parts of a picture as one recording of the same pixels (finished parts are not changed).
cairo_surface_t* FlattenParts(const std::vector<MetaPart>& parts, const RECT& extent);
// The picture's parts into a device rectangle: the drawings scaled, the cosmetic lines drawn anew at the target's
// pixels. src is the part of the picture (its device pixels) that lands on d.
void PlayParts(DcObject& dst, const std::vector<MetaPart>& parts, const RECT& src, RECT d);
} // namespace Painter

// A recording of the given device extent. Recordings are always bounded: cairo's PDF output leaks unbounded
// recordings used as sources, directly or nested.
cairo_surface_t* NewRecording(const RECT& extent);
// Finishes a recording before releasing it: vector outputs (PDF, SVG) attach snapshots to the recordings they
// were given, and only finishing detaches them.
void DestroyRecording(cairo_surface_t* recording);

} // namespace Win32Gdi
