// The base of the plotters: colour, style word, line width, pen style, the data drawn and a dirty flag.
#pragma once

#include "graph/graph_drawer.h"
#include "graph/plot_data.h"

namespace MGraph1 {

class Plotter : public GraphDrawer {
public:
    Plotter() = default;
    ~Plotter() override;

    virtual void SetColour(COLORREF colour) { m_colour = colour; }
    virtual void SetStyle(DWORD style) { m_style = style; }
    virtual void SetLineWidth(float width) { m_lineWidth = width; }
    // Answers the previous pen style.
    virtual int SetPenStyle(int penStyle);
    // Deletes owned data it replaces (never the object it is given again).
    virtual void SetData(PlotData* data, int series, bool owned);
    virtual bool GetHint(PointInfo* hint);
    virtual void OnDataChanged() {}
    virtual bool RedrawEveryDraw() { return true; }
    virtual bool IsDirty() { return m_dirty; }

    void SetDirty(bool dirty) { m_dirty = dirty; }
    PlotData* GetData() const { return m_data; }
    int GetSeriesIndex() const { return m_series; }
    COLORREF GetColour() const { return m_colour; }
    DWORD GetStyle() const { return m_style; }
    float GetLineWidth() const { return m_lineWidth; }
    int GetPenStyle() const { return m_penStyle; }

protected:
    int m_series = 0;
    COLORREF m_colour = 255;
    DWORD m_style = 0xFFFF;
    float m_lineWidth = 1.0f;
    int m_penStyle = PS_SOLID;
    bool m_dirty = true;
    bool m_dataOwned = false;
    PlotData* m_data = nullptr;
};

// Hands the plotter's domain and range to the data when they are not empty and differ from what it holds.
void OfferIntervals(const GraphDrawer& drawer, PlotDataBase& data);

// The line width a pen takes: truncated, and 0 (one pixel) for what is no number or out of range.
int PenWidthOf(float width);

} // namespace MGraph1
