// Controls driven as a user drives them, over real Win32: the selection changes and the owner hears of it the way
// the control would tell it.
#include "win32_test.h"

namespace Win32Test {
namespace {

// SendMessageW returns only when the parent has handled the notification, so the control may be
// gone afterwards.
void NotifyParent(HWND control, WORD code) {
    SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), LPARAM(control));
}

} // namespace

// An invalid window or index returns at once, without notifications or pumping.
void ChooseComboItem(HWND combo, int index) {
    if (!IsWindow(combo) || index < 0 || index >= int(SendMessageW(combo, CB_GETCOUNT, 0, 0)))
        return;
    // Open the list, pick, and the list closes: CB_SETCURSEL alone tells the owner nothing.
    NotifyParent(combo, CBN_DROPDOWN);
    SendMessageW(combo, CB_SETCURSEL, WPARAM(index), 0);
    NotifyParent(combo, CBN_SELCHANGE);
    // The owner's selection handler may have destroyed the combo box, so it is checked again
    // before each later notification.
    if (IsWindow(combo))
        NotifyParent(combo, CBN_SELENDOK);
    if (IsWindow(combo))
        NotifyParent(combo, CBN_CLOSEUP);
    PumpUntilIdle();
}

// Out-of-range indices are skipped. With items 2 and 5 in a multiple-selection list both get
// selected, the caret ends on 5 and the anchor is on 2.
void SelectListItems(HWND list, const std::vector<int>& items, bool extend) {
    if (!IsWindow(list))
        return;
    const LONG_PTR style = GetWindowLongPtrW(list, GWL_STYLE);
    const int count = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
    if (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
        // Index -1 addresses all items, so the old selection is cleared unless the caller extends
        // it.
        if (!extend)
            SendMessageW(list, LB_SETSEL, FALSE, -1);
        for (int i : items)
            if (i >= 0 && i < count) {
                SendMessageW(list, LB_SETSEL, TRUE, i);
                SendMessageW(list, LB_SETCARETINDEX, WPARAM(i), FALSE);
            }
        if (!items.empty() && items.front() >= 0 && items.front() < count)
            SendMessageW(list, LB_SETANCHORINDEX, WPARAM(items.front()), 0);
    } else if (!items.empty() && items.front() >= 0 && items.front() < count) {
        // A single-selection list takes just the first requested item; extend has no effect here.
        SendMessageW(list, LB_SETCURSEL, WPARAM(items.front()), 0);
    }
    // Without LBS_NOTIFY a list box does not report selection changes, so none is simulated.
    if (style & LBS_NOTIFY)
        NotifyParent(list, LBN_SELCHANGE);
    PumpUntilIdle();
}

// Sends the scroll message only; moving the thumb is left to the owner's handler. The position
// travels in 16 bits of the message.
void ScrollBarAction(HWND bar, int code, int pos) {
    if (!IsWindow(bar))
        return;
    HWND owner = GetParent(bar);
    if (!owner)
        owner = GetWindow(bar, GW_OWNER);
    const UINT message = (GetWindowLongPtrW(bar, GWL_STYLE) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    SendMessageW(owner, message, MAKEWPARAM(code, pos), LPARAM(bar));
    // A thumb track stands for a drag still in progress, so no end is sent for it; an explicit
    // SB_ENDSCROLL is not sent twice.
    if (code != SB_THUMBTRACK && code != SB_ENDSCROLL && IsWindow(bar))
        SendMessageW(owner, message, MAKEWPARAM(SB_ENDSCROLL, 0), LPARAM(bar));
    PumpUntilIdle();
}

} // namespace Win32Test
