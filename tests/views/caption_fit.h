// Whether the captions of a window's check boxes, radio buttons, push buttons and text labels fit the space their
// controls leave for text, measured in each control's own font. The spaces are the standard controls' (the Win32
// conformance checks of control captions show the stand-in and Wine agree on them): a check box or radio button
// writes beside its 13-pixel box, 4 pixels on, keeping its last pixel clear; a push button's caption stays inside
// its focus rectangle, 4 pixels in; a label has its client rectangle (one line when SS_CENTERIMAGE, else wrapped
// at words).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace ViewsTest {

struct CaptionSpace {
    std::wstring text;
    int needed = 0;    // pixels of the caption: its width, or for a wrapped label its height
    int available = 0; // pixels the control leaves for it
    int id = 0;
};

inline std::wstring ClassOf(HWND w) {
    wchar_t name[64] = {};
    ::GetClassNameW(w, name, 64);
    return name;
}

inline std::wstring TextOf(HWND w) {
    std::wstring text(size_t(::GetWindowTextLengthW(w)) + 1, L'\0');
    text.resize(size_t(::GetWindowTextW(w, text.data(), int(text.size()))));
    return text;
}

// The caption of one control against its space; false for a control that shows no caption text (images, group
// boxes, owner-drawn and empty controls, hidden ones).
inline bool MeasureCaption(HWND control, CaptionSpace& out) {
    if (!::IsWindowVisible(control))
        return false;
    const std::wstring cls = ClassOf(control), text = TextOf(control);
    if (text.empty())
        return false;
    const LONG style = ::GetWindowLongW(control, GWL_STYLE);
    RECT client{};
    ::GetClientRect(control, &client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    HDC dc = ::GetDC(control);
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = ::SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(SYSTEM_FONT));
    auto lineWidth = [&](UINT prefix) {
        RECT r{0, 0, 0, 0};
        ::DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | prefix);
        return int(r.right - r.left);
    };
    bool measured = true;
    out = CaptionSpace{text, 0, 0, ::GetDlgCtrlID(control)};
    if (cls == L"Button") {
        const LONG type = style & BS_TYPEMASK;
        const bool box = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
                         type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
        if ((style & BS_BITMAP) || (style & BS_ICON) || type == BS_OWNERDRAW || type == BS_GROUPBOX)
            measured = false;
        else if (box && !(style & BS_PUSHLIKE)) {
            out.needed = lineWidth(0);
            out.available = width - 13 - 4 - 1;
        } else {
            out.needed = lineWidth(0);
            out.available = width - 2 * 4;
        }
    } else if (cls == L"Static") {
        const LONG type = style & SS_TYPEMASK;
        const UINT prefix = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
        if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE)
            measured = false;
        else if ((style & SS_CENTERIMAGE) || type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE) {
            out.needed = lineWidth(prefix);
            out.available = width;
        } else {
            // Wrapped: every word must fit the width, and every line the height.
            RECT r{0, 0, width, 0};
            ::DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | prefix);
            if (r.right - r.left > width) {
                out.needed = int(r.right - r.left);
                out.available = width;
            } else {
                out.needed = int(r.bottom - r.top);
                out.available = height;
            }
        }
    } else {
        measured = false;
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    return measured;
}

// The captions of the window's descendants that show one, each against its space.
inline std::vector<CaptionSpace> Captions(HWND window) {
    std::vector<CaptionSpace> all;
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM param) -> BOOL {
            CaptionSpace c;
            if (MeasureCaption(child, c))
                reinterpret_cast<std::vector<CaptionSpace>*>(param)->push_back(c);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    return all;
}

inline std::vector<CaptionSpace> ThoseThatDoNotFit(const std::vector<CaptionSpace>& captions) {
    std::vector<CaptionSpace> tooBig;
    for (const CaptionSpace& c : captions)
        if (c.needed > c.available)
            tooBig.push_back(c);
    return tooBig;
}

// The list as a person reads it in a failure message.
inline std::string Describe(const std::vector<CaptionSpace>& captions) {
    std::string s;
    for (const CaptionSpace& c : captions) {
        std::string text;
        for (wchar_t ch : c.text)
            text += ch < 128 ? char(ch) : '?';
        s += "\n  control " + std::to_string(c.id) + " \"" + text + "\" needs " + std::to_string(c.needed) + " of " +
             std::to_string(c.available) + " pixels";
    }
    return s;
}

} // namespace ViewsTest
