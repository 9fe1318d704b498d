#include "controls/balloon_help.h"

#include <commctrl.h>
#include <olectl.h>
#include <shellapi.h>
#include <vssym32.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>

#include "base/version_test.h"
#include "base/xqor.h"
#include "controls/ux_theme_dll.h"

namespace WTL {

using QorLinkingUtils::UxThemeDLL;

namespace {

constexpr int Gap = 8;       // between icon, close button and title, and between header and content
constexpr int TailBand = 20; // the tail's height
constexpr int FrameMargin = 8;
constexpr COLORREF ClassicLinkColor = RGB(0, 0, 132);

bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

RECT Union(const RECT& a, const RECT& b) {
    if (IsEmptyRect(a))
        return b;
    if (IsEmptyRect(b))
        return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Both the system's tooltip animation and its tooltip fade are on.
bool TooltipFadesOn() {
    BOOL animation = FALSE, fade = FALSE;
    ::SystemParametersInfoW(SPI_GETTOOLTIPANIMATION, 0, &animation, 0);
    ::SystemParametersInfoW(SPI_GETTOOLTIPFADE, 0, &fade, 0);
    return animation && fade;
}

// The stem part's state for a quadrant: pointing up-right, up-left, down-left, down-right.
int StemState(int quadrant) {
    static const int states[4] = {TTBSS_POINTINGUPRIGHTWALL, TTBSS_POINTINGUPLEFTWALL, TTBSS_POINTINGDOWNLEFTWALL,
                                  TTBSS_POINTINGDOWNRIGHTWALL};
    return states[quadrant & 3];
}

// Only web addresses that the program set are handed to the shell.
bool IsWebAddress(const std::wstring& url) {
    std::wstring lower(url);
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    return lower.rfind(L"http://", 0) == 0 || lower.rfind(L"https://", 0) == 0;
}

} // namespace

CBalloonHelp::CBalloonHelp() = default;

CBalloonHelp::~CBalloonHelp() {
    // An object deleted while its window is still there takes the window with it (and is not deleted again by
    // the window's final message).
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        Options &= ~BalloonDeleteOnClose;
        ::DestroyWindow(m_hWnd);
    }
    if (Icon)
        ::ImageList_Destroy(Icon);
    if (TitleFont)
        ::DeleteObject(TitleFont);
    if (ContentFont && OwnsContentFont)
        ::DeleteObject(ContentFont);
    if (Region)
        ::DeleteObject(Region);
    // The theme records close their handles as they go.
}

void CBalloonHelp::OnFinalMessage(HWND) {
    if ((Options & BalloonDeleteOnClose) && !Creating)
        delete this;
}

bool CBalloonHelp::StyledText() const { return IsWindowsXPOrLater() && UxThemeDLL::IsAppThemed(); }

bool CBalloonHelp::StyledShape() const { return StyledText() && IsWindowsVistaOrLater(); }

COLORREF CBalloonHelp::TextColor() const {
    COLORREF color = 0;
    ::OleTranslateColor(TextOleColor, nullptr, &color);
    return color;
}

COLORREF CBalloonHelp::BackgroundColor() const {
    COLORREF color = 0;
    ::OleTranslateColor(BackgroundOleColor, nullptr, &color);
    return color;
}

POINT CBalloonHelp::GetAnchor() const {
    if (AnchorWindow && ::IsWindow(AnchorWindow)) {
        RECT r{};
        ::GetWindowRect(AnchorWindow, &r);
        return POINT{r.left + AnchorOffset.x, r.top + AnchorOffset.y};
    }
    return Anchor;
}

void CBalloonHelp::SetAnchor(POINT screen) {
    Anchor = screen;
    AnchorOffset = {0, 0};
    AnchorWindow = nullptr;
}

void CBalloonHelp::SetAnchorFromWindow(HWND window) {
    if (!::IsWindow(window))
        return;
    RECT r{};
    ::GetWindowRect(window, &r);
    SetAnchor(POINT{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2});
}

RECT CBalloonHelp::ScreenRect() {
    if (IsEmptyRect(Screen)) {
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (::GetMonitorInfoW(::MonitorFromPoint(GetAnchor(), MONITOR_DEFAULTTONEAREST), &info))
            Screen = info.rcWork;
    }
    return Screen;
}

void CBalloonHelp::SetIconBitmap(HBITMAP bitmap, COLORREF maskColor) {
    HIMAGELIST list = ::ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 0);
    if (list)
        ::ImageList_AddMasked(list, bitmap, maskColor);
    if (Icon)
        ::ImageList_Destroy(Icon);
    Icon = list;
    PositionWindow();
}

