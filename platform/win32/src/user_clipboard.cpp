// The clipboard: one process-wide store of formats and handles (global memory blocks of kernel32, metafiles,
// bitmaps). Opening does not empty it, as on Windows; the store owns what is set and frees it when replaced.
#include <algorithm>
#include <cwctype>

#include "user_internal.h"

namespace Win32User {

namespace {

struct Entry {
    UINT format;
    HANDLE data;
    bool synthesized; // made by the clipboard from another format, freed with the rest
};

// The opener is the window of the current open and is cleared on closing. The owner is the window
// that last emptied the clipboard, and it outlasts the close.
struct Clipboard {
    std::vector<Entry> entries;
    bool open = false;
    HWND opener = nullptr;
    HWND owner = nullptr;
    bool failOpen = false;
    std::map<std::wstring, UINT> registered;
    Win32Test::ClipboardActivity counts;
};

// Allocated once and never deleted, so the clipboard stays usable while other static objects are
// being destroyed at exit.
Clipboard& C() {
    static auto* c = new Clipboard;
    return *c;
}

// Releases a handle by the rule of its format, as GDI objects and memory blocks need different
// calls. For CF_METAFILEPICT the block holds a metafile handle, which must be deleted before the
// block that names it is freed.
void Free(UINT format, HANDLE h) {
    if (!h)
        return;
    switch (format) {
    case CF_ENHMETAFILE:
        DeleteEnhMetaFile((HENHMETAFILE)h);
        break;
    case CF_BITMAP:
    case CF_PALETTE:
        DeleteObject(h);
        break;
    case CF_METAFILEPICT: {
        if (auto* mp = (METAFILEPICT*)GlobalLock(h)) {
            if (mp->hMF)
                DeleteMetaFile(mp->hMF);
            GlobalUnlock(h);
        }
        GlobalFree(h);
        break;
    }
    default:
        GlobalFree(h);
    }
}

// The pointer leads into the vector, so it is valid only until an entry is added or removed.
Entry* Find(UINT format) {
    for (auto& e : C().entries)
        if (e.format == format)
            return &e;
    return nullptr;
}

// Makes a new block that the caller owns, or returns null for a pair of formats it doesn't
// convert. The length -1 makes the conversion include the terminator, so "abc" needs 4 characters.
HGLOBAL Convert(const Entry& from, UINT to) {
    auto* src = (const void*)GlobalLock(from.data);
    if (!src)
        return nullptr;
    HGLOBAL out = nullptr;
    if (from.format == CF_UNICODETEXT && (to == CF_TEXT || to == CF_OEMTEXT)) {
        auto* w = (const wchar_t*)src;
        int n = WideCharToMultiByte(CP_ACP, 0, w, -1, nullptr, 0, nullptr, nullptr);
        if (n > 0 && (out = GlobalAlloc(GMEM_MOVEABLE, (SIZE_T)n))) {
            WideCharToMultiByte(CP_ACP, 0, w, -1, (LPSTR)GlobalLock(out), n, nullptr, nullptr);
            GlobalUnlock(out);
        }
    } else if ((from.format == CF_TEXT || from.format == CF_OEMTEXT) && to == CF_UNICODETEXT) {
        auto* a = (const char*)src;
        int n = MultiByteToWideChar(CP_ACP, 0, a, -1, nullptr, 0);
        if (n > 0 && (out = GlobalAlloc(GMEM_MOVEABLE, (SIZE_T)n * sizeof(wchar_t)))) {
            MultiByteToWideChar(CP_ACP, 0, a, -1, (LPWSTR)GlobalLock(out), n);
            GlobalUnlock(out);
        }
    }
    GlobalUnlock(from.data);
    return out;
}

// Names the entry a missing text format can be made from, without converting it.
const Entry* Source(UINT format) {
    if (format == CF_TEXT || format == CF_OEMTEXT)
        return Find(CF_UNICODETEXT);
    if (format == CF_UNICODETEXT) {
        if (Entry* e = Find(CF_TEXT))
            return e;
        return Find(CF_OEMTEXT);
    }
    return nullptr;
}

void FreeAll() {
    for (auto& e : C().entries)
        Free(e.format, e.data);
    C().entries.clear();
}

} // namespace

// Registered format names survive a reset, so ids that callers have stored stay valid.
void ResetClipboard() {
    FreeAll();
    C().open = false;
    C().opener = C().owner = nullptr;
    C().failOpen = false;
    C().counts = {};
}

} // namespace Win32User

