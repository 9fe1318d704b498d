// The session driver's pump and the modal dialogs the prompt answers are driving, innermost last: the pump hands
// their keys to IsDialogMessage, as the dialog's own loop would.
#pragma once

#include <windows.h>

namespace Win32Test::Driver {

void PushModalDialog(HWND dialog);
void PopModalDialog(HWND dialog);
// The innermost one still open, or null.
HWND ActiveModalDialog();

// The pump with its own quiet period: delivers until the queue stayed empty that long (a queue empty from the
// start is asked only briefly). PumpUntilIdle is Pump with the longer period.
int Pump(DWORD quietMs);

} // namespace Win32Test::Driver
