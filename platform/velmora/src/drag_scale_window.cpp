// The window of an on-screen axis strip: it paints the strip and turns the user's mouse into gestures (drag to
// scroll, Shift-drag to zoom about the press point, double-click for autoscale).
#include "drag_scale_control.h"

#include <cmath>

namespace Velmora {
namespace {

const wchar_t kClassName[] = L"VynDragScale";

LRESULT CALLBACK DragScaleWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* control = reinterpret_cast<DragScaleControl*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!control)
        return ::DefWindowProcW(window, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        control->WindowGone();
        return ::DefWindowProcW(window, msg, wParam, lParam);
    }
    return control->HandleWindowMessage(window, msg, wParam, lParam);
}

void RegisterDragScaleClass() {
    WNDCLASSEXW known{};
    known.cbSize = sizeof known;
    if (::GetClassInfoExW(nullptr, kClassName, &known))
        return;
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DragScaleWindowProc;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    ::RegisterClassW(&wc);
}

} // namespace

HWND CreateDragScaleWindow(HWND parent, LONG id, DragScaleControl* control) {
    RegisterDragScaleClass();
    return ::CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, control);
}

void DestroyDragScaleWindow(HWND window) {
    if (::IsWindow(window))
        ::DestroyWindow(window);
}

void DragScaleControl::PaintStrip(HDC dc) {
    // The window lies at the strip's rectangle: draw in the parent's coordinates.
    POINT old;
    ::OffsetViewportOrgEx(dc, -rect_.left, -rect_.top, &old);
    ::FillRect(dc, &rect_, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    Draw(dc, nullptr, VARIANT_TRUE);
    ::SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

LRESULT DragScaleControl::HandleWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(window, &ps);
        PaintStrip(dc);
        ::EndPaint(window, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        PaintStrip(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN: {
        pressed_ = true;
        zoom_ = (wParam & MK_SHIFT) != 0;
        pressPixel_ = Horizontal() ? int(short(LOWORD(lParam))) + rect_.left : int(short(HIWORD(lParam))) + rect_.top;
        pressLow_ = low_;
        pressHigh_ = high_;
        pressTransform_ = transform_;
        ::SetCapture(window);
        return 0;
    }
    case WM_MOUSEMOVE: {
        if (!pressed_)
            return 0;
        const int pixel =
            Horizontal() ? int(short(LOWORD(lParam))) + rect_.left : int(short(HIWORD(lParam))) + rect_.top;
        const int moved = pixel - pressPixel_;
        if (moved == 0 && !userDragging_)
            return 0; // a press without a move is no drag
        if (!(pressTransform_.scale != 0.0) || !std::isfinite(pressTransform_.scale))
            return 0;
        if (!userDragging_)
            UserBeginDrag();
        double low, high, centre;
        if (zoom_) {
            const double origin = Horizontal() ? rect_.left : rect_.top;
            centre = (pressPixel_ - origin) / pressTransform_.scale - pressTransform_.offset;
            // Right or up zooms in.
            const double factor = std::exp(-(Horizontal() ? moved : -moved) / 100.0);
            low = centre - (centre - pressLow_) * factor;
            high = centre + (pressHigh_ - centre) * factor;
        } else {
            const double shift = moved / pressTransform_.scale;
            low = pressLow_ - shift;
            high = pressHigh_ - shift;
            centre = (low + high) / 2;
        }
        Bound(low, high, centre);
        UserMoveView(low, high);
        return 0;
    }
    case WM_LBUTTONUP:
        if (pressed_) {
            pressed_ = false;
            ::ReleaseCapture();
            if (userDragging_)
                UserEndDrag();
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture ends a drag as the release would.
        if (pressed_) {
            pressed_ = false;
            if (userDragging_)
                UserEndDrag();
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        UserAutoScale();
        return 0;
    default:
        return ::DefWindowProcW(window, msg, wParam, lParam);
    }
}

} // namespace Velmora
