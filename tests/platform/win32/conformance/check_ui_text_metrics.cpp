// Text measurement in the fonts the module's windows create, for the captions they show: metrics, every printable
// character's advance, extents and DrawText's rectangles. Unlike check_text, these report pixel sizes: the Wine
// prefix maps the interface faces to the stand-in's DejaVu faces, so both runs measure the same outlines and a
// caption that fits in one fits in the other.
#include "conformance.h"
#include "../user/dialog_template_builder.h"

using namespace Conformance;

namespace {

struct UiFont {
    const char* name;
    const wchar_t* face;
    int height;
    int weight;
    int escapement = 0;
};

// The dialog templates' font, the views' fonts (check boxes and buttons, grid cells, legend, bold grid titles, the
// axis labels and the vertical axis's title).
const UiFont kFonts[] = {
    {"ms_shell_dlg_8", L"MS Shell Dlg", -11, FW_NORMAL},
    {"ms_shell_dlg_10", L"MS Shell Dlg", -13, FW_NORMAL},
    {"ms_shell_dlg2_10", L"MS Shell Dlg 2", -13, FW_NORMAL},
    {"ms_shell_dlg2_10_bold", L"MS Shell Dlg 2", -13, FW_BOLD},
    {"ms_shell_dlg2_9", L"MS Shell Dlg 2", -12, FW_NORMAL},
    {"tahoma_cell_13", L"Tahoma", 13, FW_NORMAL},
    {"tahoma_8", L"Tahoma", -11, FW_NORMAL},
    {"ms_shell_dlg2_10_vertical", L"MS Shell Dlg 2", -13, FW_NORMAL, 900},
};

// Captions and texts the views and dialogs lay out.
const wchar_t* const kTexts[] = {
    L"Normalize graphs",
    L"Fix Hill slope at 1.0",
    L"Set bottom to zero",
    L"Show legend",
    L"Runs:",
    L"Settings...",
    L"Mark Dose",
    L"Add Response",
    L"Delete",
    L"Recalculate",
    L"Best-fit values",
    L"95% Confidence Intervals",
    L"Copy Fitted Parameters",
    L"Significant &figures:",
    L"1.234e-007",
    L"Cancel",
};

std::string Narrow(const wchar_t* s) {
    std::string n;
    for (; *s; ++s)
        n += (char)(*s < 128 ? *s : '?');
    return n;
}

std::string Key(const char* area, const std::string& what) {
    std::string k = std::string("uitext.") + area + "." + what;
    for (char& c : k)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_'))
            c = '_';
    return k;
}

void Measure(HDC dc, const char* name, bool wrap = false) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    Report(Key(name, "metrics").c_str(), "height=%d ascent=%d descent=%d internal=%d external=%d average=%d",
           (int)tm.tmHeight, (int)tm.tmAscent, (int)tm.tmDescent, (int)tm.tmInternalLeading, (int)tm.tmExternalLeading,
           (int)tm.tmAveCharWidth);
    // Every printable ASCII advance: one line names the characters that differ.
    int widths[95] = {0};
    GetCharWidth32W(dc, 32, 126, widths);
    std::string w;
    for (int i = 0; i < 95; ++i)
        w += Printf("%s%d", i ? " " : "", widths[i]);
    Report(Key(name, "advances").c_str(), "%s", w.c_str());
    for (const wchar_t* text : kTexts) {
        SIZE z{};
        GetTextExtentPoint32W(dc, text, lstrlenW(text), &z);
        RECT r{0, 0, 0, 0};
        DrawTextW(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE);
        Report(Key(name, "extent." + Narrow(text)).c_str(), "%dx%d drawtext=%dx%d", (int)z.cx, (int)z.cy, (int)r.right,
               (int)r.bottom);
    }
    if (!wrap)
        return;
    // Word wrapping a caption into a narrow rectangle: the lines, and the width of the widest.
    RECT r{0, 0, 80, 0};
    int h = DrawTextW(dc, L"0 dose comments found in current selection and channel.", -1, &r,
                      DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    Report(Key(name, "wordbreak_80").c_str(), "%dx%d returned=%d", (int)r.right, (int)r.bottom, h);
}

void FontChecks() {
    HDC screen = GetDC(nullptr);
    Report("uitext.screen.logpixels", "%dx%d", GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    Dib d(16, 16);
    for (const UiFont& f : kFonts) {
        HFONT font = CreateFontW(f.height, 0, f.escapement, f.escapement, f.weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0,
                                 0, f.face);
        HGDIOBJ old = SelectObject(d.dc, font);
        Measure(d.dc, f.name);
        SelectObject(d.dc, old);
        DeleteObject(font);
    }
    // The stock interface font, which the balloon help and the gadget windows start from.
    LOGFONTW lf{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    Report("uitext.default_gui_font.logfont", "height=%d weight=%d", (int)lf.lfHeight, (int)lf.lfWeight);
    HGDIOBJ old = SelectObject(d.dc, GetStockObject(DEFAULT_GUI_FONT));
    Measure(d.dc, "default_gui_font");
    SelectObject(d.dc, old);
    // The font a dialog template's "MS Shell Dlg" 8 gives the dialog's controls.
    UserTest::DialogBuilder b(L"Units", WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 100, 50);
    HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), b.Get(), nullptr, nullptr, 0);
    HFONT dialogFont = (HFONT)SendMessageW(dialog, WM_GETFONT, 0, 0);
    old = SelectObject(d.dc, dialogFont);
    Measure(d.dc, "dialog_template_font", true);
    SelectObject(d.dc, old);
    DestroyWindow(dialog);
}

} // namespace

int main() {
    FontChecks();
    return 0;
}
