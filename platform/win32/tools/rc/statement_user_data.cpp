// RCDATA and user-defined resource types: "name TYPE [flags] file" (the file's bytes) or
// "name TYPE [options] BEGIN data END" (numbers as WORDs, L-suffixed ones as DWORDs, strings as bytes, L"..." as
// UTF-16, without terminators).
#include <fstream>
#include <iterator>

#include "statements.h"

namespace QorRc {

// Settles the type id first, then takes the data from a file or from an inline block. A string
// right after the options is a file name; inline strings are recognised only behind BEGIN.
void ParseUserData(Parser& parser, const ResourceId& name, const Token& type) {
    ResourceId typeId;
    if (type.IsKeyword("RCDATA")) {
        typeId = ResourceId::Number(ResourceType::RcData);
    } else if (type.kind == TokenKind::Number) {
        if (type.value > 0xFFFF)
            parser.Fail(type, "resource type out of range");
        typeId = ResourceId::Number(uint16_t(type.value));
    } else {
        // A quoted type name is held in the token's string, a bare word in its text.
        typeId = ResourceId::Name(type.kind == TokenKind::String ? type.string
                                                                 : std::u32string(type.text.begin(), type.text.end()));
    }
    parser.SkipMemoryFlags();
    Resource r = parser.MakeResource(typeId, name, type);
    r.language = parser.LanguageOption(r.language);
    if (parser.AtString()) {
        const Token& fileToken = parser.Peek();
        std::filesystem::path path = parser.ResolveFile(parser.String(), fileToken);
        std::ifstream in(path, std::ios::binary);
        if (!in)
            parser.Fail(fileToken, "cannot read '" + path.string() + "'");
        // Stream buffer iterators copy the bytes unformatted, white space included. An empty file
        // gives a resource with no data.
        r.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        ByteWriter w;
        parser.ExpectBegin();
        while (!parser.AtEndOfBlock()) {
            if (parser.AtString()) {
                const Token& t = parser.Next();
                if (t.isWide) {
                    w.Utf16(t.string, false);
                } else {
                    // Narrow strings go out one byte per narrowed character, so "AB" adds 2 bytes
                    // and L"AB" adds 4.
                    for (char c : Narrow(t.string))
                        w.U8(uint8_t(c));
                }
            } else {
                // Values are packed without padding: "1, 2L" takes 2 + 4 = 6 bytes, with the DWORD
                // at offset 2.
                WriteDataNumber(parser, w);
            }
            // Lets items follow each other with or without a comma.
            parser.SkipComma();
        }
        parser.ExpectEndOfBlock();
        r.data = w.Take();
    }
    parser.Script().Add(std::move(r));
}

} // namespace QorRc