using namespace Win32User;

BOOL OpenClipboard(HWND owner) {
    if (C().failOpen || C().open) {
        ++C().counts.failedOpens;
        return FALSE;
    }
    ++C().counts.opens;
    C().open = true;
    C().opener = owner;
    return TRUE;
}

BOOL CloseClipboard(void) {
    if (!C().open)
        return FALSE;
    ++C().counts.closes;
    C().open = false;
    C().opener = nullptr;
    return TRUE;
}

// Only emptying changes the owner; opening alone doesn't.
BOOL EmptyClipboard(void) {
    if (!C().open)
        return FALSE;
    ++C().counts.empties;
    FreeAll();
    C().owner = C().opener;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE mem) {
    if (!C().open || !format)
        return nullptr;
    // Formats that were made from the one replaced go with it.
    auto& es = C().entries;
    // The handle comparison matters when a caller sets the same handle again: the old entry goes,
    // but the data must live on in the new one.
    for (auto it = es.begin(); it != es.end();)
        if (it->format == format || it->synthesized) {
            if (it->data != mem)
                Free(it->format, it->data);
            it = es.erase(it);
        } else
            ++it;
    es.push_back({format, mem, false});
    ++C().counts.sets;
    return mem;
}

HANDLE GetClipboardData(UINT format) {
    if (!C().open)
        return nullptr;
    if (Entry* e = Find(format))
        return e->data;
    // The converted block is stored as an entry, so the store frees it later and a second request
    // returns the same handle. The source pointer isn't used after push_back, which may move the
    // entries.
    if (const Entry* src = Source(format)) {
        if (HGLOBAL g = Convert(*src, format)) {
            C().entries.push_back({format, g, true});
            return g;
        }
    }
    return nullptr;
}

// Works while the clipboard is closed, and counts a format as available if it could be converted.
BOOL IsClipboardFormatAvailable(UINT format) { return Find(format) || Source(format); }

UINT RegisterClipboardFormatW(LPCWSTR name) {
    if (!name || !*name)
        return 0;
    // Lower-casing makes names case-insensitive. Entries are never removed, so the count yields
    // unused ids: 0xC000 for the first name, 0xC001 for the second.
    std::wstring key;
    for (const wchar_t* p = name; *p; ++p)
        key += (wchar_t)std::towlower(*p);
    auto& r = C().registered;
    auto it = r.find(key);
    if (it != r.end())
        return it->second;
    UINT id = 0xC000 + (UINT)r.size();
    r[key] = id;
    return id;
}

UINT EnumClipboardFormats(UINT format) {
    if (!C().open)
        return 0;
    auto& es = C().entries;
    // Zero starts the enumeration, and each result is passed back in to get the next. The last
    // format, or one that isn't present, gives 0.
    if (format == 0)
        return es.empty() ? 0 : es.front().format;
    for (size_t i = 0; i + 1 < es.size(); ++i)
        if (es[i].format == format)
            return es[i + 1].format;
    return 0;
}

int CountClipboardFormats(void) { return (int)C().entries.size(); }
// The owner may have been destroyed since it emptied the clipboard, so its handle is checked on
// each call.
HWND GetClipboardOwner(void) { return IsWindow(C().owner) ? C().owner : nullptr; }

namespace Win32Test {

void SetClipboardOpenFails(bool fail) { C().failOpen = fail; }
ClipboardActivity ClipboardCounts() { return C().counts; }

} // namespace Win32Test
