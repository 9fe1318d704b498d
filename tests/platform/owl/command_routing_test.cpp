// The command chain: a command or a command-enable query that a window does not take travels on to its parent's
// command handling, so a view that handles its toolbar commands in its own EvCommand gets them from the gadget
// windows it holds, and the idle pass of command enabling leaves those gadgets as the view made them.
#include "owl_fixture.h"

#include <owl/btntextg.h>
#include <owl/gadgetwi.h>

#include <vector>

namespace {

constexpr UINT FirstRun = 1005;
constexpr int RunCount = 8;
constexpr UINT FrameCommand = 2000;         // handled by the frame's response table
constexpr UINT FrameDisabledCommand = 2001; // disabled by the frame's command-enable entry

// Stands in for the host frame around a view: it knows two commands of its own.
class HostFrame : public owl::TWindow {
public:
    using TWindow::TWindow;
    std::vector<UINT> Commands;
    void CmFrame() { Commands.push_back(FrameCommand); }
    void CeFrameDisabled(owl::TCommandEnabler& enabler) { enabler.Enable(false); }
    DECLARE_RESPONSE_TABLE(HostFrame);
};
DEFINE_RESPONSE_TABLE1(HostFrame, owl::TWindow)
EV_COMMAND(FrameCommand, CmFrame)
EV_COMMAND_ENABLE(FrameDisabledCommand, CeFrameDisabled)
END_RESPONSE_TABLE;

// Stands in for a view that handles its run buttons in its own EvCommand, without response-table entries.
class RunView : public owl::TWindow {
public:
    using TWindow::TWindow;
    std::vector<UINT> Commands;
    LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override {
        if (!control && id >= FirstRun && id < FirstRun + RunCount) {
            Commands.push_back(id);
            return 0;
        }
        return TWindow::EvCommand(id, control, notifyCode);
    }
};

// The views' gadget window: its commands go on through OWL's ordinary window routing.
class FixedGadgetWindow : public owl::TGadgetWindow {
public:
    using TGadgetWindow::TGadgetWindow;
    LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override {
        return TWindow::EvCommand(id, control, notifyCode);
    }
};

class CommandRouting : public OwlTestBase {
protected:
    void SetUp() override {
        OwlTestBase::SetUp();
        frame = new HostFrame(static_cast<owl::TWindow*>(nullptr), L"frame");
        frame->Attr.Style = WS_POPUP | WS_VISIBLE;
        frame->Attr.W = 640;
        frame->Attr.H = 300;
        view = new RunView(frame, L"view");
        view->Attr.W = 600;
        view->Attr.H = 260;
        for (int i = 0; i < RunCount; ++i) {
            auto* bar = new FixedGadgetWindow(view);
            bar->Attr.X = 40 + 70 * i;
            bar->Attr.W = 64;
            bar->Attr.H = 24;
            auto* button =
                new owl::TButtonTextGadget(static_cast<int>(FirstRun) + i, owl::TResId(), owl::TButtonTextGadget::sText,
                                           owl::TButtonGadget::NonExclusive, true);
            button->SetText(L"Run", false);
            bar->Insert(*button);
            bars.push_back(bar);
            runs.push_back(button);
        }
        extra = new FixedGadgetWindow(view);
        extra->Attr.Y = 100;
        extra->Attr.W = 200;
        extra->Attr.H = 24;
        toFrame = new owl::TButtonTextGadget(static_cast<int>(FrameCommand), owl::TResId(),
                                             owl::TButtonTextGadget::sText, owl::TButtonGadget::Command, true);
        disabledByFrame = new owl::TButtonTextGadget(static_cast<int>(FrameDisabledCommand), owl::TResId(),
                                                     owl::TButtonTextGadget::sText, owl::TButtonGadget::Command, true);
        extra->Insert(*toFrame);
        extra->Insert(*disabledByFrame);
        frame->Create();
    }
    void TearDown() override {
        delete frame;
        OwlTestBase::TearDown();
    }
    static void ClickGadget(owl::TGadgetWindow* bar, owl::TGadget* gadget) {
        const owl::TRect& b = gadget->GetBounds();
        Win32Test::Click(bar->GetHandle(), (b.left + b.right) / 2, (b.top + b.bottom) / 2);
    }

    HostFrame* frame = nullptr;
    RunView* view = nullptr;
    std::vector<FixedGadgetWindow*> bars;
    std::vector<owl::TButtonTextGadget*> runs;
    FixedGadgetWindow* extra = nullptr;
    owl::TButtonTextGadget* toFrame = nullptr;
    owl::TButtonTextGadget* disabledByFrame = nullptr;
};

TEST_F(CommandRouting, RunButtonCommandsReachTheViewThroughTheirGadgetWindows) {
    ClickGadget(bars[3], runs[3]);
    EXPECT_EQ(view->Commands, (std::vector<UINT>{FirstRun + 3}));
    EXPECT_EQ(runs[3]->GetButtonState(), owl::TButtonGadget::Down);

    // A command posted to the gadget window itself (as a repeating button's timer does) takes the same way.
    bars[5]->PostMessage(WM_COMMAND, FirstRun + 5);
    Win32Test::PumpUntilIdle();
    EXPECT_EQ(view->Commands, (std::vector<UINT>{FirstRun + 3, FirstRun + 5}));

    // What the view does not take goes on to the frame; what nobody takes is dropped.
    ClickGadget(extra, toFrame);
    extra->PostMessage(WM_COMMAND, 4321);
    Win32Test::PumpUntilIdle();
    EXPECT_EQ(frame->Commands, (std::vector<UINT>{FrameCommand}));
    EXPECT_EQ(view->Commands.size(), 2u);
}

TEST_F(CommandRouting, AnIdlePassLeavesCommandsHandledInCodeEnabled) {
    OwlTest::RunIdleActions();
    for (owl::TButtonTextGadget* run : runs)
        EXPECT_TRUE(run->GetEnabled()) << run->GetId();
    // A command-enable entry further up the chain still decides for its command.
    EXPECT_TRUE(toFrame->GetEnabled());
    EXPECT_FALSE(disabledByFrame->GetEnabled());

    // The run buttons keep working after the idle pass.
    ClickGadget(bars[0], runs[0]);
    ClickGadget(bars[0], runs[0]);
    EXPECT_EQ(view->Commands, (std::vector<UINT>{FirstRun, FirstRun}));
    EXPECT_EQ(runs[0]->GetButtonState(), owl::TButtonGadget::Up);
    OwlTest::SetApplicationLanguage(0x0409).IdleAction(0);
    EXPECT_TRUE(runs[0]->GetEnabled());
}

} // namespace
