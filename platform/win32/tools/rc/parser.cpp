// The cursor, the value helpers and the top-level loop.
#include "parser.h"

#include "statements.h"

namespace QorRc {

namespace {
// Walks the lexer's finished token list with one cursor, at_, and hands each statement to the
// parser that knows it. Run reads the start of a statement, looks up the matching function and
// passes it this object, so the function reads the rest through the same cursor. The Accept
// methods advance only on a match, while the Expect methods fail without one, and failures leave
// as a ScriptError. Numbers come from a recursive descent, one method per precedence level from
// OrExpression down to UnaryExpression.
const char* const kMemoryFlags[] = {"PRELOAD", "LOADONCALL", "MOVEABLE", "FIXED",    "DISCARDABLE",
                                    "PURE",    "IMPURE",     "SHARED",   "NONSHARED"};
}

void Parser::Run() {
    while (!AtEnd()) {
        const Token& first = Next();
        if (first.kind == TokenKind::Identifier) {
            // Statement keywords are tried before names, so an identifier that matches one is not
            // read as a resource name.
            if (StatementParser statement = FindStatement(first)) {
                statement(*this, first);
                continue;
            }
        }
        // "name TYPE ...": the name is a number, a string or an identifier.
        ResourceId name;
        if (first.kind == TokenKind::Number) {
            // Steps back so that Number sees the whole expression: "100 + 1 ICON" names resource
            // 101.
            --at_;
            unsigned long n = Number();
            if (n > 0xFFFF)
                Fail(first, "resource id " + std::to_string(n) + " is out of range");
            name = ResourceId::Number(uint16_t(n));
        } else if (first.kind == TokenKind::Identifier || first.kind == TokenKind::String) {
            name = ResourceId::Name(
                first.kind == TokenKind::String ? first.string : std::u32string(first.text.begin(), first.text.end()));
        } else {
            Fail(first, "unexpected '" + first.text + "'");
        }
        if (AtEnd())
            Fail(first, "resource type expected after '" + first.text + "'");
        const Token& type = Next();
        // Only identifiers are looked up; a number, a string or an unknown identifier goes on to
        // ParseUserData.
        if (type.kind == TokenKind::Identifier) {
            if (ResourceParser parse = FindResourceType(type)) {
                parse(*this, name, type);
                continue;
            }
        }
        if (type.kind != TokenKind::Identifier && type.kind != TokenKind::Number && type.kind != TokenKind::String)
            Fail(type, "resource type expected, found '" + type.text + "'");
        ParseUserData(*this, name, type);
    }
}

const Token& Parser::Peek(size_t ahead) const {
    if (at_ + ahead >= tokens_.size())
        Fail("unexpected end of the script");
    return tokens_[at_ + ahead];
}

const Token& Parser::Next() {
    // Peek throws at the end of the list, so the cursor is not advanced past it.
    const Token& t = Peek();
    ++at_;
    return t;
}

bool Parser::AcceptPunct(const char* p) {
    if (!AtEnd() && Peek().IsPunct(p)) {
        ++at_;
        return true;
    }
    return false;
}

void Parser::ExpectPunct(const char* p) {
    if (!AcceptPunct(p))
        Fail(AtEnd() ? tokens_.back() : Peek(), std::string("'") + p + "' expected");
}

bool Parser::AcceptKeyword(const char* keyword) {
    if (!AtEnd() && Peek().IsKeyword(keyword)) {
        ++at_;
        return true;
    }
    return false;
}

bool Parser::AtBegin() const { return !AtEnd() && (Peek().IsPunct("{") || Peek().IsKeyword("BEGIN")); }

void Parser::ExpectBegin() {
    if (!AtBegin())
        Fail(AtEnd() ? tokens_.back() : Peek(), "BEGIN expected");
    ++at_;
}

bool Parser::AtEndOfBlock() const { return !AtEnd() && (Peek().IsPunct("}") || Peek().IsKeyword("END")); }

void Parser::ExpectEndOfBlock() {
    if (!AtEndOfBlock())
        Fail(AtEnd() ? tokens_.back() : Peek(), "END expected");
    ++at_;
}

void Parser::Fail(const std::string& message) const {
    // At the end of the script at_ is one past the last token, so it is clamped to report the last
    // place read; an empty list reports an empty place.
    Fail(tokens_.empty() ? Token{} : tokens_[std::min(at_, tokens_.size() - 1)], message);
}

void Parser::Fail(const Token& at, const std::string& message) const { throw ScriptError(at.place, message); }

// Tells whether the next token can start an expression. The set must match what UnaryExpression
// accepts, so a new prefix operator belongs in both.
bool Parser::AtNumber() const {
    if (AtEnd())
        return false;
    const Token& t = Peek();
    return t.kind == TokenKind::Number || t.IsPunct("(") || t.IsPunct("-") || t.IsPunct("~") || t.IsKeyword("NOT");
}

// The mask gives the same 32-bit result where unsigned long has 64 bits: -1 becomes 0xFFFFFFFF.
unsigned long Parser::Number() { return OrExpression() & 0xFFFFFFFFul; }

// | and & share one level and run left to right, unlike in C: "1 | 2 & 2" is (1 | 2) & 2 = 2, not
// 3.
unsigned long Parser::OrExpression() {
    unsigned long v = AddExpression();
    for (;;) {
        if (AcceptPunct("|")) {
            // NOT must be taken here, before UnaryExpression turns it into a plain complement that
            // would set every other bit. "0x50 | NOT 0x10" gives 0x40.
            if (AcceptKeyword("NOT"))
                v &= ~AddExpression(); // "style | NOT flag" clears the flag
            else
                v |= AddExpression();
        } else if (AcceptPunct("&")) {
            v &= AddExpression();
        } else {
            return v;
        }
    }
}

unsigned long Parser::AddExpression() {
    unsigned long v = MulExpression();
    for (;;) {
        if (AcceptPunct("+"))
            v += MulExpression();
        else if (AcceptPunct("-"))
            v -= MulExpression();
        else
            return v;
    }
}

unsigned long Parser::MulExpression() {
    unsigned long v = UnaryExpression();
    for (;;) {
        if (AcceptPunct("*")) {
            v *= UnaryExpression();
        } else if (!AtEnd() && Peek().IsPunct("/")) {
            // The operator's token is kept so that a zero divisor is reported at the slash, not
            // after the operand.
            const Token& slash = Next();
            unsigned long d = UnaryExpression();
            if (d == 0)
                Fail(slash, "division by zero");
            v /= d;
        } else {
            return v;
        }
    }
}

// Prefix operators apply from the right, through recursion: "- ~ 0" is 0 minus all ones, which
// wraps to 1.
unsigned long Parser::UnaryExpression() {
    if (AcceptPunct("-"))
        return 0ul - UnaryExpression();
    if (AcceptPunct("~") || AcceptKeyword("NOT"))
        return ~UnaryExpression();
    if (AcceptPunct("(")) {
        unsigned long v = OrExpression();
        ExpectPunct(")");
        return v;
    }
    const Token& t = Next();
    if (t.kind != TokenKind::Number)
        Fail(t, "number expected, found '" + t.text + "'" +
                    (t.kind == TokenKind::Identifier ? " (an undefined identifier?)" : ""));
    if (t.malformed)
        Fail(t, "malformed number '" + t.text + "'");
    return t.value;
}

// Adjacent literals join until another kind of token follows, so a comma must separate two string
// arguments.
std::u32string Parser::String() {
    const Token& t = Next();
    if (t.kind != TokenKind::String)
        Fail(t, "string expected, found '" + t.text + "'");
    std::u32string text = t.string;
    while (AtString())
        text += Next().string;
    return text;
}

ResourceId Parser::NameOrId() {
    const Token& t = Peek();
    if (t.kind == TokenKind::String) {
        ++at_;
        return ResourceId::Name(t.string);
    }
    // An identifier is a name by itself, so a misspelled macro yields a name, not an error. NOT is
    // left out because it starts an expression.
    if (t.kind == TokenKind::Identifier && !t.IsKeyword("NOT")) {
        ++at_;
        return ResourceId::Name(std::u32string(t.text.begin(), t.text.end()));
    }
    unsigned long n = Number();
    // Negative values fail here too, since Number returns them as large unsigned ones.
    if (n > 0xFFFF)
        Fail(t, "id " + std::to_string(n) + " is out of range");
    return ResourceId::Number(uint16_t(n));
}

// Repeats the pass over the table until one finds nothing, so the flags may come in any order:
// "DISCARDABLE PRELOAD" takes two passes, and a third ends the loop.
void Parser::SkipMemoryFlags() {
    for (bool more = true; more && !AtEnd();) {
        more = false;
        for (const char* flag : kMemoryFlags)
            if (AcceptKeyword(flag))
                more = true;
    }
}

uint16_t Parser::LanguageOption(uint16_t language) {
    for (;;) {
        if (AcceptKeyword("LANGUAGE")) {
            unsigned long primary = Number();
            ExpectPunct(",");
            unsigned long sub = Number();
            // The sublanguage sits above the 10 bits of the primary language: "LANGUAGE 9, 1"
            // gives 0x409. A later LANGUAGE replaces an earlier one, and script_.language stays as
            // it was.
            language = uint16_t((sub << 10) | (primary & 0x3FF));
        } else if (AcceptKeyword("CHARACTERISTICS") || AcceptKeyword("VERSION")) {
            Number();
        } else {
            return language;
        }
    }
}

// The token's own file is the starting folder, so a name inside an included file resolves from
// there. An empty path means not found; a found file is also recorded as a dependency.
std::filesystem::path Parser::ResolveFile(const std::u32string& name, const Token& at) const {
    std::filesystem::path found = lexer_.FindFile(Narrow(name), at.place.file, false);
    if (found.empty())
        Fail(at, "cannot find file '" + Narrow(name) + "'");
    script_.AddDependency(std::filesystem::weakly_canonical(found).string());
    return found;
}

// Leaves data empty for the caller to fill, and takes the script's language as it stands at this
// moment.
Resource Parser::MakeResource(ResourceId type, ResourceId name, const Token& at) const {
    Resource r;
    r.type = std::move(type);
    r.name = std::move(name);
    r.language = script_.language;
    r.place = at.place;
    return r;
}

} // namespace QorRc
