// TButton: a push button.
#pragma once

#include <owl/control.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TButton : public TControl {
public:
    TButton(TWindow* parent, int id, LPCWSTR text, int x, int y, int w, int h, bool isDefault = false,
            TModule* module = nullptr);
    TButton(TWindow* parent, int resourceId, TModule* module = nullptr);

    LPCWSTR GetClassName() override;
    void SetState(bool highlight) { SendMessage(BM_SETSTATE, highlight); }
    UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
    void SetStyle(UINT style, bool redraw) { SendMessage(BM_SETSTYLE, style, redraw); }
    void Click() { SendMessage(BM_CLICK); }
    bool GetIsDefPB() const { return IsDefPB; }

protected:
    bool IsDefPB = false;
};

} // namespace owl
PLATFORM_VISIBLE_END
