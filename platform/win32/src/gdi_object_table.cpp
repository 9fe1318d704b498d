// The handle table, stock objects and the object calls (create, delete, describe).
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <unordered_map>

#include "gdi_objects.h"
#include "gdi_settings.h"

namespace Win32Gdi {

GdiSettings& Settings() {
    static GdiSettings settings;
    return settings;
}

namespace {

// Maps each handle, which is the object's address, to an owning reference. The map is not deleted,
// so objects can still be looked up during static destruction.
std::unordered_map<const void*, std::shared_ptr<GdiObject>>& Table() {
    static auto* table = new std::unordered_map<const void*, std::shared_ptr<GdiObject>>;
    return *table;
}

// Runs while the Stock constructor is building the static in Stocks(), so it writes to the table
// directly. Going through FindObject would enter that unfinished initialisation again.
template <class T> std::shared_ptr<T> MakeStock(std::shared_ptr<T> o) {
    o->stock = true;
    Table()[o.get()] = o;
    return o;
}

std::shared_ptr<PenObject> MakePen(DWORD style, int width, COLORREF color) {
    auto p = std::make_shared<PenObject>();
    p->style = style;
    p->width = width;
    p->color = color;
    return p;
}

std::shared_ptr<BrushObject> MakeBrush(UINT style, COLORREF color) {
    auto b = std::make_shared<BrushObject>();
    b->style = style;
    b->color = color;
    return b;
}

std::shared_ptr<FontObject> MakeFont(const wchar_t* face, int height, int weight) {
    auto f = std::make_shared<FontObject>();
    f->lf.lfHeight = height;
    f->lf.lfWeight = weight;
    f->lf.lfCharSet = DEFAULT_CHARSET;
    // At most 31 characters are copied into a zeroed LOGFONTW, so the last one stays as the
    // terminator.
    wcsncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
    return f;
}

// The array order is part of the lookup: StockPen and StockBrush turn the GDI constants straight
// into indexes, so entries cannot be reordered.
struct Stock {
    std::shared_ptr<PenObject> pens[3];      // white, black, null
    std::shared_ptr<BrushObject> brushes[6]; // white .. null
    std::shared_ptr<BrushObject> dcBrush;
    std::shared_ptr<PenObject> dcPen;
    std::shared_ptr<FontObject> system, gui, fixed;
    std::shared_ptr<BitmapObject> bitmap;
    Stock() {
        pens[0] = MakeStock(MakePen(PS_SOLID, 0, RGB(255, 255, 255)));
        pens[1] = MakeStock(MakePen(PS_SOLID, 0, RGB(0, 0, 0)));
        pens[2] = MakeStock(MakePen(PS_NULL, 0, 0));
        // White to black, in the order of WHITE_BRUSH to BLACK_BRUSH.
        const COLORREF greys[5] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64),
                                   RGB(0, 0, 0)};
        for (int i = 0; i < 5; ++i)
            brushes[i] = MakeStock(MakeBrush(BS_SOLID, greys[i]));
        brushes[5] = MakeStock(MakeBrush(BS_NULL, 0));
        dcBrush = MakeStock(MakeBrush(BS_SOLID, RGB(255, 255, 255)));
        dcPen = MakeStock(MakePen(PS_SOLID, 0, RGB(0, 0, 0)));
        // The system font is a bold sans face of cell height 16; the GUI font is the dialog face at 8 points.
        system = MakeStock(MakeFont(L"System", 16, FW_BOLD));
        // A negative height asks for the character height rather than the cell height: 8 points at
        // 96 dpi are 8 * 96 / 72 = 10.67, rounded to 11.
        gui = MakeStock(MakeFont(L"MS Shell Dlg", -11, FW_NORMAL));
        fixed = MakeStock(MakeFont(L"Courier", 13, FW_NORMAL));
        // The table and `fixed` share one object, so a change made after registration shows
        // through the handle too.
        fixed->lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        auto bmp = std::make_shared<BitmapObject>();
        // One monochrome pixel, held in a 32-bit surface like other bitmaps here; `bitsPixel` is
        // what marks it as monochrome.
        bmp->width = bmp->height = 1;
        bmp->bitsPixel = 1;
        bmp->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        bitmap = MakeStock(bmp);
    }
};

Stock& Stocks() {
    static Stock* stock = new Stock;
    return *stock;
}

} // namespace

HGDIOBJ HandleOf(const GdiObject* o) { return (HGDIOBJ)o; }

