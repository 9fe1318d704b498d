// Balloon help: the outline and its tail for anchors around the screen, the window's size and shape, closing on
// time-out, deactivation, the close button and the link, the URL rule, self-deletion, theme handles and failures.
#include "controls_fixture.h"

#include <vssym32.h>

#include <algorithm>

#include "base/xqor.h"
#include "controls/balloon_help.h"

namespace {

using WTL::BalloonGeometry;
using WTL::CBalloonHelp;
using WTL::LayoutBalloon;

// The area handed to LayoutBalloon. Its centre is (640, 492), which is why that point serves as
// the borderline case for the quadrants below.
const RECT Screen{0, 0, 1280, 984};

TEST(BalloonGeometryTest, TheQuadrantOfTheAnchorPlacesBodyAndTail) {
    // Quadrants count anticlockwise from the upper right: 0 upper right, 1 upper left, 2 lower
    // left, 3 lower right. An anchor exactly on a centre line belongs to the right or lower side.
    struct Case {
        POINT anchor;
        int quadrant;
        bool tailOnTop;
        bool tailLeft; // the tip in the body's left half
    } cases[] = {
        {{100, 100}, 1, true, true},    // upper left: below the anchor, tail near the left quarter
        {{1100, 100}, 0, true, false},  // upper right
        {{100, 900}, 2, false, true},   // lower left: above the anchor
        {{1100, 900}, 3, false, false}, // lower right: tail near the right
        {{640, 492}, 3, false, false},  // the centre counts as the lower right
    };
    // The balloon adds 8 pixels on each side and a 20 pixel tail band to the content, so 120 by 40
    // gives a width of 120 + 16 = 136 and a height of 40 + 16 + 20 = 76.
    const SIZE content{120, 40};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quadrant);
        BalloonGeometry g = LayoutBalloon(content, c.anchor, Screen, 0);
        EXPECT_EQ(g.Width, 136);
        EXPECT_EQ(g.Height, 76);
        EXPECT_EQ(g.Quadrant, c.quadrant);
        // For width 136 this is (136 - 20) / 4 = 29. A tip on the left is therefore at x = 29, and
        // one on the right at 3 * 29 + 20 = 107, its mirror image in a width of 136.
        const int q = (g.Width - 20) / 4;
        EXPECT_EQ(g.Tail[1].x, c.tailLeft ? q : 3 * q + 20);
        // The tip sits one pixel inside the window's edge: y = 1 with the tail on top, y = 74 of
        // 76 with the tail below.
        EXPECT_EQ(g.Tail[1].y, c.tailOnTop ? 1 : g.Height - 2);
        EXPECT_EQ(g.BodyTop, c.tailOnTop ? 20 : 0);
        EXPECT_EQ(g.BodyBottom, c.tailOnTop ? g.Height : g.Height - 20);
        // The tip is on the anchor.
        EXPECT_EQ(g.Origin.x + g.Tail[1].x, c.anchor.x);
        // For the anchor (100, 100) the window starts at (71, 99), since the tip is at (29, 1)
        // within it. For (100, 900) it starts at y = 900 - 74 = 826.
        EXPECT_EQ(g.Origin.y + g.Tail[1].y, c.anchor.y);
    }
}

TEST(BalloonGeometryTest, TheTipIsClampedOntoTheBodyThenTheWindowIsPushedOntoTheScreen) {
    // Away from the edges the tail's x stays within 8 of the body's sides, even for the smallest balloon.
    BalloonGeometry small = LayoutBalloon(SIZE{0, 0}, POINT{300, 300}, Screen, 0);
    // With no content the width is 16, so the limits 8 and 16 - 8 coincide and all three tail
    // points have to share x = 8.
    for (const POINT& p : small.Tail) {
        EXPECT_GE(p.x, 8);
        EXPECT_LE(p.x, small.Width - 8);
    }
    // Width 416 gives q = 99 and a tip at 317. The window then spans 683 to 1099, clear of the
    // screen's edges, so only the clamp to the body is tested here, not the push.
    BalloonGeometry wide = LayoutBalloon(SIZE{400, 20}, POINT{1000, 300}, Screen, 0);
    for (const POINT& p : wide.Tail) {
        EXPECT_GE(p.x, 8);
        EXPECT_LE(p.x, wide.Width - 8);
    }

    // 5 pixels from the screen's left edge the window is pushed right; the tip keeps pointing at the anchor, so it
    // goes below 8, and the rest of the tail stays where it was: the tail skews.
    const POINT nearLeft{5, 300};
    // Unpushed, the window would start at 5 - 29 = -24. Moving it to 0 shifts it by 24, so the tip
    // has to go from 29 to 5 to stay on the anchor.
    BalloonGeometry pushed = LayoutBalloon(SIZE{120, 40}, nearLeft, Screen, 0);
    EXPECT_EQ(pushed.Origin.x, Screen.left);
    EXPECT_EQ(pushed.Origin.x + pushed.Tail[1].x, nearLeft.x);
    EXPECT_LT(pushed.Tail[1].x, 8);
    const int q = (pushed.Width - 20) / 4;
    // Points 0 and 2 are the tail's base, 20 pixels apart. They keep the places they had before
    // the push, 49 and 29.
    EXPECT_EQ(pushed.Tail[0].x, q + 20);
    EXPECT_EQ(pushed.Tail[2].x, q);
    // With the option the whole tail moves with its tip.
    BalloonGeometry moved = LayoutBalloon(SIZE{120, 40}, nearLeft, Screen, WTL::BalloonMoveTailWithTip);
    // The base follows the tip here, so point 2 is directly in line with the tip and the tail
    // keeps the upright edge it has away from the screen's sides.
    EXPECT_EQ(moved.Tail[2].x, moved.Tail[1].x);
    EXPECT_EQ(moved.Tail[0].x - moved.Tail[2].x, 20);

    // At the right edge the window's right side meets the screen's; at the top the body starts on the screen.
    BalloonGeometry right = LayoutBalloon(SIZE{120, 40}, POINT{1278, 300}, Screen, 0);
    // The tip would be at 107 of 136, putting the window at 1171 to 1307. It is pushed back by 27
    // to end at 1280.
    EXPECT_EQ(right.Origin.x + right.Width, Screen.right);
    BalloonGeometry top = LayoutBalloon(SIZE{120, 40}, POINT{300, -40}, Screen, 0);
    // The anchor is above the screen, so the 20 pixel tail band may stay off it. The window starts
    // at y = -20, which puts the body's top at 0.
    EXPECT_EQ(top.Origin.y + 20, Screen.top);
}

