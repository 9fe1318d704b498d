// Tirova::TirovaAnalysisPlot: the graph of the Analysis View. It shows the samples of the analysed cell around its
// dose mark (time 0 at the dose comment) as a blue trace with the shaded response area, the response window's
// Start and Stop lines, the baseline with its two handles and a marker of the response. When the user lets go of
// Start, Stop, the baseline or a handle, the plot hands the new window limit or baseline to the cell analysis,
// which computes the cell again.
#pragma once

#include <optional>
#include <vector>

#include "core/view_faces.h"
#include "graph/graph_window.h"
#include "graph/plot_data.h"
#include "graph/queen_kinds.h"
#include "views/graph_core.h"

namespace Tirova {

class TirovaAnalysisPlot : public GraphCore,
                           private MGraph1::YCPlotDataEx,
                           public MGraph1::GlyphPlotData,
                           private MessSys::MessageReceiver,
                           public AnalysisPlotFace {
public:
    static constexpr int kStripHeight = 20;

    TirovaAnalysisPlot(owl::TWindow* parent, owl::TModule* module);
    ~TirovaAnalysisPlot() override;

    // Rereads the analysed cell and places the cursors, the axis texts and, on a first refresh, domain and range.
    void Refresh() override;
    MGraph1::Graph2DDrawer* GetDrawer() override { return graphWindow_; }
    // Draws the whole graph into a device context (copying and printing).
    void DrawToDC(HDC dc, HDC attributeDc, const RECT& rect);

    // The trace: the cell's channel over the drawer's domain.
    bool GetSeries(int series, int* count, double* x0, double* dx, const float** values, const COLORREF** colours,
                   COLORREF* colour, DWORD* flags) override;
    // The shaded response area.
    bool GetGlyphs(double domainLow, double domainHigh, int series, int* count,
                   const MGraph1::GlyphArea** areas) override;
    bool Receive(MessSys::Message& message) override;

    MGraph1::Graph2DWindow* GetGraphWindow() const { return graphWindow_; }
    // The first refresh sets domain and range itself (unless the settings lock the axes).
    bool FirstRefresh() const { return rangeReset; }
    const std::wstring& CaptionText() const { return caption_; }

    // The cursors.
    MGraph1::QueenLineV doseLine{4, 0x808080, 0xC4C4C4};
    MGraph1::QueenLineV start{1, 0x808080, 0xC4C4C4};
    MGraph1::QueenLineV stop{2, 0x808080, 0xC4C4C4};
    MGraph1::QueenLine baseline{3, 0x808080, 0xC4C4C4};
    MGraph1::QueenBox boxA{5, 0x808080, 0xC4C4C4};
    MGraph1::QueenBox boxB{6, 0x808080, 0xC4C4C4};
    MGraph1::QueenLine responseLine{7, 0xC4C4C4, 0x808080};
    MGraph1::QueenBox responseBoxA{0, 0x808080, 0x808080};
    MGraph1::QueenBox responseBoxB{0, 0x808080, 0x808080};
    MGraph1::QueenLineH minimumLine{0, 0xC4C4C4, 0x808080};
    MGraph1::QueenLineH maximumLine{0, 0xC4C4C4, 0x808080};

protected:
    void SetupWindow() override;
    void EvPaint();
    // A picture of the window (WM_PRINTCLIENT) draws the strip as a paint does.
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;
    void EvSize(UINT sizeType, const owl::TSize& size);
    bool EvEraseBkgnd(HDC) { return true; }

private:
    void PaintStrip(HDC dc);
    void AddPlotters(MGraph1::Graph2DDrawer& drawer);
    // The time range and its padded value range that a refresh shows.
    void PlaceAxes(double startTime, double stopTime, bool baselineShown);
    void PlaceAxesNow(double startTime, double stopTime, bool baselineShown, bool setRanges);

    MGraph1::Graph2DWindow* graphWindow_ = nullptr; // child window, owned
    std::vector<MGraph1::GlyphArea> areas_;         // at most one
    std::wstring caption_;
    // Where the Baseline line was when the user began to drag it.
    std::optional<double> baselineDragFrom_;
    // Set while a refresh places the axes itself.
    bool placingAxes_ = false;
    // The trace as the last series request of the graph window's current drawing read it: the area and the trace
    // plotters of one drawing ask for the same domain, and nothing changes the host's data while it paints.
    struct DrawnSeries {
        bool valid = false;
        unsigned reads = 0; // the cell's read count after that read
        double low = 0.0, high = 0.0;
        int count = 0;
        double x0 = 0.0, dx = 1.0;
        const float* values = nullptr;
    };
    bool drawing_ = false;
    DrawnSeries drawnSeries_;

    DECLARE_RESPONSE_TABLE(TirovaAnalysisPlot);
};

} // namespace Tirova
