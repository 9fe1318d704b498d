// name VERSIONINFO fixed-info BEGIN BLOCK "StringFileInfo" ... BLOCK "VarFileInfo" ... END, compiled to the
// VS_VERSIONINFO layout: nodes {wLength, wValueLength, wType, key (UTF-16, terminated), padding to 32 bits, value,
// padding, children}; text values count their length in UTF-16 units (terminator included), binary ones in bytes.
#include "statements.h"

namespace QorRc {

namespace {

// Values not given in the statement stay 0 and are still written, as the fixed block has a
// constant size.
struct FixedInfo {
    uint32_t fileVersion[2] = {0, 0};
    uint32_t productVersion[2] = {0, 0};
    uint32_t flagsMask = 0, flags = 0, os = 0, type = 0, subtype = 0;
};

// Reads one to four comma-separated parts and packs two into each DWORD, the earlier one in the
// high half: 1,2,3,4 gives 0x00010002 and 0x00030004, while 2,5 gives 0x00020005 and 0.
void ReadVersion(Parser& parser, uint32_t out[2]) {
    unsigned long v[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        v[i] = parser.Number() & 0xFFFF;
        if (i < 3 && !parser.AcceptPunct(","))
            break;
    }
    out[0] = uint32_t((v[0] << 16) | v[1]);
    out[1] = uint32_t((v[2] << 16) | v[3]);
}

// One node, written at the writer's current (aligned) end; returns its length.
class NodeWriter {
public:
    explicit NodeWriter(ByteWriter& w) : w_(w) {}

    // Writes the node header and key and pads to where the value starts. For "VS_VERSION_INFO" the
    // header takes 6 bytes and the key 32, so 38 is padded to 40. Value and children must be
    // written between Begin and End.
    void Begin(const std::u32string& key, uint16_t valueLength, uint16_t type) {
        w_.Align4();
        start_ = w_.Size();
        w_.U16(0); // wLength, patched at End
        w_.U16(valueLength);
        w_.U16(type);
        w_.Utf16(key, true);
        w_.Align4();
    }
    // Takes the length from the bytes written since Begin, so nested nodes have to be ended first.
    // Padding after this node is added by the next Begin and is not counted.
    void End() { w_.Patch16(start_, uint16_t(w_.Size() - start_)); }
    size_t Start() const { return start_; }

private:
    // Shared by all nested nodes; each NodeWriter only remembers its own start offset.
    ByteWriter& w_;
    size_t start_ = 0;
};

// Parses the value before Begin for text, whose length is then known, but after Begin for numbers,
// whose length is patched in later. A key without a value becomes a binary node of length 0.
void ParseValue(Parser& parser, ByteWriter& w) {
    const Token& at = parser.Peek();
    std::u32string key = parser.String();
    NodeWriter node(w);
    // Text when the first value is a string; otherwise WORDs (DWORDs with an L suffix).
    if (parser.AcceptPunct(",") && parser.AtString()) {
        std::u32string text = parser.String();
        // Further strings behind commas are joined to one text with nothing between them.
        while (parser.AcceptPunct(","))
            text += parser.String();
        // The length counts UTF-16 units with the terminator: "1.0" gives 4, though it takes 8
        // bytes.
        node.Begin(key, uint16_t(Utf16Length(text) + 1), 1);
        w.Utf16(text, true);
    } else {
        node.Begin(key, 0, 0);
        size_t valueStart = w.Size();
        while (parser.AtNumber()) {
            WriteDataNumber(parser, w);
            if (!parser.AcceptPunct(","))
                break;
        }
        if (w.Size() - valueStart > 0xFFFF)
            parser.Fail(at, "VALUE too long");
        // Offset 2 is wValueLength, behind the 16-bit wLength. Two plain numbers such as 0x409,
        // 1200 make it 4 bytes.
        w.Patch16(node.Start() + 2, uint16_t(w.Size() - valueStart));
    }
    node.End();
}

void ParseBlockBody(Parser& parser, ByteWriter& w);

// Recurses through ParseBlockBody for nested blocks. The node stays open meanwhile, so its length
// covers all its children.
void ParseBlock(Parser& parser, ByteWriter& w) {
    std::u32string key = parser.String();
    NodeWriter node(w);
    node.Begin(key, 0, 1);
    ParseBlockBody(parser, w);
    node.End();
}

void ParseBlockBody(Parser& parser, ByteWriter& w) {
    parser.ExpectBegin();
    while (!parser.AtEndOfBlock()) {
        if (parser.AcceptKeyword("BLOCK"))
            ParseBlock(parser, w);
        else if (parser.AcceptKeyword("VALUE"))
            ParseValue(parser, w);
        else
            parser.Fail(parser.Peek(), "BLOCK or VALUE expected, found '" + parser.Peek().text + "'");
    }
    parser.ExpectEndOfBlock();
}

} // namespace

void ParseVersionInfo(Parser& parser, const ResourceId& name, const Token& type) {
    FixedInfo fixed;
    uint16_t language = parser.Script().language;
    // The fixed options may come in different orders and are all optional; the first other token
    // ends the loop and has to open the block.
    for (;;) {
        if (parser.AcceptKeyword("FILEVERSION"))
            ReadVersion(parser, fixed.fileVersion);
        else if (parser.AcceptKeyword("PRODUCTVERSION"))
            ReadVersion(parser, fixed.productVersion);
        else if (parser.AcceptKeyword("FILEFLAGSMASK"))
            fixed.flagsMask = uint32_t(parser.Number());
        else if (parser.AcceptKeyword("FILEFLAGS"))
            fixed.flags = uint32_t(parser.Number());
        else if (parser.AcceptKeyword("FILEOS"))
            fixed.os = uint32_t(parser.Number());
        else if (parser.AcceptKeyword("FILETYPE"))
            fixed.type = uint32_t(parser.Number());
        else if (parser.AcceptKeyword("FILESUBTYPE"))
            fixed.subtype = uint32_t(parser.Number());
        else if (parser.Peek().IsKeyword("LANGUAGE"))
            language = parser.LanguageOption(language);
        else
            break;
    }

    ByteWriter w;
    NodeWriter root(w);
    // The 52 is the size in bytes of the 13 DWORDs written next, so the two must change together.
    root.Begin(U"VS_VERSION_INFO", 52, 0);
    const uint32_t words[13] = {0xFEEF04BDu,
                                0x00010000u,
                                fixed.fileVersion[0],
                                fixed.fileVersion[1],
                                fixed.productVersion[0],
                                fixed.productVersion[1],
                                fixed.flagsMask,
                                fixed.flags,
                                fixed.os,
                                fixed.type,
                                fixed.subtype,
                                0,
                                0};
    for (uint32_t v : words)
        w.U32(v);
    ParseBlockBody(parser, w);
    root.End();

    // The resource is made only after the body is parsed, which is why the language is gathered in
    // a local variable until here.
    Resource r = parser.MakeResource(ResourceId::Number(ResourceType::Version), name, type);
    r.language = language;
    r.data = w.Take();
    parser.Script().Add(std::move(r));
}

} // namespace QorRc
