// The resource tables compiled into each module, FindResource*/LoadResource/LockResource/SizeofResource over
// them, and LoadStringW.
#include <algorithm>
#include <cwctype>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "module_handles.h"
#include "wide_utf8.h"
#include "win32_resource_table.h"
#include "win32_test_kernel.h"
#include "winbase.h"
#include "winnls.h"

namespace {

// One registered table: its items, and the decoded texts of its string blocks (LoadStringW hands out pointers to
// them, so they stay put until the table goes).
struct Table {
    HMODULE module;
    // Not copied: the array must outlive the table, and resource handles point into it.
    const Win32ResourceItem* items;
    size_t count;
    std::vector<std::vector<std::wstring>> strings; // per item; 16 entries for RT_STRING items, else empty
};

// A list keeps each table at a fixed address while others come and go; registration tokens are
// those addresses.
struct Registry {
    std::mutex mutex;
    std::list<Table> tables; // newest first
};

// Made on first use, so static initialisers can register tables in any order.
Registry& TheRegistry() {
    static Registry* registry = new Registry; // tables unregister during static destruction
    return *registry;
}

// A type or name as given to FindResource: an integer id or a string.
struct Key {
    bool isId = false;
    WORD id = 0;
    std::wstring name; // upper case
};

Key MakeKey(LPCWSTR value) {
    Key key;
    // Tested before value is dereferenced, since a small integer id is not a readable pointer.
    if (IS_INTRESOURCE(value)) {
        key.isId = true;
        key.id = WORD(reinterpret_cast<ULONG_PTR>(value));
        return key;
    }
    // "#101" means the same as the integer id 101.
    if (value[0] == L'#') {
        key.isId = true;
        key.id = WORD(wcstoul(value + 1, nullptr, 10));
        return key;
    }
    for (const wchar_t* p = value; *p; ++p)
        key.name += wchar_t(std::towupper(*p));
    return key;
}

// An item with a name is never matched by id, whatever its itemId holds, and an item without one
// is never matched by name. Names compare without regard to case.
bool Matches(const Key& key, const wchar_t* itemName, WORD itemId) {
    if (key.isId)
        return !itemName && itemId == key.id;
    if (!itemName)
        return false;
    std::wstring upper;
    for (const wchar_t* p = itemName; *p; ++p)
        upper += wchar_t(std::towupper(*p));
    return upper == key.name;
}

// A block holds 16 strings, each a little-endian 16-bit count of UTF-16 units and then the units,
// with no terminator. The bytes 02 00 48 00 69 00 give "Hi", and 00 00 gives an empty string.
std::vector<std::wstring> DecodeStringBlock(const BYTE* data, DWORD size) {
    std::vector<std::wstring> strings(16);
    DWORD at = 0;
    for (int i = 0; i < 16 && at + 2 <= size; ++i) {
        DWORD length = DWORD(data[at]) | (DWORD(data[at + 1]) << 8);
        at += 2;
        // Cuts a count that runs past the block to the whole units left. Entries the data does not
        // reach stay empty.
        length = std::min<DWORD>(length, (size - at) / 2);
        std::u16string units(length, u'\0');
        for (DWORD k = 0; k < length; ++k)
            units[k] = char16_t(data[at + 2 * k] | (data[at + 2 * k + 1] << 8));
        at += 2 * length;
        strings[size_t(i)] = Win32Impl::Utf16ToWide(units.data(), units.size());
    }
    return strings;
}

// Points into the registry, so it may be used only while the registry's mutex is held.
struct Found {
    const Table* table = nullptr;
    size_t index = 0;
};

// Every item of the module with this type and name, newest table first.
std::vector<Found> Candidates(Registry& r, HMODULE module, const Key& type, const Key& name, DWORD& error) {
    std::vector<Found> found;
    bool typeSeen = false;
    for (const Table& t : r.tables) {
        if (t.module != module)
            continue;
        for (size_t i = 0; i < t.count; ++i) {
            const Win32ResourceItem& item = t.items[i];
            if (!Matches(type, item.typeName, item.typeId))
                continue;
            typeSeen = true;
            // Goes on after a match, because the same type and name can occur in several languages
            // and tables.
            if (Matches(name, item.name, item.nameId))
                found.push_back({&t, i});
        }
    }
    // Tells a type the module lacks from a known type without this name.
    error = found.empty() ? (typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND) : 0;
    return found;
}

// The result points into items, which must outlive it. Among equal languages the newest table
// wins, as Candidates lists it first.
const Found* WithLanguage(const std::vector<Found>& items, WORD language) {
    for (const Found& f : items)
        if (f.table->items[f.index].language == language)
            return &f;
    return nullptr;
}

// The language order of FindResourceW.
std::vector<WORD> DefaultLanguageOrder() {
    LANGID ui = GetUserDefaultUILanguage();
    // From the exact language to broader ones: Austrian German (0x0C07) falls back to neutral
    // German (0x0007), then to language-neutral items. A language that occurs twice only costs
    // another scan.
    return {ui,
            WORD(MAKELANGID(PRIMARYLANGID(ui), SUBLANG_NEUTRAL)),
            WORD(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)),
            GetUserDefaultLangID(),
            WORD(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)),
            WORD(MAKELANGID(LANG_ENGLISH, SUBLANG_NEUTRAL))};
}

