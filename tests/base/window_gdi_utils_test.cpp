// Windows version tests, the top-level window snapshot, the default printer, dialog fonts, the clipboard
// metafile picture, the low-priority timer and the scoped lock.
#include "base/critical_section_lock.h"
#include "base/font_helpers.h"
#include "base/low_priority_timer.h"
#include "base/metafile_pict.h"
#include "base/printer_dc.h"
#include "base/topmost_window.h"
#include "base/version_test.h"

#include <owl/owl_test.h>
#include <win32_test.h>

#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <thread>

namespace {

class WindowGdiUtils : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        Win32Test::ResetUser();
        Win32Test::ResetGdi();
        Win32Test::ResetKernel();
        OwlTest::RemoveTestApplication();
    }
};

OSVERSIONINFOEXW Version(DWORD major, DWORD minor, DWORD platform = VER_PLATFORM_WIN32_NT) {
    OSVERSIONINFOEXW v{};
    v.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    v.dwMajorVersion = major;
    v.dwMinorVersion = minor;
    v.dwPlatformId = platform;
    return v;
}

TEST(VersionTests, RulesForEachRelease) {
    struct Case {
        DWORD major, minor, platform;
        bool xp, vista;
    } cases[] = {
        {5, 0, VER_PLATFORM_WIN32_NT, false, false}, {5, 1, VER_PLATFORM_WIN32_NT, true, false},
        {5, 2, VER_PLATFORM_WIN32_NT, false, false}, {6, 0, VER_PLATFORM_WIN32_NT, true, true},
        {10, 0, VER_PLATFORM_WIN32_NT, true, true},  {6, 0, 1 /* the 9x platform */, false, false},
    };
    for (const Case& c : cases) {
        OSVERSIONINFOEXW v = Version(c.major, c.minor, c.platform);
        EXPECT_EQ(IsWindowsXPOrLater(v), c.xp) << c.major << "." << c.minor;
        EXPECT_EQ(IsWindowsVistaOrLater(v), c.vista) << c.major << "." << c.minor;
    }
}

TEST(VersionTests, RunningSystemIsReadOnceAndKept) {
    // The stand-in reports Windows 7 by default; later changes do not reach the cached record.
    bool xp = IsWindowsXPOrLater();
    bool vista = IsWindowsVistaOrLater();
    Win32Test::SetWindowsVersion(5, 2);
    EXPECT_EQ(IsWindowsXPOrLater(), xp);
    EXPECT_EQ(IsWindowsVistaOrLater(), vista);
    EXPECT_EQ(GetCachedVersionInfo().dwOSVersionInfoSize, sizeof(OSVERSIONINFOW));
    Win32Test::ResetWindowsVersion();
}

HWND MakeWindow(DWORD style, HWND parent = nullptr) {
    return ::CreateWindowExW(0, WC_STATICW, L"", style, 0, 0, 50, 20, parent, nullptr, nullptr, nullptr);
}

TEST_F(WindowGdiUtils, SnapshotKeepsTopLevelWindowsWithTheirEnabledState) {
    HWND first = MakeWindow(WS_POPUP | WS_VISIBLE);
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, first);
    HWND disabled = MakeWindow(WS_POPUP | WS_DISABLED);
    ASSERT_TRUE(first && child && disabled);

    TopmostWindow snapshot;
    std::vector<HWND> expected;
    ::EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            if (!(::GetWindowLongW(w, GWL_STYLE) & WS_CHILD))
                reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&expected));
    ASSERT_EQ(snapshot.Entries().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(snapshot.Entries()[i].Window, expected[i]);
        EXPECT_NE(snapshot.Entries()[i].Window, child);
    }
    for (const auto& entry : snapshot.Entries())
        EXPECT_EQ(entry.Enabled != 0, entry.Window != disabled);
    EXPECT_EQ(snapshot.LastWindow(), expected.back());
}

