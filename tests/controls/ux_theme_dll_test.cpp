// The visual-styles wrapper: each entry reaches the library's function of that name with the wrapper's fixed
// arguments, and results come back unchanged.
#include "controls_fixture.h"

#include <vssym32.h>

#include "controls/ux_theme_dll.h"

namespace {

using QorLinkingUtils::UxThemeDLL;
using UxThemeWrapper = ControlsTestBase;

TEST_F(UxThemeWrapper, EntriesPassTheirArgumentsAndResultsThrough) {
    HWND window = MakeTopWindow(100, 60);
    HTHEME theme = UxThemeDLL::OpenThemeData(window, L"BUTTON");
    ASSERT_NE(theme, nullptr);
    EXPECT_TRUE(UxThemeDLL::IsThemeActive());
    EXPECT_TRUE(UxThemeDLL::IsAppThemed());
    HDC dc = ::GetDC(window);
    RECT r{0, 0, 40, 20};
    EXPECT_EQ(UxThemeDLL::DrawThemeBackground(theme, dc, BP_PUSHBUTTON, PBS_HOT, &r), S_OK);
    EXPECT_EQ(UxThemeDLL::DrawThemeText(theme, dc, BP_PUSHBUTTON, PBS_HOT, L"Text", DT_SINGLELINE, &r), S_OK);
    RECT extent{};
    EXPECT_EQ(
        UxThemeDLL::GetThemeTextExtent(theme, dc, BP_PUSHBUTTON, PBS_HOT, L"Text", DT_SINGLELINE, nullptr, &extent),
        S_OK);
    EXPECT_EQ(extent.right - extent.left, TextWidth(dc, L"Text"));
    SIZE size{};
    EXPECT_EQ(UxThemeDLL::GetThemePartSize(theme, dc, BP_CHECKBOX, 1, nullptr, TS_DRAW, &size), S_OK);
    HRGN region = nullptr;
    EXPECT_EQ(UxThemeDLL::GetThemeBackgroundRegion(theme, dc, BP_PUSHBUTTON, 1, &r, &region), S_OK);
    ::DeleteObject(region);
    ::ReleaseDC(window, dc);

    // A failure is the caller's to handle: it comes back as it is.
    Win32Test::FailThemeCall("DrawThemeBackground", E_OUTOFMEMORY, 1);
    dc = ::GetDC(window);
    EXPECT_EQ(UxThemeDLL::DrawThemeBackground(theme, dc, BP_PUSHBUTTON, 1, &r), E_OUTOFMEMORY);
    ::ReleaseDC(window, dc);
    EXPECT_EQ(UxThemeDLL::CloseThemeData(theme), S_OK);

    auto log = Win32Test::GetThemeCallLog();
    auto text = std::find_if(log.begin(), log.end(), [](const auto& c) { return c.function == "DrawThemeText"; });
    ASSERT_NE(text, log.end());
    EXPECT_EQ(text->text, L"Text"); // the whole text: the count is -1

    Win32Test::SetThemeMode(Win32Test::ThemeMode::Classic);
    EXPECT_FALSE(UxThemeDLL::IsAppThemed());
    EXPECT_EQ(UxThemeDLL::OpenThemeData(window, L"BUTTON"), nullptr);
}

} // namespace
