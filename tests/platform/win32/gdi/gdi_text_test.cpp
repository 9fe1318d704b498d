// Text output and measurement. Expected positions come from the measured extents and metrics, never from
// numbers that depend on the font.
#include <gtest/gtest.h>

#include <algorithm>

#include "gdi_canvas.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);

HFONT MakeFont(int height, int weight = FW_NORMAL, int escapement = 0, bool underline = false,
               const wchar_t* face = L"MS Shell Dlg 2") {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfEscapement = lf.lfOrientation = escapement;
    lf.lfUnderline = underline;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    wcscpy(lf.lfFaceName, face);
    return CreateFontIndirectW(&lf);
}

struct TextCanvas : Canvas {
    HFONT font;
    HGDIOBJ oldFont;
    explicit TextCanvas(HFONT f, int w = 200, int h = 100) : Canvas(w, h), font(f) {
        oldFont = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
    }
    ~TextCanvas() {
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
    SIZE Extent(const wchar_t* s) {
        SIZE sz{};
        GetTextExtentPoint32W(dc, s, (int)wcslen(s), &sz);
        return sz;
    }
    TEXTMETRICW Metrics() {
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        return tm;
    }
};

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

TEST(GdiText, MetricsAreConsistentAndFollowTheRequestedHeight) {
    TextCanvas c(MakeFont(-13));
    TEXTMETRICW tm = c.Metrics();
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 13) << "a negative height is the character height";
    EXPECT_GT(tm.tmAveCharWidth, 0);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    // A positive height is the cell height.
    HFONT cell = MakeFont(20);
    HGDIOBJ old = SelectObject(c.dc, cell);
    EXPECT_NEAR(c.Metrics().tmHeight, 20, 1);
    SelectObject(c.dc, old);
    DeleteObject(cell);
    // Extents add up per character and are the same in any DC.
    SIZE ab = c.Extent(L"AB"), a = c.Extent(L"A"), b = c.Extent(L"B");
    EXPECT_EQ(ab.cx, a.cx + b.cx);
    EXPECT_EQ(ab.cy, tm.tmHeight);
    TextCanvas other(MakeFont(-13));
    EXPECT_EQ(other.Extent(L"Hello, world").cx, c.Extent(L"Hello, world").cx);
    INT widths[2];
    GetCharWidth32W(c.dc, L'A', L'B', widths);
    EXPECT_EQ(widths[0], a.cx);
    EXPECT_EQ(widths[1], b.cx);
    // Bold is wider; the stock GUI font maps to a face too.
    TextCanvas bold(MakeFont(-13, FW_BOLD));
    EXPECT_GT(bold.Extent(L"Hello, world").cx, c.Extent(L"Hello, world").cx);
    LOGFONTW lf{};
    EXPECT_EQ(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf), (int)sizeof lf);
    EXPECT_STRNE(lf.lfFaceName, L"");
}

TEST(GdiText, TextOutInkLiesInTheMeasuredCellForEachAlignment) {
    TextCanvas c(MakeFont(-16));
    const wchar_t* s = L"Hxg";
    SIZE ext = c.Extent(s);
    TEXTMETRICW tm = c.Metrics();
    struct Case {
        UINT align;
        RECT cell; // expected cell for reference point (100, 50)
    } cases[] = {
        {TA_LEFT | TA_TOP, {100, 50, 100 + ext.cx, 50 + tm.tmHeight}},
        {TA_RIGHT | TA_TOP, {100 - ext.cx, 50, 100, 50 + tm.tmHeight}},
        {TA_CENTER | TA_TOP, {100 - ext.cx / 2 - 1, 50, 100 + ext.cx / 2 + 1, 50 + tm.tmHeight}},
        {TA_LEFT | TA_BOTTOM, {100, 50 - tm.tmHeight, 100 + ext.cx, 50}},
        {TA_LEFT | TA_BASELINE, {100, 50 - tm.tmAscent, 100 + ext.cx, 50 + tm.tmDescent}},
    };
    for (const auto& k : cases) {
        c.Clear(kWhite);
        SetTextAlign(c.dc, k.align);
        TextOutW(c.dc, 100, 50, s, 3);
        RECT ink = c.InkBox();
        EXPECT_TRUE(Inside(ink, k.cell)) << "align " << k.align;
        EXPECT_GT(ink.right - ink.left, ext.cx / 2) << "align " << k.align;
        EXPECT_GE(ink.top, k.cell.top + tm.tmInternalLeading / 2 - 1) << "capitals start below the leading";
    }
    EXPECT_EQ(GetTextAlign(c.dc), (UINT)(TA_LEFT | TA_BASELINE));
}

