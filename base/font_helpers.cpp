/*
 * Builds GDI and OWL fonts whose height follows the resolution and mapping of a device context,
 * and measures existing ones. Each creator fills a zeroed LOGFONTW, converts points through
 * PointSizeToLogical and picks the output precision by device: the default on raster displays,
 * TrueType only elsewhere. Where no size is given, the user-interface language chooses it. Callers
 * own the fonts and handles they receive.
 */
#include "base/font_helpers.h"

#include <owl/applicat.h>

#include <cwchar>

namespace {

constexpr wchar_t ShellDlgFace[] = L"MS Shell Dlg 2";

// The user-interface language of the host: the OWL application's, else the system's.
LANGID UserInterfaceLanguage() {
    if (owl::TApplication* app = owl::GetApplicationObject())
        return app->GetLangId();
    return ::GetUserDefaultUILanguage();
}

int LanguageDefaultPoints() {
    // Dropping the sublanguage gives simplified and traditional Chinese the same 12 points.
    WORD primary = PRIMARYLANGID(UserInterfaceLanguage());
    return (primary == LANG_CHINESE || primary == LANG_JAPANESE) ? 12 : 10;
}

bool IsRasterDisplay(HDC dc) { return ::GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY; }

void SetFace(LOGFONTW& logFont, const wchar_t* face) {
    // wcsncpy adds no terminator when the name fills the 31 characters copied, so the last one is
    // set separately.
    std::wcsncpy(logFont.lfFaceName, face, LF_FACESIZE - 1);
    logFont.lfFaceName[LF_FACESIZE - 1] = L'\0';
}

} // namespace

int PointSizeToLogical(HDC dc, int points) {
    // The extents start at 1 so that failed queries leave the height unscaled.
    SIZE windowExt{1, 1}, viewportExt{1, 1};
    ::GetWindowExtEx(dc, &windowExt);
    ::GetViewportExtEx(dc, &viewportExt);
    // MulDiv rounds to nearest: 10 points at 96 dpi give 13 (from 13.33), and a window extent of
    // 200 over a viewport extent of 100 makes that 26. A positive lfHeight asks for a cell height,
    // internal leading included, not a character height.
    return ::MulDiv(::MulDiv(points, ::GetDeviceCaps(dc, LOGPIXELSY), 72), windowExt.cx, viewportExt.cx);
}

int PointSizeToLogical(const owl::TDC& dc, int points) { return PointSizeToLogical(dc.GetHDC(), points); }

GuiFontForDC* CreateGuiFontForDC(const owl::TDC& dc, int points, bool bold) {
    owl::TDefaultGUIFont2 guiFont;
    LOGFONTW logFont{};
    logFont.lfHeight = PointSizeToLogical(dc, points);
    logFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfOutPrecision = IsRasterDisplay(dc) ? OUT_DEFAULT_PRECIS : OUT_TT_ONLY_PRECIS;
    logFont.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    logFont.lfQuality = DEFAULT_QUALITY;
    logFont.lfPitchAndFamily = 0x12; // VARIABLE_PITCH | FF_ROMAN, as the dialog font is declared
    SetFace(logFont, guiFont.GetFaceName().c_str());
    TEXTMETRICW metrics{};
    dc.GetTextMetrics(metrics);
    return new GuiFontForDC(logFont, metrics);
}

owl::TFont* CreateShellDlgFont(const owl::TDC* dc, bool bold, bool underline) {
    LOGFONTW logFont{};
    SetFace(logFont, ShellDlgFace);
    logFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    logFont.lfUnderline = underline ? 1 : 0;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfPitchAndFamily = 0x22; // VARIABLE_PITCH | FF_SWISS
    if (dc) {
        logFont.lfHeight = PointSizeToLogical(*dc, LanguageDefaultPoints());
        logFont.lfOutPrecision = IsRasterDisplay(*dc) ? OUT_DEFAULT_PRECIS : OUT_TT_ONLY_PRECIS;
    } else {
        owl::TScreenDC screen;
        logFont.lfHeight = PointSizeToLogical(screen, LanguageDefaultPoints());
        logFont.lfOutPrecision = IsRasterDisplay(screen) ? OUT_DEFAULT_PRECIS : OUT_TT_ONLY_PRECIS;
    }
    return new owl::TFont(logFont);
}

bool CreateShellDlgFontHandle(const owl::TDC* dc, HFONT* font, int points, int escapement) {
    if (!font)
        return false;
    if (points == 0)
        points = LanguageDefaultPoints();
    LOGFONTW logFont{};
    SetFace(logFont, ShellDlgFace);
    logFont.lfEscapement = escapement;
    logFont.lfOrientation = escapement;
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfPitchAndFamily = 0x22;
    // Must run while the context is alive; the screen context below ends with its block, before
    // the font is created.
    auto fill = [&](HDC hdc) {
        logFont.lfHeight = PointSizeToLogical(hdc, points);
        // Rotated text needs outline fonts on every device.
        logFont.lfOutPrecision = (escapement != 0 || !IsRasterDisplay(hdc)) ? OUT_TT_ONLY_PRECIS : OUT_DEFAULT_PRECIS;
    };
    if (dc) {
        fill(dc->GetHDC());
    } else {
        owl::TScreenDC screen;
        fill(screen);
    }
    *font = ::CreateFontIndirectW(&logFont);
    return true;
}

SIZE GetFontCharSize(HFONT font) {
    HDC screen = ::GetDC(nullptr);
    if (!screen)
        return SIZE{0, 0};
    // The old font goes back before the context is released, which also leaves the caller's font
    // deselected.
    HGDIOBJ old = ::SelectObject(screen, font);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(screen, &metrics);
    ::SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
    return SIZE{metrics.tmAveCharWidth, metrics.tmHeight + metrics.tmExternalLeading};
}
