// Enhanced metafiles: recording, playback equal to direct drawing, header, copies, the Windows-metafile form
// and the saved pictures.
#include <gtest/gtest.h>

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
