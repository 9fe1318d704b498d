// A graph window on a frame in the headless window system, with its on-screen axis strips.
#pragma once

#include "graph_fixture.h"

#include <memory>

#include "graph/graph_window.h"

class GraphWindowTest : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        frame.reset(MakeFrame(700, 500));
    }
    void TearDown() override {
        delete window;
        window = nullptr;
        frame.reset();
        GraphTest::TearDown();
    }
    // A child window at (20, 30) of the frame with a client area of width by height.
    MGraph1::Graph2DWindow* MakeGraph(int width = 600, int height = 400) {
        window = new MGraph1::Graph2DWindow(frame.get(), nullptr);
        window->Attr.Style |= WS_CHILD | WS_VISIBLE;
        window->Attr.X = 20;
        window->Attr.Y = 30;
        window->Attr.W = width;
        window->Attr.H = height;
        created = window->Create();
        Win32Test::PumpUntilIdle();
        return window;
    }
    HWND Handle() const { return window->GetHandle(); }
    // The client pixel of a data point, from the drawer's own transforms.
    POINT PixelOf(double x, double y) const {
        const RECT p = window->GetPlotRect(window->GetRect());
        const auto& tx = window->GetXAxisTransform();
        const auto& ty = window->GetYAxisTransform();
        return POINT{p.left + int((x + tx.offset) * tx.scale), p.top + int((y + ty.offset) * ty.scale)};
    }
    void Press(POINT client) {
        Win32Test::MoveMouse(ScreenPoint(Handle(), client.x, client.y));
        Win32Test::MouseDown();
    }
    void MoveTo(POINT client) { Win32Test::MoveMouse(ScreenPoint(Handle(), client.x, client.y)); }
    void Release(POINT client) {
        MoveTo(client);
        Win32Test::MouseUp();
    }

    std::unique_ptr<owl::TWindow> frame;
    MGraph1::Graph2DWindow* window = nullptr;
    bool created = false;
};
