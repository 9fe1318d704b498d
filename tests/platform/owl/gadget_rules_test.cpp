// What toolbar gadgets built on the OWL gadgets rely on: exclusive groups, mouse enter and leave while a gadget
// holds the capture, border styles changed while painting, and the gadget's flag and layout words.
#include "owl_fixture.h"

#include <owl/btntextg.h>
#include <owl/gadgetwi.h>

#include <string>
#include <vector>

namespace {

class Sink : public owl::TWindow {
public:
    using TWindow::TWindow;
    std::vector<std::wstring> Heard;
    LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override {
        if (!control)
            Heard.push_back(L"parent " + std::to_wstring(id));
        return TWindow::EvCommand(id, control, notifyCode);
    }
};

// A gadget window that answers one command itself.
class OwnCommandWindow : public owl::TGadgetWindow {
public:
    using TGadgetWindow::TGadgetWindow;
    std::vector<std::wstring>* Heard = nullptr;
    void CmSeven() { Heard->push_back(L"window 7"); }
    DECLARE_RESPONSE_TABLE(OwnCommandWindow);
};
DEFINE_RESPONSE_TABLE1(OwnCommandWindow, owl::TGadgetWindow)
EV_COMMAND(7, CmSeven)
END_RESPONSE_TABLE;

// A button whose click follows its type through CheckExclusively, as a toolbar button gadget does, and sends its
// command only when it ends up down.
class ExclusiveButton : public owl::TButtonGadget {
public:
    ExclusiveButton(int id, TType type, TState state = Up) : TButtonGadget(owl::TResId(), id, type, true, state) {
        SetSize(owl::TSize(20, 16));
    }
    void Activate(const owl::TPoint&) override {
        if (GetButtonType() == Exclusive && GetButtonState() != Down)
            CheckExclusively();
        else if (GetButtonType() == SemiExclusive) {
            if (GetButtonState() == Down)
                SetButtonState(Up);
            else
                CheckExclusively();
        }
        if (GetButtonState() == Down)
            GetGadgetWindow()->PostMessage(WM_COMMAND, static_cast<WPARAM>(GetId()));
    }
};

// Records the mouse calls it gets, with the pressed flag at the time.
class TracingButton : public owl::TButtonGadget {
public:
    explicit TracingButton(int id) : TButtonGadget(owl::TResId(), id, Command, true) { SetSize(owl::TSize(30, 20)); }
    void MouseEnter(UINT modKeys, const owl::TPoint& point) override {
        Calls.push_back(IsPressed() ? L"enter pressed" : L"enter");
        TButtonGadget::MouseEnter(modKeys, point);
    }
    void MouseLeave(UINT modKeys, const owl::TPoint& point) override {
        Calls.push_back(IsPressed() ? L"leave pressed" : L"leave");
        TButtonGadget::MouseLeave(modKeys, point);
    }
    std::vector<std::wstring> Calls;
};

// Draws its own border, raised or sunken, choosing the style while it paints.
class SelfBorderButton : public owl::TButtonGadget {
public:
    explicit SelfBorderButton(int id) : TButtonGadget(owl::TResId(), id, NonExclusive, true) {}
    void GetDesiredSize(owl::TSize& size) override {
        TGadget::GetDesiredSize(size);
        size.cx += 40;
        size.cy += 12;
    }
    void Paint(owl::TDC& dc) override {
        SetBorderStyle(GetButtonState() == Down ? ButtonDn : ButtonUp);
        ++Paints;
        PaintBorder(dc);
    }
    int Paints = 0;
};

class GadgetRules : public OwlTestBase {
protected:
    void SetUp() override {
        OwlTestBase::SetUp();
        sink = new Sink(static_cast<owl::TWindow*>(nullptr), L"sink");
        sink->Attr.Style = WS_POPUP | WS_VISIBLE;
        sink->Attr.W = 400;
        sink->Attr.H = 200;
        window = new OwnCommandWindow(sink);
        window->Heard = &sink->Heard;
        window->Attr.W = 300;
        window->Attr.H = 40;
    }
    void TearDown() override {
        delete sink;
        OwlTestBase::TearDown();
    }
    POINT ScreenPoint(owl::TGadget* gadget, int dx, int dy) const {
        POINT p{gadget->GetBounds().left + dx, gadget->GetBounds().top + dy};
        ::ClientToScreen(window->GetHandle(), &p);
        return p;
    }
    void ClickGadget(owl::TGadget* gadget) {
        Win32Test::MoveMouse(ScreenPoint(gadget, 3, 3));
        Win32Test::MouseDown();
        Win32Test::MouseUp();
    }

