// Test controls of the GDI, GDI+ and visual-styles stand-ins: call logs, PNG/SVG output, image comparison, the
// printer, device capabilities, failure injection and the theme switch.
#pragma once

#include <string>
#include <vector>

#include "windows.h"

namespace Win32Test {

PLATFORM_VISIBLE_BEGIN

// ---- Call log of a device context (also kept by every enhanced-metafile DC) ----------------------------------
// One entry per drawing call, with its logical arguments and the state it was drawn with.
struct GdiCall {
    std::string op;          // "LineTo", "Polyline", "ExtTextOutW", "FillRect", "BitBlt", ...
    std::vector<long> args;  // logical coordinates and numbers, in the order of the call
    std::wstring text;       // text of text calls
    COLORREF penColor = 0;   // selected pen
    int penStyle = 0;        // PS_* (style bits only)
    int penWidth = 0;        // logical width, 0 = cosmetic
    COLORREF brushColor = 0; // brush of the call (the selected one, or the one passed)
    int brushStyle = 0;      // BS_*
    COLORREF textColor = 0;
    COLORREF bkColor = 0;
    int bkMode = 0;
    UINT textAlign = 0;
    LOGFONTW font{}; // selected font
    RECT clipBox{};  // GetClipBox at the time of the call (logical)
};
void EnableGdiCallLog(HDC hdc, bool on);
std::vector<GdiCall> GetGdiCallLog(HDC hdc);
void ClearGdiCallLog(HDC hdc);
std::vector<GdiCall> GetEnhMetaFileCallLog(HENHMETAFILE hemf);

// ---- Pictures -------------------------------------------------------------------------------------------------
bool SaveBitmapPng(HBITMAP hbm, const std::string& path);
bool SaveDCPng(HDC hdc, const std::string& path); // the DC's target surface (selected bitmap, window raster)
// The metafile drawn at `scale` reference-device pixels per recorded pixel on white, or as SVG.
bool SaveEnhMetaFilePng(HENHMETAFILE hemf, const std::string& path, double scale = 1.0);
bool SaveEnhMetaFileSvg(HENHMETAFILE hemf, const std::string& path);
HBITMAP LoadPngAsBitmap(const std::string& path); // null when unreadable

struct ImageDifference {
    bool sameSize = false;
    long differingPixels = 0; // pixels whose RGB differ by more than the tolerance
    int maxChannelDelta = 0;
};
ImageDifference CompareBitmaps(HBITMAP a, HBITMAP b, int tolerance = 0);
ImageDifference ComparePngFiles(const std::string& a, const std::string& b, int tolerance = 0);

// ---- Printer --------------------------------------------------------------------------------------------------
struct PrinterSetup {
    bool present = true; // false: CreateDCW for a printer fails
    int dpiX = 300;
    int dpiY = 300;
    int physicalWidth = 2480; // A4 at 300 dpi, device pixels
    int physicalHeight = 3508;
    // The unprintable margin left and top (PHYSICALOFFSETX/Y), as wide on the right and bottom: HORZRES =
    // physicalWidth - 2*offsetX. A typical laser printer's 4.2 mm at 300 dpi.
    int offsetX = 50;
    int offsetY = 50;
    std::string pdfPath; // where EndDoc leaves the PDF; empty = "printer.pdf" in the working directory
};
void SetPrinter(const PrinterSetup& setup);
PrinterSetup GetPrinter();
struct CreateDCRecord {
    std::wstring driver, device, port;
};
std::vector<CreateDCRecord> GetCreateDCLog(); // every CreateDCW/CreateICW, in order
void ClearCreateDCLog();
// The pages of the last document ended with EndDoc (or of the document in progress): count, and one page
// rendered to PNG at `scale` (print preview).
int GetPrintedPageCount();
bool RenderPrintedPagePng(int pageIndex, const std::string& path, double scale = 0.25);
std::vector<GdiCall> GetPrintedPageCallLog(int pageIndex);
std::string GetLastPdfPath();
// Why the last EndDoc wrote no PDF, as "PATH: reason" (the system's text of the error); empty after one that did.
std::string GetLastPrintFailure();

// ---- Device capabilities and failure injection ------------------------------------------------------------------
void SetScreenDpi(int dpi);                  // LOGPIXELSX/Y of display DCs (default 96)
void SetAlphaBlendAvailable(bool available); // false: SHADEBLENDCAPS answers SB_NONE and AlphaBlend fails
void SetTransparentBltFails(bool fail);      // TransparentBlt answers FALSE and draws nothing
int GetLiveGdiObjectCount();                 // pens, brushes, fonts, bitmaps, regions and DCs not deleted

// ---- GDI+ -----------------------------------------------------------------------------------------------------
bool IsGdiplusStarted();

// ---- Visual styles ----------------------------------------------------------------------------------------------
enum class ThemeMode { Themed, Classic };
void SetThemeMode(ThemeMode mode); // Classic: IsThemeActive/IsAppThemed false, OpenThemeData null
// Makes the named uxtheme call ("DrawThemeBackground", "OpenThemeData", ...) fail with `hr` (OpenThemeData:
// answers null) for the next `times` calls (-1 = until cleared).
void FailThemeCall(const std::string& function, HRESULT hr, int times = -1);
void ClearThemeFailures();
struct ThemeCall {
    std::string function;
    std::wstring themeClass;
    int part = 0;
    int state = 0;
    RECT rect{};
    std::wstring text;
    HRESULT result = 0;
};
std::vector<ThemeCall> GetThemeCallLog();
void ClearThemeCallLog();
// The flat colour the fake theme paints for a class, part and state (so pixel tests can tell states apart).
COLORREF GetThemePartColor(const std::wstring& themeClass, int part, int state);

// Back to defaults: printer, capabilities, failures, theme mode and logs.
void ResetGdi();

PLATFORM_VISIBLE_END

} // namespace Win32Test