TEST_F(WindowGdiUtils, OwnerIsTheHostWindowElseTheLastTopLevelWindowElseNone) {
    EXPECT_EQ(FindOwnerWindow(nullptr), nullptr);
    EXPECT_TRUE(TopmostWindow().IsEmpty());
    HWND a = MakeWindow(WS_POPUP);
    HWND b = MakeWindow(WS_POPUP);
    HWND last = TopmostWindow().LastWindow();
    EXPECT_TRUE(last == a || last == b);
    EXPECT_EQ(FindOwnerWindow(nullptr), last);
    EXPECT_EQ(FindOwnerWindow(a), a);
}

TEST_F(WindowGdiUtils, DefaultPrinterDeviceContext) {
    Win32Test::SetDefaultPrinter(L"");
    std::unique_ptr<owl::TDC> screen(CreateDefaultPrinterDC());
    EXPECT_NE(dynamic_cast<owl::TScreenDC*>(screen.get()), nullptr);

    Win32Test::SetDefaultPrinter(L"Office Laser,winspool,LPT1:");
    Win32Test::ClearCreateDCLog();
    std::unique_ptr<owl::TDC> printer(CreateDefaultPrinterDC());
    ASSERT_NE(dynamic_cast<owl::TPrintDC*>(printer.get()), nullptr);
    auto log = Win32Test::GetCreateDCLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].driver, L"winspool");
    EXPECT_EQ(log[0].device, L"Office Laser");
    EXPECT_EQ(log[0].port, L""); // the port is not passed on
}

LOGFONTW LogFontOf(HFONT font) {
    LOGFONTW lf{};
    ::GetObjectW(font, sizeof(lf), &lf);
    return lf;
}

TEST_F(WindowGdiUtils, PointSizesFollowResolutionAndExtents) {
    owl::TScreenDC screen;
    EXPECT_EQ(PointSizeToLogical(screen, 10), 13);
    EXPECT_EQ(PointSizeToLogical(screen, 12), 16);
    Win32Test::SetScreenDpi(120);
    owl::TScreenDC larger;
    EXPECT_EQ(PointSizeToLogical(larger, 10), 17);

    // Logical units twice as fine as device units double the height.
    owl::TMemoryDC memory(screen);
    memory.SetMapMode(MM_ANISOTROPIC);
    memory.SetWindowExt(owl::TSize(200, 200));
    memory.SetViewportExt(owl::TSize(100, 100));
    EXPECT_EQ(PointSizeToLogical(memory, 10), 26);
}

TEST_F(WindowGdiUtils, ShellDialogFontTakesTheUserInterfaceLanguage) {
    struct Case {
        LANGID language;
        LONG height;
    } cases[] = {{0x0409, 13}, {0x0411 /* Japanese */, 16}, {0x0804 /* Chinese */, 16}, {0x0407, 13}};
    for (const Case& c : cases) {
        OwlTest::SetApplicationLanguage(c.language);
        std::unique_ptr<owl::TFont> font(CreateShellDlgFont(nullptr, true, true));
        LOGFONTW lf = LogFontOf(*font);
        EXPECT_EQ(lf.lfHeight, c.height) << std::hex << c.language;
        EXPECT_EQ(lf.lfWeight, FW_BOLD);
        EXPECT_EQ(lf.lfUnderline, 1);
        EXPECT_EQ(lf.lfItalic, 0);
        EXPECT_EQ(lf.lfPitchAndFamily, 0x22);
        EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
        EXPECT_EQ(std::wstring(lf.lfFaceName), L"MS Shell Dlg 2");
    }
}

TEST_F(WindowGdiUtils, ShellDialogFontHandleEscapementAndPrecision) {
    owl::TScreenDC screen;
    EXPECT_FALSE(CreateShellDlgFontHandle(&screen, nullptr, 9, 0));

    HFONT upright = nullptr, rotated = nullptr, byDefault = nullptr;
    ASSERT_TRUE(CreateShellDlgFontHandle(&screen, &upright, 9, 0));
    ASSERT_TRUE(CreateShellDlgFontHandle(&screen, &rotated, 9, 900));
    ASSERT_TRUE(CreateShellDlgFontHandle(nullptr, &byDefault, 0, 0));
    LOGFONTW u = LogFontOf(upright), r = LogFontOf(rotated), d = LogFontOf(byDefault);
    EXPECT_EQ(u.lfHeight, 12);
    EXPECT_EQ(u.lfOutPrecision, OUT_DEFAULT_PRECIS); // a raster display
    EXPECT_EQ(r.lfEscapement, 900);
    EXPECT_EQ(r.lfOrientation, 900);
    EXPECT_EQ(r.lfOutPrecision, OUT_TT_ONLY_PRECIS);
    EXPECT_EQ(d.lfHeight, 13); // 10 points for an English user interface
    EXPECT_EQ(u.lfWeight, FW_NORMAL);
    for (HFONT f : {upright, rotated, byDefault})
        ::DeleteObject(f);
}

