// The virtual clock and the timers that run on it. Time moves only when the test or the host advances it;
// every due timer is then delivered in order, with the clock set to its due time.
#include <algorithm>

#include "user_internal.h"

namespace Win32User {

void CheckHover();

namespace {

constexpr UINT kMinimumPeriod = 10; // USER_TIMER_MINIMUM
constexpr UINT kMaximumPeriod = 0x7FFFFFFF;

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT period;
    TIMERPROC proc;
    uint64_t due;
    uint64_t order;
};

struct Timers {
    uint64_t now = 10000; // a start well away from zero, which callers may treat as "never"
    std::vector<Timer> list;
    uint64_t nextOrder = 1;
    UINT_PTR nextThreadId = 0x7F00;
};

Timers& T() {
    static auto* t = new Timers;
    return *t;
}

} // namespace

DWORD Clock() { return (DWORD)T().now; }

void DropTimers(HWND hwnd) {
    auto& l = T().list;
    l.erase(std::remove_if(l.begin(), l.end(), [&](const Timer& t) { return t.hwnd == hwnd; }), l.end());
}

bool TakeDueTimer(MSG* out, HWND hwnd, UINT mn, UINT mx, bool remove) {
    if ((mn || mx) && (WM_TIMER < mn || WM_TIMER > mx))
        return false;
    auto& l = T().list;
    auto due = l.end();
    for (auto it = l.begin(); it != l.end(); ++it) {
        if (it->due > T().now)
            continue;
        bool match = !hwnd || (hwnd == (HWND)-1 ? !it->hwnd : it->hwnd == hwnd || IsChild(hwnd, it->hwnd));
        if (match && (due == l.end() || it->due < due->due || (it->due == due->due && it->order < due->order)))
            due = it;
    }
    if (due == l.end())
        return false;
    POINT pt;
    GetCursorPos(&pt);
    *out = MSG{due->hwnd, WM_TIMER, due->id, (LPARAM)due->proc, (DWORD)T().now, pt};
    if (remove) {
        // Periods that went by unread make no further ticks.
        while (due->due <= T().now)
            due->due += due->period;
    }
    return true;
}

void ResetTimers() {
    T().list.clear();
    T().nextThreadId = 0x7F00;
}

} // namespace Win32User

using namespace Win32User;

DWORD GetTickCount(void) { return (DWORD)T().now; }

void Sleep(DWORD ms) { T().now += ms; }
ULONGLONG GetTickCount64(void) { return T().now; }

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (hwnd && !FromHandle(hwnd))
        return 0;
    elapse = std::clamp(elapse, kMinimumPeriod, kMaximumPeriod);
    auto& l = T().list;
    if (!hwnd) {
        // A thread timer keeps its id when the caller passes one it holds; otherwise it gets a new one.
        auto it = std::find_if(l.begin(), l.end(), [&](const Timer& t) { return !t.hwnd && t.id == id; });
        if (id == 0 || it == l.end())
            id = T().nextThreadId++;
    }
    auto it = std::find_if(l.begin(), l.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    Timer t{hwnd, id, elapse, proc, T().now + elapse, T().nextOrder++};
    if (it != l.end())
        *it = t; // setting an existing timer again restarts it
    else
        l.push_back(t);
    return hwnd && id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    auto& l = T().list;
    auto it = std::find_if(l.begin(), l.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    // Ticks are made when the queue is read, so none of this timer's can arrive after the kill.
    if (it == l.end())
        return FALSE;
    l.erase(it);
    return TRUE;
}

namespace Win32Test {

DWORD Now() { return (DWORD)T().now; }

void AdvanceTime(DWORD ms) {
    uint64_t target = T().now + ms;
    for (;;) {
        auto& l = T().list;
        auto next = std::min_element(l.begin(), l.end(), [](const Timer& a, const Timer& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == l.end() || next->due > target)
            break;
        T().now = next->due;
        HWND hwnd = next->hwnd;
        UINT_PTR id = next->id;
        CheckHover();
        PumpUntilIdle();
        // A tick the pump could not take (a modal loop's own filter, say) is not made again at this time.
        auto same = std::find_if(l.begin(), l.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
        if (same != l.end() && same->due <= T().now)
            same->due += same->period;
    }
    T().now = target;
    CheckHover();
    PumpUntilIdle();
}

} // namespace Win32Test
