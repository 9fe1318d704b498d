// user32's drawing helpers (edges, frame controls, focus rectangles, DrawState), drawn through gdi32, and the
// cursors and icons of the system.
#include <algorithm>
#include <cstring>

#include "user_internal.h"

namespace Win32User {

namespace {

std::vector<Win32Test::FrameControlCall>& FrameLog() {
    static auto* l = new std::vector<Win32Test::FrameControlCall>;
    return *l;
}

void Line(HDC dc, int x, int y, int w, int h, int color) {
    RECT r{x, y, x + w, y + h};
    FillRect(dc, &r, GetSysColorBrush(color));
}

// One ring of an edge: top and left in one colour, bottom and right in another.
void Ring(HDC dc, RECT& r, UINT flags, int lt, int rb) {
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return;
    if (flags & BF_TOP)
        Line(dc, r.left, r.top, w, 1, lt);
    if (flags & BF_LEFT)
        Line(dc, r.left, r.top, 1, h, lt);
    if (flags & BF_BOTTOM)
        Line(dc, r.left, r.bottom - 1, w, 1, rb);
    if (flags & BF_RIGHT)
        Line(dc, r.right - 1, r.top, 1, h, rb);
    if (flags & BF_LEFT)
        r.left++;
    if (flags & BF_TOP)
        r.top++;
    if (flags & BF_RIGHT)
        r.right--;
    if (flags & BF_BOTTOM)
        r.bottom--;
}

void Face(HDC dc, const RECT& r, int color = COLOR_3DFACE) { FillRect(dc, &r, GetSysColorBrush(color)); }

void Pen(HDC dc, COLORREF color, std::function<void()> draw) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    draw();
    SelectObject(dc, old);
    DeleteObject(pen);
}

void CheckMark(HDC dc, const RECT& r, COLORREF color) {
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = r.left + w / 4, y = r.top + h / 2;
    Pen(dc, color, [&] {
        for (int i = 0; i < 3; ++i) {
            MoveToEx(dc, x, y - 1 + i, nullptr);
            LineTo(dc, x + w / 6 + 1, y + h / 6 + i);
            LineTo(dc, r.right - w / 4 + 1, r.top + h / 4 - 1 + i);
        }
    });
}

void Cross(HDC dc, const RECT& r, COLORREF color) {
    int inset = std::max(2, (int)(r.right - r.left) / 4);
    Pen(dc, color, [&] {
        for (int i = 0; i < 2; ++i) {
            MoveToEx(dc, r.left + inset + i, r.top + inset, nullptr);
            LineTo(dc, r.right - inset + i, r.bottom - inset);
            MoveToEx(dc, r.right - inset - 1 + i, r.top + inset, nullptr);
            LineTo(dc, r.left + inset - 1 + i, r.bottom - inset);
        }
    });
}

void Triangle(HDC dc, const RECT& r, int direction, COLORREF color) {
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    int s = std::max(2, (int)std::min(r.right - r.left, r.bottom - r.top) / 4);
    POINT p[3];
    switch (direction) {
    case DFCS_SCROLLUP:
        p[0] = {cx - s, cy + s / 2}, p[1] = {cx + s, cy + s / 2}, p[2] = {cx, cy - s / 2};
        break;
    case DFCS_SCROLLDOWN:
    case DFCS_SCROLLCOMBOBOX:
        p[0] = {cx - s, cy - s / 2}, p[1] = {cx + s, cy - s / 2}, p[2] = {cx, cy + s / 2};
        break;
    case DFCS_SCROLLLEFT:
        p[0] = {cx + s / 2, cy - s}, p[1] = {cx + s / 2, cy + s}, p[2] = {cx - s / 2, cy};
        break;
    default:
        p[0] = {cx - s / 2, cy - s}, p[1] = {cx - s / 2, cy + s}, p[2] = {cx + s / 2, cy};
        break;
    }
    HBRUSH br = CreateSolidBrush(color);
    HGDIOBJ ob = SelectObject(dc, br);
    Pen(dc, color, [&] { Polygon(dc, p, 3); });
    SelectObject(dc, ob);
    DeleteObject(br);
}

// ---- Cursors and icons --------------------------------------------------------------------------------------
struct IconRecord {
    HINSTANCE instance;
    int id; // resource id, or the system id (32512...)
    bool cursor;
    std::wstring name;
};

std::map<HICON, IconRecord>& Icons() {
    static auto* m = new std::map<HICON, IconRecord>;
    return *m;
}

HICON IconFor(HINSTANCE instance, LPCWSTR name, bool cursor) {
    int id = IS_INTRESOURCE(name) ? (int)(ULONG_PTR)name : 0;
    std::wstring text = IS_INTRESOURCE(name) ? std::wstring() : std::wstring(name);
    for (auto& [h, r] : Icons())
        if (r.instance == instance && r.id == id && r.name == text && r.cursor == cursor)
            return h;
    HICON h = (HICON)(uintptr_t)(0x60000 + 4 * Icons().size());
    Icons()[h] = {instance, id, cursor, text};
    return h;
}

void DrawSystemIcon(HDC dc, int id, int x, int y, int cx, int cy) {
    RECT r{x, y, x + cx, y + cy};
    COLORREF fill = RGB(0, 0, 255);
    const wchar_t* glyph = L"";
    bool triangle = false;
    switch (id) {
    case 32513: // hand / error
        fill = RGB(255, 0, 0);
        glyph = L"x";
        break;
    case 32514: // question
        glyph = L"?";
        break;
    case 32515: // exclamation / warning
        fill = RGB(255, 255, 0);
        glyph = L"!";
        triangle = true;
        break;
    case 32516: // asterisk / information
        glyph = L"i";
        break;
    default: // application
        Face(dc, r, COLOR_WINDOW);
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        return;
    }
    HBRUSH br = CreateSolidBrush(fill);
    HGDIOBJ ob = SelectObject(dc, br);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ op = SelectObject(dc, pen);
    if (triangle) {
        POINT p[3] = {{x + cx / 2, y + 1}, {x + cx - 1, y + cy - 2}, {x, y + cy - 2}};
        Polygon(dc, p, 3);
    } else
        Ellipse(dc, x + 1, y + 1, x + cx - 1, y + cy - 1);
    SelectObject(dc, op);
    SelectObject(dc, ob);
    DeleteObject(pen);
    DeleteObject(br);
    int mode = SetBkMode(dc, TRANSPARENT);
    COLORREF tc = SetTextColor(dc, triangle ? RGB(0, 0, 0) : RGB(255, 255, 255));
    DrawTextW(dc, glyph, 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, tc);
    SetBkMode(dc, mode);
}

} // namespace

