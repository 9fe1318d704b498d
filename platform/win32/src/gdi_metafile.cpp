// Enhanced metafiles: a DC that records into a cairo recording surface (and keeps the call log), the picture
// handle, playback into any DC, and the Windows-metafile form used for METAFILEPICT on the clipboard.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "gdi_objects.h"

namespace Win32Gdi {

// When cosmetic lines split the picture, each part owns its drawing and `recording` is a separate
// flattened surface, so both have to be released. Without parts, `recording` is the one surface
// held.
EnhMetaPicture::~EnhMetaPicture() {
    for (MetaPart& part : parts)
        DestroyRecording(part.drawing);
    DestroyRecording(recording);
}

namespace {

// Windows-metafile bits made from one of our pictures carry a comment record that names the picture, so
// SetMetaFileBitsEx can find it again while it lives.
std::map<uint64_t, std::weak_ptr<EnhMetaPicture>>& PictureRegistry() {
    // Allocated once and not deleted, so the map stays usable while other statics are being
    // destroyed at exit.
    static auto* r = new std::map<uint64_t, std::weak_ptr<EnhMetaPicture>>;
    return *r;
}
const char kMarker[8] = {'T', 'R', 'V', 'P', 'I', 'C', 'T', '1'};

// Gives a picture one id for as long as it lives: a second request finds the first entry again.
// Expired entries met before the match are erased on the way, which keeps the map from growing
// with dead pictures.
uint64_t RegisterPicture(const std::shared_ptr<EnhMetaPicture>& p) {
    static uint64_t next = 1;
    for (auto it = PictureRegistry().begin(); it != PictureRegistry().end();) {
        if (auto live = it->second.lock(); live == p)
            return it->first;
        if (it->second.expired())
            it = PictureRegistry().erase(it);
        else
            ++it;
    }
    // The counter only goes up, so bits naming a dead picture cannot resolve to a later one that
    // took over its id.
    uint64_t id = next++;
    PictureRegistry()[id] = p;
    return id;
}

// Low byte first, whatever the host's byte order: 0x0626 is stored as 26 06.
void PutWord(std::vector<BYTE>& v, WORD w) {
    v.push_back((BYTE)(w & 0xFF));
    v.push_back((BYTE)(w >> 8));
}
void PutDword(std::vector<BYTE>& v, DWORD d) {
    PutWord(v, (WORD)(d & 0xFFFF));
    PutWord(v, (WORD)(d >> 16));
}

std::vector<BYTE> WinMetafileBits(const std::shared_ptr<EnhMetaPicture>& pic) {
    // Header, a META_ESCAPE (MFCOMMENT) record with the marker, picture id and frame, and META_EOF.
    std::vector<BYTE> comment(kMarker, kMarker + 8);
    uint64_t id = RegisterPicture(pic);
    for (int i = 0; i < 8; ++i)
        comment.push_back((BYTE)(id >> (8 * i)));
    for (LONG v : {pic->frame.left, pic->frame.top, pic->frame.right, pic->frame.bottom})
        PutDword(comment, (DWORD)v);
    std::vector<BYTE> escape;
    // Record sizes count 16-bit words: 3 for size and function, 2 for the escape number and byte
    // count, then the data rounded up. The comment is 8 + 8 + 16 = 32 bytes, so this gives 3 + 2 +
    // 16 = 21 words.
    DWORD escapeWords = 3 + 2 + (DWORD)(comment.size() + 1) / 2;
    PutDword(escape, escapeWords);
    PutWord(escape, 0x0626); // META_ESCAPE
    PutWord(escape, 15);     // MFCOMMENT
    PutWord(escape, (WORD)comment.size());
    escape.insert(escape.end(), comment.begin(), comment.end());
    // Records must end on a word boundary. The byte count written above leaves this padding out.
    if (comment.size() % 2)
        escape.push_back(0);
    std::vector<BYTE> out;
    // 9 header words, the 21 of the escape and 3 for the end record make 33 words, so the result
    // is 66 bytes long.
    DWORD totalWords = 9 + escapeWords + 3;
    PutWord(out, 1);      // mtType: in memory
    PutWord(out, 9);      // mtHeaderSize in words
    PutWord(out, 0x0300); // mtVersion
    PutDword(out, totalWords);
    PutWord(out, 0); // mtNoObjects
    // The header's largest-record field; the escape is longer than the 3-word end record.
    PutDword(out, escapeWords);
    PutWord(out, 0); // mtNoParameters
    out.insert(out.end(), escape.begin(), escape.end());
    PutDword(out, 3);
    PutWord(out, 0); // META_EOF
    return out;
}

std::shared_ptr<EnhMetaPicture> PictureFromBits(const std::vector<BYTE>& bits) {
    if (bits.size() < 18 + 6 + 8 + 8)
        return nullptr;
    // The first record follows the 18 header bytes. In it come the size (4 bytes), function (2),
    // escape number (2) and byte count (2), which puts the marker at offset 10 and the id at 18,
    // as WinMetafileBits lays them out.
    const BYTE* rec = bits.data() + 18;
    WORD fn = (WORD)(rec[4] | (rec[5] << 8));
    if (fn != 0x0626 || std::memcmp(rec + 10, kMarker, 8) != 0)
        return nullptr;
    uint64_t id = 0;
    for (int i = 0; i < 8; ++i)
        id |= (uint64_t)rec[18 + i] << (8 * i);
    auto it = PictureRegistry().find(id);
    // An unknown id and a picture that has since been freed both give null. Otherwise the lock
    // hands the caller a share in the picture.
    return it == PictureRegistry().end() ? nullptr : it->second.lock();
}

} // namespace
} // namespace Win32Gdi

