// TListBox: a list box (single or extended selection).
#pragma once

#include <owl/control.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TListBox : public TControl {
public:
    TListBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
    TListBox(TWindow* parent, int resourceId, TModule* module = nullptr);

    LPCWSTR GetClassName() override;

    int AddString(LPCWSTR text) { return (int)SendMessage(LB_ADDSTRING, 0, (LPARAM)text); }
    int InsertString(LPCWSTR text, int index) { return (int)SendMessage(LB_INSERTSTRING, index, (LPARAM)text); }
    int DeleteString(int index) { return (int)SendMessage(LB_DELETESTRING, index); }
    void ClearList() { SendMessage(LB_RESETCONTENT); }
    int GetCount() const { return (int)SendMessage(LB_GETCOUNT); }
    int GetStringLen(int index) const { return (int)SendMessage(LB_GETTEXTLEN, index); }
    int GetString(LPWSTR text, int index) const { return (int)SendMessage(LB_GETTEXT, index, (LPARAM)text); }
    tstring GetString(int index) const;
    int FindString(LPCWSTR text, int startIndex = -1) const {
        return (int)SendMessage(LB_FINDSTRING, startIndex, (LPARAM)text);
    }
    int FindExactString(LPCWSTR text, int startIndex = -1) const {
        return (int)SendMessage(LB_FINDSTRINGEXACT, startIndex, (LPARAM)text);
    }
    LPARAM GetItemData(int index) const { return (LPARAM)SendMessage(LB_GETITEMDATA, index); }
    int SetItemData(int index, LPARAM data) { return (int)SendMessage(LB_SETITEMDATA, index, data); }
    int GetTopIndex() const { return (int)SendMessage(LB_GETTOPINDEX); }
    int SetTopIndex(int index) { return (int)SendMessage(LB_SETTOPINDEX, index); }
    int SetItemHeight(int index, int height) {
        return (int)SendMessage(LB_SETITEMHEIGHT, index, MAKELPARAM(height, 0));
    }
    // Single selection.
    int GetSelIndex() const { return (int)SendMessage(LB_GETCURSEL); }
    int SetSelIndex(int index) { return (int)SendMessage(LB_SETCURSEL, index); }
    // Multiple selection.
    int GetSelCount() const { return (int)SendMessage(LB_GETSELCOUNT); }
    bool GetSel(int index) const { return SendMessage(LB_GETSEL, index) > 0; }
    int SetSel(int index, bool select) { return (int)SendMessage(LB_SETSEL, select, index); }
    int GetSelIndexes(int* indexes, int maxCount) const {
        return (int)SendMessage(LB_GETSELITEMS, maxCount, (LPARAM)indexes);
    }
    int GetCaretIndex() const { return (int)SendMessage(LB_GETCARETINDEX); }
    int SetCaretIndex(int index, bool partialOk = false) {
        return (int)SendMessage(LB_SETCARETINDEX, index, partialOk);
    }
};

} // namespace owl
PLATFORM_VISIBLE_END
