#include "controls/error_provider.h"

#include <owl/dc.h>

#include <cmath>

#include "controls/balloon_help.h"
#include "controls/resource_instance.h"

namespace QorControls {

namespace {
constexpr UINT PopupTimer = 1;
constexpr int PopupTick = 50;       // ms
constexpr int PopupLifetime = 5000; // ms
constexpr double BalloonDistance = 3.0;
constexpr int IconWarning = 32515;     // IDI_WARNING
constexpr int IconInformation = 32516; // IDI_INFORMATION
// The balloon closes when the pointer leaves its tracking rectangle or the application is deactivated, destroys
// itself with its window and neither fades in nor out.
constexpr UINT BalloonOptions = 0x87E38;
constexpr UINT BalloonLayout = 0x2111;
} // namespace

DEFINE_RESPONSE_TABLE1(ErrorProvider, owl::TStatic)
EV_WM_PAINT
EV_WM_MOUSEMOVE
EV_WM_LBUTTONDOWN
OWL_MSG_VOID(WM_MBUTTONDOWN, EvOtherButtonDown((UINT)wParam_, OWL_LPARAM_POINT))
OWL_MSG_VOID(WM_RBUTTONDOWN, EvOtherButtonDown((UINT)wParam_, OWL_LPARAM_POINT))
EV_MESSAGE(WM_MOUSELEAVE, EvMouseLeave)
EV_WM_TIMER
END_RESPONSE_TABLE;

ErrorProvider::ErrorProvider(owl::TWindow* parent, int resourceId) : owl::TStatic(parent, resourceId) {
    HINSTANCE instance = GetLibraryResourceInstance();
    Images[0] = std::make_unique<owl::TBitmap>(instance, ErrorImageId);
    Images[1] = std::make_unique<owl::TBitmap>(instance, WarningImageId);
    Images[2] = std::make_unique<owl::TBitmap>(instance, InformationImageId);
    ShowWindow(SW_HIDE);
    ModifyExStyle(0, WS_EX_TRANSPARENT);
}

ErrorProvider::~ErrorProvider() = default;

void ErrorProvider::SetError(bool show, const Qor::String& title, const Qor::String& message) {
    Title = title;
    Message = message;
    if (!show && HWindow) {
        KillTimer(PopupTimer);
        ClosePopup();
    }
    ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void ErrorProvider::SetupWindow() {
    owl::TStatic::SetupWindow();
    ModifyStyle(0, SS_NOTIFY);
    // One image bit (priority warning, error, information; error by default) and one mode (balloon, pop-up,
    // silent; balloon by default).
    if (Style & WarningImage)
        Style &= ~(ErrorImage | InformationImage);
    else if (Style & ErrorImage)
        Style &= ~InformationImage;
    else if (!(Style & InformationImage))
        Style |= ErrorImage;
    if (Style & BalloonMode)
        Style &= ~(PopupMode | SilentMode);
    else if (Style & PopupMode)
        Style &= ~SilentMode;
    else if (!(Style & SilentMode))
        Style |= BalloonMode;
    // At the placeholder's left edge, on its bottom line, the size of the image (the information image's when
    // that is the one, else the error image's).
    const owl::TBitmap& sizing = (Style & InformationImage) ? *Images[2] : *Images[0];
    MoveWindow(Attr.X, Attr.Y + Attr.H - sizing.Height(), sizing.Width(), sizing.Height(), true);
}

const owl::TBitmap& ErrorProvider::Image() const {
    if (Style & WarningImage)
        return *Images[1];
    if (Style & InformationImage)
        return *Images[2];
    return *Images[0];
}

void ErrorProvider::Paint(owl::TDC& dc, bool, owl::TRect&) {
    const owl::TBitmap& image = Image();
    owl::TMemoryDC memory(dc);
    memory.SelectObject(image);
    // The top-left pixel's colour is left out.
    COLORREF transparent = ::GetPixel(memory, 0, 0);
    if (!::TransparentBlt(dc, 0, 0, image.Width(), image.Height(), memory, 0, 0, image.Width(), image.Height(),
                          transparent))
        dc.BitBlt(0, 0, image.Width(), image.Height(), memory, 0, 0, SRCCOPY);
}

void ErrorProvider::StartPopupTimer() {
    if ((Style & PopupMode) && !PopupDone && !Message.IsEmpty())
        SetTimer(PopupTimer, PopupTick);
}

void ErrorProvider::ClosePopup() { OpenPopup.reset(); }

void ErrorProvider::EvMouseMove(UINT, const owl::TPoint& point) {
    if (!TrackingLeave) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, HWindow, 0};
        ::TrackMouseEvent(&track);
        TrackingLeave = true;
    }
    if (Style & BalloonMode) {
        double distance = std::hypot(double(point.x - LastPoint.x), double(point.y - LastPoint.y));
        if (distance > BalloonDistance) {
            LastPoint = point;
            ShowBalloon();
        }
    }
    StartPopupTimer();
    owl::TStatic::EvMouseMove(0, point);
}

void ErrorProvider::EvLButtonDown(UINT modKeys, const owl::TPoint& point) {
    EvOtherButtonDown(modKeys, point);
    if (ClickCallback)
        ClickCallback();
}

void ErrorProvider::EvOtherButtonDown(UINT, const owl::TPoint&) {
    if (Style & BalloonMode)
        ShowBalloon();
    StartPopupTimer();
}

void ErrorProvider::EvTimer(UINT) {
    if (Message.IsEmpty()) {
        // A message cleared while the timer ran: nothing left to show.
        KillTimer(PopupTimer);
        ClosePopup();
        return;
    }
    Elapsed += PopupTick;
    if (Elapsed > PopupLifetime) {
        KillTimer(PopupTimer);
        Elapsed = 0;
        ClosePopup();
        return;
    }
    if ((Style & PopupMode) && !PopupDone) {
        PopupDone = true;
        POINT cursor{};
        ::GetCursorPos(&cursor);
        POINT at{cursor.x + Qor::PopupOffset.x, cursor.y + Qor::PopupOffset.y};
        OpenPopup = std::make_unique<Qor::Popup>(this, at, Message);
    }
}

LRESULT ErrorProvider::EvMouseLeave(WPARAM, LPARAM) {
    if (Style & PopupMode) {
        KillTimer(PopupTimer);
        ClosePopup();
        PopupDone = false;
    }
    TrackingLeave = false;
    return 0;
}

void ErrorProvider::ShowBalloon() {
    auto* balloon = new WTL::CBalloonHelp;
    owl::TRect window = GetWindowRect();
    balloon->SetAnchor(POINT{window.left + window.Width() / 2, window.top + window.Height() / 2});
    balloon->SetTolerance(3);
    balloon->SetIcon((Style & InformationImage) ? IconInformation : IconWarning);
    UINT options = BalloonOptions;
    if ((Style & LinkInBalloon) && !LinkText.IsEmpty() && LinkCallback) {
        options |= WTL::BalloonToleranceWindow | WTL::BalloonClickableLink;
        balloon->SetLink(LinkText.c_str(), LinkCallback);
    }
    // The balloon lives on its own from here and deletes itself with its window; one that got no window is ours.
    if (!balloon->Create(HWindow, Title.c_str(), Message.c_str(), nullptr, options, nullptr, 0, BalloonLayout)) {
        delete balloon;
        return;
    }
    owl::TPoint origin(0, 0);
    ClientToScreen(origin);
    balloon->SetTrackingRect(RECT{origin.x, origin.y, origin.x + Attr.W, origin.y + Attr.H});
}

} // namespace QorControls
