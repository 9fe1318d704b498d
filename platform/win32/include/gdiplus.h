// GDI+ subset: start-up, bitmaps (from streams, resources, HBITMAPs and memory), graphics on a device context or
// an image, DrawImage with image attributes (colour matrix, remap table, colour key) and solid-brush fills.
#pragma once

#include "windows.h"
#include "objidl.h"

namespace Gdiplus {

typedef float REAL;
typedef DWORD ARGB;
typedef INT PixelFormat;

enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20,
};

// Bits 8 to 15 hold the bits per pixel: 0x18 is 24, 0x20 is 32. PARGB differs from ARGB in that
// its colour bytes are already multiplied by alpha, so half-transparent full red is stored as
// 0x80800000 rather than 0x80FF0000.
#define PixelFormat24bppRGB 0x00021808
#define PixelFormat32bppRGB 0x00022009
#define PixelFormat32bppARGB 0x0026200A
#define PixelFormat32bppPARGB 0x000E200B

enum Unit { UnitWorld, UnitDisplay, UnitPixel, UnitPoint, UnitInch, UnitDocument, UnitMillimeter };
enum CombineMode { CombineModeReplace, CombineModeIntersect, CombineModeUnion, CombineModeXor, CombineModeExclude };
enum InterpolationMode {
    InterpolationModeInvalid = -1,
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7,
};
enum SmoothingMode {
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4
};
enum PixelOffsetMode {
    PixelOffsetModeDefault = 0,
    PixelOffsetModeHighSpeed = 1,
    PixelOffsetModeHighQuality = 2,
    PixelOffsetModeNone = 3,
    PixelOffsetModeHalf = 4
};
enum CompositingMode { CompositingModeSourceOver, CompositingModeSourceCopy };
enum ColorMatrixFlags { ColorMatrixFlagsDefault = 0, ColorMatrixFlagsSkipGrays = 1, ColorMatrixFlagsAltGray = 2 };
// Count is 5, the number of values before it, so an array sized by it has a slot for each of them;
// Any is 6 and lies outside such an array.
enum ColorAdjustType {
    ColorAdjustTypeDefault,
    ColorAdjustTypeBitmap,
    ColorAdjustTypeBrush,
    ColorAdjustTypePen,
    ColorAdjustTypeText,
    ColorAdjustTypeCount,
    ColorAdjustTypeAny
};

PLATFORM_VISIBLE_BEGIN

struct GdiplusStartupInput {
    UINT GdiplusVersion;
    void* DebugEventCallback;
    BOOL SuppressBackgroundThread;
    BOOL SuppressExternalCodecs;
    GdiplusStartupInput(void* debugEventCallback = nullptr, BOOL suppressBackgroundThread = FALSE,
                        BOOL suppressExternalCodecs = FALSE)
        : GdiplusVersion(1), DebugEventCallback(debugEventCallback), SuppressBackgroundThread(suppressBackgroundThread),
          SuppressExternalCodecs(suppressExternalCodecs) {}
};
struct GdiplusStartupOutput {
    void* NotificationHook;
    void* NotificationUnhook;
};

// The caller keeps the token written here and hands it to GdiplusShutdown; GDI+ requires its
// objects to be destroyed before that call.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);

