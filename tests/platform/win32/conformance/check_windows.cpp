// Windows: the messages of creation, sizing, showing and destruction, in their order, and the window tree.
#include <map>
#include <set>

#include "conformance.h"

using namespace Conformance;

namespace {

MessageLog g_log;
std::map<HWND, std::string> g_names;
std::string g_nextName = "w";
std::set<UINT> g_follow;
MINMAXINFO g_limits{};
bool g_limit = false;

std::string NameOf(HWND h) {
    auto it = g_names.find(h);
    if (it != g_names.end())
        return it->second;
    g_names[h] = g_nextName;
    return g_nextName;
}

std::string Detail(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_ACTIVATE:
        return Printf("(%d)", (int)LOWORD(wp));
    case WM_SHOWWINDOW:
    case WM_NCACTIVATE:
        return Printf("(%d)", (int)wp);
    case WM_SIZE:
        return Printf("(%dx%d)", (int)LOWORD(lp), (int)HIWORD(lp));
    case WM_PARENTNOTIFY:
        return "(" + MessageName(LOWORD(wp)) + ")";
    }
    return "";
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    std::string name = NameOf(hwnd);
    if (g_follow.count(msg))
        g_log.Add(name + ":" + MessageName(msg) + Detail(msg, wp, lp));
    if (msg == WM_DESTROY && name == "child") {
        // In WM_DESTROY the window and its parent are still whole.
        HWND parent = GetParent(hwnd);
        g_log.Add(Printf("child:alive=%s,parent=%s", YesNo(IsWindow(hwnd)), YesNo(parent && IsWindow(parent))));
    }
    if (msg == WM_GETMINMAXINFO && g_limit) {
        auto* mmi = (MINMAXINFO*)lp;
        mmi->ptMinTrackSize = g_limits.ptMinTrackSize;
        mmi->ptMaxTrackSize = g_limits.ptMaxTrackSize;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND Make(const char* name, DWORD ex, DWORD style, int x, int y, int w, int h, HWND parent, int id = 0) {
    g_nextName = name;
    HWND r = CreateWindowExW(ex, Class(L"ConfWindow", Proc), L"window", style, x, y, w, h, parent, (HMENU)(INT_PTR)id,
                             GetModuleHandleW(nullptr), nullptr);
    g_nextName = "?";
    return r;
}

void Follow(std::initializer_list<UINT> msgs) {
    g_follow = msgs;
    g_log.Clear();
}

std::string SizeOf(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return Printf("%dx%d", (int)(r.right - r.left), (int)(r.bottom - r.top));
}

void CreationChecks() {
    Follow({WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW});
    HWND top = Make("top", 0, WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr);
    Report("create.overlapped", "%s", g_log.Joined().c_str());

    Follow({WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_PARENTNOTIFY});
    HWND child = Make("child", 0, WS_CHILD, 5, 5, 50, 20, top, 7);
    Report("create.child", "%s", g_log.Joined().c_str());

    Follow({WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
            WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS});
    HWND visible = Make("visible", 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr);
    Report("create.overlapped_visible", "%s", g_log.Joined().c_str());
    Follow({WM_SIZE, WM_MOVE});
    HWND plain = Make("plain", 0, WS_POPUP, 0, 0, 50, 50, nullptr);
    Report("create.popup_size_move", "%s", g_log.Joined().c_str());
    ShowWindow(plain, SW_SHOWNOACTIVATE);
    Report("create.popup_size_move_at_show", "%s", g_log.Joined().c_str());
    DestroyWindow(plain);
    DestroyWindow(visible);
    Pump();

    Follow({WM_GETMINMAXINFO, WM_NCCREATE});
    HWND popup = Make("popup", 0, WS_POPUP, 0, 0, 50, 50, nullptr);
    HWND overlapped = Make("overlapped", 0, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0, 0, 50, 50, nullptr);
    HWND thick = Make("thick", 0, WS_POPUP | WS_THICKFRAME, 0, 0, 50, 50, nullptr);
    HWND caption = Make("caption", 0, WS_POPUP | WS_CAPTION, 0, 0, 50, 50, nullptr);
    HWND childThick = Make("childthick", 0, WS_CHILD | WS_THICKFRAME, 0, 0, 50, 50, top);
    Report("create.minmax_by_style", "%s", g_log.Joined().c_str());

    // The size asked for is held to the window's own limits at creation.
    g_limit = true;
    g_limits.ptMinTrackSize = {120, 90};
    g_limits.ptMaxTrackSize = {250, 150};
    HWND limited = Make("limited", 0, WS_OVERLAPPEDWINDOW, 0, 0, 400, 400, nullptr);
    HWND small = Make("small", 0, WS_OVERLAPPEDWINDOW, 0, 0, 40, 40, nullptr);
    Report("create.limits_applied", "big=%s small=%s", SizeOf(limited).c_str(), SizeOf(small).c_str());

    // Sizing asks for the limits again (in WM_WINDOWPOSCHANGING's default handling) and holds to them.
    Follow({WM_GETMINMAXINFO, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE});
    SetWindowPos(limited, nullptr, 0, 0, 500, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Report("size.limits.messages", "%s", g_log.Joined().c_str());
    Report("size.limits.applied", "%s", SizeOf(limited).c_str());
    Follow({WM_GETMINMAXINFO});
    SetWindowPos(limited, nullptr, 30, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Report("size.limits.move_only", "%s", g_log.Joined().c_str());
    Follow({WM_GETMINMAXINFO});
    SetWindowPos(popup, nullptr, 0, 0, 80, 80, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Report("size.limits.plain_popup", "%s", g_log.Joined().c_str());
    g_limit = false;

    // A client area asked of AdjustWindowRectEx is what the window gets.
    RECT want{0, 0, 200, 100};
    AdjustWindowRectEx(&want, WS_OVERLAPPEDWINDOW, FALSE, 0);
    HWND adjusted =
        Make("adjusted", 0, WS_OVERLAPPEDWINDOW, 0, 0, want.right - want.left, want.bottom - want.top, nullptr);
    RECT client;
    GetClientRect(adjusted, &client);
    Report("create.adjust_window_rect", "%dx%d", (int)client.right, (int)client.bottom);

    // Children: the first created is on top of the z-order, and GetWindow walks down from it.
    HWND second = Make("second", 0, WS_CHILD, 0, 0, 10, 10, top, 8);
    Report("tree.child_order", "first=%s next=%s last=%s", NameOf(GetWindow(top, GW_CHILD)).c_str(),
           NameOf(GetWindow(child, GW_HWNDNEXT)).c_str(),
           NameOf(GetWindow(top, GW_CHILD) ? GetWindow(GetWindow(top, GW_CHILD), GW_HWNDLAST) : nullptr).c_str());
    Report("tree.ids", "%d %d %s", GetDlgCtrlID(child), GetDlgCtrlID(second),
           GetDlgItem(top, 8) == second ? "found" : "lost");
    HWND owned = Make("owned", 0, WS_POPUP, 0, 0, 10, 10, top);
    Report("tree.owner", "owner=%s parent=%s ancestor=%s", NameOf(GetWindow(owned, GW_OWNER)).c_str(),
           NameOf(GetParent(owned)).c_str(), GetAncestor(owned, GA_PARENT) == GetDesktopWindow() ? "desktop" : "other");
    Report("tree.ischild", "%s %s", YesNo(IsChild(top, child)), YesNo(IsChild(top, owned)));

    // Nothing to change: what SetWindowPos still says.
    Follow({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE});
    SetWindowPos(popup, nullptr, 0, 0, 80, 80, SWP_NOZORDER | SWP_NOACTIVATE);
    Report("size.no_change", "%s", g_log.Joined().c_str());

    for (HWND h : {popup, overlapped, thick, caption, limited, small, adjusted, owned, childThick, second})
        DestroyWindow(h);
    DestroyWindow(top);
    Pump();
}

void DestructionChecks() {
    HWND top = Make("top", 0, WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr);
    Make("child", 0, WS_CHILD, 5, 5, 50, 20, top, 7);
    HWND inner = Make("inner", 0, WS_CHILD, 0, 0, 10, 10, GetDlgItem(top, 7), 9);
    Make("owned", 0, WS_POPUP, 0, 0, 10, 10, top);
    (void)inner;
    Follow({WM_DESTROY, WM_NCDESTROY, WM_PARENTNOTIFY});
    DestroyWindow(top);
    Report("destroy.order", "%s", g_log.Joined().c_str());

    // A child alone: its parent hears first.
    top = Make("top", 0, WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr);
    HWND child = Make("child", 0, WS_CHILD, 5, 5, 50, 20, top, 7);
    Follow({WM_DESTROY, WM_NCDESTROY, WM_PARENTNOTIFY});
    DestroyWindow(child);
    Report("destroy.child_alone", "%s", g_log.Joined().c_str());
    Report("destroy.handle_gone", "%s", YesNo(!IsWindow(child)));
    DestroyWindow(top);

    // An owner that is hidden, with a visible owned window: the owned one still goes first.
    top = Make("top", 0, WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr);
    HWND owned = Make("owned", 0, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, top);
    Follow({WM_DESTROY, WM_NCDESTROY});
    DestroyWindow(top);
    Report("destroy.owned_visible", "%s owned=%s", g_log.Joined().c_str(), YesNo(IsWindow(owned)));
    Pump();
}

void ShowChecks() {
    HWND top = Make("top", 0, WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr);
    Pump();
    Follow({WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_SIZE,
            WM_MOVE});
    ShowWindow(top, SW_SHOW);
    Report("show.top_level", "%s", g_log.Joined().c_str());
    Report("show.active", "active=%s focus=%s", NameOf(GetActiveWindow()).c_str(), NameOf(GetFocus()).c_str());
    Pump();

    HWND child = Make("child", 0, WS_CHILD, 5, 5, 50, 20, top, 7);
    Follow({WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SETFOCUS, WM_ACTIVATE});
    ShowWindow(child, SW_SHOW);
    Report("show.child", "%s", g_log.Joined().c_str());
    Follow({WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE});
    ShowWindow(child, SW_SHOW);
    Report("show.child_again", "%s", g_log.Joined().c_str());

    // Hiding the focus child leaves the focus where it was, on a hidden window? Windows moves it to the parent.
    SetFocus(child);
    Follow({WM_SETFOCUS, WM_KILLFOCUS});
    ShowWindow(child, SW_HIDE);
    Report("show.hide_focus_child", "%s focus=%s", g_log.Joined().c_str(), NameOf(GetFocus()).c_str());

    // A second top-level window shown takes the activation.
    HWND other = Make("other", 0, WS_OVERLAPPEDWINDOW, 50, 50, 200, 100, nullptr);
    Follow({WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS});
    ShowWindow(other, SW_SHOW);
    Report("show.second_top_level", "%s", g_log.Joined().c_str());
    Follow({WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS});
    ShowWindow(other, SW_SHOWNOACTIVATE);
    Report("show.shown_again", "%s", g_log.Joined().c_str());
    // BringWindowToTop activates a top-level window; SWP_NOACTIVATE does not.
    ShowWindow(other, SW_SHOWNOACTIVATE);
    SetActiveWindow(top);
    Follow({WM_NCACTIVATE, WM_ACTIVATE, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED});
    SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Report("zorder.noactivate", "%s active=%s", g_log.Joined().c_str(), NameOf(GetActiveWindow()).c_str());
    Follow({WM_NCACTIVATE, WM_ACTIVATE, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED});
    BringWindowToTop(other);
    Report("zorder.bring_to_top", "%s active=%s", g_log.Joined().c_str(), NameOf(GetActiveWindow()).c_str());
    // Hiding the active window hands the activation on.
    ShowWindow(other, SW_HIDE);
    Report("show.hide_active", "active=%s", NameOf(GetActiveWindow()).c_str());
    DestroyWindow(other);
    DestroyWindow(top);
    Pump();
}

} // namespace

int main() {
    g_names[nullptr] = "null";
    CreationChecks();
    DestructionChecks();
    ShowChecks();
    return 0;
}
