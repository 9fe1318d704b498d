#include "controls/owner_draw_lists.h"

#include <vssym32.h>

#include <algorithm>
#include <cwchar>
#include <memory>

#include "base/font_helpers.h"
#include "base/version_test.h"
#include "controls/ux_theme_dll.h"

using QorLinkingUtils::UxThemeDLL;

namespace {

constexpr UINT ItemTextFlags = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS; // 0x8024
constexpr COLORREF SeparatorColor = RGB(192, 192, 192);

// The item font: the dialog face, bold and underlined for headings; selected for the life of the object.
class ItemFont {
public:
    ItemFont(HDC dc, bool heading) : Dc(dc) {
        owl::TDC wrapper(dc);
        Font.reset(CreateShellDlgFont(&wrapper, heading, heading));
        Old = ::SelectObject(dc, Font->GetHandle());
    }
    ~ItemFont() { ::SelectObject(Dc, Old); }
    ItemFont(const ItemFont&) = delete;
    ItemFont& operator=(const ItemFont&) = delete;

private:
    HDC Dc;
    std::unique_ptr<owl::TFont> Font;
    HGDIOBJ Old;
};

// Fills the rectangle in the item's colours and writes the text after the lead.
void DrawItemText(HDC dc, const RECT& rect, const std::wstring& lead, const std::wstring& text, bool selected) {
    ::SetBkColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    std::wstring line = lead + text;
    RECT r = rect;
    ::DrawTextW(dc, line.c_str(), static_cast<int>(line.size()), &r, ItemTextFlags);
}

// An item's text through the control's own length and text of item operations.
template <class Control> std::wstring ItemTextOf(const Control& control, int item) {
    const int length = control.GetItemTextLength(item);
    if (length <= 0)
        return std::wstring();
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    control.GetString(text.data(), item);
    text.resize(static_cast<size_t>(length));
    return text;
}

bool SelectedAndFocused(const DRAWITEMSTRUCT& draw) {
    return (draw.itemState & (ODS_SELECTED | ODS_FOCUS)) == (ODS_SELECTED | ODS_FOCUS);
}

} // namespace

bool OwnerDrawItems::IsHeading(int item) const {
    return std::find(Headings.begin(), Headings.end(), item) != Headings.end();
}

void OwnerDrawItems::Measure(owl::TWindow& control, MEASUREITEMSTRUCT& measure) {
    if (!control.GetHandle())
        return;
    owl::TClientDC dc(control.GetHandle());
    TEXTMETRICW metrics{};
    {
        ItemFont font(dc, IsHeading(static_cast<int>(measure.itemID)));
        ::GetTextMetricsW(dc, &metrics);
    }
    const int height = metrics.tmHeight + metrics.tmExternalLeading + 2;
    measure.itemHeight = static_cast<UINT>(height);
    if (!ItemHeightSet) {
        ItemHeightSet = true;
        SetSelectionFieldHeight(height);
    }
}

void OwnerDrawItems::DrawSeparator(HDC dc, const RECT& item) {
    const int y = item.top + (item.bottom - item.top) / 2;
    HPEN pen = ::CreatePen(PS_SOLID, 1, SeparatorColor);
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, item.left + 2, y, nullptr);
    ::LineTo(dc, item.right - 2, y);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

// HeadingListBox
DEFINE_RESPONSE_TABLE1(HeadingListBox, owl::TListBox)
EV_MESSAGE(WM_DRAWITEM, EvDrawItemMessage)
EV_MESSAGE(WM_MEASUREITEM, EvMeasureItemMessage)
END_RESPONSE_TABLE;

HeadingListBox::HeadingListBox(owl::TWindow* parent, int id, int x, int y, int w, int h, owl::TModule* module)
    : owl::TListBox(parent, id, x, y, w, h, module) {
    Attr.Style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
}

HeadingListBox::HeadingListBox(owl::TWindow* parent, int resourceId, owl::TModule* module)
    : owl::TListBox(parent, resourceId, module) {}

LRESULT HeadingListBox::EvDrawItemMessage(WPARAM, LPARAM lParam) {
    DrawHeadingItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
}

LRESULT HeadingListBox::EvMeasureItemMessage(WPARAM, LPARAM lParam) {
    MeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
    return TRUE;
}

void HeadingListBox::MeasureItem(MEASUREITEMSTRUCT& measure) { Measure(*this, measure); }

int HeadingListBox::GetItemTextLength(int item) const { return GetStringLen(item); }

std::wstring HeadingListBox::GetItemText(int item) const { return ItemTextOf(*this, item); }

void HeadingListBox::DrawHeadingItem(const DRAWITEMSTRUCT& draw) {
    const int item = static_cast<int>(draw.itemID);
    const bool heading = IsHeading(item);
    const std::wstring text = item >= 0 ? GetItemText(item) : std::wstring();
    if (heading && text.empty()) {
        DrawSeparator(draw.hDC, draw.rcItem);
        return;
    }
    ItemFont font(draw.hDC, heading);
    if (heading) {
        DrawItemText(draw.hDC, draw.rcItem, L" ", text, false);
        return;
    }
    const bool selected = (draw.itemState & ODS_SELECTED) != 0;
    DrawItemText(draw.hDC, draw.rcItem, L"  ", text, selected);
    if (SelectedAndFocused(draw))
        ::DrawFocusRect(draw.hDC, &draw.rcItem);
}

