// TMenu and TPopupMenu over HMENU.
#pragma once

#include <owl/gdiobjec.h>
#include <owl/window.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TMenu {
public:
    TMenu();
    TMenu(HMENU handle, TAutoDelete autoDelete = NoAutoDelete) : Handle(handle), ShouldDelete(autoDelete) {}
    virtual ~TMenu();
    TMenu(const TMenu&) = delete;
    TMenu& operator=(const TMenu&) = delete;

    HMENU GetHandle() const { return Handle; }
    operator HMENU() const { return Handle; }
    bool IsOK() const { return Handle != nullptr; }

    bool AppendMenu(UINT flags, UINT_PTR newItem = 0, LPCWSTR text = nullptr) {
        return ::AppendMenuW(Handle, flags, newItem, text) != 0;
    }
    bool InsertMenu(UINT item, UINT flags, UINT_PTR newItem = 0, LPCWSTR text = nullptr) {
        return ::InsertMenuW(Handle, item, flags, newItem, text) != 0;
    }
    bool ModifyMenu(UINT item, UINT flags, UINT_PTR newItem = 0, LPCWSTR text = nullptr) {
        return ::ModifyMenuW(Handle, item, flags, newItem, text) != 0;
    }
    bool DeleteMenu(UINT item, UINT flags) { return ::DeleteMenu(Handle, item, flags) != 0; }
    bool RemoveMenu(UINT item, UINT flags) { return ::RemoveMenu(Handle, item, flags) != 0; }
    UINT CheckMenuItem(UINT item, UINT check) { return ::CheckMenuItem(Handle, item, check); }
    UINT EnableMenuItem(UINT item, UINT enable) { return static_cast<UINT>(::EnableMenuItem(Handle, item, enable)); }
    UINT GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(Handle, item, flags); }
    int GetMenuItemCount() const { return ::GetMenuItemCount(Handle); }
    UINT GetMenuItemID(int pos) const { return ::GetMenuItemID(Handle, pos); }
    HMENU GetSubMenu(int pos) const { return ::GetSubMenu(Handle, pos); }

protected:
    HMENU Handle;
    TAutoDelete ShouldDelete;
};

class TPopupMenu : public TMenu {
public:
    TPopupMenu();
    TPopupMenu(HMENU handle, TAutoDelete autoDelete = NoAutoDelete) : TMenu(handle, autoDelete) {}
    // The chosen command with TPM_RETURNCMD, else whether the menu was shown.
    int TrackPopupMenu(UINT flags, int x, int y, int reserved, HWND wnd, const TRect* rect = nullptr);
    int TrackPopupMenu(UINT flags, const TPoint& point, int reserved, HWND wnd, const TRect* rect = nullptr) {
        return TrackPopupMenu(flags, point.x, point.y, reserved, wnd, rect);
    }
};

} // namespace owl
PLATFORM_VISIBLE_END
