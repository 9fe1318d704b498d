// TColor: a COLORREF, or a system colour resolved when its value is read.
#pragma once

#include <owl/defs.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TColor {
public:
    constexpr TColor() : Value(0) {}
    constexpr TColor(COLORREF value) : Value(value) {}
    constexpr TColor(int r, int g, int b) : Value(RGB(r, g, b)) {}

    // A system colour reads GetSysColor at the time of use.
    static constexpr TColor FromSysIndex(int index) { return TColor(SysFlag | static_cast<COLORREF>(index)); }
    bool IsSysColor() const { return (Value & SysFlag) != 0; }
    COLORREF GetValue() const;
    operator COLORREF() const { return GetValue(); }
    BYTE Red() const { return GetRValue(GetValue()); }
    BYTE Green() const { return GetGValue(GetValue()); }
    BYTE Blue() const { return GetBValue(GetValue()); }
    bool operator==(const TColor& other) const { return GetValue() == other.GetValue(); }
    bool operator==(COLORREF other) const { return GetValue() == other; }
    bool operator!=(const TColor& other) const { return !(*this == other); }
    bool operator!=(COLORREF other) const { return GetValue() != other; }

    static const TColor Black, LtGray, Gray, LtRed, LtGreen, LtYellow, LtBlue, LtMagenta, LtCyan, White;
    static const TColor None, Transparent;
    static const TColor SysScrollbar, SysDesktop, SysActiveCaption, SysInactiveCaption, SysMenu, SysWindow,
        SysWindowFrame, SysMenuText, SysWindowText, SysCaptionText, SysActiveBorder, SysInactiveBorder, SysAppWorkspace,
        SysHighlight, SysHighlightText, SysBtnFace, SysBtnShadow, SysGrayText, SysBtnText, SysInactiveCaptionText,
        SysBtnHighlight, Sys3dDkShadow, Sys3dLight, SysInfoText, SysInfoBk, Sys3dFace, Sys3dShadow, Sys3dHilight;

private:
    static constexpr COLORREF SysFlag = 0x80000000u;
    COLORREF Value;
};

} // namespace owl
PLATFORM_VISIBLE_END
