#include "controls/balloon_theme.h"

#include "base/xqor.h"
#include "controls/ux_theme_dll.h"

namespace WTL {

using QorLinkingUtils::UxThemeDLL;

BalloonThemeRecord::BalloonThemeRecord(HWND window, const wchar_t* className) : Window(window), ClassName(className) {}

BalloonThemeRecord::~BalloonThemeRecord() {
    if (Theme)
        UxThemeDLL::CloseThemeData(Theme);
}

HTHEME BalloonThemeRecord::Handle() {
    if (!Theme) {
        Theme = UxThemeDLL::OpenThemeData(Window, ClassName.c_str());
        if (!Theme)
            throw XQor(QOR_E_BALLOON_HELP,
                       Qor::String(L"Could not open theme data for the given class: ") + ClassName + Qor::String(L"."));
    }
    return Theme;
}

void BalloonThemeRecord::Close() {
    if (!Theme)
        return;
    HRESULT hr = UxThemeDLL::CloseThemeData(Theme);
    Theme = nullptr;
    if (FAILED(hr))
        throw XQor(QOR_E_BALLOON_HELP, Qor::String(L"Failed to close theme data."));
}

void CheckBalloonThemeCall(HRESULT hr, const wchar_t* text) {
    if (FAILED(hr))
        throw XQor(QOR_E_BALLOON_HELP, Qor::String(text));
}

} // namespace WTL
