// Device-context classes: object selection and its restoration, memory and client contexts, enhanced
// metafiles and the printer context.
#include "owl_fixture.h"

#include <owl/dc.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

using DeviceContexts = OwlTestBase;

TEST_F(DeviceContexts, SelectedObjectsAreRestoredWhenTheContextEnds) {
    owl::TScreenDC screen;
    owl::TBitmap bitmap(screen, 20, 10);
    HGDIOBJ originalBitmap = nullptr;
    {
        owl::TMemoryDC memory(screen);
        originalBitmap = memory.GetCurrentObject(OBJ_BITMAP);
        owl::TPen pen(owl::TColor(0, 0, 255));
        owl::TBrush brush(owl::TColor(0, 255, 0));
        memory.SelectObject(bitmap);
        memory.SelectObject(pen);
        memory.SelectObject(brush);
        EXPECT_EQ(memory.GetCurrentObject(OBJ_PEN), pen.GetHandle());
        memory.FillRect(owl::TRect(0, 0, 20, 10), brush);
        memory.SetPixel(3, 4, owl::TColor(255, 0, 0));
        EXPECT_EQ(memory.GetPixel(3, 4), RGB(255, 0, 0));
        EXPECT_EQ(memory.GetPixel(10, 5), RGB(0, 255, 0));
        memory.RestorePen();
        EXPECT_NE(memory.GetCurrentObject(OBJ_PEN), pen.GetHandle());
        memory.RestoreBitmap();
        EXPECT_EQ(memory.GetCurrentObject(OBJ_BITMAP), originalBitmap);
        memory.SelectObject(bitmap);
    }
    // The bitmap is free again and keeps what was drawn.
    owl::TMemoryDC again(bitmap);
    EXPECT_EQ(again.GetPixel(3, 4), RGB(255, 0, 0));
}

TEST_F(DeviceContexts, WrappersDoNotLeakGdiObjects) {
    int before = Win32Test::GetLiveGdiObjectCount();
    {
        owl::TScreenDC screen;
        owl::TMemoryDC memory(screen);
        owl::TFont font(L"MS Shell Dlg 2", 13);
        owl::TRegion region(owl::TRect(0, 0, 10, 10));
        region |= owl::TRect(20, 0, 30, 10);
        EXPECT_TRUE(region.Contains(owl::TPoint(25, 5)));
        EXPECT_FALSE(region.Contains(owl::TPoint(15, 5)));
        EXPECT_EQ(region.GetRgnBox(), owl::TRect(0, 0, 30, 10));
        memory.SelectObject(font);
        EXPECT_GT(memory.GetTextExtent(L"Wide text").cx, memory.GetTextExtent(L"W").cx);
    }
    EXPECT_EQ(Win32Test::GetLiveGdiObjectCount(), before);
}

TEST_F(DeviceContexts, ClientContextDrawsOnTheWindow) {
    std::unique_ptr<owl::TWindow> frame(MakeFrame(60, 40));
    Win32Test::PumpUntilIdle();
    {
        owl::TClientDC dc(frame->GetHandle());
        owl::TBrush blue(owl::TColor(0, 0, 255));
        dc.FillRect(owl::TRect(0, 0, 10, 10), blue);
    }
    EXPECT_EQ(Win32Test::WindowPixel(frame->GetHandle(), 5, 5), RGB(0, 0, 255));
}

TEST_F(DeviceContexts, MetafileContextRecordsAndCloses) {
    owl::TScreenDC screen;
    owl::TRect frame(0, 0, 2000, 1000);
    HENHMETAFILE metafile;
    {
        owl::TMetaFileDC recorder(screen, nullptr, &frame, nullptr);
        recorder.MoveTo(0, 0);
        recorder.LineTo(40, 20);
        recorder.TextOut(5, 5, L"picture");
        metafile = recorder.CloseEnh();
        EXPECT_FALSE(recorder.IsDC());
    }
    ASSERT_NE(metafile, nullptr);
    ENHMETAHEADER header{};
    ::GetEnhMetaFileHeader(metafile, sizeof(header), &header);
    EXPECT_EQ(header.rclFrame.right, 2000);
    EXPECT_EQ(header.rclFrame.bottom, 1000);
    auto log = Win32Test::GetEnhMetaFileCallLog(metafile);
    bool sawText = false;
    for (const auto& call : log)
        sawText = sawText || call.text == L"picture";
    EXPECT_TRUE(sawText);
    ::DeleteEnhMetaFile(metafile);

    // A recorder that is never closed deletes its metafile.
    int before = Win32Test::GetLiveGdiObjectCount();
    { owl::TMetaFileDC unused(screen); }
    EXPECT_EQ(Win32Test::GetLiveGdiObjectCount(), before);
}

