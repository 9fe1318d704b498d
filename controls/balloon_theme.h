// One visual-style class of a balloon window: the theme handle is opened on first use and closed with the
// record; failing calls throw XQor with the balloon's code.
#pragma once

#include <windows.h>

#include <uxtheme.h>

#include "base/qor_string.h"

namespace WTL {

class BalloonThemeRecord {
public:
    BalloonThemeRecord(HWND window, const wchar_t* className);
    // Closes a handle that is still open (each balloon's handles go with it).
    ~BalloonThemeRecord();
    BalloonThemeRecord(const BalloonThemeRecord&) = delete;
    BalloonThemeRecord& operator=(const BalloonThemeRecord&) = delete;

    // The theme handle, opened now when it is not; no handle throws.
    HTHEME Handle();
    // Closes the handle when one is open; a failing close throws.
    void Close();
    bool IsOpen() const { return Theme != nullptr; }

private:
    HWND Window;
    Qor::String ClassName;
    HTHEME Theme = nullptr;
};

// Throws the balloon's theme failure with the given text when hr is a failure.
void CheckBalloonThemeCall(HRESULT hr, const wchar_t* text);

} // namespace WTL
