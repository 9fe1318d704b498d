// The message queue and timers: retrieval order, filters, WM_QUIT, and when WM_TIMER is made.
#include "conformance.h"

using namespace Conformance;

namespace {

MessageLog g_log;
bool g_answerPaint = true;

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_TIMER:
        g_log.Add(Printf("WM_TIMER(%u)", (unsigned)wp));
        return 0;
    case WM_PAINT:
        g_log.Add("WM_PAINT");
        if (!g_answerPaint)
            return 0;
        break;
    case WM_APP:
    case WM_APP + 1:
    case WM_APP + 2:
        g_log.Add(Printf("WM_APP+%u", msg - WM_APP));
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void CALLBACK TimerProc(HWND hwnd, UINT msg, UINT_PTR id, DWORD) {
    g_log.Add(Printf("proc(%s,%u)", msg == WM_TIMER ? "WM_TIMER" : "?", (unsigned)id));
}

// What the queue holds, as a log of retrieved messages (dispatched as they come).
std::string Drain(HWND dialog = nullptr) {
    g_log.Clear();
    Pump(dialog);
    return g_log.Joined();
}

void QuitChecks(HWND hwnd) {
    MSG m{};
    // WM_QUIT comes whatever the filter asks for.
    PostQuitMessage(3);
    BOOL got = PeekMessageW(&m, nullptr, WM_USER, WM_USER, PM_REMOVE);
    Report("queue.quit.peek_outside_filter", "%s %s %d", YesNo(got), got ? MessageName(m.message).c_str() : "-",
           got ? (int)m.wParam : 0);
    PostQuitMessage(4);
    got = PeekMessageW(&m, hwnd, 0, 0, PM_REMOVE);
    Report("queue.quit.peek_window_filter", "%s %s %d", YesNo(got), got ? MessageName(m.message).c_str() : "-",
           got ? (int)m.wParam : 0);
    PostQuitMessage(5);
    BOOL r = GetMessageW(&m, hwnd, WM_USER, WM_USER + 1);
    Report("queue.quit.get_outside_filter", "%d %s %d", r, MessageName(m.message).c_str(), (int)m.wParam);

    // Posted messages, before and after the quit request, all come first.
    PostMessageW(hwnd, WM_APP, 0, 0);
    PostQuitMessage(6);
    PostMessageW(hwnd, WM_APP + 1, 0, 0);
    std::string order;
    while (GetMessageW(&m, nullptr, 0, 0)) {
        order += MessageName(m.message == WM_APP + 1 ? WM_APP : m.message) + (m.message == WM_APP + 1 ? "+1 " : " ");
        DispatchMessageW(&m);
    }
    order += MessageName(m.message) + Printf("(%d)", (int)m.wParam);
    Report("queue.quit.after_posted", "%s", order.c_str());

    // PM_NOREMOVE leaves WM_QUIT where it is.
    PostQuitMessage(7);
    BOOL first = PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
    BOOL second = PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);
    BOOL third = PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);
    Report("queue.quit.noremove", "%s %s %s", YesNo(first), YesNo(second), YesNo(third));
}

void OrderChecks(HWND hwnd) {
    PostMessageW(hwnd, WM_APP + 2, 0, 0);
    PostMessageW(hwnd, WM_APP, 0, 0);
    PostMessageW(hwnd, WM_APP + 1, 0, 0);
    Report("queue.posted.fifo", "%s", Drain().c_str());

    // A filter takes the first matching message and leaves the rest in order.
    PostMessageW(hwnd, WM_APP, 0, 0);
    PostMessageW(hwnd, WM_APP + 1, 0, 0);
    MSG m{};
    BOOL got = PeekMessageW(&m, nullptr, WM_APP + 1, WM_APP + 1, PM_REMOVE);
    Report("queue.posted.filter", "%s %s then %s", YesNo(got), got ? "WM_APP+1" : "-", Drain().c_str());

    // A window filter leaves thread messages alone.
    PostMessageW(nullptr, WM_APP, 0, 0);
    PostMessageW(hwnd, WM_APP + 1, 0, 0);
    got = PeekMessageW(&m, hwnd, 0, 0, PM_REMOVE);
    BOOL thread = PeekMessageW(&m, (HWND)-1, 0, 0, PM_REMOVE);
    Report("queue.posted.window_filter", "%s %s", YesNo(got), thread ? "thread message left" : "none left");
    Drain();

    // SendMessage to a window of the same thread runs the procedure at once, without the queue.
    g_log.Clear();
    SendMessageW(hwnd, WM_APP, 0, 0);
    std::string during = g_log.Joined();
    Report("queue.send.direct", "%s then %s", during.c_str(), Drain().c_str());
}

