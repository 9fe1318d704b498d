// How an axis strip draws itself: tick marks along the plot's edge, a number at each tick, and the caption
// (title and units) along the strip, rotated on a vertical strip.
#include "drag_scale_control.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cwchar>

namespace Velmora {

std::wstring DragScaleControl::Caption() const {
    if (title_.empty())
        return units_;
    if (flag_ && !units_.empty())
        return title_ + L" (" + units_ + L")";
    return title_;
}

// A tick number in the display scaling: as many decimals as the step needs, or mantissa and a three-digit
// exponent for very large or very small numbers.
std::wstring DragScaleControl::LabelText(double value, double step) const {
    const double shown = (value + scaling_.offset) * scaling_.scale;
    const double shownStep = std::fabs(step * scaling_.scale);
    char buffer[64];
    std::to_chars_result done{};
    int decimals = 0;
    if (shownStep > 0.0 && shownStep < 1.0)
        decimals = int(std::ceil(-std::log10(shownStep) - 1e-9));
    if (shown == 0.0 || (std::fabs(shown) < 1e7 && decimals <= 6)) {
        done = std::to_chars(buffer, buffer + sizeof buffer, shown, std::chars_format::fixed, decimals);
    } else {
        int exponent = int(std::floor(std::log10(std::fabs(shown))));
        double mantissa = shown / std::pow(10.0, exponent);
        done = std::to_chars(buffer, buffer + sizeof buffer, mantissa, std::chars_format::fixed, 2);
        char* p = done.ptr;
        *p++ = 'e';
        *p++ = exponent < 0 ? '-' : '+';
        int e = std::abs(exponent);
        *p++ = char('0' + e / 100 % 10);
        *p++ = char('0' + e / 10 % 10);
        *p++ = char('0' + e % 10);
        done.ptr = p;
    }
    std::wstring text(buffer, done.ptr);
    // A value that rounds to zero is shown without a sign.
    if (!text.empty() && text[0] == L'-' && text.find_first_not_of(L"-0.") == std::wstring::npos)
        text.erase(0, 1);
    return text;
}

HRESULT DragScaleControl::Draw(HDC dc, HDC attributeDc, VARIANT_BOOL screen) {
    Log(std::string("Draw ") + (screen ? "screen" : "print"));
    if (!dc)
        return E_POINTER;
    HDC metrics = (!screen && attributeDc) ? attributeDc : dc;
    int dpi = ::GetDeviceCaps(metrics, LOGPIXELSY);
    if (dpi <= 0)
        dpi = 96;
    const TickLayout layout = ComputeTicks();
    const int tick = ::MulDiv(5, dpi, 96);
    const int gap = ::MulDiv(2, dpi, 96);

    LOGFONTW lf{};
    lf.lfHeight = -::MulDiv(8, dpi, 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::wcsncpy(lf.lfFaceName, L"MS Shell Dlg 2", LF_FACESIZE - 1);
    HFONT font = ::CreateFontIndirectW(&lf);
    lf.lfEscapement = lf.lfOrientation = 900;
    HFONT rotated = ::CreateFontIndirectW(&lf);

    HGDIOBJ oldFont = ::SelectObject(dc, font);
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = ::SetTextColor(dc, RGB(0, 0, 0));
    const UINT oldAlign = ::GetTextAlign(dc);
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);

    const std::wstring caption = Caption();
    if (Horizontal()) {
        ::SetTextAlign(dc, TA_CENTER | TA_TOP);
        for (size_t i = 0; i < layout.ticks.size(); ++i) {
            const int x = rect_.left + layout.ticks[i].offset;
            ::MoveToEx(dc, x, rect_.top, nullptr);
            ::LineTo(dc, x, rect_.top + tick);
            const std::wstring label = LabelText(layout.values[i], layout.step);
            // A number at the far end is kept inside the strip.
            SIZE size{};
            ::GetTextExtentPoint32W(dc, label.c_str(), int(label.size()), &size);
            const int centre = std::min<int>(x, rect_.right - (size.cx + 1) / 2);
            ::TextOutW(dc, centre, rect_.top + tick + gap, label.c_str(), int(label.size()));
        }
        if (!caption.empty())
            ::TextOutW(dc, (rect_.left + rect_.right) / 2, rect_.top + tick + 3 * gap + tm.tmHeight, caption.c_str(),
                       int(caption.size()));
    } else {
        ::SetTextAlign(dc, TA_RIGHT | TA_TOP);
        for (size_t i = 0; i < layout.ticks.size(); ++i) {
            const int y = rect_.top + layout.ticks[i].offset;
            ::MoveToEx(dc, rect_.right - tick, y, nullptr);
            ::LineTo(dc, rect_.right, y);
            const std::wstring label = LabelText(layout.values[i], layout.step);
            // The number at the top is kept inside the strip.
            const int top = std::max<int>(y - tm.tmHeight / 2, rect_.top);
            ::TextOutW(dc, rect_.right - tick - gap, top, label.c_str(), int(label.size()));
        }
        if (!caption.empty()) {
            ::SelectObject(dc, rotated);
            ::SetTextAlign(dc, TA_CENTER | TA_TOP);
            ::TextOutW(dc, rect_.left + gap, (rect_.top + rect_.bottom) / 2, caption.c_str(), int(caption.size()));
        }
    }

    ::SetTextAlign(dc, oldAlign);
    ::SetTextColor(dc, oldColour);
    ::SetBkMode(dc, oldMode);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldFont);
    ::DeleteObject(font);
    ::DeleteObject(rotated);
    return S_OK;
}

} // namespace Velmora
