// Text measurement: how extents, metrics, fitting, DrawText and alignment relate to each other. The checks report
// relations, not pixel sizes, so that they hold for any face (check_ui_text_metrics measures the module's fonts in
// pixels); the dialog base units are the exception.
#include "conformance.h"
#include "../user/dialog_template_builder.h"

using namespace Conformance;

namespace {

int Width(HDC dc, const wchar_t* s) {
    SIZE z{};
    GetTextExtentPoint32W(dc, s, lstrlenW(s), &z);
    return (int)z.cx;
}

HFONT Font(int height, const wchar_t* face = L"Arial") {
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

void MeasurementChecks() {
    Dib d(200, 60);
    HFONT f = Font(-16);
    HGDIOBJ old = SelectObject(d.dc, f);
    TEXTMETRICW tm{};
    GetTextMetricsW(d.dc, &tm);
    Report("text.metrics.height_is_ascent_plus_descent", "%s", YesNo(tm.tmHeight == tm.tmAscent + tm.tmDescent));
    Report("text.metrics.em_of_negative_height", "%d", (int)(tm.tmHeight - tm.tmInternalLeading));
    SIZE z{};
    GetTextExtentPoint32W(d.dc, L"Hello", 5, &z);
    Report("text.extent.height_is_cell", "%s", YesNo(z.cy == tm.tmHeight));
    SIZE e{};
    GetTextExtentPoint32W(d.dc, L"", 0, &e);
    Report("text.extent.empty", "cx=%d cy=%s", (int)e.cx, e.cy == 0 ? "zero" : e.cy == tm.tmHeight ? "cell" : "other");
    int sum = Width(d.dc, L"H") + Width(d.dc, L"e") + Width(d.dc, L"l") * 2 + Width(d.dc, L"o");
    Report("text.extent.sum_of_characters", "%s", YesNo(sum == z.cx));
    int w[1] = {0};
    GetCharWidth32W(d.dc, 'W', 'W', w);
    Report("text.charwidth_is_extent", "%s", YesNo(w[0] == Width(d.dc, L"W")));
    // Fitting: the characters that fit a width, and the running widths.
    int three = Width(d.dc, L"Hel");
    int fit = -1, dx[5] = {0};
    GetTextExtentExPointW(d.dc, L"Hello", 5, three, &fit, dx, &z);
    Report("text.fit.exact_width", "fit=%d dx2_is_prefix=%s last_is_extent=%s", fit, YesNo(dx[2] == three),
           YesNo(dx[4] == (int)z.cx));
    GetTextExtentExPointW(d.dc, L"Hello", 5, three - 1, &fit, nullptr, &z);
    Report("text.fit.one_short", "fit=%d", fit);
    SetTextCharacterExtra(d.dc, 3);
    Report("text.charextra", "%d", Width(d.dc, L"Hello") - sum);
    SetTextCharacterExtra(d.dc, 0);
    // DrawText's calculated rectangles.
    RECT r{0, 0, 0, 0};
    int h = DrawTextW(d.dc, L"Hello", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    Report("text.drawtext.calc_single", "width_is_extent=%s height_is_cell=%s returned_is_height=%s",
           YesNo(r.right == sum), YesNo(r.bottom == tm.tmHeight), YesNo(h == r.bottom));
    RECT p{0, 0, 0, 0};
    DrawTextW(d.dc, L"&Save", -1, &p, DT_CALCRECT | DT_SINGLELINE);
    Report("text.drawtext.prefix_not_measured", "%s", YesNo(p.right == Width(d.dc, L"Save")));
    int wrapWidth = Width(d.dc, L"Hello wor");
    RECT wr{0, 0, wrapWidth, 0};
    DrawTextW(d.dc, L"Hello world again", -1, &wr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    Report("text.drawtext.wordbreak_lines", "%d", (int)(wr.bottom / tm.tmHeight));
    RECT ml{0, 0, 0, 0};
    DrawTextW(d.dc, L"a\nbb\nccc", -1, &ml, DT_CALCRECT | DT_NOPREFIX);
    Report("text.drawtext.multiline", "lines=%d width_is_widest=%s", (int)(ml.bottom / tm.tmHeight),
           YesNo(ml.right == Width(d.dc, L"ccc")));
    // Alignment: where the ink lies against the reference point.
    SetBkMode(d.dc, TRANSPARENT);
    struct Align {
        UINT flags;
        const char* name;
    } aligns[] = {{TA_LEFT | TA_TOP, "left_top"},
                  {TA_RIGHT | TA_BOTTOM, "right_bottom"},
                  {TA_CENTER | TA_BASELINE, "center_baseline"}};
    for (const Align& a : aligns) {
        d.Fill(RGB(255, 255, 255));
        SetTextAlign(d.dc, a.flags);
        TextOutW(d.dc, 100, 30, L"Hq", 2);
        int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x)
                if (d.At(x, y) != RGB(255, 255, 255)) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        Report((std::string("text.align.") + a.name).c_str(),
               "ink_left_of_x=%s ink_right_of_x=%s ink_above_y=%s ink_below_y=%s", YesNo(minX < 100),
               YesNo(maxX >= 100), YesNo(minY < 30), YesNo(maxY >= 30));
    }
    SetTextAlign(d.dc, TA_LEFT | TA_TOP | TA_UPDATECP);
    MoveToEx(d.dc, 10, 5, nullptr);
    TextOutW(d.dc, 0, 0, L"Hello", 5);
    POINT cp;
    GetCurrentPositionEx(d.dc, &cp);
    Report("text.updatecp", "moved_by_extent=%s y_kept=%s", YesNo(cp.x == 10 + sum), YesNo(cp.y == 5));
    SelectObject(d.dc, old);
    DeleteObject(f);
    // A positive height is the cell height, a negative one the em height.
    HFONT cell = Font(20);
    old = SelectObject(d.dc, cell);
    GetTextMetricsW(d.dc, &tm);
    Report("text.metrics.cell_height", "%d", (int)tm.tmHeight);
    SelectObject(d.dc, old);
    DeleteObject(cell);
}

// Windows' 8-point MS Shell Dlg gives 6 by 13, its system font 8 by 16; Wine has none of these fonts, and its prefix
// maps MS Shell Dlg to the stand-in's face.
void DialogUnitChecks() {
    UserTest::DialogBuilder b(L"Units", WS_POPUP | WS_CAPTION, 0, 0, 100, 50);
    HWND d = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), b.Get(), nullptr, nullptr, 0);
    RECT unit{0, 0, 4, 8};
    MapDialogRect(d, &unit);
    Report("text.dialog_units.ms_shell_dlg_8", "%dx%d", (int)unit.right, (int)unit.bottom);
    DestroyWindow(d);
    LONG base = GetDialogBaseUnits();
    Report("text.dialog_units.system", "%dx%d", (int)LOWORD(base), (int)HIWORD(base));
}

} // namespace

int main() {
    MeasurementChecks();
    DialogUnitChecks();
    return 0;
}
