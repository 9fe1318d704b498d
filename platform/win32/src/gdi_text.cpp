// Text output and measurement: TextOutW, ExtTextOutW, extents, metrics and DrawTextW's layout.
#include <algorithm>
#include <cmath>
#include <cwchar>

#include "gdi_objects.h"

namespace Win32Gdi {
namespace {

// Logical width of a device width, for measurement answers.
int LogicalWidth(const DcObject& dc, int deviceWidth) { return LogicalFromDeviceX(dc, deviceWidth); }

SIZE Measure(const DcObject& dc, const FontInstance& f, const std::wstring& s) {
    ShapedText st = Shape(f, s, (int)std::lround(dc.s.charExtra * ScaleX(dc)));
    return SIZE{LogicalWidth(dc, st.width), LogicalFromDeviceY(dc, MetricsOf(f).height)};
}

// Draws a run at a logical reference point with the DC's alignment; returns the logical advance.
int OutputText(DcObject& dc, int x, int y, UINT options, const RECT* rect, const std::wstring& text, const INT* dx,
               bool updateCp) {
    auto font = FontFor(dc);
    if (!font)
        return 0;
    ShapedText st = Shape(*font, text, (int)std::lround(dc.s.charExtra * ScaleX(dc)));
    if (dx) {
        st.width = 0;
        for (size_t i = 0; i < st.advances.size(); ++i) {
            st.advances[i] = (int)std::lround(dx[i] * ScaleX(dc));
            st.width += st.advances[i];
        }
    }
    FontMetrics m = MetricsOf(*font);
    UINT align = dc.s.textAlign;
    POINT ref = updateCp ? dc.s.pos : POINT{x, y};
    double rx, ry;
    ToDeviceF(dc, ref.x, ref.y, rx, ry);
    rx = std::lround(rx);
    ry = std::lround(ry);
    double angle = EscapementOf(*font) * M_PI / 1800.0;
    double ux = std::cos(angle), uy = -std::sin(angle), vx = -uy, vy = ux;
    double along = 0, down = 0;
    switch (align & TA_CENTER) {
    case TA_RIGHT:
        along = -st.width;
        break;
    case TA_CENTER:
        along = -std::floor(st.width / 2.0);
        break;
    default:
        break;
    }
    switch (align & TA_BASELINE) {
    case TA_BASELINE:
        break;
    case TA_BOTTOM:
        down = -m.descent;
        break;
    default:
        down = m.ascent;
        break;
    }
    double bx = rx + ux * along + vx * down, by = ry + uy * along + vy * down;
    RECT devRect{};
    if (rect)
        devRect = ToDeviceRect(dc, *rect);
    bool opaque = rect && (options & ETO_OPAQUE);
    bool clipped = rect && (options & ETO_CLIPPED);
    if (!text.empty() || opaque)
        Painter::Text(dc, *font, text.empty() ? ShapedText{} : st, bx, by, EscapementOf(*font),
                      opaque ? &devRect : nullptr, clipped ? &devRect : nullptr);
    int advance = LogicalWidth(dc, st.width);
    if (updateCp) {
        if ((align & TA_CENTER) == TA_LEFT)
            dc.s.pos.x += advance;
        else if ((align & TA_CENTER) == TA_RIGHT)
            dc.s.pos.x -= advance;
    }
    return advance;
}

struct Line {
    std::wstring text;
    int prefixIndex = -1; // character to underline
};

std::wstring StripPrefix(const std::wstring& s, int& underline) {
    std::wstring out;
    underline = -1;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == L'&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != L'&')
                underline = (int)out.size();
        }
        out += s[i];
    }
    return out;
}