TEST(GdiText, UpdateCpAdvancesByTheExtent) {
    TextCanvas c(MakeFont(-12));
    SetTextAlign(c.dc, TA_UPDATECP);
    MoveToEx(c.dc, 10, 10, nullptr);
    TextOutW(c.dc, 0, 0, L"abc", 3);
    POINT pos;
    GetCurrentPositionEx(c.dc, &pos);
    EXPECT_EQ(pos.x, 10 + c.Extent(L"abc").cx);
    EXPECT_EQ(pos.y, 10);
}

TEST(GdiText, ExtTextOutOpaqueAndClipped) {
    TextCanvas c(MakeFont(-14));
    SetBkColor(c.dc, RGB(255, 255, 0));
    RECT r{20, 20, 60, 40};
    ExtTextOutW(c.dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    EXPECT_EQ(c.PixelsOf(RGB(255, 255, 0)).size(), 40u * 20u) << "no text: a fill with the background colour";
    c.Clear(kWhite);
    RECT clip{30, 20, 40, 60};
    ExtTextOutW(c.dc, 20, 25, ETO_CLIPPED, &clip, L"WWWWWWWW", 8, nullptr);
    RECT ink = c.InkBox();
    EXPECT_TRUE(Inside(ink, clip));
    EXPECT_GT(ink.right - ink.left, 5);
    // In opaque mode TextOut fills its cell with the background colour.
    c.Clear(kWhite);
    SetBkMode(c.dc, OPAQUE);
    TextOutW(c.dc, 5, 5, L"x", 1);
    SIZE ext = c.Extent(L"x");
    EXPECT_EQ(c.InkBox(), (RECT{5, 5, 5 + ext.cx, 5 + ext.cy}));
}

TEST(GdiText, EscapementRotatesTheRunCounterclockwise) {
    TextCanvas c(MakeFont(-14, FW_NORMAL, 900), 100, 200);
    const wchar_t* s = L"Rotated";
    SIZE ext = c.Extent(s);
    TextOutW(c.dc, 40, 150, s, 7);
    RECT ink = c.InkBox();
    EXPECT_LE(ink.bottom, 150 + 1);
    EXPECT_GE(ink.top, 150 - ext.cx - 1);
    EXPECT_GT(ink.bottom - ink.top, ext.cx * 3 / 4) << "the run goes up";
    EXPECT_LT(ink.right - ink.left, ext.cy + 1);
    EXPECT_GE(ink.left, 40) << "TA_TOP puts the cell to the right of an upward run";
}

TEST(GdiText, DrawTextLayout) {
    TextCanvas c(MakeFont(-12), 300, 200);
    TEXTMETRICW tm = c.Metrics();
    // DT_CALCRECT on one line: the width of the text.
    RECT r{10, 10, 10, 10};
    int h = DrawTextW(c.dc, L"One line", -1, &r, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(h, tm.tmHeight);
    EXPECT_EQ(r.right - r.left, c.Extent(L"One line").cx);
    // Word wrap at blanks; a single word wider than the box widens it under DT_CALCRECT.
    int wordW = c.Extent(L"alpha").cx;
    RECT box{0, 0, wordW + 2, 0};
    h = DrawTextW(c.dc, L"alpha beta gamma", -1, &box, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(h, 3 * tm.tmHeight);
    EXPECT_EQ(box.right, std::max({wordW, c.Extent(L"beta").cx, c.Extent(L"gamma").cx})) << "the widest line";
    RECT narrow{0, 0, 5, 0};
    DrawTextW(c.dc, L"Unbreakable", -1, &narrow, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(narrow.right, c.Extent(L"Unbreakable").cx);
    EXPECT_EQ(narrow.bottom, tm.tmHeight);
    // Centred both ways in a box.
    RECT cell{50, 50, 250, 150};
    DrawTextW(c.dc, L"Mid", -1, &cell, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    RECT ink = c.InkBox();
    SIZE mid = c.Extent(L"Mid");
    int left = 50 + (200 - mid.cx) / 2, top = 50 + (100 - tm.tmHeight) / 2;
    EXPECT_TRUE(Inside(ink, RECT{left, top, left + mid.cx, top + tm.tmHeight}));
    RECT para{10, 60, 10 + wordW * 2, 200};
    DrawTextW(c.dc, L"alpha beta gamma &delta", -1, &para, DT_WORDBREAK);
    c.Save(OutputPath("drawtext.png"));
    // Right alignment and the end ellipsis.
    c.Clear(kWhite);
    RECT right{0, 0, 200, 20};
    DrawTextW(c.dc, L"End", -1, &right, DT_SINGLELINE | DT_RIGHT);
    ink = c.InkBox();
    EXPECT_LE(ink.right, 200);
    EXPECT_GE(ink.left, 200 - c.Extent(L"End").cx);
    c.Clear(kWhite);
    RECT tight{0, 0, 60, 20};
    wchar_t text[64] = L"A rather long caption that cannot fit";
    DrawTextExW(c.dc, text, -1, &tight, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING, nullptr);
    std::wstring shown = text;
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), L"...");
    EXPECT_LE(c.Extent(shown.c_str()).cx, 60);
    EXPECT_LE(c.InkBox().right, 60);
    // Prefix: "&&" is one ampersand, "&F" underlines F and takes no room.
    RECT pr{0, 0, 0, 0};
    DrawTextW(c.dc, L"&File && Edit", -1, &pr, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(pr.right, c.Extent(L"File & Edit").cx);
    pr = RECT{0, 0, 0, 0};
    DrawTextW(c.dc, L"&File", -1, &pr, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(pr.right, c.Extent(L"&File").cx);
}

TEST(GdiText, LoggedTextCallsCarryTheirState) {
    TextCanvas c(MakeFont(-12, FW_BOLD));
    Win32Test::EnableGdiCallLog(c.dc, true);
    SetTextColor(c.dc, RGB(1, 2, 3));
    SetTextAlign(c.dc, TA_CENTER | TA_TOP);
    TextOutW(c.dc, 7, 8, L"hi", 2);
    auto log = Win32Test::GetGdiCallLog(c.dc);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].op, "TextOutW");
    EXPECT_EQ(log[0].args, (std::vector<long>{7, 8}));
    EXPECT_EQ(log[0].text, L"hi");
    EXPECT_EQ(log[0].textColor, RGB(1, 2, 3));
    EXPECT_EQ(log[0].textAlign, (UINT)(TA_CENTER | TA_TOP));
    EXPECT_EQ(log[0].font.lfWeight, FW_BOLD);
    EXPECT_EQ(log[0].font.lfHeight, -12);
}

} // namespace

// The interface faces measure as on Windows, so dialogs come out the size their templates mean: 8-point MS Shell
// Dlg (and its aliases) gives dialog base units of 6 by 13, the system font 8 by 16.
TEST(GdiText, InterfaceFacesGiveTheDialogBaseUnitsOfWindows) {
    HDC screen = GetDC(nullptr);
    int height = -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72);
    for (const wchar_t* face : {L"MS Shell Dlg", L"MS Shell Dlg 2", L"Tahoma", L"Segoe UI"}) {
        HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
        HGDIOBJ old = SelectObject(screen, font);
        SIZE alphabet{};
        GetTextExtentPoint32W(screen, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &alphabet);
        TEXTMETRICW tm{};
        GetTextMetricsW(screen, &tm);
        SelectObject(screen, old);
        DeleteObject(font);
        EXPECT_EQ((alphabet.cx / 26 + 1) / 2, 6) << "face " << (char)face[0];
        EXPECT_EQ(tm.tmHeight, 13) << "face " << (char)face[0];
    }
    ReleaseDC(nullptr, screen);
    LONG units = GetDialogBaseUnits();
    EXPECT_EQ(LOWORD(units), 8);
    EXPECT_EQ(HIWORD(units), 16);
}

// Grey-level text: each pixel comes from its own ground and the coverage over it, whatever the ground around it and
// however the text's glyphs meet. Each case is drawn once on plain grounds and once in a harder setting; the pixels
// must agree.
struct GreyTextCase {
    const wchar_t* text;
    int height;
    int weight;
    bool italic;
    int charExtra; // negative: glyphs drawn over each other
};

const GreyTextCase kGreyTextCases[] = {
    {L"r500011c10", -12, FW_NORMAL, false, 0}, // digits whose corners reach over their neighbours
    {L"Column 7 LTy fj", -13, FW_BOLD, false, 0},
    {L"WAVE www", -16, FW_NORMAL, false, -4}, // the glyphs overlap and their coverage adds up
    {L"ffff Tj/W", -15, FW_NORMAL, true, 0},  // slanted glyphs reach under the next ones
    {L"|||||", -14, FW_BOLD, false, -5},
};

void DrawGreyCase(Canvas& c, const GreyTextCase& g, COLORREF colour) {
    LOGFONTW lf{};
    lf.lfHeight = g.height;
    lf.lfWeight = g.weight;
    lf.lfItalic = g.italic;
    wcscpy(lf.lfFaceName, L"Arial");
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(c.dc, font);
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, colour);
    SetTextCharacterExtra(c.dc, g.charExtra);
    TextOutW(c.dc, 3, 4, g.text, (int)wcslen(g.text));
    SelectObject(c.dc, old);
    DeleteObject(font);
}

