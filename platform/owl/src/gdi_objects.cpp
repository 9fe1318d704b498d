#include <owl/dc.h>
#include <owl/gdiobjec.h>

namespace owl {

const TColor TColor::Black(0, 0, 0);
const TColor TColor::LtGray(192, 192, 192);
const TColor TColor::Gray(128, 128, 128);
const TColor TColor::LtRed(255, 0, 0);
const TColor TColor::LtGreen(0, 255, 0);
const TColor TColor::LtYellow(255, 255, 0);
const TColor TColor::LtBlue(0, 0, 255);
const TColor TColor::LtMagenta(255, 0, 255);
const TColor TColor::LtCyan(0, 255, 255);
const TColor TColor::White(255, 255, 255);
const TColor TColor::None(static_cast<COLORREF>(0xFF000000u));
const TColor TColor::Transparent(static_cast<COLORREF>(0xFE000000u));
const TColor TColor::SysScrollbar = TColor::FromSysIndex(COLOR_SCROLLBAR);
const TColor TColor::SysDesktop = TColor::FromSysIndex(COLOR_BACKGROUND);
const TColor TColor::SysActiveCaption = TColor::FromSysIndex(COLOR_ACTIVECAPTION);
const TColor TColor::SysInactiveCaption = TColor::FromSysIndex(COLOR_INACTIVECAPTION);
const TColor TColor::SysMenu = TColor::FromSysIndex(COLOR_MENU);
const TColor TColor::SysWindow = TColor::FromSysIndex(COLOR_WINDOW);
const TColor TColor::SysWindowFrame = TColor::FromSysIndex(COLOR_WINDOWFRAME);
const TColor TColor::SysMenuText = TColor::FromSysIndex(COLOR_MENUTEXT);
const TColor TColor::SysWindowText = TColor::FromSysIndex(COLOR_WINDOWTEXT);
const TColor TColor::SysCaptionText = TColor::FromSysIndex(COLOR_CAPTIONTEXT);
const TColor TColor::SysActiveBorder = TColor::FromSysIndex(COLOR_ACTIVEBORDER);
const TColor TColor::SysInactiveBorder = TColor::FromSysIndex(COLOR_INACTIVEBORDER);
const TColor TColor::SysAppWorkspace = TColor::FromSysIndex(COLOR_APPWORKSPACE);
const TColor TColor::SysHighlight = TColor::FromSysIndex(COLOR_HIGHLIGHT);
const TColor TColor::SysHighlightText = TColor::FromSysIndex(COLOR_HIGHLIGHTTEXT);
const TColor TColor::SysBtnFace = TColor::FromSysIndex(COLOR_BTNFACE);
const TColor TColor::SysBtnShadow = TColor::FromSysIndex(COLOR_BTNSHADOW);
const TColor TColor::SysGrayText = TColor::FromSysIndex(COLOR_GRAYTEXT);
const TColor TColor::SysBtnText = TColor::FromSysIndex(COLOR_BTNTEXT);
const TColor TColor::SysInactiveCaptionText = TColor::FromSysIndex(COLOR_INACTIVECAPTIONTEXT);
const TColor TColor::SysBtnHighlight = TColor::FromSysIndex(COLOR_BTNHIGHLIGHT);
const TColor TColor::Sys3dDkShadow = TColor::FromSysIndex(COLOR_3DDKSHADOW);
const TColor TColor::Sys3dLight = TColor::FromSysIndex(COLOR_3DLIGHT);
const TColor TColor::SysInfoText = TColor::FromSysIndex(COLOR_INFOTEXT);
const TColor TColor::SysInfoBk = TColor::FromSysIndex(COLOR_INFOBK);
const TColor TColor::Sys3dFace = TColor::FromSysIndex(COLOR_3DFACE);
const TColor TColor::Sys3dShadow = TColor::FromSysIndex(COLOR_3DSHADOW);
const TColor TColor::Sys3dHilight = TColor::FromSysIndex(COLOR_3DHILIGHT);

COLORREF TColor::GetValue() const {
    if ((Value & 0xFF000000u) == SysFlag)
        return ::GetSysColor(static_cast<int>(Value & 0xFFFFu));
    return Value;
}

TGdiObject::~TGdiObject() {
    if (ShouldDelete && Handle)
        ::DeleteObject(Handle);
}

void TGdiObject::CheckValid(const char* what) const {
    if (!Handle)
        throw TXGdi(std::string("GDI object could not be created: ") + what);
}

TPen::TPen(const TColor& color, int width, int style)
    : TGdiObject(::CreatePen(style, width, color.GetValue()), AutoDelete) {
    CheckValid("pen");
}

TPen::TPen(const LOGPEN& logPen) : TGdiObject(::CreatePenIndirect(&logPen), AutoDelete) { CheckValid("pen"); }

TBrush::TBrush(const TColor& color) : TGdiObject(::CreateSolidBrush(color.GetValue()), AutoDelete) {
    CheckValid("brush");
}

TBrush::TBrush(const TColor& color, int hatchStyle)
    : TGdiObject(::CreateHatchBrush(hatchStyle, color.GetValue()), AutoDelete) {
    CheckValid("brush");
}

TBrush::TBrush(const TBitmap& pattern) : TGdiObject(::CreatePatternBrush(pattern), AutoDelete) { CheckValid("brush"); }

TBrush::TBrush(const LOGBRUSH& logBrush) : TGdiObject(::CreateBrushIndirect(&logBrush), AutoDelete) {
    CheckValid("brush");
}

TFont::TFont(LPCWSTR facename, int height, int width, int escapement, int orientation, int weight, BYTE pitchAndFamily,
             BYTE italic, BYTE underline, BYTE strikeout, BYTE charSet, BYTE outputPrecision, BYTE clipPrecision,
             BYTE quality)
    : TGdiObject(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeout, charSet,
                               outputPrecision, clipPrecision, quality, pitchAndFamily, facename),
                 AutoDelete) {
    CheckValid("font");
}

