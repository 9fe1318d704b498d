#include "controls/popup.h"

#include <algorithm>

#include "host/host_accessors.h"

namespace Qor {

Popup::Popup(owl::TWindow* parent, const POINT& screenPoint, const Qor::String& text)
    : owl::TWindow(parent), Text(text),
      Font(std::make_unique<owl::TGadgetWindowFont2>()), Position{screenPoint.x + 2, screenPoint.y + 2} {
    // Disabled, so it never takes input or the focus.
    Attr.Style = WS_POPUP | WS_DISABLED | WS_BORDER;
    SetBkgndColor(PopupBackgroundColor);
    DisableAutoCreate();

    owl::TScreenDC dc;
    dc.SelectObject(*Font);
    RECT box{0, 0, WrapWidth, 0};
    ::DrawTextW(dc, Text.c_str(), -1, &box, DT_CALCRECT | DT_WORDBREAK);
    dc.RestoreFont();
    Attr.X = Position.x;
    Attr.Y = Position.y;
    Attr.W = box.right - box.left + 5;
    Attr.H = box.bottom - box.top + 2;
    Create();
}

bool Popup::Create() {
    if (!owl::TWindow::Create())
        return false;
    if (ShouldShowPopups())
        ShowWindow(SW_SHOWNOACTIVATE);
    return true;
}

void Popup::SetupWindow() {
    owl::TWindow::SetupWindow();
    owl::TRect window = GetWindowRect();
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    ::GetMonitorInfoW(::MonitorFromPoint(Position, MONITOR_DEFAULTTONEAREST), &info);
    const RECT& work = info.rcWork;
    // Pulled in from the right edge; flipped above the point at the bottom. Left and top are not adjusted.
    int x = std::min<int>(Position.x, work.right - 10 - window.Width());
    int y = Position.y;
    if (Position.y + window.Height() > work.bottom)
        y = Position.y - window.Height() - 3;
    MoveWindow(x, y, window.Width(), window.Height(), true);
}

void Popup::Paint(owl::TDC& dc, bool, owl::TRect&) {
    dc.SelectObject(*Font);
    dc.SetBkColor(owl::TColor(PopupBackgroundColor));
    dc.SetTextColor(owl::TColor(0, 0, 0));
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    owl::TRect client = GetClientRect();
    client.left += 1;
    client.right += 1;
    ::DrawTextW(dc, Text.c_str(), -1, &client, DT_WORDBREAK);
    dc.RestoreFont();
}

} // namespace Qor
