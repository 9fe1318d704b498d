// The statement parsers and their dispatch tables. A statement is either a keyword statement ("LANGUAGE ...",
// "STRINGTABLE ...") or a resource "name TYPE ..."; each parser file implements one statement kind.
#pragma once

#include "parser.h"

namespace QorRc {

// Called with the cursor behind the keyword.
using StatementParser = void (*)(Parser& parser, const Token& keyword);
// Called with the cursor behind the type keyword.
using ResourceParser = void (*)(Parser& parser, const ResourceId& name, const Token& type);

struct StatementEntry {
    const char* keyword;
    StatementParser parse;
};

struct ResourceEntry {
    const char* type;
    ResourceParser parse;
};

// The dispatch tables (statements.cpp); lookups are case-insensitive.
StatementParser FindStatement(const Token& keyword);
ResourceParser FindResourceType(const Token& type);

// A data number of RCDATA and VALUE blocks, written as a DWORD when it has an L suffix, else as a WORD.
void WriteDataNumber(Parser& parser, ByteWriter& w);

// statement_language.cpp
void ParseLanguage(Parser& parser, const Token& keyword);
// statement_string_table.cpp
void ParseStringTable(Parser& parser, const Token& keyword);
// statement_version_info.cpp
void ParseVersionInfo(Parser& parser, const ResourceId& name, const Token& type);
// statement_user_data.cpp: RCDATA and user-defined types ("name TYPE file" or a BEGIN ... END data block).
void ParseUserData(Parser& parser, const ResourceId& name, const Token& type);
// statement_dialog.cpp: DIALOGEX and DIALOG, both compiled to the extended template layout.
void ParseDialog(Parser& parser, const ResourceId& name, const Token& type);
// statement_bitmap.cpp: BITMAP file entries.
void ParseBitmap(Parser& parser, const ResourceId& name, const Token& type);

} // namespace QorRc
