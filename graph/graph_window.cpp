#include "graph/graph_window.h"

#include <owl/dc.h>

namespace MGraph1 {

// ---- GraphWindowBase ----------------------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(GraphWindowBase, owl::TWindow)
EV_WM_RBUTTONDOWN
EV_WM_LBUTTONUP
EV_WM_LBUTTONDOWN
EV_WM_PAINT
EV_WM_MOUSEMOVE
EV_WM_SIZE
EV_WM_ERASEBKGND
EV_WM_CHAR
EV_WM_GETDLGCODE
EV_WM_MOUSELEAVE
END_RESPONSE_TABLE;

GraphWindowBase::GraphWindowBase(owl::TWindow* parent, LPCWSTR title, owl::TModule* module)
    : owl::TWindow(parent, title, module) {
    Attr.Style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
}

GraphWindowBase::~GraphWindowBase() {
    if (m_backBuffer)
        ::DeleteObject(m_backBuffer);
    m_menu.RemoveAllItems();
}

RECT GraphWindowBase::InnerRect(const RECT& client) const {
    return RECT{client.left + marginLeft, client.top + marginTop, client.right - marginRight,
                client.bottom - marginBottom};
}

void GraphWindowBase::LayoutGraph(const RECT&, bool invalidate) {
    if (invalidate && GetHandle())
        owl::TWindow::Invalidate(invalidate);
}

void GraphWindowBase::DrawGraph(HDC dc, bool, const RECT& client) {
    ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH)));
}

void GraphWindowBase::EvRButtonDown(UINT, const owl::TPoint& point) {
    if (!m_menuEnabled)
        return;
    owl::TPoint screen = point;
    ClientToScreen(screen);
    m_menu.Popup(GetHandle(), screen.x, screen.y);
}

void GraphWindowBase::EvPaint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(GetHandle(), &ps);
    PaintBuffered(dc, &ps.rcPaint);
    ::EndPaint(GetHandle(), &ps);
}

void GraphWindowBase::Paint(owl::TDC& dc, bool, owl::TRect&) { PaintBuffered(dc, nullptr); }