void ResetDrawLog() { FrameLog().clear(); }

} // namespace Win32User

using namespace Win32User;

BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags) {
    if (!hdc || !rect)
        return FALSE;
    RECT r = *rect;
    if (flags & BF_MONO) {
        if (edge & BDR_OUTER)
            Ring(hdc, r, flags, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
        if (edge & BDR_INNER)
            Ring(hdc, r, flags, COLOR_WINDOW, COLOR_WINDOW);
    } else if (flags & BF_FLAT) {
        if (edge & BDR_OUTER)
            Ring(hdc, r, flags, COLOR_3DSHADOW, COLOR_3DSHADOW);
        if (edge & BDR_INNER)
            Ring(hdc, r, flags, COLOR_3DFACE, COLOR_3DFACE);
    } else {
        bool soft = (flags & BF_SOFT) != 0;
        if (edge & BDR_RAISEDOUTER)
            Ring(hdc, r, flags, soft ? COLOR_3DHILIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW);
        else if (edge & BDR_SUNKENOUTER)
            Ring(hdc, r, flags, soft ? COLOR_3DDKSHADOW : COLOR_3DSHADOW, COLOR_3DHILIGHT);
        if (edge & BDR_RAISEDINNER)
            Ring(hdc, r, flags, soft ? COLOR_3DLIGHT : COLOR_3DHILIGHT, COLOR_3DSHADOW);
        else if (edge & BDR_SUNKENINNER)
            Ring(hdc, r, flags, soft ? COLOR_3DSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    }
    if ((flags & BF_MIDDLE) && !IsRectEmpty(&r))
        Face(hdc, r, (flags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE);
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
    if (!hdc || !rect || IsRectEmpty(rect))
        return FALSE;
    // A dotted outline that inverts what lies under it, so that drawing it twice removes it.
    auto dot = [&](int x, int y) {
        RECT p{x, y, x + 1, y + 1};
        InvertRect(hdc, &p);
    };
    const RECT& r = *rect;
    for (int x = r.left; x < r.right; x += 2) {
        dot(x, r.top);
        if (r.bottom - 1 > r.top)
            dot(x, r.bottom - 1);
    }
    for (int y = r.top + 2; y < r.bottom - 1; y += 2) {
        dot(r.left, y);
        if (r.right - 1 > r.left)
            dot(r.right - 1, y);
    }
    return TRUE;
}

BOOL DrawFrameControl(HDC hdc, LPRECT rect, UINT type, UINT state) {
    if (!hdc || !rect)
        return FALSE;
    FrameLog().push_back({*rect, type, state});
    RECT r = *rect;
    bool pushed = (state & DFCS_PUSHED) != 0;
    bool flat = (state & (DFCS_FLAT | DFCS_MONO)) != 0;
    COLORREF mark = GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    switch (type) {
    case DFC_BUTTON: {
        UINT kind = state & 0x1F;
        if (kind & DFCS_BUTTONPUSH) {
            if (flat)
                DrawEdge(hdc, &r, BDR_OUTER, BF_RECT | BF_ADJUST | BF_FLAT | BF_MIDDLE);
            else
                DrawEdge(hdc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE);
            return TRUE;
        }
        // Check boxes and radio buttons are square, centred in the rectangle.
        int side = std::min(r.right - r.left, r.bottom - r.top);
        RECT box{r.left + (r.right - r.left - side) / 2, r.top + (r.bottom - r.top - side) / 2, 0, 0};
        box.right = box.left + side;
        box.bottom = box.top + side;
        int fill = pushed || (state & DFCS_INACTIVE) ? COLOR_3DFACE : COLOR_WINDOW;
        if (kind & DFCS_BUTTONRADIO) {
            HBRUSH br = GetSysColorBrush(fill);
            HGDIOBJ ob = SelectObject(hdc, br);
            Pen(hdc, GetSysColor(COLOR_3DSHADOW), [&] { Ellipse(hdc, box.left, box.top, box.right, box.bottom); });
            SelectObject(hdc, ob);
            if (state & DFCS_CHECKED) {
                RECT dot = box;
                InflateRect(&dot, -side / 3, -side / 3);
                HBRUSH db = CreateSolidBrush(mark);
                HGDIOBJ od = SelectObject(hdc, db);
                Pen(hdc, mark, [&] { Ellipse(hdc, dot.left, dot.top, dot.right, dot.bottom); });
                SelectObject(hdc, od);
                DeleteObject(db);
            }
            return TRUE;
        }
        // A monochrome box has a frame-coloured border, a flat one a shadow-coloured border.
        if (state & DFCS_MONO)
            DrawEdge(hdc, &box, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST | BF_MONO);
        else if (state & DFCS_FLAT)
            DrawEdge(hdc, &box, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST | BF_FLAT);
        else
            DrawEdge(hdc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        Face(hdc, box, fill);
        if (state & DFCS_CHECKED)
            CheckMark(hdc, box, mark);
        return TRUE;
    }
    case DFC_CAPTION:
        if (flat)
            Face(hdc, r);
        else
            DrawEdge(hdc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE);
        if ((state & 0xF) == DFCS_CAPTIONCLOSE)
            Cross(hdc, r, mark);
        return TRUE;
    case DFC_SCROLL:
        if ((state & 0x1F) == DFCS_SCROLLSIZEGRIP || (state & 0x1F) == DFCS_SCROLLSIZEGRIPRIGHT) {
            Face(hdc, r);
            // Three diagonal ridges towards the bottom-right corner.
            for (int i = 0; i < 3; ++i) {
                int off = 4 * i + 3;
                Pen(hdc, GetSysColor(COLOR_3DHILIGHT), [&] {
                    MoveToEx(hdc, r.right - off - 1, r.bottom - 1, nullptr);
                    LineTo(hdc, r.right, r.bottom - off - 2);
                });
                Pen(hdc, GetSysColor(COLOR_3DSHADOW), [&] {
                    MoveToEx(hdc, r.right - off, r.bottom - 1, nullptr);
                    LineTo(hdc, r.right, r.bottom - off - 1);
                    MoveToEx(hdc, r.right - off + 1, r.bottom - 1, nullptr);
                    LineTo(hdc, r.right, r.bottom - off);
                });
            }
            return TRUE;
        }
        DrawEdge(hdc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE | (flat ? BF_FLAT : 0));
        Triangle(hdc, r, (int)(state & 0x1F), mark);
        return TRUE;
    case DFC_MENU:
    case DFC_POPUPMENU:
        if ((state & 0xF) == DFCS_MENUCHECK)
            CheckMark(hdc, r, mark);
        else
            Triangle(hdc, r, (state & 0xF) == DFCS_MENUARROW ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN, mark);
        return TRUE;
    }
    return FALSE;
}

BOOL DrawStateW(HDC hdc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM lData, WPARAM wData, int x, int y, int cx, int cy,
                UINT flags) {
    if (!hdc)
        return FALSE;
    UINT kind = flags & 0xF;
    if (kind == DST_TEXT || kind == DST_PREFIXTEXT) {
        auto* text = (LPCWSTR)lData;
        if (!text)
            return FALSE;
        int len = wData ? (int)wData : (int)wcslen(text);
        if (!cx || !cy) {
            SIZE s{};
            GetTextExtentPoint32W(hdc, text, len, &s);
            if (!cx)
                cx = s.cx;
            if (!cy)
                cy = s.cy;
        }
        UINT dt = DT_LEFT | DT_TOP | DT_SINGLELINE | (kind == DST_TEXT ? DT_NOPREFIX : 0) |
                  ((flags & DSS_HIDEPREFIX) ? DT_HIDEPREFIX : 0);
        int mode = SetBkMode(hdc, TRANSPARENT);
        if (flags & DSS_DISABLED) {
            // Embossed: the highlight one pixel down and right, then the shadow on top.
            COLORREF old = SetTextColor(hdc, GetSysColor(COLOR_3DHILIGHT));
            RECT r1{x + 1, y + 1, x + 1 + cx, y + 1 + cy};
            DrawTextW(hdc, text, len, &r1, dt);
            SetTextColor(hdc, GetSysColor(COLOR_3DSHADOW));
            RECT r2{x, y, x + cx, y + cy};
            DrawTextW(hdc, text, len, &r2, dt);
            SetTextColor(hdc, old);
        } else {
            COLORREF old = 0;
            if (flags & DSS_MONO)
                old = SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
            RECT r{x, y, x + cx, y + cy};
            DrawTextW(hdc, text, len, &r, dt);
            if (flags & DSS_MONO)
                SetTextColor(hdc, old);
        }
        SetBkMode(hdc, mode);
        return TRUE;
    }
    if (kind == DST_COMPLEX) {
        if (!proc)
            return FALSE;
        POINT org;
        OffsetViewportOrgEx(hdc, x, y, &org);
        BOOL r = proc(hdc, lData, wData, cx, cy);
        SetViewportOrgEx(hdc, org.x, org.y, nullptr);
        return r;
    }
    if (kind == DST_ICON)
        return DrawIconEx(hdc, x, y, (HICON)lData, cx, cy, 0, nullptr, DI_NORMAL);
    if (kind == DST_BITMAP) {
        BITMAP bm{};
        if (!GetObjectW((HBITMAP)lData, sizeof bm, &bm))
            return FALSE;
        if (!cx)
            cx = bm.bmWidth;
        if (!cy)
            cy = bm.bmHeight;
        HDC mem = CreateCompatibleDC(hdc);
        HGDIOBJ old = SelectObject(mem, (HBITMAP)lData);
        BitBlt(hdc, x, y, cx, cy, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
        return TRUE;
    }
    (void)brush;
    return FALSE;
}

// ---------------------------------------------------------------------------------------------------------------
// Cursors and icons
// ---------------------------------------------------------------------------------------------------------------
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) { return name ? IconFor(instance, name, true) : nullptr; }
HICON LoadIconW(HINSTANCE instance, LPCWSTR name) { return name ? IconFor(instance, name, false) : nullptr; }

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int, int, UINT flags) {
    if (!name)
        return nullptr;
    switch (type) {
    case IMAGE_BITMAP:
        if (flags & LR_LOADFROMFILE)
            return nullptr;
        return LoadBitmapW(instance, name);
    case IMAGE_ICON:
        return IconFor(instance, name, false);
    case IMAGE_CURSOR:
        return IconFor(instance, name, true);
    }
    return nullptr;
}

BOOL DestroyIcon(HICON icon) { return Icons().count(icon) ? TRUE : FALSE; }
BOOL DestroyCursor(HCURSOR cursor) { return Icons().count(cursor) ? TRUE : FALSE; }

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT flags) {
    auto it = Icons().find(icon);
    if (!hdc || it == Icons().end())
        return FALSE;
    if (!cx)
        cx = (flags & DI_DEFAULTSIZE) || true ? GetSystemMetrics(SM_CXICON) : 32;
    if (!cy)
        cy = GetSystemMetrics(SM_CYICON);
    DrawSystemIcon(hdc, it->second.id, x, y, cx, cy);
    return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) { return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

namespace Win32Test {

int CursorId(HCURSOR cursor) {
    auto it = Icons().find(cursor);
    return it == Icons().end() ? 0 : it->second.id;
}

const std::vector<FrameControlCall>& FrameControlLog() { return FrameLog(); }

} // namespace Win32Test