class BalloonTest : public ControlsTestBase {
protected:
    // Both tooltip effects are switched off for each test, so opening and closing do not animate
    // unless a test turns them on again. The base fixture is set up before the owner window is
    // made.
    void SetUp() override {
        ControlsTestBase::SetUp();
        owner = MakeTopWindow(200, 100, 200, 200);
        Win32Test::SetSystemParameter(SPI_GETTOOLTIPANIMATION, FALSE);
        Win32Test::SetSystemParameter(SPI_GETTOOLTIPFADE, FALSE);
    }
    // Balloon windows open now.
    static std::vector<HWND> Balloons() {
        // EnumWindows takes a plain function pointer, so the lambda cannot capture; the list
        // travels through the LPARAM instead. Hidden top-level windows are enumerated too, so
        // hidden balloons are also found.
        std::vector<HWND> found;
        ::EnumWindows(
            [](HWND h, LPARAM list) -> BOOL {
                wchar_t name[32] = {};
                ::GetClassNameW(h, name, 32);
                if (std::wstring(name) == L"XPBalloonHelp")
                    reinterpret_cast<std::vector<HWND>*>(list)->push_back(h);
                // TRUE keeps the enumeration going; FALSE would stop it at the first balloon.
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }
    HWND owner = nullptr;
};

// Tells when it is gone.
class WatchedBalloon : public CBalloonHelp {
public:
    // The flag is held by reference and written in the destructor, so it must outlive the balloon.
    // Once it is true the balloon pointer dangles, and a test may look only at the flag.
    explicit WatchedBalloon(bool& gone) : Gone(gone) {}
    ~WatchedBalloon() override { Gone = true; }
    bool& Gone;
};

// A balloon whose window refuses to be created.
class RefusedBalloon : public WatchedBalloon {
public:
    using WatchedBalloon::WatchedBalloon;
    BOOL ProcessWindowMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override {
        // Answering WM_CREATE with -1 makes the system destroy the window and the creation call
        // return null. The messages of that destruction still go through the base class below, so
        // its handling of the last window message does run.
        if (msg == WM_CREATE) {
            result = -1;
            return TRUE;
        }
        return WatchedBalloon::ProcessWindowMessage(hWnd, msg, wParam, lParam, result, mapId);
    }
};

TEST_F(BalloonTest, AnEmptyBalloonIsSixteenByThirtySixPixels) {
    bool gone = false;
    auto* balloon = new WatchedBalloon(gone);
    POINT anchor{400, 300};
    // Empty title and text leave just the fixed parts: 8 + 8 = 16 wide and 8 + 8 + 20 = 36 high.
    // The anchor at y = 300 is in the upper half, so the tail is on top.
    ASSERT_TRUE(balloon->Create(owner, L"", L"", &anchor, WTL::BalloonDeleteOnClose, nullptr, 0, 0x2111));
    RECT r{};
    ::GetWindowRect(*balloon, &r);
    EXPECT_EQ(r.right - r.left, 16);
    EXPECT_EQ(r.bottom - r.top, 36);
    EXPECT_TRUE(::IsWindowVisible(*balloon));
    // Client area: 8 in from every side and the tail band on top (the anchor is in the upper half).
    RECT client{};
    ::GetClientRect(*balloon, &client);
    EXPECT_EQ(client.right, 0);
    EXPECT_EQ(client.bottom, 0);
    // Under BalloonDeleteOnClose the object deletes itself as its window goes away. The pump lets
    // pending messages finish, and the pointer must not be used after it.
    balloon->Hide();
    Win32Test::PumpUntilIdle();
    EXPECT_TRUE(gone);
}

TEST_F(BalloonTest, HeaderAndContentSizeTheWindow) {
    auto* balloon = new CBalloonHelp;
    POINT anchor{300, 300};
    ASSERT_TRUE(balloon->Create(owner, L"Invalid Start Time", L"Start time must be in the range -3600 s to 3600 s.",
                                &anchor, WTL::BalloonDeleteOnClose | WTL::BalloonCloseButton, nullptr, 0, 0x2111));
    // The expected size is measured here independently, with the same text and fonts, rather than
    // written as numbers, because it depends on the fonts and theme of the machine.
    HDC dc = ::GetWindowDC(*balloon);
    LOGFONTW bold{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(bold), &bold);
    // The title is measured in a bold copy of the default GUI font and the content in the plain
    // one. Using one font for both would give a wrong width or height.
    bold.lfWeight = FW_BOLD;
    HFONT titleFont = ::CreateFontIndirectW(&bold);
    // The previous font is kept so that it can be selected again before the bold font is deleted;
    // a font still selected into a device context must not be deleted.
    HGDIOBJ old = ::SelectObject(dc, titleFont);
    SIZE title{};
    ::GetTextExtentPoint32W(dc, L"Invalid Start Time", 18, &title);
    ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    SIZE content{};
    const std::wstring message = L"Start time must be in the range -3600 s to 3600 s.";
    ::GetTextExtentPoint32W(dc, message.c_str(), int(message.size()), &content);
    ::SelectObject(dc, old);
    ::DeleteObject(titleFont);
    ::ReleaseDC(*balloon, dc);
    SIZE close{};
    // The close button's size comes from the same theme class and part that the balloon is
    // expected to use, so the test holds for whatever size the theme gives.
    HTHEME theme = ::OpenThemeData(*balloon, L"TOOLTIP");
    ::GetThemePartSize(theme, nullptr, TTP_CLOSE, TTCS_NORMAL, nullptr, TS_DRAW, &close);
    ::CloseThemeData(theme);

    // Header: close button, 8, title; the content a line below it, 8 further down.
    SIZE expected{std::max(close.cx + 8 + title.cx, content.cx), std::max(close.cy, title.cy) + 8 + content.cy};
    RECT r{};
    ::GetWindowRect(*balloon, &r);
    // 16 is the margin of 8 on both sides. The height adds 36, the same margins plus the 20 pixel
    // tail band.
    EXPECT_EQ(r.right - r.left, expected.cx + 16);
    EXPECT_EQ(r.bottom - r.top, expected.cy + 36);
    balloon->Hide();
    Win32Test::PumpUntilIdle();
}

TEST_F(BalloonTest, ATimeOutClosesTheBalloonWithoutFadingWhenTheSystemFadesNothing) {
    bool gone = false;
    auto* balloon = new WatchedBalloon(gone);
    POINT anchor{300, 300};
    ASSERT_TRUE(balloon->Create(owner, L"Title", L"Closes after three seconds", &anchor, WTL::BalloonDeleteOnClose,
                                nullptr, 3000, 0x2111));
    // The two steps end at 2990 and 3010 ms, 10 ms on either side of the 3000 ms time-out. No pump
    // follows, so the balloon must be gone by the time AdvanceTime returns.
    Win32Test::AdvanceTime(2990);
    EXPECT_FALSE(gone);
    Win32Test::AdvanceTime(20);
    EXPECT_TRUE(gone);
    EXPECT_TRUE(Balloons().empty());
    // The log covers showing as well as closing: neither may have animated.
    EXPECT_TRUE(Win32Test::AnimateLog().empty());
}

TEST_F(BalloonTest, FadesFollowTheSystemSettingsAndTheOptions) {
    // Both settings are turned on here, reversing what SetUp did.
    Win32Test::SetSystemParameter(SPI_GETTOOLTIPANIMATION, TRUE);
    Win32Test::SetSystemParameter(SPI_GETTOOLTIPFADE, TRUE);
    POINT anchor{300, 300};
    auto* fading = new CBalloonHelp;
    ASSERT_TRUE(fading->Create(owner, L"T", L"fades", &anchor, WTL::BalloonDeleteOnClose, nullptr, 0, 0x2111));
    // The handle is copied while the object exists, because the log is compared after the balloon
    // has deleted itself.
    HWND fadingWindow = *fading;
    fading->Hide();
    Win32Test::PumpUntilIdle();
    auto log = Win32Test::AnimateLog();
    // One entry for showing and one for hiding, in that order; the hiding one differs by AW_HIDE.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].hwnd, fadingWindow);
    EXPECT_EQ(log[0].time, 200u);
    EXPECT_EQ(log[0].flags, DWORD(AW_BLEND));
    EXPECT_EQ(log[1].flags, DWORD(AW_BLEND | AW_HIDE));

    auto* plain = new CBalloonHelp;
    ASSERT_TRUE(plain->Create(owner, L"T", L"no fades", &anchor,
                              WTL::BalloonDeleteOnClose | WTL::BalloonNoFadeIn | WTL::BalloonNoFadeOut, nullptr, 0,
                              0x2111));
    plain->Hide();
    Win32Test::PumpUntilIdle();
    // The log keeps the first balloon's two entries, so a total that is still 2 means the second
    // balloon added none.
    EXPECT_EQ(Win32Test::AnimateLog().size(), 2u);
}

TEST_F(BalloonTest, DeactivatingTheApplicationClosesItUnderItsOption) {
    bool goneWithOption = false, goneWithout = false;
    POINT anchor{300, 300};
    auto* with = new WatchedBalloon(goneWithOption);
    // The second balloon is the control: it differs only in the option, so its survival shows that
    // the option, and not deactivation as such, closes the first.
    auto* without = new WatchedBalloon(goneWithout);
    ASSERT_TRUE(with->Create(owner, L"T", L"x", &anchor, WTL::BalloonDeleteOnClose | WTL::BalloonCloseOnDeactivate,
                             nullptr, 0, 0x2111));
    ASSERT_TRUE(without->Create(owner, L"T", L"y", &anchor, WTL::BalloonDeleteOnClose, nullptr, 0, 0x2111));
    Win32Test::DeactivateApp();
    Win32Test::PumpUntilIdle();
    EXPECT_TRUE(goneWithOption);
    EXPECT_FALSE(goneWithout);
    // Closed by hand so that its destructor runs while the flag it refers to still exists.
    without->Hide();
    Win32Test::PumpUntilIdle();
    EXPECT_TRUE(goneWithout);
}

TEST_F(BalloonTest, TheCloseButtonTurnsHotAndPushedAndClosesOnARelease) {
    // In classic mode the button is painted as a frame control, and the frame control log then
    // shows which state was drawn.
    Win32Test::SetThemeMode(Win32Test::ThemeMode::Classic);
    bool gone = false;
    auto* balloon = new WatchedBalloon(gone);
    POINT anchor{300, 300};
    ASSERT_TRUE(balloon->Create(owner, L"Title", L"With a close button", &anchor,
                                WTL::BalloonDeleteOnClose | WTL::BalloonCloseButton, nullptr, 0, 0x2111));
    RECT client{};
    ::GetClientRect(*balloon, &client);
    // The button is at the right end of the header, so a point 5 pixels in from the client area's
    // top right corner is on it. ScreenOf turns that into the screen position the mouse functions
    // take.
    const POINT onClose = ScreenOf(*balloon, client.right - 5, 5);
    Win32Test::MoveMouse(onClose);
    EXPECT_EQ(balloon->GetCloseState(), UINT(DFCS_HOT));
    Win32Test::MouseDown();
    // Pressing adds the pushed bit and keeps the hot one. The balloon stays open until the
    // release.
    EXPECT_EQ(balloon->GetCloseState(), UINT(DFCS_HOT | DFCS_PUSHED));
    auto frames = Win32Test::FrameControlLog();
    ASSERT_FALSE(frames.empty());
    // The last frame drawn must match the state just read, so the press has to repaint the button
    // and not merely change a field.
    EXPECT_EQ(frames.back().type, UINT(DFC_CAPTION));
    EXPECT_EQ(frames.back().state, UINT(DFCS_CAPTIONCLOSE | DFCS_HOT | DFCS_PUSHED));
    Win32Test::MouseUp();
    EXPECT_TRUE(gone);
}

TEST_F(BalloonTest, AClickableLinkShowsTheHandAndCallsItsCallbackOnce) {
    Win32Test::SetThemeMode(Win32Test::ThemeMode::Classic);
    int calls = 0;
    bool gone = false;
    auto* balloon = new WatchedBalloon(gone);
    // The callback counts in a local variable by reference, so the balloon has to be finished
    // before the test returns. The click below closes it.
    balloon->SetLink(L"More about this", [&calls] { ++calls; });
    POINT anchor{300, 300};
    ASSERT_TRUE(balloon->Create(owner, L"Title", L"Text above the link", &anchor,
                                WTL::BalloonDeleteOnClose | WTL::BalloonClickableLink, nullptr, 0, 0x2111));
    Win32Test::PumpUntilIdle();
    // The rectangle is in client coordinates. Reading a window pixel therefore adds 8 on the left
    // and 20 + 8 = 28 on top, the margin and the tail band above the client area.
    RECT link = balloon->GetLinkRect();
    ASSERT_GT(link.right, link.left);
    // Drawn in dark blue, underlined along its bottom.
    EXPECT_EQ(Win32Test::WindowPixel(*balloon, 8 + link.left + 1, 28 + link.bottom - 1), RGB(0, 0, 132));
    Win32Test::MoveMouse(ScreenOf(*balloon, link.left + 2, link.top + 2));
    EXPECT_EQ(Win32Test::CursorId(Win32Test::CurrentCursor()), 32649); // IDC_HAND
    Win32Test::MouseDown();
    Win32Test::MouseUp();
    // The release both runs the callback and closes the balloon. Exactly one call shows that
    // closing does not run it a second time.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(gone);
}

TEST_F(BalloonTest, OnlyAClickOnTheBalloonOpensItsUrlAndOnlyAWebAddress) {
    POINT anchor{300, 300};
    // The scheme is compared without regard to case, as the second entry shows. Local files,
    // scripts and bare program names must not reach the shell.
    struct Case {
        const wchar_t* url;
        bool opens;
    } cases[] = {{L"https://example.org/help", true},
                 {L"HTTP://example.org", true},
                 {L"file:///etc/passwd", false},
                 {L"javascript:alert(1)", false},
                 {L"calc.exe", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url, c.url + wcslen(c.url)));
        Win32Test::ClearPromptLog();
        // ShellExecute reports success by a value above 32, so 33 is the smallest success.
        Win32Test::QueueShellExecuteResult(33);
        // The press that opened the balloon was elsewhere: its release opens nothing.
        Win32Test::MoveMouse(POINT{310, 320});
        // The button goes down before the balloon exists. The window then opens at y = 299 with
        // its body from 319, so (310, 320) is on the body and the release below reaches a balloon
        // that never saw the press.
        Win32Test::MouseDown();
        auto* balloon = new CBalloonHelp;
        ASSERT_TRUE(balloon->Create(owner, L"T", L"A balloon with an address", &anchor, WTL::BalloonDeleteOnClose,
                                    c.url, 0, 0x2111));
        Win32Test::MouseUp();
        EXPECT_TRUE(Win32Test::PromptLog().empty());
        // The balloon has to be still open here, since the pointer is used again for the real
        // click.
        ASSERT_EQ(Balloons().size(), 1u);
        // A click on the balloon itself.
        RECT client{};
        ::GetClientRect(*balloon, &client);
        Win32Test::MoveMouse(ScreenOf(*balloon, client.right / 2, client.bottom / 2));
        Win32Test::MouseDown();
        Win32Test::MouseUp();
        const auto& log = Win32Test::PromptLog();
        // An accepted address is passed on unchanged and the balloon closes.
        if (c.opens) {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].kind, Win32Test::PromptKind::ShellExecute);
            EXPECT_EQ(log[0].text, c.url);
            EXPECT_EQ(log[0].flags, UINT(SW_SHOWNORMAL));
            EXPECT_TRUE(Balloons().empty());
        } else {
            EXPECT_TRUE(log.empty());
            // Whatever is still open is destroyed so that the next case starts with no balloon and
            // its count of one holds. Balloons returns a separate list, so destroying windows does
            // not disturb the loop.
            for (HWND h : Balloons())
                ::DestroyWindow(h);
        }
        Win32Test::PumpUntilIdle();
    }
}

