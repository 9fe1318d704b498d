// The printer's page has a printable area inside the paper, as a real printer's has: the views' printouts are laid
// out on that area (the page rectangle the host hands them is HORZRES by VERTRES from the area's corner), so their
// ink starts at its top-left corner and nothing lies in the unprintable margin. The printed pages are written to
// the test's folder as PNG pictures of the whole sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/script_engine.h"
#include "app/session.h"
#include "session_fixture.h"
#include "velmora_test.h"
#include "win32_test.h"
#include "work_dir.h"

namespace {

std::filesystem::path WorkDir() {
    static const std::filesystem::path path = TestWorkDir("tirova_printout_area");
    return path;
}

const char* const kOneRun = R"(open-sample
menu "Table View"
cell label B
enter "Prep 1"
cell channel B
enter 1
cell 1 A
enter 1e-9
cell 2 A
enter 1e-8
cell 3 A
enter 1e-7
point 30
cell 1 B
key F2
point 90
cell 2 B
key F2
point 150
cell 3 B
key F2
select 0 240
auto-analyze all 20 55
)";

struct Ink {
    RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN}; // of every pixel that is not white
    bool Any() const { return box.left <= box.right; }
};

// The pixels of a PNG picture that are not white.
Ink InkOf(const std::string& png, int& width, int& height) {
    Ink ink;
    HBITMAP bitmap = Win32Test::LoadPngAsBitmap(png);
    EXPECT_TRUE(bitmap);
    if (!bitmap)
        return ink;
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    width = info.bmWidth;
    height = info.bmHeight;
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof header.bmiHeader;
    header.bmiHeader.biWidth = width;
    header.bmiHeader.biHeight = -height;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, UINT(height), pixels.data(), &header, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(bitmap);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF) != 0xFFFFFF) {
                ink.box.left = std::min<LONG>(ink.box.left, x);
                ink.box.top = std::min<LONG>(ink.box.top, y);
                ink.box.right = std::max<LONG>(ink.box.right, x);
                ink.box.bottom = std::max<LONG>(ink.box.bottom, y);
            }
    return ink;
}

class PrintoutArea : public SessionTest {
protected:
    bool Run(const std::string& script) {
        std::istringstream in(script);
        return RunScript(*session, in, "printout.script", errors) == 0;
    }
    std::ostringstream errors;
};

TEST_F(PrintoutArea, PrintoutsLieOnThePrintableArea) {
    const Win32Test::PrinterSetup printer = Win32Test::GetPrinter();
    ASSERT_GT(printer.offsetX, 0) << "the stand-in printer has an unprintable margin";
    ASSERT_GT(printer.offsetY, 0);
    const RECT printable{printer.offsetX, printer.offsetY, printer.physicalWidth - printer.offsetX,
                         printer.physicalHeight - printer.offsetY};
    struct Case {
        const char* name;
        const char* steps; // PATH: the PDF
        bool fillsTheArea; // a view's picture is drawn into the whole page rectangle
        int topBand;       // how far below the area's top the ink may start
    } cases[] = {
        // The grid's cells start below a title band of twice the title font's height, empty when the column
        // titles are not printed; the row labels start at the page's left edge.
        {"table_view", "print-view PATH\n", false, 120},
        {"results_view", "results-print PATH\n", true, 12},
        {"analysis_view", "analysis-view 2 B\nprint-analysis-view PATH\n", true, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const std::string pdf = (WorkDir() / (std::string(c.name) + ".pdf")).string();
        const std::string sheet = (WorkDir() / (std::string(c.name) + "_sheet.png")).string();
        std::string steps = c.steps;
        steps.replace(steps.find("PATH"), 4, "\"" + pdf + "\"");
        ASSERT_TRUE(Run(std::string(kOneRun) + steps)) << errors.str();
        ASSERT_TRUE(Win32Test::RenderPrintedPagePng(0, sheet, 1.0));

        int width = 0, height = 0;
        const Ink ink = InkOf(sheet, width, height);
        EXPECT_EQ(width, printer.physicalWidth) << "the sheet is the whole paper";
        EXPECT_EQ(height, printer.physicalHeight);
        ASSERT_TRUE(ink.Any()) << sheet;
        // Nothing in the margin.
        EXPECT_GE(ink.box.left, printable.left) << sheet;
        EXPECT_GE(ink.box.top, printable.top) << sheet;
        EXPECT_LT(ink.box.right, printable.right) << sheet;
        EXPECT_LT(ink.box.bottom, printable.bottom) << sheet;
        // The page rectangle starts at the area's corner.
        EXPECT_LE(ink.box.left - printable.left, 12) << sheet;
        EXPECT_LE(ink.box.top - printable.top, c.topBand) << sheet;
        if (c.fillsTheArea) {
            EXPECT_GT(ink.box.right - ink.box.left, (printable.right - printable.left) * 9 / 10) << sheet;
            EXPECT_GT(ink.box.bottom - ink.box.top, (printable.bottom - printable.top) * 9 / 10) << sheet;
        }

        // The PDF's page is the paper: 72 points an inch.
        std::ifstream in(pdf, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ostringstream media;
        media << printer.physicalWidth * 72.0 / printer.dpiX << " " << printer.physicalHeight * 72.0 / printer.dpiY;
        EXPECT_NE(bytes.find(media.str()), std::string::npos) << pdf << " has a page of " << media.str();
    }
}

} // namespace