TEST_F(WindowGdiUtils, GuiFontForPrinterAndScreen) {
    owl::TScreenDC screen;
    TEXTMETRICW current{};
    screen.GetTextMetrics(current);
    std::unique_ptr<GuiFontForDC> font(CreateGuiFontForDC(screen, 10, true));
    LOGFONTW lf = LogFontOf(*font);
    owl::TDefaultGUIFont2 gui;
    EXPECT_EQ(std::wstring(lf.lfFaceName), gui.GetFaceName());
    EXPECT_EQ(lf.lfHeight, 13);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfPitchAndFamily, 0x12);
    EXPECT_EQ(lf.lfOutPrecision, OUT_DEFAULT_PRECIS);
    // The metrics are those of the font the context had, not of the new one.
    EXPECT_EQ(font->GetMetrics().tmHeight, current.tmHeight);
    EXPECT_EQ(font->GetMetrics().tmAveCharWidth, current.tmAveCharWidth);

    Win32Test::SetDefaultPrinter(L"PDF Printer,winspool,FILE:");
    std::unique_ptr<owl::TDC> printer(CreateDefaultPrinterDC());
    std::unique_ptr<GuiFontForDC> printerFont(CreateGuiFontForDC(*printer, 10, false));
    LOGFONTW plf = LogFontOf(*printerFont);
    EXPECT_EQ(plf.lfOutPrecision, OUT_TT_ONLY_PRECIS);
    EXPECT_EQ(plf.lfWeight, FW_NORMAL);
    EXPECT_EQ(plf.lfHeight, ::MulDiv(10, printer->GetDeviceCaps(LOGPIXELSY), 72));
}

TEST_F(WindowGdiUtils, FontCharSizeFromScreenMetrics) {
    owl::TFont font(L"MS Shell Dlg 2", 13);
    owl::TScreenDC screen;
    screen.SelectObject(font);
    TEXTMETRICW metrics{};
    screen.GetTextMetrics(metrics);
    SIZE size = GetFontCharSize(font);
    EXPECT_EQ(size.cx, metrics.tmAveCharWidth);
    EXPECT_EQ(size.cy, metrics.tmHeight + metrics.tmExternalLeading);
    EXPECT_GT(size.cx, 0);
}

HENHMETAFILE MakeMetafile(const RECT& frame) {
    HDC screen = ::GetDC(nullptr);
    HDC recorder = ::CreateEnhMetaFileW(screen, nullptr, &frame, nullptr);
    ::ReleaseDC(nullptr, screen);
    ::Rectangle(recorder, 10, 10, 100, 60);
    return ::CloseEnhMetaFile(recorder);
}

TEST_F(WindowGdiUtils, MetafilePictureTakesTheFrameExtents) {
    HENHMETAFILE metafile = MakeMetafile(RECT{0, 0, 5000, 3000});
    ASSERT_NE(metafile, nullptr);
    HDC screen = ::GetDC(nullptr);
    HGLOBAL block = MakeMetaFilePict(metafile, screen);
    ::ReleaseDC(nullptr, screen);
    ASSERT_NE(block, nullptr);
    auto* picture = static_cast<METAFILEPICT*>(::GlobalLock(block));
    EXPECT_EQ(picture->mm, MM_ANISOTROPIC);
    EXPECT_EQ(picture->xExt, 5000);
    EXPECT_EQ(picture->yExt, 3000);
    EXPECT_NE(picture->hMF, nullptr);
    ::DeleteMetaFile(picture->hMF);
    ::GlobalUnlock(block);
    ::GlobalFree(block);
    ::DeleteEnhMetaFile(metafile);
}

