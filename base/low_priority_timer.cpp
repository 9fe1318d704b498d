#include "base/low_priority_timer.h"

#include <algorithm>
#include <unordered_map>

namespace Qor {

namespace {
// Thread timers carry no owner, so each tick finds its object by the timer id.
std::unordered_map<UINT_PTR, LowPriorityTimer*>& TimerOwners() {
    static std::unordered_map<UINT_PTR, LowPriorityTimer*> owners;
    return owners;
}
} // namespace

UINT LowPriorityTimer::PeriodToMilliseconds(double seconds) {
    if (!(seconds > 0))
        return 0; // a negative period (or NaN) would wrap to some 49 days
    double ms = std::min(seconds * 1000.0, 2147483647.0) + 0.5;
    return static_cast<UINT>(ms);
}

LowPriorityTimer::LowPriorityTimer(double seconds) {
    // A period of 0 makes no timer; nor does a negative one, which no timer can keep.
    if (!(seconds > 0))
        return;
    TimerId = ::SetTimer(nullptr, 0, PeriodToMilliseconds(seconds), &LowPriorityTimer::TimerProc);
    if (TimerId)
        TimerOwners()[TimerId] = this;
}

LowPriorityTimer::~LowPriorityTimer() {
    if (TimerId) {
        ::KillTimer(nullptr, TimerId);
        TimerOwners().erase(TimerId);
    }
}

void LowPriorityTimer::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    auto it = TimerOwners().find(id);
    if (it != TimerOwners().end())
        it->second->OnTimer();
}

} // namespace Qor