class Color {
public:
    Color() : argb_(0xFF000000) {}
    Color(BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(255, r, g, b)) {}
    Color(BYTE a, BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(a, r, g, b)) {}
    // Takes a 32-bit value as it stands, and implicitly. GDI's red, the COLORREF 0x000000FF, would
    // become blue with alpha 0 here, so a COLORREF goes through SetFromCOLORREF.
    Color(ARGB argb) : argb_(argb) {}
    BYTE GetA() const { return (BYTE)(argb_ >> 24); }
    BYTE GetR() const { return (BYTE)(argb_ >> 16); }
    BYTE GetG() const { return (BYTE)(argb_ >> 8); }
    BYTE GetB() const { return (BYTE)argb_; }
    BYTE GetAlpha() const { return GetA(); }
    BYTE GetRed() const { return GetR(); }
    BYTE GetGreen() const { return GetG(); }
    BYTE GetBlue() const { return GetB(); }
    ARGB GetValue() const { return argb_; }
    void SetValue(ARGB argb) { argb_ = argb; }
    // A COLORREF has no alpha, so the result is opaque. ToCOLORREF drops alpha in turn: a colour
    // with alpha 128 comes back from the round trip with 255.
    void SetFromCOLORREF(COLORREF c) { argb_ = MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c)); }
    COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }
    // Each byte is widened to the unsigned ARGB before the shift; as a promoted int, an alpha of
    // 128 or more shifted by 24 would reach the sign bit. MakeARGB(255, 16, 32, 48) gives
    // 0xFF102030.
    static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
        return ((ARGB)a << 24) | ((ARGB)r << 16) | ((ARGB)g << 8) | (ARGB)b;
    }

private:
    ARGB argb_;
};

struct Point {
    INT X = 0, Y = 0;
    Point() = default;
    Point(INT x, INT y) : X(x), Y(y) {}
};
struct Rect {
    INT X = 0, Y = 0, Width = 0, Height = 0;
    Rect() = default;
    Rect(INT x, INT y, INT w, INT h) : X(x), Y(y), Width(w), Height(h) {}
    INT GetLeft() const { return X; }
    INT GetTop() const { return Y; }
    // The edge is exclusive: X 10 and Width 5 give 15, while the last column covered is 14. A
    // negative Width is not normalised and puts the right edge left of X.
    INT GetRight() const { return X + Width; }
    INT GetBottom() const { return Y + Height; }
};
struct RectF {
    REAL X = 0, Y = 0, Width = 0, Height = 0;
    RectF() = default;
    RectF(REAL x, REAL y, REAL w, REAL h) : X(x), Y(y), Width(w), Height(h) {}
};

// GDI+ multiplies the row vector (r, g, b, a, 1) by this matrix, so the row is the input channel,
// the column the output, and row 4 is added: m[4][0] = 0.2 raises red by 0.2, or 51 of 255. There
// are no initialisers, so a local matrix must be filled in full.
struct ColorMatrix {
    REAL m[5][5];
};
struct ColorMap {
    Color oldColor;
    Color newColor;
};