void CBalloonHelp::SetIcon(int systemIconId) {
    HICON icon =
        static_cast<HICON>(::LoadImageW(nullptr, MAKEINTRESOURCEW(systemIconId), IMAGE_ICON, 16, 16, LR_SHARED));
    if (!icon) {
        if (Icon)
            ::ImageList_Destroy(Icon);
        Icon = nullptr;
        PositionWindow();
        return;
    }
    // Drawn large on the background colour, then shrunk with halftone stretching.
    const COLORREF background = BackgroundColor();
    HDC screen = ::GetDC(nullptr);
    HDC largeDc = ::CreateCompatibleDC(screen);
    HDC smallDc = ::CreateCompatibleDC(screen);
    HBITMAP largeBitmap = ::CreateCompatibleBitmap(screen, 32, 32);
    HBITMAP smallBitmap = ::CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ oldLarge = ::SelectObject(largeDc, largeBitmap);
    HGDIOBJ oldSmall = ::SelectObject(smallDc, smallBitmap);
    HBRUSH fill = ::CreateSolidBrush(background);
    RECT all{0, 0, 32, 32};
    ::FillRect(largeDc, &all, fill);
    ::DeleteObject(fill);
    ::DrawIconEx(largeDc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
    ::SetStretchBltMode(smallDc, HALFTONE);
    ::StretchBlt(smallDc, 0, 0, 16, 16, largeDc, 0, 0, 32, 32, SRCCOPY);
    ::SelectObject(largeDc, oldLarge);
    ::SelectObject(smallDc, oldSmall);
    ::DeleteDC(largeDc);
    ::DeleteDC(smallDc);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(largeBitmap);
    SetIconBitmap(smallBitmap, background);
    ::DeleteObject(smallBitmap);
}

void CBalloonHelp::SetLink(const std::wstring& text, const boost::function<void()>& callback) {
    LinkText = text;
    LinkCallback = callback;
    PositionWindow();
}

bool CBalloonHelp::Create(HWND parent, LPCWSTR title, LPCWSTR content, const POINT* anchor, UINT options, LPCWSTR url,
                          UINT timeout, UINT layout) {
    Content = content ? content : L"";
    Options = options;
    Layout = layout;
    Url = url ? url : L"";
    Timeout = timeout;
    if (anchor)
        SetAnchor(*anchor);

    if (!ContentFont) {
        ContentFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
        OwnsContentFont = false;
    }
    if (!TitleFont) {
        LOGFONTW logFont{};
        ::GetObjectW(ContentFont, sizeof(logFont), &logFont);
        logFont.lfWeight = FW_BOLD;
        TitleFont = ::CreateFontIndirectW(&logFont);
    }

    if (!m_hWnd) {
        DWORD exStyle = WS_EX_TOOLWINDOW | ((Options & BalloonTopmost) ? WS_EX_TOPMOST : 0);
        // A window that fails after its first messages sends its final one too: this object is not deleted there.
        Creating = true;
        HWND window = ATL::CWindowImpl<CBalloonHelp, ATL::CWindow, ATL::CNullTraits>::Create(parent, nullptr, title,
                                                                                             WS_POPUP, exStyle);
        Creating = false;
        if (!window)
            return false;
    } else {
        SetWindowText(title ? title : L"");
    }

    TooltipTheme = std::make_unique<BalloonThemeRecord>(m_hWnd, L"TOOLTIP");
    TextStyleTheme = std::make_unique<BalloonThemeRecord>(m_hWnd, L"TEXTSTYLE");

    PositionWindow();
    ::GetCursorPos(&CreationPointer);
    PressedInside = false;
    SetCapture();
    if (Timeout)
        SetTimer(1, Timeout);
    if (!(Options & BalloonCreateHidden)) {
        Show();
        UpdateWindow();
    }
    return true;
}

void CBalloonHelp::Show() {
    if (!(Options & BalloonNoFadeIn) && TooltipFadesOn() && ::AnimateWindow(m_hWnd, 200, AW_BLEND))
        return;
    ShowWindow(SW_SHOWNA);
}

void CBalloonHelp::Hide() {
    if (!m_hWnd)
        return;
    if (!(Options & BalloonNoFadeOut) && TooltipFadesOn() && ::AnimateWindow(m_hWnd, 200, AW_BLEND | AW_HIDE)) {
        // faded out
    } else {
        ShowWindow(SW_HIDE);
    }
    PostMessage(WM_CLOSE);
}

SIZE CBalloonHelp::LayoutHeader(HDC dc, const RECT& client, bool draw) {
    SIZE size{0, 0};
    RECT titleArea = client;
    if (Icon) {
        int w = 0, h = 0;
        ::ImageList_GetIconSize(Icon, &w, &h);
        size.cx += w;
        size.cy = std::max<LONG>(size.cy, h);
        int x = 0;
        if (Layout & BalloonIconRight) {
            x = client.right - w;
            titleArea.right -= w + Gap;
        } else if (Layout & BalloonIconLeft) {
            titleArea.left += w + Gap;
        }
        if (draw) {
            ::ImageList_SetBkColor(Icon, BackgroundColor());
            ::ImageList_Draw(Icon, 0, dc, x, 0, ILD_NORMAL);
        }
    }
    if (Options & BalloonCloseButton) {
        if (StyledText()) {
            SIZE part{};
            CheckBalloonThemeCall(UxThemeDLL::GetThemePartSize(TooltipTheme->Handle(), dc, TTP_CLOSE, TTCS_NORMAL,
                                                               nullptr, TS_DRAW, &part),
                                  L"Error calling UxThemeDLL::GetThemePartSize().");
            CloseWidth = part.cx;
            CloseHeight = part.cy;
        }
        size.cx += CloseWidth;
        size.cy = std::max<LONG>(size.cy, CloseHeight);
        int x = 0;
        if (Layout & BalloonCloseLeft) {
            x = titleArea.left;
            titleArea.left += CloseWidth + Gap;
        } else if (Layout & BalloonCloseRight) {
            x = titleArea.right - CloseWidth;
            titleArea.right -= CloseWidth + Gap;
        }
        if (draw) {
            RECT r{x, 0, x + CloseWidth, CloseHeight};
            if (StyledText())
                CheckBalloonThemeCall(
                    UxThemeDLL::DrawThemeBackground(TooltipTheme->Handle(), dc, TTP_CLOSE, TTCS_NORMAL, &r),
                    L"Error calling UxThemeDLL::DrawThemeBackground().");
            else
                ::DrawFrameControl(dc, &r, DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_FLAT);
        }
    }
    wchar_t title[256] = {};
    if (m_hWnd)
        GetWindowText(title, 256);
    if (title[0]) {
        HGDIOBJ oldFont = ::SelectObject(dc, TitleFont);
        if (size.cx > 0)
            size.cx += Gap;
        UINT flags = DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX;
        if (Layout & BalloonTitleCentred)
            flags |= DT_CENTER;
        else if (Layout & BalloonTitleRight)
            flags |= DT_RIGHT;
        RECT extent = titleArea;
        int oldMode = ::SetBkMode(dc, TRANSPARENT);
        if (StyledText()) {
            CheckBalloonThemeCall(UxThemeDLL::GetThemeTextExtent(TooltipTheme->Handle(), dc, TTP_BALLOONTITLE, 0, title,
                                                                 flags, &titleArea, &extent),
                                  L"Error calling UxThemeDLL::GetThemeTextExtent().");
        } else {
            ::DrawTextW(dc, title, -1, &extent, flags | DT_CALCRECT);
        }
        size.cx += extent.right - extent.left;
        size.cy = std::max<LONG>(size.cy, extent.bottom - extent.top);
        if (draw) {
            ::SetTextColor(dc, TextColor());
            if (StyledText())
                CheckBalloonThemeCall(UxThemeDLL::DrawThemeText(TooltipTheme->Handle(), dc, TTP_BALLOONTITLE, 0, title,
                                                                flags, &titleArea),
                                      L"Error calling UxThemeDLL::DrawThemeText().");
            else
                ::DrawTextW(dc, title, -1, &titleArea, flags);
        }
        ::SetBkMode(dc, oldMode);
        ::SelectObject(dc, oldFont);
    }
    return size;
}

SIZE CBalloonHelp::LayoutContent(HDC dc, const RECT& client, int top, bool draw) {
    if (draw)
        LinkRect = RECT{0, 0, 0, 0};
    if (Content.empty() && LinkText.empty())
        return SIZE{0, 0};
    RECT screen = ScreenRect();
    const int screenWidth = screen.right - screen.left;
    const int boxWidth = screenWidth - screenWidth / 2;
    HGDIOBJ oldFont = ::SelectObject(dc, ContentFont);
    UINT flags = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
    if (Layout & BalloonContentCentred)
        flags |= DT_CENTER;
    else if (Layout & BalloonContentRight)
        flags |= DT_RIGHT;
    int oldMode = ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, TextColor());

    RECT text{0, top, 0, top};
    if (!Content.empty()) {
        RECT box{0, top, boxWidth, top};
        if (StyledText())
            CheckBalloonThemeCall(UxThemeDLL::GetThemeTextExtent(TooltipTheme->Handle(), dc, TTP_BALLOON, TTBS_NORMAL,
                                                                 Content.c_str(), flags, &box, &text),
                                  L"Error calling UxThemeDLL::GetThemeTextExtent().");
        else {
            text = box;
            ::DrawTextW(dc, Content.c_str(), -1, &text, flags | DT_CALCRECT);
        }
        if (draw) {
            RECT at{client.left, text.top, std::max(client.right, text.right), text.bottom};
            if (StyledText())
                CheckBalloonThemeCall(UxThemeDLL::DrawThemeText(TooltipTheme->Handle(), dc, TTP_BALLOON, TTBS_NORMAL,
                                                                Content.c_str(), flags, &at),
                                      L"Error calling UxThemeDLL::DrawThemeText().");
            else
                ::DrawTextW(dc, Content.c_str(), -1, &at, flags);
        }
    }
    RECT link{0, text.bottom, 0, text.bottom};
    if (!LinkText.empty()) {
        RECT box{0, text.bottom, boxWidth, text.bottom};
        if (StyledText()) {
            CheckBalloonThemeCall(UxThemeDLL::GetThemeTextExtent(TextStyleTheme->Handle(), dc, TEXT_HYPERLINKTEXT,
                                                                 TS_HYPERLINK_HOT, LinkText.c_str(), flags, &box,
                                                                 &link),
                                  L"Error calling UxThemeDLL::GetThemeTextExtent().");
        } else {
            link = box;
            ::DrawTextW(dc, LinkText.c_str(), -1, &link, flags | DT_CALCRECT);
            link.bottom += 1; // the underline
        }
        if (draw) {
            if (StyledText()) {
                CheckBalloonThemeCall(UxThemeDLL::DrawThemeText(TextStyleTheme->Handle(), dc, TEXT_HYPERLINKTEXT,
                                                                TS_HYPERLINK_HOT, LinkText.c_str(), flags, &link),
                                      L"Error calling UxThemeDLL::DrawThemeText().");
            } else {
                ::SetTextColor(dc, ClassicLinkColor);
                RECT at = link;
                ::DrawTextW(dc, LinkText.c_str(), -1, &at, flags);
                HPEN pen = ::CreatePen(PS_SOLID, 1, ClassicLinkColor);
                HGDIOBJ oldPen = ::SelectObject(dc, pen);
                ::MoveToEx(dc, link.left, link.bottom - 1, nullptr);
                ::LineTo(dc, link.right + 1, link.bottom - 1);
                ::SelectObject(dc, oldPen);
                ::DeleteObject(pen);
            }
            LinkRect = link;
        }
    }
    ::SetBkMode(dc, oldMode);
    ::SelectObject(dc, oldFont);
    RECT all = Union(Content.empty() ? RECT{} : text, LinkText.empty() ? RECT{} : link);
    return SIZE{all.right - all.left, all.bottom - all.top};
}

