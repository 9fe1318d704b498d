// The Results View's picture on the clipboard, played back at its size on the screen as a program that pastes it
// shows it, has the screen's dotted grid lines and unbroken fitted curves: the picture is drawn at the printer's
// resolution, and its one-pixel lines stay one pixel wide when it is shown smaller. The played-back picture and the
// view on the screen are written to the test's folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/script_engine.h"
#include "app/script_helpers.h"
#include "app/session.h"
#include "session_fixture.h"
#include "velmora_test.h"
#include "win32_test.h"
#include "work_dir.h"

namespace {

std::filesystem::path WorkDir() {
    static const std::filesystem::path path = TestWorkDir("tirova_results_copy");
    return path;
}

// The sample's first preparation over nine doses, as the demo analyses it.
std::string NineDoses() {
    const char* doses[] = {"1e-9", "3e-9", "1e-8", "3e-8", "1e-7", "3e-7", "1e-6", "3e-6", "1e-5"};
    std::ostringstream s;
    s << "open-sample\nmenu \"Table View\"\ncell label B\nenter \"Prep 1\"\ncell channel B\nenter 1\n";
    for (int k = 0; k < 9; ++k)
        s << "cell " << k + 1 << " A\nenter " << doses[k] << "\n";
    for (int k = 0; k < 9; ++k)
        s << "point " << 30 + 60 * k << "\ncell " << k + 1 << " B\nkey F2\n";
    s << "select 0 570\nauto-analyze all 20 55\n";
    return s.str();
}

struct Pixels {
    int width = 0, height = 0;
    std::vector<COLORREF> rgb;
    COLORREF At(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};

Pixels Read(HBITMAP bitmap) {
    Pixels p;
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    p.width = info.bmWidth;
    p.height = info.bmHeight;
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof header.bmiHeader;
    header.bmiHeader.biWidth = p.width;
    header.bmiHeader.biHeight = -p.height;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> raw(size_t(p.width) * size_t(p.height));
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, UINT(p.height), raw.data(), &header, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    for (uint32_t v : raw)
        p.rgb.push_back(RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
    return p;
}

bool Grey(COLORREF c) { return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c); }

// Whether line i (a column, or a row) holds a dotted line of the colour across a quarter of the picture or more:
// short dashes of it, no longer than the pen's pattern, lighting half the pixels they pass.
bool DottedLine(const Pixels& p, COLORREF colour, bool vertical, int i) {
    const int along = vertical ? p.height : p.width;
    int n = 0, run = 0, longest = 0;
    for (int j = 0; j < along; ++j) {
        const bool lit = (vertical ? p.At(i, j) : p.At(j, i)) == colour;
        n += lit;
        run = lit ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return n * 8 >= along && longest <= 4;
}

int LinesOf(const Pixels& p, COLORREF colour, bool vertical) {
    int lines = 0;
    for (int i = 0; i < (vertical ? p.width : p.height); ++i)
        lines += DottedLine(p, colour, vertical, i);
    return lines;
}

// The colour of the most dotted columns: the graticule's.
COLORREF GridColour(const Pixels& p) {
    std::map<COLORREF, int> columns;
    for (int x = 0; x < p.width; ++x) {
        std::map<COLORREF, bool> seen;
        for (int y = 0; y < p.height; ++y)
            if (!Grey(p.At(x, y)) && !seen[p.At(x, y)]) {
                seen[p.At(x, y)] = true;
                columns[p.At(x, y)] += DottedLine(p, p.At(x, y), true, x);
            }
    }
    COLORREF best = CLR_INVALID;
    int most = 0;
    for (auto [c, k] : columns)
        if (k > most)
            best = c, most = k;
    return best;
}

// Columns between the first and the last pixel of the colour that have none of it: breaks in a curve.
int BreaksOf(const Pixels& p, COLORREF colour, int& span) {
    int first = -1, last = -1;
    std::vector<bool> any(size_t(p.width), false);
    for (int x = 0; x < p.width; ++x)
        for (int y = 0; y < p.height; ++y)
            if (p.At(x, y) == colour) {
                any[size_t(x)] = true;
                if (first < 0)
                    first = x;
                last = x;
            }
    span = first < 0 ? 0 : last - first;
    int breaks = 0;
    for (int x = first; first >= 0 && x <= last; ++x)
        breaks += !any[size_t(x)];
    return breaks;
}

class ResultsCopy : public SessionTest {
protected:
    std::ostringstream errors;
};

TEST_F(ResultsCopy, PlayedBackPictureHasTheScreensGridLinesAndCurves) {
    std::istringstream script(NineDoses() + "results-view\nresults-copy image\n");
    ASSERT_EQ(RunScript(*session, script, "copy.script", errors), 0) << errors.str();
    HWND view = ViewWindow(*session, L"Tirova Results View");
    ASSERT_TRUE(view);

    // The view as the screen shows it.
    const std::string screenPng = (WorkDir() / "results_view_screen.png").string();
    ASSERT_TRUE(Win32Test::SaveWindowPng(view, screenPng));
    HBITMAP shown = Win32Test::LoadPngAsBitmap(screenPng);
    ASSERT_TRUE(shown);
    const Pixels screen = Read(shown);
    DeleteObject(shown);

    // The clipboard's picture at its own size on the screen.
    ASSERT_TRUE(OpenClipboard(nullptr));
    HENHMETAFILE copied = CopyEnhMetaFileW(static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE)), nullptr);
    CloseClipboard();
    ASSERT_TRUE(copied);
    ENHMETAHEADER header{};
    GetEnhMetaFileHeader(copied, sizeof header, &header);
    HDC screenDc = GetDC(nullptr);
    const int width = MulDiv(header.rclFrame.right - header.rclFrame.left, GetDeviceCaps(screenDc, HORZRES),
                             GetDeviceCaps(screenDc, HORZSIZE) * 100);
    const int height = MulDiv(header.rclFrame.bottom - header.rclFrame.top, GetDeviceCaps(screenDc, VERTRES),
                              GetDeviceCaps(screenDc, VERTSIZE) * 100);
    ASSERT_GT(width, 100);
    ASSERT_GT(height, 100);
    HDC memory = CreateCompatibleDC(screenDc);
    HBITMAP played = CreateCompatibleBitmap(screenDc, width, height);
    ReleaseDC(nullptr, screenDc);
    HGDIOBJ old = SelectObject(memory, played);
    RECT all{0, 0, width, height};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ASSERT_TRUE(PlayEnhMetaFile(memory, copied, &all));
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteEnhMetaFile(copied);
    ASSERT_TRUE(Win32Test::SaveBitmapPng(played, (WorkDir() / "results_copy_played.png").string()));
    const Pixels picture = Read(played);
    DeleteObject(played);

    // The grid: as many dotted lines across the plot, in the graticule's colour, as the screen shows.
    const COLORREF grid = GridColour(screen);
    ASSERT_NE(grid, CLR_INVALID);
    for (bool vertical : {true, false}) {
        SCOPED_TRACE(vertical ? "vertical grid lines" : "horizontal grid lines");
        const int onScreen = LinesOf(screen, grid, vertical);
        EXPECT_GE(onScreen, 3);
        EXPECT_GE(LinesOf(picture, grid, vertical), onScreen - 1);
    }
    // The fitted curve, in the run's colour, is unbroken from its first column to its last.
    const COLORREF run = RGB(0, 0, 255);
    int screenSpan = 0, pictureSpan = 0;
    EXPECT_EQ(BreaksOf(screen, run, screenSpan), 0);
    EXPECT_EQ(BreaksOf(picture, run, pictureSpan), 0);
    EXPECT_GT(pictureSpan, screenSpan / 2);
}

} // namespace