std::wstring ExpandTabs(const std::wstring& s, const DcObject& dc, const FontInstance& f, int tabWidth) {
    if (s.find(L'\t') == std::wstring::npos)
        return s;
    // Tabs become spaces up to the next stop; a stop is `tabWidth` average characters.
    std::wstring out;
    int spaceW = std::max(1, Measure(dc, f, L" ").cx);
    int stop = std::max(1, tabWidth * LogicalFromDeviceX(dc, MetricsOf(f).aveCharWidth));
    for (wchar_t c : s) {
        if (c != L'\t') {
            out += c;
            continue;
        }
        int w = Measure(dc, f, out).cx;
        int next = (w / stop + 1) * stop;
        do {
            out += L' ';
        } while (Measure(dc, f, out).cx + spaceW / 2 < next);
    }
    return out;
}

} // namespace
} // namespace Win32Gdi

using namespace Win32Gdi;

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c, const INT* lpDx) {
    DC_OR(FALSE);
    std::wstring text = lpString ? std::wstring(lpString, c) : std::wstring();
    std::vector<long> args{x, y, (long)options};
    if (lprect) {
        args.push_back(lprect->left);
        args.push_back(lprect->top);
        args.push_back(lprect->right);
        args.push_back(lprect->bottom);
    }
    Log(*dc, "ExtTextOutW", args, text);
    OutputText(*dc, x, y, options, lprect, text, lpDx, (dc->s.textAlign & TA_UPDATECP) != 0);
    return TRUE;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) {
    DC_OR(FALSE);
    if (!lpString || c < 0)
        return FALSE;
    std::wstring text(lpString, c);
    Log(*dc, "TextOutW", {x, y}, text);
    OutputText(*dc, x, y, 0, nullptr, text, nullptr, (dc->s.textAlign & TA_UPDATECP) != 0);
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl) {
    DC_OR(FALSE);
    if (!psizl || c < 0 || (c > 0 && !lpString))
        return FALSE;
    auto font = FontFor(*dc);
    if (!font)
        return FALSE;
    // No text measures nothing, not even a line's height (as Wine answers).
    *psizl = c == 0 ? SIZE{0, 0} : Measure(*dc, *font, std::wstring(lpString, c));
    return TRUE;
}

BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR lpszString, int cchString, int nMaxExtent, LPINT lpnFit, LPINT lpnDx,
                           LPSIZE lpSize) {
    DC_OR(FALSE);
    if (!lpSize || cchString < 0)
        return FALSE;
    auto font = FontFor(*dc);
    if (!font)
        return FALSE;
    std::wstring s(lpszString ? lpszString : L"", cchString);
    ShapedText st = Shape(*font, s, (int)std::lround(dc->s.charExtra * ScaleX(*dc)));
    int sum = 0, fit = 0;
    for (size_t i = 0; i < st.advances.size(); ++i) {
        sum += st.advances[i];
        int logical = LogicalFromDeviceX(*dc, sum);
        if (lpnDx)
            lpnDx[i] = logical;
        if (logical <= nMaxExtent)
            fit = (int)i + 1;
    }
    if (lpnFit)
        *lpnFit = fit;
    *lpSize = SIZE{LogicalFromDeviceX(*dc, st.width), LogicalFromDeviceY(*dc, MetricsOf(*font).height)};
    return TRUE;
}

BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm) {
    DC_OR(FALSE);
    auto font = FontFor(*dc);
    if (!lptm || !font)
        return FALSE;
    FontMetrics m = MetricsOf(*font);
    const LOGFONTW& lf = dc->s.font->lf;
    TEXTMETRICW tm{};
    tm.tmHeight = LogicalFromDeviceY(*dc, m.height);
    tm.tmAscent = LogicalFromDeviceY(*dc, m.ascent);
    tm.tmDescent = LogicalFromDeviceY(*dc, m.descent);
    tm.tmInternalLeading = LogicalFromDeviceY(*dc, m.internalLeading);
    tm.tmExternalLeading = LogicalFromDeviceY(*dc, m.externalLeading);
    tm.tmAveCharWidth = LogicalFromDeviceX(*dc, m.aveCharWidth);
    tm.tmMaxCharWidth = LogicalFromDeviceX(*dc, m.maxCharWidth);
    tm.tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm.tmDigitizedAspectX = dc->dpiX;
    tm.tmDigitizedAspectY = dc->dpiY;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic;
    tm.tmUnderlined = lf.lfUnderline;
    tm.tmStruckOut = lf.lfStrikeOut;
    // As on Windows, the "fixed pitch" bit is set for variable-pitch fonts.
    bool fixed = (lf.lfPitchAndFamily & 3) == FIXED_PITCH;
    tm.tmPitchAndFamily = (BYTE)((lf.lfPitchAndFamily & 0xF0) | TMPF_VECTOR | TMPF_TRUETYPE | (fixed ? 0 : 1));
    tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
    *lptm = tm;
    return TRUE;
}

