#include <owl/button.h>
#include <owl/checkbox.h>
#include <owl/combobox.h>
#include <owl/control.h>
#include <owl/listbox.h>
#include <owl/radiobut.h>
#include <owl/scrollba.h>
#include <owl/static.h>
#include <owl/tooltip.h>
#include <owl/updown.h>

#include <algorithm>
#include <cstring>

namespace owl {

// TControl
DEFINE_RESPONSE_TABLE1(TControl, TWindow)
OWL_MSG_VOID(WM_PAINT, EvPaintControl())
END_RESPONSE_TABLE;

TControl::TControl() = default;

void TControl::EvPaintControl() {
    if (IsFlagSet(wfPredefinedClass))
        DefaultProcessing();
    else
        EvPaint();
}

TControl::TControl(TWindow* parent, int id, LPCWSTR title, int x, int y, int w, int h, TModule* module) {
    Init(parent, title, module);
    Attr.Id = id;
    Attr.X = x;
    Attr.Y = y;
    Attr.W = w;
    Attr.H = h;
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP;
    SetFlag(wfPredefinedClass);
}

TControl::TControl(TWindow* parent, int resourceId, TModule* module) {
    Init(parent, nullptr, module);
    Attr.Id = resourceId;
    ClearFlag(wfAutoCreate);
    SetFlag(wfFromResource | wfPredefinedClass);
}

TControl::TControl(HWND handle, TModule* module) : TWindow(handle, module) { SetFlag(wfPredefinedClass); }

void TControl::MeasureItem(MEASUREITEMSTRUCT&) {}

void TControl::DrawItem(DRAWITEMSTRUCT& drawInfo) {
    switch (drawInfo.itemAction) {
    case ODA_DRAWENTIRE:
        ODADrawEntire(drawInfo);
        break;
    case ODA_FOCUS:
        ODAFocus(drawInfo);
        break;
    case ODA_SELECT:
        ODASelect(drawInfo);
        break;
    default:
        break;
    }
}

void TControl::ODADrawEntire(DRAWITEMSTRUCT&) {}
void TControl::ODAFocus(DRAWITEMSTRUCT&) {}
void TControl::ODASelect(DRAWITEMSTRUCT&) {}

// TStatic
TStatic::TStatic(TWindow* parent, int id, LPCWSTR title, int x, int y, int w, int h, UINT textLimit, TModule* module)
    : TControl(parent, id, title, x, y, w, h, module), TextLimit(textLimit) {
    Attr.Style = (Attr.Style | SS_LEFT) & ~WS_TABSTOP;
}

TStatic::TStatic(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TControl(parent, resourceId, module), TextLimit(textLimit) {}

LPCWSTR TStatic::GetClassName() { return WC_STATICW; }

UINT TStatic::Transfer(void* buffer, TTransferDirection direction) {
    if (!TextLimit)
        return 0;
    if (buffer && direction == tdGetData)
        GetText(static_cast<LPWSTR>(buffer), static_cast<int>(TextLimit));
    else if (buffer && direction == tdSetData)
        SetText(static_cast<LPCWSTR>(buffer));
    return TextLimit * sizeof(wchar_t);
}

// TButton
TButton::TButton(TWindow* parent, int id, LPCWSTR text, int x, int y, int w, int h, bool isDefault, TModule* module)
    : TControl(parent, id, text, x, y, w, h, module), IsDefPB(isDefault) {
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CENTER | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

TButton::TButton(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module) {}

LPCWSTR TButton::GetClassName() { return WC_BUTTONW; }

// TCheckBox, TRadioButton
TCheckBox::TCheckBox(TWindow* parent, int id, LPCWSTR title, int x, int y, int w, int h, TGroupBox* group,
                     TModule* module)
    : TButton(parent, id, title, x, y, w, h, false, module), Group(group) {
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
}

TCheckBox::TCheckBox(TWindow* parent, int resourceId, TGroupBox* group, TModule* module)
    : TButton(parent, resourceId, module), Group(group) {}

UINT TCheckBox::Transfer(void* buffer, TTransferDirection direction) {
    if (buffer && direction == tdGetData)
        *static_cast<WORD*>(buffer) = static_cast<WORD>(GetCheck());
    else if (buffer && direction == tdSetData)
        SetCheck(*static_cast<WORD*>(buffer));
    return sizeof(WORD);
}

TRadioButton::TRadioButton(TWindow* parent, int id, LPCWSTR title, int x, int y, int w, int h, TGroupBox* group,
                           TModule* module)
    : TCheckBox(parent, id, title, x, y, w, h, group, module) {
    Attr.Style = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
}

TRadioButton::TRadioButton(TWindow* parent, int resourceId, TGroupBox* group, TModule* module)
    : TCheckBox(parent, resourceId, group, module) {}

// TListBox, TComboBox
namespace {
// An item's text through the box's own length and text messages (list boxes and combo boxes differ in those).
template <class Box> tstring ItemText(const Box& box, int index) {
    int length = box.GetStringLen(index);
    if (length < 0)
        return tstring();
    tstring text(static_cast<size_t>(length) + 1, L'\0');
    int got = box.GetString(text.data(), index);
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return text;
}
} // namespace

TListBox::TListBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {
    Attr.Style |= LBS_STANDARD;
}

TListBox::TListBox(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module) {}

LPCWSTR TListBox::GetClassName() { return WC_LISTBOXW; }

tstring TListBox::GetString(int index) const { return ItemText(*this, index); }

TComboBox::TComboBox(TWindow* parent, int id, int x, int y, int w, int h, DWORD style, UINT textLimit, TModule* module)
    : TListBox(parent, id, x, y, w, h, module), TextLimit(textLimit) {
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | style;
    Attr.Style &= ~CBS_SORT;
    Attr.Style |= (style & CBS_SORT);
}

TComboBox::TComboBox(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TListBox(parent, resourceId, module), TextLimit(textLimit) {}

LPCWSTR TComboBox::GetClassName() { return WC_COMBOBOXW; }

void TComboBox::SetupWindow() {
    TListBox::SetupWindow();
    if (TextLimit)
        SetTextLimit(TextLimit);
}

tstring TComboBox::GetString(int index) const { return ItemText(*this, index); }

// TScrollBar
TScrollBar::TScrollBar(TWindow* parent, int id, int x, int y, int w, int h, bool isHScrollBar, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {
    Attr.Style = (Attr.Style & ~WS_TABSTOP) | (isHScrollBar ? SBS_HORZ : SBS_VERT);
}

TScrollBar::TScrollBar(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module) {}

LPCWSTR TScrollBar::GetClassName() { return WC_SCROLLBARW; }

void TScrollBar::SetupWindow() {
    TControl::SetupWindow();
    SetRange(0, 100, false);
}

bool TScrollBar::IsHorizontal() const { return (GetStyle() & SBS_VERT) == 0; }

bool TScrollBar::GetScrollInfo(SCROLLINFO* info) const {
    return SendMessage(SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) != 0;
}

int TScrollBar::SetScrollInfo(SCROLLINFO* info, bool redraw) {
    return static_cast<int>(SendMessage(SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
}

int TScrollBar::GetPosition() const {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(&info);
    return info.nPos;
}

void TScrollBar::SetPosition(int thumbPos, bool redraw) {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, thumbPos, 0};
    SetScrollInfo(&info, redraw);
}

void TScrollBar::GetRange(int& low, int& high) const {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
    GetScrollInfo(&info);
    low = info.nMin;
    high = info.nMax;
}

void TScrollBar::SetRange(int low, int high, bool redraw) {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, low, high, 0, 0, 0};
    SetScrollInfo(&info, redraw);
}

int TScrollBar::GetPageSize() const {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_PAGE, 0, 0, 0, 0, 0};
    GetScrollInfo(&info);
    return static_cast<int>(info.nPage);
}

void TScrollBar::SetPageSize(int pageSize, bool redraw) {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_PAGE, 0, 0, static_cast<UINT>(pageSize), 0, 0};
    SetScrollInfo(&info, redraw);
}

int TScrollBar::GetTrackPosition() const {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
    GetScrollInfo(&info);
    return info.nTrackPos;
}

int TScrollBar::DeltaPos(int delta) {
    int low = 0, high = 0;
    GetRange(low, high);
    int pos = GetPosition();
    int target = std::clamp(pos + delta, low, high);
    SetPosition(target);
    return target - pos;
}

void TScrollBar::SBLineUp() { DeltaPos(-LineMagnitude); }
void TScrollBar::SBLineDown() { DeltaPos(LineMagnitude); }
void TScrollBar::SBPageUp() { DeltaPos(-PageMagnitude); }
void TScrollBar::SBPageDown() { DeltaPos(PageMagnitude); }
void TScrollBar::SBThumbPosition(int thumbPos) { SetPosition(thumbPos); }
void TScrollBar::SBThumbTrack(int thumbPos) { SetPosition(thumbPos); }
void TScrollBar::SBTop() {
    int low = 0, high = 0;
    GetRange(low, high);
    SetPosition(low);
}
void TScrollBar::SBBottom() {
    int low = 0, high = 0;
    GetRange(low, high);
    SetPosition(high);
}
void TScrollBar::SBEndScroll() {}

void TScrollBar::DispatchScroll(UINT scrollCode, UINT thumbPos) {
    // SB_LINELEFT and SB_LINEUP share their codes, as do the other horizontal and vertical pairs.
    switch (scrollCode) {
    case SB_LINEUP:
        SBLineUp();
        break;
    case SB_LINEDOWN:
        SBLineDown();
        break;
    case SB_PAGEUP:
        SBPageUp();
        break;
    case SB_PAGEDOWN:
        SBPageDown();
        break;
    case SB_THUMBPOSITION:
        SBThumbPosition(static_cast<int>(thumbPos));
        break;
    case SB_THUMBTRACK:
        SBThumbTrack(static_cast<int>(thumbPos));
        break;
    case SB_TOP:
        SBTop();
        break;
    case SB_BOTTOM:
        SBBottom();
        break;
    case SB_ENDSCROLL:
        SBEndScroll();
        break;
    default:
        break;
    }
}

// TUpDown
TUpDown::TUpDown(TWindow* parent, int id, int x, int y, int w, int h, TWindow* buddy, int lower, int upper,
                 int startPos, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module), Buddy(buddy), Lower(lower), Upper(upper), Pos(startPos) {
    Attr.Style = WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS;
}

TUpDown::TUpDown(TWindow* parent, int resourceId, TWindow* buddy, int lower, int upper, int startPos, TModule* module)
    : TControl(parent, resourceId, module), Buddy(buddy), Lower(lower), Upper(upper), Pos(startPos) {}

LPCWSTR TUpDown::GetClassName() { return UPDOWN_CLASSW; }

void TUpDown::SetupWindow() {
    TControl::SetupWindow();
    if (Buddy && Buddy->GetHandle())
        SetBuddy(Buddy->GetHandle());
    SetRange(Lower, Upper);
    SetPos(Pos);
}

void TUpDown::SetRange(int lower, int upper) {
    Lower = lower;
    Upper = upper;
    if (HWindow)
        SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(lower), upper);
}

void TUpDown::GetRange(int& lower, int& upper) const {
    if (HWindow)
        SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
    else {
        lower = Lower;
        upper = Upper;
    }
}

int TUpDown::SetPos(int pos) {
    Pos = pos;
    return HWindow ? static_cast<int>(SendMessage(UDM_SETPOS32, 0, pos)) : pos;
}

int TUpDown::GetPos() const { return HWindow ? static_cast<int>(SendMessage(UDM_GETPOS32)) : Pos; }

HWND TUpDown::SetBuddy(HWND buddy) {
    return reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy)));
}