using namespace Win32Gdi;

// The file name argument is unused; the picture is held in memory. Drawing goes to the DC's
// recording until CloseEnhMetaFile moves it into the picture and retires the DC handle.
HDC CreateEnhMetaFileW(HDC hdc, LPCWSTR, const RECT* lprc, LPCWSTR lpDesc) {
    auto dc = std::make_shared<DcObject>();
    dc->kind = DcKind::EnhMetafile;
    dc->type = OBJ_ENHMETADC;
    if (auto ref = hdc ? FindDc(hdc) : nullptr) {
        dc->technology = ref->technology;
        dc->dpiX = ref->dpiX;
        dc->dpiY = ref->dpiY;
        dc->horzRes = ref->horzRes;
        dc->vertRes = ref->vertRes;
        dc->physW = ref->physW;
        dc->physH = ref->physH;
    } else {
        // Reached for a null `hdc` and also for a handle that is no DC. The display DC is needed
        // only long enough to read its resolution.
        HDC screen = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
        auto s = FindDc(screen);
        dc->dpiX = s->dpiX;
        dc->dpiY = s->dpiY;
        dc->horzRes = s->horzRes;
        dc->vertRes = s->vertRes;
        DeleteDC(screen);
    }
    // Recordings must be bounded, so this one gets a 65536-pixel square around the origin.
    // CloseEnhMetaFile flattens parts over the same extent; keep the two equal.
    dc->recording = NewRecording(RECT{-32768, -32768, 32768, 32768});
    dc->picture = std::make_shared<EnhMetaPicture>();
    auto& pic = *dc->picture;
    // The picture keeps its own copy of the reference resolution because the DC is gone by the
    // time the header is asked for.
    pic.refDpiX = dc->dpiX;
    pic.refDpiY = dc->dpiY;
    pic.refHorzRes = dc->horzRes;
    pic.refVertRes = dc->vertRes;
    if (lpDesc) {
        // The description is two strings ended by a double terminator.
        const wchar_t* p = lpDesc;
        // Stops on the first of two adjacent zeros, and the length below includes that one:
        // "a\0b\0\0" stores 4 characters. A caller that ends the text with a single zero would
        // send the loop past its end.
        while (*p || *(p + 1))
            ++p;
        pic.description.assign(lpDesc, p + 1 - lpDesc);
    }
    if (lprc) {
        pic.frame = *lprc;
        // Frame units are 0.01 mm, 2540 to the inch, so 2540 units at 96 dpi become 96 pixels.
        pic.framePixels = RECT{
            (LONG)std::lround(lprc->left * dc->dpiX / 2540.0), (LONG)std::lround(lprc->top * dc->dpiY / 2540.0),
            (LONG)std::lround(lprc->right * dc->dpiX / 2540.0), (LONG)std::lround(lprc->bottom * dc->dpiY / 2540.0)};
    } else {
        pic.frame = RECT{-1, -1, -1, -1}; // computed from the drawing on close
    }
    // A new DcState has null pen, brush and font pointers, so the defaults go in before the handle
    // is given out.
    dc->s.pen = StockPen(BLACK_PEN);
    dc->s.brush = StockBrush(WHITE_BRUSH);
    dc->s.font = StockFont(SYSTEM_FONT);
    return (HDC)AddObject(dc);
}

