#include "base/topmost_window.h"

#include <new>

namespace {

BOOL CollectTopLevelWindow(HWND window, LPARAM param) {
    auto* list = reinterpret_cast<std::vector<TopmostWindow::Entry>*>(param);
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    if (processId != ::GetCurrentProcessId())
        return TRUE;
    if (::GetWindowLongW(window, GWL_STYLE) & WS_CHILD)
        return TRUE;
    list->push_back({::IsWindowEnabled(window), window});
    return TRUE;
}

} // namespace

TopmostWindow::TopmostWindow() {
    try {
        List = std::make_unique<std::vector<Entry>>();
        ::EnumWindows(&CollectTopLevelWindow, reinterpret_cast<LPARAM>(List.get()));
    } catch (const std::bad_alloc&) {
        // Without memory for the list the snapshot simply holds no windows.
        List.reset();
    }
}

TopmostWindow::~TopmostWindow() = default;

const std::vector<TopmostWindow::Entry>& TopmostWindow::Entries() const {
    static const std::vector<Entry> none;
    return List ? *List : none;
}

HWND TopmostWindow::LastWindow() const { return IsEmpty() ? nullptr : List->back().Window; }

HWND FindOwnerWindow(HWND hostMainWindow) {
    if (hostMainWindow)
        return hostMainWindow;
    return TopmostWindow().LastWindow();
}
