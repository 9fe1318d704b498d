// What a script compiles to: resources in their Windows binary layout, each with type, name and language.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lexer.h"

namespace QorRc {

// A resource type or name: a 16-bit id, or a name (kept in upper case, as Windows compares names).
struct ResourceId {
    bool isNumber = true;
    uint16_t number = 0;
    std::u32string name;

    static ResourceId Number(uint16_t n) { return ResourceId{true, n, {}}; }
    static ResourceId Name(const std::u32string& text);
    std::string Text() const; // "#6" or the name
    bool operator<(const ResourceId& o) const {
        return isNumber != o.isNumber ? isNumber : isNumber ? number < o.number : name < o.name;
    }
    bool operator==(const ResourceId& o) const {
        return isNumber == o.isNumber && number == o.number && name == o.name;
    }
};

// Integer resource types.
namespace ResourceType {
constexpr uint16_t Cursor = 1, Bitmap = 2, Icon = 3, Menu = 4, Dialog = 5, String = 6, Accelerator = 9, RcData = 10,
                   GroupIcon = 14, Version = 16, Html = 23, Manifest = 24;
}

struct Resource {
    ResourceId type;
    ResourceId name;
    uint16_t language = 0;
    std::vector<uint8_t> data;
    SourcePlace place;
};

// Little-endian bytes in the layouts Windows resources use.
class ByteWriter {
public:
    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v) {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v) {
        U16(uint16_t(v));
        U16(uint16_t(v >> 16));
    }
    void Append(const std::vector<uint8_t>& more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }
    // UTF-16 code units (surrogate pairs above U+FFFF), optionally terminated.
    void Utf16(const std::u32string& text, bool terminate);
    void Align4() {
        while (bytes_.size() % 4)
            U8(0);
    }
    void Patch16(size_t at, uint16_t v) {
        bytes_[at] = uint8_t(v);
        bytes_[at + 1] = uint8_t(v >> 8);
    }
    size_t Size() const { return bytes_.size(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

// The UTF-16 length of a text.
size_t Utf16Length(const std::u32string& text);

class ResourceScript {
public:
    explicit ResourceScript(uint16_t defaultLanguage) : language(defaultLanguage) {}

    // The language of the resources that follow (LANGUAGE statement).
    uint16_t language;

    // A resource; the same type, name and language twice is an error.
    void Add(Resource resource);
    // A string-table entry; an id used twice in one language is an error.
    void AddString(uint16_t language, uint16_t id, const std::u32string& text, const SourcePlace& place);
    // Every resource, string-table blocks included (16 length-prefixed UTF-16 strings per block id/16 + 1).
    std::vector<Resource> Finish() const;

    // Files that resources were read from, for the dependency file.
    void AddDependency(const std::string& file) { dependencies_.push_back(file); }
    const std::vector<std::string>& Dependencies() const { return dependencies_; }

private:
    std::vector<std::string> dependencies_;
    struct StringBlock {
        std::array<std::optional<std::u32string>, 16> entries;
        SourcePlace place;
    };
    std::vector<Resource> resources_;
    std::map<std::pair<uint16_t, uint16_t>, StringBlock> stringBlocks_; // (language, block id)
};

} // namespace QorRc
