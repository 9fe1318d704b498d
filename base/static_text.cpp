#include "base/static_text.h"

#include <owl/static.h>

Qor::String GetStaticText(HWND window) {
    Qor::String text;
    if (!window)
        return text;
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return text;
    // Room for the text, its terminator and one more: the handle's end takes the length from the first 0.
    {
        auto buffer = text.GetBuffer(unsigned(length) + 1);
        GetWindowTextW(window, buffer, length + 1);
    }
    return text;
}

Qor::String GetStaticText(const owl::TStatic& control) { return GetStaticText(control.GetHandle()); }