void GraphWindowBase::PaintBuffered(HDC dc, const RECT* paint) {
    const RECT client = GetClientRect();
    const int width = client.right - client.left, height = client.bottom - client.top;
    if (width != m_bufferWidth || height != m_bufferHeight || !m_backBuffer) {
        if (m_backBuffer)
            ::DeleteObject(m_backBuffer);
        m_backBuffer = ::CreateBitmap(width, height, UINT(::GetDeviceCaps(dc, PLANES)),
                                      UINT(::GetDeviceCaps(dc, BITSPIXEL)), nullptr);
        ::SetBitmapDimensionEx(m_backBuffer, width, height, nullptr);
        m_bufferWidth = width;
        m_bufferHeight = height;
    }
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, m_backBuffer);
    // White under the graph: only around what the graph paints over anyway.
    HBRUSH white = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    RECT covered = CoveredRect(client), inside{};
    if (!::IntersectRect(&inside, &covered, &client)) {
        ::FillRect(memory, &client, white);
    } else {
        const RECT bands[] = {{client.left, client.top, client.right, inside.top},
                              {client.left, inside.bottom, client.right, client.bottom},
                              {client.left, inside.top, inside.left, inside.bottom},
                              {inside.right, inside.top, client.right, inside.bottom}};
        for (const RECT& band : bands)
            if (band.right > band.left && band.bottom > band.top)
                ::FillRect(memory, &band, white);
    }
    DrawGraph(memory, true, client);
    // Only what needs painting reaches the window (all of it when the paint names no part).
    RECT update = client;
    if (paint && !::IsRectEmpty(paint) && !::IntersectRect(&update, paint, &client))
        update = RECT{0, 0, 0, 0};
    if (!::IsRectEmpty(&update))
        ::BitBlt(dc, update.left, update.top, update.right - update.left, update.bottom - update.top, memory,
                 update.left, update.top, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

void GraphWindowBase::RequestMouseLeave() {
    if (m_trackingRequested)
        return;
    TRACKMOUSEEVENT tme{};
    tme.cbSize = sizeof tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = GetHandle();
    tme.dwHoverTime = HOVER_DEFAULT;
    m_trackingRequested = ::TrackMouseEvent(&tme) != FALSE;
}

void GraphWindowBase::EvMouseMove(UINT, const owl::TPoint&) { RequestMouseLeave(); }

void GraphWindowBase::EvSize(UINT, const owl::TSize& size) {
    if (size.cx != 0 && size.cy != 0)
        LayoutGraph(RECT{0, 0, size.cx, size.cy}, true);
}

void GraphWindowBase::EvMouseLeave() {
    m_trackingRequested = false;
    OnMouseLeave();
}

// ---- Graph2DWindowBase ----------------------------------------------------------------------------------------

template <class D>
Graph2DWindowBase<D>::Graph2DWindowBase(owl::TWindow* parent, LPCWSTR title, owl::TModule* module)
    : GraphWindow<D>(parent, title, module) {
    SetupAxes();
}

template <class D> Graph2DWindowBase<D>::~Graph2DWindowBase() {
    // A window that still exists goes first, while the drawer is whole (its handlers may still run).
    if (this->GetHandle() && ::IsWindow(this->GetHandle()) && !this->IsFlagSet(owl::wfAlias))
        ::DestroyWindow(this->GetHandle());
    if (m_xStrip)
        m_xStrip->RemoveReceiver(this);
    if (m_yStrip)
        m_yStrip->RemoveReceiver(this);
    while (!m_yGuards.empty())
        m_yGuards.pop_back();
    while (!m_xGuards.empty())
        m_xGuards.pop_back();
    delete m_yStrip;
    delete m_xStrip;
}

template <class D> void Graph2DWindowBase<D>::SetupAxes() {
    delete m_xStrip;
    delete m_yStrip;
    m_xStrip = new GraphDragScaleWindow(this, 0x1ADD3, kXScaleId, 0, -1);
    m_yStrip = new GraphDragScaleWindow(this, 0x1ADD0, kYScaleId, 0, -1);
    m_xStrip->AddReceiver(this);
    m_yStrip->AddReceiver(this);
    D::SetGraticule(new GraphGraticule(D::GetDisplayInfo(), m_xStrip->GetControl(), m_yStrip->GetControl()));
}

template <class D> bool Graph2DWindowBase<D>::Create() {
    if (!GraphWindow<D>::Create())
        return false;
    if (m_xStrip && m_xStrip->GetControl() && m_yStrip && m_yStrip->GetControl())
        return true;
    // Without its strips the graph cannot show its axes: no window rather than one that fails later.
    ::DestroyWindow(this->GetHandle());
    return false;
}

template <class D> void Graph2DWindowBase<D>::SetupWindow() {
    GraphWindowBase::SetupWindow();
    this->LayoutGraph(this->GetClientRect(), false);
    D::AttachAxes(m_xStrip ? m_xStrip->GetControl() : nullptr, m_yStrip ? m_yStrip->GetControl() : nullptr,
                  m_xStrip && m_xStrip->IsWindowStrip(), m_yStrip && m_yStrip->IsWindowStrip());
    // The new strips take the drawer's rectangle as it is (laying the window out again would take the margins
    // off twice).
    D::Layout(D::GetRect(), false);
    if (!D::IsFirstDrawDone()) {
        D::OnFirstDraw();
        D::m_firstDrawDone = true;
    }
}

template <class D> void Graph2DWindowBase<D>::PopGuard(std::vector<std::unique_ptr<DragGuard>>& guards) {
    if (!guards.empty())
        guards.pop_back();
}

template <class D> bool Graph2DWindowBase<D>::Receive(MessSys::Message& message) {
    if (auto* begin = dynamic_cast<MsgBeginDrag*>(&message)) {
        // A drag the host began and never ended must not block the program's changes for good: a new begin on
        // the same strip takes its place.
        if (begin->scaleId == kXScaleId) {
            PopGuard(m_xGuards);
            D::BeginXDrag();
            m_xGuards.push_back(std::make_unique<DragGuard>(*this, true));
            return true;
        }
        if (begin->scaleId == kYScaleId) {
            PopGuard(m_yGuards);
            D::BeginYDrag();
            m_yGuards.push_back(std::make_unique<DragGuard>(*this, false));
            return true;
        }
        return false;
    }
    if (auto* end = dynamic_cast<MsgEndDrag*>(&message)) {
        double low, high;
        if (end->scaleId == kXScaleId) {
            if (m_xStrip) {
                PopGuard(m_xGuards);
                m_xStrip->GetView(&low, &high);
                D::OnDomainChanged(low, high);
            }
            return true;
        }
        if (end->scaleId == kYScaleId) {
            if (m_yStrip) {
                PopGuard(m_yGuards);
                m_yStrip->GetView(&low, &high);
                D::OnRangeChanged(low, high);
            }
            return true;
        }
        return false;
    }
    if (auto* scaling = dynamic_cast<MsgScalingChanged*>(&message)) {
        double low, high;
        if (scaling->scaleId == kXScaleId) {
            if (m_xStrip) {
                if (scaling->transform)
                    D::SetXAxisTransform(*scaling->transform);
                if (scaling->scaling)
                    D::SetXDisplayScaling(*scaling->scaling);
                m_xStrip->GetView(&low, &high);
                D::OnDomainChanged(low, high);
            }
            return true;
        }
        if (scaling->scaleId == kYScaleId) {
            if (m_yStrip) {
                if (scaling->transform)
                    D::SetYAxisTransform(*scaling->transform);
                if (scaling->scaling)
                    D::SetYDisplayScaling(*scaling->scaling);
                m_yStrip->GetView(&low, &high);
                D::OnRangeChanged(low, high);
            }
            return true;
        }
        return false;
    }
    if (auto* autoscale = dynamic_cast<MsgAutoScale*>(&message)) {
        double low, high;
        if (autoscale->scaleId == kXScaleId) {
            if (m_xStrip) {
                D::GetXDataExtents(&low, &high);
                D::SetDomain(low, high);
            }
            return true;
        }
        if (autoscale->scaleId == kYScaleId) {
            if (m_yStrip) {
                D::GetYDataExtents(&low, &high);
                D::SetRange(low, high);
            }
            return true;
        }
        return false;
    }
    return D::Receive(message);
}

template class Graph2DWindowBase<Graph2DDrawer>;

// ---- Graph2DWindow ----------------------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(Graph2DWindow, GraphWindowBase)
EV_WM_LBUTTONUP
EV_WM_LBUTTONDOWN
EV_WM_MOUSEMOVE
EV_WM_CAPTURECHANGED
END_RESPONSE_TABLE;

Graph2DWindow::Graph2DWindow(owl::TWindow* parent, LPCWSTR title, owl::TModule* module, int, int)
    : Graph2DWindowBase<Graph2DDrawer>(parent, title, module) {}

void Graph2DWindow::EvLButtonUp(UINT keys, const owl::TPoint& point) { LeftButtonUp(keys, point); }

void Graph2DWindow::EvLButtonDown(UINT keys, const owl::TPoint& point) { LeftButtonDown(keys, point); }

void Graph2DWindow::EvMouseMove(UINT keys, const owl::TPoint& point) {
    RequestMouseLeave();
    PointerMove(keys, point);
}

void Graph2DWindow::EvCaptureChanged(HWND capture) {
    if (capture != GetHandle())
        CaptureLost();
}

} // namespace MGraph1
