// LANGUAGE primary, sub: the language of the resources that follow.
#include "statements.h"

namespace QorRc {

void ParseLanguage(Parser& parser, const Token&) {
    unsigned long primary = parser.Number();
    parser.ExpectPunct(",");
    unsigned long sub = parser.Number();
    if (primary > 0x3FF || sub > 0x3F)
        parser.Fail("LANGUAGE values out of range");
    parser.Script().language = uint16_t((sub << 10) | primary);
}

} // namespace QorRc
