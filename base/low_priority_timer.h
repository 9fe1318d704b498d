// Qor::LowPriorityTimer: a window-less periodic timer that calls OnTimer on the creating thread's message loop.
#pragma once

#include <windows.h>

namespace Qor {

class LowPriorityTimer {
public:
    // Period in seconds; 0 (or a negative period) makes no timer.
    explicit LowPriorityTimer(double seconds);
    virtual ~LowPriorityTimer();
    LowPriorityTimer(const LowPriorityTimer&) = delete;
    LowPriorityTimer& operator=(const LowPriorityTimer&) = delete;

    virtual void OnTimer() = 0;

    UINT_PTR GetTimerId() const { return TimerId; }
    // The period passed to SetTimer for a period in seconds (capped at 2147483647 ms; 0 below 0).
    static UINT PeriodToMilliseconds(double seconds);

private:
    static void TimerProc(HWND, UINT, UINT_PTR id, DWORD);
    UINT_PTR TimerId = 0;
};

} // namespace Qor