int CBalloonHelp::ContentTop(HDC dc, const RECT& client) {
    SIZE header = LayoutHeader(dc, client, false);
    // The gap between header and content only when there are both.
    bool content = !Content.empty() || !LinkText.empty();
    return header.cy + (header.cy > 0 && content ? Gap : 0);
}

SIZE CBalloonHelp::CalcClientSize() {
    HDC dc = GetWindowDC();
    RECT client{};
    GetClientRect(&client);
    SIZE header = LayoutHeader(dc, client, false);
    SIZE content = LayoutContent(dc, client, 0, false);
    ReleaseDC(dc);
    SIZE size{std::max(header.cx, content.cx), header.cy + content.cy};
    if (header.cy > 0 && content.cy > 0)
        size.cy += Gap;
    if (MinContentWidth > 0)
        size.cx = std::max<LONG>(size.cx, MinContentWidth);
    return size;
}

HRGN CBalloonHelp::ClassicRegion(const BalloonGeometry& g) const {
    HRGN region = ::CreatePolygonRgn(g.Tail, 3, ALTERNATE);
    HRGN body = ::CreateRoundRectRgn(0, g.BodyTop, g.Width, g.BodyBottom, 24, 24);
    ::CombineRgn(region, region, body, RGN_OR);
    ::DeleteObject(body);
    return region;
}

