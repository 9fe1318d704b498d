// YCPlotterEx: a series of y values at regular x steps drawn as lines, with gaps at missing values and
// optional cross glyphs (the Analysis Plot's trace).
#pragma once

#include "graph/plotter.h"

namespace MGraph1 {

class YCPlotter : public Plotter {};

class YCPlotterEx : public YCPlotter {
public:
    // What one drawing of the series works from.
    struct SeriesRecord {
        RECT plot;
        RECT clip;
        int count;
        double x0;
        double dx;
        const float* values;
        const COLORREF* colours; // one per point, or null
        COLORREF colour;         // without colours, every point's
        DWORD flags;
        bool glyphs;
        int gx, gy; // glyph half sizes in pixels
    };

    void OnDraw(HDC dc, HDC attributeDc, RECT plot, RECT clip) override;
    bool IsDirty() override;

    // Hands domain and range to the data, asks it for the series and draws it.
    virtual void Prepare(HDC dc, HDC attributeDc, RECT plot, RECT clip);
    virtual void DrawSeries(HDC dc, HDC attributeDc, const SeriesRecord& record);
    // Joins every point with a value, dropping a point on the same pixel as the one before.
    virtual void DrawSeriesWithoutGaps(HDC dc, HDC attributeDc, const SeriesRecord& record);
};

// Glyphs are drawn when this bit of the series' flags is set.
constexpr DWORD kYCGlyphFlag = 0x08000000;

} // namespace MGraph1
