// The virtual clock: timers in due order, restarts and kills, thread timers with procedures; mouse leave and hover.
#include "user_fixture.h"

using namespace UserTest;

class Timers : public UserFixture {};

namespace {
std::vector<std::pair<UINT_PTR, DWORD>> g_ticks;
void CALLBACK RecordTick(HWND, UINT, UINT_PTR id, DWORD time) { g_ticks.push_back({id, time}); }
} // namespace

TEST_F(Timers, WindowTimersFireInDueOrderAtTheirDueTimes) {
    HWND a = TopLevel(), b = TopLevel();
    DWORD start = GetTickCount();
    SetTimer(a, 1, 30, nullptr);
    SetTimer(b, 7, 20, nullptr);
    SetTimer(a, 2, 20, nullptr); // same period as b's, set later
    Win32Test::PumpUntilIdle();
    Log().clear();
    std::vector<std::tuple<HWND, UINT_PTR, DWORD>> fired;
    auto record = [&](HWND h) {
        Handlers()[h] = [&, h](UINT m, WPARAM w, LPARAM, LRESULT&) {
            if (m == WM_TIMER)
                fired.push_back({h, w, GetTickCount() - start});
            return false;
        };
    };
    record(a);
    record(b);
    Win32Test::AdvanceTime(60);
    std::vector<std::tuple<HWND, UINT_PTR, DWORD>> expected{{b, 7, 20}, {a, 2, 20}, {a, 1, 30}, {b, 7, 40},
                                                            {a, 2, 40}, {a, 1, 60}, {b, 7, 60}, {a, 2, 60}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(GetTickCount() - start, 60u);
}

TEST_F(Timers, SettingAgainRestartsAndKillingStopsTheTicks) {
    HWND a = TopLevel();
    int ticks = 0;
    Handlers()[a] = [&](UINT m, WPARAM, LPARAM, LRESULT&) {
        ticks += m == WM_TIMER;
        return false;
    };
    SetTimer(a, 1, 100, nullptr);
    Win32Test::AdvanceTime(90);
    SetTimer(a, 1, 100, nullptr); // restarts: next tick at 190
    Win32Test::AdvanceTime(90);
    EXPECT_EQ(ticks, 0);
    Win32Test::AdvanceTime(10);
    EXPECT_EQ(ticks, 1);
    // Ticks are made when the queue is read, so none comes after the kill; a WM_TIMER someone posted stays.
    Win32Test::AdvanceTime(99);
    PostMessageW(a, WM_TIMER, 1, 0);
    EXPECT_TRUE(KillTimer(a, 1));
    EXPECT_FALSE(KillTimer(a, 1));
    Win32Test::AdvanceTime(1000);
    EXPECT_EQ(ticks, 2);
    // A destroyed window's timers go with it.
    SetTimer(a, 3, 10, nullptr);
    DestroyWindow(a);
    Win32Test::AdvanceTime(100);
    EXPECT_EQ(ticks, 2);
}

TEST_F(Timers, ThreadTimersCallTheirProcedureWithTheTime) {
    g_ticks.clear();
    UINT_PTR id = SetTimer(nullptr, 0, 26, RecordTick);
    ASSERT_NE(id, 0u);
    UINT_PTR other = SetTimer(nullptr, 0, 1000, RecordTick);
    EXPECT_NE(other, id);
    DWORD start = GetTickCount();
    Win32Test::AdvanceTime(80);
    ASSERT_EQ(g_ticks.size(), 3u);
    EXPECT_EQ(g_ticks[0].first, id);
    EXPECT_EQ(g_ticks[0].second, start + 26);
    EXPECT_EQ(g_ticks[2].second, start + 78);
    KillTimer(nullptr, id);
    KillTimer(nullptr, other);
    Win32Test::AdvanceTime(2000);
    EXPECT_EQ(g_ticks.size(), 3u);
    // A zero period runs at the system minimum.
    g_ticks.clear();
    id = SetTimer(nullptr, 0, 0, RecordTick);
    Win32Test::AdvanceTime(10);
    EXPECT_EQ(g_ticks.size(), 1u);
    KillTimer(nullptr, id);
}

TEST_F(Timers, MouseLeaveIsPostedOnceWhenThePointerLeaves) {
    HWND top = TopLevel(0, 0, 300, 300);
    HWND child = Child(top, 10, 10, 50, 50, 1);
    POINT in{20, 20};
    ClientToScreen(child, &in);
    Win32Test::MoveMouse(in);
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, child, HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(&tme));
    Log().clear();
    POINT stillIn{30, 30};
    ClientToScreen(child, &stillIn);
    Win32Test::MoveMouse(stillIn);
    EXPECT_TRUE(Messages(child, {WM_MOUSELEAVE}).empty());
    POINT out{200, 200};
    ClientToScreen(top, &out);
    Win32Test::MoveMouse(out);
    Win32Test::MoveMouse({out.x + 1, out.y});
    EXPECT_EQ(Messages(child, {WM_MOUSELEAVE}).size(), 1u);
    // Asking while outside answers at once; hiding the window ends the tracking with a leave too.
    Log().clear();
    TrackMouseEvent(&tme);
    Win32Test::PumpUntilIdle();
    EXPECT_EQ(Messages(child, {WM_MOUSELEAVE}).size(), 1u);
    Win32Test::MoveMouse(in);
    TrackMouseEvent(&tme);
    Log().clear();
    ShowWindow(child, SW_HIDE);
    Win32Test::PumpUntilIdle();
    EXPECT_EQ(Messages(child, {WM_MOUSELEAVE}).size(), 1u);
}

TEST_F(Timers, HoverArrivesAfterTheHoverTimeWithoutMovement) {
    HWND top = TopLevel(0, 0, 300, 300);
    POINT in{20, 20};
    ClientToScreen(top, &in);
    Win32Test::MoveMouse(in);
    TRACKMOUSEEVENT tme{sizeof tme, TME_HOVER, top, 300};
    TrackMouseEvent(&tme);
    Log().clear();
    Win32Test::AdvanceTime(200);
    Win32Test::MoveMouse({in.x + 10, in.y}); // moving restarts the wait
    Win32Test::AdvanceTime(200);
    EXPECT_TRUE(Messages(top, {WM_MOUSEHOVER}).empty());
    Win32Test::AdvanceTime(100);
    EXPECT_EQ(Messages(top, {WM_MOUSEHOVER}).size(), 1u);
    Win32Test::AdvanceTime(1000);
    EXPECT_EQ(Messages(top, {WM_MOUSEHOVER}).size(), 1u);
}
