// Clip paths: the figures drawn between BeginPath and EndPath become the clip region with SelectClipPath.
#include <gtest/gtest.h>

#include <cstdio>

#include "gdi_canvas.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

void FillAll(Canvas& c, COLORREF color) {
    RECT all{-100, -100, 200, 200};
    HBRUSH b = CreateSolidBrush(color);
    FillRect(c.dc, &all, b);
    DeleteObject(b);
}

// The DC's clip region in device coordinates equals `expected` (which it deletes).
void ExpectClip(HDC dc, HRGN expected) {
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(GetClipRgn(dc, clip), 1);
    RECT got{}, want{};
    GetRgnBox(clip, &got);
    GetRgnBox(expected, &want);
    EXPECT_TRUE(EqualRgn(clip, expected))
        << "clip box " << got.left << "," << got.top << "," << got.right << "," << got.bottom << " expected "
        << want.left << "," << want.top << "," << want.right << "," << want.bottom;
    DeleteObject(clip);
    DeleteObject(expected);
}

TEST(GdiPath, RectanglePathDrawsNothingAndClipsInsideItsOutline) {
    Canvas canvas;
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(canvas.dc, red);
    ASSERT_TRUE(BeginPath(canvas.dc));
    Rectangle(canvas.dc, 10, 10, 30, 20);
    ASSERT_TRUE(EndPath(canvas.dc));
    EXPECT_EQ(canvas.InkBox(), (RECT{0, 0, 0, 0})) << "figures of a path are not drawn";
    ASSERT_TRUE(SelectClipPath(canvas.dc, RGN_COPY));
    // The path runs through the rectangle's last column and row (where its outline is drawn), and a region made
    // from it leaves those out.
    RECT box{};
    EXPECT_EQ(GetClipBox(canvas.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{10, 10, 29, 19}));
    FillAll(canvas, kRed);
    EXPECT_EQ(canvas.InkBox(), (RECT{10, 10, 29, 19}));
    EXPECT_FALSE(SelectClipPath(canvas.dc, RGN_COPY)) << "the path is used up";
    // Removing the clip lets drawing reach everything again.
    SelectClipRgn(canvas.dc, nullptr);
    FillAll(canvas, kBlue);
    EXPECT_EQ(canvas.PixelsOf(kBlue).size(), (size_t)canvas.width * canvas.height);
    SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(GdiPath, FiguresFollowTheMappingAndCombineWithTheClip) {
    Canvas canvas;
    SetViewportOrgEx(canvas.dc, 5, 5, nullptr);
    // A figure of lines, closed when it becomes a region; the points are taken at the mapping of each call.
    BeginPath(canvas.dc);
    MoveToEx(canvas.dc, 0, 0, nullptr);
    LineTo(canvas.dc, 20, 0);
    LineTo(canvas.dc, 20, 20);
    LineTo(canvas.dc, 0, 20);
    EndPath(canvas.dc);
    EXPECT_EQ(canvas.InkBox(), (RECT{0, 0, 0, 0}));
    SetViewportOrgEx(canvas.dc, 0, 0, nullptr);
    ASSERT_TRUE(SelectClipPath(canvas.dc, RGN_COPY));
    ExpectClip(canvas.dc, CreateRectRgn(5, 5, 25, 25));
    // A polygon path intersected with that clip, and one subtracted from it.
    POINT triangle[] = {{0, 0}, {40, 0}, {0, 40}};
    BeginPath(canvas.dc);
    Polygon(canvas.dc, triangle, 3);
    EndPath(canvas.dc);
    ASSERT_TRUE(SelectClipPath(canvas.dc, RGN_AND));
    HRGN expected = CreateRectRgn(5, 5, 25, 25), tri = CreatePolygonRgn(triangle, 3, ALTERNATE);
    CombineRgn(expected, expected, tri, RGN_AND);
    HRGN afterAnd = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(afterAnd, expected, nullptr, RGN_COPY);
    ExpectClip(canvas.dc, expected);
    BeginPath(canvas.dc);
    Rectangle(canvas.dc, 0, 0, 11, 11);
    EndPath(canvas.dc);
    ASSERT_TRUE(SelectClipPath(canvas.dc, RGN_DIFF));
    HRGN corner = CreateRectRgn(0, 0, 10, 10);
    CombineRgn(afterAnd, afterAnd, corner, RGN_DIFF);
    ExpectClip(canvas.dc, afterAnd);
    DeleteObject(tri);
    DeleteObject(corner);
}

TEST(GdiPath, BracketErrors) {
    Canvas canvas;
    EXPECT_FALSE(EndPath(canvas.dc)) << "no bracket open";
    EXPECT_FALSE(SelectClipPath(canvas.dc, RGN_COPY)) << "no path";
    BeginPath(canvas.dc);
    Rectangle(canvas.dc, 0, 0, 10, 10);
    EXPECT_FALSE(SelectClipPath(canvas.dc, RGN_COPY)) << "the bracket is still open";
    // A new bracket discards the figures so far.
    BeginPath(canvas.dc);
    Rectangle(canvas.dc, 20, 20, 31, 31);
    EndPath(canvas.dc);
    EXPECT_FALSE(SelectClipPath(canvas.dc, 0)) << "not a combine mode";
    ASSERT_TRUE(SelectClipPath(canvas.dc, RGN_COPY));
    ExpectClip(canvas.dc, CreateRectRgn(20, 20, 30, 30));
    // Drawing after the bracket draws again.
    SelectClipRgn(canvas.dc, nullptr);
    MoveToEx(canvas.dc, 0, 40, nullptr);
    LineTo(canvas.dc, 10, 40);
    EXPECT_EQ(canvas.InkBox(), (RECT{0, 40, 10, 41}));
    EXPECT_EQ(canvas.At(0, 0), kWhite);
}

TEST(GdiPath, PrinterPageClipsTextToAPathBox) {
    Win32Test::ResetGdi();
    Win32Test::PrinterSetup setup;
    setup.pdfPath = OutputPath("path_clip.pdf");
    Win32Test::SetPrinter(setup);
    HDC dc = CreateDCW(L"winspool", L"PDF", nullptr, nullptr);
    ASSERT_TRUE(dc);
    DOCINFOW di{sizeof di, L"clip", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    BeginPath(dc);
    Rectangle(dc, 100, 100, 400, 200);
    EndPath(dc);
    SelectClipPath(dc, RGN_AND);
    TextOutW(dc, 100, 150, L"Title", 5);
    SelectClipRgn(dc, nullptr);
    TextOutW(dc, 100, 300, L"Free", 4);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    auto log = Win32Test::GetPrintedPageCallLog(0);
    std::vector<std::string> ops;
    for (auto& c : log)
        ops.push_back(c.op);
    EXPECT_EQ(
        ops, (std::vector<std::string>{"BeginPath", "Rectangle", "EndPath", "SelectClipPath", "TextOutW", "TextOutW"}));
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[4].clipBox, (RECT{100, 100, 399, 199}));
    EXPECT_EQ(log[5].clipBox.right, GetDeviceCaps(dc, HORZRES));
    DeleteDC(dc);
    std::remove(OutputPath("path_clip.pdf").c_str());
    Win32Test::ResetGdi();
}

} // namespace
