// Bitmaps, DIB sections and the blits: copies, stretching, colour-keyed and alpha-blended transfers.
#include <gtest/gtest.h>

#include <cstring>

#include "gdi_canvas.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
               kMagenta = RGB(255, 0, 255);

void Fill(HDC dc, RECT r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

TEST(GdiBitmap, BitBltCopiesBothWaysAndStretchBltScales) {
    Canvas src(8, 8), dst(40, 40);
    Fill(src.dc, {0, 0, 4, 8}, kRed);
    Fill(src.dc, {4, 0, 8, 8}, kBlue);
    EXPECT_TRUE(BitBlt(dst.dc, 10, 10, 8, 8, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.At(10, 10), kRed);
    EXPECT_EQ(dst.At(14, 17), kBlue);
    EXPECT_EQ(dst.InkBox(), (RECT{10, 10, 18, 18}));
    // Back from the destination into the source, with a source offset.
    src.Clear(kWhite);
    BitBlt(src.dc, 0, 0, 4, 4, dst.dc, 12, 12, SRCCOPY);
    EXPECT_EQ(src.At(0, 0), kRed);
    EXPECT_EQ(src.At(2, 0), kBlue);
    EXPECT_EQ(src.At(4, 4), kWhite);
    // StretchBlt doubles; COLORONCOLOR keeps hard edges.
    dst.Clear(kWhite);
    Fill(src.dc, {0, 0, 8, 8}, kWhite);
    Fill(src.dc, {0, 0, 4, 4}, kGreen);
    StretchBlt(dst.dc, 0, 0, 16, 16, src.dc, 0, 0, 8, 8, SRCCOPY);
    EXPECT_EQ(dst.InkBox(), (RECT{0, 0, 8, 8}));
    EXPECT_EQ(dst.At(7, 7), kGreen);
    // Raster operations other than a copy.
    dst.Clear(RGB(0x0F, 0xF0, 0x33));
    Fill(src.dc, {0, 0, 8, 8}, RGB(0xFF, 0x0F, 0x11));
    BitBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, SRCAND);
    EXPECT_EQ(dst.At(0, 0), RGB(0x0F, 0x00, 0x11));
    BitBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, SRCINVERT);
    EXPECT_EQ(dst.At(1, 1), RGB(0xF0, 0x0F, 0x00));
}

TEST(GdiBitmap, TransparentBltSkipsTheKeyColourAndStretches) {
    Canvas src(4, 4), dst(20, 20);
    Fill(src.dc, {0, 0, 4, 4}, kMagenta);
    Fill(src.dc, {1, 1, 3, 3}, kBlue);
    dst.Clear(kGreen);
    EXPECT_TRUE(TransparentBlt(dst.dc, 0, 0, 8, 8, src.dc, 0, 0, 4, 4, kMagenta));
    EXPECT_EQ(dst.PixelsOf(kMagenta).size(), 0u);
    EXPECT_EQ(dst.At(0, 0), kGreen);
    EXPECT_EQ(dst.At(2, 2), kBlue);
    EXPECT_EQ(dst.At(5, 5), kBlue);
    EXPECT_EQ(dst.At(6, 6), kGreen);
    EXPECT_EQ(dst.PixelsOf(kBlue).size(), 16u);
    // Told to fail, it draws nothing, so callers take their BitBlt fallback.
    Win32Test::SetTransparentBltFails(true);
    dst.Clear(kGreen);
    EXPECT_FALSE(TransparentBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 4, 4, kMagenta));
    EXPECT_EQ(dst.PixelsOf(kGreen).size(), 400u);
    Win32Test::SetTransparentBltFails(false);
}

TEST(GdiBitmap, AlphaBlendConstantAndPerPixelAlpha) {
    // A top-down DIB section with premultiplied pixels written directly.
    BITMAPINFO bi = Dib32Info(2, -1);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(dib && bits);
    auto* px = (uint32_t*)bits;
    px[0] = 0xFF0000FF; // opaque blue
    px[1] = 0x80800000; // half-transparent red, premultiplied
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, dib);
    Canvas dst(4, 4);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 127, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 2, 1, mem, 0, 0, 2, 1, bf));
    // dst = src * 127/255 + dst * (1 - a * 127 / 255^2), per channel
    auto expect = [](int s, int d, int a) {
        return (s * 127 + 127) / 255 + (d * (255 - (a * 127 + 127) / 255) + 127) / 255;
    };
    COLORREF p0 = dst.At(0, 0), p1 = dst.At(1, 0);
    EXPECT_EQ(GetRValue(p0), expect(0, 255, 255));
    EXPECT_EQ(GetBValue(p0), expect(255, 255, 255));
    EXPECT_EQ(GetRValue(p1), expect(0x80, 255, 0x80));
    EXPECT_EQ(GetGValue(p1), expect(0, 255, 0x80));
    EXPECT_NEAR(GetGValue(p1), 191, 1) << "a 50% blend of half-transparent red over white";
    // With blending switched off the capability says so and the call fails.
    Win32Test::SetAlphaBlendAvailable(false);
    EXPECT_EQ(GetDeviceCaps(dst.dc, SHADEBLENDCAPS), SB_NONE);
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 2, 1, mem, 0, 0, 2, 1, bf));
    Win32Test::SetAlphaBlendAvailable(true);
    EXPECT_TRUE(GetDeviceCaps(dst.dc, SHADEBLENDCAPS) & SB_PIXEL_ALPHA);
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 2, 1, mem, 1, 0, 2, 1, bf)) << "source outside its bitmap";
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(dib);
}

