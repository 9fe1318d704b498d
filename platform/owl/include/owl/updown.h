// TUpDown: an up-down (spin) control, optionally with a buddy window.
#pragma once

#include <owl/control.h>

#include <commctrl.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TUpDown : public TControl {
public:
    TUpDown(TWindow* parent, int id, int x, int y, int w, int h, TWindow* buddy = nullptr, int lower = 0,
            int upper = 100, int startPos = 0, TModule* module = nullptr);
    TUpDown(TWindow* parent, int resourceId, TWindow* buddy = nullptr, int lower = 0, int upper = 100, int startPos = 0,
            TModule* module = nullptr);

    LPCWSTR GetClassName() override;
    void SetupWindow() override;

    void SetRange(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int SetPos(int pos);
    int GetPos() const;
    HWND SetBuddy(HWND buddy);
    HWND GetBuddy() const;

protected:
    TWindow* Buddy;
    int Lower, Upper, Pos;
};

} // namespace owl
PLATFORM_VISIBLE_END