TEST_F(BalloonTest, ToleranceRules) {
    auto* balloon = new CBalloonHelp;
    POINT anchor{300, 300};
    // The pointer is placed before Create because its position at that moment is the reference for
    // the default rule.
    Win32Test::MoveMouse(POINT{290, 290});
    ASSERT_TRUE(balloon->Create(owner, L"T", L"tolerance", &anchor,
                                WTL::BalloonDeleteOnClose | WTL::BalloonCreateHidden, nullptr, 0, 0x2111));
    RECT window{};
    ::GetWindowRect(*balloon, &window);
    // Default: within 3 pixels of where the pointer was at creation.
    EXPECT_TRUE(balloon->IsCursorInTolerance(POINT{293, 287}));
    // The point accepted above is 3 away on both axes, about 4.2 in a straight line, so each axis
    // is compared separately. Here 4 on one axis alone is already too far.
    EXPECT_FALSE(balloon->IsCursorInTolerance(POINT{294, 290}));
    // The tracking rectangle alone.
    balloon->SetTrackingRect(RECT{500, 500, 520, 510});
    delete balloon; // a hidden balloon's window goes with the object
    EXPECT_TRUE(Balloons().empty());

    auto* tracked = new CBalloonHelp;
    ASSERT_TRUE(tracked->Create(owner, L"T", L"tracking", &anchor,
                                WTL::BalloonToleranceTrackingRect | WTL::BalloonCreateHidden, nullptr, 0, 0x2111));
    tracked->SetTrackingRect(RECT{500, 500, 520, 510});
    EXPECT_TRUE(tracked->IsCursorInTolerance(POINT{505, 505}));
    // The pointer was at (290, 290) when this balloon was created, so the default rule would
    // accept the point. Under the tracking option only the rectangle counts.
    EXPECT_FALSE(tracked->IsCursorInTolerance(POINT{290, 290}));
    delete tracked;

    // The window grown by the tolerance and stretched to the creation pointer's height.
    auto* grown = new CBalloonHelp;
    // The pointer is well above the window, which starts at y = 299, so there is a gap for the
    // stretched area to cover.
    Win32Test::MoveMouse(POINT{300, 250});
    ASSERT_TRUE(grown->Create(owner, L"T", L"window", &anchor, WTL::BalloonToleranceWindow | WTL::BalloonCreateHidden,
                              nullptr, 0, 0x2111));
    ::GetWindowRect(*grown, &window);
    EXPECT_TRUE(grown->IsCursorInTolerance(POINT{window.left - 3, window.top + 5}));
    EXPECT_FALSE(grown->IsCursorInTolerance(POINT{window.left - 4, window.top + 5}));
    // y = 260 is above the window by far more than 3 pixels. It counts because the area reaches up
    // to the pointer's height at creation, 250.
    EXPECT_TRUE(grown->IsCursorInTolerance(POINT{window.left, 260})); // between the pointer and the window
    delete grown;
}

