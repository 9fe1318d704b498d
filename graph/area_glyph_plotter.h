// AreaGlyphPlotter: translucent areas under a series between the x intervals a glyph data object supplies (the
// Analysis Plot's response areas). Blended at half strength where the device blends, else a lightened fill.
#pragma once

#include "graph/plotter.h"

namespace MGraph1 {

class AreaGlyphPlotter : public Plotter {
public:
    ~AreaGlyphPlotter() override;

    // The data giving the areas; behaves like SetData.
    virtual void SetData2(PlotData* data, int series, bool owned);
    void OnDraw(HDC dc, HDC attributeDc, RECT plot, RECT clip) override;

    PlotData* GetData2() const { return m_data2; }

private:
    void DrawBlended(HDC dc, const RECT& plot, const POINT* points, int count, COLORREF colour);
    void DrawLightened(HDC dc, const RECT& plot, const POINT* points, int count, COLORREF colour);

    int m_series2 = 0;
    bool m_data2Owned = false;
    PlotData* m_data2 = nullptr;
};

} // namespace MGraph1
