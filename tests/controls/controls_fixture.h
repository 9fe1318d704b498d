// Common set-up of the control-library tests: a clean window system, GDI, theme, locale and host around each
// test, a few helpers to make windows and measure text, and the folder that keeps the pictures.
#pragma once

#include <owl/owl_test.h>
#include <owl/window.h>
#include <velmora_test.h>
#include <win32_test.h>

#include <gtest/gtest.h>

#include "base/locale_info.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

class ControlsTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        VelmoraTest::StartFramework();
        Reset();
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        Win32Test::ResetUser();
        Win32Test::ResetGdi();
        Win32Test::ResetLocale();
        LocaleInfo::Rebuild();
        OwlTest::RemoveTestApplication();
        OwlTest::ClearDialogResRequests();
        VelmoraTest::Reset();
    }

    // A visible top-level window (a stand-in for a dialog or a frame) for controls made in code.
    static HWND MakeTopWindow(int w, int h, int x = 100, int y = 100) {
        HWND window =
            ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
        return window;
    }
    static int TextWidth(HDC dc, const std::wstring& text) {
        SIZE size{};
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }
    static POINT ScreenOf(HWND window, int x, int y) {
        POINT p{x, y};
        ::ClientToScreen(window, &p);
        return p;
    }
};

// Where the pictures go: CONTROLS_PICTURES when someone asks to keep them, else a folder of this run under the
// test temporary directory.
inline std::filesystem::path PictureDir() {
    static const std::filesystem::path path = [] {
        const char* dir = std::getenv("CONTROLS_PICTURES");
        std::filesystem::path p = dir && *dir ? std::filesystem::path(dir)
                                              : std::filesystem::path(::testing::TempDir()) /
                                                    ("controls_pictures_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return path;
}

// A picture of several top-level windows as they lie on the screen, the later ones over the earlier ones, each
// within its window region; what no window covers is the background.
inline bool SaveScreenPng(const std::filesystem::path& path, const std::vector<HWND>& windows,
                          COLORREF background = RGB(58, 110, 165)) {
    RECT all{};
    for (HWND w : windows) {
        RECT r{};
        ::GetWindowRect(w, &r);
        ::UnionRect(&all, &all, &r);
    }
    const int width = all.right - all.left + 16, height = all.bottom - all.top + 16;
    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    HDC dc = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    HBRUSH fill = ::CreateSolidBrush(background);
    RECT whole{0, 0, width, height};
    ::FillRect(dc, &whole, fill);
    ::DeleteObject(fill);
    for (HWND w : windows) {
        RECT r{};
        ::GetWindowRect(w, &r);
        HRGN region = ::CreateRectRgn(0, 0, 0, 0);
        bool shaped = ::GetWindowRgn(w, region) != ERROR;
        for (int y = 0; y < r.bottom - r.top; ++y)
            for (int x = 0; x < r.right - r.left; ++x) {
                if (shaped && !::PtInRegion(region, x, y))
                    continue;
                COLORREF c = Win32Test::WindowPixel(w, x, y);
                if (c != CLR_INVALID)
                    ::SetPixel(dc, r.left - all.left + 8 + x, r.top - all.top + 8 + y, c);
            }
        ::DeleteObject(region);
    }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    bool ok = Win32Test::SaveBitmapPng(bitmap, path.string());
    ::DeleteObject(bitmap);
    return ok;
}

// A sheet that several window pictures are pasted onto, side by side, and saved as one PNG.
class PictureSheet {
public:
    PictureSheet(int width, int height, COLORREF background = RGB(255, 255, 255)) : Width(width), Height(height) {
        HDC screen = ::GetDC(nullptr);
        Bitmap = ::CreateCompatibleBitmap(screen, width, height);
        Dc = ::CreateCompatibleDC(screen);
        ::ReleaseDC(nullptr, screen);
        Old = ::SelectObject(Dc, Bitmap);
        HBRUSH fill = ::CreateSolidBrush(background);
        RECT all{0, 0, width, height};
        ::FillRect(Dc, &all, fill);
        ::DeleteObject(fill);
    }
    ~PictureSheet() {
        ::SelectObject(Dc, Old);
        ::DeleteDC(Dc);
        ::DeleteObject(Bitmap);
    }
    PictureSheet(const PictureSheet&) = delete;
    PictureSheet& operator=(const PictureSheet&) = delete;
    // The window as it is painted now, its top-left corner at (x, y) of the sheet.
    void Paste(HWND window, int x, int y) {
        RECT r{};
        ::GetWindowRect(window, &r);
        for (int wy = 0; wy < r.bottom - r.top && y + wy < Height; ++wy)
            for (int wx = 0; wx < r.right - r.left && x + wx < Width; ++wx) {
                COLORREF c = Win32Test::WindowPixel(window, wx, wy);
                if (c != CLR_INVALID)
                    ::SetPixel(Dc, x + wx, y + wy, c);
            }
    }
    void Label(int x, int y, const wchar_t* text) {
        ::SetBkMode(Dc, TRANSPARENT);
        ::TextOutW(Dc, x, y, text, static_cast<int>(std::wstring(text).size()));
    }
    // Saved at a whole-number scale, each pixel a square, so small controls can be looked at.
    bool Save(const std::filesystem::path& path, int scale = 1) {
        HDC screen = ::GetDC(nullptr);
        HBITMAP large = ::CreateCompatibleBitmap(screen, Width * scale, Height * scale);
        HDC to = ::CreateCompatibleDC(screen);
        ::ReleaseDC(nullptr, screen);
        HGDIOBJ old = ::SelectObject(to, large);
        ::SetStretchBltMode(to, COLORONCOLOR);
        ::StretchBlt(to, 0, 0, Width * scale, Height * scale, Dc, 0, 0, Width, Height, SRCCOPY);
        ::SelectObject(to, old);
        ::DeleteDC(to);
        bool ok = Win32Test::SaveBitmapPng(large, path.string());
        ::DeleteObject(large);
        return ok;
    }

private:
    int Width, Height;
    HBITMAP Bitmap;
    HDC Dc;
    HGDIOBJ Old;
};

// A window standing in for a view or a grid: it hears the commands (without a control) that reach it, however
// it is handled in code.
class CommandRecorder : public owl::TWindow {
public:
    using TWindow::TWindow;
    std::vector<UINT> Commands;
    LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override {
        if (!control)
            Commands.push_back(id);
        return TWindow::EvCommand(id, control, notifyCode);
    }
};
