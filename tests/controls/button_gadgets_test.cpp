// Toolbar button gadgets: repeating while held (and resuming when the pointer comes back), the toggling text
// buttons and their commands through a gadget window to the view, the state rules of the button types, sizes,
// text changes, the disabled look, and a picture of the eight run buttons.
#include "controls_fixture.h"

#include <owl/gadgetwi.h>

#include "controls/button_gadgets.h"

namespace {

constexpr UINT FirstRun = 1005;

// A view that handles its run buttons in its own EvCommand.
using RunView = CommandRecorder;

// The views' borderless gadget window: commands go on through OWL's window routing.
class RunBar : public owl::TGadgetWindow {
public:
    explicit RunBar(owl::TWindow* parent) : TGadgetWindow(parent, Horizontal, new owl::TGadgetWindowFont2()) {
        Attr.Style &= ~WS_BORDER;
        Attr.Style |= WS_CHILD;
    }
    LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override {
        return TWindow::EvCommand(id, control, notifyCode);
    }
};

class ButtonGadgetsTest : public ControlsTestBase {
protected:
    void SetUp() override {
        ControlsTestBase::SetUp();
        view = std::make_unique<RunView>(static_cast<owl::TWindow*>(nullptr), L"Results");
        view->Attr.Style = WS_POPUP | WS_VISIBLE;
        view->Attr.X = 50;
        view->Attr.Y = 50;
        view->Attr.W = 760;
        view->Attr.H = 80;
    }
    void TearDown() override {
        view.reset();
        ControlsTestBase::TearDown();
    }
    // One bar with one run button at x, as the Results View makes them.
    TextButtonGadget* AddRunButton(int index, int x) {
        auto* bar = new RunBar(view.get());
        bar->Attr.X = x;
        bar->Attr.Y = 8;
        bar->SetShrinkWrap(true, true);
        auto* button = new TextButtonGadget(static_cast<int>(FirstRun) + index);
        button->SetShadowStyle(owl::TButtonGadget::DoubleShadow);
        owl::TScreenDC dc;
        dc.SelectObject(bar->GetFont());
        TEXTMETRICW tm{};
        dc.GetTextMetrics(tm);
        button->SetSize(owl::TSize(int(tm.tmAveCharWidth * 1.1), 23));
        bar->Insert(*button);
        bars.push_back(bar);
        return button;
    }
    POINT CentreOf(size_t bar, owl::TGadget* gadget) const {
        const owl::TRect& b = gadget->GetBounds();
        return ScreenOf(bars[bar]->GetHandle(), (b.left + b.right) / 2, (b.top + b.bottom) / 2);
    }
    std::unique_ptr<RunView> view;
    std::vector<RunBar*> bars;
};

TEST_F(ButtonGadgetsTest, AHeldRepeatingButtonPostsOncePerPeriodAndResumesWhenThePointerComesBack) {
    auto* bar = new RunBar(view.get());
    bar->Attr.W = 200;
    auto* button =
        new SizableButtonGadget(owl::TResId(), 700, owl::TButtonGadget::Command, true, owl::TButtonGadget::Up);
    button->SetSize(owl::TSize(40, 20));
    button->RepeatPeriod = 100;
    bar->Insert(*button);
    bars.push_back(bar);
    view->Create();
    const POINT on = CentreOf(0, button);
    Win32Test::MoveMouse(on);
    Win32Test::MouseDown();
    EXPECT_NE(button->GetRepeatTimer(), 0u);
    Win32Test::AdvanceTime(350);
    EXPECT_EQ(view->Commands.size(), 3u);
    Win32Test::MoveMouse(POINT{on.x, on.y + 100}); // off the button, still held
    EXPECT_EQ(button->GetRepeatTimer(), 0u);
    Win32Test::AdvanceTime(300);
    EXPECT_EQ(view->Commands.size(), 3u);
    Win32Test::MoveMouse(on); // back over it
    Win32Test::AdvanceTime(200);
    EXPECT_EQ(view->Commands.size(), 5u);
    Win32Test::MouseUp(); // the click itself
    EXPECT_EQ(button->GetRepeatTimer(), 0u);
    Win32Test::AdvanceTime(500);
    EXPECT_EQ(view->Commands, std::vector<UINT>(6, 700));
}

TEST_F(ButtonGadgetsTest, ARunButtonTogglesAndItsCommandReachesTheView) {
    TextButtonGadget* run = AddRunButton(0, 44);
    view->Create();
    EXPECT_EQ(run->GetLayoutFlags(), 0x202u);
    EXPECT_EQ(run->GetButtonType(), owl::TButtonGadget::NonExclusive);
    EXPECT_TRUE(run->GetEnabled());
    Win32Test::MoveMouse(CentreOf(0, run));
    Win32Test::MouseDown();
    Win32Test::MouseUp();
    EXPECT_EQ(run->GetButtonState(), owl::TButtonGadget::Down);
    Win32Test::AdvanceTime(600);
    Win32Test::MouseDown();
    Win32Test::MouseUp();
    EXPECT_EQ(run->GetButtonState(), owl::TButtonGadget::Up);
    EXPECT_EQ(view->Commands, (std::vector<UINT>{FirstRun, FirstRun}));
    // An idle pass of command enabling leaves it enabled: the view handles the command in code.
    OwlTest::RunIdleActions();
    EXPECT_TRUE(run->GetEnabled());

    // Without the gadget window's flag the command goes straight to the window's parent.
    run->SetFlags(run->GetFlags() & ~UINT(owl::TGadget::gfPostToWindow));
    Win32Test::AdvanceTime(600);
    Win32Test::MouseDown();
    Win32Test::MouseUp();
    EXPECT_EQ(view->Commands.size(), 3u);
}

TEST_F(ButtonGadgetsTest, ExclusiveAndSemiExclusiveButtonsSendOnlyWhenTheyEndDown) {
    auto* bar = new RunBar(view.get());
    bar->Attr.W = 300;
    auto make = [&](int id, owl::TButtonGadget::TType type, owl::TButtonGadget::TState state) {
        auto* b = new SizableButtonGadget(owl::TResId(), id, type, true, state);
        b->SetSize(owl::TSize(30, 20));
        bar->Insert(*b);
        return b;
    };
    SizableButtonGadget* a = make(1, owl::TButtonGadget::Exclusive, owl::TButtonGadget::Down);
    SizableButtonGadget* b = make(2, owl::TButtonGadget::Exclusive, owl::TButtonGadget::Up);
    SizableButtonGadget* s = make(3, owl::TButtonGadget::SemiExclusive, owl::TButtonGadget::Up);
    auto* off =
        new SizableButtonGadget(owl::TResId(), 4, owl::TButtonGadget::NonExclusive, false, owl::TButtonGadget::Up);
    off->SetSize(owl::TSize(30, 20));
    bar->Insert(*off);
    bars.push_back(bar);
    view->Create();
    auto click = [&](owl::TGadget* g) {
        Win32Test::AdvanceTime(600);
        Win32Test::MoveMouse(CentreOf(0, g));
        Win32Test::MouseDown();
        Win32Test::MouseUp();
    };
    click(a); // already down: stays down, sends again
    click(b); // goes down, a comes up
    EXPECT_EQ(a->GetButtonState(), owl::TButtonGadget::Up);
    EXPECT_EQ(b->GetButtonState(), owl::TButtonGadget::Down);
    click(s); // semi-exclusive: down
    EXPECT_EQ(b->GetButtonState(), owl::TButtonGadget::Up);
    click(s); // and up again, which sends nothing
    EXPECT_EQ(s->GetButtonState(), owl::TButtonGadget::Up);
    off->SetEnabled(false);
    click(off); // disabled: nothing
    Win32Test::PumpUntilIdle();
    EXPECT_EQ(view->Commands, (std::vector<UINT>{1, 2, 3}));
}

TEST_F(ButtonGadgetsTest, SizesFromTheTextOrFromTwentyCharacters) {
    TextButtonGadget* fixed = AddRunButton(0, 44);
    auto* bar = new RunBar(view.get());
    bar->Attr.Y = 40;
    auto* wrapped = new TextButtonGadget(900);
    wrapped->SetText(L"Run 12 (ch 3)");
    bar->Insert(*wrapped);
    bars.push_back(bar);
    view->Create();
    owl::TScreenDC dc;
    dc.SelectObject(bars[0]->GetFont());
    TEXTMETRICW tm{};
    dc.GetTextMetrics(tm);
    const owl::TSize text = dc.GetTextExtent(L"Run 12 (ch 3)");
    owl::TSize want;
    fixed->GetDesiredSize(want);
    // The size it was given (never less than its borders and margins), plus twenty average characters.
    const auto& fb = fixed->GetBorders();
    const auto& fm = fixed->GetMargins();
    const int outer = std::max(int(tm.tmAveCharWidth * 1.1), int(fb.Left + fb.Right) + fm.Left + fm.Right);
    EXPECT_EQ(want.cx, outer + 20 * tm.tmAveCharWidth);
    EXPECT_EQ(want.cy, 23);
    wrapped->GetDesiredSize(want);
    const auto& borders = wrapped->GetBorders();
    const auto& margins = wrapped->GetMargins();
    EXPECT_EQ(want.cx, text.cx + int(borders.Left + borders.Right) + margins.Left + margins.Right);
    EXPECT_EQ(want.cy, tm.tmHeight + 2 + int(borders.Top + borders.Bottom) + margins.Top + margins.Bottom);
    // The bar took the gadget's width and kept it through painting (the border style is set as it paints).
    Win32Test::PumpUntilIdle();
    EXPECT_EQ(wrapped->GetBounds().Width(), want.cx);
}

TEST_F(ButtonGadgetsTest, TheSameTextAgainDoesNotRepaint) {
    TextButtonGadget* run = AddRunButton(0, 44);
    run->SetText(L"Run 1");
    view->Create();
    Win32Test::PumpUntilIdle();
    RECT dirty{};
    run->SetText(L"Run 1");
    EXPECT_FALSE(::GetUpdateRect(bars[0]->GetHandle(), &dirty, FALSE));
    std::wstring copy = L"Run 1";
    run->SetText(copy.c_str());
    EXPECT_FALSE(::GetUpdateRect(bars[0]->GetHandle(), &dirty, FALSE));
    run->SetText(L"Run 1 \u2022");
    EXPECT_TRUE(::GetUpdateRect(bars[0]->GetHandle(), &dirty, FALSE));
    EXPECT_EQ(dirty.right - dirty.left, run->GetBounds().Width());
    run->SetText(nullptr);
    EXPECT_STREQ(run->GetText(), L"");
}

// A shown run's button is down: its face is the 3D highlight colour, not the button face, except while the user
// holds it pressed.
TEST_F(ButtonGadgetsTest, ADownRunButtonShowsTheHighlightBehindItsText) {
    ASSERT_NE(::GetSysColor(COLOR_3DHILIGHT), ::GetSysColor(COLOR_BTNFACE));
    TextButtonGadget* run = AddRunButton(0, 44);
    run->SetText(L"Run 1");
    view->Create();
    auto face = [&] {
        Win32Test::PumpUntilIdle();
        const owl::TRect b = run->GetBounds();
        return Win32Test::WindowPixel(bars[0]->GetHandle(), b.left + 4, b.top + 4); // inside the 3-pixel border
    };
    EXPECT_EQ(face(), ::GetSysColor(COLOR_BTNFACE)) << "up";
    run->SetButtonState(owl::TButtonGadget::Down);
    EXPECT_EQ(face(), ::GetSysColor(COLOR_3DHILIGHT)) << "down";
    Win32Test::MoveMouse(CentreOf(0, run));
    Win32Test::MouseDown();
    EXPECT_EQ(face(), ::GetSysColor(COLOR_BTNFACE)) << "down and held pressed";
    Win32Test::MouseUp();
    EXPECT_EQ(run->GetButtonState(), owl::TButtonGadget::Up);
    EXPECT_EQ(face(), ::GetSysColor(COLOR_BTNFACE)) << "up again";
}

TEST_F(ButtonGadgetsTest, ADisabledTextButtonShowsItsTextEmbossed) {
    TextButtonGadget* run = AddRunButton(0, 44);
    run->SetText(L"Run 1");
    view->Create();
    run->SetEnabled(false);
    Win32Test::PumpUntilIdle();
    const owl::TRect b = run->GetBounds();
    int highlight = 0, shadow = 0;
    for (int y = b.top + 3; y < b.bottom - 3; ++y)
        for (int x = b.left + 3; x < b.right - 3; ++x) {
            COLORREF c = Win32Test::WindowPixel(bars[0]->GetHandle(), x, y);
            highlight += c == ::GetSysColor(COLOR_3DHILIGHT);
            shadow += c == ::GetSysColor(COLOR_3DSHADOW);
        }
    EXPECT_GT(highlight, 0);
    EXPECT_GT(shadow, 0);
}

TEST_F(ButtonGadgetsTest, PictureOfTheEightRunButtonsWithOneMarked) {
    int x = 44;
    std::vector<TextButtonGadget*> runs;
    for (int i = 0; i < 8; ++i) {
        runs.push_back(AddRunButton(i, x));
        x += 88;
    }
    view->MoveWindow(50, 50, 44 + 8 * 140, 40);
    view->Create();
    x = 44;
    for (int i = 0; i < 8; ++i) {
        std::wstring label = L"Run " + std::to_wstring(i + 1);
        if (i == 2)
            label += L" \u2022"; // the run whose fitted parameters are shown
        runs[size_t(i)]->SetText(label.c_str());
        // Runs 1 to 5 are shown (down); the rest hidden (up).
        runs[size_t(i)]->SetButtonState(i < 5 ? owl::TButtonGadget::Down : owl::TButtonGadget::Up);
        // Side by side, each bar as wide as its button.
        bars[size_t(i)]->MoveWindow(x, 8, bars[size_t(i)]->Attr.W, bars[size_t(i)]->Attr.H, true);
        x += bars[size_t(i)]->Attr.W;
    }
    runs[7]->SetEnabled(false);
    Win32Test::PumpUntilIdle();
    EXPECT_TRUE(Win32Test::SaveWindowPng(view->GetHandle(), (PictureDir() / "run_buttons.png").string()));
}

} // namespace