// The table takes over ownership. The handle is read first because `obj` is empty after the
// assignment. An address can be reused after an object is freed, so an old handle value may later
// name a new object.
HGDIOBJ AddObject(std::shared_ptr<GdiObject> obj) {
    HGDIOBJ h = HandleOf(obj.get());
    Table()[obj.get()] = std::move(obj);
    return h;
}

std::shared_ptr<GdiObject> FindObject(HANDLE h) {
    if (!h)
        return nullptr;
    // Builds the stock objects on first use, so they are in the table before it is searched.
    Stocks();
    auto it = Table().find(h);
    // The caller gets a share of its own, so the object outlives a RemoveObject made while the
    // caller still works with it.
    return it == Table().end() ? nullptr : it->second;
}

std::shared_ptr<DcObject> FindDc(HDC hdc) {
    auto o = FindObject(hdc);
    // These three types are the ones DcObject stands behind; the check is what makes the static
    // cast below valid.
    if (!o || (o->type != OBJ_DC && o->type != OBJ_MEMDC && o->type != OBJ_ENHMETADC))
        return nullptr;
    return std::static_pointer_cast<DcObject>(std::move(o));
}

// Drops only the table's reference. The handle stops resolving at once, while the object lives on
// as long as a DC or a caller still shares it. Stock objects and unknown handles are refused.
bool RemoveObject(HANDLE h) {
    auto it = Table().find(h);
    if (it == Table().end() || it->second->stock)
        return false;
    Table().erase(it);
    return true;
}

// Walks the whole table, so the cost grows with the number of live objects. It compares the
// current selection of each DC; states set aside in `saved` are not examined.
bool SelectedInADc(const GdiObject* o, const DcObject* except) {
    for (auto& [k, v] : Table()) {
        if (v.get() == except || (v->type != OBJ_DC && v->type != OBJ_MEMDC && v->type != OBJ_ENHMETADC))
            continue;
        const DcState& st = static_cast<const DcObject*>(v.get())->s;
        if (st.pen.get() == o || st.brush.get() == o || st.font.get() == o || st.bitmap.get() == o)
            return true;
    }
    return false;
}

// Second half of a DeleteObject that found its object selected. Call it after the DC has taken its
// new selection or left the table, since otherwise SelectedInADc still finds the old one and the
// object stays.
void LetGo(const GdiObject* o) {
    if (o && o->deletePending && !SelectedInADc(o))
        RemoveObject((HANDLE)o);
}

// The state's own references keep all four objects alive during these calls, even when one loses
// its table entry.
void LetGo(const DcState& s) {
    LetGo(s.pen.get());
    LetGo(s.brush.get());
    LetGo(s.font.get());
    LetGo(s.bitmap.get());
}

int LiveObjectCount() {
    Stocks();
    int n = 0;
    // Stock objects are skipped, so building them above does not change the result. DCs and
    // metafiles count like any other object.
    for (auto& [k, v] : Table())
        if (!v->stock)
            ++n;
    return n;
}

std::shared_ptr<PenObject> StockPen(int which) {
    auto& s = Stocks();
    if (which == DC_PEN)
        return s.dcPen;
    // WHITE_PEN is 6, so BLACK_PEN (7) becomes index 1. The index is not checked: pass only the
    // three plain stock pens or DC_PEN, which lies outside the run and is handled above.
    return s.pens[which - WHITE_PEN];
}
std::shared_ptr<BrushObject> StockBrush(int which) {
    auto& s = Stocks();
    if (which == DC_BRUSH)
        return s.dcBrush;
    // WHITE_BRUSH is 0, so the constant is the index, up to NULL_BRUSH at 5. Other values must not
    // get here; GetStockObject filters them.
    return s.brushes[which];
}
std::shared_ptr<FontObject> StockFont(int which) {
    auto& s = Stocks();
    switch (which) {
    case DEFAULT_GUI_FONT:
        return s.gui;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
        return s.fixed;
    // Takes in SYSTEM_FONT, ANSI_VAR_FONT and DEVICE_DEFAULT_FONT, and would do the same for an
    // unknown number.
    default:
        return s.system;
    }
}
std::shared_ptr<BitmapObject> DefaultBitmap() { return Stocks().bitmap; }

BitmapObject::~BitmapObject() {
    if (surface)
        cairo_surface_destroy(surface);
}

