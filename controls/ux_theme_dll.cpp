#include "controls/ux_theme_dll.h"

#include <memory>

namespace QorLinkingUtils {

namespace {

template <class R, class... Args> using EntrySlot = std::unique_ptr<owl::TModuleProcT<R, Args...>>;

// One entry, bound on its own first call. A step that throws leaves the slot empty and is tried again next time.
template <class R, class... Args>
const owl::TModuleProcT<R, Args...>& Bound(EntrySlot<R, Args...>& slot, const char* name) {
    if (!slot)
        slot = std::make_unique<owl::TModuleProcT<R, Args...>>(UxThemeDLL::Instance(), name);
    return *slot;
}

} // namespace

UxThemeDLL::UxThemeDLL() : owl::TModule(L"uxtheme.dll", true, true, false) {}

UxThemeDLL& UxThemeDLL::Instance() {
    static UxThemeDLL* instance = nullptr;
    if (!instance) {
        auto made = std::make_unique<UxThemeDLL>();
        // The owner is made after the library is loaded, so it goes (and frees the library) before the loader's
        // own records do when the module unloads.
        static std::unique_ptr<UxThemeDLL> owner;
        owner = std::move(made);
        instance = owner.get();
    }
    return *instance;
}

HTHEME UxThemeDLL::OpenThemeData(HWND window, LPCWSTR classList) {
    static EntrySlot<HTHEME, HWND, LPCWSTR> entry;
    return Bound(entry, "OpenThemeData")(window, classList);
}

HRESULT UxThemeDLL::CloseThemeData(HTHEME theme) {
    static EntrySlot<HRESULT, HTHEME> entry;
    return Bound(entry, "CloseThemeData")(theme);
}

HRESULT UxThemeDLL::DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect) {
    static EntrySlot<HRESULT, HTHEME, HDC, int, int, LPCRECT, LPCRECT> entry;
    return Bound(entry, "DrawThemeBackground")(theme, dc, part, state, rect, nullptr);
}

HRESULT UxThemeDLL::DrawThemeText(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, DWORD flags,
                                  const RECT* rect) {
    static EntrySlot<HRESULT, HTHEME, HDC, int, int, LPCWSTR, int, DWORD, DWORD, LPCRECT> entry;
    return Bound(entry, "DrawThemeText")(theme, dc, part, state, text, -1, flags, 0, rect);
}

HRESULT UxThemeDLL::GetThemePartSize(HTHEME theme, HDC dc, int part, int state, const RECT* rect, THEMESIZE kind,
                                     SIZE* size) {
    static EntrySlot<HRESULT, HTHEME, HDC, int, int, LPCRECT, THEMESIZE, SIZE*> entry;
    return Bound(entry, "GetThemePartSize")(theme, dc, part, state, rect, kind, size);
}

HRESULT UxThemeDLL::GetThemeTextExtent(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, DWORD flags,
                                       const RECT* bounds, RECT* extent) {
    static EntrySlot<HRESULT, HTHEME, HDC, int, int, LPCWSTR, int, DWORD, LPCRECT, LPRECT> entry;
    return Bound(entry, "GetThemeTextExtent")(theme, dc, part, state, text, -1, flags, bounds, extent);
}

HRESULT UxThemeDLL::GetThemeBackgroundRegion(HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                                             HRGN* region) {
    static EntrySlot<HRESULT, HTHEME, HDC, int, int, LPCRECT, HRGN*> entry;
    return Bound(entry, "GetThemeBackgroundRegion")(theme, dc, part, state, rect, region);
}

BOOL UxThemeDLL::IsThemeActive() {
    static EntrySlot<BOOL> entry;
    return Bound(entry, "IsThemeActive")();
}

BOOL UxThemeDLL::IsAppThemed() {
    static EntrySlot<BOOL> entry;
    return Bound(entry, "IsAppThemed")();
}

HRESULT UxThemeDLL::DrawThemeParentBackground(HWND window, HDC dc, const RECT* rect) {
    static EntrySlot<HRESULT, HWND, HDC, const RECT*> entry;
    return Bound(entry, "DrawThemeParentBackground")(window, dc, rect);
}

} // namespace QorLinkingUtils
