// What the plot tests share: a real document over a recording of the stand-in host (the analysis core's fixture),
// a plain frame window the plots live in, views around the plots as the document sees them, and where pictures go.
#pragma once

#include <gtest/gtest.h>
#include <win32_test.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/core_fixture.h"
#include "graph/graph_fixture.h" // Canvas
#include "platform/owl/owl_fixture.h"
#include "views/tirova_analysis_plot.h"
#include "views/tirova_results_plot.h"

namespace PlotTest {

// Where pictures for a person go: TIROVA_VIEWS_OUTPUT when set, else a folder of this run under the test temp dir.
inline std::filesystem::path OutputDir() {
    static const std::filesystem::path path = [] {
        const char* dir = std::getenv("TIROVA_VIEWS_OUTPUT");
        std::filesystem::path p = dir && *dir ? std::filesystem::path(dir)
                                              : std::filesystem::path(::testing::TempDir()) /
                                                    ("views_pictures_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return path;
}

inline POINT ScreenPoint(HWND window, POINT client) {
    ::ClientToScreen(window, &client);
    return client;
}

// A white bitmap to draw into, as the graph library's tests use it; its picture saved among these tests' own.
inline bool SavePicture(const Canvas& canvas, const std::string& name) {
    return Win32Test::SaveBitmapPng(canvas.bitmap, (OutputDir() / name).string());
}
// How many pixels, of every step-th row and column, have the colour.
inline int CountPixels(const Canvas& canvas, COLORREF colour, int step = 1) {
    int n = 0;
    for (int y = 0; y < canvas.h; y += step)
        for (int x = 0; x < canvas.w; x += step)
            n += canvas.Pixel(x, y) == colour;
    return n;
}

// The Results View as the document sees it, around a real Results Plot: the staged redraw goes to the plot, the
// run buttons' relabelling is logged with its arguments, and it may run a step while the plot draws.
class ResultsViewAround : public CoreTest::TestViewBase, public Tirova::ResultsViewFace {
public:
    ResultsViewAround() : TestViewBase("results") {}
    Tirova::ResultsPlotFace* ResultsPlot() override { return plot; }
    void SetHalfAreaLayout(bool) override {}
    void SetPlotClickPoint(double x, double y) override {
        if (plot)
            plot->SetClickPoint(x, y);
    }
    void UpdateRunButtons(int run, bool mark) override {
        marks.push_back({run, mark});
        if (duringRelabel)
            duringRelabel();
    }
    struct Mark {
        int run;
        bool mark;
    };
    Tirova::TirovaResultsPlot* plot = nullptr;
    std::vector<Mark> marks;
    std::function<void()> duringRelabel;
};

// The Analysis View as the document sees it: its refresh is the plot's.
class AnalysisViewAround : public CoreTest::TestViewBase, public Tirova::AnalysisViewFace {
public:
    AnalysisViewAround() : TestViewBase("analysis") {}
    Tirova::AnalysisPlotFace* AnalysisPlot() override { return plot; }
    void Refresh() override {
        Log("Refresh");
        if (plot)
            plot->Refresh();
    }
    Tirova::TirovaAnalysisPlot* plot = nullptr;
};

class PlotFixture : public CoreTest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        Win32Test::ResetGdi();
        frame.reset(MakeFrame(1000, 700));
    }
    void TearDown() override {
        if (doc)
            for (Tirova::ViewSlot& slot : doc->views)
                slot = Tirova::ViewSlot();
        resultsView.reset();
        analysisView.reset();
        delete resultsPlot;
        delete analysisPlot;
        resultsPlot = nullptr;
        analysisPlot = nullptr;
        frame.reset();
        DocumentTest::TearDown();
        Win32Test::ResetGdi();
    }

    // The Results Plot in the frame at (10, 10), width by height, in the document's Results View slot.
    Tirova::TirovaResultsPlot* MakeResultsPlot(int width = 640, int height = 460) {
        resultsPlot = new Tirova::TirovaResultsPlot(frame.get(), nullptr, doc);
        resultsPlot->Attr.X = resultsPlot->Attr.Y = 10;
        resultsPlot->Attr.W = width;
        resultsPlot->Attr.H = height;
        EXPECT_TRUE(resultsPlot->Create());
        resultsView = std::make_unique<ResultsViewAround>();
        resultsView->plot = resultsPlot;
        doc->views[1] = {true, resultsView.get()};
        Win32Test::PumpUntilIdle();
        return resultsPlot;
    }

    // The Analysis Plot in the frame, with the document set, in the Analysis View slot.
    Tirova::TirovaAnalysisPlot* MakeAnalysisPlot(int width = 640, int height = 420) {
        analysisPlot = new Tirova::TirovaAnalysisPlot(frame.get(), nullptr);
        analysisPlot->document = doc;
        analysisPlot->OnDocumentSet();
        analysisPlot->Attr.X = analysisPlot->Attr.Y = 10;
        analysisPlot->Attr.W = width;
        analysisPlot->Attr.H = height;
        EXPECT_TRUE(analysisPlot->Create());
        analysisView = std::make_unique<AnalysisViewAround>();
        analysisView->plot = analysisPlot;
        doc->views[2] = {true, analysisView.get()};
        Win32Test::PumpUntilIdle();
        return analysisPlot;
    }

    HWND GraphHandle(Tirova::TirovaResultsPlot* plot) const { return plot->GetGraphWindow()->GetHandle(); }
    HWND GraphHandle(Tirova::TirovaAnalysisPlot* plot) const { return plot->GetGraphWindow()->GetHandle(); }

    // The graph window's client pixel of a data point, from the drawer's own transforms.
    template <class Plot> POINT PixelOf(Plot* plot, double x, double y) const {
        MGraph1::Graph2DWindow* w = plot->GetGraphWindow();
        const RECT p = w->GetPlotRect(w->GetRect());
        const auto& tx = w->GetXAxisTransform();
        const auto& ty = w->GetYAxisTransform();
        return POINT{p.left + int((x + tx.offset) * tx.scale), p.top + int((y + ty.offset) * ty.scale)};
    }
    template <class Plot> void Press(Plot* plot, POINT client) {
        Win32Test::MoveMouse(ScreenPoint(GraphHandle(plot), client));
        Win32Test::MouseDown();
    }
    template <class Plot> void MoveTo(Plot* plot, POINT client) {
        Win32Test::MoveMouse(ScreenPoint(GraphHandle(plot), client));
    }
    template <class Plot> void Release(Plot* plot, POINT client) {
        MoveTo(plot, client);
        Win32Test::MouseUp();
    }
    template <class Plot> void ClickAt(Plot* plot, POINT client) {
        Win32Test::Click(GraphHandle(plot), client.x, client.y);
    }

    // A table of runs (labels in row 1, channels in row 3) by doses (column 1): responses[run][dose], an empty
    // text for no response.
    void FillTable(const std::vector<std::wstring>& labels, const std::vector<std::wstring>& doses,
                   const std::vector<std::vector<std::wstring>>& responses, const std::vector<int>& channels = {}) {
        for (size_t j = 0; j < labels.size(); ++j) {
            doc->SetCellText(1, int(j) + 2, Qor::String(labels[j]));
            doc->SetCellText(3, int(j) + 2, Qor::String(std::to_wstring(j < channels.size() ? channels[j] : 0)));
        }
        for (size_t i = 0; i < doses.size(); ++i)
            doc->SetCellText(int(i) + 4, 1, Qor::String(doses[i]));
        for (size_t j = 0; j < responses.size(); ++j)
            for (size_t i = 0; i < responses[j].size(); ++i)
                SetResponse(int(i) + 4, int(j) + 2, responses[j][i]);
    }
    // A response as Add Response leaves it: the text and the has-response flag.
    void SetResponse(int row, int column, const std::wstring& text) {
        Cell(row, column).text = Qor::String(text);
        Cell(row, column).hasResponse = text.empty() ? 0 : 1;
    }
    // Shows the runs of these columns in slots 0, 1, ... (what the Results View's refresh does), 0 for none.
    void ShowColumns(const std::vector<int>& columns) {
        for (int k = 0; k < 8; ++k)
            doc->resultsData->firstSlots[k] = DWORD(size_t(k) < columns.size() ? columns[size_t(k)] : 0);
    }
    // Refreshes the plot and lets it draw and settle.
    void Redraw(Tirova::TirovaResultsPlot* plot) {
        plot->Refresh();
        Win32Test::PumpUntilIdle();
    }

    std::unique_ptr<owl::TWindow> frame;
    Tirova::TirovaResultsPlot* resultsPlot = nullptr;
    Tirova::TirovaAnalysisPlot* analysisPlot = nullptr;
    std::unique_ptr<ResultsViewAround> resultsView;
    std::unique_ptr<AnalysisViewAround> analysisView;
};

// A logistic response at a dose (BOTTOM 10, TOP 90, LOGEC50 -7 and a Hill slope of 1, shifted per run), with a
// small fixed pattern of noise, as the Table View shows it.
inline std::wstring ResponseText(double dose, double shift, int i) {
    const double noise[] = {0.8, -1.1, 0.5, 1.6, -0.7, -1.3, 0.9, 0.2, -0.4, 1.2, -0.9, 0.3};
    const double v = 10 + 80 / (1 + std::pow(10.0, (-7.0 + shift - std::log10(dose)))) + noise[size_t(i) % 12];
    wchar_t text[32];
    std::swprintf(text, 32, L"%.4g", v);
    return text;
}

} // namespace PlotTest