// Brings in what the caller wrote to the DIB memory before GDI reads or draws on the surface.
// Other bitmaps have no separate memory, so nothing happens for them.
void BitmapObject::PullFromCaller() {
    if (!bottomUp || !surface)
        return;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // The row order is reversed: with height 3, surface row 0 comes from memory row 2. The surface
    // uses cairo's stride, the caller's memory exactly 4 bytes a pixel.
    for (int y = 0; y < height; ++y)
        std::memcpy(data + (size_t)y * stride, dibMemory.data() + (size_t)(height - 1 - y) * width * 4, width * 4);
    // Cairo must be told about pixels written behind its back, or it may go on using cached
    // contents.
    cairo_surface_mark_dirty(surface);
}

void BitmapObject::SnapToMonochrome() {
    if (bitsPixel != 1 || !surface)
        return;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        auto* row = (uint32_t*)(data + (size_t)y * stride);
        for (int x = 0; x < width; ++x) {
            uint32_t v = row[x];
            int sum = (int)((v >> 16) & 0xFF) + (int)((v >> 8) & 0xFF) + (int)(v & 0xFF);
            // The channel sum runs from 0 to 765, and its midpoint is 382.5: grey 128 sums to 384
            // and turns white, grey 127 sums to 381 and turns black.
            row[x] = sum > 382 ? 0x00FFFFFFu : 0;
        }
    }
    cairo_surface_mark_dirty(surface);
}

void BitmapObject::PushToCaller() {
    if (!bottomUp || !surface)
        return;
    // Pending drawing must reach the pixels before they are read. The surface itself is not
    // changed, so it needs no dirty mark afterwards.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        std::memcpy(dibMemory.data() + (size_t)(height - 1 - y) * width * 4, data + (size_t)y * stride, width * 4);
}

std::shared_ptr<BitmapObject> NewBitmapSurface(int w, int h) {
    auto b = std::make_shared<BitmapObject>();
    b->width = w;
    b->height = h;
    b->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    // Cairo reports failure through an error surface rather than a null pointer, so the status has
    // to be checked. On failure the surface is released by the bitmap's destructor.
    if (cairo_surface_status(b->surface) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return b;
}

bool IsGdiObject(HGDIOBJ h) { return FindObject(h) != nullptr; }

} // namespace Win32Gdi

using namespace Win32Gdi;

HGDIOBJ GetStockObject(int i) {
    // Also guards the unchecked indexing in StockBrush and StockPen: only listed constants reach
    // them, and other numbers return null.
    switch (i) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH:
    case DC_BRUSH:
        return HandleOf(StockBrush(i).get());
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN:
    case DC_PEN:
        return HandleOf(StockPen(i).get());
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT:
        return HandleOf(StockFont(i).get());
    default:
        return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ ho) {
    auto o = FindObject(ho);
    if (!o)
        return FALSE;
    if (o->stock)
        return TRUE; // deleting a stock object is harmless on Windows too
    // Device contexts and metafiles are refused here because they have delete calls of their own.
    if (o->type == OBJ_DC || o->type == OBJ_MEMDC || o->type == OBJ_ENHMETADC || o->type == OBJ_ENHMETAFILE ||
        o->type == OBJ_METAFILE)
        return FALSE;
    // Selected into a DC: the handle stays valid until the DC lets go of it (as Wine does; the reference says
    // DeleteObject fails then).
    if (SelectedInADc(o.get())) {
        // LetGo completes the deletion when the last DC drops the object.
        o->deletePending = true;
        return TRUE;
    }
    return RemoveObject(ho) ? TRUE : FALSE;
}

DWORD GetObjectType(HGDIOBJ h) {
    auto o = FindObject(h);
    if (!o)
        return 0;
    // Both kinds of pen are stored as OBJ_PEN, so lookups need one type only; the difference shows
    // just in this answer.
    if (o->type == OBJ_PEN && static_cast<PenObject*>(o.get())->extended)
        return OBJ_EXTPEN;
    return o->type;
}

