// System tables: colours, metrics, parameters, monitors and their work areas; AnimateWindow.
#include <algorithm>
#include <climits>

#include "gdi_objects.h"
#include "olectl.h"
#include "user_internal.h"

namespace Win32User {

namespace {

// The classic scheme.
const COLORREF kDefaultColors[31] = {RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128),
                                     RGB(212, 208, 200), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
                                     RGB(0, 0, 0),       RGB(255, 255, 255), RGB(212, 208, 200), RGB(212, 208, 200),
                                     RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255), RGB(212, 208, 200),
                                     RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
                                     RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),
                                     RGB(255, 255, 225), RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240),
                                     RGB(192, 192, 192), RGB(10, 36, 106),   RGB(212, 208, 200)};

struct SystemState {
    COLORREF colors[31];
    HBRUSH brushes[31]{};
    std::map<int, int> metrics;
    std::map<UINT, UINT> params;
    std::vector<Win32Test::MonitorSpec> monitors;
    bool animateFails = false;
    std::vector<Win32Test::AnimateCall> animateLog;
    SystemState() { Restore(); }
    void Restore() {
        std::copy(std::begin(kDefaultColors), std::end(kDefaultColors), colors);
        metrics.clear();
        params.clear();
        monitors = {{{0, 0, 1280, 1024}, {0, 0, 1280, 984}}};
        animateFails = false;
        animateLog.clear();
    }
};

SystemState& S() {
    static auto* s = new SystemState;
    return *s;
}

int DefaultMetric(int i) {
    const RECT& p = S().monitors.front().monitor;
    switch (i) {
    case SM_CXSCREEN:
        return p.right - p.left;
    case SM_CYSCREEN:
        return p.bottom - p.top;
    case SM_CXFULLSCREEN:
        return p.right - p.left;
    case SM_CYFULLSCREEN:
        return S().monitors.front().work.bottom - S().monitors.front().work.top - 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return 17;
    case SM_CYCAPTION:
    case SM_CYMENU:
        return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXMINTRACK:
    case SM_CXMIN:
        return 112;
    case SM_CYMINTRACK:
        return 27;
    case SM_CXMAXTRACK:
    case SM_CYMAXTRACK: {
        RECT v = S().monitors.front().monitor;
        for (auto& m : S().monitors)
            UnionRect(&v, &v, &m.monitor);
        return (i == SM_CXMAXTRACK ? v.right - v.left : v.bottom - v.top) + 2 * 4 + 2 * 2;
    }
    case SM_CYMIN:
        return 27;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 18;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_SWAPBUTTON:
        return 0;
    case SM_CMONITORS:
        return (int)S().monitors.size();
    }
    RECT v = S().monitors.front().monitor;
    for (auto& m : S().monitors)
        UnionRect(&v, &v, &m.monitor);
    switch (i) {
    case SM_XVIRTUALSCREEN:
        return v.left;
    case SM_YVIRTUALSCREEN:
        return v.top;
    case SM_CXVIRTUALSCREEN:
        return v.right - v.left;
    case SM_CYVIRTUALSCREEN:
        return v.bottom - v.top;
    }
    return 0;
}

UINT DefaultParam(UINT spi) {
    switch (spi) {
    case SPI_GETTOOLTIPANIMATION:
    case SPI_GETTOOLTIPFADE:
    case SPI_GETMENUANIMATION:
    case SPI_GETDROPSHADOW:
        return TRUE;
    case SPI_GETKEYBOARDCUES:
    case SPI_GETFLATMENU:
        return FALSE;
    case SPI_GETMOUSEHOVERWIDTH:
    case SPI_GETMOUSEHOVERHEIGHT:
        return 4;
    case SPI_GETMOUSEHOVERTIME:
        return 400;
    case SPI_GETWHEELSCROLLLINES:
        return 3;
    }
    return 0;
}

HMONITOR MonitorHandle(size_t i) { return (HMONITOR)(uintptr_t)(0x50000 + 4 * i); }

long Distance(const RECT& r, POINT p) {
    long dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
    long dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
    return dx * dx + dy * dy;
}

} // namespace

void ResetSystem() {
    S().Restore();
    // The brushes follow the restored colours.
    for (int i = 0; i < 31; ++i)
        if (S().brushes[i])
            if (auto b = Win32Gdi::Find<Win32Gdi::BrushObject>(S().brushes[i], OBJ_BRUSH))
                b->color = S().colors[i];
}

} // namespace Win32User

using namespace Win32User;

DWORD GetSysColor(int index) { return index >= 0 && index < 31 ? S().colors[index] : 0; }

HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index >= 31)
        return nullptr;
    HBRUSH& b = S().brushes[index];
    if (!b) {
        b = CreateSolidBrush(S().colors[index]);
        // System brushes belong to the system: deleting one does nothing.
        if (auto o = Win32Gdi::Find<Win32Gdi::BrushObject>(b, OBJ_BRUSH))
            o->stock = true;
    }
    return b;
}

