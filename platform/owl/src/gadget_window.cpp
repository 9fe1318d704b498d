#include <owl/gadgetwi.h>
#include <owl/owl_test.h>

#include "idle_actions.h"

#include <algorithm>
#include <set>

namespace owl {

namespace {
// Every gadget window alive, for the idle processing that the application loop would do.
std::set<TGadgetWindow*>& LiveGadgetWindows() {
    static std::set<TGadgetWindow*> windows;
    return windows;
}
} // namespace

bool TGadgetWindow::FlatStyle = false;

namespace {
LOGFONTW GuiLogFont(int pointSize, bool bold, bool italic) {
    LOGFONTW logFont{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
    HDC screen = ::GetDC(nullptr);
    logFont.lfHeight = -::MulDiv(pointSize, ::GetDeviceCaps(screen, LOGPIXELSY), 72);
    ::ReleaseDC(nullptr, screen);
    logFont.lfWidth = 0;
    logFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    logFont.lfItalic = italic ? 1 : 0;
    return logFont;
}
} // namespace

TGadgetWindowFont::TGadgetWindowFont(int pointSize, bool bold, bool italic)
    : TFont(GuiLogFont(pointSize, bold, italic)) {}

TGadgetWindowFont2::TGadgetWindowFont2(int pointSize, bool bold, bool italic)
    : TFont(GuiLogFont(pointSize, bold, italic)) {}

DEFINE_RESPONSE_TABLE1(TGadgetWindow, TWindow)
EV_WM_SIZE
EV_WM_MOUSEMOVE
EV_WM_MOUSELEAVE
EV_WM_LBUTTONDOWN
EV_WM_LBUTTONUP
EV_WM_LBUTTONDBLCLK
EV_WM_SYSCOLORCHANGE
EV_WM_ERASEBKGND
END_RESPONSE_TABLE;

TGadgetWindow::TGadgetWindow(TWindow* parent, TTileDirection direction, TFont* font, TModule* module)
    : Direction(direction) {
    Init(parent, nullptr, module);
    Attr.Style = (parent ? WS_CHILD | WS_VISIBLE : WS_POPUP) | WS_CLIPCHILDREN;
    Font = font ? font : new TGadgetWindowFont();
    TScreenDC dc;
    dc.SelectObject(*Font);
    TEXTMETRICW metrics{};
    dc.GetTextMetrics(metrics);
    FontHeight = metrics.tmHeight;
    Margins.Left = Margins.Right = Margins.Top = Margins.Bottom = 2;
    LiveGadgetWindows().insert(this);
}

TGadgetWindow::~TGadgetWindow() {
    LiveGadgetWindows().erase(this);
    while (Gadgets) {
        TGadget* gadget = Gadgets;
        Remove(*gadget);
        delete gadget;
    }
    delete Tooltip;
    Tooltip = nullptr;
    if (DeleteFont)
        delete Font;
}

LPCWSTR TGadgetWindow::GetClassName() { return L"OWL_GadgetWindow"; }

void TGadgetWindow::GetWindowClass(WNDCLASSW& wndClass) {
    TWindow::GetWindowClass(wndClass);
    wndClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
}

void TGadgetWindow::SetupWindow() {
    TWindow::SetupWindow();
    for (TGadget* g = Gadgets; g; g = g->Next)
        g->Created();
    LayoutSession();
}

void TGadgetWindow::SetFont(TFont* font, bool shouldDelete) {
    if (DeleteFont && Font != font)
        delete Font;
    Font = font;
    DeleteFont = shouldDelete;
    TScreenDC dc;
    dc.SelectObject(*Font);
    TEXTMETRICW metrics{};
    dc.GetTextMetrics(metrics);
    FontHeight = metrics.tmHeight;
    if (HWindow)
        LayoutSession();
}

void TGadgetWindow::EnableTooltip(bool enable) {
    if (enable && !Tooltip) {
        Tooltip = new TTooltip(this);
        if (HWindow)
            Tooltip->Create();
    } else if (!enable && Tooltip) {
        delete Tooltip;
        Tooltip = nullptr;
    }
}

void TGadgetWindow::Insert(TGadget& gadget, TPlacement placement, TGadget* sibling) {
    gadget.Window = this;
    if (!Gadgets) {
        Gadgets = &gadget;
    } else if (!sibling) {
        if (placement == After) {
            TGadget* last = Gadgets;
            while (last->Next)
                last = last->Next;
            last->Next = &gadget;
        } else {
            gadget.Next = Gadgets;
            Gadgets = &gadget;
        }
    } else if (placement == After) {
        gadget.Next = sibling->Next;
        sibling->Next = &gadget;
    } else {
        TGadget** link = &Gadgets;
        while (*link && *link != sibling)
            link = &(*link)->Next;
        gadget.Next = *link;
        *link = &gadget;
    }
    gadget.Inserted();
    if (HWindow) {
        gadget.Created();
        LayoutSession();
    }
}

TGadget* TGadgetWindow::Remove(TGadget& gadget) {
    if (gadget.Window != this)
        return nullptr;
    TGadget** link = &Gadgets;
    while (*link && *link != &gadget)
        link = &(*link)->Next;
    if (!*link)
        return nullptr;
    *link = gadget.Next;
    gadget.Next = nullptr;
    if (Capture == &gadget)
        GadgetReleaseCapture(gadget);
    if (AtMouse == &gadget)
        AtMouse = nullptr;
    gadget.Removed();
    gadget.Window = nullptr;
    if (HWindow)
        LayoutSession();
    return &gadget;
}

unsigned TGadgetWindow::GetNumGadgets() const {
    unsigned count = 0;
    for (TGadget* g = Gadgets; g; g = g->Next)
        ++count;
    return count;
}

TGadget* TGadgetWindow::GadgetFromPoint(const TPoint& point) const {
    for (TGadget* g = Gadgets; g; g = g->Next)
        if (g->IsVisible() && g->GetBounds().Contains(point))
            return g;
    return nullptr;
}

TGadget* TGadgetWindow::GadgetWithId(int id) const {
    for (TGadget* g = Gadgets; g; g = g->Next)
        if (g->GetId() == id)
            return g;
    return nullptr;
}

void TGadgetWindow::SetDirection(TTileDirection direction) {
    Direction = direction;
    if (HWindow)
        LayoutSession();
}

void TGadgetWindow::GetInnerRect(TRect& rect) {
    rect = GetClientRect();
    rect.left += Margins.Left;
    rect.top += Margins.Top;
    rect.right -= Margins.Right;
    rect.bottom -= Margins.Bottom;
}

void TGadgetWindow::GetDesiredSize(TSize& size) {
    int along = 0, across = 0;
    for (TGadget* g = Gadgets; g; g = g->Next) {
        if (!g->IsVisible())
            continue;
        TSize desired(0, 0);
        g->GetDesiredSize(desired);
        if (Direction == Vertical) {
            along += desired.cy;
            across = std::max<int>(across, desired.cx);
        } else {
            along += desired.cx;
            across = std::max<int>(across, desired.cy);
        }
    }
    if (Direction == Vertical)
        size = TSize(across + Margins.Left + Margins.Right, along + Margins.Top + Margins.Bottom);
    else
        size = TSize(along + Margins.Left + Margins.Right, across + Margins.Top + Margins.Bottom);
}

void TGadgetWindow::LayoutSession() {
    if (!HWindow)
        return;
    // A shrink-wrapped window takes its desired size first.
    TSize desiredWindow;
    GetDesiredSize(desiredWindow);
    TRect client = GetClientRect();
    if ((ShrinkWrapWidth && client.Width() != desiredWindow.cx) ||
        (ShrinkWrapHeight && client.Height() != desiredWindow.cy)) {
        TRect window = GetWindowRect();
        int w = ShrinkWrapWidth ? desiredWindow.cx + (window.Width() - client.Width()) : window.Width();
        int h = ShrinkWrapHeight ? desiredWindow.cy + (window.Height() - client.Height()) : window.Height();
        SetWindowPos(nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    TRect inner;
    GetInnerRect(inner);
    bool vertical = Direction == Vertical;

    // Gadgets that are wide as possible share what the others leave.
    int fixed = 0, wideCount = 0;
    for (TGadget* g = Gadgets; g; g = g->Next) {
        if (!g->IsVisible())
            continue;
        TSize desired(0, 0);
        g->GetDesiredSize(desired);
        if (g->WideAsPossible)
            ++wideCount;
        else
            fixed += vertical ? desired.cy : desired.cx;
    }
    int available = (vertical ? inner.Height() : inner.Width()) - fixed;
    int wideEach = wideCount ? std::max(0, available / wideCount) : 0;

    int pos = vertical ? inner.top : inner.left;
    for (TGadget* g = Gadgets; g; g = g->Next) {
        if (!g->IsVisible()) {
            g->SetBounds(TRect(pos, pos, pos, pos));
            continue;
        }
        TSize desired(0, 0);
        g->GetDesiredSize(desired);
        TRect bounds;
        if (vertical) {
            int h = g->WideAsPossible ? wideEach : desired.cy;
            bounds = TRect(inner.left, pos, inner.right, pos + h);
            pos += h;
        } else {
            int w = g->WideAsPossible ? wideEach : desired.cx;
            bounds = TRect(pos, inner.top, pos + w, inner.bottom);
            pos += w;
        }
        g->SetBounds(bounds);
    }
    Invalidate(true);
}

void TGadgetWindow::PaintGadgets(TDC& dc, bool, TRect& rect) {
    for (TGadget* g = Gadgets; g; g = g->Next) {
        if (!g->IsVisible() || !g->GetBounds().Touches(rect))
            continue;
        // Each gadget paints with the origin at its own top-left corner, clipped to its bounds. The origin moves
        // from where it is: a picture of the window (WM_PRINT) draws it at an offset of its own.
        int saved = dc.SaveDC();
        TPoint origin = g->GetBounds().TopLeft();
        ::OffsetViewportOrgEx(dc, origin.x, origin.y, nullptr);
        dc.IntersectClipRect(TRect(0, 0, g->GetBounds().Width(), g->GetBounds().Height()));
        g->Paint(dc);
        dc.RestoreDC(saved);
    }
}

void TGadgetWindow::Paint(TDC& dc, bool erase, TRect& rect) { PaintGadgets(dc, erase, rect); }

bool TGadgetWindow::EvEraseBkgnd(HDC dc) {
    TBrush face(TColor::Sys3dFace);
    RECT client = GetClientRect();
    ::FillRect(dc, &client, face);
    return true;
}

void TGadgetWindow::EvSize(UINT sizeType, const TSize& size) {
    TWindow::EvSize(sizeType, size);
    if (sizeType != SIZE_MINIMIZED)
        LayoutSession();
}

bool TGadgetWindow::GadgetSetCapture(TGadget& gadget) {
    if (Capture)
        return false;
    Capture = &gadget;
    SetCapture();
    return true;
}

void TGadgetWindow::GadgetReleaseCapture(TGadget& gadget) {
    if (Capture != &gadget)
        return;
    Capture = nullptr;
    if (::GetCapture() == HWindow)
        ReleaseCapture();
}

void TGadgetWindow::EvMouseMove(UINT modKeys, const TPoint& point) {
    if (Capture) {
        // The gadget holding the mouse hears every move, and hears the pointer leave it and come back. Its move
        // comes first, so a held button shows pressed again before it is told the pointer is back.
        TGadget* held = Capture;
        TPoint local = point - held->GetBounds().TopLeft();
        held->MouseMove(modKeys, local);
        if (Capture != held)
            return;
        bool inside = held->PtIn(local);
        if (inside && AtMouse != held) {
            AtMouse = held;
            held->MouseEnter(modKeys, local);
        } else if (!inside && AtMouse == held) {
            AtMouse = nullptr;
            held->MouseLeave(modKeys, local);
        }
        return;
    }
    TGadget* gadget = GadgetFromPoint(point);
    if (gadget && !gadget->GetEnabled())
        gadget = nullptr;
    if (gadget != AtMouse) {
        if (AtMouse)
            AtMouse->MouseLeave(modKeys, point - AtMouse->GetBounds().TopLeft());
        AtMouse = gadget;
        if (AtMouse)
            AtMouse->MouseEnter(modKeys, point - AtMouse->GetBounds().TopLeft());
    } else if (AtMouse) {
        AtMouse->MouseMove(modKeys, point - AtMouse->GetBounds().TopLeft());
    }
    if (AtMouse && !TrackingMouse) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, HWindow, 0};
        TrackingMouse = ::TrackMouseEvent(&track) != 0;
    }
}

void TGadgetWindow::EvMouseLeave() {
    TrackingMouse = false;
    if (AtMouse && !Capture) {
        AtMouse->MouseLeave(0, TPoint(-1, -1));
        AtMouse = nullptr;
    }
}

void TGadgetWindow::EvLButtonDown(UINT modKeys, const TPoint& point) {
    TGadget* gadget = Capture ? Capture : GadgetFromPoint(point);
    if (gadget && gadget->GetEnabled())
        gadget->LButtonDown(modKeys, point - gadget->GetBounds().TopLeft());
}

void TGadgetWindow::EvLButtonUp(UINT modKeys, const TPoint& point) {
    TGadget* gadget = Capture ? Capture : GadgetFromPoint(point);
    if (gadget && (gadget->GetEnabled() || gadget == Capture))
        gadget->LButtonUp(modKeys, point - gadget->GetBounds().TopLeft());
}

void TGadgetWindow::EvLButtonDblClk(UINT modKeys, const TPoint& point) { EvLButtonDown(modKeys, point); }

void TGadgetWindow::EvSysColorChange() {
    for (TGadget* g = Gadgets; g; g = g->Next)
        g->SysColorChange();
    Invalidate(true);
}

bool TGadgetWindow::IdleAction(long) {
    for (TGadget* g = Gadgets; g; g = g->Next)
        g->CommandEnable();
    return false;
}

} // namespace owl

namespace owl {

bool RunGadgetWindowIdleActions(long idleCount) {
    // Copy: a command-enable handler may create or delete gadget windows.
    std::set<TGadgetWindow*> windows = LiveGadgetWindows();
    bool more = false;
    for (TGadgetWindow* window : windows)
        if (LiveGadgetWindows().count(window) && window->GetHandle())
            more = window->IdleAction(idleCount) || more;
    return more;
}

} // namespace owl

namespace OwlTest {

void RunIdleActions() { owl::RunGadgetWindowIdleActions(0); }

} // namespace OwlTest