TEST_F(BalloonTest, MovingOutsideTheTrackingRectangleClosesIt) {
    bool gone = false;
    auto* balloon = new WatchedBalloon(gone);
    POINT anchor{300, 300};
    Win32Test::MoveMouse(POINT{300, 300});
    ASSERT_TRUE(
        balloon->Create(owner, L"T", L"Stays while the pointer is on the mark", &anchor,
                        WTL::BalloonDeleteOnClose | WTL::BalloonCloseOnMouseMove | WTL::BalloonToleranceTrackingRect,
                        nullptr, 0, 0x2111));
    // The rectangle is set before the pointer moves, since each move is judged against it. (302,
    // 303) lies within 294 to 306 on both axes, while x = 320 does not.
    balloon->SetTrackingRect(RECT{294, 294, 306, 306});
    Win32Test::MoveMouse(POINT{302, 303});
    EXPECT_FALSE(gone);
    Win32Test::MoveMouse(POINT{320, 303});
    EXPECT_TRUE(gone);
}

TEST_F(BalloonTest, AWindowThatCannotBeMadeLeavesTheObjectToTheCaller) {
    bool gone = false;
    auto* balloon = new RefusedBalloon(gone);
    POINT anchor{300, 300};
    // BalloonDeleteOnClose is requested on purpose: a failed Create must not act on it, or the
    // caller would be left with a deleted object and no way to tell.
    EXPECT_FALSE(balloon->Create(owner, L"T", L"never shown", &anchor, WTL::BalloonDeleteOnClose, nullptr, 0, 0x2111));
    EXPECT_FALSE(gone); // not deleted by the final message of the window that failed
    delete balloon;
    EXPECT_TRUE(gone);
}

