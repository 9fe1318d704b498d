// The modal dialogs the prompt answers are driving, innermost last: the pump hands their keys to
// IsDialogMessage, as the dialog's own loop would.
#pragma once

#include <windows.h>

namespace Win32Test::Driver {

void PushModalDialog(HWND dialog);
void PopModalDialog(HWND dialog);
// The innermost one still open, or null.
HWND ActiveModalDialog();

} // namespace Win32Test::Driver