HRGN CBalloonHelp::ThemeRegion(const BalloonGeometry& g) {
    HTHEME theme = TooltipTheme->Handle();
    HDC dc = GetWindowDC();
    const int state = StemState(g.Quadrant);
    SIZE stem{21, 21};
    if (FAILED(UxThemeDLL::GetThemePartSize(theme, dc, TTP_BALLOONSTEM, state, nullptr, TS_DRAW, &stem)))
        stem = SIZE{21, 21};
    const POINT tip = g.Tail[1];
    const bool onTop = g.Quadrant <= 1;
    const int left = (g.Quadrant == 0 || g.Quadrant == 3) ? tip.x - stem.cx : tip.x;
    const int top = onTop ? tip.y : tip.y - TailBand;
    StemRect = RECT{left, top, left + stem.cx, top + stem.cy};
    BodyRect = onTop ? RECT{0, stem.cy, g.Width, g.Height} : RECT{0, 0, g.Width, g.Height - stem.cy};
    HRGN body = nullptr, stemRegion = nullptr;
    HRESULT hr = UxThemeDLL::GetThemeBackgroundRegion(theme, dc, TTP_BALLOON, TTBS_NORMAL, &BodyRect, &body);
    if (SUCCEEDED(hr))
        hr = UxThemeDLL::GetThemeBackgroundRegion(theme, dc, TTP_BALLOONSTEM, state, &StemRect, &stemRegion);
    ReleaseDC(dc);
    if (FAILED(hr)) {
        if (body)
            ::DeleteObject(body);
        CheckBalloonThemeCall(hr, L"Error calling UxThemeDLL::GetThemeBackgroundRegion().");
    }
    ::CombineRgn(body, body, stemRegion, RGN_OR);
    ::DeleteObject(stemRegion);
    return body;
}

