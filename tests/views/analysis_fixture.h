// What the Analysis Plot and Analysis View tests share: a recording of one channel with a contraction after a dose,
// a cell dosed there with a response window, made the analysed cell, and the user's drags on the plot's graph.
#pragma once

#include "plot_fixture.h"

#include "core/response_plugins.h"

namespace PlotTest {

inline constexpr double kInterval = 0.01;
inline constexpr LONG kDoseSample = 500;
inline constexpr LONG kWindowStart = 600;
inline constexpr LONG kWindowEnd = 1100;

// A contraction after the dose at 5 s on a baseline near 1 mN, with a fixed ripple.
inline float Trace(size_t i) {
    double v = 1.0 + 0.02 * std::sin(double(i) * 0.7);
    if (i >= size_t(kDoseSample))
        v += 2.0 * (1 - std::exp(-double(i - kDoseSample) / 100.0));
    return float(v);
}

class AnalysisCellFixture : public PlotFixture {
protected:
    // The plot the user works in.
    virtual Tirova::TirovaAnalysisPlot* Plot() = 0;

    void OpenRecording(float (*sample)(size_t) = &Trace) {
        Open(CoreTest::MakeRecording(1, {{kInterval, 2000}}, [sample](int, int, size_t i) { return sample(i); }));
        samples = rec->Samples(0, 0);
    }
    // A cell dosed at sample 500 with the response window [start, end), made the analysed cell.
    void MakeCell(int method, bool perDose, LONG start = kWindowStart, LONG end = kWindowEnd) {
        doc->settings->record.method = method;
        doc->settings->record.perDoseBaseline = perDose;
        doc->SetCellText(1, 2, L"A");
        doc->SetCellText(3, 2, L"0");
        doc->SetCellText(4, 1, L"0.5");
        Select({kDoseSample, 0}, {kDoseSample, 0});
        ASSERT_TRUE(doc->MarkDose(L"0.5", L"A", 0, 4, 2, false, false));
        Select({start, 0}, {end, 0});
        doc->AddResponse(4, 2, 0, L"0.5");
        ASSERT_TRUE(Cell(4, 2).hasResponse);
        doc->cellAnalysis->Select(4, 2);
    }
    // The mean of the samples of [start, end) less a baseline line (level at the dose, slope per second).
    double WindowMean(LONG start, LONG end, double level = 0.0, double slope = 0.0) const {
        double sum = 0;
        for (LONG i = start; i < end; ++i)
            sum += double(samples[size_t(i)]) - (level + (i - kDoseSample) * (kInterval * slope));
        return sum / double(end - start);
    }
    double TimeOf(LONG sample) const { return (sample - kDoseSample) * kInterval; }
    double XScale() { return Plot()->GetGraphWindow()->GetXAxisTransform().scale; }
    double YScale() { return Plot()->GetGraphWindow()->GetYAxisTransform().scale; }
    POINT At(const MGraph1::Queen& q) { return PixelOf(Plot(), q.anchorX, q.anchorY); }
    // A point on a vertical cursor, halfway down the plot.
    POINT OnLine(const MGraph1::Queen& q) {
        MGraph1::Graph2DWindow* w = Plot()->GetGraphWindow();
        const RECT p = w->GetPlotRect(w->GetRect());
        return POINT{At(q).x, (p.top + p.bottom) / 2};
    }
    // A drag some time after the last one, so that no press makes a double-click of an earlier one; Shift held
    // as it is let go when asked.
    void Drag(POINT from, POINT to, bool shift = false) {
        Win32Test::AdvanceTime(1000);
        Press(Plot(), from);
        MoveTo(Plot(), POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
        MoveTo(Plot(), to);
        if (shift)
            Win32Test::KeyDown(VK_SHIFT);
        Release(Plot(), to);
        if (shift)
            Win32Test::KeyUp(VK_SHIFT);
    }

    std::vector<float> samples;
};

} // namespace PlotTest
