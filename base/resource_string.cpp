// Qor::String::String(HINSTANCE, UINT, bool): a text of a module's string table.
#include <owl/applicat.h>

#include <vector>

#include "base/brand_tokens.h"
#include "base/qor_string.h"
#include "base/utf16.h"

namespace Qor {

namespace {

// Entry `entry` of a string-table block (16 entries, each a 16-bit length and that many UTF-16 code units).
// False when the entry is empty or the block is cut short.
bool ReadEntry(HMODULE module, HRSRC block, unsigned entry, std::vector<char16_t>& units) {
    HGLOBAL data = LoadResource(module, block);
    const auto* bytes = static_cast<const unsigned char*>(LockResource(data));
    if (!bytes)
        return false;
    // Little-endian 16-bit words, read byte by byte: resource data need not be aligned.
    const std::size_t count = SizeofResource(module, block) / 2;
    auto word = [bytes](std::size_t i) { return std::size_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
    std::size_t i = 0;
    for (unsigned e = 0; e < entry; ++e) {
        if (i >= count)
            return false;
        i += 1 + word(i);
    }
    if (i >= count)
        return false;
    const std::size_t length = word(i);
    if (length == 0 || i + 1 + length > count)
        return false;
    units.resize(length);
    for (std::size_t k = 0; k < length; ++k)
        units[k] = char16_t(word(i + 1 + k));
    return true;
}

} // namespace

String::String(HINSTANCE instance, UINT id, bool replaceTokens) : String() {
    if (id == 0)
        return;
    HMODULE module = instance ? instance : GetModuleHandleW(nullptr);
    LPCWSTR blockName = MAKEINTRESOURCEW(id / 16 + 1);
    const unsigned entry = id % 16;
    std::vector<char16_t> units;
    bool found = false;
    // The host's user-interface language first, when the host has its application object already.
    if (owl::TApplication* app = owl::GetApplicationObject())
        if (HRSRC block = FindResourceExW(module, RT_STRING, blockName, app->GetLangId()))
            found = ReadEntry(module, block, entry, units);
    if (!found)
        if (HRSRC block = FindResourceW(module, blockName, RT_STRING))
            found = ReadEntry(module, block, entry, units);
    if (!found)
        return;
    const std::size_t wide = WideLengthOfUtf16(units.data(), units.size());
    QorString::StringRep* rep = QorString::StringRep::Create(uint32_t(wide + 1));
    FromUtf16(units.data(), units.size(), rep->CharArray());
    rep->CharArray()[wide] = 0;
    rep->m_length = uint32_t(wide + 1);
    // A 0 inside the entry ends the text, as for every C string.
    for (std::size_t i = 0; i < wide; ++i)
        if (rep->CharArray()[i] == 0) {
            rep->m_length = uint32_t(i + 1);
            break;
        }
    AdoptRep(rep);
    if (replaceTokens)
        ReplaceBrandTokens(*this);
}

} // namespace Qor
