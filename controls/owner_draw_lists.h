// Owner-drawn lists that share one way of measuring items: HeadingListBox, a list box whose items are grouped
// under headings, and CheckComboBox, a combo box whose items carry check boxes and whose closed field shows a
// summary of the checked items.
#pragma once

#include <owl/combobox.h>
#include <owl/listbox.h>

#include <uxtheme.h>

#include <string>
#include <vector>

#include "base/qor_string.h"

// What the two controls share: the heading items and the sizing of items from the dialog font.
class OwnerDrawItems {
public:
    void AddHeading(int item) { Headings.push_back(item); }
    bool IsHeading(int item) const;

protected:
    ~OwnerDrawItems() = default;
    // Height = the item font's character height + external leading + 2; the first item measured also sizes the
    // selection field (item -1).
    void Measure(owl::TWindow& control, MEASUREITEMSTRUCT& measure);
    virtual void SetSelectionFieldHeight(int height) = 0;
    // The separator of a heading without text: a light-grey line 2 pixels in from each side, half way down.
    static void DrawSeparator(HDC dc, const RECT& item);

    std::vector<int> Headings;
    bool ItemHeightSet = false;
};

class HeadingListBox : public owl::TListBox, public OwnerDrawItems {
public:
    HeadingListBox(owl::TWindow* parent, int id, int x, int y, int w, int h, owl::TModule* module = nullptr);
    HeadingListBox(owl::TWindow* parent, int resourceId, owl::TModule* module = nullptr);

    void MeasureItem(MEASUREITEMSTRUCT& measure) override;
    void DrawItem(DRAWITEMSTRUCT& draw) override { DrawHeadingItem(draw); }
    void DrawHeadingItem(const DRAWITEMSTRUCT& draw);

    virtual int GetItemTextLength(int item) const;
    virtual std::wstring GetItemText(int item) const;

protected:
    void SetSelectionFieldHeight(int height) override { SetItemHeight(-1, height); }
    LRESULT EvDrawItemMessage(WPARAM, LPARAM lParam);
    LRESULT EvMeasureItemMessage(WPARAM, LPARAM lParam);

    DECLARE_RESPONSE_TABLE(HeadingListBox);
};

class CheckComboBox : public owl::TComboBox, public OwnerDrawItems {
public:
    CheckComboBox(owl::TWindow* parent, int id, int x, int y, int w, int h, owl::TModule* module = nullptr);
    CheckComboBox(owl::TWindow* parent, int resourceId, owl::TModule* module = nullptr);
    ~CheckComboBox() override;

    void SetupWindow() override;
    void MeasureItem(MEASUREITEMSTRUCT& measure) override;
    void DrawItem(DRAWITEMSTRUCT& draw) override { DrawCheckItem(draw); }
    void DrawCheckItem(const DRAWITEMSTRUCT& draw);

    virtual int GetItemTextLength(int item) const;
    virtual std::wstring GetItemText(int item) const;
    virtual bool IsItemChecked(int item) const;
    virtual void SetItemChecked(int item, bool checked);
    // Brings the summary text up to date when the checked items changed: the checked items' texts.
    virtual void RefreshSummary();

    // Items without a check box.
    void SetSpecialItems(int first, int second) {
        SpecialItems[0] = first;
        SpecialItems[1] = second;
    }
    const Qor::String& GetSummary() const { return Summary; }
    HTHEME GetTheme() const { return Theme; }

protected:
    void SetSelectionFieldHeight(int height) override { SetItemHeight(-1, height); }
    LRESULT EvGetTextMessage(WPARAM bufferSize, LPARAM buffer);
    LRESULT EvGetTextLengthMessage(WPARAM, LPARAM);
    LRESULT EvDrawItemMessage(WPARAM, LPARAM lParam);
    LRESULT EvMeasureItemMessage(WPARAM, LPARAM lParam);
    LRESULT EvThemeChangedMessage(WPARAM, LPARAM);
    void OpenTheme();

    Qor::String Summary;
    bool SummaryValid = false;
    int SpecialItems[2] = {-2, -2};
    HTHEME Theme = nullptr;
    std::vector<bool> Checks;

    DECLARE_RESPONSE_TABLE(CheckComboBox);
};