int GetSystemMetrics(int index) {
    auto it = S().metrics.find(index);
    return it != S().metrics.end() ? it->second : DefaultMetric(index);
}

BOOL SystemParametersInfoW(UINT action, UINT, PVOID pv, UINT) {
    if (action == SPI_GETWORKAREA) {
        if (!pv)
            return FALSE;
        *(RECT*)pv = S().monitors.front().work;
        return TRUE;
    }
    UINT v = S().params.count(action) ? S().params[action] : DefaultParam(action);
    switch (action) {
    case SPI_GETTOOLTIPANIMATION:
    case SPI_GETTOOLTIPFADE:
    case SPI_GETMENUANIMATION:
    case SPI_GETDROPSHADOW:
    case SPI_GETKEYBOARDCUES:
    case SPI_GETFLATMENU:
        if (!pv)
            return FALSE;
        *(BOOL*)pv = v ? TRUE : FALSE;
        return TRUE;
    case SPI_GETMOUSEHOVERWIDTH:
    case SPI_GETMOUSEHOVERHEIGHT:
    case SPI_GETMOUSEHOVERTIME:
    case SPI_GETWHEELSCROLLLINES:
        if (!pv)
            return FALSE;
        *(UINT*)pv = v;
        return TRUE;
    }
    return FALSE;
}

HMONITOR MonitorFromPoint(POINT pt, DWORD flags) {
    auto& m = S().monitors;
    for (size_t i = 0; i < m.size(); ++i)
        if (PtInRect(&m[i].monitor, pt))
            return MonitorHandle(i);
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return MonitorHandle(0);
    if (flags == MONITOR_DEFAULTTONEAREST) {
        size_t best = 0;
        for (size_t i = 1; i < m.size(); ++i)
            if (Distance(m[i].monitor, pt) < Distance(m[best].monitor, pt))
                best = i;
        return MonitorHandle(best);
    }
    return nullptr;
}

HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags) {
    if (!rect)
        return nullptr;
    auto& m = S().monitors;
    long bestArea = 0;
    size_t best = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        RECT r;
        if (IntersectRect(&r, &m[i].monitor, rect)) {
            long a = (long)(r.right - r.left) * (r.bottom - r.top);
            if (a > bestArea) {
                bestArea = a;
                best = i;
            }
        }
    }
    if (bestArea > 0)
        return MonitorHandle(best);
    POINT c{(rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2};
    return MonitorFromPoint(c, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    RECT r;
    if (!GetWindowRect(hwnd, &r))
        return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorHandle(0);
    if (IsRectEmpty(&r)) {
        POINT p{r.left, r.top};
        return MonitorFromPoint(p, flags);
    }
    return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
    size_t i = ((uintptr_t)monitor - 0x50000) / 4;
    if (!info || (uintptr_t)monitor < 0x50000 || i >= S().monitors.size())
        return FALSE;
    info->rcMonitor = S().monitors[i].monitor;
    info->rcWork = S().monitors[i].work;
    info->dwFlags = i == 0 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

BOOL MessageBeep(UINT) { return TRUE; }

BOOL AnimateWindow(HWND hwnd, DWORD time, DWORD flags) {
    S().animateLog.push_back({hwnd, time, flags});
    if (S().animateFails || !IsWindow(hwnd))
        return FALSE;
    bool visible = IsWindowVisible(hwnd) != FALSE;
    if ((flags & AW_HIDE) ? !visible : visible)
        return FALSE; // already in the asked state, as on Windows
    // The animation takes no time here: the window is simply shown or hidden.
    ShowWindow(hwnd, (flags & AW_HIDE) ? SW_HIDE : (flags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
    return TRUE;
}

HRESULT OleTranslateColor(OLE_COLOR color, HPALETTE, COLORREF* result) {
    COLORREF c;
    switch (color >> 24) {
    case 0x80: {
        int index = (int)(color & 0xFFFF);
        if (index >= 31 || (color & 0x00FF0000))
            return E_INVALIDARG;
        c = GetSysColor(index);
        break;
    }
    case 0x00:
    case 0x01:
        c = color;
        break;
    case 0x02:
        c = color & 0x00FFFFFF;
        break;
    default:
        return E_INVALIDARG;
    }
    if (result)
        *result = c;
    return S_OK;
}

namespace Win32Test {

void SetMonitors(const std::vector<MonitorSpec>& monitors) {
    if (!monitors.empty())
        S().monitors = monitors;
}

void SetSysColorValue(int index, COLORREF color) {
    if (index < 0 || index >= 31)
        return;
    S().colors[index] = color;
    if (S().brushes[index])
        if (auto b = Win32Gdi::Find<Win32Gdi::BrushObject>(S().brushes[index], OBJ_BRUSH))
            b->color = color;
}

void SetSystemMetric(int index, int value) { S().metrics[index] = value; }
void SetSystemParameter(UINT spi, UINT value) { S().params[spi] = value; }
void SetAnimateWindowFails(bool fail) { S().animateFails = fail; }
const std::vector<AnimateCall>& AnimateLog() { return S().animateLog; }

} // namespace Win32Test
