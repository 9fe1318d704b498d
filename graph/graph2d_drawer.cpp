// Graph2DDrawer: construction, domain and range, axis strips, plotters, annotations and cursors.
#include "graph/graph2d_drawer.h"

#include <owl/window.h>

#include <algorithm>
#include <cmath>

#include "base/qor_string.h"
#include "graph/drag_scale.h"
#include "graph/plotter.h"

namespace MGraph1 {
namespace {

template <class T> void ReleaseInto(T*& slot, T* value) {
    if (value)
        value->AddRef();
    if (slot)
        slot->Release();
    slot = value;
}

} // namespace

Graph2DDrawer::Graph2DDrawer() { Initialise(0, 0); }

Graph2DDrawer::Graph2DDrawer(int first, int second) { Initialise(first, second); }

Graph2DDrawer::~Graph2DDrawer() {
    for (PlotterEntry& p : m_plotters)
        if (p.owned)
            delete p.drawer;
    for (AnnotationEntry& a : m_annotations)
        if (a.owned)
            delete a.annotation;
    delete m_controller;
    delete m_graticule;
    delete m_xTransform;
    delete m_yTransform;
    delete m_xScaling;
    delete m_yScaling;
    ReleaseInto<IDragScaleControl>(m_xControl, nullptr);
    ReleaseInto<IDragScaleControl>(m_yControl, nullptr);
    ReleaseInto<IUnknown>(m_xTickSnapshot, nullptr);
    ReleaseInto<IUnknown>(m_yTickSnapshot, nullptr);
    if (m_backBuffer)
        ::DeleteObject(m_backBuffer);
}

void Graph2DDrawer::Initialise(int first, int second) {
    m_xDragCount = m_yDragCount = 0;
    delete m_graticule;
    m_graticule = new GraphGraticule;
    for (GraphMap** map : {&m_xTransform, &m_yTransform, &m_xScaling, &m_yScaling}) {
        delete *map;
        *map = new GraphMap{1.0, 0.0};
    }
    m_leftMargin = m_bottomMargin = m_rightMargin = m_topMargin = 60;
    m_domain = {0.0, 1.0};
    m_range = {0.0, 1.0};
    m_xExtents = {0.0, 1.0};
    m_yExtents = {-1.0, 1.0};
    m_xLimits = {-1.0, 1.0};
    m_yLimits = {-1.0, 1.0};
    m_xMinSpanRecord[0] = m_yMinSpanRecord[0] = 1.0;
    m_xMinSpanRecord[1] = m_yMinSpanRecord[1] = 0.0;
    m_xMinSpanSet = m_yMinSpanSet = false;
    m_minXSpan = m_minYSpan = 0.0;
    m_xUnits = m_yUnits = L"Units";
    m_xTitle.clear();
    m_yTitle.clear();
    m_xAxisFlag = m_yAxisFlag = false;
    m_xDisplayScale = m_yDisplayScale = 1.0;
    m_clickRadiusSquared = 4;
    m_pressed = false;
    m_redrawNeeded = true;
    m_labelPointSize = 8;
    m_xEcho = m_yEcho = false;
    ResetQueens();
    annotationsShown = cursorsShown = gridShown = axesShown = plottersShown = true;
    cursorShapeFeedback = false;
    // Without the host's factory the drawer has no strips and treats them as absent.
    IDragScaleControl* x = nullptr;
    IDragScaleControl* y = nullptr;
    if (IDragScaleFactory* factory = GetDragScaleFactory()) {
        if (FAILED(factory->CreateControl(0, first, 0x43, &x)))
            x = nullptr;
        if (FAILED(factory->CreateControl(0, second, 0x40, &y)))
            y = nullptr;
    }
    AttachAxes(x, y, false, false);
    if (x)
        x->Release();
    if (y)
        y->Release();
}

int Graph2DDrawer::WindowId() const { return m_owner ? m_owner->GetId() : 0; }

void Graph2DDrawer::Invalidate() {
    if (m_owner && m_owner->GetHandle())
        m_owner->Invalidate(true);
}

void Graph2DDrawer::SetDisplayInfo(const GraphDisplayInfo& info) {
    m_displayInfo = info;
    if (m_graticule)
        m_graticule->SetDisplayInfo(m_displayInfo);
}

GraphDisplayInfo Graph2DDrawer::GetDisplayInfo() const { return m_displayInfo; }

void Graph2DDrawer::SetGraticule(GraphGraticule* graticule) {
    if (graticule == m_graticule)
        return;
    delete m_graticule;
    m_graticule = graticule;
}

template <class Each> void Graph2DDrawer::ForEachDrawable(Each each) {
    for (PlotterEntry& p : m_plotters)
        each(*p.drawer);
    for (AnnotationEntry& a : m_annotations)
        each(*a.annotation);
    if (m_controller) {
        each(*m_controller);
        for (Queen* q : m_controller->GetQueens())
            each(*q);
    }
}

// ---- Domain and range -----------------------------------------------------------------------------------------

void Graph2DDrawer::SetDomain(double low, double high) {
    if (m_xDragCount > 0)
        return; // the user drags the X strip, which reports the result
    if (m_xControl) {
        DragScaleRange view{high, low};
        m_xControl->SetView(&view);
        if (m_xEcho)
            return;
    }
    OnDomainChanged(low, high);
}

void Graph2DDrawer::SetRange(double low, double high) {
    if (m_yDragCount > 0)
        return;
    if (m_yControl) {
        DragScaleRange view{high, low};
        m_yControl->SetView(&view);
        if (m_yEcho)
            return;
    }
    OnRangeChanged(low, high);
}

void Graph2DDrawer::OnDomainChanged(double low, double high) {
    m_domain = {low, high};
    OnDomainChangeHook();
    for (PlotterEntry& p : m_plotters)
        p.drawer->SetInterval1(low, high);
    for (AnnotationEntry& a : m_annotations)
        a.annotation->SetInterval1(low, high);
    if (m_controller)
        m_controller->SetInterval1(low, high); // and every cursor
    for (PlotterEntry& p : m_plotters)
        if (auto* plotter = dynamic_cast<Plotter*>(p.drawer))
            plotter->SetDirty(true);
    Invalidate();
    MsgGraph2DDrawerOnDomainChanged message(WindowId());
    m_domainRangeSender.Send(message);
}

void Graph2DDrawer::OnRangeChanged(double low, double high) {
    m_range = {low, high};
    OnRangeChangeHook();
    for (PlotterEntry& p : m_plotters)
        p.drawer->SetInterval3(low, high);
    for (AnnotationEntry& a : m_annotations)
        a.annotation->SetInterval3(low, high);
    if (m_controller)
        m_controller->SetInterval3(low, high);
    for (PlotterEntry& p : m_plotters)
        if (auto* plotter = dynamic_cast<Plotter*>(p.drawer))
            plotter->SetDirty(true);
    Invalidate();
    MsgGraph2DDrawerOnRangeChanged message(WindowId());
    m_domainRangeSender.Send(message);
}

void Graph2DDrawer::GetDomain(double* low, double* high) const {
    *low = m_domain.low;
    *high = m_domain.high;
}

void Graph2DDrawer::GetRange(double* low, double* high) const {
    *low = m_range.low;
    *high = m_range.high;
}

void Graph2DDrawer::GetXDataExtents(double* low, double* high) const {
    *low = m_xExtents.low;
    *high = m_xExtents.high;
}

void Graph2DDrawer::GetYDataExtents(double* low, double* high) const {
    *low = m_yExtents.low;
    *high = m_yExtents.high;
}

void Graph2DDrawer::GetXLimits(double* low, double* high) const {
    *low = m_xLimits.low;
    *high = m_xLimits.high;
}

void Graph2DDrawer::GetYLimits(double* low, double* high) const {
    *low = m_yLimits.low;
    *high = m_yLimits.high;
}

void Graph2DDrawer::SetMinXSpan(double span) {
    m_minXSpan = span;
    if (m_firstDrawDone) {
        m_xMinSpanRecord[0] = span;
        m_xMinSpanRecord[1] = 0.0;
        m_xMinSpanSet = true;
        if (m_xControl)
            m_xControl->SetMinSpan(span, 0.0);
    }
    // The limits as they were before widening: a domain whose new end would pass the upper one starts at the
    // lower one.
    const double lower = m_xLimits.low, upper = m_xLimits.high;
    if (std::fabs(upper - lower) < span) {
        m_xLimits.high = m_xLimits.low + span;
        if (m_xControl)
            m_xControl->SetLimits(m_xLimits.high, m_xLimits.low);
    }
    if (std::fabs(m_domain.high - m_domain.low) < span) {
        if (m_domain.low + span > upper)
            SetDomain(lower, lower + span);
        else
            SetDomain(m_domain.low, m_domain.low + span);
    }
}

void Graph2DDrawer::SetMinYSpan(double span) {
    m_minYSpan = span;
    if (m_firstDrawDone) {
        m_yMinSpanRecord[0] = span;
        m_yMinSpanRecord[1] = 0.0;
        m_yMinSpanSet = true;
        if (m_yControl)
            m_yControl->SetMinSpan(span, 0.0);
    }
    const double lower = m_yLimits.low, upper = m_yLimits.high;
    if (std::fabs(upper - lower) < span) {
        m_yLimits.high = m_yLimits.low + span;
        if (m_yControl)
            m_yControl->SetLimits(m_yLimits.high, m_yLimits.low);
    }
    if (std::fabs(m_range.high - m_range.low) < span) {
        if (m_range.low + span > upper)
            SetRange(lower, lower + span);
        else
            SetRange(m_range.low, m_range.low + span);
    }
}

// ---- Axis strips ----------------------------------------------------------------------------------------------

void Graph2DDrawer::AttachAxes(IDragScaleControl* x, IDragScaleControl* y, bool xEcho, bool yEcho) {
    m_xEcho = xEcho;
    m_yEcho = yEcho;
    ReleaseInto(m_xControl, x);
    ReleaseInto(m_yControl, y);
    *m_xScaling = {m_xDisplayScale, 0.0};
    if (m_xControl) {
        DragScaleMap map{m_xScaling->scale, m_xScaling->offset};
        m_xControl->SetScalingAndUnits(&map, nullptr);
    }
    *m_yScaling = {m_yDisplayScale, 0.0};
    if (m_yControl) {
        DragScaleMap map{m_yScaling->scale, m_yScaling->offset};
        m_yControl->SetScalingAndUnits(&map, nullptr);
    }
    if (m_xControl && m_yControl) {
        SetXUnits(std::wstring(m_xUnits));
        SetYUnits(std::wstring(m_yUnits));
        SetXTitle(std::wstring(m_xTitle));
        SetYTitle(std::wstring(m_yTitle));
        m_xControl->SetLimits(m_xLimits.high, m_xLimits.low);
        m_yControl->SetLimits(m_yLimits.high, m_yLimits.low);
        SetXDataExtents(m_xExtents.low, m_xExtents.high);
        SetYDataExtents(m_yExtents.low, m_yExtents.high);
        if (m_xMinSpanSet)
            m_xControl->SetMinSpan(m_xMinSpanRecord[0], m_xMinSpanRecord[1]);
        if (m_yMinSpanSet)
            m_yControl->SetMinSpan(m_yMinSpanRecord[0], m_yMinSpanRecord[1]);
        SetMinXSpan(m_minXSpan);
        SetMinYSpan(m_minYSpan);
    }
    SetDomain(m_domain.low, m_domain.high);
    SetRange(m_range.low, m_range.high);
}

void Graph2DDrawer::SetXUnits(const std::wstring& units) {
    m_xUnits = units;
    if (m_xControl)
        m_xControl->SetScalingAndUnits(nullptr, Qor::String(units).GetIQorString());
}

void Graph2DDrawer::SetYUnits(const std::wstring& units) {
    m_yUnits = units;
    if (m_yControl)
        m_yControl->SetScalingAndUnits(nullptr, Qor::String(units).GetIQorString());
}

void Graph2DDrawer::SetXTitle(const std::wstring& title) {
    m_xTitle = title;
    if (m_xControl)
        m_xControl->SetTitle(Qor::String(title).GetIQorString());
}

void Graph2DDrawer::SetYTitle(const std::wstring& title) {
    m_yTitle = title;
    if (m_yControl)
        m_yControl->SetTitle(Qor::String(title).GetIQorString());
}

void Graph2DDrawer::SetXAxisFlag(bool flag) {
    if (!m_xControl)
        return;
    m_xControl->SetFlag(flag ? VARIANT_TRUE : VARIANT_FALSE);
    m_xAxisFlag = flag;
}

void Graph2DDrawer::SetYAxisFlag(bool flag) {
    if (!m_yControl)
        return;
    m_yControl->SetFlag(flag ? VARIANT_TRUE : VARIANT_FALSE);
    m_yAxisFlag = flag;
}

void Graph2DDrawer::SetXDataExtents(double low, double high) {
    m_xExtents = {low, high};
    if (m_xControl) {
        DragScaleRange extents{high, low};
        m_xControl->SetDataExtents(&extents);
    }
}

void Graph2DDrawer::SetYDataExtents(double low, double high) {
    m_yExtents = {low, high};
    if (m_yControl) {
        DragScaleRange extents{high, low};
        m_yControl->SetDataExtents(&extents);
    }
}

void Graph2DDrawer::SetXAxisOption(int) {
    DWORD options = 0;
    if (m_xControl && SUCCEEDED(m_xControl->GetOptions(&options)))
        m_xControl->SetOptions(options | 0x200);
}

void Graph2DDrawer::SetYAxisOption(int) {
    DWORD options = 0;
    if (m_yControl && SUCCEEDED(m_yControl->GetOptions(&options)))
        m_yControl->SetOptions(options | 0x200);
}

void Graph2DDrawer::SetXLimits(double low, double high) {
    m_xLimits = {low, high};
    if (m_xControl)
        m_xControl->SetLimits(high, low);
}

void Graph2DDrawer::SetYLimits(double low, double high) {
    m_yLimits = {low, high};
    if (m_yControl)
        m_yControl->SetLimits(high, low);
}

void Graph2DDrawer::SetXDisplayScale(double scale) {
    m_xDisplayScale = scale;
    *m_xScaling = {scale, 0.0};
    if (m_xControl) {
        DragScaleMap map{scale, 0.0};
        m_xControl->SetScalingAndUnits(&map, nullptr);
    }
}

void Graph2DDrawer::SetYDisplayScale(double scale) {
    m_yDisplayScale = scale;
    *m_yScaling = {scale, 0.0};
    if (m_yControl) {
        DragScaleMap map{scale, 0.0};
        m_yControl->SetScalingAndUnits(&map, nullptr);
    }
}

namespace {
void GiveScalingKeepingUnits(IDragScaleControl* control, const GraphMap& scaling) {
    if (!control)
        return;
    DragScaleMap current{1.0, 0.0};
    IQorString* units = nullptr;
    control->GetScalingAndUnits(&current, &units);
    DragScaleMap map{scaling.scale, scaling.offset};
    control->SetScalingAndUnits(&map, units);
    if (units)
        units->Release();
}
} // namespace

void Graph2DDrawer::SetXScaling(const GraphMap& scaling) { GiveScalingKeepingUnits(m_xControl, scaling); }

void Graph2DDrawer::SetYScaling(const GraphMap& scaling) { GiveScalingKeepingUnits(m_yControl, scaling); }

void Graph2DDrawer::SetYDisplayScaling(const GraphMap& scaling) {
    *m_yScaling = scaling;
    Invalidate();
}

void Graph2DDrawer::SetXDisplayScaling(const GraphMap& scaling) {
    *m_xScaling = scaling;
    Invalidate();
}

void Graph2DDrawer::SetXAxisTransform(const GraphMap& transform) {
    *m_xTransform = transform;
    Invalidate();
}

void Graph2DDrawer::SetYAxisTransform(const GraphMap& transform) {
    *m_yTransform = transform;
    Invalidate();
}

void Graph2DDrawer::BeginXDrag() {
    ReleaseInto<IUnknown>(m_xTickSnapshot, nullptr);
    if (m_xControl)
        m_xControl->GetTickSnapshot(0, &m_xTickSnapshot);
    ++m_xDragCount;
}

void Graph2DDrawer::BeginYDrag() {
    ReleaseInto<IUnknown>(m_yTickSnapshot, nullptr);
    if (m_yControl)
        m_yControl->GetTickSnapshot(0, &m_yTickSnapshot);
    ++m_yDragCount;
}

void Graph2DDrawer::EndXDrag() {
    if (m_xDragCount > 0)
        --m_xDragCount;
}

void Graph2DDrawer::EndYDrag() {
    if (m_yDragCount > 0)
        --m_yDragCount;
}

// ---- Plotters, annotations and cursors --------------------------------------------------------------------------

namespace {
template <class T>
void Introduce(T& drawable, const Interval& domain, const Interval& range, GraphMap* xTransform, GraphMap* yTransform,
               GraphMap* xScaling, GraphMap* yScaling, const RECT& plot) {
    drawable.SetInterval1(domain.low, domain.high);
    drawable.SetInterval3(range.low, range.high);
    drawable.SetTransform(GraphDrawer::kX, xTransform, false);
    drawable.SetTransform(GraphDrawer::kY, yTransform, false);
    drawable.SetScaling(GraphDrawer::kX, xScaling, false);
    drawable.SetScaling(GraphDrawer::kY, yScaling, false);
    drawable.SetPlotSize(std::abs(plot.right - plot.left), std::abs(plot.bottom - plot.top));
}
} // namespace

bool Graph2DDrawer::AddPlotter(GraphDrawer* plotter, bool owned) {
    if (!plotter)
        return false;
    Introduce(*plotter, m_domain, m_range, m_xTransform, m_yTransform, m_xScaling, m_yScaling, GetPlotRect(m_rect));
    m_plotters.push_back(PlotterEntry{plotter, owned});
    m_redrawNeeded = true;
    return true;
}

bool Graph2DDrawer::RemovePlotter(GraphDrawer* plotter) {
    for (auto it = m_plotters.rbegin(); it != m_plotters.rend(); ++it)
        if (it->drawer == plotter) {
            if (it->owned)
                delete it->drawer;
            m_plotters.erase(std::next(it).base());
            m_redrawNeeded = true;
            return true;
        }
    return false;
}

bool Graph2DDrawer::RemoveAllPlotters() {
    if (m_plotters.empty())
        return false;
    for (PlotterEntry& p : m_plotters)
        if (p.owned)
            delete p.drawer;
    m_plotters.clear();
    m_redrawNeeded = true;
    return true;
}

GraphDrawer* Graph2DDrawer::GetPlotter(int index) const {
    if (index < 0 || index >= int(m_plotters.size()))
        return nullptr;
    return m_plotters[size_t(index)].drawer;
}

bool Graph2DDrawer::AddAnnotation(Annotation* annotation, bool owned) {
    if (!annotation)
        return false;
    Introduce(*annotation, m_domain, m_range, m_xTransform, m_yTransform, m_xScaling, m_yScaling, GetPlotRect(m_rect));
    m_annotations.push_back(AnnotationEntry{annotation, owned});
    return true;
}

bool Graph2DDrawer::RemoveAnnotation(Annotation* annotation) {
    for (auto it = m_annotations.rbegin(); it != m_annotations.rend(); ++it)
        if (it->annotation == annotation) {
            if (it->owned)
                delete it->annotation;
            m_annotations.erase(std::next(it).base());
            return true;
        }
    return false;
}

bool Graph2DDrawer::RemoveAllAnnotations() {
    if (m_annotations.empty())
        return false;
    for (AnnotationEntry& a : m_annotations)
        if (a.owned)
            delete a.annotation;
    m_annotations.clear();
    return true;
}

Annotation* Graph2DDrawer::GetAnnotation(int index) const {
    if (index < 0 || index >= int(m_annotations.size()))
        return nullptr;
    return m_annotations[size_t(index)].annotation;
}

bool Graph2DDrawer::OnClick(UINT keys, const POINT& press, const POINT& release) {
    const RECT plot = GetPlotRect(m_rect);
    for (auto it = m_annotations.rbegin(); it != m_annotations.rend(); ++it)
        if (it->annotation->OnClick(plot, keys, &press, &release))
            return true;
    return false;
}

bool Graph2DDrawer::AddQueen(Queen* queen, bool owned) {
    if (!queen || !m_controller)
        return false;
    return m_controller->AddQueen(queen, owned);
}

bool Graph2DDrawer::RemoveQueen(Queen* queen) { return m_controller && m_controller->RemoveQueen(queen); }

void Graph2DDrawer::ResetQueens() {
    delete m_controller;
    m_controller = new QueenController;
    m_controller->SetLabelPointSize(m_labelPointSize);
    m_controller->SetInterval1(m_domain.low, m_domain.high);
    m_controller->SetInterval3(m_range.low, m_range.high);
    m_controller->SetTransform(GraphDrawer::kX, m_xTransform, false);
    m_controller->SetTransform(GraphDrawer::kY, m_yTransform, false);
    m_controller->SetScaling(GraphDrawer::kX, m_xScaling, false);
    m_controller->SetScaling(GraphDrawer::kY, m_yScaling, false);
}

void Graph2DDrawer::UpdateQueenFonts(HDC dc) {
    if (!m_controller)
        return;
    for (Queen* q : m_controller->GetQueens())
        q->UpdateLabelFont(dc);
}

void Graph2DDrawer::AddCursorReceiver(MessSys::MessageReceiver* receiver) {
    if (m_controller)
        m_controller->AddReceiver(receiver);
}

void Graph2DDrawer::RemoveCursorReceiver(MessSys::MessageReceiver* receiver) {
    if (m_controller)
        m_controller->RemoveReceiver(receiver);
}

void Graph2DDrawer::SetPlotSizeEverywhere(int width, int height) {
    ForEachDrawable([&](GraphDrawer& d) { d.SetPlotSize(width, height); });
}

void Graph2DDrawer::MouseLeave() {
    MouseLeaveMsg message(WindowId());
    m_mouseSender.Send(message);
}

void Graph2DDrawer::OnChar(UINT character, UINT, UINT) {
    m_typedKeys.push_back(char(character));
    if (m_typedKeys.size() > 7)
        m_typedKeys.erase(0, 1);
    if (m_typedKeys == "58Kavil")
        ::MessageBoxW(m_owner ? m_owner->GetHandle() : nullptr, L"Secret Message caught",
                      L"You typed the secret message for debugging", MB_ICONEXCLAMATION);
}

} // namespace MGraph1
