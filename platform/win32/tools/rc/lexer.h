// The resource script lexer: reads a script and the files it includes, runs the preprocessor (#include,
// #define, #undef, #if/#ifdef/#ifndef/#elif/#else/#endif, #pragma code_page, #error) and yields tokens with macros
// expanded. Header files (.h, .hpp, .c, .inl) contribute only their directives, as with the Windows resource
// compiler.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace QorRc {

struct SourcePlace {
    std::string file;
    int line = 0;
    std::string Text() const { return file + "(" + std::to_string(line) + ")"; }
};

// A failure in the script: reported as "file(line): error: message".
class ScriptError : public std::runtime_error {
public:
    ScriptError(const SourcePlace& place, const std::string& message)
        : std::runtime_error(place.Text() + ": error: " + message) {}
};

enum class TokenKind { Identifier, Number, String, Punctuator, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;        // identifier or punctuator spelling; a number's spelling
    unsigned long value = 0; // numbers
    bool isLong = false;     // a number with an L suffix
    bool malformed = false;  // a number that is no integer (such as 1.5): an error where a value is needed
    std::u32string string;   // string literals, decoded
    bool isWide = false;     // L"..."
    SourcePlace place;

    bool Is(TokenKind k, const char* spelling) const { return kind == k && text == spelling; }
    bool IsPunct(const char* spelling) const { return Is(TokenKind::Punctuator, spelling); }
    // Identifiers compare case-insensitively, as keywords of the script do.
    bool IsKeyword(const char* keyword) const;
};

struct Macro {
    bool functionLike = false;
    std::vector<std::string> parameters;
    std::vector<Token> body;
};

class Lexer {
public:
    explicit Lexer(std::vector<std::filesystem::path> includeDirs);

    void Define(const std::string& name, const std::string& value);
    // Reads the script (and its includes) into the token list.
    void Load(const std::filesystem::path& script);

    const std::vector<Token>& Tokens() const { return tokens_; }
    // Every file read, for the dependency file.
    const std::set<std::string>& FilesRead() const { return filesRead_; }
    // Finds a file named by the script (relative to the including file's folder, then the include folders).
    std::filesystem::path FindFile(const std::string& name, const std::filesystem::path& from, bool angled) const;

private:
    struct FileState;

    void ReadFile(const std::filesystem::path& path, const SourcePlace& from);
    void Directive(FileState& file, const std::string& line, int lineNumber);
    std::vector<Token> Tokenize(const std::u32string& text, const SourcePlace& place, int codePage);
    std::vector<Token> Expand(const std::vector<Token>& input, std::set<std::string> active) const;
    long long Evaluate(std::vector<Token> tokens, const SourcePlace& place, const std::filesystem::path& from) const;
    void AddMacro(const std::u32string& text, const SourcePlace& place, int codePage);

    std::vector<std::filesystem::path> includeDirs_;
    std::map<std::string, Macro> macros_;
    std::vector<Token> tokens_;
    std::set<std::string> filesRead_;
    std::set<std::string> onceFiles_;
    int depth_ = 0;
};

std::string Narrow(const std::u32string& text);

} // namespace QorRc
