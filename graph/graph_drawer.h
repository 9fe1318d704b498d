// The bases of everything a graph draws: GraphBase (the 2D drawer's base), GraphDrawer (plotters, cursors,
// annotations) with its drawing protocol, annotations that take clicks, and the grid's display record.
#pragma once

#include <windows.h>

#include "graph/graph_types.h"

namespace owl {
class TWindow;
}

namespace MGraph1 {

class GraphBase {
public:
    virtual ~GraphBase() = default;
    virtual void Layout(const RECT& rect, bool flag) = 0;
    // Runs once, just before the first background drawing.
    virtual void OnFirstDraw() {}

    bool IsFirstDrawDone() const { return m_firstDrawDone; }
    owl::TWindow* GetOwnerWindow() const { return m_owner; }
    void SetOwnerWindow(owl::TWindow* owner) { m_owner = owner; }
    const RECT& GetRect() const { return m_rect; }
    void SetRect(const RECT& rect) { m_rect = rect; }

protected:
    bool m_firstDrawDone = false;
    owl::TWindow* m_owner = nullptr;
    RECT m_rect{0, 0, 100, 100};
};

class GraphDrawer {
public:
    // The three intervals (x, a second one the library never sets, y) and the maps of each.
    enum { kX = 0, kSecond = 1, kY = 2 };

    GraphDrawer() = default;
    virtual ~GraphDrawer();
    // A shallow copy of every field. The copy never owns maps: they stay with the drawable that owns them.
    GraphDrawer& operator=(const GraphDrawer& other);
    GraphDrawer(const GraphDrawer&) = delete;

    virtual void SetInterval1(double low, double high);
    virtual void SetInterval2(double low, double high);
    virtual void SetInterval3(double low, double high);
    // Called after the axis transform (1 to 3) or display scaling (4 to 6) of interval one, two or three was
    // replaced.
    virtual void OnTransform1Changed() {}
    virtual void OnTransform2Changed() {}
    virtual void OnTransform3Changed() {}
    virtual void OnScaling1Changed() {}
    virtual void OnScaling2Changed() {}
    virtual void OnScaling3Changed() {}
    // Draws the drawable. The attribute context is passed on unchanged from the caller of the draw.
    virtual void OnDraw(HDC dc, HDC attributeDc, RECT plot, RECT clip);
    virtual void AfterDraw(HDC dc, HDC attributeDc, RECT plot, RECT clip) {}
    virtual void OnInterval1Changed() {}
    virtual void OnInterval2Changed() {}
    virtual void OnInterval3Changed() {}
    virtual void OnFurtherHook1() {}
    virtual void OnFurtherHook2() {}
    virtual void OnFurtherHook3() {}
    virtual void OnSizeChanged() {}

    void SetPlotSize(int width, int height);
    // OnDraw, then the chain of the next drawable, then AfterDraw.
    void DrawChain(HDC dc, HDC attributeDc, const RECT& plot, const RECT& clip);

    // Replaces a map (which: kX, kSecond, kY) and calls its hook.
    void SetTransform(int which, GraphMap* map, bool owned);
    void SetScaling(int which, GraphMap* map, bool owned);
    GraphMap* GetTransform(int which) const { return m_transforms[which]; }
    GraphMap* GetScaling(int which) const { return m_scalings[which]; }
    const Interval& GetInterval(int which) const { return m_intervals[which]; }
    const Interval& GetDomain() const { return m_intervals[kX]; }
    const Interval& GetRange() const { return m_intervals[kY]; }

    GraphDrawer* GetNext() const { return m_next; }
    void SetNext(GraphDrawer* next) { m_next = next; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    int GetPlotWidth() const { return m_plotWidth; }
    int GetPlotHeight() const { return m_plotHeight; }

protected:
    GraphDrawer* m_next = nullptr;
    Interval m_intervals[3];
    GraphMap* m_transforms[3] = {nullptr, nullptr, nullptr};
    bool m_transformOwned[3] = {false, false, false};
    GraphMap* m_scalings[3] = {nullptr, nullptr, nullptr};
    bool m_scalingOwned[3] = {false, false, false};
    int m_plotWidth = 0;
    int m_plotHeight = 0;
    bool m_visible = true;
};

class Annotation : public GraphDrawer {
public:
    // press and release in client pixels.
    virtual bool OnClick(const RECT& plot, UINT keys, const POINT* press, const POINT* release) { return false; }
    // True when the annotation changed and needs redrawing.
    virtual bool MouseMove(int x, int y, const RECT& plot, const RECT& annotationRect) { return false; }
    virtual bool OnSixArgumentHook(int, int, int, int, int, int) { return false; }
    // True when the annotation filled a hint for the pointer position in the record.
    virtual bool GetHint(PointInfo* hint) { return false; }
    virtual void BeforeRedraw() {}
    // True when it can be redrawn on the window's context without a full redraw.
    virtual bool CanDrawDirectly() { return false; }
    virtual bool ClickTarget(int clickId, const RECT& plot, UINT keys, const POINT* press, const POINT* release) {
        return false;
    }
};

class ClickAnnotation : public Annotation {
public:
    explicit ClickAnnotation(int clickId = 0) : m_clickId(clickId) {}
    bool OnClick(const RECT& plot, UINT keys, const POINT* press, const POINT* release) override {
        return ClickTarget(m_clickId, plot, keys, press, release);
    }
    int GetClickId() const { return m_clickId; }
    void SetClickId(int id) { m_clickId = id; }

protected:
    int m_clickId;
};

// A click annotation aimed at a target that handles its clicks (its ClickTarget).
template <class T> class TargettedClickAnnotation : public ClickAnnotation {
public:
    TargettedClickAnnotation(T* target, int clickId) : ClickAnnotation(clickId), m_target(target) {}
    bool ClickTarget(int clickId, const RECT& plot, UINT keys, const POINT* press, const POINT* release) override {
        return m_target && m_target->ClickTarget(clickId, plot, keys, press, release);
    }

private:
    T* m_target;
};

// The grid's display settings: colour, style (0 lines, else dots) and visibility; the first two values are
// carried along for the host.
class GraphDisplayInfo {
public:
    virtual ~GraphDisplayInfo() = default;
    int value1 = 1;
    int value2 = 175;
    COLORREF colour = 0xFFAFAF;
    int style = 0;
    bool visible = true;
};

} // namespace MGraph1
