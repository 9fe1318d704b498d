// uxtheme: the visual-styles calls the module binds late by name. Exported with C linkage under their
// Windows names so that GetProcAddress on "uxtheme.dll" finds them.
#pragma once

#include "windows.h"

typedef enum THEMESIZE {
    TS_MIN,
    TS_TRUE,
    TS_DRAW,
} THEMESIZE;

// Property ids of GetThemeColor
#define TMT_BORDERCOLOR 3801
#define TMT_FILLCOLOR 3802
#define TMT_TEXTCOLOR 3803

// DrawThemeParentBackground's and DrawThemeTextEx's neighbours are not needed here.

PLATFORM_VISIBLE_BEGIN
extern "C" {
HTHEME OpenThemeData(HWND hwnd, LPCWSTR pszClassList);
HRESULT CloseThemeData(HTHEME hTheme);
HRESULT DrawThemeBackground(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, LPCRECT pRect, LPCRECT pClipRect);
HRESULT DrawThemeText(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, LPCWSTR pszText, int cchText,
                      DWORD dwTextFlags, DWORD dwTextFlags2, LPCRECT pRect);
HRESULT GetThemePartSize(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, LPCRECT prc, THEMESIZE eSize, SIZE* psz);
HRESULT GetThemeTextExtent(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, LPCWSTR pszText, int cchCharCount,
                           DWORD dwTextFlags, LPCRECT pBoundingRect, LPRECT pExtentRect);
HRESULT GetThemeBackgroundRegion(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, LPCRECT pRect, HRGN* pRegion);
HRESULT GetThemeBackgroundContentRect(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, LPCRECT pBoundingRect,
                                      LPRECT pContentRect);
HRESULT GetThemeColor(HTHEME hTheme, int iPartId, int iStateId, int iPropId, COLORREF* pColor);
BOOL IsThemeBackgroundPartiallyTransparent(HTHEME hTheme, int iPartId, int iStateId);
BOOL IsThemeActive(void);
BOOL IsAppThemed(void);
HRESULT DrawThemeParentBackground(HWND hwnd, HDC hdc, const RECT* prc);
}
PLATFORM_VISIBLE_END
