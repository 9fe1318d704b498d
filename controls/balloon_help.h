// WTL::CBalloonHelp: a pop-up shaped like a speech balloon whose tail points at an anchor on the screen, with an
// icon, a bold title, a close button, word-wrapped content and a link. It closes on a time-out, a click, the
// pointer wandering off or the application losing activation, as its options say. With visual styles it draws and
// shapes itself with the "TOOLTIP" theme and writes its link with "TEXTSTYLE"; without them it draws with GDI.
#pragma once

#include <atlwin.h>
#include <commctrl.h>
#include <olectl.h>

#include <boost/function.hpp>

#include <memory>
#include <string>

#include "controls/balloon_theme.h"

namespace WTL {

// Options.
enum : UINT {
    BalloonCloseButton = 0x1,         // close button in the header
    BalloonInnerShadow = 0x2,         // two extra frames inside the outline
    BalloonTopmost = 0x4,             // WS_EX_TOPMOST
    BalloonCloseOnMouseMove = 0x200,  // close when a move finds the pointer outside the tolerance
    BalloonCloseOnDeactivate = 0x800, // close when the application is deactivated
    BalloonDeleteOnClose = 0x1000,    // the object deletes itself with its window
    BalloonNoFadeIn = 0x2000,
    BalloonNoFadeOut = 0x4000,
    BalloonCreateHidden = 0x8000,
    BalloonMoveTailWithTip = 0x10000, // the whole tail moves when the window is pushed back onto the screen
    BalloonToleranceWindow = 0x20000, // tolerance: the window grown by the tolerance, to the creation pointer's y
    BalloonClickableLink = 0x40000,
    BalloonToleranceTrackingRect = 0x80000, // tolerance: the tracking rectangle
};

// Layout word.
enum : UINT {
    BalloonIconLeft = 0x1,
    BalloonIconRight = 0x2,
    BalloonContentCentred = 0x20,
    BalloonContentRight = 0x40,
    BalloonTitleCentred = 0x200,
    BalloonTitleRight = 0x400,
    BalloonCloseLeft = 0x1000,
    BalloonCloseRight = 0x2000,
};

// The balloon's outline for a content size: window size, the quadrant of the anchor (1 upper left, 0 upper right,
// 2 lower left, 3 lower right of the screen rectangle), the tail triangle (tail[1] is the tip) and the body's top
// and bottom in window coordinates, and the window's origin on the screen.
struct BalloonGeometry {
    int Width = 0;
    int Height = 0;
    int Quadrant = 0;
    POINT Tail[3]{};
    int BodyTop = 0;
    int BodyBottom = 0;
    POINT Origin{};
};
BalloonGeometry LayoutBalloon(SIZE content, POINT anchor, const RECT& screen, UINT options);

class CBalloonHelp : public ATL::CWindowImpl<CBalloonHelp, ATL::CWindow, ATL::CNullTraits> {
public:
    DECLARE_WND_CLASS_EX(L"XPBalloonHelp", CS_SAVEBITS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, COLOR_WINDOW)

    CBalloonHelp();
    ~CBalloonHelp() override;
    CBalloonHelp(const CBalloonHelp&) = delete;
    CBalloonHelp& operator=(const CBalloonHelp&) = delete;

    // The window's final message: the object deletes itself under BalloonDeleteOnClose.
    void OnFinalMessage(HWND window) override;

    // Makes (or re-uses) the window, lays it out, captures the mouse and shows it. A null anchor keeps the one set
    // before; null content and URL are empty; a time-out of 0 is none. False when no window could be made; the
    // object is then still the caller's, whatever the options.
    virtual bool Create(HWND parent, LPCWSTR title, LPCWSTR content, const POINT* anchor, UINT options, LPCWSTR url,
                        UINT timeout, UINT layout);
    // The width and height of the client area's contents.
    virtual SIZE CalcClientSize();
    // Whether a screen point still counts as near the balloon.
    virtual bool IsCursorInTolerance(POINT screen);

    void SetAnchorFromWindow(HWND window);
    void SetAnchor(POINT screen);
    // A system icon (IDI_*), shrunk to 16 x 16 on the background colour.
    void SetIcon(int systemIconId);
    void SetIconBitmap(HBITMAP bitmap, COLORREF maskColor);
    void SetLink(const std::wstring& text, const boost::function<void()>& callback);
    void SetTrackingRect(const RECT& screen) { TrackingRect = screen; }
    void SetTolerance(int pixels) { Tolerance = pixels; }
    void SetMinimumContentWidth(int width) { MinContentWidth = width; }

