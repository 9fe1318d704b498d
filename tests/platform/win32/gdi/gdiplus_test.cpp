// The GDI+ subset: start-up state, bitmaps from streams, memory and HBITMAPs, DrawImage with image attributes,
// and translucent fills.
#include <gtest/gtest.h>

#include <gdiplus.h>
#include <win32_resource_table.h>

#include <cstring>
#include <fstream>

#include "gdi_canvas.h"

using namespace Gdiplus;

namespace {

// Drives the GDI+ subset through small images and checks the result pixel by pixel. Most drawing
// goes through a Graphics on a canvas DC and is read back from the canvas, while Bitmap objects
// are read with GetPixel. The session helper starts GDI+ in its constructor and shuts it down in
// its destructor. It has to be the first local of a test: locals die in reverse order, so bitmaps
// and graphics are gone before the shutdown. The first test has no session and needs GDI+ to be
// stopped when it runs.
struct GdiplusSession {
    ULONG_PTR token = 0;
    GdiplusSession() {
        GdiplusStartupInput in;
        EXPECT_EQ(GdiplusStartup(&token, &in, nullptr), Ok);
    }
    ~GdiplusSession() { GdiplusShutdown(token); }
};

// The bytes are copied into a movable global block, and TRUE hands that block to the stream, so
// the last Release frees it too. The caller owns the one reference returned.
IStream* StreamOver(const std::string& bytes) {
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(g), bytes.data(), bytes.size());
    GlobalUnlock(g);
    IStream* s = nullptr;
    EXPECT_EQ(CreateStreamOnHGlobal(g, TRUE, &s), S_OK);
    return s;
}

