// The owner-drawn lists: item heights from the dialog font (the first also sizing the selection field), headings
// and separators, selection colours and focus, check boxes themed and classic, and the combo box's summary text.
#include "controls_fixture.h"

#include <vssym32.h>

#include <memory>

#include "base/font_helpers.h"
#include "controls/owner_draw_lists.h"

namespace {

// The height of an item in the dialog font, bold and underlined for a heading.
int ItemHeight(HWND window, bool heading) {
    owl::TClientDC dc(window);
    std::unique_ptr<owl::TFont> font(CreateShellDlgFont(&dc, heading, heading));
    dc.SelectObject(*font);
    TEXTMETRICW tm{};
    dc.GetTextMetrics(tm);
    dc.RestoreFont();
    return tm.tmHeight + tm.tmExternalLeading + 2;
}

// A memory canvas to draw single items on.
class ItemCanvas {
public:
    ItemCanvas(int w, int h) {
        HDC screen = ::GetDC(nullptr);
        Dc = ::CreateCompatibleDC(screen);
        Bitmap = ::CreateCompatibleBitmap(screen, w, h);
        ::ReleaseDC(nullptr, screen);
        Old = ::SelectObject(Dc, Bitmap);
        RECT all{0, 0, w, h};
        HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
        ::FillRect(Dc, &all, white);
        ::DeleteObject(white);
    }
    ~ItemCanvas() {
        ::SelectObject(Dc, Old);
        ::DeleteDC(Dc);
        ::DeleteObject(Bitmap);
    }
    DRAWITEMSTRUCT Item(int id, const RECT& rect, UINT state = 0) const {
        DRAWITEMSTRUCT d{};
        d.itemID = static_cast<UINT>(id);
        d.itemState = state;
        d.rcItem = rect;
        d.hDC = Dc;
        d.itemAction = ODA_DRAWENTIRE;
        return d;
    }
    COLORREF At(int x, int y) const { return ::GetPixel(Dc, x, y); }
    HDC Dc;
    HBITMAP Bitmap;
    HGDIOBJ Old;
};

class OwnerDrawListsTest : public ControlsTestBase {
protected:
    void SetUp() override {
        ControlsTestBase::SetUp();
        parent = std::make_unique<owl::TWindow>(static_cast<owl::TWindow*>(nullptr), L"parent");
        parent->Attr.Style = WS_POPUP | WS_VISIBLE;
        parent->Attr.W = 300;
        parent->Attr.H = 200;
        parent->Create();
    }
    void TearDown() override {
        parent.reset();
        ControlsTestBase::TearDown();
    }
    std::unique_ptr<owl::TWindow> parent;
};

TEST_F(OwnerDrawListsTest, ItemsAreSizedFromTheDialogFontAndTheFirstSizesTheSelectionField) {
    auto* combo = new CheckComboBox(parent.get(), 400, 10, 10, 150, 120);
    combo->AddHeading(0);
    combo->Create();
    const int plain = ItemHeight(combo->GetHandle(), false);
    const int heading = ItemHeight(combo->GetHandle(), true);
    MEASUREITEMSTRUCT first{ODT_COMBOBOX, 400, 0, 0, 0, 0};
    combo->MeasureItem(first);
    EXPECT_EQ(int(first.itemHeight), heading);
    EXPECT_EQ(combo->GetItemHeight(-1), heading);
    MEASUREITEMSTRUCT later{ODT_COMBOBOX, 400, 3, 0, 0, 0};
    combo->MeasureItem(later);
    EXPECT_EQ(int(later.itemHeight), plain);
    EXPECT_EQ(combo->GetItemHeight(-1), heading); // only the first measure sizes the field
}

TEST_F(OwnerDrawListsTest, HeadingsSeparatorsAndSelectedItems) {
    auto* list = new HeadingListBox(parent.get(), 401, 10, 10, 150, 120);
    list->Create();
    for (const wchar_t* item : {L"Channels", L"Left ventricle", L"", L"Right atrium"})
        list->InsertString(item, -1); // in this order, whatever the list's sorting
    list->AddHeading(0);
    list->AddHeading(2);
    ItemCanvas canvas(150, 40);

    // A heading without text: a light-grey line 2 pixels in from each side, half way down.
    list->DrawHeadingItem(canvas.Item(2, RECT{0, 0, 100, 15}));
    EXPECT_EQ(canvas.At(2, 7), RGB(192, 192, 192));
    EXPECT_EQ(canvas.At(97, 7), RGB(192, 192, 192));
    EXPECT_EQ(canvas.At(1, 7), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(98, 7), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(50, 6), RGB(255, 255, 255));

    // A selected and focused item: highlight colours and a focus rectangle.
    list->DrawHeadingItem(canvas.Item(1, RECT{0, 20, 150, 36}, ODS_SELECTED | ODS_FOCUS));
    EXPECT_EQ(canvas.At(140, 28), ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_NE(canvas.At(0, 20), ::GetSysColor(COLOR_HIGHLIGHT)); // the focus rectangle's dots
    // Selected without the focus: no focus rectangle.
    list->DrawHeadingItem(canvas.Item(1, RECT{0, 20, 150, 36}, ODS_SELECTED));
    EXPECT_EQ(canvas.At(0, 20), ::GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(OwnerDrawListsTest, CheckBoxesThemedAndClassic) {
    auto* combo = new CheckComboBox(parent.get(), 402, 10, 10, 150, 120);
    combo->Create();
    for (const wchar_t* item : {L"All channels", L"Channel 1", L"Channel 2"})
        combo->InsertString(item, -1);
    combo->SetSpecialItems(0, -2);
    combo->SetItemChecked(2, true);
    ItemCanvas canvas(150, 20);
    ASSERT_NE(combo->GetTheme(), nullptr);
    Win32Test::ClearThemeCallLog();
    combo->DrawCheckItem(canvas.Item(1, RECT{0, 0, 150, 16}));
    combo->DrawCheckItem(canvas.Item(2, RECT{0, 0, 150, 16}));
    combo->DrawCheckItem(canvas.Item(0, RECT{0, 0, 150, 16})); // special: no box
    std::vector<int> states;
    for (const auto& call : Win32Test::GetThemeCallLog())
        if (call.function == "DrawThemeBackground" && call.part == BP_CHECKBOX)
            states.push_back(call.state);
    EXPECT_EQ(states, (std::vector<int>{CBS_UNCHECKEDNORMAL, CBS_CHECKEDNORMAL}));

    // Without visual styles, after the theme changes: flat monochrome frame controls.
    Win32Test::SetThemeMode(Win32Test::ThemeMode::Classic);
    combo->SendMessage(WM_THEMECHANGED);
    EXPECT_EQ(combo->GetTheme(), nullptr);
    const size_t before = Win32Test::FrameControlLog().size();
    combo->DrawCheckItem(canvas.Item(1, RECT{0, 0, 150, 16}));
    combo->DrawCheckItem(canvas.Item(2, RECT{0, 0, 150, 16}));
    const auto& frames = Win32Test::FrameControlLog();
    ASSERT_EQ(frames.size(), before + 2);
    EXPECT_EQ(frames[before].type, UINT(DFC_BUTTON));
    EXPECT_EQ(frames[before].state, 0xD000u);
    EXPECT_EQ(frames[before + 1].state, 0xD400u);
    // The box: from the left edge, as tall as the item less a pixel above and below, character height + 6 wide.
    owl::TClientDC dc(combo->GetHandle());
    const int h = ItemHeight(combo->GetHandle(), false) - 2;
    EXPECT_EQ(frames[before].rect.left, 0);
    EXPECT_EQ(frames[before].rect.top, 1);
    EXPECT_EQ(frames[before].rect.right, h + 6);
    EXPECT_EQ(frames[before].rect.bottom, 15);

    // In a check combo box every heading is a separator line, whatever its text.
    combo->AddHeading(1);
    combo->DrawCheckItem(canvas.Item(1, RECT{0, 0, 150, 16}));
    EXPECT_EQ(canvas.At(10, 8), RGB(192, 192, 192));
}

TEST_F(OwnerDrawListsTest, TheSummaryIsTheClosedFieldsText) {
    auto* combo = new CheckComboBox(parent.get(), 403, 10, 10, 150, 120);
    combo->Create();
    for (const wchar_t* item : {L"Ch 1", L"Ch 2", L"Ch 3"})
        combo->InsertString(item, -1);
    combo->SetItemChecked(0, true);
    combo->SetItemChecked(2, true);
    EXPECT_EQ(combo->GetWindowTextLength(), 10); // "Ch 1, Ch 3"
    wchar_t small[4] = {L'x', L'x', L'x', L'x'};
    EXPECT_EQ(combo->SendMessage(WM_GETTEXT, 4, reinterpret_cast<LPARAM>(small)), 3);
    EXPECT_STREQ(small, L"Ch ");
    EXPECT_EQ(combo->SendMessage(WM_GETTEXT, 4, 0), 0);
    combo->SetItemChecked(0, false);
    EXPECT_EQ(combo->GetWindowText(), L"Ch 3");

    // The closed field (item -1) shows the summary without a box.
    ItemCanvas canvas(150, 20);
    const size_t before = Win32Test::FrameControlLog().size();
    Win32Test::ClearThemeCallLog();
    combo->DrawCheckItem(canvas.Item(-1, RECT{0, 0, 150, 16}));
    EXPECT_EQ(Win32Test::FrameControlLog().size(), before);
    for (const auto& call : Win32Test::GetThemeCallLog())
        EXPECT_NE(call.part, BP_CHECKBOX);
}

} // namespace