TEST_F(WindowGdiUtils, MetafilePictureLeavesNothingWhenTheBlockCannotBeMade) {
    HENHMETAFILE metafile = MakeMetafile(RECT{0, 0, 100, 100});
    size_t before = Win32Test::LiveGlobalBlocks();
    Win32Test::FailGlobalAlloc(0, 1);
    EXPECT_EQ(MakeMetaFilePict(metafile, nullptr), nullptr);
    EXPECT_EQ(Win32Test::LiveGlobalBlocks(), before);
    EXPECT_EQ(MakeMetaFilePict(nullptr, nullptr), nullptr);
    ::DeleteEnhMetaFile(metafile);
}

class CountingTimer : public Qor::LowPriorityTimer {
public:
    explicit CountingTimer(double seconds) : LowPriorityTimer(seconds) {}
    void OnTimer() override { ++Ticks; }
    int Ticks = 0;
};

TEST(LowPriorityTimerPeriod, MillisecondsFromSeconds) {
    EXPECT_EQ(Qor::LowPriorityTimer::PeriodToMilliseconds(0.0255), 26u);
    EXPECT_EQ(Qor::LowPriorityTimer::PeriodToMilliseconds(1.0), 1000u);
    EXPECT_EQ(Qor::LowPriorityTimer::PeriodToMilliseconds(0.0004), 0u);
    EXPECT_EQ(Qor::LowPriorityTimer::PeriodToMilliseconds(1e9), 2147483647u);
    EXPECT_EQ(Qor::LowPriorityTimer::PeriodToMilliseconds(HUGE_VAL), 2147483647u);
    // No period below 0: never the wrap to 49 days.
    for (double negative : {-0.5, -1e-9, -1e12, -HUGE_VAL, std::nan("")})
        EXPECT_EQ(Qor::LowPriorityTimer::PeriodToMilliseconds(negative), 0u) << negative;
}

TEST_F(WindowGdiUtils, ANegativePeriodMakesNoTimer) {
    for (double period : {-0.5, -1e12, std::nan("")}) {
        CountingTimer timer(period);
        EXPECT_EQ(timer.GetTimerId(), 0u) << period;
    }
}

TEST_F(WindowGdiUtils, TimerTicksOnItsPeriodAndStopsWithItsObject) {
    CountingTimer none(0.0);
    EXPECT_EQ(none.GetTimerId(), 0u);
    auto fast = std::make_unique<CountingTimer>(0.0255);
    CountingTimer slow(0.1);
    ASSERT_NE(fast->GetTimerId(), 0u);
    Win32Test::AdvanceTime(25);
    EXPECT_EQ(fast->Ticks, 0);
    Win32Test::AdvanceTime(1);
    EXPECT_EQ(fast->Ticks, 1);
    Win32Test::AdvanceTime(26 * 9);
    EXPECT_EQ(fast->Ticks, 10);
    EXPECT_EQ(slow.Ticks, 2); // 260 ms
    EXPECT_EQ(none.Ticks, 0);
    fast.reset();
    Win32Test::AdvanceTime(100);
    EXPECT_EQ(slow.Ticks, 3);
    EXPECT_EQ(none.Ticks, 0);
}

TEST(CriticalSectionLock, LeavesOnceAtTheEndOrEarly) {
    CRITICAL_SECTION section;
    ::InitializeCriticalSection(&section);
    auto othersCanEnter = [&] {
        bool entered = false;
        std::thread other([&] {
            entered = ::TryEnterCriticalSection(&section) != 0;
            if (entered)
                ::LeaveCriticalSection(&section);
        });
        other.join();
        return entered;
    };
    {
        Qor::CriticalSectionLock lock(&section);
        EXPECT_FALSE(othersCanEnter());
        lock.Unlock();
        EXPECT_TRUE(othersCanEnter());
    }
    // Held twice by this thread, the first lock's end leaves only once.
    ::EnterCriticalSection(&section);
    { Qor::CriticalSectionLock lock(&section); }
    EXPECT_FALSE(othersCanEnter());
    ::LeaveCriticalSection(&section);
    EXPECT_TRUE(othersCanEnter());
    { Qor::CriticalSectionLock none(nullptr); }
    ::DeleteCriticalSection(&section);
}

} // namespace
