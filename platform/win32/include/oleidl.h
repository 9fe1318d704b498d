// OLE's window interface: an object that lives in a window hands out that window.
#pragma once

#include "windef.h"
#include "unknwn.h"

struct IOleWindow : IUnknown {
    STDMETHOD(GetWindow)(HWND* window) = 0;
    STDMETHOD(ContextSensitiveHelp)(BOOL enterMode) = 0;
};
typedef IOleWindow* LPOLEWINDOW;
DECLARE_UUIDOF(IOleWindow, "{00000114-0000-0000-C000-000000000046}");