TEST(GdiText, GreyTextTakesEachPixelsOwnGround) {
    const int w = 160, h = 28;
    const COLORREF light = RGB(250, 245, 230), dark = RGB(30, 60, 140);
    // Where the ground is dark: halves across and down the text, and single columns and pixels.
    const struct {
        const char* name;
        bool (*dark)(int x, int y);
    } grounds[] = {
        {"right half", [](int x, int) { return x >= 40; }},
        {"lower half", [](int, int y) { return y >= 12; }},
        {"every other column", [](int x, int) { return x % 2 == 1; }},
        {"checks", [](int x, int y) { return (x + y) % 2 == 0; }},
    };
    for (COLORREF colour : {RGB(0, 0, 0), RGB(255, 255, 255), RGB(200, 30, 90)})
        for (const GreyTextCase& g : kGreyTextCases) {
            Canvas onLight(w, h, light), onDark(w, h, dark);
            DrawGreyCase(onLight, g, colour);
            DrawGreyCase(onDark, g, colour);
            const auto lightPx = onLight.Pixels(), darkPx = onDark.Pixels();
            ASSERT_NE(lightPx, std::vector<COLORREF>((size_t)w * h, light)) << "no text drawn";
            // Fully covered pixels take the text colour itself, whatever colour the text before was drawn in.
            EXPECT_NE(std::count(lightPx.begin(), lightPx.end(), colour), 0) << std::hex << colour;
            EXPECT_NE(std::count(darkPx.begin(), darkPx.end(), colour), 0) << std::hex << colour;
            for (const auto& ground : grounds) {
                Canvas mixed(w, h, light);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        if (ground.dark(x, y))
                            SetPixel(mixed.dc, x, y, dark);
                DrawGreyCase(mixed, g, colour);
                const auto px = mixed.Pixels();
                int wrong = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const size_t i = (size_t)y * w + x;
                        wrong += px[i] != (ground.dark(x, y) ? darkPx[i] : lightPx[i]);
                    }
                EXPECT_EQ(wrong, 0) << "ground: " << ground.name << ", text colour " << std::hex << colour;
            }
        }
}

TEST(GdiText, GreyTextIsTheSameUnderAClipOfManyRectangles) {
    const int w = 160, h = 28;
    for (COLORREF ground : {RGB(255, 255, 255), RGB(20, 20, 20)})
        for (const GreyTextCase& g : kGreyTextCases) {
            Canvas plain(w, h, ground), clipped(w, h, ground);
            // Two rectangles that let the whole text through but are no single rectangle.
            HRGN region = CreateRectRgn(0, 0, w / 2, h);
            HRGN other = CreateRectRgn(w / 2, 0, w, h - 1);
            CombineRgn(region, region, other, RGN_OR);
            SelectClipRgn(clipped.dc, region);
            DeleteObject(other);
            DeleteObject(region);
            DrawGreyCase(plain, g, RGB(0, 0, 0));
            DrawGreyCase(clipped, g, RGB(0, 0, 0));
            const auto a = plain.Pixels(), b = clipped.Pixels();
            int differ = 0;
            for (size_t i = 0; i < a.size(); ++i)
                differ += a[i] != b[i];
            EXPECT_EQ(differ, 0) << "text of height " << g.height << " with character extra " << g.charExtra;
        }
}
