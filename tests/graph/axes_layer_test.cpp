// A graph window's redraws take the axes layer (white ground, axis strips, grid and frame) of the last redraw
// again while the axes stay as they were. Whatever changed in between (the points, the domain, a title, the
// window's size, a printout of the drawer), the window shows what a new window of the same graph shows.
#include "graph_window_fixture.h"

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "graph/xyc_plotter.h"

namespace {

using namespace MGraph1;

// Points with glyphs and a legend row, and a curve joined past the plot's edges.
struct Scene {
    Scene() {
        points.single = RGB(0, 0, 220);
        points.flags = kXYCGlyphs | kXYCLegend | kXYCFilledTriangleUp;
        points.name = L"Run 1";
        curve.single = RGB(220, 0, 0);
        curve.flags = kXYCJoin;
        for (int i = 0; i < 9; ++i) {
            points.x.push_back(float(-9 + i * 0.6));
            points.y.push_back(float(10 + 80 / (1 + std::pow(10.0, -6.8 - (-9 + i * 0.6))) + 3 * std::sin(i)));
        }
        for (int i = 0; i <= 400; ++i) {
            curve.x.push_back(float(-12 + i * 0.025));
            curve.y.push_back(float(10 + 85 / (1 + std::pow(10.0, -6.8 - (-12 + i * 0.025)))));
        }
    }
    VectorXYCData points;
    VectorXYCData curve;
    std::wstring xTitle = L"Log [Dose]";
    double domainLow = -9.5, domainHigh = -3.5;
};

void Build(Graph2DDrawer& d, Scene& scene) {
    d.SetXTitle(scene.xTitle);
    d.SetXUnits(L"M");
    d.SetXAxisFlag(true);
    d.SetYTitle(L"Response");
    d.SetYUnits(L"mN");
    d.SetYAxisFlag(true);
    GraphDisplayInfo grid;
    grid.colour = RGB(190, 190, 230);
    d.SetDisplayInfo(grid);
    d.SetXLimits(-DBL_MAX, DBL_MAX);
    d.SetYLimits(-DBL_MAX, DBL_MAX);
    d.SetYDisplayScale(1.0);
    d.SetXAxisOption(0);
    d.SetYAxisOption(0);
    for (VectorXYCData* data : {&scene.curve, &scene.points}) {
        auto* plotter = new XYCPlotter;
        plotter->SetData(data, 0, false);
        d.AddPlotter(plotter, true);
    }
    d.SetDomain(scene.domainLow, scene.domainHigh);
    d.SetRange(0.0, 110.0);
}

// Every client pixel of a window, row by row.
std::vector<COLORREF> ClientPixels(HWND window) {
    RECT r{};
    ::GetClientRect(window, &r);
    std::vector<COLORREF> pixels;
    pixels.reserve(size_t(r.right) * size_t(r.bottom));
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x)
            pixels.push_back(Win32Test::WindowPixel(window, x, y));
    return pixels;
}

int StripDraws(IDragScaleControl* control) {
    int draws = 0;
    for (const std::string& call : VelmoraTest::DragScaleCalls(control))
        draws += call == "Draw screen";
    return draws;
}

