// The compiled resources and the string-table blocks.
#include "resource_script.h"

#include <sstream>

namespace QorRc {

// Builds the resource list that the parsers fill and the writer reads. Finished resources go in
// through Add, while strings gather in blocks of 16 per language until Finish turns each block
// into one resource. Both ways in reject duplicates with a ScriptError at the second definition.
// Names are folded to upper case for a to z only, which makes their comparison ignore ASCII case.
ResourceId ResourceId::Name(const std::u32string& text) {
    ResourceId id{false, 0, {}};
    for (char32_t c : text)
        id.name += (c >= 'a' && c <= 'z') ? char32_t(c - 'a' + 'A') : c;
    return id;
}

std::string ResourceId::Text() const { return isNumber ? "#" + std::to_string(number) : Narrow(name); }

void ByteWriter::Utf16(const std::u32string& text, bool terminate) {
    for (char32_t c : text) {
        if (c >= 0x10000) {
            // U+1F600 becomes 0xF600 here, then the pair 0xD83D 0xDE00.
            c -= 0x10000;
            U16(uint16_t(0xD800 + (c >> 10)));
            U16(uint16_t(0xDC00 + (c & 0x3FF)));
        } else {
            U16(uint16_t(c));
        }
    }
    if (terminate)
        U16(0);
}

// Must count exactly the units Utf16 writes, because Finish stores this as the length prefix.
size_t Utf16Length(const std::u32string& text) {
    size_t n = 0;
    for (char32_t c : text)
        n += c >= 0x10000 ? 2 : 1;
    return n;
}

void ResourceScript::Add(Resource resource) {
    for (const Resource& r : resources_) {
        if (r.type == resource.type && r.name == resource.name && r.language == resource.language) {
            std::ostringstream message;
            message << "resource " << resource.name.Text() << " of type " << resource.type.Text() << " (language 0x"
                    << std::hex << resource.language << ") defined twice; first at " << r.place.Text();
            throw ScriptError(resource.place, message.str());
        }
    }
    resources_.push_back(std::move(resource));
}

void ResourceScript::AddString(uint16_t language, uint16_t id, const std::u32string& text, const SourcePlace& place) {
    // Id 100 falls in block 100 / 16 + 1 = 7, at entry 100 & 15 = 4.
    StringBlock& block = stringBlocks_[{language, uint16_t((id >> 4) + 1)}];
    if (!block.entries[0] && !block.entries[1] && block.place.file.empty())
        block.place = place;
    auto& entry = block.entries[id & 15];
    // A string defined as empty still counts as defined, since the optional then holds a value.
    if (entry)
        throw ScriptError(place, "string id " + std::to_string(id) + " defined twice in one language");
    if (Utf16Length(text) > 0xFFFF)
        throw ScriptError(place, "string " + std::to_string(id) + " is too long");
    entry = text;
}

std::vector<Resource> ResourceScript::Finish() const {
    std::vector<Resource> all = resources_;
    for (const auto& [key, block] : stringBlocks_) {
        ByteWriter bytes;
        // Position gives a string its id, so a missing entry is still written, as length 0.
        for (const auto& entry : block.entries) {
            std::u32string text = entry.value_or(std::u32string());
            bytes.U16(uint16_t(Utf16Length(text)));
            bytes.Utf16(text, false);
        }
        all.push_back(Resource{ResourceId::Number(ResourceType::String), ResourceId::Number(key.second), key.first,
                               bytes.Take(), block.place});
    }
    return all;
}

} // namespace QorRc
