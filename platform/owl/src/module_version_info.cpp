#include <owl/modversi.h>

#include <cstring>

namespace owl {

namespace {

// One block of a version resource: {length, value length, type, key, padding, value, padding, children}.
struct TBlock {
    const BYTE* Start;
    WORD Length;
    WORD ValueLength;
    WORD Type;
    tstring Key;
    const BYTE* Value;
    const BYTE* Children;
    const BYTE* End;
};

WORD ReadWord(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

const BYTE* AlignTo4(const BYTE* base, const BYTE* p) {
    size_t offset = static_cast<size_t>(p - base);
    return base + ((offset + 3) & ~size_t(3));
}

bool ReadBlock(const BYTE* base, const BYTE* p, const BYTE* limit, TBlock& block) {
    if (p + 6 > limit)
        return false;
    block.Start = p;
    block.Length = ReadWord(p);
    block.ValueLength = ReadWord(p + 2);
    block.Type = ReadWord(p + 4);
    if (block.Length < 6 || p + block.Length > limit)
        return false;
    block.End = p + block.Length;
    const BYTE* q = p + 6;
    block.Key.clear();
    while (q + 2 <= block.End && ReadWord(q) != 0) {
        block.Key.push_back(static_cast<wchar_t>(ReadWord(q)));
        q += 2;
    }
    q += 2;
    block.Value = AlignTo4(base, q);
    // Text values count characters, binary ones bytes.
    size_t valueBytes = block.Type == 1 ? size_t(block.ValueLength) * 2 : block.ValueLength;
    block.Children = AlignTo4(base, block.Value + valueBytes);
    if (block.Value > block.End)
        block.Value = block.End;
    if (block.Children > block.End)
        block.Children = block.End;
    return true;
}

} // namespace

TModuleVersionInfo::TModuleVersionInfo(HINSTANCE instance) {
    HRSRC resource = ::FindResourceW(instance, MAKEINTRESOURCEW(1), RT_VERSION);
    if (!resource)
        return;
    HGLOBAL handle = ::LoadResource(instance, resource);
    const BYTE* data = handle ? static_cast<const BYTE*>(::LockResource(handle)) : nullptr;
    DWORD size = ::SizeofResource(instance, resource);
    if (!data || size < 6)
        return;
    const BYTE* limit = data + size;
    TBlock root;
    if (!ReadBlock(data, data, limit, root) || root.Key != L"VS_VERSION_INFO")
        return;
    if (root.ValueLength >= sizeof(TFixedFileInfo)) {
        std::memcpy(&Fixed, root.Value, sizeof(TFixedFileInfo));
        Valid = Fixed.dwSignature == 0xFEEF04BD;
    }
    for (const BYTE* p = root.Children; p < root.End;) {
        TBlock child;
        if (!ReadBlock(data, p, root.End, child))
            break;
        if (child.Key == L"StringFileInfo") {
            TBlock table;
            // The first string table is the one read.
            if (ReadBlock(data, child.Children, child.End, table)) {
                for (const BYTE* q = table.Children; q < table.End;) {
                    TBlock entry;
                    if (!ReadBlock(data, q, table.End, entry))
                        break;
                    tstring value;
                    for (const BYTE* v = entry.Value; v + 2 <= entry.End && ReadWord(v) != 0; v += 2)
                        value.push_back(static_cast<wchar_t>(ReadWord(v)));
                    if (entry.ValueLength == 0)
                        value.clear();
                    Strings[entry.Key] = value;
                    q = AlignTo4(data, entry.End);
                }
            }
        }
        p = AlignTo4(data, child.End);
    }
}

bool TModuleVersionInfo::GetInfoString(LPCWSTR name, tstring& value) const {
    auto it = Strings.find(name ? name : L"");
    if (it == Strings.end())
        return false;
    value = it->second;
    return true;
}

} // namespace owl
