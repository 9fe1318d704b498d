// Enhanced metafiles: recording, playback equal to direct drawing, header, copies, the Windows-metafile form
// and the saved pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "gdi_canvas.h"

namespace {

// Something with lines, fills, a region, a dotted pen and text.
void DrawScene(HDC dc) {
    HBRUSH yellow = CreateSolidBrush(RGB(255, 230, 0));
    HPEN red = CreatePen(PS_SOLID, 0, RGB(200, 0, 0)), dot = CreatePen(PS_DOT, 0, RGB(0, 0, 160));
    RECT band{4, 4, 92, 20};
    FillRect(dc, &band, yellow);
    HGDIOBJ oldPen = SelectObject(dc, red);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
    Rectangle(dc, 10, 30, 50, 60);
    Ellipse(dc, 55, 30, 90, 60);
    SelectObject(dc, dot);
    MoveToEx(dc, 4, 70, nullptr);
    LineTo(dc, 92, 70);
    POINT tri[] = {{10, 90}, {40, 75}, {70, 92}};
    SelectObject(dc, red);
    Polygon(dc, tri, 3);
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 8, 6, L"EMF", 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(yellow);
    DeleteObject(red);
    DeleteObject(dot);
}

TEST(GdiMetafile, PlaybackEqualsDirectDrawing) {
    Canvas direct(96, 96), played(96, 96);
    DrawScene(direct.dc);
    // 2540 x 2540 hundredths of a millimetre is one inch: 96 x 96 pixels on the 96-dpi reference.
    RECT frame{0, 0, 2540, 2540};
    HDC meta = CreateEnhMetaFileW(nullptr, nullptr, &frame, L"Tirova\0Scene\0");
    ASSERT_TRUE(meta);
    EXPECT_EQ(GetDeviceCaps(meta, LOGPIXELSX), 96);
    DrawScene(meta);
    HENHMETAFILE emf = CloseEnhMetaFile(meta);
    ASSERT_TRUE(emf);
    RECT dest{0, 0, 96, 96};
    EXPECT_TRUE(PlayEnhMetaFile(played.dc, emf, &dest));
    auto diff = Win32Test::CompareBitmaps(direct.bitmap, played.bitmap);
    EXPECT_TRUE(diff.sameSize);
    EXPECT_EQ(diff.differingPixels, 0) << "max channel delta " << diff.maxChannelDelta;
    direct.Save(OutputPath("metafile_direct.png"));
    EXPECT_TRUE(Win32Test::SaveEnhMetaFilePng(emf, OutputPath("metafile_played.png"), 2.0));
    EXPECT_TRUE(Win32Test::SaveEnhMetaFileSvg(emf, OutputPath("metafile.svg")));
    std::ifstream svg(OutputPath("metafile.svg"));
    std::string head((std::istreambuf_iterator<char>(svg)), {});
    EXPECT_NE(head.find("<svg"), std::string::npos);
    // Played into a rectangle half the size, the picture is scaled to it.
    played.Clear(RGB(255, 255, 255));
    RECT half{0, 0, 48, 48};
    PlayEnhMetaFile(played.dc, emf, &half);
    RECT ink = played.InkBox();
    EXPECT_LE(ink.right, 48);
    EXPECT_LE(ink.bottom, 48);
    EXPECT_GE(ink.right, 44);
    // The call log keeps the structure.
    auto log = Win32Test::GetEnhMetaFileCallLog(emf);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().op, "FillRect");
    EXPECT_EQ(log.back().op, "TextOutW");
    EXPECT_EQ(log.back().text, L"EMF");
    DeleteEnhMetaFile(emf);
}

TEST(GdiMetafile, HeaderCopyAndMetafilePict) {
    RECT frame{0, 0, 5000, 3000};
    HDC meta = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    Rectangle(meta, 5, 5, 50, 40);
    HENHMETAFILE emf = CloseEnhMetaFile(meta);
    ENHMETAHEADER h{};
    EXPECT_EQ(GetEnhMetaFileHeader(emf, 0, nullptr), (UINT)sizeof h);
    EXPECT_EQ(GetEnhMetaFileHeader(emf, sizeof h, &h), (UINT)sizeof h);
    EXPECT_EQ(h.dSignature, 0x464D4520u);
    EXPECT_EQ(h.rclFrame.right, 5000);
    EXPECT_EQ(h.rclFrame.bottom, 3000);
    EXPECT_EQ(h.rclBounds.left, 5);
    EXPECT_EQ(h.rclBounds.right, 49) << "bounds are inclusive";
    // The clipboard path: size first, then the bits, then a Windows metafile of them.
    UINT size = GetWinMetaFileBits(emf, 0, nullptr, MM_ANISOTROPIC, nullptr);
    ASSERT_GT(size, 18u);
    std::vector<BYTE> bits(size);
    EXPECT_EQ(GetWinMetaFileBits(emf, size, bits.data(), MM_ANISOTROPIC, nullptr), size);
    EXPECT_EQ(GetWinMetaFileBits(emf, size - 1, bits.data(), MM_ANISOTROPIC, nullptr), 0u) << "buffer too small";
    HMETAFILE wmf = SetMetaFileBitsEx(size, bits.data());
    ASSERT_TRUE(wmf);
    EXPECT_EQ(GetMetaFileBitsEx(wmf, 0, nullptr), size);
    EXPECT_FALSE(SetMetaFileBitsEx(4, bits.data())) << "not a metafile";
    // A copy outlives the original.
    HENHMETAFILE copy = CopyEnhMetaFileW(emf, nullptr);
    EXPECT_TRUE(DeleteEnhMetaFile(emf));
    EXPECT_FALSE(DeleteEnhMetaFile(emf));
    EXPECT_EQ(GetEnhMetaFileHeader(copy, sizeof h, &h), (UINT)sizeof h);
    Canvas c(200, 120);
    RECT dest{0, 0, 189, 113};
    EXPECT_TRUE(PlayEnhMetaFile(c.dc, copy, &dest));
    EXPECT_NE(c.InkBox().right, 0);
    EXPECT_TRUE(DeleteMetaFile(wmf));
    EXPECT_TRUE(DeleteEnhMetaFile(copy));
}

