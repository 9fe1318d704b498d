#include "controls/tool_tips.h"

namespace Qor {

ToolTip::ToolTip(owl::TWindow* parent) : owl::TTooltip(parent, true, nullptr) {}

PopupToolTip::PopupToolTip(owl::TWindow* parent) : ToolTip(parent) {}

void PopupToolTip::SetupWindow() {
    ModifyStyle(0, TTS_NOANIMATE | TTS_NOFADE);
    owl::TWindow::SetupWindow();
    // Not above other applications' windows.
    ModifyExStyle(WS_EX_TOPMOST, 0);
    SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

LRESULT PopupToolTip::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_TIMER:
        // The control's own timers would hide or move the tip: while it is up they are swallowed.
        if (TimerPasses == 0)
            return 0;
        --TimerPasses;
        break;
    case TTM_POP:
        TimerPasses = PassesAfterPop;
        break;
    case TTM_POPUP:
        TimerPasses = 0;
        break;
    default:
        break;
    }
    return owl::TWindow::WindowProc(msg, wParam, lParam);
}

} // namespace Qor
