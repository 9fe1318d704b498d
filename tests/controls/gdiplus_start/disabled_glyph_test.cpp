// A disabled help button drawn before any toolbar of the process has started GDI+ still shows its glyph (in its
// own program: GDI+ starts once per process).
#include "controls/controls_fixture.h"

#include <vssym32.h>

#include "controls/bmp_txt_button.h"

TEST_F(ControlsTestBase, ADisabledGlyphDrawsBeforeAnyToolbarStartedGdiplus) {
    ASSERT_FALSE(Win32Test::IsGdiplusStarted());
    owl::TWindow parent(static_cast<owl::TWindow*>(nullptr), L"dialog");
    parent.Attr.Style = WS_POPUP | WS_VISIBLE;
    parent.Attr.W = 100;
    parent.Attr.H = 60;
    parent.Create();
    auto* help =
        new QorControls::TBmpTxtButton(&parent, 1164, L"", 10, 10, 32, 28, owl::TGlyphButton::btCustom, false, nullptr);
    help->Create();
    help->SetGlyph(125);
    help->EnableWindow(false);
    Win32Test::PumpUntilIdle();
    // The question mark's ink, greyed through the colour matrix, not the button's themed background.
    const COLORREF ink = Win32Test::WindowPixel(help->GetHandle(), (32 - 16) / 2 + 7, (28 - 16) / 2 + 12);
    EXPECT_NE(ink, Win32Test::GetThemePartColor(L"BUTTON", BP_PUSHBUTTON, PBS_DISABLED));
    EXPECT_EQ(GetRValue(ink), GetBValue(ink));
    EXPECT_TRUE(Win32Test::IsGdiplusStarted());
}
