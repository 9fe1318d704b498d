// The error marker: its style normalised, its place and size from the placeholder and its image, the image drawn
// without its corner colour, the balloon it opens under the pointer, the pop-up mode on the virtual clock, the
// click callback, and clearing while a pop-up is open.
#include "controls_fixture.h"
#include "platform/owl/dialog_template_builder.h"

#include <owl/dialog.h>

#include "controls/balloon_help.h"
#include "controls/error_provider.h"

namespace {

using QorControls::ErrorProvider;

constexpr int MarkId = 301;
constexpr int FieldId = 302;

const DLGTEMPLATE& MarkerTemplate() {
    static DialogTemplateBuilder builder(WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 180, 60, L"Marker");
    static bool built = false;
    if (!built) {
        builder.Item(0x82, 303, SS_LEFT, 7, 9, 40, 8, L"Start:")
            .Item(0x81, FieldId, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 7, 70, 12)
            .Item(0x82, MarkId, SS_LEFT, 124, 8, 10, 10)
            .Item(0x80, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 120, 40, 50, 14, L"OK");
        built = true;
    }
    return *builder.Get();
}

// The balloon object of a balloon window.
WTL::CBalloonHelp* BalloonOf(HWND window) {
    auto it = ATL::AtlWindowMap().find(window);
    if (it == ATL::AtlWindowMap().end())
        return nullptr;
    using Root = ATL::CWindowImplBaseT<ATL::CWindow, ATL::CNullTraits>;
    return static_cast<WTL::CBalloonHelp*>(static_cast<Root*>(it->second));
}

std::vector<HWND> BalloonWindows() {
    std::vector<HWND> found;
    ::EnumWindows(
        [](HWND h, LPARAM list) -> BOOL {
            wchar_t name[32] = {};
            ::GetClassNameW(h, name, 32);
            if (std::wstring(name) == L"XPBalloonHelp" && ::IsWindowVisible(h))
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

class ErrorProviderTest : public ControlsTestBase {
protected:
    void SetUp() override {
        ControlsTestBase::SetUp();
        Win32Test::SetSystemParameter(SPI_GETTOOLTIPANIMATION, FALSE);
        Win32Test::SetSystemParameter(SPI_GETTOOLTIPFADE, FALSE);
    }
    void TearDown() override {
        dialog.reset();
        ControlsTestBase::TearDown();
    }
    ErrorProvider* MakeMarker(UINT style = ErrorProvider::BalloonMode | ErrorProvider::ErrorImage) {
        dialog = std::make_unique<owl::TDialog>(nullptr, MarkerTemplate(), owl::AutoDelete);
        auto* marker = new ErrorProvider(dialog.get(), MarkId);
        marker->Style = style;
        dialog->Create();
        return marker;
    }
    // The placeholder's rectangle in the dialog's client, as the template made it.
    RECT Placeholder() const {
        RECT r{124, 8, 134, 18};
        ::MapDialogRect(dialog->GetHandle(), &r);
        return r;
    }
    POINT MarkCentreOnScreen(const ErrorProvider& marker) const {
        RECT r{};
        ::GetWindowRect(marker.GetHandle(), &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    std::unique_ptr<owl::TDialog> dialog;
};

TEST_F(ErrorProviderTest, SetupKeepsOneImageAndOneMode) {
    struct Case {
        UINT given, normalised;
    } cases[] = {{0x00, 0x09}, {0x13, 0x11}, {0x02, 0x0A}, {0x06, 0x0A}, {0x24, 0x24},
                 {0x38, 0x11}, {0x28, 0x09}, {0x05, 0x09}, {0x60, 0x61}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        ErrorProvider* marker = MakeMarker(c.given);
        EXPECT_EQ(marker->Style, c.normalised);
    }
}

TEST_F(ErrorProviderTest, ItSitsOnThePlaceholdersBottomLeftAtItsImagesSize) {
    ErrorProvider* marker = MakeMarker();
    const RECT place = Placeholder();
    EXPECT_FALSE(marker->IsWindowVisible());
    EXPECT_TRUE(marker->GetExStyle() & WS_EX_TRANSPARENT);
    EXPECT_TRUE(marker->GetStyle() & SS_NOTIFY);
    EXPECT_EQ(marker->Attr.X, place.left);
    EXPECT_EQ(marker->Attr.Y, place.bottom - 12);
    EXPECT_EQ(marker->Attr.W, 12);
    EXPECT_EQ(marker->Attr.H, 12);

    ErrorProvider* information = MakeMarker(ErrorProvider::InformationImage);
    EXPECT_EQ(information->Attr.W, 14);
    EXPECT_EQ(information->Attr.H, 15);
    EXPECT_EQ(information->Attr.Y, place.bottom - 15);

    information->SetError(true, L"Title", L"Message");
    EXPECT_TRUE(information->IsWindowVisible());
    EXPECT_EQ(information->Title.wstr(), L"Title");
    EXPECT_EQ(information->Message.wstr(), L"Message");
    information->SetError(false, L"", L"");
    EXPECT_FALSE(information->IsWindowVisible());
    EXPECT_TRUE(information->Message.IsEmpty());
}

TEST_F(ErrorProviderTest, TheImageIsDrawnWithoutItsCornerColour) {
    struct Case {
        UINT style;
        COLORREF inside; // a pixel of the mark's own colour
    } cases[] = {{ErrorProvider::ErrorImage, RGB(220, 30, 30)},
                 {ErrorProvider::WarningImage, RGB(255, 210, 0)},
                 {ErrorProvider::InformationImage, RGB(30, 90, 210)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        ErrorProvider* marker = MakeMarker(ErrorProvider::BalloonMode | c.style);
        marker->SetError(true, L"t", L"m");
        const COLORREF face = ::GetSysColor(COLOR_3DFACE);
        EXPECT_EQ(Win32Test::WindowPixel(marker->GetHandle(), 0, 0), face);
        EXPECT_EQ(Win32Test::WindowPixel(marker->GetHandle(), 3, 7), c.inside);
    }
    // When the colour-keyed copy fails, the image is copied as it is, corner colour and all.
    Win32Test::SetTransparentBltFails(true);
    ErrorProvider* marker = MakeMarker();
    marker->SetError(true, L"t", L"m");
    EXPECT_EQ(Win32Test::WindowPixel(marker->GetHandle(), 0, 0), RGB(0, 255, 0));
}

TEST_F(ErrorProviderTest, RestingOnTheMarkOpensABalloonPointingAtIt) {
    ErrorProvider* marker = MakeMarker();
    marker->SetError(true, L"Invalid Start Time", L"Start time must be in the range -3600 s to 3600 s.");
    const POINT centre = MarkCentreOnScreen(*marker);
    Win32Test::MoveMouse(centre);
    std::vector<HWND> balloons = BalloonWindows();
    ASSERT_EQ(balloons.size(), 1u);
    WTL::CBalloonHelp* balloon = BalloonOf(balloons[0]);
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->GetOptions(), 0x87E38u);
    EXPECT_EQ(balloon->GetLayout(), 0x2111u);
    EXPECT_EQ(balloon->GetContent(), L"Start time must be in the range -3600 s to 3600 s.");
    wchar_t title[64] = {};
    ::GetWindowTextW(balloons[0], title, 64);
    EXPECT_STREQ(title, L"Invalid Start Time");
    // The tip is on the mark's centre; the balloon stays while the pointer is on the mark.
    const POINT anchor = balloon->GetAnchor();
    EXPECT_EQ(anchor.x, centre.x);
    EXPECT_EQ(anchor.y, centre.y);
    const WTL::BalloonGeometry& g = balloon->GetGeometry();
    EXPECT_EQ(g.Origin.x + g.Tail[1].x, anchor.x);
    EXPECT_EQ(g.Origin.y + g.Tail[1].y, anchor.y);
    RECT mark{};
    ::GetWindowRect(marker->GetHandle(), &mark);
    EXPECT_EQ(balloon->GetTrackingRect().left, mark.left);
    EXPECT_EQ(balloon->GetTrackingRect().bottom, mark.bottom);
    EXPECT_NE(balloon->GetIconList(), nullptr);

    // Small moves over the mark keep that one balloon.
    Win32Test::MoveMouse(POINT{centre.x + 1, centre.y - 1});
    EXPECT_EQ(BalloonWindows().size(), 1u);
    // Leaving the mark closes it.
    Win32Test::MoveMouse(POINT{centre.x + 40, centre.y});
    EXPECT_TRUE(BalloonWindows().empty());

    // Back on it, more than 3 pixels from where the last balloon was asked for: a new balloon; deactivating the
    // application closes that one too.
    Win32Test::MoveMouse(POINT{centre.x - 5, centre.y - 5});
    ASSERT_EQ(BalloonWindows().size(), 1u);
    Win32Test::DeactivateApp();
    Win32Test::PumpUntilIdle();
    EXPECT_TRUE(BalloonWindows().empty());
}

TEST_F(ErrorProviderTest, TheInformationImageAndALinkChangeTheBalloon) {
    ErrorProvider* marker = MakeMarker(ErrorProvider::InformationImage | ErrorProvider::LinkInBalloon);
    int linkCalls = 0;
    marker->LinkText = L"Show the settings";
    marker->LinkCallback = [&linkCalls] { ++linkCalls; };
    marker->SetError(true, L"Note", L"Values are rounded.");
    Win32Test::MoveMouse(MarkCentreOnScreen(*marker));
    std::vector<HWND> balloons = BalloonWindows();
    ASSERT_EQ(balloons.size(), 1u);
    WTL::CBalloonHelp* balloon = BalloonOf(balloons[0]);
    EXPECT_EQ(balloon->GetOptions(), 0x87E38u | 0x60000u);
    EXPECT_EQ(balloon->GetLinkText(), L"Show the settings");
}

TEST_F(ErrorProviderTest, PopupModeShowsTheMessageFromFiftyMillisecondsForFiveSeconds) {
    ErrorProvider* marker = MakeMarker(ErrorProvider::PopupMode);
    marker->SetError(true, L"Title", L"Start time must be a number.");
    const POINT centre = MarkCentreOnScreen(*marker);
    Win32Test::MoveMouse(centre);
    EXPECT_EQ(marker->GetPopup(), nullptr);
    Win32Test::AdvanceTime(50);
    ASSERT_NE(marker->GetPopup(), nullptr);
    EXPECT_EQ(marker->GetPopup()->GetText().wstr(), L"Start time must be a number.");
    // At the pointer plus the hover offset, plus the pop-up's own (2, 2).
    owl::TRect at = marker->GetPopup()->GetWindowRect();
    EXPECT_EQ(at.TopLeft(), owl::TPoint(centre.x - 3 + 2, centre.y + 19 + 2));
    Win32Test::AdvanceTime(4950);
    EXPECT_NE(marker->GetPopup(), nullptr);
    Win32Test::AdvanceTime(50); // the tick past 5000 ms
    EXPECT_EQ(marker->GetPopup(), nullptr);
    // Resting on: no second pop-up until the pointer has left.
    Win32Test::MoveMouse(POINT{centre.x + 1, centre.y});
    Win32Test::AdvanceTime(1000);
    EXPECT_EQ(marker->GetPopup(), nullptr);
    Win32Test::MoveMouse(POINT{centre.x + 60, centre.y});
    Win32Test::MoveMouse(centre);
    Win32Test::AdvanceTime(50);
    EXPECT_NE(marker->GetPopup(), nullptr);
    // Leaving closes it.
    Win32Test::MoveMouse(POINT{centre.x + 60, centre.y});
    EXPECT_EQ(marker->GetPopup(), nullptr);
}

TEST_F(ErrorProviderTest, AnEmptyMessageStartsNoPopupButStillABalloon) {
    ErrorProvider* popup = MakeMarker(ErrorProvider::PopupMode);
    popup->SetError(true, L"Title", L"");
    Win32Test::MoveMouse(MarkCentreOnScreen(*popup));
    Win32Test::AdvanceTime(500);
    EXPECT_EQ(popup->GetPopup(), nullptr);

    ErrorProvider* balloon = MakeMarker(ErrorProvider::BalloonMode);
    balloon->SetError(true, L"Title only", L"");
    Win32Test::MoveMouse(MarkCentreOnScreen(*balloon));
    ASSERT_EQ(BalloonWindows().size(), 1u);
    EXPECT_TRUE(BalloonOf(BalloonWindows()[0])->GetContent().empty());
}

TEST_F(ErrorProviderTest, AClickCallsTheCallbackInEveryModeSilentToo) {
    for (UINT mode : {ErrorProvider::BalloonMode, ErrorProvider::PopupMode, ErrorProvider::SilentMode}) {
        SCOPED_TRACE(mode);
        ErrorProvider* marker = MakeMarker(mode);
        int clicks = 0;
        marker->ClickCallback = [&clicks] { ++clicks; };
        marker->SetError(true, L"Title", L"Message");
        // The buttons as the mark receives them (a balloon, once open, holds the mouse itself).
        marker->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(BalloonWindows().size(), mode == ErrorProvider::BalloonMode ? 1u : 0u);
        for (HWND h : BalloonWindows())
            ::DestroyWindow(h);
        Win32Test::AdvanceTime(100);
        EXPECT_EQ(marker->GetPopup() != nullptr, mode == ErrorProvider::PopupMode);
        // A right or middle button opens the message too, without the callback.
        marker->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
        marker->SendMessage(WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(5, 5));
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(BalloonWindows().size(), mode == ErrorProvider::BalloonMode ? 2u : 0u);
        for (HWND h : BalloonWindows())
            ::DestroyWindow(h);
    }
}

TEST_F(ErrorProviderTest, ClearingTheMarkClosesItsPopupAndStopsItsTimer) {
    ErrorProvider* marker = MakeMarker(ErrorProvider::PopupMode);
    marker->SetError(true, L"Title", L"Invalid");
    Win32Test::MoveMouse(MarkCentreOnScreen(*marker));
    Win32Test::AdvanceTime(100);
    ASSERT_NE(marker->GetPopup(), nullptr);
    marker->SetError(false, L"", L"");
    EXPECT_EQ(marker->GetPopup(), nullptr);
    // The mark shows again with a new message: no pop-up is left over, and none comes without a new hover.
    marker->SetError(true, L"Title", L"Another");
    Win32Test::AdvanceTime(6000);
    EXPECT_EQ(marker->GetPopup(), nullptr);
}

} // namespace
