// The "Static" class: text, icons, bitmaps, frames and rectangles. Without SS_NOTIFY it lets the mouse through.
#include "user_internal.h"

namespace Win32User {

namespace {

// Draws a static control from its style bits, window text and one image handle. StaticProc makes
// the state on the first message that reaches it. The messages that load or replace an image store
// handle and type together, then call FitToImage, which may resize the window. Painting passes
// through PaintControlMessage, which is given Paint; that function handles shapes and owner
// drawing first, then fills the background and draws a bitmap, an icon or text. No code here
// deletes an image.
struct StaticState : ControlState {
    HANDLE image = nullptr;
    UINT imageType = IMAGE_BITMAP;
};

// The type is one number in the masked bits, not a set of flags, so callers compare it with == and
// SS_LEFT, which is 0, works too.
UINT Type(Window* w) { return w->style & SS_TYPEMASK; }

// A bitmap or icon static takes the size of its image, unless told otherwise.
void FitToImage(Window* w) {
    auto* s = State<StaticState>(w);
    // Both styles mean the window keeps the size it was given; SS_CENTERIMAGE then places the
    // image inside it.
    if (!s->image || (w->style & (SS_CENTERIMAGE | SS_REALSIZECONTROL)))
        return;
    int cx = 0, cy = 0;
    if (s->imageType == IMAGE_BITMAP) {
        BITMAP bm{};
        // GetObjectW returns 0 when the handle is no bitmap. The size then stays 0 by 0 and the
        // window is not resized.
        if (GetObjectW(s->image, sizeof bm, &bm)) {
            cx = bm.bmWidth;
            cy = bm.bmHeight;
        }
    } else {
        cx = GetSystemMetrics(SM_CXICON);
        cy = GetSystemMetrics(SM_CYICON);
    }
    // The image has to fit the client area, so the border is added back. A window 100 wide with a
    // client area 96 wide has 4 of border, and a bitmap 32 wide makes it 36.
    if (cx && cy)
        SetWindowPos(w->handle, nullptr, 0, 0, cx + (w->Width() - (w->client.right - w->client.left)),
                     cy + (w->Height() - (w->client.bottom - w->client.top)),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Paint(Window* w, HDC dc) {
    auto* s = State<StaticState>(w);
    RECT rc;
    GetClientRect(w->handle, &rc);
    UINT t = Type(w);
    // The cases in this switch return early, so shapes and owner-drawn statics never reach the
    // WM_CTLCOLORSTATIC step below.
    switch (t) {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
        FillRect(dc, &rc,
                 GetSysColorBrush(t == SS_BLACKRECT  ? COLOR_3DDKSHADOW
                                  : t == SS_GRAYRECT ? COLOR_3DSHADOW
                                                     : COLOR_3DHILIGHT));
        return;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
        FrameRect(dc, &rc,
                  GetSysColorBrush(t == SS_BLACKFRAME  ? COLOR_3DDKSHADOW
                                   : t == SS_GRAYFRAME ? COLOR_3DSHADOW
                                                       : COLOR_3DHILIGHT));
        return;
    case SS_ETCHEDHORZ:
        DrawEdge(dc, &rc, EDGE_ETCHED, BF_TOP);
        return;
    case SS_ETCHEDVERT:
        DrawEdge(dc, &rc, EDGE_ETCHED, BF_LEFT);
        return;
    case SS_ETCHEDFRAME:
        DrawEdge(dc, &rc, EDGE_ETCHED, BF_RECT);
        return;
    case SS_OWNERDRAW: {
        // The parent does the drawing and gets the whole client rectangle. Without a parent
        // nothing is drawn.
        DRAWITEMSTRUCT dis{ODT_STATIC, (UINT)w->id, 0, ODA_DRAWENTIRE, 0, w->handle, dc, rc, 0};
        if (w->style & WS_DISABLED)
            dis.itemState |= ODS_DISABLED;
        if (w->parent)
            Send(w->parent, WM_DRAWITEM, (WPARAM)w->id, (LPARAM)&dis);
        return;
    }
    }
    HBRUSH br = ControlColors(w, dc, WM_CTLCOLORSTATIC);
    if (br)
        FillRect(dc, &rc, br);
    if (t == SS_BITMAP) {
        if (!s->image)
            return;
        BITMAP bm{};
        GetObjectW(s->image, sizeof bm, &bm);
        int x = 0, y = 0;
        // A client area 100 wide and a bitmap 32 wide give x = 34. A bitmap larger than the client
        // area gives a negative offset, so its middle stays in view.
        if (w->style & SS_CENTERIMAGE) {
            x = (rc.right - bm.bmWidth) / 2;
            y = (rc.bottom - bm.bmHeight) / 2;
        }
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, s->image);
        BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        // The bitmap must leave the memory DC before that DC is deleted, as a bitmap can be
        // selected into one DC at a time.
        SelectObject(mem, old);
        DeleteDC(mem);
        return;
    }
    if (t == SS_ICON) {
        if (s->image)
            DrawIconEx(dc, 0, 0, (HICON)s->image, 0, 0, 0, nullptr, DI_NORMAL);
        return;
    }
    // Left, centred and right text wraps. The remaining text types, such as SS_SIMPLE, stay on one
    // line.
    UINT fmt = DT_EXPANDTABS;
    if (t == SS_CENTER)
        fmt |= DT_CENTER | DT_WORDBREAK;
    else if (t == SS_RIGHT)
        fmt |= DT_RIGHT | DT_WORDBREAK;
    else if (t == SS_LEFT)
        fmt |= DT_WORDBREAK;
    else
        fmt |= DT_SINGLELINE;
    if (w->style & SS_NOPREFIX)
        fmt |= DT_NOPREFIX;
    // DrawTextW honours DT_VCENTER just for single-line text, so wrapping has to go.
    if (w->style & SS_CENTERIMAGE)
        fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    if (w->style & SS_ENDELLIPSIS)
        fmt |= DT_END_ELLIPSIS;
    SetBkMode(dc, TRANSPARENT);
    // Set after ControlColors, so the gray replaces a text colour chosen there.
    if (w->style & WS_DISABLED)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc, w->text.c_str(), (int)w->text.size(), &rc, fmt);
}

} // namespace

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return 0;
    if (!w->control)
        w->control = std::make_unique<StaticState>();
    auto* s = State<StaticState>(w);
    switch (msg) {
    case WM_CREATE: {
        auto* cs = (CREATESTRUCTW*)lParam;
        // An ordinal is a small number in a pointer's place. IS_INTRESOURCE is therefore tested
        // before the first character is read; reading through an ordinal would fault.
        UINT t = Type(w);
        // An image static names its image in its text: an ordinal or a resource name.
        if ((t == SS_BITMAP || t == SS_ICON) && cs && cs->lpszName &&
            (IS_INTRESOURCE(cs->lpszName) || cs->lpszName[0])) {
            if (t == SS_BITMAP) {
                s->image = LoadBitmapW(cs->hInstance, cs->lpszName);
                s->imageType = IMAGE_BITMAP;
            } else {
                s->image = LoadIconW(cs->hInstance, cs->lpszName);
                s->imageType = IMAGE_ICON;
            }
            if (!IS_INTRESOURCE(cs->lpszName))
                w->text.clear();
            FitToImage(w);
        }
        return 0;
    }
    case WM_NCHITTEST:
        return (w->style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
        // The style is checked again here because a click message can be sent straight to the
        // window, without a hit test.
        if (w->style & SS_NOTIFY)
            NotifyParent(w, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDBLCLK:
        if (w->style & SS_NOTIFY)
            NotifyParent(w, STN_DBLCLK);
        return 0;
    case STM_SETICON: {
        // Read before the handle is replaced. The sender gets an icon back or null, so a bitmap
        // held until now is not returned as an icon.
        HANDLE old = s->imageType == IMAGE_ICON ? s->image : nullptr;
        s->image = (HANDLE)wParam;
        s->imageType = IMAGE_ICON;
        FitToImage(w);
        InvalidateRect(hwnd, nullptr, TRUE);
        return (LRESULT)old;
    }
    case STM_GETICON:
        return s->imageType == IMAGE_ICON ? (LRESULT)s->image : 0;
    case STM_SETIMAGE: {
        // The old handle is returned when its type equals the new one, else null.
        HANDLE old = s->imageType == (UINT)wParam ? s->image : nullptr;
        s->image = (HANDLE)lParam;
        s->imageType = (UINT)wParam;
        FitToImage(w);
        InvalidateRect(hwnd, nullptr, TRUE);
        return (LRESULT)old;
    }
    case STM_GETIMAGE:
        return s->imageType == (UINT)wParam ? (LRESULT)s->image : 0;
    case WM_SETTEXT: {
        // The default handling stores the new text, so it must come before the repaint.
        LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        SetControlFont(w, wParam, lParam);
        return 0;
    case WM_ERASEBKGND:
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintControlMessage(w, msg, wParam, Paint);
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace Win32User