// Languages form the outer loop, so a better language in an old table beats a worse one in a new
// table.
const Found* Choose(const std::vector<Found>& items, const std::vector<WORD>& order, bool anyLanguage) {
    for (WORD language : order)
        if (const Found* f = WithLanguage(items, language))
            return f;
    return anyLanguage && !items.empty() ? &items.front() : nullptr;
}

HRSRC Find(HMODULE module, LPCWSTR type, LPCWSTR name, const std::vector<WORD>& order, bool anyLanguage) {
    if (!type || !name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    DWORD error = 0;
    std::vector<Found> items = Candidates(r, Win32Impl::ResolveModule(module), MakeKey(type), MakeKey(name), error);
    if (items.empty()) {
        SetLastError(error);
        return nullptr;
    }
    const Found* f = Choose(items, order, anyLanguage);
    if (!f) {
        SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
        return nullptr;
    }
    // A handle is the item itself: it lives as long as the module's tables.
    return reinterpret_cast<HRSRC>(const_cast<Win32ResourceItem*>(&f->table->items[f->index]));
}

const Win32ResourceItem* ItemOf(HRSRC resource) { return reinterpret_cast<const Win32ResourceItem*>(resource); }

// Writes an id as "#101", the form MakeKey reads back.
std::wstring KeyText(const wchar_t* name, WORD id) { return name ? std::wstring(name) : L"#" + std::to_wstring(id); }

} // namespace

// The anchor is any address inside the registering module; its load base becomes the key for
// lookups. Strings are decoded before the lock is taken, as no other thread can see the table yet.
void* Win32RegisterResources(const void* anchor, const Win32ResourceItem* items, size_t count) {
    Table table{Win32Impl::ModuleOfAddress(anchor), items, count, {}};
    table.strings.resize(count);
    for (size_t i = 0; i < count; ++i)
        if (!items[i].typeName && items[i].typeId == LOWORD(reinterpret_cast<ULONG_PTR>(RT_STRING)))
            table.strings[i] = DecodeStringBlock(items[i].data, items[i].size);
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.tables.push_front(std::move(table));
    return &r.tables.front();
}

// An unknown token removes nothing. Text pointers that LoadStringW gave out from this table are
// invalid afterwards.
void Win32UnregisterResources(void* token) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.tables.remove_if([token](const Table& t) { return &t == token; });
}

// Takes the name before the type; Find and FindResourceExW take the type first.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    return Find(module, type, name, DefaultLanguageOrder(), true);
}

HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
    // Asking for the neutral language means the default search, which accepts any language as a
    // last resort. A specific language gets no such fallback and can fail with
    // ERROR_RESOURCE_LANG_NOT_FOUND.
    if (language == MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL))
        return FindResourceW(module, name, type);
    return Find(module, type, name,
                {language, WORD(MAKELANGID(PRIMARYLANGID(language), SUBLANG_NEUTRAL)),
                 WORD(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL))},
                false);
}

// The result is the address of the compiled-in bytes, not a real global handle, which is why
// LockResource can return it unchanged.
HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    if (!resource) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return const_cast<BYTE*>(ItemOf(resource)->data);
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
    if (!resource) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return ItemOf(resource)->size;
}

// Nothing was allocated, so nothing is freed; FALSE is this function's value for success.
BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int capacity) {
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Strings are stored in blocks of 16 numbered from 1: id 37 is in block (37 >> 4) + 1 = 3, at
    // entry 37 & 15 = 5.
    HRSRC block = FindResourceW(instance, MAKEINTRESOURCEW((id >> 4) + 1), RT_STRING);
    const std::wstring* text = nullptr;
    if (block) {
        // FindResourceW has released this mutex by now; calling it with the lock held would
        // deadlock.
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        for (const Table& t : r.tables) {
            const Win32ResourceItem* item = ItemOf(block);
            // The handle is only an item's address, so its table is the one whose array spans that
            // address, and the offset there indexes the decoded strings.
            if (item >= t.items && item < t.items + t.count) {
                text = &t.strings[size_t(item - t.items)][id & 15];
                break;
            }
        }
    }
    if (capacity == 0) {
        // A read-only pointer to the text itself, which is not terminated on Windows (here it happens to be).
        *reinterpret_cast<const wchar_t**>(buffer) = text ? text->c_str() : nullptr;
        return text ? int(text->size()) : 0;
    }
    // An id missing from an existing block reads as an empty string and sets no error; only a
    // missing block does.
    if (!text || text->empty()) {
        buffer[0] = 0;
        if (!text)
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // A capacity of 5 for "Printer" copies "Prin", adds the terminator and returns 4.
    int n = std::min<int>(int(text->size()), capacity - 1);
    std::copy_n(text->data(), n, buffer);
    buffer[n] = 0;
    return n;
}

namespace Win32Test {

std::vector<ResourceInfo> ListResources(HMODULE module) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::vector<ResourceInfo> list;
    // New tables go to the front, so walking backwards lists them in order of registration. A null
    // module lists all modules here, whereas FindResourceW takes it as the executable.
    for (auto t = r.tables.rbegin(); t != r.tables.rend(); ++t) {
        if (module && t->module != module)
            continue;
        for (size_t i = 0; i < t->count; ++i) {
            const Win32ResourceItem& item = t->items[i];
            list.push_back({t->module, KeyText(item.typeName, item.typeId), KeyText(item.name, item.nameId),
                            item.language, item.size});
        }
    }
    return list;
}

} // namespace Win32Test
