#include "controls/channel_list.h"

#include <algorithm>
#include <cwctype>
#include <string>

#include "base/locale_info.h"
#include "controls/resource_instance.h"

namespace Qor {

namespace {
std::wstring Lower(const wchar_t* text) {
    std::wstring lower(text ? text : L"");
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    return lower;
}
} // namespace

Bitset ParseChannelList(const Qor::String& text, const Qor::String& everyChannelWord, unsigned maxChannel) {
    Bitset result;
    const std::wstring lowerText = Lower(text.c_str()), lowerWord = Lower(everyChannelWord.c_str());
    if (!lowerWord.empty() && lowerText.find(lowerWord) != std::wstring::npos) {
        for (unsigned k = 0; k < result.GetWordCount(); ++k)
            result.WordRef(k) = ~0u;
        result.SetFill(~0u);
        return result;
    }
    bitsetparser<Bitset> parser(result, Qor::String(GetLocaleListSeparator()), Qor::String(L"-"), maxChannel);
    const wchar_t* begin = text.c_str();
    boost::spirit::classic::parse(begin, begin + text.Length(), parser);
    return result;
}

} // namespace Qor

namespace {
constexpr UINT EditTimerId = 1;
constexpr UINT EditDelay = 2000;  // ms after the last keystroke
constexpr int EditTextSize = 300; // characters with the terminator
constexpr UINT AllChannelsTextId = 143;
} // namespace

DEFINE_RESPONSE_TABLE1(ChannelListComboBox, CheckComboBox)
EV_NOTIFY_AT_CHILD(CBN_EDITCHANGE, EvEditChange)
EV_NOTIFY_AT_CHILD(CBN_DROPDOWN, EvDropDownOrKillFocus)
EV_NOTIFY_AT_CHILD(CBN_KILLFOCUS, EvDropDownOrKillFocus)
EV_WM_TIMER
END_RESPONSE_TABLE;

ChannelListComboBox::ChannelListComboBox(owl::TWindow* parent, int id, int x, int y, int w, int h, owl::TModule* module)
    : CheckComboBox(parent, id, x, y, w, h, module) {}

ChannelListComboBox::ChannelListComboBox(owl::TWindow* parent, int resourceId, owl::TModule* module)
    : CheckComboBox(parent, resourceId, module) {}

Qor::String ChannelListComboBox::GetEveryChannelWord() const {
    return Qor::String(GetLibraryResourceInstance(), AllChannelsTextId, true);
}

void ChannelListComboBox::EvEditChange() {
    KillTimer(EditTimerId);
    EditTimer = static_cast<INT_PTR>(SetTimer(EditTimerId, EditDelay));
    EditPending = true;
}

void ChannelListComboBox::EvDropDownOrKillFocus() {
    if (EditTimer == -1)
        return;
    const bool running = EditTimer == EditTimerId;
    EditTimer = -1;
    if (running) {
        KillTimer(EditTimerId);
        ParseEditText();
    }
}

void ChannelListComboBox::EvTimer(UINT timerId) {
    EditTimer = -1;
    if (timerId != EditTimerId)
        return;
    KillTimer(EditTimerId);
    ParseEditText();
}

void ChannelListComboBox::ParseEditText() {
    // The edit field's own text (the box's text is the summary).
    wchar_t text[EditTextSize] = {};
    if (HWND edit = ::GetWindow(HWindow, GW_CHILD))
        ::GetWindowTextW(edit, text, EditTextSize);
    SetSelection(Qor::ParseChannelList(Qor::String(text), GetEveryChannelWord(), ChannelCount));
    EditPending = false;
    Invalidate(true);
    if (HWND parent = ::GetParent(HWindow))
        ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetId(), SelectionChanged), reinterpret_cast<LPARAM>(HWindow));
}

void ChannelListComboBox::SetSelection(const Qor::Bitset& selection) {
    Selection = selection;
    SummaryValid = false;
    RefreshSummary();
    const int count = HWindow ? GetCount() : 0;
    for (int item = FirstChannelItem; item < count; ++item)
        SetItemChecked(item, Selection.Test(static_cast<unsigned>(item - FirstChannelItem)));
}
