// The printer DC: creation, capabilities, the document and page calls, the PDF and the preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "gdi_canvas.h"

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

int CountPages(const std::string& pdf) {
    int n = 0;
    for (size_t p = pdf.find("/Type /Page"); p != std::string::npos; p = pdf.find("/Type /Page", p + 1))
        if (pdf.compare(p, 12, "/Type /Pages") != 0)
            ++n;
    return n;
}

struct PrinterTest : ::testing::Test {
    void SetUp() override {
        Win32Test::ResetGdi();
        Win32Test::PrinterSetup p;
        p.dpiX = p.dpiY = 150;
        p.physicalWidth = 1240; // A4 at 150 dpi
        p.physicalHeight = 1754;
        p.offsetX = p.offsetY = 25;
        p.pdfPath = OutputPath("printed.pdf");
        Win32Test::SetPrinter(p);
        std::remove(OutputPath("printed.pdf").c_str());
    }
    void TearDown() override { Win32Test::ResetGdi(); }
};

TEST_F(PrinterTest, CreatesWithDriverAndDeviceAndAnswersPrinterCaps) {
    HDC dc = CreateDCW(L"winspool", L"HP LaserJet", nullptr, nullptr);
    ASSERT_TRUE(dc);
    auto log = Win32Test::GetCreateDCLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].driver, L"winspool");
    EXPECT_EQ(log[0].device, L"HP LaserJet");
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 150);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 1240);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 25);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1190);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 1704);
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 202); // 1190 px at 150 dpi in mm
    HDC screen = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    DeleteDC(screen);
    DeleteDC(dc);
    Win32Test::PrinterSetup none;
    none.present = false;
    Win32Test::SetPrinter(none);
    EXPECT_FALSE(CreateDCW(L"winspool", L"HP LaserJet", nullptr, nullptr));
}

TEST_F(PrinterTest, OnePixelLinesSurviveTheShrunkPreview) {
    HDC dc = CreateDCW(L"winspool", L"PDF", nullptr, nullptr);
    DOCINFOW di{sizeof di, L"Thin lines", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    // Four one-pixel lines across the page, each at another phase of the preview's four-to-one grid.
    const int rows[] = {1000, 1201, 1402, 1603};
    for (int y : rows) {
        MoveToEx(dc, 0, y, nullptr);
        LineTo(dc, 1000, y);
    }
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    ASSERT_TRUE(Win32Test::RenderPrintedPagePng(0, OutputPath("thin_lines_preview.png"), 0.25));
    HBITMAP preview = Win32Test::LoadPngAsBitmap(OutputPath("thin_lines_preview.png"));
    ASSERT_TRUE(preview);
    HDC mem = CreateCompatibleDC(nullptr);
    SelectObject(mem, preview);
    for (int y : rows) {
        // The line lies at (y + 25) / 4 in the preview, the 25-pixel margin included; it may spread over two rows.
        int darkest = 255;
        for (int py = (y + 25) / 4 - 1; py <= (y + 25) / 4 + 1; ++py)
            darkest = std::min(darkest, int(GetRValue(GetPixel(mem, 100, py))));
        EXPECT_LT(darkest, 224) << "the line at device row " << y;
    }
    DeleteDC(mem);
    DeleteObject(preview);
}

TEST_F(PrinterTest, WritesOnePdfPagePerStartPage) {
    HDC dc = CreateDCW(L"winspool", L"PDF", nullptr, nullptr);
    EXPECT_EQ(StartPage(dc), SP_ERROR) << "no document yet";
    DOCINFOW di{sizeof di, L"Tirova results", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &di), 0);
    for (int page = 0; page < 2; ++page) {
        ASSERT_GT(StartPage(dc), 0);
        RECT r{100, 100, 600, 400};
        FillRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
        TextOutW(dc, 100, 500, page == 0 ? L"Page one" : L"Page two", 8);
        ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_EQ(Win32Test::GetLastPdfPath(), OutputPath("printed.pdf"));
    std::string pdf = Slurp(OutputPath("printed.pdf"));
    ASSERT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
    EXPECT_EQ(CountPages(pdf), 2);
    EXPECT_EQ(Win32Test::GetPrintedPageCount(), 2);
    auto log = Win32Test::GetPrintedPageCallLog(1);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].text, L"Page two");
    EXPECT_TRUE(Win32Test::RenderPrintedPagePng(0, OutputPath("print_preview_page1.png"), 0.25));
    HBITMAP preview = Win32Test::LoadPngAsBitmap(OutputPath("print_preview_page1.png"));
    ASSERT_TRUE(preview);
    HDC mem = CreateCompatibleDC(nullptr);
    SelectObject(mem, preview);
    // Device (100,100)-(600,400) is offset by the 25-pixel margin and scaled by 1/4.
    EXPECT_EQ(GetPixel(mem, (125 + 600 + 25) / 8, (125 + 400 + 25) / 8), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(mem, 2, 2), RGB(255, 255, 255));
    DeleteDC(mem);
    DeleteObject(preview);
    // Render page 1 with poppler when it is installed, and look at the same place.
    if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftoppm not installed";
    const std::string command = "pdftoppm -png -r 37.5 -f 1 -l 1 -singlefile '" + OutputPath("printed.pdf") + "' '" +
                                OutputPath("printed_page1") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    HBITMAP page = Win32Test::LoadPngAsBitmap(OutputPath("printed_page1.png"));
    ASSERT_TRUE(page);
    BITMAP bm{};
    GetObjectW(page, sizeof bm, &bm);
    EXPECT_NEAR(bm.bmWidth, 310, 1);
    mem = CreateCompatibleDC(nullptr);
    SelectObject(mem, page);
    EXPECT_EQ(GetPixel(mem, 93, 68), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(mem, 2, 2), RGB(255, 255, 255));
    DeleteDC(mem);
    DeleteObject(page);
    DeleteDC(dc);
}

TEST_F(PrinterTest, AbortDocWritesNothing) {
    HDC dc = CreateDCW(L"winspool", L"PDF", nullptr, nullptr);
    DOCINFOW di{sizeof di, L"x", nullptr, nullptr, 0};
    StartDocW(dc, &di);
    StartPage(dc);
    LineTo(dc, 100, 100);
    EXPECT_GT(AbortDoc(dc), 0);
    EXPECT_TRUE(Slurp(OutputPath("printed.pdf")).empty());
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    DeleteDC(dc);
}

} // namespace
