// Qor::Popup: a plain borderless hint window near the pointer, with word-wrapped text on a pale yellow
// background, kept inside the monitor's work area. Its owner deletes it to close it.
#pragma once

#include <owl/gadgetwi.h>
#include <owl/window.h>

#include <memory>

#include "base/qor_string.h"

namespace Qor {

// Hover texts open at the pointer's screen position plus this offset.
inline constexpr POINT PopupOffset{-3, 19};
inline constexpr COLORREF PopupBackgroundColor = RGB(255, 255, 225);

class Popup : public owl::TWindow {
public:
    // Creates the window at once, at the point plus (2, 2); it is shown only while the host allows pop-up hints.
    Popup(owl::TWindow* parent, const POINT& screenPoint, const Qor::String& text);

    bool Create() override;
    void SetupWindow() override;
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;

    const Qor::String& GetText() const { return Text; }

    // The width of the box the text is wrapped in.
    static constexpr int WrapWidth = 300;

private:
    Qor::String Text;
    std::unique_ptr<owl::TFont> Font;
    POINT Position;
};

} // namespace Qor