void CBalloonHelp::PositionWindow() {
    if (!m_hWnd)
        return;
    Screen = RECT{0, 0, 0, 0};
    const RECT screen = ScreenRect();
    Geometry = LayoutBalloon(CalcClientSize(), GetAnchor(), screen, Options);
    MoveWindow(Geometry.Origin.x, Geometry.Origin.y, Geometry.Width, Geometry.Height, TRUE);
    if (TrackingRect.right - TrackingRect.left == 0)
        GetWindowRect(&TrackingRect);

    HRGN region = nullptr;
    if (StyledShape()) {
        try {
            region = ThemeRegion(Geometry);
        } catch (const XQor&) {
            region = nullptr;
        }
    }
    if (!region)
        region = ClassicRegion(Geometry);
    if (Region && ::EqualRgn(region, Region)) {
        ::DeleteObject(region);
        return;
    }
    // The window takes the region; a copy is kept to compare with the next one.
    if (!Region)
        Region = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(Region, region, nullptr, RGN_COPY);
    SetWindowRgn(region, TRUE);
}

LRESULT CBalloonHelp::OnNcCalcSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
    // The first rectangle of NCCALCSIZE_PARAMS and the plain RECT of the other form lie at the same place.
    RECT& r = *reinterpret_cast<RECT*>(lParam);
    r.left += FrameMargin;
    r.top += FrameMargin;
    r.right -= FrameMargin;
    r.bottom -= FrameMargin;
    if (Geometry.Quadrant <= 1)
        r.top += TailBand;
    else
        r.bottom -= TailBand;
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return 0;
}