// The settings sit behind one raw pointer, which a member-wise copy would share between two
// objects; the deleted copy operations rule that out.
class ImageAttributes {
public:
    ImageAttributes();
    ~ImageAttributes();
    ImageAttributes(const ImageAttributes&) = delete;
    ImageAttributes& operator=(const ImageAttributes&) = delete;
    Status SetColorMatrix(const ColorMatrix* matrix, ColorMatrixFlags flags = ColorMatrixFlagsDefault,
                          ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearColorMatrix(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetRemapTable(UINT mapSize, const ColorMap* map, ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearRemapTable(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetColorKey(const Color& colorLow, const Color& colorHigh, ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearColorKey(ColorAdjustType type = ColorAdjustTypeDefault);
    Status GetLastStatus() const;
    struct Data;
    const Data* GetData() const { return data_; }

private:
    Data* data_;
    mutable Status lastStatus_;
};

class Brush {
public:
    virtual ~Brush() = default;
    // Reading resets the status: after a failure the first call returns the error and the second
    // returns Ok, so keep the result if it is needed twice. lastStatus_ is mutable because this
    // const method writes it.
    Status GetLastStatus() const {
        Status s = lastStatus_;
        lastStatus_ = Ok;
        return s;
    }

protected:
    mutable Status lastStatus_ = Ok;
};

class SolidBrush : public Brush {
public:
    explicit SolidBrush(const Color& color);
    Status GetColor(Color* color) const;
    Status SetColor(const Color& color);

private:
    Color color_;
};

class Image {
public:
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    UINT GetWidth();
    UINT GetHeight();
    PixelFormat GetPixelFormat();
    Status GetLastStatus() const; // reading it clears it
    struct Data;
    Data* GetData() const { return data_; }

protected:
    Image();
    // No initialiser here, nor on lastStatus_, so an Image constructor has to set both.
    Data* data_;
    mutable Status lastStatus_;
};

class Bitmap : public Image {
public:
    // A constructor cannot return a Status, so callers learn of a failure from GetLastStatus, and
    // only once, since reading clears it.
    Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
    // stride is the byte distance between rows, in GDI+ a multiple of four: 10 pixels of 24bppRGB
    // take 30 bytes, so the stride is 32. GDI+ leaves scan0 with the caller, who must keep it
    // alive as long as the bitmap.
    Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0);
    Bitmap(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    Bitmap(HBITMAP hbm, HPALETTE hpal);
    Bitmap(HINSTANCE hInstance, const WCHAR* bitmapName);
    static Bitmap* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    static Bitmap* FromHBITMAP(HBITMAP hbm, HPALETTE hpal);
    // A BITMAP resource of a module (what the flat GdipCreateBitmapFromResource makes); PNG resources are read
    // through FromStream.
    static Bitmap* FromResource(HINSTANCE hInstance, const WCHAR* bitmapName);
    Status GetPixel(INT x, INT y, Color* color);
    Status SetPixel(INT x, INT y, const Color& color);
    // The caller owns the returned HBITMAP and frees it with DeleteObject.
    Status GetHBITMAP(const Color& colorBackground, HBITMAP* hbmReturn);
};

typedef BOOL (*DrawImageAbort)(void*);

class Graphics {
public:
    explicit Graphics(HDC hdc);
    // The target is held as a plain pointer in image_, so the image must outlive the Graphics
    // drawing on it.
    explicit Graphics(Image* image);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;
    static Graphics* FromHDC(HDC hdc);
    static Graphics* FromImage(Image* image);

    Status DrawImage(Image* image, const Rect& destRect, INT srcx, INT srcy, INT srcwidth, INT srcheight, Unit srcUnit,
                     const ImageAttributes* imageAttributes = nullptr, DrawImageAbort callback = nullptr,
                     void* callbackData = nullptr);
    Status DrawImage(Image* image, const RectF& destRect, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight,
                     Unit srcUnit, const ImageAttributes* imageAttributes = nullptr, DrawImageAbort callback = nullptr,
                     void* callbackData = nullptr);
    Status DrawImage(Image* image, const Rect& destRect);
    Status DrawImage(Image* image, INT x, INT y);
    Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
    Status FillRectangle(const Brush* brush, const Rect& rect);
    Status FillRectangle(const Brush* brush, const RectF& rect);
    Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height);
    Status Clear(const Color& color);
    Status SetClip(const Rect& rect, CombineMode combineMode = CombineModeReplace);
    Status ResetClip();
    Status SetInterpolationMode(InterpolationMode mode);
    Status SetSmoothingMode(SmoothingMode mode);
    Status SetPixelOffsetMode(PixelOffsetMode mode);
    Status SetCompositingMode(CompositingMode mode);
    Status GetLastStatus() const;

private:
    // sx to sh are the source rectangle. A double holds any INT exactly, whereas dest is in REAL,
    // where every whole number is exact only up to 16,777,216. The void* keeps the surface's real
    // type out of this header.
    Status Paint(void* surface, double sx, double sy, double sw, double sh, const RectF& dest, bool nearest);
    HDC hdc_ = nullptr;
    Image* image_ = nullptr;
    // Tells no clip apart from an empty one: clip_ starts as 0 by 0, which taken as a clip would
    // leave nothing to draw on.
    bool hasClip_ = false;
    Rect clip_;
    // Starts as Bilinear, a different value from InterpolationModeDefault, so a test on this field
    // must allow for both.
    InterpolationMode interpolation_ = InterpolationModeBilinear;
    CompositingMode compositing_ = CompositingModeSourceOver;
    mutable Status lastStatus_ = Ok;
};

PLATFORM_VISIBLE_END

} // namespace Gdiplus
