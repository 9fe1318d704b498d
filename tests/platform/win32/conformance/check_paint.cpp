// Painting: the update region, what BeginPaint clips to, erasing, validation and the order windows paint in.
#include <map>

#include "conformance.h"

using namespace Conformance;

namespace {

MessageLog g_log;
std::map<HWND, std::string> g_names;
std::string g_paintInfo;
bool g_probe = false;

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    std::string name = g_names.count(hwnd) ? g_names[hwnd] : "?";
    switch (msg) {
    case WM_ERASEBKGND:
        g_log.Add(name + ":WM_ERASEBKGND");
        break;
    case WM_PAINT: {
        g_log.Add(name + ":WM_PAINT");
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (g_probe) {
            RECT clip;
            GetClipBox(dc, &clip);
            g_paintInfo =
                Printf("rcPaint=%s erase=%s clipbox=%s in_first=%s in_gap=%s in_second=%s",
                       RectText(ps.rcPaint).c_str(), YesNo(ps.fErase), RectText(clip).c_str(),
                       YesNo(PtVisible(dc, 15, 15)), YesNo(PtVisible(dc, 30, 30)), YesNo(PtVisible(dc, 55, 55)));
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND Make(const char* name, DWORD style, int x, int y, int w, int h, HWND parent) {
    HWND r = CreateWindowExW(0, Class(L"ConfPaint", Proc), L"paint", style, x, y, w, h, parent, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    g_names[r] = name;
    return r;
}

std::string UpdateRegion(HWND h) {
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    int kind = GetUpdateRgn(h, rgn, FALSE);
    RECT box;
    BOOL any = GetUpdateRect(h, &box, FALSE);
    std::string s = Printf("%d %s box=%s any=%s", kind, RegionText(rgn).c_str(), RectText(box).c_str(), YesNo(any));
    DeleteObject(rgn);
    return s;
}

std::string Drain() {
    g_log.Clear();
    Pump();
    return g_log.Joined();
}

void RegionChecks() {
    HWND w = Make("top", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr);
    Drain();
    RECT a{10, 10, 20, 20}, b{50, 50, 60, 60};
    InvalidateRect(w, &a, TRUE);
    InvalidateRect(w, &b, FALSE);
    Report("paint.update_region", "%s", UpdateRegion(w).c_str());
    g_probe = true;
    Drain();
    g_probe = false;
    Report("paint.beginpaint_clips_to_region", "%s", g_paintInfo.c_str());
    Report("paint.after_paint", "%s", UpdateRegion(w).c_str());

    // Validating a part leaves the rest; a region invalidates exactly itself.
    RECT all{0, 0, 100, 100}, part{0, 0, 100, 50};
    InvalidateRect(w, &all, FALSE);
    ValidateRect(w, &part);
    Report("paint.validate_part", "%s", UpdateRegion(w).c_str());
    ValidateRect(w, nullptr);
    HRGN tri = CreateRectRgn(5, 5, 8, 8);
    InvalidateRgn(w, tri, FALSE);
    DeleteObject(tri);
    Report("paint.invalidate_region", "%s", UpdateRegion(w).c_str());
    ValidateRgn(w, nullptr);
    Report("paint.validate_region_all", "%s", UpdateRegion(w).c_str());

    // Erasing: only when asked, from inside BeginPaint.
    InvalidateRect(w, nullptr, FALSE);
    Report("paint.no_erase", "%s", Drain().c_str());
    InvalidateRect(w, nullptr, TRUE);
    Report("paint.erase", "%s", Drain().c_str());
    // UpdateWindow paints at once; a window with nothing to paint hears nothing.
    InvalidateRect(w, nullptr, FALSE);
    g_log.Clear();
    UpdateWindow(w);
    std::string during = g_log.Joined();
    Report("paint.updatewindow", "%s then %s", during.c_str(), Drain().c_str());
    g_log.Clear();
    UpdateWindow(w);
    Report("paint.updatewindow_nothing", "%s", g_log.Joined().c_str());
    // RDW_INTERNALPAINT: a WM_PAINT with nothing to update.
    RedrawWindow(w, nullptr, nullptr, RDW_INTERNALPAINT);
    g_probe = true;
    Report("paint.internal", "%s", Drain().c_str());
    g_probe = false;
    // A hidden window does not paint.
    ShowWindow(w, SW_HIDE);
    Drain();
    InvalidateRect(w, nullptr, TRUE);
    Report("paint.hidden", "%s", Drain().c_str());
    DestroyWindow(w);
    Drain();
}

void OrderChecks() {
    HWND top = Make("top", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr);
    HWND child = Make("child", WS_CHILD | WS_VISIBLE, 10, 10, 30, 30, top);
    HWND other = Make("other", WS_CHILD | WS_VISIBLE, 50, 10, 30, 30, top);
    Report("paint.first_show", "%s", Drain().c_str());
    // Invalidating the parent reaches the children under it unless it clips them.
    InvalidateRect(top, nullptr, TRUE);
    Report("paint.parent_reaches_children", "%s", Drain().c_str());
    // Without RDW_ERASE nothing is erased (RedrawWindow's reference); Wine erases the children.
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    Report("paint.redraw_allchildren", "%s", Drain().c_str());
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    Report("paint.redraw_allchildren_erase", "%s", Drain().c_str());
    SetWindowLongW(top, GWL_STYLE, GetWindowLongW(top, GWL_STYLE) | WS_CLIPCHILDREN);
    InvalidateRect(top, nullptr, TRUE);
    Report("paint.clipchildren", "%s", Drain().c_str());
    // Children first invalidated, parents still paint first.
    InvalidateRect(other, nullptr, FALSE);
    InvalidateRect(top, nullptr, FALSE);
    Report("paint.parent_first", "%s", Drain().c_str());
    // Moving a child paints it at its new place, and the parent where it was.
    SetWindowLongW(top, GWL_STYLE, GetWindowLongW(top, GWL_STYLE) & ~WS_CLIPCHILDREN);
    SetWindowPos(child, nullptr, 12, 12, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Report("paint.move_child", "%s", Drain().c_str());
    DestroyWindow(top);
    Drain();
}

} // namespace

int main() {
    RegionChecks();
    OrderChecks();
    return 0;
}