HENHMETAFILE CloseEnhMetaFile(HDC hdc) {
    auto dc = FindDc(hdc);
    if (!dc || dc->kind != DcKind::EnhMetafile || !dc->picture)
        return nullptr;
    auto pic = dc->picture;
    // Parts exist when cosmetic lines were recorded. What was drawn after the last of them is
    // still in the DC's recording and has to be appended before flattening, or it would be missing
    // from the picture.
    if (pic->parts.empty()) {
        pic->recording = dc->recording;
    } else {
        MetaPart last;
        last.drawing = dc->recording;
        pic->parts.push_back(std::move(last));
        pic->recording = Painter::FlattenParts(pic->parts, RECT{-32768, -32768, 32768, 32768});
    }
    // The picture owns this surface now; leaving the pointer here would give it two owners.
    dc->recording = nullptr;
    double x, y, w, h;
    cairo_recording_surface_ink_extents(pic->recording, &x, &y, &w, &h);
    // Bounds are inclusive, hence the -1: ink from 10.2 to 15.2 gives 10 to 15. A picture without
    // ink keeps the zero rectangle.
    if (w > 0 && h > 0)
        pic->bounds =
            RECT{(LONG)std::floor(x), (LONG)std::floor(y), (LONG)std::ceil(x + w) - 1, (LONG)std::ceil(y + h) - 1};
    // No frame was passed at creation, so it is taken from the ink. Inclusive bounds become
    // exclusive edges by adding 1: columns 0 to 95 at 96 dpi give 96 pixels, or 2540 units.
    if (pic->frame.left == -1 && pic->frame.right == -1) {
        RECT b = pic->bounds;
        pic->framePixels = RECT{b.left, b.top, b.right + 1, b.bottom + 1};
        pic->frame =
            RECT{(LONG)std::lround(b.left * 2540.0 / pic->refDpiX), (LONG)std::lround(b.top * 2540.0 / pic->refDpiY),
                 (LONG)std::lround((b.right + 1) * 2540.0 / pic->refDpiX),
                 (LONG)std::lround((b.bottom + 1) * 2540.0 / pic->refDpiY)};
    }
    dc->picture = nullptr;
    RemoveObject(hdc);
    auto mf = std::make_shared<MetafileObject>();
    mf->picture = pic;
    return (HENHMETAFILE)AddObject(mf);
}

BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE hmf, const RECT* lprect) {
    auto dc = FindDc(hdc);
    auto mf = Find<MetafileObject>(hmf, OBJ_ENHMETAFILE);
    if (!dc || !mf || !lprect)
        return FALSE;
    Log(*dc, "PlayEnhMetaFile", {lprect->left, lprect->top, lprect->right, lprect->bottom});
    const auto& pic = *mf->picture;
    RECT fp = pic.framePixels;
    // Both corners go through the DC's mapping separately, so the target rectangle is in device
    // units before the painter scales the frame onto it.
    POINT a = ToDevice(*dc, lprect->left, lprect->top), b = ToDevice(*dc, lprect->right, lprect->bottom);
    if (pic.parts.empty())
        Painter::Picture(*dc, pic.recording, fp.left, fp.top, fp.right - fp.left, fp.bottom - fp.top,
                         RECT{a.x, a.y, b.x, b.y});
    else
        Painter::PlayParts(*dc, pic.parts, fp, RECT{a.x, a.y, b.x, b.y});
    // Playing into another metafile adds the source's calls to the log under construction. The two
    // logs cannot be the same one, because a picture gets a handle only after its DC has given it
    // up.
    if (dc->kind == DcKind::EnhMetafile && dc->picture)
        dc->picture->log.insert(dc->picture->log.end(), pic.log.begin(), pic.log.end());
    return TRUE;
}

