// The conformance checks' harness. Every check program uses only the public Win32 API, so that the same source
// builds against the stand-in and, with a Windows cross compiler, against real Windows headers; each check prints
// one line, "name = observed", and a driver compares the two runs line by line.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace Conformance {

inline std::string Format(const char* fmt, va_list args) {
    char buf[2048];
    std::vsnprintf(buf, sizeof buf, fmt, args);
    return buf;
}

#define CONFORMANCE_PRINTF __attribute__((format(printf, 1, 2)))
#define CONFORMANCE_REPORT __attribute__((format(printf, 2, 3)))

inline std::string Printf(const char* fmt, ...) CONFORMANCE_PRINTF;
inline std::string Printf(const char* fmt, ...) {
    va_list a;
    va_start(a, fmt);
    std::string s = Format(fmt, a);
    va_end(a);
    return s;
}

// One check's result. Names are "area.check"; the value is what was observed, never a verdict.
inline void Report(const char* name, const char* fmt, ...) CONFORMANCE_REPORT;
inline void Report(const char* name, const char* fmt, ...) {
    va_list a;
    va_start(a, fmt);
    std::string s = Format(fmt, a);
    va_end(a);
    std::printf("%s = %s\n", name, s.c_str());
    std::fflush(stdout);
}

inline const char* YesNo(bool b) { return b ? "yes" : "no"; }

// The names of the messages the checks follow; others print in hex.
inline std::string MessageName(UINT m) {
    struct Name {
        UINT id;
        const char* name;
    };
    static const Name names[] = {
        {WM_CREATE, "WM_CREATE"},
        {WM_DESTROY, "WM_DESTROY"},
        {WM_MOVE, "WM_MOVE"},
        {WM_SIZE, "WM_SIZE"},
        {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_ENABLE, "WM_ENABLE"},
        {WM_PAINT, "WM_PAINT"},
        {WM_CLOSE, "WM_CLOSE"},
        {WM_QUIT, "WM_QUIT"},
        {WM_ERASEBKGND, "WM_ERASEBKGND"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
        {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
        {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
        {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
        {WM_NCCREATE, "WM_NCCREATE"},
        {WM_NCDESTROY, "WM_NCDESTROY"},
        {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
        {WM_NCACTIVATE, "WM_NCACTIVATE"},
        {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"},
        {WM_INITDIALOG, "WM_INITDIALOG"},
        {WM_COMMAND, "WM_COMMAND"},
        {WM_TIMER, "WM_TIMER"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
        {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
        {WM_NEXTDLGCTL, "WM_NEXTDLGCTL"},
        {WM_APP, "WM_APP"},
        {WM_USER, "WM_USER"},
    };
    for (const Name& n : names)
        if (n.id == m)
            return n.name;
    return Printf("0x%04x", m);
}

// A log of the messages a check follows, joined with spaces.
struct MessageLog {
    std::vector<std::string> items;
    bool on = true;
    void Add(const std::string& s) {
        if (on)
            items.push_back(s);
    }
    void Clear() { items.clear(); }
    std::string Joined() const {
        std::string s;
        for (const std::string& i : items)
            s += (s.empty() ? "" : " ") + i;
        return s.empty() ? "(none)" : s;
    }
};

// Delivers what is queued (posted messages, paints, due timers) until nothing is left; returns the count.
inline int Pump(HWND dialog = nullptr) {
    MSG m;
    int n = 0;
    while (n < 10000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        ++n;
        if (m.message == WM_QUIT) {
            PostQuitMessage((int)m.wParam);
            break;
        }
        if (dialog && IsDialogMessageW(dialog, &m))
            continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return n;
}

// Registers a window class of the program's module once; later calls answer the same name.
inline LPCWSTR Class(LPCWSTR name, WNDPROC proc, UINT style = 0) {
    WNDCLASSW wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = name;
    RegisterClassW(&wc);
    return name;
}

// The key state GetKeyState answers, without any input.
inline void SetKey(int vk, bool down) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[vk] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

// A key press as the focus window would receive it: posted WM_KEYDOWN and WM_KEYUP (with the key's scan code),
// delivered through `dialog`'s IsDialogMessage when one is given.
inline void PressKey(HWND target, int vk, HWND dialog = nullptr) {
    LPARAM lp = 1 | ((LPARAM)MapVirtualKeyW(vk, 0) << 16);
    PostMessageW(target, WM_KEYDOWN, vk, lp);
    PostMessageW(target, WM_KEYUP, vk, lp | (1u << 30) | (1u << 31));
    Pump(dialog);
}

// The header of a 32-bit top-down DIB of w x h.
inline BITMAPINFO TopDown32(int w, int h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

// The bytes of a 32-bit top-down DIB section, for reading pixels back.
struct Dib {
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
    DWORD* bits = nullptr;
    int width = 0, height = 0;
    Dib(int w, int h, COLORREF fill = RGB(255, 255, 255)) : width(w), height(h) {
        BITMAPINFO bi = TopDown32(w, h);
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = (DWORD*)p;
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        Fill(fill);
    }
    ~Dib() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    void Fill(COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        RECT r{0, 0, width, height};
        FillRect(dc, &r, b);
        DeleteObject(b);
        GdiFlush();
    }
    COLORREF At(int x, int y) const {
        DWORD v = bits[(size_t)y * width + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    // The pixels that differ from `background`, listed "x,y" in row order.
    std::string Marked(COLORREF background = RGB(255, 255, 255)) const {
        GdiFlush();
        std::string s;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y) != background)
                    s += Printf("%s%d,%d", s.empty() ? "" : " ", x, y);
        return s.empty() ? "(none)" : s;
    }
    // One row as characters: '#' for `ink`, '.' for the background, '?' for anything else.
    std::string Row(int y, int from, int to, COLORREF ink = RGB(0, 0, 0),
                    COLORREF background = RGB(255, 255, 255)) const {
        GdiFlush();
        std::string s;
        for (int x = from; x < to; ++x) {
            COLORREF c = At(x, y);
            s += c == ink ? '#' : c == background ? '.' : '?';
        }
        return s;
    }
};

inline std::string RectText(const RECT& r) {
    return Printf("(%d,%d)-(%d,%d)", (int)r.left, (int)r.top, (int)r.right, (int)r.bottom);
}

inline std::string ColorText(COLORREF c) {
    if (c == CLR_INVALID)
        return "invalid";
    return Printf("%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
}

// The rectangles of a region, in its own order.
inline std::string RegionText(HRGN rgn) {
    DWORD size = GetRegionData(rgn, 0, nullptr);
    if (!size)
        return "error";
    std::vector<BYTE> buf(size);
    auto* data = (RGNDATA*)buf.data();
    if (!GetRegionData(rgn, size, data))
        return "error";
    const RECT* r = (const RECT*)data->Buffer;
    std::string s;
    for (DWORD i = 0; i < data->rdh.nCount; ++i)
        s += (i ? " " : "") + RectText(r[i]);
    return s.empty() ? "(empty)" : s;
}

} // namespace Conformance