// A null buffer asks for the size needed. With a buffer, a font is cut to what fits, while plain
// pens, brushes and bitmaps return 0 if their structure does not fit.
int GetObjectW(HANDLE h, int c, LPVOID pv) {
    auto o = FindObject(h);
    if (!o)
        return 0;
    switch (o->type) {
    case OBJ_PEN: {
        auto* p = static_cast<PenObject*>(o.get());
        if (p->extended) {
            // EXTLOGPEN already contains one style entry, so 3 entries need two DWORDs more than
            // the structure. With none, the result is raised to the full structure size.
            int need = (int)(sizeof(EXTLOGPEN) - sizeof(DWORD) + sizeof(DWORD) * p->userStyle.size());
            if (need < (int)sizeof(EXTLOGPEN))
                need = sizeof(EXTLOGPEN);
            if (!pv)
                return need;
            if (c < (int)offsetof(EXTLOGPEN, elpStyleEntry))
                return 0;
            EXTLOGPEN e{};
            e.elpPenStyle = p->style;
            e.elpWidth = p->width;
            e.elpBrushStyle = BS_SOLID;
            e.elpColor = p->color;
            e.elpNumEntries = (DWORD)p->userStyle.size();
            std::memcpy(pv, &e, std::min<int>(c, sizeof(e)));
            return std::min(c, need);
        }
        if (!pv)
            return sizeof(LOGPEN);
        if (c < (int)sizeof(LOGPEN))
            return 0;
        LOGPEN lp{p->style, {p->width, 0}, p->color};
        std::memcpy(pv, &lp, sizeof(lp));
        return sizeof(LOGPEN);
    }
    case OBJ_BRUSH: {
        auto* b = static_cast<BrushObject*>(o.get());
        if (!pv)
            return sizeof(LOGBRUSH);
        if (c < (int)sizeof(LOGBRUSH))
            return 0;
        LOGBRUSH lb{b->style, b->color, (ULONG_PTR)b->hatch};
        std::memcpy(pv, &lb, sizeof(lb));
        return sizeof(LOGBRUSH);
    }
    case OBJ_FONT: {
        auto* f = static_cast<FontObject*>(o.get());
        if (!pv)
            return sizeof(LOGFONTW);
        int n = std::min<int>(c, sizeof(LOGFONTW));
        std::memcpy(pv, &f->lf, n);
        return n;
    }
    case OBJ_BITMAP: {
        auto* b = static_cast<BitmapObject*>(o.get());
        BITMAP bm{};
        bm.bmWidth = b->width;
        bm.bmHeight = b->height;
        bm.bmPlanes = (WORD)b->planes;
        bm.bmBitsPixel = (WORD)b->bitsPixel;
        // Rows of an ordinary bitmap are padded to 16 bits, those of a DIB below to 32: 10
        // monochrome pixels take 2 bytes here and 4 there.
        bm.bmWidthBytes = ((b->width * b->bitsPixel + 15) / 16) * 2;
        if (b->dib) {
            bm.bmWidthBytes = ((b->width * b->bitsPixel + 31) / 32) * 4;
            // Points into memory the bitmap owns, so it is valid only while the bitmap lives. A
            // bottom-up DIB exposes its separate copy, a top-down one the surface itself.
            bm.bmBits = b->bottomUp ? (void*)b->dibMemory.data() : (void*)cairo_image_surface_get_data(b->surface);
            // A DIB section fills the larger structure only when the buffer has room for it;
            // otherwise, and for a size query, it answers as a plain BITMAP.
            if (pv && c >= (int)sizeof(DIBSECTION)) {
                DIBSECTION ds{};
                ds.dsBm = bm;
                ds.dsBmih = b->header;
                std::memcpy(pv, &ds, sizeof(ds));
                return sizeof(DIBSECTION);
            }
        }
        if (!pv)
            return sizeof(BITMAP);
        if (c < (int)sizeof(BITMAP))
            return 0;
        std::memcpy(pv, &bm, sizeof(bm));
        return sizeof(BITMAP);
    }
    default:
        return 0;
    }
}

HPEN CreatePen(int iStyle, int cWidth, COLORREF color) {
    // PS_INSIDEFRAME is the last style accepted, so user-defined dash patterns need ExtCreatePen.
    if (iStyle < 0 || (iStyle & PS_STYLE_MASK) > PS_INSIDEFRAME)
        return nullptr;
    auto p = std::make_shared<PenObject>();
    p->style = (DWORD)iStyle;
    p->width = cWidth < 0 ? 0 : cWidth;
    p->color = color;
    return (HPEN)AddObject(p);
}

HPEN CreatePenIndirect(const LOGPEN* plpen) {
    if (!plpen)
        return nullptr;
    return CreatePen((int)plpen->lopnStyle, plpen->lopnWidth.x, plpen->lopnColor);
}