class AxesLayer : public GraphWindowTest {
protected:
    // A drawing of the window after the data's next request, as every redraw of the plots asks for it.
    void Redraw(Scene& scene) {
        scene.points.Reset();
        scene.points.name = L"Run 1";
        scene.points.changed = scene.curve.changed = true;
        window->Invalidate();
        Win32Test::PumpUntilIdle();
    }
    // The pixels of a new window of the same graph and size: built while hidden, it draws the graph once, with no
    // earlier layer to take. Both pictures are saved when they differ.
    size_t PixelsUnlikeAFreshWindow(const Scene& shown, int width, int height, const std::string& name) {
        const std::vector<COLORREF> kept = ClientPixels(Handle());
        const std::string keptPng = (GraphOutputDir() / (name + "_kept.png")).string();
        Win32Test::SaveWindowPng(Handle(), keptPng);
        // The new window takes the kept one's place meanwhile (sibling windows clip each other).
        window->ShowWindow(SW_HIDE);
        Scene scene = shown;
        auto* fresh = new Graph2DWindow(frame.get(), nullptr);
        fresh->Attr.Style |= WS_CHILD;
        fresh->Attr.X = 20;
        fresh->Attr.Y = 30;
        fresh->Attr.W = width;
        fresh->Attr.H = height;
        EXPECT_TRUE(fresh->Create());
        Build(*fresh, scene);
        scene.points.Reset();
        scene.points.name = L"Run 1";
        EXPECT_EQ(fresh->GetBackBuffer(), nullptr) << "drawn before it was shown";
        fresh->ShowWindow(SW_SHOW);
        Win32Test::PumpUntilIdle();
        const std::vector<COLORREF> drawn = ClientPixels(fresh->GetHandle());
        size_t differing = kept.size() == drawn.size() ? 0 : kept.size();
        for (size_t i = 0; i < kept.size() && i < drawn.size(); ++i)
            differing += kept[i] != drawn[i];
        if (differing == 0)
            std::filesystem::remove(keptPng);
        else
            Win32Test::SaveWindowPng(fresh->GetHandle(), (GraphOutputDir() / (name + "_new_window.png")).string());
        delete fresh;
        window->ShowWindow(SW_SHOW);
        Win32Test::PumpUntilIdle();
        return differing;
    }
};

TEST_F(AxesLayer, RedrawsShowWhatANewWindowShowsAfterEveryKindOfChange) {
    Scene scene;
    MakeGraph(600, 400);
    ASSERT_TRUE(created);
    Build(*window, scene);
    Redraw(scene);
    IDragScaleControl* x = window->GetXControl();
    IDragScaleControl* y = window->GetYControl();
    ASSERT_TRUE(x && y);

    // Unchanged axes: the strips are not drawn again, the picture stays.
    VelmoraTest::ClearDragScaleCalls(x);
    VelmoraTest::ClearDragScaleCalls(y);
    Redraw(scene);
    EXPECT_EQ(StripDraws(x), 0);
    EXPECT_EQ(StripDraws(y), 0);
    EXPECT_EQ(PixelsUnlikeAFreshWindow(scene, 600, 400, "axes_layer_unchanged"), 0u);

    // New points under the same axes.
    scene.points.y[4] += 12.0f;
    scene.curve.y[200] -= 30.0f;
    Redraw(scene);
    EXPECT_EQ(PixelsUnlikeAFreshWindow(scene, 600, 400, "axes_layer_new_points"), 0u);

    // Another domain: new ticks and labels, drawn again.
    scene.domainLow = -10.0;
    scene.domainHigh = -5.0;
    window->SetDomain(scene.domainLow, scene.domainHigh);
    VelmoraTest::ClearDragScaleCalls(x);
    Redraw(scene);
    EXPECT_GE(StripDraws(x), 1);
    EXPECT_EQ(PixelsUnlikeAFreshWindow(scene, 600, 400, "axes_layer_new_domain"), 0u);

    // Another title: only the strip's own text changes.
    scene.xTitle = L"Concentration";
    window->SetXTitle(scene.xTitle);
    Redraw(scene);
    EXPECT_EQ(PixelsUnlikeAFreshWindow(scene, 600, 400, "axes_layer_new_title"), 0u);

    // Another size.
    window->MoveWindow(20, 30, 520, 360, true);
    Win32Test::PumpUntilIdle();
    Redraw(scene);
    EXPECT_EQ(PixelsUnlikeAFreshWindow(scene, 520, 360, "axes_layer_resized"), 0u);

    // A printout of the drawer into a memory bitmap of the same rectangle leaves the window's layer alone.
    {
        HDC screen = ::GetDC(nullptr);
        HDC memory = ::CreateCompatibleDC(screen);
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 520, 360);
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        ::SetBkColor(memory, RGB(255, 255, 0));
        window->DrawDirect(memory, memory, window->GetRect());
        ::SelectObject(memory, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
        ::ReleaseDC(nullptr, screen);
    }
    Redraw(scene);
    Redraw(scene);
    EXPECT_EQ(PixelsUnlikeAFreshWindow(scene, 520, 360, "axes_layer_after_print"), 0u);
}

} // namespace
