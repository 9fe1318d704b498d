// TTooltip: a tooltip control owned by a window, and TToolInfo describing one tool.
#pragma once

#include <owl/control.h>

#include <commctrl.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TToolInfo : public TOOLINFOW {
public:
    TToolInfo();
    // A rectangle of a window, identified by id.
    TToolInfo(HWND window, const TRect& rect, UINT toolId, LPCWSTR text = LPSTR_TEXTCALLBACKW);
    // A whole child window.
    TToolInfo(HWND parent, HWND toolHwnd, LPCWSTR text = LPSTR_TEXTCALLBACKW);
    void SetText(LPCWSTR text);

private:
    tstring Text;
};

class TTooltip : public TControl {
public:
    TTooltip(TWindow* parent, bool alwaysTip = true, TModule* module = nullptr);
    explicit TTooltip(HWND handle, TModule* module = nullptr);
    ~TTooltip() override;

    LPCWSTR GetClassName() override;

    void Activate(bool activate = true) { SendMessage(TTM_ACTIVATE, activate); }
    bool AddTool(const TToolInfo& info) { return SendMessage(TTM_ADDTOOLW, 0, (LPARAM)&info) != 0; }
    void DeleteTool(const TToolInfo& info) { SendMessage(TTM_DELTOOLW, 0, (LPARAM)&info); }
    void UpdateTipText(const TToolInfo& info) { SendMessage(TTM_UPDATETIPTEXTW, 0, (LPARAM)&info); }
    void NewToolRect(const TToolInfo& info) { SendMessage(TTM_NEWTOOLRECTW, 0, (LPARAM)&info); }
    void RelayEvent(MSG& msg) { SendMessage(TTM_RELAYEVENT, 0, (LPARAM)&msg); }
    void SetDelayTime(WPARAM flag, int delay) { SendMessage(TTM_SETDELAYTIME, flag, MAKELPARAM(delay, 0)); }
    int SetMaxTipWidth(int width) { return (int)SendMessage(TTM_SETMAXTIPWIDTH, 0, width); }
    void Popup() { SendMessage(TTM_POPUP); }
    void Pop() { SendMessage(TTM_POP); }
    int GetToolCount() const { return (int)SendMessage(TTM_GETTOOLCOUNT); }
};

} // namespace owl
PLATFORM_VISIBLE_END