TEST_F(DeviceContexts, PrinterContextWritesPages) {
    // A folder of this run: the plain and the sanitizer runs may go at the same time.
    auto dir = std::filesystem::temp_directory_path() / ("owl_print_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Win32Test::PrinterSetup setup = Win32Test::GetPrinter();
    setup.pdfPath = (dir / "page.pdf").string();
    Win32Test::SetPrinter(setup);
    {
        owl::TPrintDC printer(L"winspool", L"PDF Printer");
        EXPECT_EQ(printer.GetDeviceCaps(LOGPIXELSY), setup.dpiY);
        ASSERT_GT(printer.StartDoc(L"test document"), 0);
        printer.StartPage();
        printer.TextOut(100, 100, L"page one");
        printer.EndPage();
        printer.EndDoc();
    }
    EXPECT_EQ(Win32Test::GetPrintedPageCount(), 1);
    EXPECT_TRUE(std::filesystem::exists(setup.pdfPath));
    std::filesystem::remove_all(dir);

    setup.present = false;
    Win32Test::SetPrinter(setup);
    EXPECT_THROW(owl::TPrintDC(L"winspool", L"PDF Printer"), owl::TXGdi);
}

TEST_F(DeviceContexts, PrintPreviewFitsThePrinterPageIntoTheScreenArea) {
    owl::TPrintDC printer(L"winspool", L"PDF Printer");
    int pageW = printer.GetDeviceCaps(HORZRES), pageH = printer.GetDeviceCaps(VERTRES);
    owl::TScreenDC screen;
    owl::TBitmap target(screen, 100, 150);
    owl::TMemoryDC memory(screen);
    memory.SelectObject(target);
    owl::TBrush white(owl::TColor::White), blue(owl::TColor(0, 0, 255));
    memory.FillRect(owl::TRect(0, 0, 100, 150), white);
    {
        auto* temporary = new owl::TDC(memory.GetHDC());
        owl::TPrintPreviewDC preview(*temporary, printer, owl::TRect(0, 0, 100, 141));
        delete temporary; // the preview keeps only the handle
        EXPECT_EQ(preview.GetDeviceCaps(LOGPIXELSY), printer.GetDeviceCaps(LOGPIXELSY));
        EXPECT_EQ(preview.GetDeviceCaps(HORZRES), pageW);
        // The right half of the printer page.
        preview.FillRect(owl::TRect(pageW / 2, 0, pageW, pageH), blue);
    }
    EXPECT_EQ(memory.GetPixel(75, 70), RGB(0, 0, 255));
    EXPECT_EQ(memory.GetPixel(25, 70), RGB(255, 255, 255));
    EXPECT_EQ(memory.GetPixel(75, 145), RGB(255, 255, 255)); // below the page area
    EXPECT_EQ(memory.GetMapMode(), MM_TEXT);                 // the screen context is given back as it was
}

TEST_F(DeviceContexts, PrintPreviewScalesPrinterFontsToThePageArea) {
    owl::TPrintDC printer(L"winspool", L"PDF Printer");
    int pageW = printer.GetDeviceCaps(HORZRES);
    owl::TFont font(L"Arial", -::MulDiv(10, printer.GetDeviceCaps(LOGPIXELSY), 72));
    printer.SelectObject(font);
    owl::TSize onPaper = printer.GetTextExtent(L"Dose response");
    printer.RestoreFont();

    owl::TScreenDC screen;
    owl::TBitmap target(screen, 200, 300);
    owl::TMemoryDC memory(screen);
    memory.SelectObject(target);
    owl::TBrush white(owl::TColor::White);
    memory.FillRect(owl::TRect(0, 0, 200, 300), white);
    const int areaW = 200;
    {
        owl::TPrintPreviewDC preview(memory, printer, owl::TRect(0, 0, areaW, 283));
        preview.SelectObject(font);
        // Measured in the page's units, the text is as wide as on paper (within the rounding of the small size).
        owl::TSize inPreview = preview.GetTextExtent(L"Dose response");
        EXPECT_NEAR(inPreview.cx, onPaper.cx, onPaper.cx / 8);
        preview.SetBkMode(TRANSPARENT);
        preview.TextOut(0, 0, L"Dose response");
    }
    // On the screen it covers about the same share of the page width.
    int rightmost = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            if (memory.GetPixel(x, y) != RGB(255, 255, 255))
                rightmost = std::max(rightmost, x);
    int expected = onPaper.cx * areaW / pageW;
    EXPECT_GT(rightmost, 0);
    EXPECT_NEAR(rightmost, expected, expected / 4 + 2);
}

} // namespace
