// TClipboard: the clipboard, open for a window while the object lives.
#pragma once

#include <owl/except.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TClipboard {
public:
    TClipboard() = default;
    // Opens for the window; when mustOpen is set a failure throws TXClipboard.
    TClipboard(HWND owner, bool mustOpen = true);
    ~TClipboard();
    TClipboard(const TClipboard&) = delete;
    TClipboard& operator=(const TClipboard&) = delete;

    bool OpenClipboard(HWND owner);
    void CloseClipboard();
    bool IsOpen() const { return IsOpened; }
    operator bool() const { return IsOpened; }

    bool EmptyClipboard() { return ::EmptyClipboard() != 0; }
    HANDLE SetClipboardData(UINT format, HANDLE data) { return ::SetClipboardData(format, data); }
    HANDLE GetClipboardData(UINT format) const { return ::GetClipboardData(format); }
    static bool IsClipboardFormatAvailable(UINT format) { return ::IsClipboardFormatAvailable(format) != 0; }
    int CountClipboardFormats() const { return ::CountClipboardFormats(); }

private:
    bool IsOpened = false;
};

} // namespace owl
PLATFORM_VISIBLE_END
