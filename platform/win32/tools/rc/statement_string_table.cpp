// STRINGTABLE [options] BEGIN id[,] "text" ... END. Entries of all tables of one language are gathered into
// blocks of 16 (see ResourceScript::Finish).
#include "statements.h"

namespace QorRc {

void ParseStringTable(Parser& parser, const Token&) {
    parser.SkipMemoryFlags();
    uint16_t language = parser.LanguageOption(parser.Script().language);
    parser.ExpectBegin();
    while (!parser.AtEndOfBlock()) {
        const Token& at = parser.Peek();
        unsigned long id = parser.Number();
        if (id > 0xFFFF)
            parser.Fail(at, "string id " + std::to_string(id) + " is out of range");
        parser.SkipComma();
        std::u32string text = parser.String();
        parser.Script().AddString(language, uint16_t(id), text, at.place);
    }
    parser.ExpectEndOfBlock();
}

} // namespace QorRc