TEST(GdiBitmap, BottomUpDibSectionSharesItsMemoryWithGdi) {
    BITMAPINFO bi = Dib32Info(3, 2); // bottom-up: the first row in memory is the bottom one
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(bits);
    auto* px = (uint32_t*)bits;
    EXPECT_EQ(px[0], 0u) << "zero-filled";
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, dib);
    px[0] = 0x00FF0000; // bottom-left red
    EXPECT_EQ(GetPixel(mem, 0, 1), kRed);
    SetPixel(mem, 2, 0, kBlue); // top-right
    EXPECT_EQ(px[3 + 2] & 0xFFFFFF, 0x0000FFu);
    DIBSECTION ds{};
    EXPECT_EQ(GetObjectW(dib, sizeof ds, &ds), (int)sizeof ds);
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_EQ(ds.dsBmih.biHeight, 2);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(dib);
}

TEST(GdiBitmap, DrawingOnADibSectionClearsTheFourthByteOfWhatItDraws) {
    for (int height : {8, -8}) { // bottom-up and top-down
        SCOPED_TRACE(height);
        BITMAPINFO bi = Dib32Info(8, height);
        void* bits = nullptr;
        HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_TRUE(bits);
        auto* px = (uint32_t*)bits;
        auto at = [&](int x, int y) -> uint32_t& { return px[(height > 0 ? 7 - y : y) * 8 + x]; };
        for (int i = 0; i < 64; ++i)
            px[i] = 0x7F000000; // the caller's own fourth bytes
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ oldBitmap = SelectObject(mem, dib);
        // A filled polygon (brush, no pen), a line and a pixel: what they draw reads back as the plain colour.
        HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
        HGDIOBJ oldBrush = SelectObject(mem, yellow), oldPen = SelectObject(mem, GetStockObject(NULL_PEN));
        POINT area[] = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
        Polygon(mem, area, 4);
        SelectObject(mem, GetStockObject(BLACK_PEN));
        MoveToEx(mem, 0, 6, nullptr);
        LineTo(mem, 3, 6);
        SetPixel(mem, 7, 7, kBlue);
        EXPECT_EQ(at(0, 0), 0x00FFFF00u);
        EXPECT_EQ(at(3, 3), 0x00FFFF00u);
        EXPECT_EQ(at(1, 6), 0x00000000u);
        EXPECT_EQ(at(7, 7), 0x000000FFu);
        // Pixels no call touched keep their bytes.
        EXPECT_EQ(at(6, 0), 0x7F000000u);
        EXPECT_EQ(at(4, 6), 0x7F000000u);
        // The translucent-area recipe: opaque where the pixel is the area colour, clear elsewhere, then blend.
        for (int i = 0; i < 64; ++i)
            px[i] = px[i] == 0x00FFFF00u ? 0xFFFFFF00u : 0;
        Canvas dst(8, 8);
        BLENDFUNCTION bf{AC_SRC_OVER, 0, 127, AC_SRC_ALPHA};
        ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 8, 8, mem, 0, 0, 8, 8, bf));
        EXPECT_EQ(dst.At(2, 2), RGB(255, 255, 128)) << "yellow at half strength over white";
        EXPECT_EQ(dst.At(6, 6), kWhite);
        SelectObject(mem, oldPen);
        SelectObject(mem, oldBrush);
        SelectObject(mem, oldBitmap);
        DeleteObject(yellow);
        DeleteDC(mem);
        DeleteObject(dib);
    }
}

TEST(GdiBitmap, CompatibleBitmapDescribesItselfAndKeepsItsDimension) {
    Canvas screenLike(2, 2);
    HBITMAP b =
        CreateBitmap(30, 20, GetDeviceCaps(screenLike.dc, PLANES), GetDeviceCaps(screenLike.dc, BITSPIXEL), nullptr);
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(b, sizeof bm, &bm), (int)sizeof bm);
    EXPECT_EQ(bm.bmWidth, 30);
    EXPECT_EQ(bm.bmHeight, 20);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    SIZE old{-1, -1}, now{};
    SetBitmapDimensionEx(b, 30, 20, &old);
    EXPECT_EQ(old.cx, 0);
    GetBitmapDimensionEx(b, &now);
    EXPECT_EQ(now.cx, 30);
    EXPECT_EQ(now.cy, 20);
    DeleteObject(b);
}

} // namespace

#include <win32_resource_table.h>

namespace {

// A 2 x 2, 24-bit bottom-up packed DIB, as a BITMAP resource holds it: bottom row blue, green; top row red, white.
struct PackedDib {
    BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 16, 0, 0, 0, 0};
    BYTE rows[16] = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
} const kDib;

TEST(GdiBitmap, LoadBitmapReadsAPackedDibResource) {
    Win32ResourceItem item{nullptr, 2 /* RT_BITMAP */, nullptr, 143, 0, (const BYTE*)&kDib, sizeof kDib};
    void* token = Win32RegisterResources(&kDib, &item, 1);
    HBITMAP b = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(143));
    ASSERT_TRUE(b);
    BITMAP bm{};
    GetObjectW(b, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 2);
    EXPECT_EQ(bm.bmHeight, 2);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, b);
    EXPECT_EQ(GetPixel(mem, 0, 0), kRed);
    EXPECT_EQ(GetPixel(mem, 1, 0), kWhite);
    EXPECT_EQ(GetPixel(mem, 0, 1), kBlue);
    EXPECT_EQ(GetPixel(mem, 1, 1), kGreen);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(b);
    EXPECT_FALSE(LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(144)));
    Win32UnregisterResources(token);
}

} // namespace
