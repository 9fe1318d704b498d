// Where the standard controls put their captions: check boxes (left-aligned and centred, with the module's style
// 0x300 added), push buttons and a static label, each drawn by its own window procedure (WM_PRINTCLIENT) into a
// bitmap, at the sizes the module's views give them and wide enough for any caption. The ink columns show the text's
// offset from the check box and whether a caption is clipped.
#include "conformance.h"

using namespace Conformance;

namespace {

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd, msg, wp, lp); }

// The columns with ink, from column `fromX` and inside `margin`: pixels at least a quarter darker than the button
// face (the faintest anti-aliasing fringes aside). Rows are left out: the two runs smooth the outlines differently
// in height.
std::string Ink(const Dib& d, int fromX, int margin) {
    COLORREF bg = GetSysColor(COLOR_BTNFACE);
    auto lum = [](COLORREF c) { return GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c); };
    int minX = 1 << 20, maxX = -1;
    for (int y = margin; y < d.height - margin; ++y)
        for (int x = std::max(fromX, margin); x < d.width - margin; ++x)
            if (lum(d.At(x, y)) * 4 < lum(bg) * 3) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
            }
    if (maxX < 0)
        return "none";
    return Printf("x=%d..%d", minX, maxX);
}

} // namespace

int main() {
    HWND parent = CreateWindowExW(0, Class(L"CaptionParent", ParentProc), L"Captions", WS_POPUP | WS_VISIBLE, 0, 0, 400,
                                  200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The Results View's labels and check boxes share this font.
    HFONT font = CreateFontW(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    struct Control {
        const char* name;
        const wchar_t* cls;
        DWORD style;
        const wchar_t* text;
        int w, h;
        int inkFrom; // leaves out the check box
        int margin;  // leaves out the push button's frame
    } controls[] = {
        {"checkbox.left.wide", L"Button", BS_AUTOCHECKBOX, L"Normalize graphs", 200, 23, 14, 0},
        {"checkbox.center.wide", L"Button", BS_AUTOCHECKBOX | BS_CENTER, L"Normalize graphs", 200, 23, 14, 0},
        {"checkbox.center.normalize", L"Button", BS_AUTOCHECKBOX | BS_CENTER, L"Normalize graphs", 105, 23, 14, 0},
        {"checkbox.center.fix_hill", L"Button", BS_AUTOCHECKBOX | BS_CENTER, L"Fix Hill slope at 1.0", 112, 23, 14, 0},
        {"checkbox.center.too_narrow", L"Button", BS_AUTOCHECKBOX | BS_CENTER, L"Normalize graphs", 70, 23, 14, 0},
        {"checkbox.left.too_narrow", L"Button", BS_AUTOCHECKBOX, L"Normalize graphs", 70, 23, 14, 0},
        {"pushbutton.add_response", L"Button", BS_PUSHBUTTON | BS_CENTER, L"Add Response", 112, 23, 3, 3},
        {"pushbutton.too_narrow", L"Button", BS_PUSHBUTTON | BS_CENTER, L"Add Response", 50, 23, 3, 3},
        {"static.runs", L"Static", SS_NOTIFY | SS_CENTERIMAGE, L"Runs:", 30, 23, 0, 0},
    };
    for (const Control& c : controls) {
        HWND w = CreateWindowExW(0, c.cls, c.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | c.style, 0, 0, c.w, c.h, parent,
                                 (HMENU)100, GetModuleHandleW(nullptr), nullptr);
        SendMessageW(w, WM_SETFONT, (WPARAM)font, FALSE);
        Dib d(c.w, c.h, RGB(255, 0, 255));
        SendMessageW(w, WM_PRINTCLIENT, (WPARAM)d.dc, PRF_CLIENT | PRF_ERASEBKGND);
        GdiFlush();
        Report((std::string("caption.") + c.name).c_str(), "%s", Ink(d, c.inkFrom, c.margin).c_str());
        DestroyWindow(w);
    }
    DeleteObject(font);
    DestroyWindow(parent);
    return 0;
}