void TimerChecks(HWND hwnd) {
    Drain();
    SetTimer(hwnd, 1, 300, nullptr);
    Sleep(100);
    Report("timer.not_before_due", "%s", Drain().c_str());
    Sleep(250);
    Report("timer.after_due", "%s", Drain().c_str());
    // Ticks missed while nobody looked make one message.
    Sleep(700);
    Report("timer.coalesced", "%s", Drain().c_str());
    KillTimer(hwnd, 1);

    // WM_TIMER is made only when no posted message is waiting.
    SetTimer(hwnd, 2, 50, nullptr);
    Sleep(80);
    PostMessageW(hwnd, WM_APP, 0, 0);
    PostMessageW(hwnd, WM_APP + 1, 0, 0);
    Report("timer.after_posted", "%s", Drain().c_str());

    // A filter for WM_TIMER takes it even with posted messages waiting.
    Sleep(80);
    PostMessageW(hwnd, WM_APP, 0, 0);
    MSG m{};
    BOOL got = PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE);
    Report("timer.filter_first", "%s %s", YesNo(got), got ? MessageName(m.message).c_str() : "-");
    Drain();

    // Peeking without removing leaves the tick to come.
    Sleep(80);
    BOOL peek = PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE);
    Report("timer.noremove", "%s then %s", YesNo(peek), Drain().c_str());

    // Killing a due timer removes the tick it would make.
    Sleep(80);
    KillTimer(hwnd, 2);
    Report("timer.killed_due", "%s", Drain().c_str());

    // Setting a timer again restarts its period.
    SetTimer(hwnd, 3, 400, nullptr);
    Sleep(200);
    SetTimer(hwnd, 3, 400, nullptr);
    Sleep(200);
    Report("timer.reset_by_set.early", "%s", Drain().c_str());
    Sleep(300);
    Report("timer.reset_by_set.due", "%s", Drain().c_str());
    KillTimer(hwnd, 3);

    // A timer procedure is called by DispatchMessage with WM_TIMER, whose lParam is the procedure (WM_TIMER's
    // reference; Wine passes another value).
    SetTimer(hwnd, 4, 50, TimerProc);
    Sleep(80);
    got = PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE);
    Report("timer.proc.message", "%s hwnd=%s lParam=%s", YesNo(got), got && m.hwnd == hwnd ? "window" : "other",
           got && m.lParam == (LPARAM)TimerProc ? "proc" : "other");
    g_log.Clear();
    if (got)
        DispatchMessageW(&m);
    Report("timer.proc.dispatch", "%s", g_log.Joined().c_str());
    KillTimer(hwnd, 4);

    // A thread timer: its own id, and a message without a window.
    UINT_PTR id = SetTimer(nullptr, 0, 50, TimerProc);
    Sleep(80);
    got = PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE);
    Report("timer.thread.message", "%s id=%s hwnd=%s", YesNo(id != 0), got && m.wParam == id ? "same" : "other",
           got && !m.hwnd ? "null" : "set");
    KillTimer(nullptr, id);
    Drain();

    // GetMessage on an empty queue waits for what comes next, here a timer's tick (a headless difference).
    SetTimer(hwnd, 9, 50, nullptr);
    BOOL r = GetMessageW(&m, nullptr, 0, 0);
    Report("queue.getmessage_waits", "%d %s", r, MessageName(m.message).c_str());
    KillTimer(hwnd, 9);
    Drain();

    // A window timer with id 0 is a valid timer.
    UINT_PTR zero = SetTimer(hwnd, 0, 50, nullptr);
    Sleep(80);
    Report("timer.id_zero", "%u %s", (unsigned)zero, Drain().c_str());
    KillTimer(hwnd, 0);
}

void PaintTimerChecks() {
    HWND w = CreateWindowExW(0, Class(L"QueuePaint", Proc), L"paint", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200,
                             150, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    Drain();
    // WM_TIMER comes after WM_PAINT, like everything else that is made rather than posted.
    SetTimer(w, 5, 50, nullptr);
    Sleep(80);
    InvalidateRect(w, nullptr, TRUE);
    PostMessageW(w, WM_APP, 0, 0);
    Report("timer.after_paint", "%s", Drain().c_str());
    KillTimer(w, 5);

    // WM_QUIT comes after what is posted, before what is made (paints and timer ticks).
    SetTimer(w, 6, 50, nullptr);
    Sleep(80);
    InvalidateRect(w, nullptr, TRUE);
    PostMessageW(w, WM_APP, 0, 0);
    PostQuitMessage(8);
    std::string order;
    MSG q;
    while (order.size() < 200 && PeekMessageW(&q, nullptr, 0, 0, PM_REMOVE)) {
        order += MessageName(q.message == WM_APP ? WM_APP : q.message) + " ";
        if (q.message == WM_QUIT)
            break;
        DispatchMessageW(&q);
    }
    Report("queue.quit.before_paint_and_timer", "%s", order.c_str());
    Drain();
    KillTimer(w, 6);
    Drain();

    // A window that answers WM_PAINT without validating is asked again (a headless difference).
    g_answerPaint = false;
    InvalidateRect(w, nullptr, TRUE);
    g_log.Clear();
    MSG m;
    int paints = 0;
    for (int i = 0; i < 5 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (m.message == WM_PAINT)
            ++paints;
        DispatchMessageW(&m);
    }
    Report("paint.unanswered_repeats", "%d", paints);
    g_answerPaint = true;
    ValidateRect(w, nullptr);
    Drain();
    DestroyWindow(w);
    Drain();
}

} // namespace

int main() {
    HWND hwnd = CreateWindowExW(0, Class(L"Queue", Proc), L"queue", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    Drain();
    QuitChecks(hwnd);
    OrderChecks(hwnd);
    TimerChecks(hwnd);
    PaintTimerChecks();
    DestroyWindow(hwnd);
    return 0;
}