void CBalloonHelp::DrawFrame(HDC dc, bool excludeClient) {
    if (StyledShape()) {
        HTHEME theme = TooltipTheme->Handle();
        CheckBalloonThemeCall(UxThemeDLL::DrawThemeBackground(theme, dc, TTP_BALLOON, TTBS_NORMAL, &BodyRect),
                              L"Error calling UxThemeDLL::DrawThemeBackground()");
        CheckBalloonThemeCall(
            UxThemeDLL::DrawThemeBackground(theme, dc, TTP_BALLOONSTEM, StemState(Geometry.Quadrant), &StemRect),
            L"Error calling UxThemeDLL::DrawThemeBackground()");
        return;
    }
    int saved = ::SaveDC(dc);
    RECT window{0, 0, Geometry.Width, Geometry.Height};
    if (excludeClient) {
        RECT client{FrameMargin, FrameMargin, Geometry.Width - FrameMargin, Geometry.Height - FrameMargin};
        if (Geometry.Quadrant <= 1)
            client.top += TailBand;
        else
            client.bottom -= TailBand;
        ::ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
    }
    HBRUSH background = ::CreateSolidBrush(BackgroundColor());
    ::FillRect(dc, &window, background);
    ::DeleteObject(background);
    ::RestoreDC(dc, saved);
    if (!Region)
        return;
    HBRUSH outline = ::CreateSolidBrush(TextColor());
    ::FrameRgn(dc, Region, outline, 1, 1);
    ::DeleteObject(outline);
    if (Options & BalloonInnerShadow) {
        const COLORREF bg = BackgroundColor(), text = TextColor();
        auto light = [](int b) { return (b / 3 + 170) % 256; };
        auto shade = [](int t, int b) { return (t / 3 + 2 * (b / 3)) % 256; };
        HBRUSH lightBrush = ::CreateSolidBrush(RGB(light(GetRValue(bg)), light(GetGValue(bg)), light(GetBValue(bg))));
        HBRUSH shadowBrush =
            ::CreateSolidBrush(RGB(shade(GetRValue(text), GetRValue(bg)), shade(GetGValue(text), GetGValue(bg)),
                                   shade(GetBValue(text), GetBValue(bg))));
        ::OffsetRgn(Region, 1, 1);
        ::FrameRgn(dc, Region, lightBrush, 2, 2);
        ::OffsetRgn(Region, -2, -2);
        ::FrameRgn(dc, Region, shadowBrush, 2, 2);
        ::OffsetRgn(Region, 1, 1);
        ::DeleteObject(lightBrush);
        ::DeleteObject(shadowBrush);
    }
}