UINT GetEnhMetaFileHeader(HENHMETAFILE hemf, UINT nSize, LPENHMETAHEADER lpEnhMetaHeader) {
    auto mf = Find<MetafileObject>(hemf, OBJ_ENHMETAFILE);
    if (!mf)
        return 0;
    if (!lpEnhMetaHeader)
        return sizeof(ENHMETAHEADER);
    const auto& pic = *mf->picture;
    ENHMETAHEADER h{};
    h.iType = 1; // EMR_HEADER
    h.nSize = sizeof(ENHMETAHEADER);
    h.rclBounds = RECTL{pic.bounds.left, pic.bounds.top, pic.bounds.right, pic.bounds.bottom};
    h.rclFrame = RECTL{pic.frame.left, pic.frame.top, pic.frame.right, pic.frame.bottom};
    h.dSignature = 0x464D4520; // " EMF"
    h.nVersion = 0x10000;
    // Counts come from the call log plus a header and an end record, not from a stored record
    // stream: 3 logged calls report 5 records.
    h.nRecords = (DWORD)pic.log.size() + 2;
    h.nBytes = (DWORD)(sizeof(ENHMETAHEADER) + pic.log.size() * 16 + 20);
    h.nHandles = 1;
    h.nDescription = (DWORD)pic.description.size();
    h.szlDevice = SIZE{pic.refHorzRes, pic.refVertRes};
    h.szlMillimeters = SIZE{(LONG)std::lround(pic.refHorzRes * 25.4 / pic.refDpiX),
                            (LONG)std::lround(pic.refVertRes * 25.4 / pic.refDpiY)};
    // Derived from the rounded millimetres, so it is a multiple of 1000: 1280 pixels at 96 dpi are
    // 339 mm and 339000 micrometres.
    h.szlMicrometers = SIZE{h.szlMillimeters.cx * 1000, h.szlMillimeters.cy * 1000};
    // A short buffer receives the leading bytes of the header, and the return value says how many.
    UINT n = std::min<UINT>(nSize, sizeof(h));
    std::memcpy(lpEnhMetaHeader, &h, n);
    return n;
}

// The new handle shares the picture, so deleting either handle leaves the other usable. The file
// name is unused.
HENHMETAFILE CopyEnhMetaFileW(HENHMETAFILE hEnh, LPCWSTR) {
    auto mf = Find<MetafileObject>(hEnh, OBJ_ENHMETAFILE);
    if (!mf)
        return nullptr;
    auto copy = std::make_shared<MetafileObject>();
    copy->picture = mf->picture; // pictures are immutable once closed
    return (HENHMETAFILE)AddObject(copy);
}

BOOL DeleteEnhMetaFile(HENHMETAFILE hmf) {
    if (!Find<MetafileObject>(hmf, OBJ_ENHMETAFILE))
        return FALSE;
    return RemoveObject(hmf) ? TRUE : FALSE;
}

// The mapping mode is range-checked but does not change the bits. They hold only an id for the
// picture, so it must still be alive when SetMetaFileBitsEx reads them.
UINT GetWinMetaFileBits(HENHMETAFILE hemf, UINT cbData16, LPBYTE pData16, INT iMapMode, HDC) {
    auto mf = Find<MetafileObject>(hemf, OBJ_ENHMETAFILE);
    if (!mf || iMapMode < MM_TEXT || iMapMode > MM_ANISOTROPIC)
        return 0;
    std::vector<BYTE> bits = WinMetafileBits(mf->picture);
    if (!pData16)
        return (UINT)bits.size();
    if (cbData16 < bits.size())
        return 0;
    std::memcpy(pData16, bits.data(), bits.size());
    return (UINT)bits.size();
}

HMETAFILE SetMetaFileBitsEx(UINT cbBuffer, const BYTE* lpData) {
    if (!lpData || cbBuffer < 18)
        return nullptr;
    WORD type = (WORD)(lpData[0] | (lpData[1] << 8)), header = (WORD)(lpData[2] | (lpData[3] << 8));
    if ((type != 1 && type != 2) || header != 9)
        return nullptr;
    auto wmf = std::make_shared<WinMetafileObject>();
    wmf->bits.assign(lpData, lpData + cbBuffer);
    // A match gives this object its own share in the picture, which then survives deletion of the
    // enhanced metafile handle. Bits from elsewhere leave it null and are still kept for
    // GetMetaFileBitsEx.
    wmf->picture = PictureFromBits(wmf->bits);
    return (HMETAFILE)AddObject(wmf);
}

UINT GetMetaFileBitsEx(HMETAFILE hMF, UINT cbBuffer, LPVOID lpData) {
    auto wmf = Find<WinMetafileObject>(hMF, OBJ_METAFILE);
    if (!wmf)
        return 0;
    if (!lpData)
        return (UINT)wmf->bits.size();
    // Unlike the enhanced header, the bits are copied whole or not at all.
    if (cbBuffer < wmf->bits.size())
        return 0;
    std::memcpy(lpData, wmf->bits.data(), wmf->bits.size());
    return (UINT)wmf->bits.size();
}

BOOL DeleteMetaFile(HMETAFILE hmf) {
    if (!Find<WinMetafileObject>(hmf, OBJ_METAFILE))
        return FALSE;
    return RemoveObject(hmf) ? TRUE : FALSE;
}
