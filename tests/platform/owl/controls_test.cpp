// Controls and helpers over the system controls: scroll bars fed from their parent's scroll messages, the
// up-down control with its buddy, list boxes, the glyph button, tooltips, pop-up menus and the clipboard.
#include "owl_fixture.h"

#include <owl/clipboar.h>
#include <owl/combobox.h>
#include <owl/edit.h>
#include <owl/glyphbtn.h>
#include <owl/listbox.h>
#include <owl/menu.h>
#include <owl/scrollba.h>
#include <owl/tooltip.h>
#include <owl/updown.h>

#include <vector>

namespace {

class RecordingBar : public owl::TScrollBar {
public:
    using TScrollBar::TScrollBar;
    void SBLineDown() override {
        Codes.push_back(SB_LINEDOWN);
        TScrollBar::SBLineDown();
    }
    void SBThumbTrack(int pos) override {
        Codes.push_back(SB_THUMBTRACK);
        TScrollBar::SBThumbTrack(pos);
    }
    std::vector<int> Codes;
};

class Controls : public OwlTestBase {
protected:
    void SetUp() override {
        OwlTestBase::SetUp();
        frame.reset(MakeFrame(300, 200));
    }
    void TearDown() override {
        frame.reset();
        OwlTestBase::TearDown();
    }
    std::unique_ptr<owl::TWindow> frame;
};

TEST_F(Controls, ScrollMessagesOfTheParentReachTheBarObject) {
    auto* bar = new RecordingBar(frame.get(), 100, 280, 0, 17, 150, false);
    bar->Create();
    bar->SetRange(0, 50);
    Win32Test::ScrollBarAction(bar->GetHandle(), SB_LINEDOWN);
    Win32Test::ScrollBarAction(bar->GetHandle(), SB_THUMBTRACK, 30);
    EXPECT_EQ(bar->Codes, (std::vector<int>{SB_LINEDOWN, SB_THUMBTRACK}));
    EXPECT_EQ(bar->GetPosition(), 30);
    int low = -1, high = -1;
    bar->GetRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 50);
    EXPECT_EQ(bar->DeltaPos(100), 20); // clamped at the end of the range
}

TEST_F(Controls, UpDownSetsItsBuddysText) {
    auto* edit = new owl::TEdit(frame.get(), 1193, L"", 10, 10, 40, 20);
    auto* updown = new owl::TUpDown(frame.get(), 1084, 50, 10, 16, 20, edit, 1, 10, 3);
    frame->CreateChildren();
    EXPECT_EQ(updown->GetBuddy(), edit->GetHandle());
    EXPECT_EQ(updown->GetPos(), 3);
    int lower = 0, upper = 0;
    updown->GetRange(lower, upper);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 10);
    Win32Test::UpDownStep(updown->GetHandle(), 1);
    EXPECT_EQ(updown->GetPos(), 4);
    EXPECT_EQ(edit->GetText(), L"4");
}

TEST_F(Controls, TextLimitsGivenAtConstructionReachTheControls) {
    auto* combo = new owl::TComboBox(frame.get(), 100, 10, 10, 80, 100, CBS_DROPDOWN, 32);
    auto* edit = new owl::TEdit(frame.get(), 101, L"", 10, 40, 80, 20, 255);
    frame->CreateChildren();
    HWND comboEdit = ::GetWindow(combo->GetHandle(), GW_CHILD);
    ASSERT_NE(comboEdit, nullptr);
    EXPECT_EQ(::SendMessageW(comboEdit, EM_GETLIMITTEXT, 0, 0), 32);
    EXPECT_EQ(edit->SendMessage(EM_GETLIMITTEXT), 255);
}

TEST_F(Controls, ListBoxSelection) {
    auto* list = new owl::TListBox(frame.get(), 1170, 10, 10, 100, 80);
    list->Attr.Style |= LBS_EXTENDEDSEL;
    list->Create();
    for (const wchar_t* s : {L"a", L"b", L"c"})
        list->AddString(s);
    list->InsertString(L"first", 0);
    EXPECT_EQ(list->GetCount(), 4);
    EXPECT_EQ(list->GetString(0), L"first");
    list->SetSel(1, true);
    list->SetSel(3, true);
    EXPECT_EQ(list->GetSelCount(), 2);
    EXPECT_TRUE(list->GetSel(3));
    list->DeleteString(0);
    EXPECT_EQ(list->GetString(0), L"a");
}