TEST_F(BalloonTest, ABalloonClosesTheThemeHandlesItOpened) {
    auto* balloon = new CBalloonHelp;
    balloon->SetIcon(32515);
    balloon->SetLink(L"link", [] {});
    POINT anchor{300, 300};
    // Cleared before Create so that the log holds just the calls made during this balloon's life.
    Win32Test::ClearThemeCallLog();
    ASSERT_TRUE(balloon->Create(owner, L"Themed", L"Painted with visual styles", &anchor,
                                WTL::BalloonDeleteOnClose | WTL::BalloonCloseButton, nullptr, 0, 0x2111));
    Win32Test::PumpUntilIdle();
    balloon->Hide();
    Win32Test::PumpUntilIdle();
    int opened = 0, closed = 0;
    // Only successful calls are counted, as a failed open yields no handle to close. Each
    // comparison adds 0 or 1.
    for (const auto& call : Win32Test::GetThemeCallLog()) {
        opened += call.function == "OpenThemeData" && SUCCEEDED(call.result);
        closed += call.function == "CloseThemeData" && SUCCEEDED(call.result);
    }
    EXPECT_EQ(opened, 2); // "TOOLTIP" and "TEXTSTYLE"
    EXPECT_EQ(closed, opened);
}

TEST_F(BalloonTest, ThemeFailuresCarryTheBalloonsCodeAndText) {
    POINT anchor{300, 300};
    // The first two cases ask for a close button, whose size comes from the theme. The third
    // leaves it out, so the failure comes from measuring text.
    struct Case {
        const char* call;
        UINT options;
        const wchar_t* text;
    } cases[] = {
        {"OpenThemeData", WTL::BalloonCloseButton, L"Could not open theme data for the given class: TOOLTIP."},
        {"GetThemePartSize", WTL::BalloonCloseButton, L"Error calling UxThemeDLL::GetThemePartSize()."},
        {"GetThemeTextExtent", 0, L"Error calling UxThemeDLL::GetThemeTextExtent()."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        Win32Test::ClearThemeFailures();
        Win32Test::FailThemeCall(c.call, E_FAIL);
        // This balloon is on the stack, so BalloonDeleteOnClose is left out of its options:
        // deleting itself would be an error here.
        CBalloonHelp balloon;
        try {
            balloon.Create(owner, L"Title", L"Content", &anchor, c.options | WTL::BalloonCreateHidden, nullptr, 0,
                           0x2111);
            ADD_FAILURE() << "no failure";
        } catch (const XQor& e) {
            EXPECT_EQ(e.GetHResult(), QOR_E_BALLOON_HELP);
            EXPECT_EQ(e.GetMessage().wstr(), c.text);
        }
        // The injected failure is removed before the clean-up, so destroying the window runs with
        // working theme calls. Create can throw after the window was made, hence the check for
        // one.
        Win32Test::ClearThemeFailures();
        if (balloon.IsWindow())
            balloon.DestroyWindow();
    }
    // A theme region that fails falls back to the classic shape: the tip is in it, the body's corner is not.
    Win32Test::FailThemeCall("GetThemeBackgroundRegion", E_FAIL);
    auto* balloon = new CBalloonHelp;
    ASSERT_TRUE(balloon->Create(owner, L"", L"Classic shape", &anchor, WTL::BalloonDeleteOnClose, nullptr, 0, 0x2111));
    // GetWindowRgn copies into a region that must already exist, so an empty one is made first. It
    // returns ERROR when the window has no region at all.
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(*balloon, region), ERROR);
    const BalloonGeometry& g = balloon->GetGeometry();
    // The point is a little below the tip, inside the widening tail, and not on its outermost
    // pixel. The corner tested next is outside because the body is rounded.
    EXPECT_TRUE(::PtInRegion(region, g.Tail[1].x + 1, g.Tail[1].y + 4));
    EXPECT_FALSE(::PtInRegion(region, 0, g.BodyTop));
    EXPECT_TRUE(::PtInRegion(region, g.Width / 2, (g.BodyTop + g.BodyBottom) / 2));
    ::DeleteObject(region);
    balloon->Hide();
    Win32Test::PumpUntilIdle();
}

