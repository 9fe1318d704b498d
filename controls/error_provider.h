// QorControls::ErrorProvider: a small error mark beside a dialog field, in place of a static placeholder of the
// template. Hidden until its owner sets an error; resting on it or clicking it shows the error's title and message
// in a balloon pointing at the mark, or in a plain pop-up near the pointer.
#pragma once

#include <owl/static.h>

#include <boost/function.hpp>

#include <memory>

#include "base/qor_string.h"
#include "controls/popup.h"

namespace QorControls {

class ErrorProvider : public owl::TStatic {
public:
    // Style bits.
    enum : UINT {
        BalloonMode = 0x01,
        PopupMode = 0x02,
        SilentMode = 0x04,
        ErrorImage = 0x08,       // bitmap 206, a red circle
        WarningImage = 0x10,     // bitmap 207, a yellow triangle
        InformationImage = 0x20, // bitmap 208, a blue circle; the balloon shows the information icon
        LinkInBalloon = 0x40,    // the balloon shows the link text when a link callback is set
    };
    static constexpr UINT ErrorImageId = 206;
    static constexpr UINT WarningImageId = 207;
    static constexpr UINT InformationImageId = 208;

    // Over the static control of the dialog; loads the three images from the library's resources (a missing one
    // throws) and starts hidden.
    ErrorProvider(owl::TWindow* parent, int resourceId);
    ~ErrorProvider() override;

    // Stores title and message and shows or hides the mark. Hiding also ends a pop-up's timer and closes it.
    void SetError(bool show, const Qor::String& title, const Qor::String& message);

    void SetupWindow() override;
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;

    // Set by the owner before the mark is used; the dialogs change the image bits directly and repaint it.
    UINT Style = BalloonMode | ErrorImage;
    Qor::String Title;
    Qor::String Message;
    Qor::String LinkText;
    boost::function<void()> ClickCallback;
    boost::function<void()> LinkCallback;

    const Qor::Popup* GetPopup() const { return OpenPopup.get(); }

protected:
    void EvMouseMove(UINT modKeys, const owl::TPoint& point);
    void EvLButtonDown(UINT modKeys, const owl::TPoint& point);
    void EvOtherButtonDown(UINT modKeys, const owl::TPoint& point);
    LRESULT EvMouseLeave(WPARAM, LPARAM);
    void EvTimer(UINT timerId);

private:
    const owl::TBitmap& Image() const;
    void ShowBalloon();
    void StartPopupTimer();
    void ClosePopup();

    std::unique_ptr<owl::TBitmap> Images[3];
    owl::TPoint LastPoint{0, 0};
    std::unique_ptr<Qor::Popup> OpenPopup;
    bool PopupDone = false;
    int Elapsed = 0;
    bool TrackingLeave = false;

    DECLARE_RESPONSE_TABLE(ErrorProvider);
};

} // namespace QorControls