HWND TUpDown::GetBuddy() const { return reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY)); }

// TToolInfo, TTooltip
TToolInfo::TToolInfo() : TOOLINFOW{} { cbSize = sizeof(TOOLINFOW); }

TToolInfo::TToolInfo(HWND window, const TRect& toolRect, UINT toolId, LPCWSTR text) : TToolInfo() {
    uFlags = TTF_SUBCLASS;
    hwnd = window;
    uId = toolId;
    rect = toolRect;
    SetText(text);
}

TToolInfo::TToolInfo(HWND parent, HWND toolHwnd, LPCWSTR text) : TToolInfo() {
    uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    hwnd = parent;
    uId = reinterpret_cast<UINT_PTR>(toolHwnd);
    SetText(text);
}

void TToolInfo::SetText(LPCWSTR text) {
    if (text == LPSTR_TEXTCALLBACKW || !text) {
        lpszText = const_cast<LPWSTR>(text);
        return;
    }
    Text = text;
    lpszText = Text.data();
}

TTooltip::TTooltip(TWindow* parent, bool alwaysTip, TModule* module)
    : TControl(parent, 0, nullptr, 0, 0, 0, 0, module) {
    // A tooltip is a top-level pop-up owned by its window, not a child.
    Attr.Style = WS_POPUP | TTS_NOPREFIX | (alwaysTip ? TTS_ALWAYSTIP : 0);
    Attr.ExStyle = WS_EX_TOPMOST;
    Attr.X = Attr.Y = Attr.W = Attr.H = static_cast<int>(CW_USEDEFAULT);
}

TTooltip::TTooltip(HWND handle, TModule* module) : TControl(handle, module) {}

TTooltip::~TTooltip() = default;

LPCWSTR TTooltip::GetClassName() { return TOOLTIPS_CLASSW; }

} // namespace owl