// Where the window's shape comes nearest its anchor: the distance from the tip to the closest pixel of the shape
// in the row of the tip and the two rows towards the body.
int TipMiss(HWND balloon, const BalloonGeometry& g) {
    HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
    ::GetWindowRgn(balloon, shape);
    const POINT tip = g.Tail[1];
    // The tip is one pixel from the top or bottom edge. For height 76, a tip at 1 looks at rows 1
    // to 3 and a tip at 74 at rows 74 down to 72.
    const int towardsBody = tip.y < g.Height / 2 ? 1 : -1;
    // The start value is larger than any possible distance within the window. It is returned if
    // none of the three rows holds a pixel of the shape, which includes a window without a region,
    // so the callers' limit of 1 then fails.
    int miss = g.Width;
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < g.Width; ++x)
            if (::PtInRegion(shape, x, tip.y + row * towardsBody))
                miss = std::min(miss, std::abs(x - int(tip.x)));
    ::DeleteObject(shape);
    return miss;
}

TEST_F(BalloonTest, TheTailPointsAtTheAnchorThemedOrClassic) {
    const POINT anchors[] = {{300, 300}, {1100, 300}, {300, 900}, {1100, 900}}; // the four quadrants of the screen
    for (Win32Test::ThemeMode mode : {Win32Test::ThemeMode::Themed, Win32Test::ThemeMode::Classic}) {
        Win32Test::SetThemeMode(mode);
        for (POINT anchor : anchors) {
            SCOPED_TRACE(testing::Message() << (mode == Win32Test::ThemeMode::Themed ? "themed " : "classic ")
                                            << anchor.x << "," << anchor.y);
            auto* balloon = new CBalloonHelp;
            ASSERT_TRUE(balloon->Create(owner, L"Tail", L"Points at its anchor", &anchor, WTL::BalloonDeleteOnClose,
                                        nullptr, 0, 0x2111));
            // One pixel of leeway, because a region made from a slanted outline or a theme image
            // need not include the exact tip.
            EXPECT_LE(TipMiss(*balloon, balloon->GetGeometry()), 1);
            balloon->Hide();
            Win32Test::PumpUntilIdle();
        }
    }
}

