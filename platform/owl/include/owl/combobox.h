// TComboBox: a combo box (simple, drop-down or drop-down list).
#pragma once

#include <owl/listbox.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TComboBox : public TListBox {
public:
    TComboBox(TWindow* parent, int id, int x, int y, int w, int h, DWORD style, UINT textLimit = 0,
              TModule* module = nullptr);
    TComboBox(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);

    LPCWSTR GetClassName() override;
    // A text limit given at construction reaches the control here.
    void SetupWindow() override;

    int AddString(LPCWSTR text) { return (int)SendMessage(CB_ADDSTRING, 0, (LPARAM)text); }
    int InsertString(LPCWSTR text, int index) { return (int)SendMessage(CB_INSERTSTRING, index, (LPARAM)text); }
    int DeleteString(int index) { return (int)SendMessage(CB_DELETESTRING, index); }
    void ClearList() { SendMessage(CB_RESETCONTENT); }
    int GetCount() const { return (int)SendMessage(CB_GETCOUNT); }
    int GetStringLen(int index) const { return (int)SendMessage(CB_GETLBTEXTLEN, index); }
    int GetString(LPWSTR text, int index) const { return (int)SendMessage(CB_GETLBTEXT, index, (LPARAM)text); }
    tstring GetString(int index) const;
    int FindString(LPCWSTR text, int startIndex = -1) const {
        return (int)SendMessage(CB_FINDSTRING, startIndex, (LPARAM)text);
    }
    int FindExactString(LPCWSTR text, int startIndex = -1) const {
        return (int)SendMessage(CB_FINDSTRINGEXACT, startIndex, (LPARAM)text);
    }
    LPARAM GetItemData(int index) const { return (LPARAM)SendMessage(CB_GETITEMDATA, index); }
    int SetItemData(int index, LPARAM data) { return (int)SendMessage(CB_SETITEMDATA, index, data); }
    int GetSelIndex() const { return (int)SendMessage(CB_GETCURSEL); }
    // Programmatic selection sends no CBN_SELCHANGE.
    int SetSelIndex(int index) { return (int)SendMessage(CB_SETCURSEL, index); }
    int SetSelString(LPCWSTR text, int startIndex = -1) {
        return (int)SendMessage(CB_SELECTSTRING, startIndex, (LPARAM)text);
    }
    int GetTextLen() const { return GetWindowTextLength(); }
    int GetText(LPWSTR text, int maxChars) const { return GetWindowText(text, maxChars); }
    tstring GetText() const { return GetWindowText(); }
    void SetText(LPCWSTR text) { SetWindowText(text); }
    void SetTextLimit(UINT limit) {
        TextLimit = limit;
        SendMessage(CB_LIMITTEXT, limit);
    }
    int SetItemHeight(int index, int height) { return (int)SendMessage(CB_SETITEMHEIGHT, index, height); }
    int GetItemHeight(int index) const { return (int)SendMessage(CB_GETITEMHEIGHT, index); }
    void ShowList(bool show = true) { SendMessage(CB_SHOWDROPDOWN, show); }
    void HideList() { ShowList(false); }
    bool GetDroppedState() const { return SendMessage(CB_GETDROPPEDSTATE) != 0; }
    void SetEditSel(int startPos, int endPos) { SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(startPos, endPos)); }

protected:
    UINT TextLimit = 0;
};

} // namespace owl
PLATFORM_VISIBLE_END
