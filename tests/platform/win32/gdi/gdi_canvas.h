// A memory DC over a white bitmap, with pixel queries, for the GDI tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>
#include <win32_test.h>

#include <string>
#include <vector>

// Where the tests leave their pictures and documents: a folder of this run under the temporary directory, so
// that a run from any working directory (a source tree included) leaves nothing behind there.
inline std::string OutputPath(const std::string& name) {
    static const std::string dir = [] {
        std::string d = ::testing::TempDir() + "win32_gdi_tests_" + std::to_string(getpid()) + "/";
        mkdir(d.c_str(), 0755);
        return d;
    }();
    return dir + name;
}

// The header of a 32-bit DIB of width x height; a negative height is top-down.
inline BITMAPINFO Dib32Info(int width, int height) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    return bi;
}

struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    int width, height;

    explicit Canvas(int w = 64, int h = 64, COLORREF background = RGB(255, 255, 255)) : width(w), height(h) {
        // A bitmap compatible with the screen: one made for the new memory DC would be monochrome.
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        oldBitmap = SelectObject(dc, bitmap);
        Clear(background);
    }
    ~Canvas() {
        SelectObject(dc, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void Clear(COLORREF c) {
        RECT r{0, 0, width, height};
        HBRUSH b = CreateSolidBrush(c);
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    // The bitmap's pixels as COLORREFs, row-major, whatever the DC's origin and clip.
    std::vector<COLORREF> Pixels() const {
        BITMAPINFO bi = Dib32Info(width, -height);
        std::vector<DWORD> raw((size_t)width * height);
        GetDIBits(dc, bitmap, 0, height, raw.data(), &bi, DIB_RGB_COLORS);
        std::vector<COLORREF> out;
        for (DWORD v : raw)
            out.push_back(RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
        return out;
    }
    COLORREF At(int x, int y) const { return Pixels()[(size_t)y * width + x]; }

    // Pixels of exactly colour c, in row-major order.
    std::vector<POINT> PixelsOf(COLORREF c) const {
        std::vector<POINT> v;
        auto px = Pixels();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (px[(size_t)y * width + x] == c)
                    v.push_back({x, y});
        return v;
    }
    // Bounding box (half-open) of the pixels that differ from `background`; empty when none.
    RECT InkBox(COLORREF background = RGB(255, 255, 255)) const {
        RECT r{width, height, 0, 0};
        auto px = Pixels();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (px[(size_t)y * width + x] != background) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        if (r.right == 0)
            return RECT{0, 0, 0, 0};
        return r;
    }
    bool Save(const std::string& name) const { return Win32Test::SaveDCPng(dc, name); }
};

inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
