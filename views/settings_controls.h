// The Settings dialog's own controls: a drop-down list that keeps a value beside each item, a plain two-state
// check box, the per-dose baseline box that follows the chosen method, and the edit of the significant figures.
#pragma once

#include <owl/checkbox.h>
#include <owl/combobox.h>
#include <owl/edit.h>

#include <vector>

#include "base/qor_string.h"

namespace Tirova {

class DocSettings;

class TypedComboBoxBase : public owl::TComboBox {
public:
    // Over the dialog's list, with a text limit of 255 characters.
    TypedComboBoxBase(owl::TWindow* parent, int resourceId);

    void ClearItems();
    int AddItem(const Qor::String& text, int value);
    // The index of the first item holding the value, or -1.
    int FindValue(int value) const;
    // The value of the selected item; false (and nothing read) when no item is selected.
    bool SelectedValue(int& value) const;

private:
    std::vector<int> Values;
};

template <class T> class TypedComboBox : public TypedComboBoxBase {
public:
    using TypedComboBoxBase::TypedComboBoxBase;

    int AddItem(const Qor::String& text, T value) { return TypedComboBoxBase::AddItem(text, int(value)); }
    int FindValue(T value) const { return TypedComboBoxBase::FindValue(int(value)); }
    bool SelectedValue(T& value) const {
        int v = 0;
        if (!TypedComboBoxBase::SelectedValue(v))
            return false;
        value = T(v);
        return true;
    }
};

class TwoStateCheckBox : public owl::TCheckBox {
public:
    TwoStateCheckBox(owl::TWindow* parent, int resourceId) : owl::TCheckBox(parent, resourceId) {}
};

// Disabled and unchecked while the method is Max-Min (which subtracts no baseline); the check it had comes back
// when another method is chosen.
class BaselineCheckbox : public TwoStateCheckBox {
public:
    BaselineCheckbox(owl::TWindow* parent, int resourceId, const DocSettings& record);

    void SetupWindow() override;
    void MethodChanged(int method);

    // The check to store: the box's own while it is enabled, else the one it remembers.
    bool StoredCheck() const { return Enabled ? IsChecked() : RememberedCheck; }
    bool IsEnabledForMethod() const { return Enabled; }

private:
    bool RememberedCheck;
    bool Enabled;
    const DocSettings* Record;
};

// A whole number from MinValue to MaxValue, written as decimal text.
class SimpleIntEdit : public owl::TEdit {
public:
    SimpleIntEdit(owl::TWindow* parent, int resourceId) : owl::TEdit(parent, resourceId) {}

    void SetValue(int value);
    // The number the field starts with, read from its first 9 characters (0 when it starts with none).
    int GetValue() const;
    // The field holds nothing but a number from MinValue to MaxValue.
    bool IsValueValid() const;

    int MinValue = 1;
    int MaxValue = 10;
};

} // namespace Tirova
