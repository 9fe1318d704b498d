// Fonts: every face maps to a DejaVu file found through fontconfig (Sans, Sans Condensed or Sans Mono); sizes and
// metrics come from the font tables, advances from the hinted outlines at the font's pixel size (as Windows and Wine
// measure a TrueType font), all through FreeType in whole device pixels, so measurement is deterministic and equals
// what is drawn.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H
#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <array>
#include <cmath>
#include <cwctype>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "gdi_objects.h"

namespace Win32Gdi {

// One face at one pixel size, angle and style, shared by the fonts that resolve to it. The mutable
// maps and firstChars are caches filled through const references, so they may be touched only with
// MeasureLock held.
struct FontInstance {
    FT_Face face = nullptr;
    cairo_scaled_font_t* scaled = nullptr;
    int ppem = 0;
    int escapement = 0;
    bool underline = false, strike = false, smoothed = true;
    FontMetrics metrics{};
    FT_Face measureFace = nullptr;                     // the face's twin that only measures; cairo sizes `face`
    mutable std::unordered_map<FT_UInt, int> advances; // hinted advances at ppem, filled as glyphs are asked for
    mutable std::unordered_map<FT_UInt, GlyphCoverage> coverage; // rendered as glyphs are drawn
    // The glyphs and advances of the first characters, looked up once: nearly all text is made of them.
    struct CharGlyph {
        // A separate flag is needed because glyph 0 and advance 0 are both valid answers.
        bool known = false;
        FT_UInt glyph = 0;
        int advance = 0;
    };
    mutable std::array<CharGlyph, 256> firstChars{};
    // Only the scaled font is released here. The two faces belong to the cache in Face and serve
    // other sizes too.
    ~FontInstance() {
        if (scaled)
            cairo_scaled_font_destroy(scaled);
    }
};

namespace {

// Two FreeType faces opened from the same file, plus cairo's wrapper for the first. A null face
// records a failed load; measureFace may be null on its own, and measuring then falls back to the
// design advances.
struct FaceEntry {
    FT_Face face = nullptr;
    FT_Face measureFace = nullptr;
    cairo_font_face_t* cairoFace = nullptr;
};

FT_Library Library() {
    // Created on first use; the language makes the initialisation of a local static run once even
    // with several threads.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return lib;
}

// The DejaVu families a face can map to.
enum class Family { Sans, Condensed, Mono };

std::string FindFile(Family family, bool bold, bool italic) {
    const char* stem = family == Family::Mono ? "Mono" : family == Family::Condensed ? "Condensed" : "";
    // The file name to use when fontconfig cannot load or offers another family; bold italic Mono
    // gives DejaVuSansMono-BoldOblique.ttf.
    std::string fallback = std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans") + stem +
                           (bold || italic ? "-" : "") + (bold ? "Bold" : "") + (italic ? "Oblique" : "") + ".ttf";
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return fallback;
    const char* name = family == Family::Mono        ? "DejaVu Sans Mono"
                       : family == Family::Condensed ? "DejaVu Sans Condensed"
                                                     : "DejaVu Sans";
    std::string pattern = std::string(name) + (bold ? ":bold" : "") + (italic ? ":oblique" : "");
    FcPattern* pat = FcNameParse((const FcChar8*)pattern.c_str());
    // Both substitutions must run before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pat, &result);
    std::string file = fallback;
    if (match) {
        FcChar8* f = nullptr;
        FcChar8* family = nullptr;
        // Fontconfig returns its nearest font even when the wanted one is not installed, so the
        // family name is checked before the file is accepted.
        if (FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch &&
            FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
            std::string((const char*)family).find("DejaVu") != std::string::npos)
            file = (const char*)f;
        // The strings f and family point into match, so it is destroyed only after the path has
        // been copied.
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    FcConfigDestroy(config);
    return file;
}

// Opens each combination of family and style once. The cache is never freed and map nodes do not
// move, so returned pointers stay valid and can serve as part of a cache key.
const FaceEntry* Face(Family family, bool bold, bool italic) {
    static auto* cache = new std::map<std::tuple<Family, bool, bool>, FaceEntry>;
    auto key = std::make_tuple(family, bold, italic);
    auto it = cache->find(key);
    // Failed loads are remembered as well, so a missing file is not searched for again.
    if (it != cache->end())
        return it->second.face ? &it->second : nullptr;
    FaceEntry e;
    std::string file = FindFile(family, bold, italic);
    if (FT_New_Face(Library(), file.c_str(), 0, &e.face) != 0)
        e.face = nullptr;
    if (e.face) {
        e.cairoFace = cairo_ft_font_face_create_for_ft_face(e.face, 0);
        // Cairo keeps the size it last set on its face: hinted measurement sizes a face of its own.
        if (FT_New_Face(Library(), file.c_str(), 0, &e.measureFace) != 0)
            e.measureFace = nullptr;
    }
    auto& slot = (*cache)[key] = e;
    return slot.face ? &slot : nullptr;
}

// Lower-cases the name so the comparisons ignore case. It reads up to the terminator, which
// lfFaceName must have.
std::wstring LowerFaceName(const LOGFONTW& lf) {
    std::wstring name;
    for (const wchar_t* p = lf.lfFaceName; *p; ++p)
        name += (wchar_t)std::towlower(*p);
    return name;
}

// Fixed-pitch faces map to DejaVu Sans Mono. The Windows interface faces and the system font map to DejaVu
// Sans Condensed, whose widths give the dialog base units Windows gives (6 by 13 for 8-point MS Shell Dlg, 8 by
// 16 for the system font, drawn for that at the regular weight), so dialogs come out the size their templates
// mean.
Family FamilyOf(const LOGFONTW& lf) {
    std::wstring name = LowerFaceName(lf);
    // The low two bits hold the pitch and the high four the family. This test comes before the
    // interface names, so Tahoma requested with FIXED_PITCH becomes Mono. Parts of names are
    // enough here: "courier new" matches "courier".
    if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN ||
        name.find(L"courier") != std::wstring::npos || name.find(L"mono") != std::wstring::npos ||
        name.find(L"fixedsys") != std::wstring::npos || name.find(L"consol") != std::wstring::npos)
        return Family::Mono;
    // These names must match in full, so "segoe ui light" falls through to Sans.
    for (const wchar_t* ui : {L"ms shell dlg", L"ms shell dlg 2", L"tahoma", L"segoe ui", L"ms sans serif", L"system"})
        if (name == ui)
            return Family::Condensed;
    return Family::Sans;
}

} // namespace

namespace {
std::shared_ptr<FontInstance> FindFontInstance(const LOGFONTW& lf, double sy);
}

std::shared_ptr<FontInstance> FontFor(const DcObject& dc) {
    // A font's description never changes, so its instance at one scale is found once.
    const FontObject& font = *dc.s.font;
    const double sy = ScaleY(dc);
    // The font object remembers one instance for one vertical scale. Use at another scale replaces
    // it, which costs only a lookup in the shared cache.
    if (!font.instance || font.instanceScale != sy) {
        font.instance = FindFontInstance(font.lf, sy);
        font.instanceScale = sy;
    }
    return font.instance;
}

namespace {

std::shared_ptr<FontInstance> FindFontInstance(const LOGFONTW& lf, double sy) {
    // Weights from 600 up count as bold, except for the system font, whose widths must stay those
    // of the regular face.
    bool bold = lf.lfWeight >= FW_SEMIBOLD && LowerFaceName(lf) != L"system", italic = lf.lfItalic != 0;
    // Tries the mapped family, then Sans in the same style, then plain Sans. Callers get null only
    // when none of these loads.
    const FaceEntry* fe = Face(FamilyOf(lf), bold, italic);
    if (!fe)
        fe = Face(Family::Sans, bold, italic);
    if (!fe)
        fe = Face(Family::Sans, false, false);
    if (!fe)
        return nullptr;
    FT_Face face = fe->face;
    TT_OS2* os2 = (TT_OS2*)FT_Get_Sfnt_Table(face, FT_SFNT_OS2);
    double upem = face->units_per_EM;
    double winAsc = os2 ? os2->usWinAscent : face->ascender;
    // FreeType's descender is negative below the baseline, while usWinDescent is positive, hence
    // the sign change.
    double winDesc = os2 ? os2->usWinDescent : -face->descender;
    double ppemD;
    // A negative height is the em size; a positive one is the cell height and must be converted.
    // With 1000 units per em and a cell of 1250, height -20 gives 20 pixels per em and height 20
    // gives 16. Zero means a 16-pixel cell, whatever the scale.
    if (lf.lfHeight < 0)
        ppemD = -lf.lfHeight * sy;
    else if (lf.lfHeight > 0)
        ppemD = lf.lfHeight * sy * upem / (winAsc + winDesc);
    else
        ppemD = 16 * upem / (winAsc + winDesc);
    // Very small heights round to zero, which is no usable pixel size, so 1 is the minimum.
    int ppem = std::max(1, (int)std::lround(ppemD));

    using Key = std::tuple<const void*, int, int, bool, bool, bool>;
    static auto* cache = new std::map<Key, std::shared_ptr<FontInstance>>;
    // The system font is a raster font on Windows: never smoothed.
    bool aliased = lf.lfQuality == NONANTIALIASED_QUALITY || LowerFaceName(lf) == L"system";
    // The face pointer already stands for family, weight and slant. Different descriptions that
    // resolve to the same values share one instance.
    Key key{face, ppem, (int)lf.lfEscapement, lf.lfUnderline != 0, lf.lfStrikeOut != 0, aliased};
    auto it = cache->find(key);
    if (it != cache->end())
        return it->second;

    auto fi = std::make_shared<FontInstance>();
    fi->face = face;
    fi->measureFace = fe->measureFace;
    fi->ppem = ppem;
    fi->escapement = lf.lfEscapement;
    fi->underline = lf.lfUnderline != 0;
    fi->strike = lf.lfStrikeOut != 0;
    fi->smoothed = !aliased;
    double scale = ppem / upem;
    FontMetrics& m = fi->metrics;
    m.emSize = ppem;
    // Ascent and descent are rounded separately and then added, so the height always equals their
    // sum. At 16 pixels per em, 940 and 240 thousandths of an em give 15 and 4, a height of 19 and
    // an internal leading of 3.
    m.ascent = (int)std::lround(winAsc * scale);
    m.descent = (int)std::lround(winDesc * scale);
    m.height = m.ascent + m.descent;
    m.internalLeading = std::max(0, m.height - ppem);
    TT_HoriHeader* hhea = (TT_HoriHeader*)FT_Get_Sfnt_Table(face, FT_SFNT_HHEA);
    // The Windows cell may be taller than the hhea one, and that surplus is taken off the line
    // gap. A gap of 100 with cells of 1200 and 1100 leaves 0; a negative result is clamped below.
    double lineGap = hhea ? hhea->Line_Gap - ((winAsc + winDesc) - (hhea->Ascender - hhea->Descender)) : 0;
    m.externalLeading = std::max(0, (int)std::lround(lineGap * scale));
    m.aveCharWidth = (int)std::lround((os2 ? os2->xAvgCharWidth : upem / 2) * scale);
    m.maxCharWidth = (int)std::lround((face->bbox.xMax - face->bbox.xMin) * scale);

    cairo_matrix_t fm, ctm;
    cairo_matrix_init_scale(&fm, ppem, ppem);
    // Escapement is in tenths of a degree, so 900 becomes a quarter turn. The sign is reversed
    // because cairo's y axis points down.
    if (lf.lfEscapement)
        cairo_matrix_rotate(&fm, -lf.lfEscapement * M_PI / 1800.0);
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* opts = cairo_font_options_create();
    // With hinting off in cairo, this scaled font does not supply whole-pixel advances; those come
    // from Advance.
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(opts, aliased ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
    fi->scaled = cairo_scaled_font_create(fe->cairoFace, &fm, &ctm, opts);
    cairo_font_options_destroy(opts);
    (*cache)[key] = fi;
    return fi;
}

} // namespace

FontMetrics MetricsOf(const FontInstance& f) { return f.metrics; }

namespace {

// A glyph's advance in whole pixels: the hinted outline's at the font's pixel size, else the design advance scaled.
std::mutex& MeasureLock() {
    // One lock serves all instances because different sizes share a measureFace: setting its size
    // and loading a glyph must not be interleaved with another thread's.
    static std::mutex lock;
    return lock;
}

// With the measuring lock held.
int Advance(const FontInstance& f, FT_UInt gi) {
    auto it = f.advances.find(gi);
    if (it != f.advances.end())
        return it->second;
    int a;
    // The size is set on each miss, since another instance may have left the shared face at a
    // different one.
    if (f.measureFace && FT_Set_Pixel_Sizes(f.measureFace, 0, (FT_UInt)f.ppem) == 0 &&
        FT_Load_Glyph(f.measureFace, gi, FT_LOAD_DEFAULT) == 0) {
        // The advance is in 64ths of a pixel, and adding 32 rounds to the nearest: 500 gives 8 and
        // 470 gives 7.
        a = (int)((f.measureFace->glyph->advance.x + 32) >> 6);
    } else {
        // Design units, scaled by hand below: 600 units of 1000 at 16 pixels per em make 9.6,
        // rounded to 10. The value stays 0 if FreeType cannot supply one.
        FT_Fixed adv = 0;
        FT_Get_Advance(f.face, gi, FT_LOAD_NO_SCALE, &adv);
        a = (int)std::lround(adv * (double)f.ppem / f.face->units_per_EM);
    }
    f.advances.emplace(gi, a);
    return a;
}

} // namespace

// Renders a glyph on first request and keeps the result. Map nodes stay put when the table grows,
// so the returned pointer is valid as long as the instance lives.
const GlyphCoverage* CoverageOf(const FontInstance& f, unsigned long glyph) {
    std::lock_guard<std::mutex> guard(MeasureLock());
    auto it = f.coverage.find((FT_UInt)glyph);
    if (it == f.coverage.end()) {
        GlyphCoverage g;
        if (f.measureFace && FT_Set_Pixel_Sizes(f.measureFace, 0, (FT_UInt)f.ppem) == 0 &&
            FT_Load_Glyph(f.measureFace, (FT_UInt)glyph, FT_LOAD_DEFAULT) == 0 &&
            FT_Render_Glyph(f.measureFace->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_GlyphSlot slot = f.measureFace->glyph;
            const FT_Bitmap& b = slot->bitmap;
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = (int)b.width;
            g.rows = (int)b.rows;
            g.coverage.resize((size_t)g.width * g.rows);
            // Copied row by row because the bitmap's pitch can differ from its width; the copy has
            // no padding.
            for (int y = 0; y < g.rows; ++y)
                for (int x = 0; x < g.width; ++x)
                    g.coverage[(size_t)y * g.width + x] = b.buffer[(ptrdiff_t)y * b.pitch + x];
            g.steps.resize(g.coverage.size());
            for (size_t i = 0; i < g.coverage.size(); ++i)
                g.steps[i] = (unsigned char)CoverageStep(g.coverage[i]);
            g.spans.resize((size_t)g.rows);
            // Finds the half-open range left after trimming zeros from both ends: 0 0 9 5 0 gives
            // 2 to 4. In a blank row both ends meet at the width.
            auto extent = [&](const unsigned char* row, int& first, int& end) {
                first = 0, end = g.width;
                while (first < end && !row[first])
                    ++first;
                while (end > first && !row[end - 1])
                    --end;
            };
            for (int y = 0; y < g.rows; ++y) {
                GlyphCoverage::RowSpans& r = g.spans[(size_t)y];
                extent(g.coverage.data() + (size_t)y * g.width, r.inkFirst, r.inkEnd);
                extent(g.steps.data() + (size_t)y * g.width, r.stepFirst, r.stepEnd);
            }
            // Starts with the bounds reversed so the first row with ink sets both. Blank rows are
            // skipped, as their range would distort the minimum and maximum.
            g.inkLeft = g.width, g.inkRight = 0;
            for (const GlyphCoverage::RowSpans& r : g.spans)
                if (r.inkFirst < r.inkEnd)
                    g.inkLeft = std::min(g.inkLeft, r.inkFirst), g.inkRight = std::max(g.inkRight, r.inkEnd);
        }
        // Stored even when rendering failed or the glyph has no pixels, so the attempt is not
        // repeated; such entries are returned as null.
        it = f.coverage.emplace((FT_UInt)glyph, std::move(g)).first;
    }
    return it->second.coverage.empty() ? nullptr : &it->second;
}

// Maps each wchar_t to one glyph, without kerning or ligatures, so glyphs and advances line up
// with the text by index.
ShapedText Shape(const FontInstance& f, const std::wstring& text, int charExtra) {
    ShapedText st;
    st.glyphs.reserve(text.size());
    st.advances.reserve(text.size());
    // Taken once for the whole string, because Advance and the firstChars table both rely on it.
    std::lock_guard<std::mutex> guard(MeasureLock());
    for (wchar_t ch : text) {
        FT_UInt gi;
        int a;
        const auto code = (unsigned long)ch;
        if (code < f.firstChars.size()) {
            FontInstance::CharGlyph& c = f.firstChars[code];
            if (!c.known) {
                c.known = true;
                c.glyph = FT_Get_Char_Index(f.face, (FT_ULong)code);
                c.advance = Advance(f, c.glyph);
            }
            gi = c.glyph;
            a = c.advance;
        } else {
            gi = FT_Get_Char_Index(f.face, (FT_ULong)code);
            a = Advance(f, gi);
        }
        // The extra spacing is added after the cached value is read, so the caches hold for any
        // spacing. Advances of 7 and 8 with an extra of 1 become 8 and 9, a width of 17.
        a += charExtra;
        st.glyphs.push_back(gi);
        st.advances.push_back(a);
        st.width += a;
    }
    return st;
}

// The pointer is borrowed: the instance destroys the scaled font, so it must outlive the use.
cairo_scaled_font_t* ScaledFontOf(const FontInstance& f) { return f.scaled; }
bool IsUnderline(const FontInstance& f) { return f.underline; }
bool IsStrikeOut(const FontInstance& f) { return f.strike; }
bool IsSmoothed(const FontInstance& f) { return f.smoothed; }
int EscapementOf(const FontInstance& f) { return f.escapement; }

} // namespace Win32Gdi