TFont::TFont(const LOGFONTW& logFont) : TGdiObject(::CreateFontIndirectW(&logFont), AutoDelete) { CheckValid("font"); }

LOGFONTW TFont::GetObject() const {
    LOGFONTW logFont{};
    GetObject(logFont);
    return logFont;
}

int TFont::GetHeight() const {
    TScreenDC dc;
    dc.SelectObject(*this);
    TEXTMETRICW metrics{};
    dc.GetTextMetrics(metrics);
    return metrics.tmHeight;
}

int TFont::GetMaxWidth() const {
    TScreenDC dc;
    dc.SelectObject(*this);
    TEXTMETRICW metrics{};
    dc.GetTextMetrics(metrics);
    return metrics.tmMaxCharWidth;
}

TSize TFont::GetTextExtent(const tstring& text) const {
    TScreenDC dc;
    dc.SelectObject(*this);
    return dc.GetTextExtent(text);
}

tstring TFont::GetFaceName() const { return GetObject().lfFaceName; }

TDefaultGUIFont::TDefaultGUIFont() : TFont(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)), NoAutoDelete) {}

namespace {
LOGFONTW DefaultGuiLogFont() {
    LOGFONTW logFont{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
    return logFont;
}
} // namespace

TDefaultGUIFont2::TDefaultGUIFont2() : TFont(DefaultGuiLogFont()) {}

TBitmap::TBitmap(int width, int height, BYTE planes, BYTE bitCount, const void* bits)
    : TGdiObject(::CreateBitmap(width, height, planes, bitCount, bits), AutoDelete) {
    CheckValid("bitmap");
}

TBitmap::TBitmap(const TDC& dc, int width, int height, bool)
    : TGdiObject(::CreateCompatibleBitmap(dc, width, height), AutoDelete) {
    CheckValid("bitmap");
}

TBitmap::TBitmap(HINSTANCE instance, TResId resId)
    : TGdiObject(::LoadImageW(instance, resId, IMAGE_BITMAP, 0, 0, 0), AutoDelete) {
    CheckValid("bitmap resource");
}

TBitmap::TBitmap(const BITMAP& bitmap)
    : TGdiObject(::CreateBitmap(bitmap.bmWidth, bitmap.bmHeight, bitmap.bmPlanes, bitmap.bmBitsPixel, bitmap.bmBits),
                 AutoDelete) {
    CheckValid("bitmap");
}

int TBitmap::Width() const {
    BITMAP bitmap{};
    return GetObject(bitmap) ? bitmap.bmWidth : 0;
}
int TBitmap::Height() const {
    BITMAP bitmap{};
    return GetObject(bitmap) ? bitmap.bmHeight : 0;
}
int TBitmap::Planes() const {
    BITMAP bitmap{};
    return GetObject(bitmap) ? bitmap.bmPlanes : 0;
}
int TBitmap::BitsPixel() const {
    BITMAP bitmap{};
    return GetObject(bitmap) ? bitmap.bmBitsPixel : 0;
}

TRegion::TRegion() : TGdiObject(::CreateRectRgn(0, 0, 0, 0), AutoDelete) { CheckValid("region"); }

TRegion::TRegion(const TRect& rect) : TGdiObject(::CreateRectRgnIndirect(&rect), AutoDelete) { CheckValid("region"); }

TRegion::TRegion(const TRect& rect, const TSize& corner)
    : TGdiObject(::CreateRoundRectRgn(rect.left, rect.top, rect.right, rect.bottom, corner.cx, corner.cy), AutoDelete) {
    CheckValid("region");
}

TRegion::TRegion(const POINT* points, int count, int fillMode)
    : TGdiObject(::CreatePolygonRgn(points, count, fillMode), AutoDelete) {
    CheckValid("region");
}

TRegion::TRegion(const TRegion& source) : TGdiObject(::CreateRectRgn(0, 0, 0, 0), AutoDelete) {
    CheckValid("region");
    ::CombineRgn(*this, source, nullptr, RGN_COPY);
}

TRect TRegion::GetRgnBox() const {
    TRect box;
    ::GetRgnBox(*this, &box);
    return box;
}

TRegion& TRegion::operator+=(const TSize& delta) {
    ::OffsetRgn(*this, delta.cx, delta.cy);
    return *this;
}
TRegion& TRegion::operator|=(const TRegion& source) {
    ::CombineRgn(*this, *this, source, RGN_OR);
    return *this;
}
TRegion& TRegion::operator|=(const TRect& source) { return *this |= TRegion(source); }
TRegion& TRegion::operator&=(const TRegion& source) {
    ::CombineRgn(*this, *this, source, RGN_AND);
    return *this;
}
TRegion& TRegion::operator-=(const TRegion& source) {
    ::CombineRgn(*this, *this, source, RGN_DIFF);
    return *this;
}
TRegion& TRegion::operator^=(const TRegion& source) {
    ::CombineRgn(*this, *this, source, RGN_XOR);
    return *this;
}

} // namespace owl
