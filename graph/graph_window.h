// Graph windows: an OWL child window that is at once a 2D drawer and holds two axis strips, built in layers.
// GraphWindowBase is the back-buffered window with margins, a context menu and mouse-leave tracking;
// GraphWindow<D> is also the drawer D and hands it layout, painting and mouse leave; Graph2DWindowBase<D> adds
// the axis strips and turns their messages into domain and range changes; Graph2DWindow is the concrete window.
#pragma once

#include <owl/window.h>

#include <memory>
#include <vector>

#include "graph/drag_scale.h"
#include "graph/graph2d_drawer.h"
#include "graph/graph_menu.h"

namespace MGraph1 {

class GraphWindowBase : public owl::TWindow {
public:
    GraphWindowBase(owl::TWindow* parent, LPCWSTR title = nullptr, owl::TModule* module = nullptr);
    ~GraphWindowBase() override;

    // Invalidates the window (erasing as the flag says) when the flag is set.
    virtual void LayoutGraph(const RECT& client, bool invalidate);
    virtual void DrawGraph(HDC dc, bool erase, const RECT& client);
    // The part of the client rectangle that DrawGraph paints over entirely (empty when it may leave pixels).
    virtual RECT CoveredRect(const RECT&) const { return RECT{0, 0, 0, 0}; }
    virtual void OnMouseLeave() {}

    GraphMenu& GetMenu() { return m_menu; }
    void EnableMenu(bool enable) { m_menuEnabled = enable; }
    bool IsMenuEnabled() const { return m_menuEnabled; }
    // The client rectangle less the margins.
    RECT InnerRect(const RECT& client) const;

    int marginLeft = 5;
    int marginTop = 5;
    int marginRight = 5;
    int marginBottom = 5;

protected:
    void EvRButtonDown(UINT keys, const owl::TPoint& point);
    void EvPaint();
    // A picture of the window (WM_PRINTCLIENT) draws what a paint draws.
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;
    void EvMouseMove(UINT keys, const owl::TPoint& point);
    void EvSize(UINT sizeType, const owl::TSize& size);
    bool EvEraseBkgnd(HDC) { return true; }
    void EvMouseLeave();
    // Asks Windows for one WM_MOUSELEAVE unless that is pending.
    void RequestMouseLeave();
    // The whole graph through the back buffer, copied into dc where `paint` says (everywhere when null or empty).
    void PaintBuffered(HDC dc, const RECT* paint);

    HBITMAP m_backBuffer = nullptr;
    int m_bufferWidth = -1;
    int m_bufferHeight = -1;
    GraphMenu m_menu;
    bool m_menuEnabled = false;
    bool m_trackingRequested = false;

    DECLARE_RESPONSE_TABLE(GraphWindowBase);
};

template <class D> class GraphWindow : public GraphWindowBase, public D {
public:
    GraphWindow(owl::TWindow* parent, LPCWSTR title = nullptr, owl::TModule* module = nullptr)
        : GraphWindowBase(parent, title, module) {
        D::SetOwnerWindow(this);
    }

    void SetupWindow() override {
        GraphWindowBase::SetupWindow();
        LayoutGraph(GetClientRect(), false);
    }
    void LayoutGraph(const RECT& client, bool invalidate) override {
        GraphWindowBase::LayoutGraph(client, invalidate);
        const RECT inner = InnerRect(client);
        if (inner.right - inner.left >= 0 && inner.bottom - inner.top >= 0) {
            D::SetRect(inner);
            D::Layout(inner, invalidate);
        }
    }
    void DrawGraph(HDC dc, bool erase, const RECT& client) override { D::Draw(dc, erase, InnerRect(client)); }
    // The drawer copies its whole buffer over its rectangle whenever that is at least a pixel each way.
    RECT CoveredRect(const RECT& client) const override {
        const RECT inner = InnerRect(client);
        return inner.right - inner.left >= 1 && inner.bottom - inner.top >= 1 ? inner : RECT{0, 0, 0, 0};
    }
    void OnMouseLeave() override { D::MouseLeave(); }
    // The drawer's invalidation: the whole window, erasing.
    void Invalidate() override { D::Invalidate(); }
};

// Lowers a drawer's drag count of one axis when popped.
class DragGuard {
public:
    DragGuard(Graph2DDrawer& drawer, bool xAxis) : m_drawer(drawer), m_xAxis(xAxis) {}
    ~DragGuard() { m_xAxis ? m_drawer.EndXDrag() : m_drawer.EndYDrag(); }
    DragGuard(const DragGuard&) = delete;
    DragGuard& operator=(const DragGuard&) = delete;

private:
    Graph2DDrawer& m_drawer;
    bool m_xAxis;
};

template <class D> class Graph2DWindowBase : public GraphWindow<D> {
public:
    // Scale ids of the strips.
    static constexpr int kXScaleId = 100;
    static constexpr int kYScaleId = 101;

    Graph2DWindowBase(owl::TWindow* parent, LPCWSTR title = nullptr, owl::TModule* module = nullptr);
    ~Graph2DWindowBase() override;

    // False (and no window) when the axis strips cannot be made.
    bool Create() override;
    void SetupWindow() override;
    // The strips' messages: drags, scaling and autoscale become domain and range changes.
    bool Receive(MessSys::Message& message) override;

    GraphDragScaleWindow* GetXStrip() const { return m_xStrip; }
    GraphDragScaleWindow* GetYStrip() const { return m_yStrip; }

protected:
    void SetupAxes();
    void PopGuard(std::vector<std::unique_ptr<DragGuard>>& guards);

    GraphDragScaleWindow* m_xStrip = nullptr;
    GraphDragScaleWindow* m_yStrip = nullptr;
    std::vector<std::unique_ptr<DragGuard>> m_xGuards;
    std::vector<std::unique_ptr<DragGuard>> m_yGuards;
};

class Graph2DWindow : public Graph2DWindowBase<Graph2DDrawer> {
public:
    // The two further values are not used.
    Graph2DWindow(owl::TWindow* parent, LPCWSTR title = nullptr, owl::TModule* module = nullptr, int = 0, int = 0);

protected:
    void EvLButtonUp(UINT keys, const owl::TPoint& point);
    void EvLButtonDown(UINT keys, const owl::TPoint& point);
    void EvMouseMove(UINT keys, const owl::TPoint& point);
    // Losing the mouse to another window ends a cursor drag where the pointer was.
    void EvCaptureChanged(HWND capture);

    DECLARE_RESPONSE_TABLE(Graph2DWindow);
};

extern template class Graph2DWindowBase<Graph2DDrawer>;

} // namespace MGraph1
