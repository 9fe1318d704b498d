// The XYC plotters: scattered points, each with its own x, y and colour, optionally joined by lines and marked
// with glyphs, with a legend row and a highlight marker. Drawing records which point went to which pixel cell
// so the graph finds the point under the mouse. XYCPlotter draws float arrays, XYCPlotter2 iterator objects.
#pragma once

#include "graph/plotter.h"
#include "graph/xyc_plot_data.h"

namespace MGraph1 {

// Flags of an XYC series.
enum XYCSeriesFlags : DWORD {
    kXYCGlyphs = 0x1,
    kXYCJoin = 0x2,
    kXYCLegend = 0x4,
    kXYCFilledTriangleUp = 0x08,
    kXYCFilledSquare = 0x10,
    kXYCFilledDiamond = 0x20,
    kXYCFilledTriangleDown = 0x40,
    kXYCTriangleUp = 0x80,
    kXYCSquare = 0x100,
    kXYCDiamond = 0x200,
    kXYCTriangleDown = 0x400,
    kXYCNoPixelRecord = 0x1000,
};

// What one drawing of the points works from; Points reads the coordinates and colours.
template <class Points> struct XYCDrawRecord {
    RECT plot;
    RECT clip;
    int count;
    Points points;
    COLORREF colour; // every point's without per-point colours
    int firstIndex;
    bool glyphs;
    bool join;
    int gx, gy; // glyph half sizes in pixels
    DWORD flags;
};

class XYCPlotterBase : public Plotter {
public:
    void OnInterval1Changed() override;
    void OnInterval3Changed() override;
    void OnDataChanged() override;
    // True without data or while the data has changed.
    bool RedrawEveryDraw() override;
    bool IsDirty() override;
    // The data as this plotter's kind, or null.
    virtual XYCPlotDataBase* GetPointData() const = 0;

    // Where the plotter's drawing coordinates lie in the graph window's client area: the legend box is
    // recorded in client pixels.
    void SetClientOrigin(POINT origin) { m_clientOrigin = origin; }
    POINT GetClientOrigin() const { return m_clientOrigin; }

    // Glyph size in points.
    double glyphWidth = 2.0;
    double glyphHeight = 2.0;

protected:
    POINT m_clientOrigin{0, 0};
};

// The drawing shared by both kinds.
template <class Data, class Points> class XYCPlotterDrawCore : public XYCPlotterBase {
public:
    void OnDraw(HDC dc, HDC attributeDc, RECT plot, RECT clip) override;
    XYCPlotDataBase* GetPointData() const override { return GetTypedData(); }
    Data* GetTypedData() const { return dynamic_cast<Data*>(m_data); }

protected:
    // The series from the data's get-series operation, its outputs set to nothing first.
    bool FetchSeries(Data& data, XYCDrawRecord<Points>& record);
    // recordPixels: the data's cell grid is set for this draw.
    virtual void DrawPoints(HDC dc, const XYCDrawRecord<Points>& record, XYCPlotDataBase& data, bool recordPixels);

private:
    void DrawLegend(HDC dc, const XYCDrawRecord<Points>& record, XYCPlotDataBase& data, COLORREF lastColour);
    void DrawHighlight(HDC dc, const XYCDrawRecord<Points>& record, const XYCPlotDataBase& data);
};

// Float arrays of x and y, and 32-bit colours.
struct XYCArrayPoints {
    const float* x = nullptr;
    const float* y = nullptr;
    const COLORREF* colours = nullptr;
    double X(int i) const { return x[i]; }
    double Y(int i) const { return y[i]; }
    bool HasColours() const { return colours != nullptr; }
    COLORREF Colour(int i) const { return colours[i]; }
    bool Valid() const { return x && y; }
};

struct XYCIteratorPoints {
    const XYCSeriesIterator<double>* x = nullptr;
    const XYCSeriesIterator<double>* y = nullptr;
    const XYCSeriesIterator<COLORREF>* colours = nullptr;
    double X(int i) const { return x->At(i); }
    double Y(int i) const { return y->At(i); }
    bool HasColours() const { return colours != nullptr; }
    COLORREF Colour(int i) const { return colours->At(i); }
    bool Valid() const { return x && y; }
};

class XYCPlotter : public XYCPlotterDrawCore<XYCPlotData, XYCArrayPoints> {};

class XYCPlotter2 : public XYCPlotterDrawCore<XYCPlotData2, XYCIteratorPoints> {};

// The library's one process-wide XYCPlotter2, with the defaults; nothing draws it.
XYCPlotter2& ProcessXYCPlotter2();

// The serial number of the latest draw of points (one counter for the process).
int CurrentXYCDrawSerial();

} // namespace MGraph1