TEST_F(BalloonTest, AWindowAnchorsTheTailAtItsCentre) {
    HWND target = MakeTopWindow(500, 400, 201, 101);
    RECT r{};
    ::GetWindowRect(target, &r);
    // Odd sizes make the rounding visible: 201 / 2 is 100 and 101 / 2 is 50, both rounded down.
    const POINT centre{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
    auto* balloon = new CBalloonHelp;
    balloon->SetAnchorFromWindow(target);
    balloon->SetAnchorFromWindow(reinterpret_cast<HWND>(0x7777)); // no window: the anchor stays
    // A null anchor makes Create use the one set beforehand from the window.
    ASSERT_TRUE(balloon->Create(owner, L"Here", L"At the window's centre", nullptr, WTL::BalloonDeleteOnClose, nullptr,
                                0, 0x2111));
    const BalloonGeometry& g = balloon->GetGeometry();
    RECT placed{};
    ::GetWindowRect(*balloon, &placed);
    EXPECT_EQ(placed.left + g.Tail[1].x, centre.x);
    EXPECT_EQ(placed.top + g.Tail[1].y, centre.y);
    EXPECT_LE(TipMiss(*balloon, g), 1) << "the tail's tip is on the balloon's shape";
    // The anchor is a point, not the window: moving the window leaves the balloon where it is.
    ::MoveWindow(target, 50, 50, 201, 101, TRUE);
    EXPECT_EQ(balloon->GetAnchor().x, centre.x);
    EXPECT_EQ(balloon->GetAnchor().y, centre.y);
    balloon->Hide();
    Win32Test::PumpUntilIdle();
}

TEST_F(BalloonTest, ASystemIconBecomesASixteenPixelImage) {
    CBalloonHelp balloon;
    balloon.SetIcon(32516);
    // The image list is there straight after SetIcon, without a window having been created.
    ASSERT_NE(balloon.GetIconList(), nullptr);
    int w = 0, h = 0;
    ::ImageList_GetIconSize(balloon.GetIconList(), &w, &h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    EXPECT_EQ(::ImageList_GetImageCount(balloon.GetIconList()), 1);
}

TEST_F(BalloonTest, PrintingDrawsFrameAndContentsAndTheInnerShadowInItsColours) {
    Win32Test::SetThemeMode(Win32Test::ThemeMode::Classic);
    auto* balloon = new CBalloonHelp;
    POINT anchor{300, 300};
    ASSERT_TRUE(balloon->Create(owner, L"Shadowed", L"Printed into a bitmap", &anchor,
                                WTL::BalloonDeleteOnClose | WTL::BalloonInnerShadow | WTL::BalloonCreateHidden, nullptr,
                                0, 0x2111));
    const BalloonGeometry& g = balloon->GetGeometry();
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // The bitmap is made to match the screen. A new memory device context holds a monochrome
    // bitmap, and one made to match it could not show the colours compared below.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, g.Width, g.Height);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    RECT all{0, 0, g.Width, g.Height};
    // White marks the pixels the balloon does not paint. The highlight colour is checked to differ
    // from it, so unpainted pixels are not counted as the light frame.
    HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
    ::FillRect(dc, &all, white);
    ::DeleteObject(white);
    ::SendMessageW(*balloon, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT | PRF_CLIENT);
    POINT origin{};
    ::GetViewportOrgEx(dc, &origin);
    // Drawing the contents needs the origin moved to the client area. The caller's device context
    // must come back with its own origin.
    EXPECT_EQ(origin.x, 0); // restored
    const COLORREF bg = ::GetSysColor(COLOR_INFOBK), text = ::GetSysColor(COLOR_INFOTEXT);
    // One third text colour and two thirds background, each divided before adding. Text 0 on
    // background 225 gives 0 + 2 * 75 = 150. The largest sum is 85 + 170 = 255, so the remainder
    // never changes it.
    auto shade = [](int t, int b) { return (t / 3 + 2 * (b / 3)) % 256; };
    const COLORREF shadow = RGB(shade(GetRValue(text), GetRValue(bg)), shade(GetGValue(text), GetGValue(bg)),
                                shade(GetBValue(text), GetBValue(bg)));
    // One third of the background plus 170, so 225 becomes 75 + 170 = 245. A background of 255
    // stays 255, and the two assertions below stop the test if the light colour could not be told
    // apart.
    auto light = [](int b) { return (b / 3 + 170) % 256; };
    const COLORREF highlight = RGB(light(GetRValue(bg)), light(GetGValue(bg)), light(GetBValue(bg)));
    ASSERT_NE(highlight, bg);
    ASSERT_NE(highlight, RGB(255, 255, 255));
    int shadowPixels = 0, lightPixels = 0, textPixels = 0;
    for (int y = 0; y < g.Height; ++y)
        for (int x = 0; x < g.Width; ++x) {
            COLORREF c = ::GetPixel(dc, x, y);
            shadowPixels += c == shadow;
            lightPixels += c == highlight;
            // Text is counted only away from the outline, which may use the same colour: more than
            // 8 pixels from the sides and below y = 30, past the tail band and upper margin that
            // end at 28.
            textPixels += c == text && x > 8 && x < g.Width - 8 && y > 30 && y < g.Height - 8;
        }
    EXPECT_GT(shadowPixels, 20);
    EXPECT_GT(lightPixels, 20) << "the light frame, shifted the other way";
    EXPECT_GT(textPixels, 0); // the content text, in the client area moved to its place
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(bitmap);
    // The balloon was never shown or closed, so nothing has deleted it; deleting the object also
    // takes its hidden window.
    delete balloon;
}

} // namespace
