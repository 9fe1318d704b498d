// oleaut32's colour translation: OLE_COLOR values with the high bit set name a system colour.
#pragma once

#include "winuser.h"

typedef DWORD OLE_COLOR;

PLATFORM_VISIBLE_BEGIN
HRESULT OleTranslateColor(OLE_COLOR color, HPALETTE palette, COLORREF* result);
PLATFORM_VISIBLE_END