LRESULT CBalloonHelp::OnNcPaint(UINT, WPARAM, LPARAM, BOOL&) {
    HDC dc = GetWindowDC();
    DrawFrame(dc, true);
    ReleaseDC(dc);
    return 0;
}

void CBalloonHelp::EraseClient(HDC dc, const RECT& client) {
    if (StyledShape())
        return;
    HBRUSH background = ::CreateSolidBrush(BackgroundColor());
    ::FillRect(dc, &client, background);
    ::DeleteObject(background);
}

void CBalloonHelp::PaintClient(HDC dc, const RECT& client) {
    EraseClient(dc, client);
    LayoutHeader(dc, client, true);
    LayoutContent(dc, client, ContentTop(dc, client), true);
}

LRESULT CBalloonHelp::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&) {
    RECT client{};
    GetClientRect(&client);
    if (HDC given = reinterpret_cast<HDC>(wParam)) {
        PaintClient(given, client);
        return 0;
    }
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (StyledShape()) {
        PaintClient(dc, client);
    } else {
        // Off screen first, then in one copy.
        HDC memory = ::CreateCompatibleDC(dc);
        HBITMAP bitmap =
            ::CreateCompatibleBitmap(dc, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        PaintClient(memory, client);
        ::BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
    }
    ::EndPaint(m_hWnd, &ps);
    return 0;
}

LRESULT CBalloonHelp::OnPrint(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    POINT oldOrigin{};
    ::GetViewportOrgEx(dc, &oldOrigin);
    RECT client{};
    GetClientRect(&client);
    if (lParam & PRF_NONCLIENT) {
        DrawFrame(dc, false);
        int top = FrameMargin + (Geometry.Quadrant <= 1 ? TailBand : 0);
        ::SetViewportOrgEx(dc, oldOrigin.x + FrameMargin, oldOrigin.y + top, nullptr);
    }
    if (lParam & PRF_CLIENT)
        PaintClient(dc, client);
    else if (lParam & PRF_ERASEBKGND)
        EraseClient(dc, client);
    ::SetViewportOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
    return 0;
}

LRESULT CBalloonHelp::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    return 0;
}

RECT CBalloonHelp::CloseHitRect() {
    RECT client{};
    GetClientRect(&client);
    return RECT{client.right - CloseWidth, 0, client.right, CloseHeight};
}

void CBalloonHelp::DrawCloseButton() {
    HDC dc = GetDC();
    RECT r = CloseHitRect();
    ::DrawFrameControl(dc, &r, DFC_CAPTION, DFCS_CAPTIONCLOSE | CloseState);
    ReleaseDC(dc);
}

LRESULT CBalloonHelp::OnCaptureChanged(UINT, WPARAM, LPARAM, BOOL&) {
    if (Options & BalloonCloseButton) {
        CloseState = DFCS_FLAT;
        DrawCloseButton();
    }
    return 0;
}

void CBalloonHelp::HandleMouseMove(POINT client) {
    if (Options & BalloonCloseOnMouseMove) {
        POINT screen{};
        ::GetCursorPos(&screen);
        if (!IsCursorInTolerance(screen)) {
            Hide();
            return;
        }
    }
    if (Options & BalloonCloseButton) {
        UINT state = CloseState & DFCS_PUSHED;
        if (Contains(CloseHitRect(), client)) {
            state |= DFCS_HOT;
            SetTimer(2, 100);
        } else {
            state |= DFCS_FLAT;
        }
        if (state != CloseState) {
            CloseState = state;
            DrawCloseButton();
        }
    }
    if (Options & BalloonClickableLink) {
        bool overLink = !IsEmptyRect(LinkRect) && Contains(LinkRect, client);
        ::SetCursor(::LoadCursorW(nullptr, overLink ? IDC_HAND : IDC_ARROW));
    }
}