    Sink* sink = nullptr;
    OwnCommandWindow* window = nullptr;
};

TEST_F(GadgetRules, CheckExclusivelyPutsTheButtonDownAndReleasesItsGroup) {
    auto* first = new ExclusiveButton(1, owl::TButtonGadget::Exclusive, owl::TButtonGadget::Down);
    auto* second = new ExclusiveButton(2, owl::TButtonGadget::Exclusive);
    auto* semi = new ExclusiveButton(3, owl::TButtonGadget::SemiExclusive);
    window->Insert(*first);
    window->Insert(*second);
    window->Insert(*semi);
    sink->Create();

    second->CheckExclusively();
    EXPECT_EQ(second->GetButtonState(), owl::TButtonGadget::Down);
    EXPECT_EQ(first->GetButtonState(), owl::TButtonGadget::Up);

    // Clicks: an exclusive button that goes down sends its command; a semi-exclusive one goes down, then up.
    ClickGadget(semi);
    EXPECT_EQ(semi->GetButtonState(), owl::TButtonGadget::Down);
    EXPECT_EQ(second->GetButtonState(), owl::TButtonGadget::Up);
    ClickGadget(first);
    ClickGadget(semi);
    ClickGadget(semi);
    EXPECT_EQ(sink->Heard, (std::vector<std::wstring>{L"parent 3", L"parent 1", L"parent 3"}));
    EXPECT_EQ(semi->GetButtonState(), owl::TButtonGadget::Up);
}

TEST_F(GadgetRules, AHeldGadgetHearsThePointerLeaveAndComeBack) {
    auto* button = new TracingButton(5);
    window->Insert(*button);
    sink->Create();

    Win32Test::MoveMouse(ScreenPoint(button, 5, 5));
    Win32Test::MouseDown();
    ASSERT_EQ(window->GetCapture(), button);
    Win32Test::MoveMouse(ScreenPoint(button, 5, 80)); // off the gadget, still held
    EXPECT_FALSE(button->IsPressed());
    Win32Test::MoveMouse(ScreenPoint(button, 6, 6)); // back over it: it shows pressed before it is told
    EXPECT_TRUE(button->IsPressed());
    Win32Test::MoveMouse(ScreenPoint(button, 7, 6)); // moving over it again is no new entry
    Win32Test::MouseUp();
    EXPECT_EQ(button->Calls, (std::vector<std::wstring>{L"enter", L"leave", L"enter pressed"}));
}

TEST_F(GadgetRules, ABorderStyleChangedWhilePaintingKeepsTheLayoutTrue) {
    auto* button = new SelfBorderButton(6);
    window->Insert(*button);
    sink->Create();
    Win32Test::PumpUntilIdle();
    ASSERT_GT(button->Paints, 0);
    EXPECT_EQ(button->GetBorderStyle(), owl::TGadget::ButtonUp);

    // The bounds are what the gadget wants with the borders it now has.
    owl::TSize wanted;
    button->GetDesiredSize(wanted);
    EXPECT_EQ(button->GetBounds().Width(), wanted.cx);
    owl::TRect inner;
    button->GetInnerRect(inner);
    EXPECT_EQ(inner.Width(), 40);

    // Switching between styles of one width does not lay the window out again, so painting settles.
    int paints = button->Paints;
    button->SetButtonState(owl::TButtonGadget::Down);
    Win32Test::PumpUntilIdle();
    EXPECT_EQ(button->GetBorderStyle(), owl::TGadget::ButtonDn);
    EXPECT_EQ(button->Paints, paints + 1);
    EXPECT_EQ(button->GetBounds().Width(), wanted.cx);
}

TEST_F(GadgetRules, TheFlagWordChoosesWhereCommandsGo) {
    auto* toWindow =
        new owl::TButtonTextGadget(7, owl::TResId(), owl::TButtonTextGadget::sText, owl::TButtonGadget::Command, true);
    auto* toParent =
        new owl::TButtonTextGadget(7, owl::TResId(), owl::TButtonTextGadget::sText, owl::TButtonGadget::Command, true);
    toWindow->SetText(L"Window");
    toParent->SetText(L"Parent");
    // Bit 3 sends a gadget's commands to its gadget window; without it they go to the window's parent.
    EXPECT_EQ(toWindow->GetFlags() & owl::TGadget::gfPostToWindow, owl::TGadget::gfPostToWindow);
    toParent->SetFlags(toParent->GetFlags() & ~UINT(0x8));
    window->Insert(*toWindow);
    window->Insert(*toParent);
    sink->Create();
    ClickGadget(toWindow);
    ClickGadget(toParent);
    EXPECT_EQ(sink->Heard, (std::vector<std::wstring>{L"window 7", L"parent 7"}));

    // The layout word is the gadget's to keep.
    toWindow->SetLayoutFlags(0x202);
    EXPECT_EQ(toWindow->GetLayoutFlags(), 0x202u);
}

class TextSetter : public owl::TWindow {
public:
    using TWindow::TWindow;
    void CeText(owl::TCommandEnabler& enabler) {
        enabler.Enable(true);
        enabler.SetText(L"From the enabler");
    }
    DECLARE_RESPONSE_TABLE(TextSetter);
};
DEFINE_RESPONSE_TABLE1(TextSetter, owl::TWindow)
EV_COMMAND_ENABLE(8, CeText)
EV_COMMAND_ENABLE(9, CeText)
END_RESPONSE_TABLE;

TEST_F(GadgetRules, AGadgetMarkedSoKeepsItsTextAgainstTheEnabler) {
    TextSetter parent(static_cast<owl::TWindow*>(nullptr), L"parent");
    parent.Attr.Style = WS_POPUP;
    auto* bar = new owl::TGadgetWindow(&parent);
    auto* follows =
        new owl::TButtonTextGadget(8, owl::TResId(), owl::TButtonTextGadget::sText, owl::TButtonGadget::Command, true);
    auto* keeps =
        new owl::TButtonTextGadget(9, owl::TResId(), owl::TButtonTextGadget::sText, owl::TButtonGadget::Command, true);
    follows->SetText(L"Mine", false);
    keeps->SetText(L"Mine", false);
    keeps->SetFlags(keeps->GetFlags() | owl::TGadget::gfIgnoreEnablerText);
    bar->Insert(*follows);
    bar->Insert(*keeps);
    parent.Create();
    OwlTest::RunIdleActions();
    EXPECT_EQ(std::wstring(follows->GetText()), L"From the enabler");
    EXPECT_EQ(std::wstring(keeps->GetText()), L"Mine");
}

} // namespace
