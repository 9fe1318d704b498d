// Overlapping child windows and pictures of windows: what WS_CLIPSIBLINGS leaves a paint of a window below or above
// its sibling, and what PrintWindow draws of a window that a sibling covers (the messages it sends, the pixels).
#include <map>

#include "conformance.h"

using namespace Conformance;

namespace {

MessageLog g_log;
std::map<HWND, std::string> g_names;
std::map<HWND, COLORREF> g_colours;
std::map<HWND, bool> g_answersPrintClient;
std::string g_probe;
HWND g_probed = nullptr;
POINT g_probePoints[2];

void FillClient(HWND hwnd, HDC dc) {
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH b = CreateSolidBrush(g_colours[hwnd]);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    std::string name = g_names.count(hwnd) ? g_names[hwnd] : "?";
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (hwnd == g_probed)
            g_probe = Printf("%s:%s %s", name.c_str(), YesNo(PtVisible(dc, g_probePoints[0].x, g_probePoints[0].y)),
                             YesNo(PtVisible(dc, g_probePoints[1].x, g_probePoints[1].y)));
        FillClient(hwnd, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_PRINT:
        g_log.Add(Printf("%s:WM_PRINT(%lx)", name.c_str(), (unsigned long)lp));
        break;
    case WM_PRINTCLIENT:
        g_log.Add(name + ":WM_PRINTCLIENT");
        if (g_answersPrintClient[hwnd]) {
            FillClient(hwnd, (HDC)wp);
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        g_log.Add(name + ":WM_ERASEBKGND");
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND Make(const char* name, DWORD style, int x, int y, int w, int h, HWND parent, COLORREF colour,
          bool printClient = true) {
    HWND r = CreateWindowExW(0, Class(L"ConfPictures", Proc), L"pictures", style, x, y, w, h, parent, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    g_names[r] = name;
    g_colours[r] = colour;
    g_answersPrintClient[r] = printClient;
    return r;
}

std::string ZOrder(HWND parent) {
    std::string s;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        s += (s.empty() ? "" : " ") + g_names[c];
    return s;
}

// What a paint of `w` may draw at two points of its client area: where the sibling overlaps, and where not.
std::string PaintProbe(HWND w, POINT overlap, POINT alone) {
    g_probed = w;
    g_probePoints[0] = overlap;
    g_probePoints[1] = alone;
    g_probe.clear();
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);
    g_probed = nullptr;
    return g_probe.empty() ? "(no paint)" : g_probe;
}

void SiblingChecks() {
    HWND top = Make("top", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, RGB(255, 255, 255));
    // a clips its siblings, b does not; they overlap from (50, 50) to (100, 100).
    HWND a = Make("a", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 100, 100, top, RGB(255, 0, 0));
    HWND b = Make("b", WS_CHILD | WS_VISIBLE, 50, 50, 100, 100, top, RGB(0, 0, 255));
    Pump();
    Report("siblings.created_order", "%s", ZOrder(top).c_str());
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Pump();
    Report("siblings.b_on_top", "%s", ZOrder(top).c_str());
    // Below b, a's paint leaves out what b covers.
    Report("siblings.clipping_window_below", "%s", PaintProbe(a, {75, 75}, {25, 25}).c_str());
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Pump();
    Report("siblings.a_on_top", "%s", ZOrder(top).c_str());
    // Below a, b without WS_CLIPSIBLINGS may draw over a.
    Report("siblings.unclipped_window_below", "%s", PaintProbe(b, {25, 25}, {75, 75}).c_str());
    // On top, each draws its whole client area.
    Report("siblings.clipping_window_on_top", "%s", PaintProbe(a, {75, 75}, {25, 25}).c_str());
    DestroyWindow(top);
}

void PrintWindowChecks() {
    HWND top = Make("top", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, RGB(255, 255, 255));
    HWND covered = Make("covered", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 10, 10, 100, 100, top, RGB(255, 0, 0));
    HWND inner = Make("inner", WS_CHILD | WS_VISIBLE, 20, 30, 20, 20, covered, RGB(0, 255, 0));
    HWND cover = Make("cover", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 200, 200, top, RGB(0, 0, 255));
    SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Pump();
    (void)inner;
    {
        Dib dib(100, 100);
        g_log.Clear();
        BOOL ok = PrintWindow(covered, dib.dc, 0);
        GdiFlush();
        Report("print.covered_window", "ok=%s messages=%s own=%06lx child=%06lx", YesNo(ok), g_log.Joined().c_str(),
               (unsigned long)dib.At(5, 5), (unsigned long)dib.At(25, 35));
    }
    {
        Dib dib(100, 100);
        g_log.Clear();
        BOOL ok = PrintWindow(covered, dib.dc, PW_CLIENTONLY);
        GdiFlush();
        Report("print.client_only", "ok=%s messages=%s own=%06lx child=%06lx", YesNo(ok), g_log.Joined().c_str(),
               (unsigned long)dib.At(5, 5), (unsigned long)dib.At(25, 35));
    }
    // A window that paints only on WM_PAINT gives PrintWindow its erased background.
    HWND painter = Make("painter", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 50, 50, top, RGB(0, 255, 255), false);
    Pump();
    {
        Dib dib(50, 50, RGB(1, 2, 3));
        g_log.Clear();
        PrintWindow(painter, dib.dc, 0);
        GdiFlush();
        Report("print.paint_only_window", "messages=%s pixel=%06lx", g_log.Joined().c_str(),
               (unsigned long)dib.At(10, 10));
    }
    DestroyWindow(top);
}

// How many pixels of the rectangle a drawing changed from the fill colour.
int Changed(const Dib& dib, RECT r, COLORREF fill) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += dib.At(x, y) != fill ? 1 : 0;
    return n;
}

// A push button draws itself through WM_PRINT at the DC's origin, wherever the caller moved that origin to (as when
// a parent's picture is composed with its children in place).
void ControlPrintChecks() {
    HWND top = Make("top", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, RGB(255, 255, 255));
    HWND button = CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 60, 24, top,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    Pump();
    const COLORREF fill = RGB(1, 2, 3);
    const LPARAM what = PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND;
    bool drawn[2] = {};
    const POINT origins[2] = {{0, 0}, {40, 50}};
    for (int i = 0; i < 2; ++i) {
        const POINT origin = origins[i];
        Dib dib(120, 100, fill);
        SetViewportOrgEx(dib.dc, origin.x, origin.y, nullptr);
        SendMessageW(button, WM_PRINT, (WPARAM)dib.dc, what);
        GdiFlush();
        const RECT at{origin.x, origin.y, origin.x + 60, origin.y + 24};
        drawn[i] = Changed(dib, at, fill) > 200;
    }
    Report("print.button_moved_origin", "drawn_at_0_0=%s drawn_at_40_50=%s", YesNo(drawn[0]), YesNo(drawn[1]));
    // A child's sunken client edge is non-client: WM_PRINT draws it with PRF_NONCLIENT.
    HWND edged = CreateWindowExW(WS_EX_CLIENTEDGE, Class(L"ConfPictures", Proc), L"edged", WS_CHILD | WS_VISIBLE, 10,
                                 50, 60, 40, top, nullptr, GetModuleHandleW(nullptr), nullptr);
    g_names[edged] = "edged";
    g_colours[edged] = RGB(255, 255, 255);
    g_answersPrintClient[edged] = true;
    Pump();
    {
        Dib dib(60, 40, fill);
        SendMessageW(edged, WM_PRINT, (WPARAM)dib.dc, what);
        GdiFlush();
        Report("print.client_edge", "outer=%06lx inner=%06lx client=%06lx", (unsigned long)dib.At(0, 0),
               (unsigned long)dib.At(1, 1), (unsigned long)dib.At(30, 20));
    }
    DestroyWindow(top);
}

// What a rectangle of the picture holds: whether a drawing covered it, and whether it holds the shadows of a scroll
// bar's raised buttons and thumb (a bar, rather than a fill).
std::string Drawn(const Dib& dib, RECT r, COLORREF fill) {
    const bool covered = Changed(dib, r, fill) > (r.right - r.left) * (r.bottom - r.top) / 2;
    bool shadows = false;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            shadows =
                shadows || dib.At(x, y) == GetSysColor(COLOR_3DDKSHADOW) || dib.At(x, y) == GetSysColor(COLOR_3DSHADOW);
    return Printf("%s%s", covered ? "drawn" : "blank", shadows ? "+shadows" : "");
}

// A window's own horizontal bar: whether the style keeps it once its range fits the page, and what WM_PRINT with
// PRF_NONCLIENT draws of it. A scroll bar control printed as a child is printed.
void ScrollBarPrintChecks() {
    HWND top = Make("top", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, RGB(255, 255, 255));
    HWND barred = Make("barred", WS_CHILD | WS_VISIBLE | WS_HSCROLL, 10, 10, 120, 80, top, RGB(255, 255, 255));
    const int barHeight = GetSystemMetrics(SM_CYHSCROLL);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 199, 50, 20, 0};
    SetScrollInfo(barred, SB_HORZ, &si, TRUE);
    Pump();
    auto hasBar = [&] { return (GetWindowLongPtrW(barred, GWL_STYLE) & WS_HSCROLL) != 0; };
    auto clientHeight = [&] {
        RECT c{};
        GetClientRect(barred, &c);
        return int(c.bottom);
    };
    Report("scrollbar.own.range_over_page", "style=%s client_height=%d bar_height=%d", YesNo(hasBar()), clientHeight(),
           barHeight);
    const COLORREF fill = RGB(1, 2, 3);
    {
        Dib dib(120, 80, fill);
        SendMessageW(barred, WM_PRINT, (WPARAM)dib.dc, PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
        GdiFlush();
        const RECT bar{barHeight + 4, 80 - barHeight, 120 - barHeight - 4, 80};
        Report("scrollbar.own.print_nonclient", "bar=%s", Drawn(dib, bar, fill).c_str());
    }
    // The range now fits the page: without SIF_DISABLENOSCROLL the bar goes, with it the bar stays.
    si = SCROLLINFO{sizeof si, SIF_RANGE | SIF_PAGE, 0, 49, 100, 0, 0};
    SetScrollInfo(barred, SB_HORZ, &si, TRUE);
    Pump();
    Report("scrollbar.own.range_fits_page", "style=%s client_height=%d", YesNo(hasBar()), clientHeight());
    si = SCROLLINFO{sizeof si, SIF_RANGE | SIF_PAGE, 0, 199, 50, 0, 0};
    SetScrollInfo(barred, SB_HORZ, &si, TRUE);
    Pump();
    Report("scrollbar.own.range_over_page_again", "style=%s client_height=%d", YesNo(hasBar()), clientHeight());
    si = SCROLLINFO{sizeof si, SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 49, 100, 0, 0};
    SetScrollInfo(barred, SB_HORZ, &si, TRUE);
    Pump();
    Report("scrollbar.own.range_fits_page_disablenoscroll", "style=%s client_height=%d", YesNo(hasBar()),
           clientHeight());

    // A scroll bar control, as a grid keeps under its cells.
    HWND control = CreateWindowExW(0, L"SCROLLBAR", L"", WS_CHILD | WS_VISIBLE | SBS_HORZ, 10, 120, 150, barHeight, top,
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
    si = SCROLLINFO{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 199, 50, 20, 0};
    SetScrollInfo(control, SB_CTL, &si, TRUE);
    Pump();
    const RECT whole{0, 0, 150, barHeight};
    {
        Dib dib(150, barHeight, fill);
        SendMessageW(control, WM_PRINT, (WPARAM)dib.dc, PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
        GdiFlush();
        Report("scrollbar.control.print", "%s", Drawn(dib, whole, fill).c_str());
    }
    {
        Dib dib(150, barHeight, fill);
        SendMessageW(control, WM_PRINTCLIENT, (WPARAM)dib.dc, PRF_CLIENT);
        GdiFlush();
        Report("scrollbar.control.printclient", "%s", Drawn(dib, whole, fill).c_str());
    }
    {
        Dib dib(150, barHeight, fill);
        BOOL ok = PrintWindow(control, dib.dc, 0);
        GdiFlush();
        Report("scrollbar.control.printwindow", "ok=%s %s", YesNo(ok), Drawn(dib, whole, fill).c_str());
    }
    // The control's range fits its page: SetScrollInfo leaves a control shown.
    si = SCROLLINFO{sizeof si, SIF_RANGE | SIF_PAGE, 0, 49, 100, 0, 0};
    SetScrollInfo(control, SB_CTL, &si, TRUE);
    Pump();
    Report("scrollbar.control.range_fits_page", "visible=%s", YesNo(IsWindowVisible(control)));
    DestroyWindow(top);
}

} // namespace

int main() {
    SiblingChecks();
    PrintWindowChecks();
    ControlPrintChecks();
    ScrollBarPrintChecks();
    return 0;
}