    // Lays the balloon out: size, place and shape. Nothing without a window.
    void PositionWindow();
    // Fades out or hides, then posts WM_CLOSE to itself.
    void Hide();

    UINT GetOptions() const { return Options; }
    UINT GetLayout() const { return Layout; }
    UINT GetTimeout() const { return Timeout; }
    const std::wstring& GetContent() const { return Content; }
    const std::wstring& GetLinkText() const { return LinkText; }
    const RECT& GetTrackingRect() const { return TrackingRect; }
    const RECT& GetLinkRect() const { return LinkRect; }
    POINT GetAnchor() const;
    HIMAGELIST GetIconList() const { return Icon; }
    UINT GetCloseState() const { return CloseState; }
    const BalloonGeometry& GetGeometry() const { return Geometry; }

    BEGIN_MSG_MAP(CBalloonHelp)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_NCPAINT, OnNcPaint)
    MESSAGE_HANDLER(WM_NCCALCSIZE, OnNcCalcSize)
    MESSAGE_HANDLER(WM_CAPTURECHANGED, OnCaptureChanged)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_MOUSEACTIVATE, OnMouseActivate)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_ACTIVATEAPP, OnActivateApp)
    MESSAGE_HANDLER(WM_PRINT, OnPrint)
    MESSAGE_HANDLER(WM_THEMECHANGED, OnThemeChanged)
    MESSAGE_HANDLER(WM_SYSCOLORCHANGE, OnThemeChanged)
    END_MSG_MAP()

private:
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNcPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNcCalcSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCaptureChanged(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseActivate(UINT, WPARAM, LPARAM, BOOL&) { return MA_NOACTIVATE; }
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnActivateApp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPrint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnThemeChanged(UINT, WPARAM, LPARAM, BOOL&);

    bool StyledText() const;
    bool StyledShape() const;
    COLORREF TextColor() const;
    COLORREF BackgroundColor() const;
    RECT ScreenRect();
    // Measures the header, and draws it when a DC to draw on is given; the size comes back.
    SIZE LayoutHeader(HDC dc, const RECT& client, bool draw);
    SIZE LayoutContent(HDC dc, const RECT& client, int top, bool draw);
    int ContentTop(HDC dc, const RECT& client);
    void PaintClient(HDC dc, const RECT& client);
    void EraseClient(HDC dc, const RECT& client);
    void DrawFrame(HDC dc, bool excludeClient);
    HRGN ThemeRegion(const BalloonGeometry& g);
    HRGN ClassicRegion(const BalloonGeometry& g) const;
    void Show();
    void HandleMouseMove(POINT client);
    RECT CloseHitRect();
    void DrawCloseButton();
    void OpenUrl();

    UINT Options = BalloonCloseButton | BalloonInnerShadow;
    UINT Timeout = 0;
    int Tolerance = 3;
    HFONT TitleFont = nullptr;
    HFONT ContentFont = nullptr;
    bool OwnsContentFont = false;
    OLE_COLOR TextOleColor = 0x80000000 | COLOR_INFOTEXT;
    OLE_COLOR BackgroundOleColor = 0x80000000 | COLOR_INFOBK;
    std::wstring Content;
    std::wstring LinkText;
    std::wstring Url;
    POINT Anchor{};
    POINT AnchorOffset{};
    HWND AnchorWindow = nullptr;
    RECT Screen{};
    HIMAGELIST Icon = nullptr;
    POINT CreationPointer{};
    UINT CloseState = DFCS_FLAT;
    HRGN Region = nullptr;
    UINT Layout = 0x2111;
    RECT LinkRect{};
    boost::function<void()> LinkCallback;
    std::unique_ptr<BalloonThemeRecord> TooltipTheme;
    std::unique_ptr<BalloonThemeRecord> TextStyleTheme;
    BalloonGeometry Geometry;
    RECT StemRect{};
    RECT BodyRect{};
    int CloseWidth = 14;
    int CloseHeight = 14;
    RECT TrackingRect{};
    int MinContentWidth = 0;
    bool Creating = false;      // a final message during a failed creation does not delete the object
    bool PressedInside = false; // a left button went down on the balloon itself
};

} // namespace WTL
