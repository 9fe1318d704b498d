// How grey-level text is laid onto a bitmap: the colours a caption's pixels take between the text colour and the
// background, for dark text on light grounds and light text on dark ones, in the Results View's label font. Each
// line lists the distinct colours of the text's pixels (the background left out), so the steps of coverage and the
// share of the way each step goes show without depending on single pixels.
#include "conformance.h"

#include <set>

using namespace Conformance;

int main() {
    struct Case {
        const char* name;
        COLORREF text, ground;
    } cases[] = {
        {"black_on_white", RGB(0, 0, 0), RGB(255, 255, 255)},
        {"white_on_black", RGB(255, 255, 255), RGB(0, 0, 0)},
        {"black_on_button_face", RGB(0, 0, 0), GetSysColor(COLOR_BTNFACE)},
        {"white_on_highlight", RGB(255, 255, 255), GetSysColor(COLOR_HIGHLIGHT)},
        {"blue_on_grey", RGB(0, 0, 255), RGB(212, 208, 200)},
    };
    HFONT font = CreateFontW(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    for (const Case& c : cases) {
        Dib d(120, 20, c.ground);
        HGDIOBJ old = SelectObject(d.dc, font);
        SetBkMode(d.dc, TRANSPARENT);
        SetTextColor(d.dc, c.text);
        TextOutW(d.dc, 2, 3, L"Normalize graphs", 16);
        GdiFlush();
        std::set<COLORREF> colours;
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x)
                if (d.At(x, y) != c.ground)
                    colours.insert(d.At(x, y));
        std::string list;
        for (COLORREF k : colours)
            list += (list.empty() ? "" : " ") + ColorText(k);
        Report((std::string("textpixels.") + c.name).c_str(), "%s", list.empty() ? "(none)" : list.c_str());
        SelectObject(d.dc, old);
    }
    DeleteObject(font);
    return 0;
}
