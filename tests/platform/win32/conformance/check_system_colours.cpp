// The system colours the module and the standard controls paint with, and the brushes that paint them. The Wine
// prefix is set to the classic scheme the stand-in answers.
#include "conformance.h"

using namespace Conformance;

namespace {

// The system colours the module and the standard controls paint with: the classic scheme.
void ColourChecks() {
    struct Colour {
        int index;
        const char* name;
    } colours[] = {{COLOR_WINDOW, "window"},
                   {COLOR_WINDOWTEXT, "windowtext"},
                   {COLOR_WINDOWFRAME, "windowframe"},
                   {COLOR_HIGHLIGHT, "highlight"},
                   {COLOR_HIGHLIGHTTEXT, "highlighttext"},
                   {COLOR_BTNFACE, "btnface"},
                   {COLOR_BTNSHADOW, "btnshadow"},
                   {COLOR_BTNTEXT, "btntext"},
                   {COLOR_BTNHIGHLIGHT, "btnhighlight"},
                   {COLOR_3DDKSHADOW, "3ddkshadow"},
                   {COLOR_3DLIGHT, "3dlight"},
                   {COLOR_GRAYTEXT, "graytext"},
                   {COLOR_INFOTEXT, "infotext"},
                   {COLOR_INFOBK, "infobk"},
                   {COLOR_MENU, "menu"},
                   {COLOR_MENUTEXT, "menutext"},
                   {COLOR_SCROLLBAR, "scrollbar"},
                   {COLOR_APPWORKSPACE, "appworkspace"},
                   {COLOR_ACTIVECAPTION, "activecaption"},
                   {COLOR_CAPTIONTEXT, "captiontext"}};
    for (const Colour& c : colours)
        Report((std::string("syscolor.") + c.name).c_str(), "%s", ColorText(GetSysColor(c.index)).c_str());
    // A system brush paints its colour.
    Dib d(4, 4);
    RECT r{0, 0, 4, 4};
    FillRect(d.dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    Report("syscolor.btnface_brush_paints", "%s", ColorText(d.At(1, 1)).c_str());
    FillRect(d.dc, &r, (HBRUSH)(COLOR_BTNSHADOW + 1));
    Report("syscolor.index_brush_paints", "%s", ColorText(d.At(1, 1)).c_str());
}

} // namespace

int main() {
    ColourChecks();
    return 0;
}