LRESULT CBalloonHelp::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&) {
    HandleMouseMove(POINT{int(short(LOWORD(lParam))), int(short(HIWORD(lParam)))});
    return 0;
}

LRESULT CBalloonHelp::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) {
    POINT p{int(short(LOWORD(lParam))), int(short(HIWORD(lParam)))};
    RECT client{};
    GetClientRect(&client);
    PressedInside = Contains(client, p);
    if ((Options & BalloonCloseButton) && Contains(CloseHitRect(), p)) {
        const UINT before = CloseState;
        CloseState |= DFCS_PUSHED;
        SetCapture();
        HandleMouseMove(p);
        if (CloseState != before)
            DrawCloseButton();
    } else if ((Options & BalloonClickableLink) && !IsEmptyRect(LinkRect) && Contains(LinkRect, p)) {
        SetCapture();
        HandleMouseMove(p);
    }
    return 0;
}

void CBalloonHelp::OpenUrl() {
    // Only a web address, and only for a click that began on the balloon (not the release of the click that
    // opened it, which the balloon also sees while it holds the mouse).
    if (!PressedInside || !IsWebAddress(Url))
        return;
    std::wstring url = Url;
    Hide();
    ::ShellExecuteW(nullptr, nullptr, url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

LRESULT CBalloonHelp::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&) {
    POINT p{int(short(LOWORD(lParam))), int(short(HIWORD(lParam)))};
    if ((Options & BalloonCloseButton) && (CloseState & DFCS_PUSHED)) {
        ::ReleaseCapture();
        CloseState &= ~DFCS_PUSHED;
        if (Contains(CloseHitRect(), p))
            Hide();
    } else if ((Options & BalloonClickableLink) && !IsEmptyRect(LinkRect)) {
        ::ReleaseCapture();
        if (Contains(LinkRect, p)) {
            boost::function<void()> callback = LinkCallback;
            Hide();
            if (callback)
                callback();
        }
    } else if (!Url.empty()) {
        OpenUrl();
    }
    PressedInside = false;
    return 0;
}

LRESULT CBalloonHelp::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (wParam == 1) {
        KillTimer(1);
        Hide();
    } else if (wParam == 2) {
        KillTimer(2);
        POINT p{};
        ::GetCursorPos(&p);
        ScreenToClient(&p);
        HandleMouseMove(p);
    } else {
        handled = FALSE;
    }
    return 0;
}

LRESULT CBalloonHelp::OnActivateApp(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (!wParam && (Options & BalloonCloseOnDeactivate))
        Hide();
    return 0;
}

LRESULT CBalloonHelp::OnThemeChanged(UINT, WPARAM, LPARAM, BOOL&) {
    if (TooltipTheme)
        TooltipTheme->Close();
    if (TextStyleTheme)
        TextStyleTheme->Close();
    if (StyledShape()) {
        if (TooltipTheme)
            TooltipTheme->Handle();
        if (TextStyleTheme)
            TextStyleTheme->Handle();
    }
    return 0;
}

bool CBalloonHelp::IsCursorInTolerance(POINT screen) {
    if (Options & BalloonToleranceTrackingRect)
        return !IsEmptyRect(TrackingRect) && Contains(TrackingRect, screen);
    if (Options & BalloonToleranceWindow) {
        RECT r{};
        GetWindowRect(&r);
        ::InflateRect(&r, Tolerance, Tolerance);
        r.top = std::min(r.top, CreationPointer.y);
        r.bottom = std::max(r.bottom, CreationPointer.y + 1);
        if (Contains(r, screen))
            return true;
    }
    return std::abs(screen.x - CreationPointer.x) <= Tolerance && std::abs(screen.y - CreationPointer.y) <= Tolerance;
}

} // namespace WTL
