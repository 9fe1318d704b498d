#include "graph/graph_drawer.h"

namespace MGraph1 {

GraphDrawer::~GraphDrawer() {
    for (int i = 0; i < 3; ++i)
        if (m_transformOwned[i])
            delete m_transforms[i];
}

GraphDrawer& GraphDrawer::operator=(const GraphDrawer& other) {
    if (this == &other)
        return *this;
    m_next = other.m_next;
    for (int i = 0; i < 3; ++i) {
        m_intervals[i] = other.m_intervals[i];
        if (m_transformOwned[i] && m_transforms[i] != other.m_transforms[i])
            delete m_transforms[i];
        m_transforms[i] = other.m_transforms[i];
        m_transformOwned[i] = false;
        m_scalings[i] = other.m_scalings[i];
        m_scalingOwned[i] = false;
    }
    m_plotWidth = other.m_plotWidth;
    m_plotHeight = other.m_plotHeight;
    m_visible = other.m_visible;
    return *this;
}

void GraphDrawer::SetInterval1(double low, double high) {
    m_intervals[kX] = {low, high};
    OnInterval1Changed();
}

void GraphDrawer::SetInterval2(double low, double high) {
    m_intervals[kSecond] = {low, high};
    OnInterval2Changed();
}

void GraphDrawer::SetInterval3(double low, double high) {
    m_intervals[kY] = {low, high};
    OnInterval3Changed();
}

void GraphDrawer::OnDraw(HDC dc, HDC, RECT plot, RECT) {
    static const wchar_t text[] = L"You forgot the OnDraw handler";
    UINT old = ::SetTextAlign(dc, TA_CENTER | TA_TOP);
    ::TextOutW(dc, (plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2, text,
               int(sizeof text / sizeof *text) - 1);
    ::SetTextAlign(dc, old);
}

void GraphDrawer::SetPlotSize(int width, int height) {
    m_plotWidth = width;
    m_plotHeight = height;
    OnSizeChanged();
}

void GraphDrawer::DrawChain(HDC dc, HDC attributeDc, const RECT& plot, const RECT& clip) {
    OnDraw(dc, attributeDc, plot, clip);
    if (m_next)
        m_next->DrawChain(dc, attributeDc, plot, clip);
    AfterDraw(dc, attributeDc, plot, clip);
}

void GraphDrawer::SetTransform(int which, GraphMap* map, bool owned) {
    if (m_transformOwned[which] && m_transforms[which] != map)
        delete m_transforms[which];
    m_transforms[which] = map;
    m_transformOwned[which] = owned;
    switch (which) {
    case kX:
        OnTransform1Changed();
        break;
    case kSecond:
        OnTransform2Changed();
        break;
    default:
        OnTransform3Changed();
        break;
    }
}

void GraphDrawer::SetScaling(int which, GraphMap* map, bool owned) {
    m_scalings[which] = map;
    m_scalingOwned[which] = owned;
    switch (which) {
    case kX:
        OnScaling1Changed();
        break;
    case kSecond:
        OnScaling2Changed();
        break;
    default:
        OnScaling3Changed();
        break;
    }
}

} // namespace MGraph1