TEST(GdiMetafile, WithoutAFrameTheDrawingSetsIt) {
    HDC meta = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    RECT r{10, 20, 106, 116};
    FillRect(meta, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    HENHMETAFILE emf = CloseEnhMetaFile(meta);
    ENHMETAHEADER h{};
    GetEnhMetaFileHeader(emf, sizeof h, &h);
    EXPECT_EQ(h.rclBounds.left, 10);
    EXPECT_EQ(h.rclBounds.bottom, 115);
    EXPECT_EQ(h.rclFrame.left, 265);   // 10 px at 96 dpi in 0.01 mm
    EXPECT_EQ(h.rclFrame.right, 2805); // 106 px
    DeleteEnhMetaFile(emf);
}

} // namespace

namespace {

// Lit pixels of a column (or row) of the canvas in the colour, and the longest run of them.
struct Lit {
    int count = 0, longest = 0;
};
Lit LitAlong(const Canvas& c, bool column, int at, COLORREF colour) {
    Lit lit;
    int run = 0;
    for (int i = 0; i < (column ? c.height : c.width); ++i) {
        const bool on = (column ? c.At(at, i) : c.At(i, at)) == colour;
        lit.count += on;
        run = on ? run + 1 : 0;
        lit.longest = std::max(lit.longest, run);
    }
    return lit;
}

} // namespace

// A picture drawn at three times the size it is shown at, as a copy drawn for the printer and pasted on the screen:
// its cosmetic lines and pixels stay one pixel wide, and a dotted pen keeps its 3-on-3-off dots in the shown pixels.
TEST(GdiMetafile, CosmeticLinesStayOnePixelWhenPlayedBackSmaller) {
    const RECT frame{0, 0, 6350, 6350}; // 240 pixels at 96 dpi
    HDC rec = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    ASSERT_TRUE(rec);
    HPEN solid = CreatePen(PS_SOLID, 0, RGB(0, 0, 0)), dot = CreatePen(PS_DOT, 0, RGB(0, 0, 160));
    HGDIOBJ old = SelectObject(rec, solid);
    MoveToEx(rec, 30, 0, nullptr); // shown at x = 10
    LineTo(rec, 30, 240);
    SelectObject(rec, dot);
    SetBkMode(rec, TRANSPARENT);
    MoveToEx(rec, 0, 60, nullptr); // shown at y = 20
    LineTo(rec, 240, 60);
    SelectObject(rec, old);
    SetPixel(rec, 150, 150, RGB(200, 0, 0)); // shown at (50, 50)
    RECT fill{180, 180, 240, 240};           // a fill scales as before
    FillRect(rec, &fill, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HENHMETAFILE emf = CloseEnhMetaFile(rec);
    DeleteObject(solid);
    DeleteObject(dot);
    ASSERT_TRUE(emf);

    Canvas shown(80, 80);
    RECT all{0, 0, 80, 80};
    ASSERT_TRUE(PlayEnhMetaFile(shown.dc, emf, &all));
    struct Case {
        const char* what;
        bool column;
        int at;
        COLORREF colour;
        int least, most, longestRun;
    } cases[] = {
        {"solid line", true, 10, RGB(0, 0, 0), 80, 80, 80},
        {"dotted line", false, 20, RGB(0, 0, 160), 39, 41, 3},
        {"next to the solid line", true, 11, RGB(0, 0, 0), 0, 0, 0}, // one pixel wide
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Lit lit = LitAlong(shown, c.column, c.at, c.colour);
        EXPECT_GE(lit.count, c.least);
        EXPECT_LE(lit.count, c.most);
        EXPECT_EQ(lit.longest, c.longestRun);
    }
    EXPECT_EQ(shown.At(50, 50), RGB(200, 0, 0)) << "the pixel";
    EXPECT_EQ(shown.At(70, 70), RGB(0, 0, 0)) << "the fill";
    EXPECT_EQ(shown.At(59, 59), RGB(255, 255, 255));

    // At its own size the picture has the same pixels as before it was kept in parts.
    Canvas whole(240, 240);
    RECT full{0, 0, 240, 240};
    ASSERT_TRUE(PlayEnhMetaFile(whole.dc, emf, &full));
    EXPECT_GE(LitAlong(whole, true, 30, RGB(0, 0, 0)).count, 239); // the dotted line may cross it
    EXPECT_EQ(LitAlong(whole, false, 60, RGB(0, 0, 160)).longest, 3);
    EXPECT_EQ(whole.At(150, 150), RGB(200, 0, 0));
    ENHMETAHEADER h{};
    GetEnhMetaFileHeader(emf, sizeof h, &h);
    EXPECT_EQ(h.rclBounds.left, 0);
    EXPECT_EQ(h.rclBounds.top, 0);
    EXPECT_EQ(h.rclBounds.right, 239);
    EXPECT_EQ(h.rclBounds.bottom, 239);
    DeleteEnhMetaFile(emf);
}
