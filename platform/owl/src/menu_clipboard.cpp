#include <owl/clipboar.h>
#include <owl/menu.h>

namespace owl {

TMenu::TMenu() : Handle(::CreateMenu()), ShouldDelete(AutoDelete) {}

TMenu::~TMenu() {
    if (ShouldDelete == AutoDelete && Handle)
        ::DestroyMenu(Handle);
}

TPopupMenu::TPopupMenu() : TMenu(::CreatePopupMenu(), AutoDelete) {}

int TPopupMenu::TrackPopupMenu(UINT flags, int x, int y, int reserved, HWND wnd, const TRect* rect) {
    return ::TrackPopupMenu(Handle, flags, x, y, reserved, wnd, rect);
}

TClipboard::TClipboard(HWND owner, bool mustOpen) {
    OpenClipboard(owner);
    if (!IsOpened && mustOpen)
        throw TXClipboard("the clipboard could not be opened");
}

TClipboard::~TClipboard() { CloseClipboard(); }

bool TClipboard::OpenClipboard(HWND owner) {
    if (!IsOpened)
        IsOpened = ::OpenClipboard(owner) != 0;
    return IsOpened;
}

void TClipboard::CloseClipboard() {
    if (IsOpened)
        ::CloseClipboard();
    IsOpened = false;
}

} // namespace owl