BOOL GetCharWidth32W(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer) {
    DC_OR(FALSE);
    auto font = FontFor(*dc);
    if (!font || !lpBuffer || iLast < iFirst)
        return FALSE;
    for (UINT ch = iFirst; ch <= iLast; ++ch)
        lpBuffer[ch - iFirst] = LogicalFromDeviceX(*dc, Shape(*font, std::wstring(1, (wchar_t)ch), 0).width);
    return TRUE;
}

BOOL GetCharWidthW(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer) {
    return GetCharWidth32W(hdc, iFirst, iLast, lpBuffer);
}

int GetTextFaceW(HDC hdc, int c, LPWSTR lpName) {
    DC_OR(0);
    const wchar_t* face = dc->s.font->lf.lfFaceName;
    int n = (int)wcslen(face);
    if (!lpName)
        return n + 1;
    if (c <= 0)
        return 0;
    int k = std::min(n, c - 1);
    wmemcpy(lpName, face, k);
    lpName[k] = 0;
    return k + 1;
}

int DrawTextExW(HDC hdc, LPWSTR lpchText, int cchText, LPRECT lprc, UINT format, LPDRAWTEXTPARAMS lpdtp) {
    DC_OR(0);
    if (!lprc || !lpchText)
        return 0;
    auto font = FontFor(*dc);
    if (!font)
        return 0;
    std::wstring all = cchText < 0 ? std::wstring(lpchText) : std::wstring(lpchText, cchText);
    Log(*dc, "DrawTextW", {lprc->left, lprc->top, lprc->right, lprc->bottom, (long)format}, all);
    FontMetrics m = MetricsOf(*font);
    int lineHeight = LogicalFromDeviceY(*dc, m.height + ((format & DT_EXTERNALLEADING) ? m.externalLeading : 0));
    int tabChars = (lpdtp && (format & DT_TABSTOP)) ? lpdtp->iTabLength : 8;
    int width = lprc->right - lprc->left;
    bool single = (format & DT_SINGLELINE) != 0;

    // Paragraphs, prefixes and tabs.
    std::vector<std::wstring> paragraphs;
    if (single) {
        std::wstring s;
        for (wchar_t ch : all)
            if (ch != L'\r' && ch != L'\n')
                s += ch;
        paragraphs.push_back(s);
    } else {
        std::wstring cur;
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i] == L'\r' || all[i] == L'\n') {
                paragraphs.push_back(cur);
                cur.clear();
                if (all[i] == L'\r' && i + 1 < all.size() && all[i + 1] == L'\n')
                    ++i;
            } else {
                cur += all[i];
            }
        }
        paragraphs.push_back(cur);
    }
    std::vector<Line> lines;
    auto width_of = [&](const std::wstring& s) { return Measure(*dc, *font, s).cx; };
    for (auto& p : paragraphs) {
        Line base;
        std::wstring text = p;
        if (!(format & DT_NOPREFIX))
            text = StripPrefix(text, base.prefixIndex);
        if (format & DT_EXPANDTABS)
            text = ExpandTabs(text, *dc, *font, tabChars);
        if (!(format & DT_WORDBREAK) || single || width_of(text) <= width) {
            base.text = text;
            lines.push_back(base);
            continue;
        }
        // Break after blanks; a word wider than the box stays whole on its own line.
        size_t pos = 0;
        bool first = true;
        while (pos < text.size()) {
            size_t end = pos, lastFit = std::wstring::npos;
            while (end < text.size()) {
                size_t wordEnd = end;
                while (wordEnd < text.size() && text[wordEnd] == L' ')
                    ++wordEnd;
                while (wordEnd < text.size() && text[wordEnd] != L' ')
                    ++wordEnd;
                std::wstring candidate = text.substr(pos, wordEnd - pos);
                while (!candidate.empty() && candidate.back() == L' ')
                    candidate.pop_back();
                if (width_of(candidate) <= width || lastFit == std::wstring::npos) {
                    lastFit = wordEnd;
                    end = wordEnd;
                    if (width_of(candidate) > width)
                        break;
                } else {
                    break;
                }
            }
            Line l;
            l.text = text.substr(pos, lastFit - pos);
            while (!l.text.empty() && l.text.back() == L' ')
                l.text.pop_back();
            if (first && base.prefixIndex >= 0 && base.prefixIndex < (int)l.text.size())
                l.prefixIndex = base.prefixIndex;
            first = false;
            lines.push_back(l);
            pos = lastFit;
            while (pos < text.size() && text[pos] == L' ')
                ++pos;
        }
    }
    if ((format & DT_END_ELLIPSIS) && single && !lines.empty() && width_of(lines[0].text) > width) {
        std::wstring t = lines[0].text;
        while (!t.empty() && width_of(t + L"...") > width)
            t.pop_back();
        lines[0].text = t + L"...";
        if (format & DT_MODIFYSTRING)
            wcsncpy(lpchText, lines[0].text.c_str(), all.size());
    }
    int maxWidth = 0;
    for (auto& l : lines)
        maxWidth = std::max(maxWidth, width_of(l.text));
    int total = lineHeight * (int)lines.size();
    if (format & DT_CALCRECT) {
        // The box takes the widest line: wider for a word that does not fit, narrower for short text.
        lprc->right = lprc->left + maxWidth;
        lprc->bottom = lprc->top + total;
        return total;
    }
    int y = lprc->top;
    if (single && (format & DT_VCENTER))
        y = lprc->top + (lprc->bottom - lprc->top - lineHeight) / 2;
    else if (single && (format & DT_BOTTOM))
        y = lprc->bottom - lineHeight;
    UINT oldAlign = dc->s.textAlign;
    dc->s.textAlign = TA_LEFT | TA_TOP;
    bool clip = !(format & DT_NOCLIP);
    int firstY = y;
    for (auto& l : lines) {
        int w = width_of(l.text);
        int x = lprc->left;
        if (format & DT_CENTER)
            x = lprc->left + (width - w) / 2;
        else if (format & DT_RIGHT)
            x = lprc->right - w;
        OutputText(*dc, x, y, clip ? ETO_CLIPPED : 0, clip ? lprc : nullptr, l.text, nullptr, false);
        if (l.prefixIndex >= 0 && !(format & DT_HIDEPREFIX)) {
            // The mnemonic is underlined with the text colour.
            int ux = x + width_of(l.text.substr(0, l.prefixIndex));
            int uw = width_of(l.text.substr(l.prefixIndex, 1));
            int uy = y + LogicalFromDeviceY(*dc, m.ascent) + 1;
            BrushObject bar;
            bar.color = dc->s.textColor;
            RECT r = ToDeviceRect(*dc, RECT{ux, uy, ux + uw, uy + 1});
            Painter::FillRegion(*dc, RegionData::FromRect(r.left, r.top, r.right, r.bottom), &bar, R2_COPYPEN);
        }
        y += lineHeight;
    }
    dc->s.textAlign = oldAlign;
    if (single && (format & (DT_VCENTER | DT_BOTTOM)))
        return firstY - lprc->top + total;
    return total;
}

int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format) {
    if (!lpchText)
        return 0;
    std::wstring copy = cchText < 0 ? std::wstring(lpchText) : std::wstring(lpchText, cchText);
    return DrawTextExW(hdc, copy.data(), (int)copy.size(), lprc, format & ~DT_MODIFYSTRING, nullptr);
}
