// Shared pieces of the window-manager tests: a window class that records the messages it gets, and a fixture
// that resets the window half between tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <windows.h>
#include <win32_test.h>

namespace UserTest {

struct Msg {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Messages the recorder keeps (the rest would drown the order under test).
inline bool Interesting(UINT m) {
    switch (m) {
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_GETFONT:
    case WM_GETDLGCODE:
    case WM_NCHITTEST:
    case WM_SETCURSOR:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORLISTBOX:
    case WM_NCPAINT:
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
    case WM_QUERYUISTATE:
        return false;
    }
    return true;
}

inline std::vector<Msg>& Log() {
    static std::vector<Msg> log;
    return log;
}

// Per-window reactions a test may install.
inline std::map<HWND, std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)>>& Handlers() {
    static std::map<HWND, std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)>> h;
    return h;
}

inline LRESULT RecorderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (Interesting(msg))
        Log().push_back({hwnd, msg, wParam, lParam});
    auto it = Handlers().find(hwnd);
    if (it != Handlers().end()) {
        LRESULT r = 0;
        auto handler = it->second;
        if (handler(msg, wParam, lParam, r))
            return r;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

inline void RegisterRecorder() {
    static bool done = false;
    if (done)
        return;
    done = true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = RecorderProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = L"Recorder";
    RegisterClassExW(&wc);
    wc.style = 0;
    wc.lpszClassName = L"RecorderNoDbl";
    RegisterClassExW(&wc);
}

// Only the messages of one kind set, in order.
inline std::vector<UINT> Messages(HWND hwnd = nullptr, std::vector<UINT> only = {}) {
    std::vector<UINT> out;
    for (auto& m : Log())
        if ((!hwnd || m.hwnd == hwnd) && (only.empty() || std::find(only.begin(), only.end(), m.msg) != only.end()))
            out.push_back(m.msg);
    return out;
}

class UserFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Win32Test::ResetUser();
        RegisterRecorder();
        Log().clear();
        Handlers().clear();
    }
    void TearDown() override {
        Win32Test::ResetUser();
        Handlers().clear();
        Log().clear();
    }
    HWND TopLevel(int x = 100, int y = 100, int w = 300, int h = 200, DWORD style = WS_POPUP | WS_VISIBLE,
                  const wchar_t* cls = L"Recorder") {
        return CreateWindowExW(0, cls, L"top", style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
    }
    HWND Child(HWND parent, int x, int y, int w, int h, int id = 0, DWORD style = WS_CHILD | WS_VISIBLE,
               const wchar_t* cls = L"Recorder", const wchar_t* text = L"") {
        return CreateWindowExW(0, cls, text, style, x, y, w, h, parent, (HMENU)(INT_PTR)id, nullptr, nullptr);
    }
};

} // namespace UserTest
