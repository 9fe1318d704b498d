// Gadget windows: layout from the gadgets' desired sizes, wide-as-possible gadgets, shrink-wrap, clicks on
// button gadgets (commands, exclusive groups), text gadgets and command enabling.
#include "owl_fixture.h"

#include <owl/btntextg.h>
#include <owl/gadgetwi.h>

#include <vector>

namespace {

class FixedGadget : public owl::TGadget {
public:
    FixedGadget(int id, int w, int h) : TGadget(id, None), W(w), H(h) {}
    void GetDesiredSize(owl::TSize& size) override {
        TGadget::GetDesiredSize(size);
        size.cx += W;
        size.cy += H;
    }
    int W, H;
};

class CommandSink : public owl::TWindow {
public:
    using TWindow::TWindow;
    std::vector<UINT> Commands;
    void CmOne() { Commands.push_back(1); }
    void CmTwo() { Commands.push_back(2); }
    void CmThree() { Commands.push_back(3); }
    void CeTwo(owl::TCommandEnabler& enabler) { enabler.Enable(false); }
    void CeThree(owl::TCommandEnabler& enabler) {
        enabler.Enable(true);
        enabler.SetText(L"Three!");
        enabler.SetCheck(owl::TCommandEnabler::Checked);
    }
    DECLARE_RESPONSE_TABLE(CommandSink);
};
DEFINE_RESPONSE_TABLE1(CommandSink, owl::TWindow)
EV_COMMAND(1, CmOne)
EV_COMMAND(2, CmTwo)
EV_COMMAND(3, CmThree)
EV_COMMAND_ENABLE(2, CeTwo)
EV_COMMAND_ENABLE(3, CeThree)
END_RESPONSE_TABLE;

class GadgetWindows : public OwlTestBase {
protected:
    void SetUp() override {
        OwlTestBase::SetUp();
        sink = new CommandSink(static_cast<owl::TWindow*>(nullptr), L"sink");
        sink->Attr.Style = WS_POPUP | WS_VISIBLE;
        sink->Attr.W = 400;
        sink->Attr.H = 200;
        window = new owl::TGadgetWindow(sink);
        window->Attr.W = 300;
        window->Attr.H = 40;
    }
    void TearDown() override {
        delete sink;
        OwlTestBase::TearDown();
    }
    CommandSink* sink = nullptr;
    owl::TGadgetWindow* window = nullptr;
};

TEST_F(GadgetWindows, GadgetsAreLaidOutInARowFromTheirDesiredSizes) {
    auto* a = new FixedGadget(1, 30, 10);
    auto* b = new FixedGadget(2, 20, 16);
    auto* wide = new FixedGadget(3, 5, 5);
    wide->WideAsPossible = true;
    auto* c = new FixedGadget(4, 40, 8);
    window->Insert(*a);
    window->Insert(*b);
    window->Insert(*wide);
    window->Insert(*c);
    window->SetShrinkWrap(false, true);
    sink->Create();
    ASSERT_EQ(window->GetNumGadgets(), 4u);

    const owl::TGadget::TMargins& m = window->GetMargins();
    // Shrink-wrapped height: the tallest gadget plus the margins.
    EXPECT_EQ(window->GetClientRect().Height(), 16 + m.Top + m.Bottom);
    EXPECT_EQ(a->GetBounds(), owl::TRect(m.Left, m.Top, m.Left + 30, m.Top + 16));
    EXPECT_EQ(b->GetBounds().left, a->GetBounds().right);
    EXPECT_EQ(b->GetBounds().Width(), 20);
    // The wide gadget takes what the fixed ones leave.
    int inner = window->GetClientRect().Width() - m.Left - m.Right;
    EXPECT_EQ(wide->GetBounds().Width(), inner - 30 - 20 - 40);
    EXPECT_EQ(c->GetBounds().right, m.Left + inner);
    EXPECT_EQ(window->GadgetFromPoint(owl::TPoint(m.Left + 31, m.Top + 1)), b);
    EXPECT_EQ(window->GadgetWithId(4), c);

    // An invisible gadget takes no room.
    b->SetVisible(false);
    EXPECT_EQ(wide->GetBounds().left, a->GetBounds().right);
    delete window->Remove(*a);
    EXPECT_EQ(window->GetNumGadgets(), 3u);
}

TEST_F(GadgetWindows, AShrinkWrappedWindowRecordsItsSizeInAttr) {
    window->Insert(*new FixedGadget(1, 30, 10));
    window->Insert(*new FixedGadget(2, 25, 12));
    window->SetShrinkWrap(true, true);
    sink->Create();
    const owl::TGadget::TMargins& m = window->GetMargins();
    owl::TRect rect = window->GetWindowRect();
    EXPECT_EQ(window->GetClientRect().Width(), 55 + m.Left + m.Right);
    EXPECT_EQ(window->Attr.W, rect.Width());
    EXPECT_EQ(window->Attr.H, rect.Height());

    // An owner that moves and narrows the window reads back where it went and the width it kept: a window that
    // shrink-wraps its width lays itself out to its gadgets' width again.
    window->MoveWindow(owl::TRect(owl::TPoint(44, 8), owl::TSize(40, window->Attr.H)));
    EXPECT_EQ(window->Attr.X, 44);
    EXPECT_EQ(window->Attr.W, window->GetWindowRect().Width());
    EXPECT_EQ(window->Attr.W, rect.Width());
    window->SetShrinkWrap(false, true);
    window->MoveWindow(owl::TRect(owl::TPoint(44, 8), owl::TSize(40, window->Attr.H)));
    EXPECT_EQ(window->Attr.W, 40);
}

TEST_F(GadgetWindows, ButtonClicksSendCommandsAndFollowTheirType) {
    auto* command =
        new owl::TButtonTextGadget(1, owl::TResId(), owl::TButtonTextGadget::sText, owl::TButtonGadget::Command, true);
    command->SetText(L"One");
    auto* first = new owl::TButtonTextGadget(2, owl::TResId(), owl::TButtonTextGadget::sText,
                                             owl::TButtonGadget::Exclusive, true, owl::TButtonGadget::Down);
    auto* second = new owl::TButtonTextGadget(3, owl::TResId(), owl::TButtonTextGadget::sText,
                                              owl::TButtonGadget::Exclusive, true);
    window->Insert(*command);
    window->Insert(*first);
    window->Insert(*second);
    sink->Create();

    auto clickAt = [&](owl::TGadget* g) {
        owl::TPoint centre((g->GetBounds().left + g->GetBounds().right) / 2,
                           (g->GetBounds().top + g->GetBounds().bottom) / 2);
        Win32Test::Click(window->GetHandle(), centre.x, centre.y);
    };
    clickAt(command);
    clickAt(second);
    EXPECT_EQ(sink->Commands, (std::vector<UINT>{1, 3}));
    EXPECT_EQ(second->GetButtonState(), owl::TButtonGadget::Down);
    EXPECT_EQ(first->GetButtonState(), owl::TButtonGadget::Up); // released by its group
    EXPECT_FALSE(second->IsPressed());

    // A press released outside the gadget sends nothing.
    owl::TRect b = command->GetBounds();
    POINT inside{b.left + 2, b.top + 2};
    ::ClientToScreen(window->GetHandle(), &inside);
    Win32Test::MoveMouse(inside);
    Win32Test::MouseDown();
    EXPECT_TRUE(command->IsPressed());
    POINT outside{b.right + 200, b.bottom + 50};
    ::ClientToScreen(window->GetHandle(), &outside);
    Win32Test::MoveMouse(outside);
    EXPECT_FALSE(command->IsPressed());
    Win32Test::MouseUp();
    EXPECT_EQ(sink->Commands.size(), 2u);
}

TEST_F(GadgetWindows, CommandEnablingReachesTheGadgets) {
    auto* one =
        new owl::TButtonTextGadget(1, owl::TResId(), owl::TButtonTextGadget::sText, owl::TButtonGadget::Command, false);
    auto* two =
        new owl::TButtonTextGadget(2, owl::TResId(), owl::TButtonTextGadget::sText, owl::TButtonGadget::Command, true);
    auto* three = new owl::TButtonTextGadget(3, owl::TResId(), owl::TButtonTextGadget::sText,
                                             owl::TButtonGadget::NonExclusive, false);
    window->Insert(*one);
    window->Insert(*two);
    window->Insert(*three);
    sink->Create();
    OwlTest::RunIdleActions();
    EXPECT_TRUE(one->GetEnabled()); // a handler exists
    EXPECT_FALSE(two->GetEnabled());
    EXPECT_TRUE(three->GetEnabled());
    EXPECT_EQ(std::wstring(three->GetText()), L"Three!");
    EXPECT_EQ(three->GetButtonState(), owl::TButtonGadget::Down);

    // A host running its own loop gets the same step from the application object.
    three->SetButtonState(owl::TButtonGadget::Up);
    owl::TApplication& app = OwlTest::SetApplicationLanguage(0x0409);
    app.IdleAction(0);
    EXPECT_EQ(three->GetButtonState(), owl::TButtonGadget::Down);
}

TEST_F(GadgetWindows, TextGadgetWidthAndText) {
    auto* text = new owl::TTextGadget(0, owl::TGadget::Recessed, owl::TTextGadget::Left, 10);
    window->Insert(*text);
    sink->Create();
    owl::TScreenDC dc;
    dc.SelectObject(window->GetFont());
    TEXTMETRICW tm{};
    dc.GetTextMetrics(tm);
    const auto& borders = text->GetBorders();
    EXPECT_EQ(text->GetBounds().Width(), 10 * tm.tmAveCharWidth + int(borders.Left + borders.Right) +
                                             text->GetMargins().Left + text->GetMargins().Right);
    text->SetText(L"Ready");
    EXPECT_EQ(std::wstring(text->GetText()), L"Ready");
    Win32Test::PumpUntilIdle();
}

// A text button whose 12 x 10 glyph is made in code; it records what it is asked to write.
class GlyphTextGadget : public owl::TButtonTextGadget {
public:
    GlyphTextGadget(int id, TStyle style) : TButtonTextGadget(id, owl::TResId(), style, NonExclusive, true) {}
    owl::TDib* GetGlyphDib() override {
        owl::TScreenDC screen;
        return new owl::TDib(::CreateCompatibleBitmap(screen, 12, 10), owl::AutoDelete);
    }
    void PaintText(owl::TDC& dc, owl::TRect& rect, const owl::tstring& text) override {
        Written.push_back({rect, text});
        TButtonTextGadget::PaintText(dc, rect, text);
    }
    owl::TPoint Origin() const { return BitmapOrigin; }
    void LayoutOf(owl::TRect face, owl::TRect& text, owl::TRect& glyph) { Layout(face, text, glyph); }
    using TButtonTextGadget::SetLayoutStyle;
    std::vector<std::pair<owl::TRect, owl::tstring>> Written;
};

TEST_F(GadgetWindows, TextButtonsPlaceTheirGlyphAndWriteTheirTextThroughPaintText) {
    auto* both = new GlyphTextGadget(1, owl::TButtonTextGadget::sBitmapText);
    both->SetLayoutStyle(owl::TButtonTextGadget::lTextRight, false);
    both->SetText(L"Run", false);
    auto* glyphOnly = new GlyphTextGadget(2, owl::TButtonTextGadget::sBitmap);
    window->Insert(*both);
    window->Insert(*glyphOnly);
    sink->Create();

    // Layout takes the face rectangle and gives the text's and the glyph's.
    owl::TRect inner, text, glyph;
    both->GetInnerRect(inner);
    both->LayoutOf(inner, text, glyph);
    EXPECT_EQ(glyph, owl::TRect(owl::TPoint(inner.left, inner.top + (inner.Height() - 10) / 2), owl::TSize(12, 10)));
    EXPECT_EQ(text, owl::TRect(glyph.right + 2, inner.top, inner.right, inner.bottom));
    // The bitmap origin is the glyph's top-left inside the gadget.
    EXPECT_EQ(both->Origin(), glyph.TopLeft());
    glyphOnly->GetInnerRect(inner);
    EXPECT_EQ(glyphOnly->Origin(),
              owl::TPoint(inner.left + (inner.Width() - 12) / 2, inner.top + (inner.Height() - 10) / 2));

    // Painting writes the text through the overridable PaintText, into the rectangle Layout gave.
    ::InvalidateRect(window->GetHandle(), nullptr, TRUE);
    ::UpdateWindow(window->GetHandle());
    ASSERT_EQ(both->Written.size(), 1u);
    EXPECT_EQ(both->Written[0].second, L"Run");
    EXPECT_EQ(both->Written[0].first.left, text.left);
    EXPECT_TRUE(glyphOnly->Written.empty());
}

} // namespace
