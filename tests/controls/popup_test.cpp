// Hover texts: the pop-up's size from its wrapped text, its place kept inside the work area, its colours, the
// host's switch that hides it; and the tooltip that stays up from TTM_POPUP to TTM_POP.
#include "controls_fixture.h"

#include <owl/gadgetwi.h>

#include "controls/popup.h"
#include "controls/tool_tips.h"

namespace {

// An owner that holds only the owned base.
[[gnu::noinline]] void DeleteOwned(OwnedBase* owned) { delete owned; }

class PopupTest : public ControlsTestBase {
protected:
    void SetUp() override {
        ControlsTestBase::SetUp();
        owner = std::make_unique<owl::TWindow>(static_cast<owl::TWindow*>(nullptr), L"owner");
        owner->Attr.Style = WS_POPUP | WS_VISIBLE;
        owner->Attr.X = 50;
        owner->Attr.Y = 50;
        owner->Attr.W = 200;
        owner->Attr.H = 100;
        owner->Create();
    }
    void TearDown() override {
        owner.reset();
        ControlsTestBase::TearDown();
    }
    // The text's box as the pop-up measures it: wrapped in 300 pixels, in the gadget windows' font.
    static SIZE Measured(const std::wstring& text) {
        owl::TGadgetWindowFont2 font;
        owl::TScreenDC dc;
        dc.SelectObject(font);
        RECT box{0, 0, Qor::Popup::WrapWidth, 0};
        ::DrawTextW(dc, text.c_str(), -1, &box, DT_CALCRECT | DT_WORDBREAK);
        return SIZE{box.right - box.left, box.bottom - box.top};
    }
    static RECT WorkArea() {
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
        return info.rcWork;
    }
    std::unique_ptr<owl::TWindow> owner;
};

TEST_F(PopupTest, ItsSizeIsTheWrappedTextsAndItSitsBelowRightOfThePoint) {
    const std::wstring text = L"Display help on the Auto-Analyze Selection dialog";
    Qor::Popup popup(owner.get(), POINT{300, 200}, text.c_str());
    SIZE measured = Measured(text);
    owl::TRect r = popup.GetWindowRect();
    EXPECT_EQ(r.TopLeft(), owl::TPoint(302, 202));
    EXPECT_EQ(r.Width(), measured.cx + 5);
    EXPECT_EQ(r.Height(), measured.cy + 2);
    EXPECT_TRUE(popup.IsWindowVisible());
    EXPECT_FALSE(popup.IsWindowEnabled()); // it never takes input or the focus
    EXPECT_NE(::GetFocus(), popup.GetHandle());

    // The background is the pop-up colour, the text black, drawn one pixel in from the left.
    EXPECT_EQ(Win32Test::WindowPixel(popup.GetHandle(), r.Width() - 3, r.Height() - 2), Qor::PopupBackgroundColor);
    bool ink = false;
    for (int y = 1; y < r.Height() - 1 && !ink; ++y)
        for (int x = 1; x < r.Width() - 1 && !ink; ++x)
            ink = Win32Test::WindowPixel(popup.GetHandle(), x, y) == RGB(0, 0, 0);
    EXPECT_TRUE(ink);
}

TEST_F(PopupTest, LongTextsWrapAndAWordTooLongWidensTheBox) {
    std::wstring words;
    for (int i = 0; i < 30; ++i)
        words += L"response ";
    Qor::Popup wrapped(owner.get(), POINT{10, 10}, words.c_str());
    EXPECT_LE(wrapped.GetWindowRect().Width(), Qor::Popup::WrapWidth + 5);
    EXPECT_GT(wrapped.GetWindowRect().Height(), Measured(L"response").cy * 2);

    const std::wstring word(80, L'W');
    Qor::Popup wide(owner.get(), POINT{10, 10}, word.c_str());
    EXPECT_EQ(wide.GetWindowRect().Width(), Measured(word).cx + 5);
    EXPECT_GT(wide.GetWindowRect().Width(), Qor::Popup::WrapWidth + 5);
}

TEST_F(PopupTest, ItStaysInsideTheWorkAreaOnTheRightAndFlipsAboveAtTheBottom) {
    const RECT work = WorkArea();
    Qor::Popup right(owner.get(), POINT{work.right - 20, 300}, L"near the right edge");
    owl::TRect r = right.GetWindowRect();
    EXPECT_EQ(r.right, work.right - 10);

    const POINT low{400, work.bottom - 5 - 2}; // the pop-up's own position lies 5 pixels above the bottom
    Qor::Popup bottom(owner.get(), low, L"near the bottom");
    owl::TRect b = bottom.GetWindowRect();
    EXPECT_EQ(b.top, low.y + 2 - b.Height() - 3);
    EXPECT_EQ(b.left, low.x + 2);

    // Left and top are not adjusted.
    Qor::Popup offLeft(owner.get(), POINT{work.left - 30, work.top - 30}, L"x");
    EXPECT_EQ(offLeft.GetWindowRect().TopLeft(), owl::TPoint(work.left - 28, work.top - 28));
}

TEST_F(PopupTest, WithPopUpHintsSwitchedOffInTheHostItExistsButStaysHidden) {
    VelmoraTest::SetSetting(L"qor\\application\\visible", false);
    Qor::Popup popup(owner.get(), POINT{100, 100}, L"hidden");
    EXPECT_TRUE(popup.IsWindow());
    EXPECT_FALSE(popup.IsWindowVisible());
}

TEST_F(PopupTest, APopupToolTipStaysUpUntilItIsToldToGo) {
    auto* tip = new Qor::PopupToolTip(owner.get());
    tip->Create();
    EXPECT_EQ(tip->GetStyle() & (TTS_NOANIMATE | TTS_NOFADE), DWORD(TTS_NOANIMATE | TTS_NOFADE));
    EXPECT_EQ(tip->GetExStyle() & WS_EX_TOPMOST, 0u);
    owl::TToolInfo tool(owner->GetHandle(), owl::TRect(0, 0, 200, 100), 1, L"Get Table View help");
    tip->AddTool(tool);
    tip->Activate(true);

    tip->Popup();
    ASSERT_TRUE(tip->IsWindowVisible());
    Win32Test::AdvanceTime(60000); // the control's own timers would have hidden it long ago
    EXPECT_TRUE(tip->IsWindowVisible());
    tip->Pop();
    EXPECT_FALSE(tip->IsWindowVisible());

    // After TTM_POP the control's timers run again: a hover shows the tip after the control's delay.
    Win32Test::MoveMouse(ScreenOf(owner->GetHandle(), 50, 50));
    MSG hover{owner->GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(50, 50), Win32Test::Now(), {0, 0}};
    tip->RelayEvent(hover);
    Win32Test::AdvanceTime(2000);
    EXPECT_TRUE(tip->IsWindowVisible());

    // Deleted through its owned base, it takes its window with it.
    HWND handle = tip->GetHandle();
    DeleteOwned(tip);
    EXPECT_FALSE(::IsWindow(handle));
}

} // namespace
