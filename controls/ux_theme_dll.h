// QorLinkingUtils::UxThemeDLL: the visual-styles library, loaded on first use and each entry bound by name on its
// first call, so the controls run (in the classic look) where the library is missing. Results come back unchanged:
// callers turn a failure into an error of their own.
#pragma once

#include <owl/module.h>

#include <uxtheme.h>

namespace QorLinkingUtils {

class UxThemeDLL : public owl::TModule {
public:
    // Loads "uxtheme.dll"; a library that cannot be loaded throws owl::TXInvalidModule.
    UxThemeDLL();

    static HTHEME OpenThemeData(HWND window, LPCWSTR classList);
    static HRESULT CloseThemeData(HTHEME theme);
    static HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect);
    static HRESULT DrawThemeText(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, DWORD flags,
                                 const RECT* rect);
    static HRESULT GetThemePartSize(HTHEME theme, HDC dc, int part, int state, const RECT* rect, THEMESIZE kind,
                                    SIZE* size);
    static HRESULT GetThemeTextExtent(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, DWORD flags,
                                      const RECT* bounds, RECT* extent);
    static HRESULT GetThemeBackgroundRegion(HTHEME theme, HDC dc, int part, int state, const RECT* rect, HRGN* region);
    static BOOL IsThemeActive();
    static BOOL IsAppThemed();
    static HRESULT DrawThemeParentBackground(HWND window, HDC dc, const RECT* rect);

    // The process's instance, made on the first call of an entry.
    static UxThemeDLL& Instance();
};

} // namespace QorLinkingUtils