class ClickParent : public owl::TWindow {
public:
    using TWindow::TWindow;
    void Clicked() { ++Clicks; }
    int Clicks = 0;
    DECLARE_RESPONSE_TABLE(ClickParent);
};
DEFINE_RESPONSE_TABLE1(ClickParent, owl::TWindow)
EV_BN_CLICKED(9, Clicked)
END_RESPONSE_TABLE;

TEST_F(Controls, GlyphButtonClicksAndPaintsItsGlyph) {
    auto* parent = new ClickParent(frame.get(), L"p");
    parent->Attr.W = 200;
    parent->Attr.H = 100;
    auto* button = new owl::TGlyphButton(parent, 9, L"", 10, 10, 40, 30);
    parent->Create();
    owl::TScreenDC screen;
    auto* glyph = new owl::TBitmap(screen, 8, 8);
    {
        owl::TMemoryDC memory(*glyph);
        owl::TBrush green(owl::TColor(0, 160, 0));
        memory.FillRect(owl::TRect(0, 0, 8, 8), green);
    }
    button->SetGlyph(glyph);
    button->Invalidate();
    Win32Test::PumpUntilIdle();
    EXPECT_EQ(Win32Test::WindowPixel(button->GetHandle(), 20, 15), RGB(0, 160, 0)); // centred glyph
    Win32Test::Click(button->GetHandle(), 5, 5);
    EXPECT_EQ(parent->Clicks, 1);
    // Released outside: no click.
    POINT inside{5, 5}, outside{100, 80};
    ::ClientToScreen(button->GetHandle(), &inside);
    ::ClientToScreen(button->GetHandle(), &outside);
    Win32Test::MoveMouse(inside);
    Win32Test::MouseDown();
    EXPECT_TRUE(button->IsSet(owl::TGlyphButton::biPushed));
    Win32Test::MoveMouse(outside);
    EXPECT_FALSE(button->IsSet(owl::TGlyphButton::biPushed));
    Win32Test::MouseUp();
    EXPECT_EQ(parent->Clicks, 1);
}

TEST_F(Controls, TooltipIsAPopupOfItsWindow) {
    owl::TTooltip* tooltip = new owl::TTooltip(frame.get());
    tooltip->Create();
    ASSERT_NE(tooltip->GetHandle(), nullptr);
    EXPECT_FALSE(tooltip->GetStyle() & WS_CHILD);
    wchar_t className[64] = {};
    ::GetClassNameW(tooltip->GetHandle(), className, 64);
    EXPECT_EQ(std::wstring(className), TOOLTIPS_CLASSW);
    owl::TToolInfo info(frame->GetHandle(), owl::TRect(0, 0, 50, 20), 1, L"hint");
    EXPECT_TRUE(tooltip->AddTool(info));
    EXPECT_EQ(tooltip->GetToolCount(), 1);
}

TEST_F(Controls, PopupMenuReturnsTheScriptedChoice) {
    owl::TPopupMenu menu;
    menu.AppendMenu(MF_STRING, 101, L"Copy");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | MF_GRAYED, 102, L"Paste");
    EXPECT_EQ(menu.GetMenuItemCount(), 3);
    Win32Test::QueueMenuChoice(101);
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, 10, 10, 0, frame->GetHandle()), 101);
    auto items = Win32Test::MenuItems(menu);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[2].flags & MF_GRAYED);
}

TEST_F(Controls, ClipboardOpensForItsLifetime) {
    {
        owl::TClipboard clipboard(frame->GetHandle());
        ASSERT_TRUE(clipboard.IsOpen());
        clipboard.EmptyClipboard();
        HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, 4 * sizeof(WORD));
        auto* text = static_cast<WORD*>(::GlobalLock(block));
        text[0] = 'a';
        text[1] = 'b';
        text[2] = 0;
        ::GlobalUnlock(block);
        clipboard.SetClipboardData(CF_UNICODETEXT, block);
    }
    EXPECT_TRUE(owl::TClipboard::IsClipboardFormatAvailable(CF_UNICODETEXT));
    // Another open succeeds once the first object has closed it.
    owl::TClipboard again(frame->GetHandle(), false);
    EXPECT_TRUE(again.IsOpen());
    again.CloseClipboard();

    Win32Test::SetClipboardOpenFails(true);
    EXPECT_THROW(owl::TClipboard(frame->GetHandle(), true), owl::TXClipboard);
    owl::TClipboard optional(frame->GetHandle(), false);
    EXPECT_FALSE(optional);
}

} // namespace
