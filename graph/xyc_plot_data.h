// Scattered points: each with its own x, y and colour, and a sparse grid of pixel cells that records which point
// was drawn where, so that a click or a hover finds the point under the pointer.
#pragma once

#include <climits>
#include <cstdint>

#include "graph/plot_data.h"
#include "graph/xyc_cell_map.h"

namespace MGraph1 {

// Where the series' legend rows lie, in client pixels; the XYC plotter widens the box as it draws rows.
struct XYCLegendState {
    int index = -1;
    int left = INT_MAX;
    int right = INT_MIN + 1;
    int top = INT_MAX;
    int bottom = INT_MIN + 1;
    int rowHeight = INT_MIN + 1;
};

class XYCPlotDataBase : public PlotData {
public:
    // The nearest drawn point within 20 pixels of the record's pixel position.
    bool GetPointInfo(int series, PointInfo* info) override;

    // False for a size below 1 or while locked; the same size at origin (0, 0) keeps the cells, another size
    // clears them. Locks the grid.
    virtual bool SetGridSize(int nx, int ny, int* reserved);
    virtual void Unlock() { locked = false; }
    virtual void ClearCells() { cells.clear(); }
    // The existing cell nearest to (x, y), strictly within the radius; ties keep the first in row order.
    virtual bool FindNearest(int x, int y, int radius, XYCCell* out);
    virtual bool GetCell(int x, int y, XYCCell* out);
    // Creates or overwrites the cell (id -1); ignored outside the grid.
    virtual void SetCell(int x, int y, double px, double py, int index, COLORREF colour, int serial);
    virtual void PutCell(int x, int y, const XYCCell& cell);
    // Inserts only where there is no cell yet.
    virtual void AddCell(int x, int y, const XYCCell& cell);
    // A drawn point's cell in one look-up: added, or overwritten with `cell`'s point, colour and serial. False
    // when the cell already held that colour and serial (the pixel has its glyph of this draw).
    bool RecordCell(int x, int y, const XYCCell& cell);

    // Empties the name and sets the legend state back.
    void Reset();

    bool InGrid(int x, int y) const { return x >= 0 && x < nx && y >= 0 && y < ny; }
    uint32_t Key(int x, int y) const { return uint32_t(nx) * uint32_t(y) + uint32_t(x); }

    // The selected point (2147483647.0 in both for none), the marker's factor and colour.
    double selectedX = 2147483647.0;
    double selectedY = 2147483647.0;
    int markerFactor = 0;
    COLORREF markerColour = 0;
    bool refill = false;
    bool locked = false;
    XYCCellMap cells;
    std::wstring name;
    int nx = -1;
    int ny = -1;
    int originX = 0;
    int originY = 0;
    XYCLegendState legend;
};

// The point series itself: float values and 32-bit colours.
template <class Value, class Colour> class XYCPlotDataCore : public XYCPlotDataBase {
public:
    // colours is one colour per point, or null for the single colour. Flags: 0x1 glyphs, 0x2 join with lines,
    // 0x4 legend, 0x08 to 0x400 the glyph shape, 0x1000 no pixel record.
    virtual bool GetSeries(int series, int* count, int* firstIndex, const Value** x, const Value** y,
                           const Colour** colours, Colour* colour, DWORD* flags) = 0;
    virtual bool CanDraw(int) { return true; }
};

class XYCPlotData : public XYCPlotDataCore<float, COLORREF> {};

// Read access to one coordinate or colour of the points of an XYCPlotData2.
template <class T> class XYCSeriesIterator {
public:
    virtual ~XYCSeriesIterator() = default;
    virtual T At(int index) const = 0;
};

// The same points behind iterator objects.
class XYCPlotData2 : public XYCPlotDataBase {
public:
    // colours may be null for the single colour.
    virtual bool GetSeries(int series, int* count, int* firstIndex, const XYCSeriesIterator<double>** x,
                           const XYCSeriesIterator<double>** y, const XYCSeriesIterator<COLORREF>** colours,
                           COLORREF* colour, DWORD* flags) = 0;
    virtual bool CanDraw(int) { return true; }
};

} // namespace MGraph1
