// The bitmap-and-text button: its hover text on the virtual clock, clicks reaching the parent, latching, the
// theme states it paints, the classic look when styles go away, the disabled glyph, and a picture of the help
// button in each state.
#include "controls_fixture.h"
#include "platform/owl/dialog_template_builder.h"

#include <owl/dialog.h>

#include <vssym32.h>

#include <cmath>

#include "controls/bmp_txt_button.h"

namespace {

using QorControls::TBmpTxtButton;

constexpr UINT HelpGlyph = 125;

class ClickParent : public owl::TWindow {
public:
    using TWindow::TWindow;
    std::vector<UINT> Clicks;
    LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override {
        if (control && notifyCode == BN_CLICKED)
            Clicks.push_back(id);
        return TWindow::EvCommand(id, control, notifyCode);
    }
};

class BmpTxtButtonTest : public ControlsTestBase {
protected:
    void SetUp() override {
        ControlsTestBase::SetUp();
        parent = std::make_unique<ClickParent>(static_cast<owl::TWindow*>(nullptr), L"parent");
        parent->Attr.Style = WS_POPUP | WS_VISIBLE;
        parent->Attr.X = 100;
        parent->Attr.Y = 100;
        parent->Attr.W = 300;
        parent->Attr.H = 120;
        parent->Create();
    }
    void TearDown() override {
        parent.reset();
        ControlsTestBase::TearDown();
    }
    TBmpTxtButton* MakeButton(const wchar_t* hover, int x = 20, int id = 1164) {
        auto* button =
            new TBmpTxtButton(parent.get(), id, L"", x, 20, 32, 28, owl::TGlyphButton::btCustom, false, nullptr);
        button->SetPopupText(hover);
        button->Create();
        button->SetGlyph(HelpGlyph);
        Win32Test::PumpUntilIdle();
        return button;
    }
    static POINT Centre(TBmpTxtButton* button) { return ScreenOf(button->GetHandle(), 16, 14); }
    static void Away() { Win32Test::MoveMouse(POINT{5, 5}); }
    std::unique_ptr<ClickParent> parent;
};

TEST_F(BmpTxtButtonTest, TheHoverTextComesAfterHalfASecondAndGoesAfterFiveAndAHalf) {
    TBmpTxtButton* button = MakeButton(L"Display help on the Auto-Analyze Selection dialog");
    const POINT at = Centre(button);
    Win32Test::MoveMouse(at);
    Win32Test::AdvanceTime(499);
    EXPECT_EQ(button->GetHoverPopup(), nullptr);
    Win32Test::AdvanceTime(1);
    ASSERT_NE(button->GetHoverPopup(), nullptr);
    EXPECT_EQ(button->GetHoverPopup()->GetText().wstr(), L"Display help on the Auto-Analyze Selection dialog");
    EXPECT_EQ(button->GetHoverPopup()->GetWindowRect().TopLeft(), owl::TPoint(at.x - 3 + 2, at.y + 19 + 2));
    Win32Test::AdvanceTime(4500); // 5000 ms: still up
    EXPECT_NE(button->GetHoverPopup(), nullptr);
    Win32Test::AdvanceTime(500); // the eleventh tick, past the limit
    EXPECT_EQ(button->GetHoverPopup(), nullptr);
    // Still resting: not again until the pointer has left.
    Win32Test::MoveMouse(POINT{at.x + 1, at.y});
    Win32Test::AdvanceTime(2000);
    EXPECT_EQ(button->GetHoverPopup(), nullptr);
    Away();
    Win32Test::MoveMouse(at);
    Win32Test::AdvanceTime(500);
    EXPECT_NE(button->GetHoverPopup(), nullptr);
    // Leaving closes it.
    Away();
    EXPECT_EQ(button->GetHoverPopup(), nullptr);
}

TEST_F(BmpTxtButtonTest, WithoutAHoverTextNoTimerRuns) {
    TBmpTxtButton* button = MakeButton(L"");
    Win32Test::MoveMouse(Centre(button));
    Win32Test::AdvanceTime(3000);
    EXPECT_EQ(button->GetHoverPopup(), nullptr);
}

TEST_F(BmpTxtButtonTest, AClickReachesTheParentAndEndsTheHoverTextUntilThePointerLeaves) {
    TBmpTxtButton* button = MakeButton(L"Get Table View help");
    const POINT at = Centre(button);
    Win32Test::MoveMouse(at);
    Win32Test::AdvanceTime(500);
    ASSERT_NE(button->GetHoverPopup(), nullptr);
    Win32Test::MouseDown();
    EXPECT_EQ(button->GetHoverPopup(), nullptr); // closed at once
    Win32Test::MouseUp();
    EXPECT_EQ(parent->Clicks, (std::vector<UINT>{1164}));
    Win32Test::MoveMouse(POINT{at.x + 2, at.y});
    Win32Test::AdvanceTime(3000);
    EXPECT_EQ(button->GetHoverPopup(), nullptr);
    Away();
    Win32Test::MoveMouse(at);
    Win32Test::AdvanceTime(500);
    EXPECT_NE(button->GetHoverPopup(), nullptr);

    // A key closes it too.
    Win32Test::PressKey(VK_SHIFT);
    EXPECT_EQ(button->GetHoverPopup(), nullptr);

    // A release outside the button sends nothing.
    Win32Test::MouseDown();
    Win32Test::MoveMouse(POINT{at.x + 100, at.y + 60});
    Win32Test::MouseUp();
    EXPECT_EQ(parent->Clicks.size(), 1u);
}

TEST_F(BmpTxtButtonTest, TheTwoDialogFormsAndTheirIds) {
    auto* created = new TBmpTxtButton(parent.get(), Qor::String(L"hover"), false, nullptr);
    created->Create();
    created->MoveWindow(100, 20, 32, 28, true);
    EXPECT_EQ(created->GetId(), 9);
    Win32Test::Click(created->GetHandle(), 10, 10);
    EXPECT_EQ(parent->Clicks, (std::vector<UINT>{9}));

    static DialogTemplateBuilder builder(WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 120, 50, L"Settings");
    static bool built = false;
    if (!built) {
        builder.Item(0x80, 1164, BS_PUSHBUTTON | WS_TABSTOP, 90, 5, 20, 16);
        built = true;
    }
    owl::TDialog dialog(nullptr, *builder.Get(), owl::AutoDelete);
    auto* help = new TBmpTxtButton(&dialog, Qor::String(L"Display help on the Tirova Settings dialog"), nullptr);
    dialog.Create();
    help->SetGlyph(HelpGlyph);
    EXPECT_EQ(help->GetHandle(), ::GetDlgItem(dialog.GetHandle(), 1164));
    ASSERT_NE(help->GetGlyph(), nullptr);
    EXPECT_EQ(help->GetGlyph()->Size(), owl::TSize(16, 16));
}

TEST_F(BmpTxtButtonTest, ALatchingButtonStaysPushedUntilTheNextClick) {
    TBmpTxtButton* button = MakeButton(L"");
    button->SetLatching(true);
    Win32Test::Click(button->GetHandle(), 10, 10);
    EXPECT_TRUE(button->IsToggled());
    EXPECT_TRUE(button->IsSet(owl::TGlyphButton::biPushed));
    Win32Test::AdvanceTime(600); // not a double click: that counts as a release
    Win32Test::Click(button->GetHandle(), 10, 10);
    EXPECT_FALSE(button->IsToggled());
    EXPECT_FALSE(button->IsSet(owl::TGlyphButton::biPushed));
    EXPECT_EQ(parent->Clicks.size(), 2u);
}

TEST_F(BmpTxtButtonTest, ThemedStatesFollowTheButtonsFlags) {
    TBmpTxtButton* button = MakeButton(L"");
    auto lastState = [&] {
        int state = -1;
        for (const auto& call : Win32Test::GetThemeCallLog())
            if (call.function == "DrawThemeBackground" && call.themeClass == L"BUTTON" && call.part == BP_PUSHBUTTON)
                state = call.state;
        return state;
    };
    auto repaint = [&] {
        Win32Test::ClearThemeCallLog();
        button->Invalidate(false);
        Win32Test::PumpUntilIdle();
    };
    repaint();
    EXPECT_EQ(lastState(), PBS_NORMAL);
    Win32Test::ClearThemeCallLog();
    Win32Test::MoveMouse(Centre(button));
    Win32Test::PumpUntilIdle();
    EXPECT_EQ(lastState(), PBS_HOT);
    Win32Test::ClearThemeCallLog();
    Win32Test::MouseDown();
    EXPECT_EQ(lastState(), PBS_PRESSED);
    Win32Test::MouseUp();
    Away();
    button->Set(owl::TGlyphButton::biDefault);
    repaint();
    EXPECT_EQ(lastState(), PBS_DEFAULTED);
    button->EnableWindow(false);
    repaint();
    EXPECT_EQ(lastState(), PBS_DISABLED);
    EXPECT_FALSE(button->IsClassic());

    // Visual styles switched off while the button exists: the next paint is classic.
    Win32Test::SetThemeMode(Win32Test::ThemeMode::Classic);
    repaint();
    EXPECT_TRUE(button->IsClassic());
    EXPECT_EQ(lastState(), -1);
}

TEST_F(BmpTxtButtonTest, ModeChangesReleaseThePushedButton) {
    TBmpTxtButton* button = MakeButton(L"");
    Win32Test::MoveMouse(Centre(button));
    Win32Test::MouseDown();
    ASSERT_TRUE(button->IsSet(owl::TGlyphButton::biPushed));
    button->SendMessage(WM_CANCELMODE);
    EXPECT_FALSE(button->IsSet(owl::TGlyphButton::biPushed));
    EXPECT_NE(::GetCapture(), button->GetHandle());
    Win32Test::MouseUp();
    EXPECT_TRUE(parent->Clicks.empty());

    Win32Test::MouseDown();
    button->EnableWindow(false);
    EXPECT_FALSE(button->IsSet(owl::TGlyphButton::biPushed));
    EXPECT_TRUE(button->IsSet(owl::TGlyphButton::biDisabled));
    Win32Test::MouseUp();
    button->EnableWindow(true);
    EXPECT_FALSE(button->IsSet(owl::TGlyphButton::biDisabled));
}

TEST_F(BmpTxtButtonTest, TheEnabledGlyphLeavesItsCornerColourOutAndTheDisabledOneIsGrey) {
    TBmpTxtButton* button = MakeButton(L"");
    Away();
    Win32Test::PumpUntilIdle();
    // The question mark's ink, in the glyph's place (centred in the button).
    const int left = (32 - 16) / 2, top = (28 - 16) / 2;
    const COLORREF ink = Win32Test::WindowPixel(button->GetHandle(), left + 7, top + 12);
    EXPECT_EQ(ink, RGB(0, 0, 140));
    const COLORREF background = Win32Test::WindowPixel(button->GetHandle(), left + 1, top + 1);
    EXPECT_EQ(background, Win32Test::GetThemePartColor(L"BUTTON", BP_PUSHBUTTON, PBS_NORMAL));
    button->EnableWindow(false);
    Win32Test::PumpUntilIdle();
    const COLORREF grey = Win32Test::WindowPixel(button->GetHandle(), left + 7, top + 12);
    // Through the colour matrix: 0.2463 * 140 / 255 + 0.4, in every channel.
    const int expected = int(255 * (0.4 * std::sin(0.6632251157578453) * 140 / 255 + 0.4) + 0.5);
    EXPECT_NEAR(GetRValue(grey), expected, 2);
    EXPECT_EQ(GetRValue(grey), GetGValue(grey));
    EXPECT_EQ(GetGValue(grey), GetBValue(grey));
}

TEST_F(BmpTxtButtonTest, PictureOfTheHelpButtonInEachState) {
    PictureSheet sheet(4 * 60 + 60, 2 * 50 + 30);
    for (bool themed : {true, false}) {
        Win32Test::SetThemeMode(themed ? Win32Test::ThemeMode::Themed : Win32Test::ThemeMode::Classic);
        TBmpTxtButton* button = MakeButton(L"");
        const int row = themed ? 10 : 60;
        Away();
        Win32Test::PumpUntilIdle();
        sheet.Paste(button->GetHandle(), 10, row); // normal
        Win32Test::MoveMouse(Centre(button));
        Win32Test::PumpUntilIdle();
        sheet.Paste(button->GetHandle(), 70, row); // hot
        Win32Test::MouseDown();
        Win32Test::PumpUntilIdle();
        sheet.Paste(button->GetHandle(), 130, row); // pressed
        Win32Test::MouseUp();
        Away();
        button->EnableWindow(false);
        Win32Test::PumpUntilIdle();
        sheet.Paste(button->GetHandle(), 190, row); // disabled
        button->Destroy();
        delete button;
    }
    sheet.Label(10, 108, L"normal   hot   pressed   disabled");
    EXPECT_TRUE(sheet.Save(PictureDir() / "help_button_states.png", 2));
}

} // namespace
