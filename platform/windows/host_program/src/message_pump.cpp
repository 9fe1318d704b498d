// The pump of the host program's session driver over real Win32: what Windows queues is delivered until the
// queue stays empty for a moment.
#include "modal_dialogs.h"
#include "prompt_hooks.h"
#include "win32_test.h"

#include <algorithm>
#include <vector>

namespace Win32Test {
namespace Driver {
namespace {

std::vector<HWND>& Dialogs() {
    static std::vector<HWND> dialogs;
    return dialogs;
}

} // namespace

void PushModalDialog(HWND dialog) { Dialogs().push_back(dialog); }

void PopModalDialog(HWND dialog) {
    auto& d = Dialogs();
    d.erase(std::remove(d.begin(), d.end(), dialog), d.end());
}

HWND ActiveModalDialog() {
    auto& d = Dialogs();
    while (!d.empty() && !IsWindow(d.back()))
        d.pop_back();
    return d.empty() ? nullptr : d.back();
}

} // namespace Driver

namespace {

// How long the queue must stay empty to count as idle once something moved: messages that Windows posts on its
// own (activation, focus, paints after a move) arrive a little later than the call that caused them.
constexpr DWORD kQuietMs = 25;
// A queue that is empty from the start is asked only this long: a step that delivered nothing caused nothing
// (the driver's input calls wait for their input to arrive before they pump).
constexpr DWORD kEmptyQuietMs = 3;
// No pump runs longer than this, whatever keeps the queue busy (a window that never validates, a fast timer).
constexpr DWORD kPumpLimitMs = 10000;
// Everything but timers wakes the wait: a repeating timer alone does not keep the pump going.
constexpr DWORD kWakeMask = QS_ALLINPUT & ~DWORD(QS_TIMER);

// Delivers what is in the queue now; false when WM_QUIT came (it is posted again for the loop that owns it).
bool DeliverQueued(int& delivered, DWORD start) {
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            return false;
        }
        HWND dialog = Driver::ActiveModalDialog();
        if (!dialog || !IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        ++delivered;
        if (GetTickCount() - start > kPumpLimitMs)
            return false;
    }
    return true;
}

} // namespace

namespace Driver {

int Pump(DWORD quietMs) {
    EnsurePromptHooks();
    const DWORD start = GetTickCount();
    int delivered = 0;
    if (!DeliverQueued(delivered, start))
        return delivered;
    DWORD quiet = delivered ? quietMs : std::min(quietMs, kEmptyQuietMs);
    while (MsgWaitForMultipleObjectsEx(0, nullptr, quiet, kWakeMask, MWMO_INPUTAVAILABLE) != WAIT_TIMEOUT) {
        if (!DeliverQueued(delivered, start) || GetTickCount() - start > kPumpLimitMs)
            break;
        quiet = quietMs;
    }
    return delivered;
}

} // namespace Driver

int PumpUntilIdle() { return Driver::Pump(kQuietMs); }

void AdvanceTime(DWORD ms) {
    const DWORD start = GetTickCount();
    int delivered = 0;
    for (;;) {
        const DWORD passed = GetTickCount() - start;
        if (passed >= ms)
            break;
        MsgWaitForMultipleObjectsEx(0, nullptr, ms - passed, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        // A pump that is cut short here still ends at the time asked for.
        DeliverQueued(delivered, GetTickCount());
    }
    PumpUntilIdle();
}

} // namespace Win32Test
