// Fonts in the dialog face scaled to a device context.
#pragma once

#include <owl/dc.h>

// Points to the logical cell height of the context: MulDiv(MulDiv(points, LOGPIXELSY, 72), window extent x,
// viewport extent x).
int PointSizeToLogical(const owl::TDC& dc, int points);
int PointSizeToLogical(HDC dc, int points);

// An OWL font in the default GUI face at a point size for a context, with the text metrics of the font that is
// selected into that context when it was made (the new font is not selected).
class GuiFontForDC : public owl::TFont {
public:
    GuiFontForDC(const LOGFONTW& logFont, const TEXTMETRICW& metrics) : owl::TFont(logFont), Metrics(metrics) {}
    const TEXTMETRICW& GetMetrics() const { return Metrics; }

private:
    TEXTMETRICW Metrics;
};

GuiFontForDC* CreateGuiFontForDC(const owl::TDC& dc, int points, bool bold);

// "MS Shell Dlg 2" at 10 points (12 for a Chinese or Japanese user interface), for a context or the screen.
owl::TFont* CreateShellDlgFont(const owl::TDC* dc, bool bold, bool underline);

// "MS Shell Dlg 2" at a point size (0: the language default) and an escapement in tenths of a degree; false when
// the out-pointer is null.
bool CreateShellDlgFontHandle(const owl::TDC* dc, HFONT* font, int points, int escapement);

// {average character width, height + external leading} of a font; {0, 0} without a screen context.
SIZE GetFontCharSize(HFONT font);