HPEN ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD cStyle, const DWORD* pstyle) {
    if (!plbrush)
        return nullptr;
    bool cosmetic = (iPenStyle & PS_TYPE_MASK) == PS_COSMETIC;
    if (cosmetic && cWidth != 1)
        return nullptr; // a cosmetic pen is one pixel wide
    if ((iPenStyle & PS_STYLE_MASK) == PS_USERSTYLE && (cStyle == 0 || cStyle > 16 || !pstyle))
        return nullptr;
    auto p = std::make_shared<PenObject>();
    p->extended = true;
    p->style = iPenStyle;
    // A cosmetic pen is stored with width 0, like the stock pens, so its width does not scale with
    // the mapping.
    p->width = cosmetic ? 0 : (int)cWidth;
    p->color = plbrush->lbStyle == BS_NULL ? 0 : plbrush->lbColor;
    // A null brush makes the pen invisible: only the style bits are replaced, and the type, cap
    // and join bits stay.
    if (plbrush->lbStyle == BS_NULL)
        p->style = (p->style & ~PS_STYLE_MASK) | PS_NULL;
    // Tests the requested style, not `p->style`, which may just have become PS_NULL. The entries
    // are copied, so the caller's array can go away.
    if ((iPenStyle & PS_STYLE_MASK) == PS_USERSTYLE)
        p->userStyle.assign(pstyle, pstyle + cStyle);
    return (HPEN)AddObject(p);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto b = std::make_shared<BrushObject>();
    // The top byte of a COLORREF is no colour channel, so it is dropped.
    b->color = color & 0x00FFFFFF;
    return (HBRUSH)AddObject(b);
}

HBRUSH CreateHatchBrush(int iHatch, COLORREF color) {
    if (iHatch < HS_HORIZONTAL || iHatch > HS_DIAGCROSS)
        return nullptr;
    auto b = std::make_shared<BrushObject>();
    b->style = BS_HATCHED;
    b->hatch = iHatch;
    b->color = color & 0x00FFFFFF;
    return (HBRUSH)AddObject(b);
}

HBRUSH CreatePatternBrush(HBITMAP hbm) {
    auto bmp = Find<BitmapObject>(hbm, OBJ_BITMAP);
    if (!bmp)
        return nullptr;
    auto b = std::make_shared<BrushObject>();
    b->style = BS_PATTERN;
    // Windows copies the bitmap, so the brush outlives it.
    auto copy = NewBitmapSurface(bmp->width, bmp->height);
    if (!copy)
        return nullptr;
    // Without this, what the caller last wrote to a bottom-up DIB would be missing from the
    // pattern.
    bmp->PullFromCaller();
    cairo_t* cr = cairo_create(copy->surface);
    cairo_set_source_surface(cr, bmp->surface, 0, 0);
    // Replaces the pixels of the copy instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    // The copy gets no table entry: it has no handle, is not counted as a live object, and is
    // freed with the brush.
    b->pattern = copy;
    return (HBRUSH)AddObject(b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush) {
    if (!plbrush)
        return nullptr;
    // `lbHatch` changes meaning with the style: a hatch number for BS_HATCHED, a bitmap handle for
    // BS_PATTERN. Styles not listed return null.
    switch (plbrush->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(plbrush->lbColor);
    case BS_NULL: {
        auto b = std::make_shared<BrushObject>();
        b->style = BS_NULL;
        return (HBRUSH)AddObject(b);
    }
    case BS_HATCHED:
        return CreateHatchBrush((int)plbrush->lbHatch, plbrush->lbColor);
    case BS_PATTERN:
        return CreatePatternBrush((HBITMAP)plbrush->lbHatch);
    default:
        return nullptr;
    }
}

HFONT CreateFontIndirectW(const LOGFONTW* lplf) {
    if (!lplf)
        return nullptr;
    auto f = std::make_shared<FontObject>();
    f->lf = *lplf;
    // The caller's name may fill all 32 characters, so a terminator is forced; a longer name loses
    // its last character.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return (HFONT)AddObject(f);
}

HFONT CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName) {
    // Zeroing first leaves the face name empty when none is passed and terminated when a long one
    // is cut at 31 characters.
    LOGFONTW lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    lf.lfItalic = (BYTE)bItalic;
    lf.lfUnderline = (BYTE)bUnderline;
    lf.lfStrikeOut = (BYTE)bStrikeOut;
    lf.lfCharSet = (BYTE)iCharSet;
    lf.lfOutPrecision = (BYTE)iOutPrecision;
    lf.lfClipPrecision = (BYTE)iClipPrecision;
    lf.lfQuality = (BYTE)iQuality;
    lf.lfPitchAndFamily = (BYTE)iPitchAndFamily;
    if (pszFaceName)
        wcsncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
}

BOOL GdiFlush(void) { return TRUE; }