// CheckComboBox
DEFINE_RESPONSE_TABLE1(CheckComboBox, owl::TComboBox)
EV_MESSAGE(WM_GETTEXT, EvGetTextMessage)
EV_MESSAGE(WM_GETTEXTLENGTH, EvGetTextLengthMessage)
EV_MESSAGE(WM_DRAWITEM, EvDrawItemMessage)
EV_MESSAGE(WM_MEASUREITEM, EvMeasureItemMessage)
EV_WM_SYSCOLORCHANGE
EV_MESSAGE(WM_THEMECHANGED, EvThemeChangedMessage)
END_RESPONSE_TABLE;

CheckComboBox::CheckComboBox(owl::TWindow* parent, int id, int x, int y, int w, int h, owl::TModule* module)
    : owl::TComboBox(parent, id, x, y, w, h, CBS_DROPDOWN | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 0, module) {}

CheckComboBox::CheckComboBox(owl::TWindow* parent, int resourceId, owl::TModule* module)
    : owl::TComboBox(parent, resourceId, 0, module) {}

CheckComboBox::~CheckComboBox() {
    if (Theme)
        UxThemeDLL::CloseThemeData(Theme);
}

void CheckComboBox::OpenTheme() {
    if (Theme)
        UxThemeDLL::CloseThemeData(Theme);
    Theme = IsWindowsXPOrLater() ? UxThemeDLL::OpenThemeData(HWindow, L"Button") : nullptr;
}

void CheckComboBox::SetupWindow() {
    owl::TComboBox::SetupWindow();
    OpenTheme();
}

LRESULT CheckComboBox::EvThemeChangedMessage(WPARAM, LPARAM) {
    OpenTheme();
    owl::TWindow::EvSysColorChange();
    return 0;
}

LRESULT CheckComboBox::EvGetTextMessage(WPARAM bufferSize, LPARAM buffer) {
    RefreshSummary();
    if (!buffer || !bufferSize)
        return 0;
    auto* text = reinterpret_cast<LPWSTR>(buffer);
    ::lstrcpynW(text, Summary.c_str(), static_cast<int>(bufferSize));
    return static_cast<LRESULT>(std::wcslen(text));
}

LRESULT CheckComboBox::EvGetTextLengthMessage(WPARAM, LPARAM) {
    RefreshSummary();
    return static_cast<LRESULT>(Summary.Length());
}

LRESULT CheckComboBox::EvDrawItemMessage(WPARAM, LPARAM lParam) {
    DrawCheckItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
}

LRESULT CheckComboBox::EvMeasureItemMessage(WPARAM, LPARAM lParam) {
    MeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
    return TRUE;
}

void CheckComboBox::MeasureItem(MEASUREITEMSTRUCT& measure) { Measure(*this, measure); }

int CheckComboBox::GetItemTextLength(int item) const { return GetStringLen(item); }

std::wstring CheckComboBox::GetItemText(int item) const { return ItemTextOf(*this, item); }

bool CheckComboBox::IsItemChecked(int item) const {
    return item >= 0 && static_cast<size_t>(item) < Checks.size() && Checks[static_cast<size_t>(item)];
}

void CheckComboBox::SetItemChecked(int item, bool checked) {
    if (item < 0)
        return;
    if (static_cast<size_t>(item) >= Checks.size())
        Checks.resize(static_cast<size_t>(item) + 1, false);
    if (Checks[static_cast<size_t>(item)] == checked)
        return;
    Checks[static_cast<size_t>(item)] = checked;
    SummaryValid = false;
    if (HWindow)
        Invalidate(false);
}

void CheckComboBox::RefreshSummary() {
    if (SummaryValid)
        return;
    std::wstring summary;
    const int count = HWindow ? GetCount() : 0;
    for (int item = 0; item < count; ++item) {
        if (!IsItemChecked(item) || IsHeading(item) || item == SpecialItems[0] || item == SpecialItems[1])
            continue;
        if (!summary.empty())
            summary += L", ";
        summary += GetItemText(item);
    }
    Summary = summary.c_str();
    SummaryValid = true;
}

void CheckComboBox::DrawCheckItem(const DRAWITEMSTRUCT& draw) {
    const int item = static_cast<int>(draw.itemID);
    if (IsHeading(item)) {
        DrawSeparator(draw.hDC, draw.rcItem);
        return;
    }
    RefreshSummary();
    const bool special = item == SpecialItems[0] || item == SpecialItems[1];
    const bool box = item >= 0 && !special;
    const std::wstring text = item < 0 ? Summary.wstr() : GetItemText(item);
    ItemFont font(draw.hDC, false);
    RECT textRect = draw.rcItem;
    if (box) {
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(draw.hDC, &metrics);
        const int h = metrics.tmHeight + metrics.tmExternalLeading;
        RECT check{0, draw.rcItem.top + 1, h + 6, draw.rcItem.bottom - 1};
        textRect.left = h + 6;
        const bool checked = IsItemChecked(item);
        if (Theme) {
            UxThemeDLL::DrawThemeBackground(Theme, draw.hDC, BP_CHECKBOX,
                                            checked ? CBS_CHECKEDNORMAL : CBS_UNCHECKEDNORMAL, &check);
        } else {
            ::SetBkColor(draw.hDC, ::GetSysColor(COLOR_WINDOW));
            ::SetTextColor(draw.hDC, ::GetSysColor(COLOR_WINDOWTEXT));
            ::DrawFrameControl(draw.hDC, &check, DFC_BUTTON,
                               DFCS_BUTTONCHECK | DFCS_MONO | DFCS_FLAT | DFCS_HOT | (checked ? DFCS_CHECKED : 0));
        }
    }
    const bool selected = (draw.itemState & ODS_SELECTED) != 0;
    DrawItemText(draw.hDC, textRect, L" ", text, selected);
    if (SelectedAndFocused(draw))
        ::DrawFocusRect(draw.hDC, &textRect);
}
