// VerQueryValueW over VS_VERSIONINFO blocks. Text values are UTF-16 in the block, so the wide strings handed out
// are decoded copies, kept per block address and value for the life of the process.
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "wide_utf8.h"
#include "winver.h"

namespace {

// Finds a value in a version resource by walking a tree of length-prefixed nodes. VerQueryValueW
// reads the root with ReadNode, then lets FindChild descend one level for each part of the path.
// Binary values are returned as pointers into the caller's block, so they last only as long as the
// block does, while text is decoded into a shared cache guarded by a mutex.
struct Node {
    const BYTE* start;
    WORD length;
    WORD valueLength;
    WORD type;
    std::u16string key;
    const BYTE* value;
    const BYTE* childrenStart;
};

WORD Word(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }

size_t Align4(size_t n) { return (n + 3) & ~size_t(3); }

bool ReadNode(const BYTE* p, size_t available, Node& node) {
    if (available < 6)
        return false;
    node.start = p;
    node.length = Word(p);
    node.valueLength = Word(p + 2);
    node.type = Word(p + 4);
    // A length of at least the 6-byte header also guarantees that FindChild moves forward after
    // each child.
    if (node.length < 6 || node.length > available)
        return false;
    size_t at = 6;
    node.key.clear();
    for (; at + 1 < node.length && Word(p + at); at += 2)
        node.key += char16_t(Word(p + at));
    // Steps over the key's terminator, then pads to 4 bytes from the node's start. The key
    // Translation has 11 units, so it ends at 28, its terminator at 30, and the value starts at
    // 32.
    at = Align4(at + 2);
    node.value = p + at;
    // Text nodes count their value in 16-bit units and other nodes count it in bytes.
    size_t valueBytes = node.type == 1 ? size_t(node.valueLength) * 2 : node.valueLength;
    if (at + valueBytes > node.length)
        return false;
    node.childrenStart = p + Align4(at + valueBytes);
    return true;
}

bool FindChild(const Node& parent, const std::u16string& key, Node& child) {
    const BYTE* end = parent.start + parent.length;
    for (const BYTE* p = parent.childrenStart; p < end;) {
        if (!ReadNode(p, size_t(end - p), child))
            return false;
        // Only a to z are folded, so other letters must match exactly.
        std::u16string a = child.key, b = key;
        for (auto* s : {&a, &b})
            for (char16_t& c : *s)
                if (c >= u'a' && c <= u'z')
                    c = char16_t(c - u'a' + u'A');
        if (a == b)
            return true;
        p += Align4(child.length);
    }
    return false;
}

struct TextCache {
    std::mutex mutex;
    // (block, value address) -> the UTF-16 units seen and their decoded text.
    std::map<std::pair<const void*, const void*>, std::pair<std::u16string, std::wstring>> texts;
};

TextCache& Cache() {
    static TextCache* cache = new TextCache;
    return *cache;
}

} // namespace

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length) {
    if (!block || !subBlock || !buffer || !length)
        return FALSE;
    const auto* base = static_cast<const BYTE*>(block);
    Node node;
    if (!ReadNode(base, Word(base), node))
        return FALSE;
    std::wstring path = subBlock;
    size_t at = 0;
    while (at < path.size()) {
        // Repeated backslashes count as one, and a path of only backslashes leaves the root
        // selected.
        while (at < path.size() && path[at] == L'\\')
            ++at;
        size_t next = path.find(L'\\', at);
        std::wstring part = path.substr(at, next == std::wstring::npos ? std::wstring::npos : next - at);
        at = next == std::wstring::npos ? path.size() : next;
        if (part.empty())
            continue;
        Node child;
        if (!FindChild(node, Win32Impl::WideToUtf16(part), child))
            return FALSE;
        node = child;
    }
    if (node.start == base) {
        // The root: its value is the fixed file information.
        if (node.valueLength < sizeof(VS_FIXEDFILEINFO))
            return FALSE;
        *buffer = const_cast<BYTE*>(node.value);
        *length = sizeof(VS_FIXEDFILEINFO);
        return TRUE;
    }
    if (node.type != 1) {
        *buffer = const_cast<BYTE*>(node.value);
        *length = node.valueLength;
        return TRUE;
    }
    std::u16string units;
    for (WORD i = 0; i < node.valueLength; ++i)
        units += char16_t(Word(node.value + 2 * i));
    // The stored count may include terminators; they are dropped so that the returned length
    // counts exactly one.
    while (!units.empty() && units.back() == 0)
        units.pop_back();
    TextCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    // Repeated queries of unchanged text return the same pointer. If other text turns up at the
    // same addresses, the entry is decoded again.
    auto& entry = cache.texts[{block, node.value}];
    if (entry.first != units || entry.second.empty()) {
        entry.first = units;
        entry.second = Win32Impl::Utf16ToWide(units.data(), units.size());
    }
    *buffer = const_cast<wchar_t*>(entry.second.c_str());
    *length = UINT(entry.second.size() + 1);
    return TRUE;
}