// Draws a 4 x 2 picture, saves it and reads the encoded file back as a string. RECT's right and
// bottom are exclusive, so the left colour fills columns 0 and 1 and the right one columns 2 and
// 3. Calls share one file name, each overwriting the last.
std::string PngBytes(COLORREF left, COLORREF right) {
    Canvas c(4, 2);
    RECT l{0, 0, 2, 2}, r{2, 0, 4, 2};
    HBRUSH a = CreateSolidBrush(left), b = CreateSolidBrush(right);
    FillRect(c.dc, &l, a);
    FillRect(c.dc, &r, b);
    DeleteObject(a);
    DeleteObject(b);
    c.Save(OutputPath("gdiplus_source.png"));
    std::ifstream f(OutputPath("gdiplus_source.png"), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

TEST(Gdiplus, NothingIsDrawnBeforeStartup) {
    ASSERT_FALSE(Win32Test::IsGdiplusStarted());
    Canvas c(8, 8);
    Graphics g(c.dc);
    EXPECT_EQ(g.GetLastStatus(), GdiplusNotInitialized);
    SolidBrush b(Color(255, 255, 0, 0));
    EXPECT_EQ(g.FillRectangle(&b, 0, 0, 8, 8), GdiplusNotInitialized);
    // All 8 x 8 = 64 pixels are still white, so the refused fill left no trace on the canvas.
    EXPECT_EQ(c.PixelsOf(RGB(255, 255, 255)).size(), 64u);
    Bitmap bmp(4, 4, PixelFormat32bppPARGB);
    EXPECT_EQ(bmp.GetLastStatus(), GdiplusNotInitialized);
    GdiplusStartupInput wrong;
    wrong.GdiplusVersion = 2;
    ULONG_PTR token = 0;
    // A refused start-up opens no session, so there is no shutdown to pair with it.
    EXPECT_EQ(GdiplusStartup(&token, &wrong, nullptr), UnsupportedGdiplusVersion);
}

TEST(Gdiplus, BitmapsFromStreamMemoryAndHbitmap) {
    GdiplusSession session;
    IStream* s = StreamOver(PngBytes(RGB(255, 0, 0), RGB(0, 0, 255)));
    Bitmap* bmp = Bitmap::FromStream(s);
    // The test's reference goes before any pixel is read, so the bitmap has to stay readable
    // without it.
    s->Release();
    ASSERT_EQ(bmp->GetLastStatus(), Ok);
    EXPECT_EQ(bmp->GetWidth(), 4u);
    EXPECT_EQ(bmp->GetHeight(), 2u);
    Color px;
    bmp->GetPixel(0, 0, &px);
    // Color values are packed as 0xAARRGGBB, while COLORREF keeps red in the lowest byte; opaque
    // red is therefore 0xFFFF0000 here.
    EXPECT_EQ(px.GetValue(), 0xFFFF0000u);
    bmp->GetPixel(3, 1, &px);
    EXPECT_EQ(px.GetValue(), 0xFF0000FFu);
    delete bmp;
    // Not an image: the status says so, and reading the status clears it.
    IStream* junk = StreamOver("definitely not an image");
    Bitmap bad(junk);
    junk->Release();
    EXPECT_EQ(bad.GetLastStatus(), UnknownImageFormat);
    EXPECT_EQ(bad.GetLastStatus(), Ok);
    // Its size and format queries answer nothing and leave a status behind again (a face of 0 x 0).
    EXPECT_EQ(bad.GetWidth(), 0u);
    // Reading the status clears it again, so the InvalidParameter checked further down must come
    // from the height or format query and not from this one.
    EXPECT_EQ(bad.GetLastStatus(), InvalidParameter);
    EXPECT_EQ(bad.GetHeight(), 0u);
    EXPECT_EQ(bad.GetPixelFormat(), 0);
    EXPECT_EQ(bad.GetLastStatus(), InvalidParameter);
    // From premultiplied memory and from a GDI bitmap.
    uint32_t pixels[2] = {0x80400000, 0xFF00FF00};
    // The stride of 8 is two pixels of 4 bytes each. The bitmap works on the caller's array, which
    // must outlive it.
    Bitmap mem(2, 1, 8, PixelFormat32bppPARGB, (BYTE*)pixels);
    EXPECT_EQ(mem.GetPixelFormat(), PixelFormat32bppPARGB);
    mem.GetPixel(0, 0, &px);
    EXPECT_EQ(px.GetA(), 0x80);
    // GetPixel undoes the premultiplication: stored red 0x40 with alpha 0x80 gives 64 * 255 / 128
    // = 127.5, hence the tolerance of 1.
    EXPECT_NEAR(px.GetR(), 0x80, 1);
    Canvas c(3, 3, RGB(1, 2, 3));
    Bitmap fromGdi(c.bitmap, nullptr);
    fromGdi.GetPixel(2, 2, &px);
    EXPECT_EQ(px.GetValue(), 0xFF010203u);
    Bitmap missing(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(31999));
    EXPECT_NE(missing.GetLastStatus(), Ok);
    // A BITMAP resource (packed DIB): one red pixel.
    static const struct {
        BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 1, 1, 1, 32, BI_RGB, 4, 0, 0, 0, 0};
        // The pixel follows the header directly, since 32-bit BI_RGB has no colour table. Its top
        // byte is zero, yet the bitmap must read back as opaque.
        DWORD px = 0x00FF0000;
    } dib;
    // FromResource reads BITMAP resources only: a "PNG" resource of the same kind of id is not one.
    const std::string png = PngBytes(RGB(0, 255, 0), RGB(0, 255, 0));
    Win32ResourceItem items[] = {{nullptr, 2, nullptr, 125, 0, (const BYTE*)&dib, sizeof dib},
                                 {L"PNG", 0, nullptr, 126, 0, (const BYTE*)png.data(), (DWORD)png.size()}};
    void* token = Win32RegisterResources(&dib, items, 2);
    Bitmap* res = Bitmap::FromResource(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(125));
    EXPECT_EQ(res->GetLastStatus(), Ok);
    res->GetPixel(0, 0, &px);
    EXPECT_EQ(px.GetValue(), 0xFFFF0000u);
    delete res;
    Bitmap pngOnly(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(126));
    EXPECT_NE(pngOnly.GetLastStatus(), Ok);
    // The table entries point into dib and png, and both are still alive when the registration
    // ends here.
    Win32UnregisterResources(token);
}

TEST(Gdiplus, DrawImageWithColorMatrixRemapAndKey) {
    GdiplusSession session;
    Bitmap src(2, 1, PixelFormat32bppARGB);
    src.SetPixel(0, 0, Color(255, 200, 100, 50));
    src.SetPixel(1, 0, Color(255, 192, 192, 192));
    Canvas c(10, 4);
    Graphics g(c.dc);
    ASSERT_EQ(g.GetLastStatus(), Ok);
    // Swap red and blue, and halve green.
    ColorMatrix m{{{0, 0, 1, 0, 0}, {0, 0.5f, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}}};
    ImageAttributes attrs;
    attrs.SetColorMatrix(&m);
    EXPECT_EQ(g.DrawImage(&src, Rect(0, 0, 2, 1), 0, 0, 2, 1, UnitPixel, &attrs), Ok);
    // Matrix rows are input channels and columns are output channels. For (200, 100, 50), red
    // becomes 50, green 100 * 0.5 = 50 and blue 200.
    EXPECT_EQ(c.At(0, 0), RGB(50, 50, 200));
    EXPECT_EQ(c.At(1, 0), RGB(192, 96, 192));
    // A colour key makes light grey transparent; a remap table changes a colour.
    ImageAttributes key;
    // The low and high bounds are equal and both inclusive, so exactly this one grey is keyed out
    // and the white canvas shows through.
    key.SetColorKey(Color(255, 192, 192, 192), Color(255, 192, 192, 192));
    g.DrawImage(&src, Rect(0, 1, 2, 1), 0, 0, 2, 1, UnitPixel, &key);
    EXPECT_EQ(c.At(0, 1), RGB(200, 100, 50));
    EXPECT_EQ(c.At(1, 1), RGB(255, 255, 255));
    ColorMap map{Color(255, 200, 100, 50), Color(255, 0, 128, 0)};
    ImageAttributes remap;
    remap.SetRemapTable(1, &map);
    g.DrawImage(&src, Rect(0, 2, 2, 1), 0, 0, 2, 1, UnitPixel, &remap);
    EXPECT_EQ(c.At(0, 2), RGB(0, 128, 0));
    // Scaled and placed by the DC's viewport origin, clipped by SetClip.
    SetViewportOrgEx(c.dc, 4, 0, nullptr);
    g.SetInterpolationMode(InterpolationModeNearestNeighbor);
    // The clip is set while the origin is at 4, so it covers device columns 4 to 6. The two source
    // pixels are stretched to columns 4-5 and 6-7, which leaves column 7 outside.
    // Nearest-neighbour sampling keeps the edge between them hard enough for exact comparison.
    g.SetClip(Rect(0, 0, 3, 4));
    g.DrawImage(&src, Rect(0, 0, 4, 4), 0, 0, 2, 1, UnitPixel);
    SetViewportOrgEx(c.dc, 0, 0, nullptr);
    EXPECT_EQ(c.At(4, 3), RGB(200, 100, 50));
    EXPECT_EQ(c.At(6, 0), RGB(192, 192, 192));
    EXPECT_EQ(c.At(7, 0), RGB(255, 255, 255)) << "clipped";
    c.Save(OutputPath("gdiplus_drawimage.png"));
}

TEST(Gdiplus, TranslucentFillBlendsSourceOver) {
    GdiplusSession session;
    Canvas c(4, 4, RGB(0, 0, 255));
    Graphics g(c.dc);
    SolidBrush b(Color(0x14007ED2)); // alpha 0x14 over blue
    EXPECT_EQ(g.FillRectangle(&b, 1, 1, 2, 2), Ok);
    COLORREF p = c.At(1, 1);
    double a = 0x14 / 255.0;
    EXPECT_NEAR(GetRValue(p), 0x00 * a, 1);
    EXPECT_NEAR(GetGValue(p), 0x7E * a, 1);
    // With a = 20 / 255, about 0.078, blue is 210 * 0.078 + 255 * 0.922, about 251.5. The
    // tolerance of 1 allows for either rounding.
    EXPECT_NEAR(GetBValue(p), 0xD2 * a + 255 * (1 - a), 1);
    EXPECT_EQ(c.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(c.At(3, 3), RGB(0, 0, 255));
    // On an image, Clear then fill.
    Bitmap img(2, 2, PixelFormat32bppPARGB);
    Graphics gi(&img);
    gi.Clear(Color(255, 10, 20, 30));
    Color px;
    img.GetPixel(1, 1, &px);
    // 10, 20 and 30 are 0x0A, 0x14 and 0x1E; at full alpha, premultiplied storage leaves them
    // unchanged.
    EXPECT_EQ(px.GetValue(), 0xFF0A141Eu);
}

} // namespace
