// Bitmaps and blits: monochrome bitmaps and their colour conversions, DIB transfers, raster operations and the
// stretch modes.
#include "conformance.h"

using namespace Conformance;

namespace {

std::string Describe(HBITMAP b) {
    BITMAP bm{};
    if (!GetObjectW(b, sizeof bm, &bm))
        return "no bitmap";
    return Printf("%dx%d bpp=%d planes=%d widthbytes=%d", (int)bm.bmWidth, (int)bm.bmHeight, (int)bm.bmBitsPixel,
                  (int)bm.bmPlanes, (int)bm.bmWidthBytes);
}

// A bitmap's pixels through GetDIBits as 32-bit colours, row by row ("rrggbb" words separated by spaces).
std::string Pixels(HBITMAP b, int w, int h) {
    BITMAPINFO bi = TopDown32(w, h);
    std::vector<DWORD> px((size_t)w * h, 0xDEADBEEF);
    HDC screen = GetDC(nullptr);
    int lines = GetDIBits(screen, b, 0, h, px.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    std::string s = Printf("lines=%d", lines);
    for (int y = 0; y < h; ++y) {
        s += " |";
        for (int x = 0; x < w; ++x)
            s += Printf(" %06x", (unsigned)(px[(size_t)y * w + x] & 0xFFFFFF));
    }
    return s;
}

void MonochromeChecks() {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP mono = CreateCompatibleBitmap(mem, 8, 2);
    Report("mono.compatible_with_new_memdc", "%s", Describe(mono).c_str());
    HBITMAP colour = CreateCompatibleBitmap(screen, 8, 2);
    BITMAP bm{};
    GetObjectW(colour, sizeof bm, &bm);
    Report("mono.compatible_with_screen", "colour=%s", YesNo(bm.bmBitsPixel > 1));
    HBITMAP empty = CreateCompatibleBitmap(screen, 0, 0);
    Report("mono.zero_size", "%s", Describe(empty).c_str());
    DeleteObject(empty);

    // A 1-bpp bitmap from bits: rows padded to words, 1 is white.
    const BYTE bits[] = {0xA5, 0x00, 0x0F, 0x00};
    HBITMAP fromBits = CreateBitmap(8, 2, 1, 1, bits);
    Report("mono.createbitmap", "%s", Describe(fromBits).c_str());
    Report("mono.createbitmap.pixels", "%s", Pixels(fromBits, 8, 2).c_str());

    // Mono to colour: 1 bits take the destination's background colour, 0 bits its text colour.
    HGDIOBJ old = SelectObject(mem, fromBits);
    {
        Dib d(8, 2);
        SetTextColor(d.dc, RGB(255, 0, 0));
        SetBkColor(d.dc, RGB(0, 0, 255));
        BitBlt(d.dc, 0, 0, 8, 2, mem, 0, 0, SRCCOPY);
        Report("mono.to_colour", "%s %s %s", ColorText(d.At(0, 0)).c_str(), ColorText(d.At(1, 0)).c_str(),
               ColorText(d.At(4, 1)).c_str());
    }
    SelectObject(mem, old);

    // Colour to mono: pixels of the source's background colour become 1, all others 0.
    {
        Dib src(4, 1);
        SetPixel(src.dc, 0, 0, RGB(10, 20, 30));
        SetPixel(src.dc, 1, 0, RGB(255, 255, 255));
        SetPixel(src.dc, 2, 0, RGB(0, 0, 0));
        SetPixel(src.dc, 3, 0, RGB(10, 20, 31));
        SetBkColor(src.dc, RGB(10, 20, 30));
        HBITMAP target = CreateBitmap(4, 1, 1, 1, nullptr);
        old = SelectObject(mem, target);
        BitBlt(mem, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        Report("mono.from_colour", "%s", Pixels(target, 4, 1).c_str());
        DeleteObject(target);
    }

    // Drawing on a mono bitmap: colours go to black or white.
    {
        HBITMAP target = CreateBitmap(4, 1, 1, 1, nullptr);
        old = SelectObject(mem, target);
        COLORREF fills[] = {RGB(255, 255, 255), RGB(200, 200, 200), RGB(60, 60, 60), RGB(255, 0, 0)};
        for (int i = 0; i < 4; ++i) {
            HBRUSH br = CreateSolidBrush(fills[i]);
            RECT r{i, 0, i + 1, 1};
            FillRect(mem, &r, br);
            DeleteObject(br);
        }
        Report("mono.draw_pixel_back", "%s", ColorText(GetPixel(mem, 0, 0)).c_str());
        SelectObject(mem, old);
        Report("mono.drawn_colours", "%s", Pixels(target, 4, 1).c_str());
        DeleteObject(target);
    }
    DeleteObject(fromBits);
    DeleteObject(mono);
    DeleteObject(colour);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

void DibChecks() {
    HDC screen = GetDC(nullptr);
    HBITMAP b = CreateCompatibleBitmap(screen, 3, 2);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    int lines = GetDIBits(screen, b, 0, 2, nullptr, &bi, DIB_RGB_COLORS);
    Report("dib.describe", "lines=%d %dx%d bpp=%d", lines, (int)bi.bmiHeader.biWidth, (int)bi.bmiHeader.biHeight,
           (int)bi.bmiHeader.biBitCount);
    // A bottom-up 24-bit DIB: rows padded to four bytes, the first row in memory is the bottom one.
    BYTE data[2][12] = {{0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0}, {255, 255, 255, 0, 0, 0, 128, 128, 128, 0, 0, 0}};
    BITMAPINFO in{};
    in.bmiHeader.biSize = sizeof in.bmiHeader;
    in.bmiHeader.biWidth = 3;
    in.bmiHeader.biHeight = 2;
    in.bmiHeader.biPlanes = 1;
    in.bmiHeader.biBitCount = 24;
    in.bmiHeader.biCompression = BI_RGB;
    int set = SetDIBits(screen, b, 0, 2, data, &in, DIB_RGB_COLORS);
    Report("dib.set_bottom_up_24", "set=%d %s", set, Pixels(b, 3, 2).c_str());
    {
        Dib d(6, 4);
        StretchDIBits(d.dc, 1, 1, 3, 2, 0, 0, 3, 2, data, &in, DIB_RGB_COLORS, SRCCOPY);
        Report("dib.stretchdibits", "%s %s %s %s", ColorText(d.At(1, 1)).c_str(), ColorText(d.At(3, 1)).c_str(),
               ColorText(d.At(1, 2)).c_str(), ColorText(d.At(0, 0)).c_str());
    }
    DeleteObject(b);
    ReleaseDC(nullptr, screen);
}

void RopChecks() {
    Dib src(4, 1), dst(8, 1);
    COLORREF s = RGB(0xF0, 0x0F, 0x55), d = RGB(0x30, 0x60, 0x90);
    for (int x = 0; x < 4; ++x)
        SetPixel(src.dc, x, 0, s);
    dst.Fill(d);
    HBRUSH br = CreateSolidBrush(RGB(0x0F, 0xF0, 0x33));
    HGDIOBJ old = SelectObject(dst.dc, br);
    DWORD rops[] = {SRCAND, SRCPAINT, SRCINVERT, NOTSRCCOPY, SRCERASE, MERGECOPY, MERGEPAINT, PATPAINT};
    std::string out;
    for (int i = 0; i < 8; ++i) {
        BitBlt(dst.dc, i, 0, 1, 1, src.dc, 0, 0, rops[i]);
        out += ColorText(dst.At(i, 0)) + " ";
    }
    SelectObject(dst.dc, old);
    DeleteObject(br);
    Report("blt.rops", "%s", out.c_str());
    // Overlapping copy within one bitmap.
    Dib o(6, 1);
    for (int x = 0; x < 6; ++x)
        SetPixel(o.dc, x, 0, RGB(x * 40, 0, 0));
    BitBlt(o.dc, 1, 0, 4, 1, o.dc, 0, 0, SRCCOPY);
    std::string row;
    for (int x = 0; x < 6; ++x)
        row += ColorText(o.At(x, 0)) + " ";
    Report("blt.overlap_right", "%s", row.c_str());
}

// A plain copy between screen-compatible bitmaps through a clip of two rectangles, and one whose source
// rectangle reaches past the source.
void ClippedCopyChecks() {
    HDC screen = GetDC(nullptr);
    HDC sdc = CreateCompatibleDC(screen), ddc = CreateCompatibleDC(screen);
    HBITMAP sb = CreateCompatibleBitmap(screen, 6, 3), db = CreateCompatibleBitmap(screen, 8, 4);
    HGDIOBJ oldS = SelectObject(sdc, sb), oldD = SelectObject(ddc, db);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            SetPixel(sdc, x, y, RGB(x * 40, y * 80, 0x33));
    RECT all{0, 0, 8, 4};
    FillRect(ddc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    HRGN clip = CreateRectRgn(0, 0, 3, 2);
    HRGN second = CreateRectRgn(4, 1, 8, 4);
    CombineRgn(clip, clip, second, RGN_OR);
    SelectClipRgn(ddc, clip);
    BitBlt(ddc, 1, 0, 6, 3, sdc, 0, 0, SRCCOPY);
    SelectClipRgn(ddc, nullptr);
    SelectObject(ddc, oldD);
    Report("blt.clipped_copy", "%s", Pixels(db, 8, 4).c_str());
    SelectObject(ddc, db);
    FillRect(ddc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    BitBlt(ddc, 0, 0, 4, 2, sdc, 4, 2, SRCCOPY);
    Report("blt.copy_past_source", "%s %s %s %s", ColorText(GetPixel(ddc, 0, 0)).c_str(),
           ColorText(GetPixel(ddc, 1, 0)).c_str(), ColorText(GetPixel(ddc, 2, 0)).c_str(),
           ColorText(GetPixel(ddc, 0, 1)).c_str());
    SelectObject(ddc, oldD);
    SelectObject(sdc, oldS);
    DeleteDC(sdc);
    DeleteDC(ddc);
    DeleteObject(sb);
    DeleteObject(db);
    DeleteObject(clip);
    DeleteObject(second);
    ReleaseDC(nullptr, screen);
}

void StretchChecks() {
    // Rows: W B W B and W W B B, shrunk to half width.
    Dib src(4, 2);
    for (int x = 0; x < 4; ++x) {
        SetPixel(src.dc, x, 0, x % 2 ? RGB(0, 0, 0) : RGB(255, 255, 255));
        SetPixel(src.dc, x, 1, x < 2 ? RGB(255, 255, 255) : RGB(0, 0, 0));
    }
    struct Mode {
        int mode;
        const char* name;
    } modes[] = {{BLACKONWHITE, "blackonwhite"},
                 {WHITEONBLACK, "whiteonblack"},
                 {COLORONCOLOR, "coloroncolor"},
                 {HALFTONE, "halftone"}};
    for (const Mode& m : modes) {
        Dib d(2, 2, RGB(0, 255, 0));
        int before = SetStretchBltMode(d.dc, m.mode);
        // HALFTONE averages the pixels it takes in (SetStretchBltMode's reference); Wine keeps one of them.
        if (m.mode == HALFTONE)
            SetBrushOrgEx(d.dc, 0, 0, nullptr);
        StretchBlt(d.dc, 0, 0, 2, 2, src.dc, 0, 0, 4, 2, SRCCOPY);
        Report((std::string("stretch.shrink.") + m.name).c_str(), "%s %s %s %s (was %d)", ColorText(d.At(0, 0)).c_str(),
               ColorText(d.At(1, 0)).c_str(), ColorText(d.At(0, 1)).c_str(), ColorText(d.At(1, 1)).c_str(), before);
    }
    // Growing picks source pixels by nearest position.
    Dib small(3, 1);
    SetPixel(small.dc, 0, 0, RGB(255, 0, 0));
    SetPixel(small.dc, 1, 0, RGB(0, 255, 0));
    SetPixel(small.dc, 2, 0, RGB(0, 0, 255));
    Dib big(7, 1);
    StretchBlt(big.dc, 0, 0, 7, 1, small.dc, 0, 0, 3, 1, SRCCOPY);
    std::string row;
    for (int x = 0; x < 7; ++x)
        row += ColorText(big.At(x, 0)) + " ";
    Report("stretch.grow", "%s", row.c_str());
    // A negative width mirrors.
    Dib mirror(3, 1);
    StretchBlt(mirror.dc, 2, 0, -3, 1, small.dc, 0, 0, 3, 1, SRCCOPY);
    Report("stretch.mirror", "%s %s %s", ColorText(mirror.At(0, 0)).c_str(), ColorText(mirror.At(1, 0)).c_str(),
           ColorText(mirror.At(2, 0)).c_str());
}

} // namespace

int main() {
    MonochromeChecks();
    DibChecks();
    RopChecks();
    ClippedCopyChecks();
    StretchChecks();
    return 0;
}
