// The statement-level parser: a cursor over the tokens with the helpers every statement parser uses, and the
// top-level loop that dispatches to the statement parsers (statements.cpp holds the dispatch tables).
#pragma once

#include <filesystem>

#include "lexer.h"
#include "resource_script.h"

namespace QorRc {

class Parser {
public:
    Parser(const Lexer& lexer, ResourceScript& script) : lexer_(lexer), tokens_(lexer.Tokens()), script_(script) {}

    // Parses every statement of the script.
    void Run();

    ResourceScript& Script() { return script_; }

    // ---- The cursor ----
    bool AtEnd() const { return at_ >= tokens_.size(); }
    const Token& Peek(size_t ahead = 0) const;
    const Token& Next();
    bool AcceptPunct(const char* p);
    void ExpectPunct(const char* p);
    bool AcceptKeyword(const char* keyword);
    // BEGIN or "{" / END or "}".
    bool AtBegin() const;
    void ExpectBegin();
    bool AtEndOfBlock() const;
    void ExpectEndOfBlock();
    // A "," that separates arguments, when present.
    void SkipComma() { AcceptPunct(","); }
    [[noreturn]] void Fail(const std::string& message) const;
    [[noreturn]] void Fail(const Token& at, const std::string& message) const;

    // ---- Values ----
    // A numeric expression: numbers, ( ), unary - ~ NOT, * / + - & |, "| NOT x" clearing bits as in styles.
    unsigned long Number();
    bool AtNumber() const;
    // One string literal, or several adjacent ones joined.
    std::u32string String();
    bool AtString() const { return !AtEnd() && Peek().kind == TokenKind::String; }
    // A resource name: a number (expression), a string or an identifier (upper-cased).
    ResourceId NameOrId();
    // Memory flags after a resource type (PRELOAD, DISCARDABLE, ...) are accepted and ignored.
    void SkipMemoryFlags();
    // The optional statements between a resource header and its BEGIN: LANGUAGE (returned), CHARACTERISTICS,
    // VERSION. Others the caller handles.
    uint16_t LanguageOption(uint16_t language);
    // A file named by the script, relative to the script's folder or the include folders.
    std::filesystem::path ResolveFile(const std::u32string& name, const Token& at) const;
    // A new resource of the current language at the token's place.
    Resource MakeResource(ResourceId type, ResourceId name, const Token& at) const;

private:
    unsigned long OrExpression();
    unsigned long AddExpression();
    unsigned long MulExpression();
    unsigned long UnaryExpression();

    const Lexer& lexer_;
    const std::vector<Token>& tokens_;
    ResourceScript& script_;
    size_t at_ = 0;
};

} // namespace QorRc
