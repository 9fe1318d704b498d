#include "views/settings_controls.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "core/doc_settings.h"
#include "core/response_plugins.h"

namespace Tirova {

// ---- TypedComboBoxBase ------------------------------------------------------------------------------------------

TypedComboBoxBase::TypedComboBoxBase(owl::TWindow* parent, int resourceId) : owl::TComboBox(parent, resourceId, 255) {}

void TypedComboBoxBase::ClearItems() {
    ClearList();
    Values.clear();
}

int TypedComboBoxBase::AddItem(const Qor::String& text, int value) {
    const int index = AddString(text.c_str());
    if (index < 0)
        return index;
    if (Values.size() == Values.capacity())
        Values.reserve(std::max<size_t>(Values.capacity() * 2, Values.capacity() + 8));
    Values.insert(Values.begin() + std::min<size_t>(size_t(index), Values.size()), value);
    return index;
}

int TypedComboBoxBase::FindValue(int value) const {
    for (size_t i = 0; i < Values.size(); ++i)
        if (Values[i] == value)
            return int(i);
    return -1;
}

bool TypedComboBoxBase::SelectedValue(int& value) const {
    const int index = GetSelIndex();
    if (index < 0 || size_t(index) >= Values.size())
        return false;
    value = Values[size_t(index)];
    return true;
}

// ---- BaselineCheckbox -------------------------------------------------------------------------------------------

BaselineCheckbox::BaselineCheckbox(owl::TWindow* parent, int resourceId, const DocSettings& record)
    : TwoStateCheckBox(parent, resourceId), RememberedCheck(record.perDoseBaseline),
      Enabled(record.method != CalcMaxMin), Record(&record) {}

void BaselineCheckbox::SetupWindow() {
    TwoStateCheckBox::SetupWindow();
    SetCheck(Enabled && RememberedCheck ? BF_CHECKED : BF_UNCHECKED);
    MethodChanged(Record->method);
}

void BaselineCheckbox::MethodChanged(int method) {
    const bool enable = method != CalcMaxMin;
    EnableWindow(enable);
    if (!Enabled && enable) {
        SetCheck(RememberedCheck ? BF_CHECKED : BF_UNCHECKED);
    } else if (Enabled && !enable) {
        RememberedCheck = IsChecked();
        Uncheck();
    }
    Enabled = enable;
}

// ---- SimpleIntEdit ----------------------------------------------------------------------------------------------

namespace {
// The field is read from a buffer of this many characters, its terminating null included.
constexpr int kReadBuffer = 10;
} // namespace

void SimpleIntEdit::SetValue(int value) { SetText(std::to_wstring(value).c_str()); }

int SimpleIntEdit::GetValue() const {
    wchar_t buffer[kReadBuffer] = {};
    GetText(buffer, kReadBuffer);
    return int(std::wcstol(buffer, nullptr, 10));
}

bool SimpleIntEdit::IsValueValid() const {
    // Digits alone (blanks around them allowed), and no more than the field reads: "7x" or a long run of zeros
    // before a digit is no number of figures.
    const std::wstring text = GetText();
    const size_t first = text.find_first_not_of(L' '), last = text.find_last_not_of(L' ');
    if (first == std::wstring::npos || text.size() >= size_t(kReadBuffer))
        return false;
    for (size_t i = first; i <= last; ++i)
        if (!std::iswdigit(text[i]))
            return false;
    const int value = GetValue();
    return value >= MinValue && value <= MaxValue;
}

} // namespace Tirova
