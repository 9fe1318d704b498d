// Graph2DDrawer: layout, buffered and direct drawing, and the mouse.
#include <owl/dc.h>
#include <owl/window.h>

#include <algorithm>
#include <vector>

#include "base/iqor_string.h"
#include "graph/graph2d_drawer.h"
#include "graph/plotter.h"
#include "graph/queen_kinds.h"
#include "graph/xyc_plotter.h"

namespace MGraph1 {
namespace {

// True only when the control offers IAxisTicks and its GetExtent succeeds. A null control simply
// gives false; Draw counts on that, since its list holds null for a strip that is not being
// dragged. When the interface is missing, extent is left unwritten, so callers may read it only
// after a true result.
bool HasAxisTicks(IDragScaleControl* control, RECT* extent) {
    IAxisTicks* ticks = nullptr;
    if (!control || FAILED(control->QueryInterface(__uuidof(IAxisTicks), reinterpret_cast<void**>(&ticks))) || !ticks)
        return false;
    RECT e{};
    const bool ok = SUCCEEDED(ticks->GetExtent(&e));
    // Gives back the reference that QueryInterface added, whether or not GetExtent succeeded.
    ticks->Release();
    if (extent)
        *extent = e;
    return ok;
}

} // namespace

// Only the left and bottom margins are cut off. With margins of 60, a rectangle 0,0,400,300 gives
// the plot 60,0,400,240. The max and min keep the plot at least one pixel wide and high, even if
// it then sticks out of r: a width of 40 gives left 60 and right 61.
RECT Graph2DDrawer::GetPlotRect(const RECT& r) const {
    RECT p;
    p.left = r.left + m_leftMargin;
    p.bottom = r.bottom - m_bottomMargin;
    p.right = std::max<LONG>(r.right, p.left + 1);
    p.top = std::min<LONG>(r.top, p.bottom - 1);
    return p;
}

// A rectangle under one pixel in either direction changes nothing, so the last layout stays in
// force. Otherwise each strip gets its rectangle first and its transform is read back afterwards,
// so that the drawer holds the mapping the control has with the new rectangle. If GetTransform
// fails, the earlier transform stays.
void Graph2DDrawer::Layout(const RECT& r, bool) {
    if (r.right - r.left < 1 || r.bottom - r.top < 1)
        return;
    m_redrawNeeded = true;
    const RECT p = GetPlotRect(r);
    if (m_xControl) {
        // The strips meet the plot's edges but leave the lower left corner to neither. For a plot
        // 60,0,400,240 in 0,0,400,300, X gets 60,240,400,300 and Y gets 0,0,60,240.
        RECT strip{p.left, p.bottom, p.right, r.bottom};
        m_xControl->SetRect(&strip);
        LONG unused = 0;
        DragScaleMap map{1.0, 0.0};
        if (SUCCEEDED(m_xControl->GetTransform(&unused, &map)))
            SetXAxisTransform(GraphMap{map.scale, map.offset});
    }
    if (m_yControl) {
        RECT strip{r.left, p.top, p.left, p.bottom};
        m_yControl->SetRect(&strip);
        LONG unused = 0;
        DragScaleMap map{1.0, 0.0};
        if (SUCCEEDED(m_yControl->GetTransform(&unused, &map)))
            SetYAxisTransform(GraphMap{map.scale, map.offset});
    }
    SetPlotSizeEverywhere(p.right - p.left, p.bottom - p.top);
}

// The margins must be measured before Layout, because GetPlotRect works from them. A missing strip
// or a failed Measure keeps the margin as it was.
void Graph2DDrawer::LayoutForDC(HDC dc) {
    LONG size = 0;
    if (m_xControl && SUCCEEDED(m_xControl->Measure(6, dc, 0, &size)))
        m_bottomMargin = size;
    if (m_yControl && SUCCEEDED(m_yControl->Measure(6, dc, 0, &size)))
        m_leftMargin = size;
    Layout(m_rect, false);
}

// Both strips must carry the bit; a single one, a missing strip or a failed GetOptions counts as
// no.
bool Graph2DDrawer::DrawsOwnStrips() const {
    DWORD x = 0, y = 0;
    return m_xControl && m_yControl && SUCCEEDED(m_xControl->GetOptions(&x)) && SUCCEEDED(m_yControl->GetOptions(&y)) &&
           (x & 0x8000) && (y & 0x8000);
}

// The back buffer holds only the background layer, so a moved cursor or annotation needs just the
// copy and a fresh drawing on top, not a redraw of the plotters. An empty rectangle returns before
// the begin message, so begin and end messages stay paired.
void Graph2DDrawer::Draw(HDC dc, bool erase, const RECT& r) {
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (width < 1 || height < 1)
        return;
    const bool ownStrips = DrawsOwnStrips();
    HDC memory = ::CreateCompatibleDC(dc);
    const RECT p = GetPlotRect(r);
    // The message carries a pointer to this local, so receivers may use it only during the redraw.
    Graph2DRedrawInfo info{width, height, p, m_domain.low, m_domain.high, m_range.low, m_range.high};
    MsgGraph2DDrawerNotifyBeginRedraw begin(WindowId(), &info);
    m_redrawSender.Send(begin);
    for (AnnotationEntry& a : m_annotations)
        a.annotation->BeforeRedraw();

    if (m_backBuffer) {
        // GDI does not maintain this dimension itself; it returns what SetBitmapDimensionEx stored
        // below, which here is the size in pixels. A buffer of another size is dropped and made
        // anew.
        SIZE size{0, 0};
        ::GetBitmapDimensionEx(m_backBuffer, &size);
        if (size.cx != width || size.cy != height) {
            ::DeleteObject(m_backBuffer);
            m_backBuffer = nullptr;
        }
    }
    if (!m_backBuffer) {
        // Planes and depth are taken from the target, because a colour bitmap can be selected into
        // a memory context only when its format matches the device.
        m_backBuffer = ::CreateBitmap(width, height, UINT(::GetDeviceCaps(dc, PLANES)),
                                      UINT(::GetDeviceCaps(dc, BITSPIXEL)), nullptr);
        ::SetBitmapDimensionEx(m_backBuffer, width, height, nullptr);
        // A new bitmap has no defined content, so it must be drawn before it is copied to the
        // window.
        m_redrawNeeded = true;
    }
    // Kept apart from m_redrawNeeded because it is worked out afresh on each call. Hidden plotters
    // are passed over: a dirty one forces no redraw while it cannot be seen.
    bool everyDraw = false;
    if (!m_redrawNeeded)
        for (PlotterEntry& e : m_plotters) {
            auto* plotter = dynamic_cast<Plotter*>(e.drawer);
            if (!plotter || !plotter->IsVisible())
                continue;
            if (plotter->IsDirty())
                m_redrawNeeded = true;
            if (plotter->RedrawEveryDraw())
                everyDraw = true;
        }

    // A bitmap can be in only one context at a time, so the old one is selected back before the
    // context is deleted; that leaves the buffer free for the next redraw.
    HGDIOBJ oldBitmap = ::SelectObject(memory, m_backBuffer);
    if (m_redrawNeeded || everyDraw) {
        // Plotters draw in buffer coordinates; what they record for clicks (the legend box) is in the window's.
        SetPlottersClientOrigin(POINT{r.left, r.top});
        // Marks this context as the back buffer for DrawBackground. It is cleared straight
        // afterwards, because the context is deleted below and its handle value may later belong
        // to an unrelated context.
        m_layerTarget = memory;
        // The buffer starts at 0,0 wherever r lies: a window rectangle 100,50,500,350 is drawn as
        // 0,0,400,300.
        DrawBackground(memory, memory, erase, RECT{0, 0, width, height});
        m_layerTarget = nullptr;
        m_redrawNeeded = false;
    } else if (ownStrips && axesShown && (m_xDragCount > 0 || m_yDragCount > 0)) {
        // Only the strip being dragged changes.
        for (IDragScaleControl* strip :
             {m_xDragCount > 0 ? m_xControl : nullptr, m_yDragCount > 0 ? m_yControl : nullptr}) {
            RECT extent;
            if (!HasAxisTicks(strip, &extent))
                continue;
            // The strip and its extent are in client coordinates. With m_rect.left at 100, client
            // x 130 lands on buffer x 30. The extent is painted white first, or the ticks of the
            // previous position would remain.
            POINT old;
            ::OffsetViewportOrgEx(memory, -m_rect.left, -m_rect.top, &old);
            ::FillRect(memory, &extent, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
            strip->Draw(memory, nullptr, VARIANT_TRUE);
            ::SetViewportOrgEx(memory, old.x, old.y, nullptr);
        }
    }
    ::BitBlt(dc, r.left, r.top, width, height, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, oldBitmap);
    ::DeleteDC(memory);

    const RECT clip = GetAnnotationRect(r);
    // From here on drawing goes to the window's own context, so p and clip are in r's coordinates,
    // not the buffer's.
    if (cursorsShown && m_controller)
        m_controller->DrawChain(dc, dc, p, clip);
    if (annotationsShown)
        DrawAnnotations(dc, dc, p, clip);
    MsgGraph2DDrawerNotifyEndRedraw end(WindowId());
    m_redrawSender.Send(end);
}

// Either restores the stored axes layer or draws fill, strips, grid and frame in that order; the
// plotters are drawn afresh on both paths. DrawDirect also comes through here, with no layer
// target set, so it neither uses nor changes the stored layer.
void Graph2DDrawer::DrawBackground(HDC dc, HDC attributeDc, bool erase, const RECT& r) {
    if (!m_firstDrawDone) {
        OnFirstDraw();
        m_firstDrawDone = true;
    }
    const RECT p = GetPlotRect(r);
    const bool ownStrips = DrawsOwnStrips();
    // A buffered redraw whose axes are those of the last one takes their layer again. Only with the frame drawn
    // (it leaves the current position where the plotters find it) and no axis drag open (whose ticks move).
    const bool buffered = m_layerTarget && dc == m_layerTarget;
    const bool keep = buffered && axesShown && m_xDragCount == 0 && m_yDragCount == 0;
    const AxesLayerKey key = keep ? AxesLayerKeyFor(dc, erase, r, ownStrips) : AxesLayerKey();
    // Restoring does not draw the frame lines, so the current position is set by hand to where the
    // last LineTo would have left it.
    if (keep && m_axesLayer.Restore(dc, key, r)) {
        ::MoveToEx(dc, p.right, p.bottom - 1, nullptr);
    } else {
        if (erase)
            ::FillRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        if (ownStrips && axesShown && HasAxisTicks(m_xControl, nullptr) && HasAxisTicks(m_yControl, nullptr)) {
            POINT old;
            ::OffsetViewportOrgEx(dc, -m_rect.left, -m_rect.top, &old);
            m_xControl->Draw(dc, attributeDc, VARIANT_TRUE);
            m_yControl->Draw(dc, attributeDc, VARIANT_TRUE);
            ::SetViewportOrgEx(dc, old.x, old.y, nullptr);
        }
        if (m_displayInfo.visible && gridShown && m_graticule) {
            m_graticule->SetDisplayInfo(m_displayInfo);
            // During a drag the grid takes its lines from the snapshot made at the start, if there
            // is one, and otherwise from the live control.
            m_graticule->SetSources(m_xDragCount > 0 && m_xTickSnapshot ? m_xTickSnapshot : m_xControl,
                                    m_yDragCount > 0 && m_yTickSnapshot ? m_yTickSnapshot : m_yControl);
            m_graticule->SetRect(p);
            m_graticule->Draw(dc, attributeDc, &p);
        }
        // Only the left and bottom edges are drawn. LineTo leaves out its end point, so for a plot
        // 60,0,400,240 the bottom line runs along y 239 and stops at x 399, the last column
        // inside.
        if (axesShown) {
            ::MoveToEx(dc, p.left, p.top, nullptr);
            ::LineTo(dc, p.left, p.bottom - 1);
            ::LineTo(dc, p.right, p.bottom - 1);
        }
        // Stored before the plotters draw, so the layer holds the axes and grid alone. A buffered
        // redraw that may not be kept drops the old layer instead.
        if (keep)
            m_axesLayer.Store(dc, key, r);
        else if (buffered)
            m_axesLayer.Clear();
    }
    if (plottersShown)
        DrawPlotters(dc, attributeDc, p, GetAnnotationRect(r));
}

namespace {

// The parts of an axis control that its strip and the grid are drawn from.
void AddControlState(AxesLayerKey& key, IDragScaleControl* control) {
    // The address goes in even when it is null, so gaining, losing or exchanging a strip changes
    // the key.
    key.Add(static_cast<const void*>(control));
    if (!control)
        return;
    DragScaleRange view{0.0, 0.0};
    // Each call's success is recorded beside its values; a failed call that leaves the preset
    // zeros then differs from a real view of 0 to 0.
    key.Add(SUCCEEDED(control->GetView(&view)) ? 1 : 0);
    key.Add(view.high);
    key.Add(view.low);
    LONG reserved = 0;
    DragScaleMap map{0.0, 0.0};
    key.Add(SUCCEEDED(control->GetTransform(&reserved, &map)) ? 1 : 0);
    key.Add(map.scale);
    key.Add(map.offset);
    DragScaleMap scaling{1.0, 0.0};
    IQorString* units = nullptr;
    key.Add(SUCCEEDED(control->GetScalingAndUnits(&scaling, &units)) ? 1 : 0);
    key.Add(scaling.scale);
    key.Add(scaling.offset);
    // One text is added on either path, an empty one when there are no units. The BSTR and the
    // units object are both owned here and released below.
    BSTR text = nullptr;
    if (units && SUCCEEDED(units->GetBSTR(&text)) && text)
        key.AddText(std::wstring(text, ::SysStringLen(text)));
    else
        key.AddText(std::wstring());
    if (text)
        ::SysFreeString(text);
    if (units)
        units->Release();
    DWORD options = 0;
    key.Add(SUCCEEDED(control->GetOptions(&options)) ? 1 : 0);
    key.Add(double(options));
    double first = 0.0, count = 0.0, step = 0.0;
    key.Add(SUCCEEDED(control->GetTickSpacing(&first, &count, &step)) ? 1 : 0);
    key.Add(first);
    key.Add(count);
    key.Add(step);
    IAxisTicks* ticks = nullptr;
    // The 0 or 1 added here tells a control without ticks from one whose tick list is empty.
    if (FAILED(control->QueryInterface(__uuidof(IAxisTicks), reinterpret_cast<void**>(&ticks))) || !ticks) {
        key.Add(0);
        return;
    }
    key.Add(1);
    RECT extent{};
    key.Add(SUCCEEDED(ticks->GetExtent(&extent)) ? 1 : 0);
    key.Add(extent);
    LONG n = 0;
    key.Add(SUCCEEDED(ticks->GetTickCount(&n)) ? 1 : 0);
    key.Add(n);
    if (n > 0) {
        std::vector<AxisTick> entries(static_cast<size_t>(n));
        LONG filled = 0;
        key.Add(SUCCEEDED(ticks->GetTicks(n, entries.data(), &filled)) ? 1 : 0);
        key.Add(filled);
        // Bounded by both numbers, so a control that reports 7 filled for 5 requested is read only
        // up to the fifth entry.
        for (LONG i = 0; i < filled && i < n; ++i) {
            key.Add(entries[size_t(i)].offset);
            key.Add(entries[size_t(i)].numbered);
        }
    }
    ticks->Release();
}

} // namespace

// Two redraws share a layer only if these entries agree. Whatever newly affects the strips, grid
// or frame must be added here, or a change to it would bring back the old picture. Plotters are
// left out because they are drawn after the layer.
AxesLayerKey Graph2DDrawer::AxesLayerKeyFor(HDC dc, bool erase, const RECT& r, bool ownStrips) const {
    AxesLayerKey key;
    for (int index : {LOGPIXELSX, LOGPIXELSY, PLANES, BITSPIXEL, TECHNOLOGY})
        key.Add(::GetDeviceCaps(dc, index));
    key.Add(r);
    key.Add(m_rect);
    key.Add(GetPlotRect(r));
    key.Add(erase ? 1 : 0);
    key.Add(ownStrips ? 1 : 0);
    key.Add(axesShown ? 1 : 0);
    key.Add(gridShown ? 1 : 0);
    // The graticule counts by address only; the display settings and sources handed to it before
    // drawing have their own entries below.
    key.Add(static_cast<const void*>(m_graticule));
    for (int v : {m_displayInfo.value1, m_displayInfo.value2, int(m_displayInfo.colour), m_displayInfo.style,
                  int(m_displayInfo.visible)})
        key.Add(v);
    for (const Interval& i : {m_domain, m_range, m_xExtents, m_yExtents, m_xLimits, m_yLimits}) {
        key.Add(i.low);
        key.Add(i.high);
    }
    for (const GraphMap* map : {m_xTransform, m_yTransform, m_xScaling, m_yScaling}) {
        // A missing map still adds two zeros, which keeps the later entries in their places.
        key.Add(map ? map->scale : 0.0);
        key.Add(map ? map->offset : 0.0);
    }
    for (double v : {m_xDisplayScale, m_yDisplayScale, m_minXSpan, m_minYSpan})
        key.Add(v);
    key.Add(m_xAxisFlag ? 1 : 0);
    key.Add(m_yAxisFlag ? 1 : 0);
    for (const std::wstring* text : {&m_xTitle, &m_yTitle, &m_xUnits, &m_yUnits})
        key.AddText(*text);
    AddControlState(key, m_xControl);
    AddControlState(key, m_yControl);
    return key;
}

// Drawn in list order, so a later plotter lies over an earlier one.
void Graph2DDrawer::DrawPlotters(HDC dc, HDC attributeDc, const RECT& plot, const RECT& clip) {
    for (PlotterEntry& e : m_plotters)
        if (e.drawer->IsVisible())
            e.drawer->DrawChain(dc, attributeDc, plot, clip);
}

// The last annotation ends up on top, which matches OnClick asking from the last to the first.
void Graph2DDrawer::DrawAnnotations(HDC dc, HDC attributeDc, const RECT& plot, const RECT& clip) {
    for (AnnotationEntry& e : m_annotations)
        e.annotation->DrawChain(dc, attributeDc, plot, clip);
}

// Plotters of other kinds are skipped, as only XYCPlotterBase takes an origin.
void Graph2DDrawer::SetPlottersClientOrigin(POINT origin) {
    for (PlotterEntry& e : m_plotters)
        if (auto* points = dynamic_cast<XYCPlotterBase*>(e.drawer))
            points->SetClientOrigin(origin);
}

void Graph2DDrawer::DrawDirect(HDC dc, HDC attributeDc, const RECT& r) {
    Layout(r, false);
    // Here plotters draw directly in the context's coordinates, so an offset left by a buffered
    // redraw must be cleared.
    SetPlottersClientOrigin(POINT{0, 0});
    const bool strips = axesShown && m_xControl && m_yControl;
    if (strips) {
        m_xControl->Draw(dc, attributeDc, VARIANT_FALSE);
        m_yControl->Draw(dc, attributeDc, VARIANT_FALSE);
    }
    DrawBackground(dc, attributeDc, true, r);
    const RECT p = GetPlotRect(r);
    const RECT clip = GetAnnotationRect(r);
    if (cursorsShown && m_controller)
        m_controller->DrawChain(dc, attributeDc, p, clip);
    if (annotationsShown)
        DrawAnnotations(dc, attributeDc, p, clip);
    // Needed after DrawBackground, whose erase fills all of r with white, the strips' margins
    // included. It also puts the strips over any cursor or annotation that reaches into them.
    if (strips) {
        m_xControl->Draw(dc, attributeDc, VARIANT_FALSE);
        m_yControl->Draw(dc, attributeDc, VARIANT_FALSE);
    }
}

// ---- Mouse ----------------------------------------------------------------------------------------------------

POINT Graph2DDrawer::ClampToPlot(POINT point) const {
    // Right and bottom are exclusive: in a plot 60,0,400,240 the point 500,-20 becomes 399,0.
    // GetPlotRect's minimum of one pixel keeps each lower bound from exceeding its upper one,
    // which std::clamp requires.
    const RECT p = GetPlotRect(m_rect);
    point.x = std::clamp<LONG>(point.x, p.left, p.right - 1);
    point.y = std::clamp<LONG>(point.y, p.top, p.bottom - 1);
    return point;
}

// The press is recorded before the tests, so a click outside the plot or with hidden cursors still
// reaches OnClick on release.
void Graph2DDrawer::LeftButtonDown(UINT, POINT point) {
    m_press = point;
    m_pressed = true;
    const RECT p = GetPlotRect(m_rect);
    if (!cursorsShown || !m_xTransform || !m_yTransform || !m_controller)
        return;
    if (point.x < p.left || point.x >= p.right || point.y < p.top || point.y >= p.bottom)
        return;
    if (m_controller->TrackBegin(point.x, point.y, POINT{p.left, p.top})) {
        // Set already at the press, so CaptureLost has a valid end point even if no move follows.
        // The capture keeps moves coming when the pointer leaves the window.
        m_lastDragPoint = point;
        if (m_owner && m_owner->GetHandle())
            m_owner->SetCapture();
        Invalidate();
    }
}

// While a cursor is dragged, annotations, hints and pointer shape get nothing; moves go to the
// controller alone, held inside the plot.
void Graph2DDrawer::PointerMove(UINT, POINT point) {
    if (m_xTransform && m_yTransform && m_controller && m_controller->IsDragging()) {
        const POINT at = ClampToPlot(point);
        m_lastDragPoint = at;
        const RECT p = GetPlotRect(m_rect);
        // With cursors hidden the drag stays open but does not advance.
        if (cursorsShown && m_controller->TrackMove(at.x, at.y, POINT{p.left, p.top}))
            Invalidate();
        return;
    }
    MouseMove(point.x, point.y);
}

void Graph2DDrawer::LeftButtonUp(UINT keys, POINT point) {
    const long dx = point.x - m_press.x, dy = point.y - m_press.y;
    // Compares squared distances: with the limit 4, a shift of 1,1 gives 2 and is a click, while
    // 2,0 gives 4 and is not. Without a recorded press, or after the capture was lost, a release
    // is no click.
    const bool click = m_pressed && dx * dx + dy * dy < m_clickRadiusSquared;
    m_pressed = false;
    // A drag ends with the release even when the cursors were hidden meanwhile, so the capture goes back.
    if (m_xTransform && m_yTransform && m_controller && m_controller->IsDragging()) {
        // ReleaseCapture reports the capture change before it returns, while the drag is still
        // open. Without the flag CaptureLost would end the drag at the last move's point, and
        // TrackEnd below would then run a second time.
        if (m_owner && m_owner->GetHandle() && ::GetCapture() == m_owner->GetHandle()) {
            m_releasingCapture = true; // the capture change that follows is this release
            m_owner->ReleaseCapture();
            m_releasingCapture = false;
        }
        const POINT at = ClampToPlot(point);
        const RECT p = GetPlotRect(m_rect);
        m_controller->TrackEnd(at.x, at.y, POINT{p.left, p.top});
        if (m_owner && m_owner->GetHandle())
            m_owner->Invalidate(true);
    }
    // Comes after the drag has ended, so pressing and releasing on a cursor without moving counts
    // as a click too.
    if (click)
        OnClick(keys, m_press, point);
}

void Graph2DDrawer::CaptureLost() {
    if (m_releasingCapture)
        return;
    // Dropping the press keeps a release that arrives later from being taken for a click.
    m_pressed = false;
    if (!m_controller || !m_controller->IsDragging())
        return;
    const RECT p = GetPlotRect(m_rect);
    // This point needs no clamping: it was either tested against the plot at the press or clamped
    // by PointerMove.
    m_controller->TrackEnd(m_lastDragPoint.x, m_lastDragPoint.y, POINT{p.left, p.top});
    Invalidate();
}

void Graph2DDrawer::MouseMove(int x, int y) {
    const RECT p = GetPlotRect(m_rect);
    const RECT clip = GetAnnotationRect(m_rect);
    bool changed = false;
    // The |= does not stop at the first true result, so each annotation sees the move and can
    // update its own state.
    for (AnnotationEntry& a : m_annotations)
        changed |= a.annotation->MouseMove(x, y, p, clip);
    if (changed) {
        bool direct = true;
        for (AnnotationEntry& a : m_annotations)
            direct = direct && a.annotation->CanDrawDirectly();
        // Painting straight onto the window requires the consent of every annotation; one refusal
        // leads to a full redraw through Invalidate.
        if (direct) {
            if (annotationsShown && m_owner && m_owner->GetHandle()) {
                owl::TClientDC dc(m_owner->GetHandle());
                DrawAnnotations(dc, dc, p, clip);
            }
        } else {
            Invalidate();
        }
    }
    HintList hints;
    CollectHints(x, y, hints);
    // Sent even when the list is empty, so receivers also learn that no hint applies here any
    // more. The list is local and is valid only during the send.
    MouseTrackHintMsg message(WindowId(), &hints);
    m_mouseSender.Send(message);

    if (!cursorShapeFeedback || !cursorsShown || !m_xTransform || !m_yTransform || !m_controller)
        return;
    // The arrow is the fallback, so leaving a cursor or the plot also resets the shape.
    LPCWSTR shape = IDC_ARROW;
    Queen* found = nullptr;
    // Pick is given pixels counted from the plot's corner: with p.left at 60, client x 75 is
    // passed as 15.
    if (x >= p.left && x < p.right && y >= p.top && y < p.bottom &&
        m_controller->Pick(x - p.left, y - p.top, nullptr, nullptr, &found) && found) {
        if (dynamic_cast<QueenLineV*>(found))
            shape = IDC_SIZEWE;
        else if (dynamic_cast<QueenLineH*>(found))
            shape = IDC_SIZENS;
        else if (dynamic_cast<QueenBox*>(found))
            shape = IDC_SIZEALL;
        else if (dynamic_cast<QueenLine*>(found))
            shape = IDC_SIZENS;
    }
    ::SetCursor(::LoadCursorW(nullptr, shape));
}

void Graph2DDrawer::CollectHints(int x, int y, HintList& hints) {
    if (m_mouseSender.ReceiverCount() == 0)
        return;
    const RECT p = GetPlotRect(m_rect);
    for (AnnotationEntry& a : m_annotations) {
        // A fresh record for each annotation, so that nothing written by one that then declines
        // shows up in the next one's hint.
        PointInfo hint;
        hint.plot = p;
        hint.pixel = POINT{x, y};
        if (a.annotation->GetHint(&hint))
            hints.push_back(hint);
    }
}

} // namespace MGraph1
