// The dispatch tables of the statement parsers. A new statement kind is one parser file and one row here.
#include "statements.h"

namespace QorRc {

namespace {

const StatementEntry kStatements[] = {
    {"LANGUAGE", ParseLanguage},
    {"STRINGTABLE", ParseStringTable},
};

const ResourceEntry kResourceTypes[] = {
    {"VERSIONINFO", ParseVersionInfo},
    {"RCDATA", ParseUserData},
    {"DIALOGEX", ParseDialog},
    {"DIALOG", ParseDialog},
    {"BITMAP", ParseBitmap},
};

} // namespace

StatementParser FindStatement(const Token& keyword) {
    for (const StatementEntry& e : kStatements)
        if (keyword.IsKeyword(e.keyword))
            return e.parse;
    return nullptr;
}

ResourceParser FindResourceType(const Token& type) {
    for (const ResourceEntry& e : kResourceTypes)
        if (type.IsKeyword(e.type))
            return e.parse;
    return nullptr;
}

void WriteDataNumber(Parser& parser, ByteWriter& w) {
    bool isLong = parser.Peek().isLong;
    unsigned long v = parser.Number();
    if (isLong)
        w.U32(uint32_t(v));
    else
        w.U16(uint16_t(v));
}

} // namespace QorRc
