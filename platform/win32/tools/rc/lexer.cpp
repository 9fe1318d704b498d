// The preprocessor and tokenizer of resource scripts.
#include "lexer.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "utf8_encode.h"

namespace QorRc {

namespace fs = std::filesystem;

namespace {

// Turns a resource script and its includes into one flat list of macro-expanded tokens. ReadFile
// splits a file into lines, joins continuations, decodes, strips comments, and then hands each
// line either to Directive or through Tokenize and Expand into tokens_. Directive updates the
// macro table and the per-file condition stack, and calls ReadFile again for includes. Macros and
// tokens are shared by all the files read, in reading order, while the code page and the open
// conditions belong to a single file.
constexpr int kUtf8 = 65001;

// 0x80..0x9F of Windows-1252.
constexpr char32_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A bad lead byte, a cut-off sequence or a wrong continuation byte fails the whole text, and out
// then holds a partial result that the caller must discard. The bytes E2 82 AC start with 2,
// become 0x82 and end as U+20AC.
bool DecodeUtf8(const std::string& bytes, std::u32string& out) {
    out.clear();
    for (size_t i = 0; i < bytes.size();) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || (extra > 0 && i + size_t(extra) >= bytes.size()))
            return false;
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k <= extra; ++k) {
            unsigned char n = static_cast<unsigned char>(bytes[i + size_t(k)]);
            if ((n & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (n & 0x3F);
        }
        out += c;
        i += size_t(extra) + 1;
    }
    return true;
}

// Chooses per call, and thus per logical line in ReadFile, so one line with invalid UTF-8 falls
// back to Windows-1252 while its neighbours stay UTF-8. Any code page other than 65001 is read as
// Windows-1252.
std::u32string Decode(const std::string& bytes, int codePage) {
    std::u32string out;
    if (codePage == kUtf8 && DecodeUtf8(bytes, out))
        return out;
    // Windows-1252 (also the fallback for bytes that are not UTF-8).
    out.clear();
    for (unsigned char b : bytes)
        out += (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : char32_t(b);
    return out;
}

// Carriage returns count as space, which is how the \r of CRLF files disappears from lines split
// at \n.
bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
// The range test comes first because isalpha is defined only for unsigned char values and EOF.
bool IsIdentStart(char32_t c) { return c == '_' || (c < 0x80 && std::isalpha(int(c))); }
bool IsIdentChar(char32_t c) { return c == '_' || (c < 0x80 && std::isalnum(int(c))); }
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }

std::u32string Trim(const std::u32string& s) {
    size_t a = 0, b = s.size();
    while (a < b && IsSpace(s[a]))
        ++a;
    while (b > a && IsSpace(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

// Decides by extension, ignoring case, whether ReadFile takes only directives from a file. Without
// this, C declarations in a header would end up among the resource tokens.
bool IsHeaderFile(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".h" || ext == ".hpp" || ext == ".hh" || ext == ".c" || ext == ".cpp" || ext == ".inl";
}

// Splits a file's bytes into lines of bytes (UTF-16 files are decoded whole, as UTF-8 lines).
std::vector<std::string> SplitLines(std::string bytes) {
    // FF FE marks little-endian UTF-16. Converting it to UTF-8 here lets the later steps treat it
    // like other files, whose code page starts as UTF-8.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::string utf8;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            char32_t c = char32_t(static_cast<unsigned char>(bytes[i])) |
                         (char32_t(static_cast<unsigned char>(bytes[i + 1])) << 8);
            if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
                char32_t low = char32_t(static_cast<unsigned char>(bytes[i + 2])) |
                               (char32_t(static_cast<unsigned char>(bytes[i + 3])) << 8);
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
            utf8 += Narrow(std::u32string(1, c));
        }
        bytes = utf8;
    } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        bytes.erase(0, 3);
    }
    std::vector<std::string> lines;
    std::string line;
    for (char c : bytes) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    lines.push_back(line);
    return lines;
}

// Removes comments from one logical line; `inComment` carries a block comment across lines.
std::u32string StripComments(const std::u32string& line, bool& inComment) {
    std::u32string out;
    char32_t quote = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        char32_t c = line[i];
        if (inComment) {
            if (c == '*' && i + 1 < line.size() && line[i + 1] == '/') {
                inComment = false;
                ++i;
                out += ' ';
            }
            continue;
        }
        if (quote) {
            out += c;
            // An escaped character is copied with its backslash, so \" does not close the string
            // here and Tokenize still sees the escape.
            if (c == '\\' && i + 1 < line.size()) {
                out += line[++i];
            } else if (c == quote) {
                // "" inside a string is an escaped quote in resource scripts.
                if (quote == '"' && i + 1 < line.size() && line[i + 1] == '"')
                    out += line[++i];
                else
                    quote = 0;
            }
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            out += c;
        } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            break;
        } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
            inComment = true;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

int HexValue(char32_t c) {
    if (c >= '0' && c <= '9')
        return int(c - '0');
    if (c >= 'a' && c <= 'f')
        return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return int(c - 'A' + 10);
    return -1;
}

// Reads an escape after a backslash at text[i]; advances i past it.
char32_t ReadEscape(const std::u32string& text, size_t& i, bool wide) {
    char32_t c = text[i++];
    switch (c) {
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'v':
        return '\v';
    case 'x':
    case 'X': {
        char32_t v = 0;
        // Reading stops at the limit, so with wide set \x00412 is U+0041 followed by the character
        // 2.
        int digits = 0, maxDigits = wide ? 4 : 2;
        while (digits < maxDigits && i < text.size() && HexValue(text[i]) >= 0) {
            v = v * 16 + char32_t(HexValue(text[i++]));
            ++digits;
        }
        return v;
    }
    default:
        // Up to three octal digits in total, so \101 is 1, then 8, then 65, the letter A.
        if (c >= '0' && c <= '7') {
            char32_t v = c - '0';
            for (int k = 0; k < 2 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++k)
                v = v * 8 + (text[i++] - '0');
            return v;
        }
        return c; // \\, \", \' and unknown escapes give the character
    }
}

// One open #if. active says whether the current branch is read, parentActive whether the
// surrounding text was, and taken whether some branch has already been chosen, so that later ones
// stay off. In an #if 0, #elif 1, #else chain, taken turns true at #elif and #else stays inactive.
struct Conditional {
    bool parentActive;
    bool active;
    bool taken;
};

} // namespace

std::string Narrow(const std::u32string& text) {
    std::string out;
    for (char32_t c : text)
        Win32Impl::AppendUtf8(out, uint32_t(c));
    return out;
}

// Compares without regard to case, and only for identifiers, so a quoted "BEGIN" is not a keyword.
// Equal lengths are checked first, which keeps the loop inside both strings.
bool Token::IsKeyword(const char* keyword) const {
    if (kind != TokenKind::Identifier || text.size() != std::char_traits<char>::length(keyword))
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(keyword[i])))
            return false;
    return true;
}

struct Lexer::FileState {
    fs::path path;
    int codePage = kUtf8;
    bool headerOnly = false;
    std::vector<Conditional> conditionals;
    bool Active() const { return conditionals.empty() || conditionals.back().active; }
};

Lexer::Lexer(std::vector<fs::path> includeDirs) : includeDirs_(std::move(includeDirs)) {
    // The identifiers every script may use without including the Windows headers.
    Define("RC_INVOKED", "1");
    Define("VS_VERSION_INFO", "1");
    Define("VS_FFI_SIGNATURE", "0xFEEF04BDL");
    Define("VS_FFI_STRUCVERSION", "0x00010000L");
    Define("VS_FFI_FILEFLAGSMASK", "0x0000003FL");
    Define("VS_FF_DEBUG", "0x00000001L");
    Define("VS_FF_PRERELEASE", "0x00000002L");
    Define("VS_FF_PATCHED", "0x00000004L");
    Define("VS_FF_PRIVATEBUILD", "0x00000008L");
    Define("VS_FF_INFOINFERRED", "0x00000010L");
    Define("VS_FF_SPECIALBUILD", "0x00000020L");
    Define("VOS_UNKNOWN", "0x00000000L");
    Define("VOS_NT", "0x00040000L");
    Define("VOS__WINDOWS32", "0x00000004L");
    Define("VOS_NT_WINDOWS32", "0x00040004L");
    Define("VFT_UNKNOWN", "0x00000000L");
    Define("VFT_APP", "0x00000001L");
    Define("VFT_DLL", "0x00000002L");
    Define("VFT_STATIC_LIB", "0x00000007L");
    Define("VFT2_UNKNOWN", "0x00000000L");
}

// Builds the text of a #define line and parses it the same way. The space after the name matters:
// a value such as (1) would otherwise be read as a parameter list.
void Lexer::Define(const std::string& name, const std::string& value) {
    std::u32string text;
    for (unsigned char c : name + " " + value)
        text += char32_t(c);
    AddMacro(text, SourcePlace{"<command line>", 0}, kUtf8);
}

void Lexer::Load(const fs::path& script) { ReadFile(script, SourcePlace{"<command line>", 0}); }

// An absolute name is taken as it is. A quoted name is looked up beside the including file first,
// then in the include directories in order; an angled one skips the first step. An empty path
// means not found.
fs::path Lexer::FindFile(const std::string& name, const fs::path& from, bool angled) const {
    fs::path wanted(name);
    if (wanted.is_absolute())
        return fs::exists(wanted) ? wanted : fs::path();
    if (!angled) {
        fs::path local = from.parent_path() / wanted;
        if (fs::exists(local))
            return local;
    }
    for (const fs::path& dir : includeDirs_)
        if (fs::exists(dir / wanted))
            return dir / wanted;
    return {};
}

void Lexer::ReadFile(const fs::path& path, const SourcePlace& from) {
    std::string canonical = fs::weakly_canonical(path).string();
    if (onceFiles_.count(canonical))
        return;
    // Also ends the recursion of a file that includes itself without a guard.
    if (++depth_ > 40)
        throw ScriptError(from, "#include nested too deeply");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ScriptError(from, "cannot open file '" + path.string() + "'");
    filesRead_.insert(canonical);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    FileState file;
    file.path = path;
    file.headerOnly = IsHeaderFile(path);
    std::vector<std::string> lines = SplitLines(bytes);
    bool inComment = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        int lineNumber = int(i) + 1;
        // Join continued lines (a backslash at the end).
        std::string raw = lines[i];
        auto continued = [](const std::string& s) {
            size_t last = s.find_last_not_of("\r");
            return last != std::string::npos && s[last] == '\\';
        };
        // Cuts the backslash and what follows it, then appends the next line and tests again, so
        // several lines can join. Errors are reported at the first line's number. Joining precedes
        // comment removal, so a // comment ending in a backslash swallows the next line.
        while (continued(raw) && i + 1 < lines.size()) {
            raw.erase(raw.find_last_not_of("\r"));
            raw += lines[++i];
        }
        // Runs for inactive lines too; otherwise a block comment that opens or closes there would
        // leave inComment wrong for the rest.
        std::u32string text = StripComments(Decode(raw, file.codePage), inComment);
        std::u32string trimmed = Trim(text);
        SourcePlace place{path.string(), lineNumber};
        // Directives come before the activity test because #else and #endif must be seen in
        // skipped text, and before the header test because headers contribute their macros.
        if (!trimmed.empty() && trimmed[0] == '#') {
            Directive(file, Narrow(trimmed.substr(1)), lineNumber);
            continue;
        }
        if (!file.Active() || file.headerOnly || trimmed.empty())
            continue;
        // Each logical line is expanded by itself, so a macro call must close its parenthesis on
        // the same line.
        std::vector<Token> tokens = Expand(Tokenize(text, place, file.codePage), {});
        tokens_.insert(tokens_.end(), tokens.begin(), tokens.end());
    }
    if (!file.conditionals.empty())
        throw ScriptError(SourcePlace{path.string(), int(lines.size())}, "#if without #endif");
    --depth_;
}

void Lexer::Directive(FileState& file, const std::string& lineText, int lineNumber) {
    SourcePlace place{file.path.string(), lineNumber};
    std::u32string line;
    for (char32_t c : Decode(lineText, kUtf8))
        line += c;
    line = Trim(line);
    size_t nameEnd = 0;
    while (nameEnd < line.size() && IsIdentChar(line[nameEnd]))
        ++nameEnd;
    std::string name = Narrow(line.substr(0, nameEnd));
    std::u32string rest = Trim(line.substr(nameEnd));

    auto& conds = file.conditionals;
    if (name == "if" || name == "ifdef" || name == "ifndef") {
        bool parent = file.Active();
        bool value = false;
        // In skipped text the expression is not evaluated, so an invalid one raises no error.
        if (parent) {
            if (name == "if") {
                value = Evaluate(Tokenize(rest, place, kUtf8), place, file.path) != 0;
            } else {
                std::string macro = Narrow(rest);
                value = macros_.count(macro) != 0;
                if (name == "ifndef")
                    value = !value;
            }
        }
        // Pushed even under an inactive parent, so that the matching #endif pops this entry and
        // not an outer one.
        conds.push_back({parent, parent && value, parent && value});
        return;
    }
    if (name == "elif") {
        if (conds.empty())
            throw ScriptError(place, "#elif without #if");
        Conditional& c = conds.back();
        // The order of tests matters: once a branch was taken, the expression is not evaluated and
        // cannot raise an error.
        bool value = c.parentActive && !c.taken && Evaluate(Tokenize(rest, place, kUtf8), place, file.path) != 0;
        c.active = value;
        c.taken = c.taken || value;
        return;
    }
    if (name == "else") {
        if (conds.empty())
            throw ScriptError(place, "#else without #if");
        Conditional& c = conds.back();
        c.active = c.parentActive && !c.taken;
        // Keeps an #elif after #else inactive.
        c.taken = true;
        return;
    }
    if (name == "endif") {
        if (conds.empty())
            throw ScriptError(place, "#endif without #if");
        conds.pop_back();
        return;
    }
    // Conditionals are done; the directives below act only in active text.
    if (!file.Active())
        return;

    if (name == "include") {
        std::string target = Narrow(rest);
        bool angled = !target.empty() && target[0] == '<';
        char close = angled ? '>' : '"';
        if (target.size() < 2 || (target[0] != '<' && target[0] != '"') || target.find(close, 1) == std::string::npos)
            throw ScriptError(place, "malformed #include");
        std::string fileName = target.substr(1, target.find(close, 1) - 1);
        fs::path found = FindFile(fileName, file.path, angled);
        // Headers pull in the C and C++ libraries' headers, which hold no resource definitions: skip those.
        if (found.empty() && angled && file.headerOnly)
            return;
        if (found.empty())
            throw ScriptError(place, "cannot find include file '" + fileName + "'");
        ReadFile(found, place);
    } else if (name == "define") {
        AddMacro(rest, place, file.codePage);
    } else if (name == "undef") {
        macros_.erase(Narrow(rest));
    } else if (name == "pragma") {
        std::string text = Narrow(rest);
        if (text == "once") {
            onceFiles_.insert(fs::weakly_canonical(file.path).string());
        } else if (text.rfind("code_page", 0) == 0) {
            // For code_page(1252) the parentheses are at 9 and 14, leaving four characters. The
            // new page applies from the next logical line, as ReadFile decodes line by line.
            size_t open = text.find('('), closeAt = text.find(')');
            if (open == std::string::npos || closeAt == std::string::npos)
                throw ScriptError(place, "malformed #pragma code_page");
            std::string value = text.substr(open + 1, closeAt - open - 1);
            if (value == "DEFAULT")
                file.codePage = kUtf8;
            else
                file.codePage = std::stoi(value);
            if (file.codePage != kUtf8 && file.codePage != 1252)
                throw ScriptError(place, "code page " + value + " is not supported (65001 and 1252 are)");
        }
    } else if (name == "error") {
        throw ScriptError(place, "#error " + Narrow(rest));
    }
    // #line, #warning and unknown directives are ignored.
}

// Parses the text after #define and replaces an earlier macro of the same name. The body is
// tokenized now but expanded only where it is used, so it sees macros defined after it.
void Lexer::AddMacro(const std::u32string& text, const SourcePlace& place, int codePage) {
    size_t end = 0;
    while (end < text.size() && IsIdentChar(text[end]))
        ++end;
    if (end == 0)
        throw ScriptError(place, "#define without a name");
    Macro macro;
    std::string name = Narrow(text.substr(0, end));
    size_t bodyStart = end;
    // Only a parenthesis touching the name starts parameters: F(x) takes one, while F (x) is a
    // plain macro with the body (x).
    if (end < text.size() && text[end] == '(') {
        macro.functionLike = true;
        size_t close = text.find(')', end);
        if (close == std::u32string::npos)
            throw ScriptError(place, "malformed macro parameters");
        std::string params = Narrow(text.substr(end + 1, close - end - 1));
        std::stringstream ss(params);
        for (std::string p; std::getline(ss, p, ',');) {
            p.erase(0, p.find_first_not_of(" \t"));
            p.erase(p.find_last_not_of(" \t") + 1);
            if (!p.empty())
                macro.parameters.push_back(p);
        }
        bodyStart = close + 1;
    }
    macro.body = Tokenize(text.substr(bodyStart), place, codePage);
    macros_[name] = std::move(macro);
}

// Splits text into tokens and gives each the same place. A string's decoded content goes to
// string, while text holds it as UTF-8 between quotes. String and character constants must close
// within the text.
std::vector<Token> Lexer::Tokenize(const std::u32string& text, const SourcePlace& place, int) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < text.size()) {
        char32_t c = text[i];
        if (IsSpace(c)) {
            ++i;
            continue;
        }
        Token t;
        t.place = place;
        bool wideString = (c == 'L' || c == 'l') && i + 1 < text.size() && text[i + 1] == '"';
        if (c == '"' || wideString) {
            t.kind = TokenKind::String;
            t.isWide = wideString;
            i += wideString ? 2 : 1;
            bool closed = false;
            while (i < text.size()) {
                char32_t s = text[i];
                if (s == '"') {
                    // A doubled quote stands for one, so "a""b" holds a"b in a single token.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        t.string += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                if (s == '\\' && i + 1 < text.size()) {
                    ++i;
                    t.string += ReadEscape(text, i, true);
                    continue;
                }
                t.string += s;
                ++i;
            }
            if (!closed)
                throw ScriptError(place, "unterminated string");
            t.text = "\"" + Narrow(t.string) + "\"";
        } else if (IsIdentStart(c)) {
            size_t start = i;
            while (i < text.size() && IsIdentChar(text[i]))
                ++i;
            t.kind = TokenKind::Identifier;
            t.text = Narrow(text.substr(start, i - start));
        } else if (IsDigit(c)) {
            size_t start = i;
            unsigned long value = 0;
            if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
                i += 2;
                while (i < text.size() && HexValue(text[i]) >= 0)
                    value = value * 16 + unsigned(HexValue(text[i++]));
            } else {
                while (i < text.size() && IsDigit(text[i]))
                    value = value * 10 + (text[i++] - '0');
            }
            // 0x00040004L gives the value 0x40004 with isLong set; U is skipped without a trace.
            while (i < text.size() && (text[i] == 'L' || text[i] == 'l' || text[i] == 'U' || text[i] == 'u')) {
                if (text[i] == 'L' || text[i] == 'l')
                    t.isLong = true;
                ++i;
            }
            // Other numbers (floating point in a header's #define) are kept, and refused only where used.
            if (i < text.size() && (IsIdentChar(text[i]) || text[i] == '.')) {
                while (i < text.size() && (IsIdentChar(text[i]) || text[i] == '.'))
                    ++i;
                // For 1.5 the value is just 1, so a reader must test this flag before using it.
                t.malformed = true;
            }
            t.kind = TokenKind::Number;
            t.value = value;
            t.text = Narrow(text.substr(start, i - start));
        } else if (c == '\'') {
            // A character constant (in #if).
            ++i;
            char32_t v = 0;
            if (i < text.size() && text[i] == '\\') {
                ++i;
                v = ReadEscape(text, i, false);
            } else if (i < text.size()) {
                v = text[i++];
            }
            if (i >= text.size() || text[i] != '\'')
                throw ScriptError(place, "malformed character constant");
            ++i;
            t.kind = TokenKind::Number;
            t.value = v;
            t.text = "'" + Narrow(std::u32string(1, v)) + "'";
        } else {
            static const char* const pairs[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>", "##"};
            t.kind = TokenKind::Punctuator;
            t.text = Narrow(std::u32string(1, c));
            // Pairs are tried first so that << becomes one token, which ConditionParser's operator
            // lists expect.
            for (const char* p : pairs) {
                if (i + 1 < text.size() && char32_t(p[0]) == c && char32_t(p[1]) == text[i + 1]) {
                    t.text = p;
                    break;
                }
            }
            i += t.text.size();
        }
        out.push_back(std::move(t));
    }
    return out;
}

// Replaces macros recursively. active holds the names being expanded, passed by value so that each
// branch has its own. With A defined as B and B as A, expanding A gives B, then A again, which is
// in the set and stays as it is.
std::vector<Token> Lexer::Expand(const std::vector<Token>& input, std::set<std::string> active) const {
    std::vector<Token> out;
    for (size_t i = 0; i < input.size(); ++i) {
        const Token& t = input[i];
        auto it = t.kind == TokenKind::Identifier ? macros_.find(t.text) : macros_.end();
        if (it == macros_.end() || active.count(t.text)) {
            out.push_back(t);
            continue;
        }
        const Macro& macro = it->second;
        std::vector<Token> body;
        if (!macro.functionLike) {
            body = macro.body;
        } else {
            if (i + 1 >= input.size() || !input[i + 1].IsPunct("(")) {
                out.push_back(t); // the name without arguments is not an invocation
                continue;
            }
            std::vector<std::vector<Token>> args(1);
            int depth = 0;
            size_t j = i + 2;
            // Collects arguments up to the matching parenthesis. Commas split only at depth 0, so
            // F(a, (b, c)) has two arguments, and the inner parentheses stay part of the second.
            for (; j < input.size(); ++j) {
                const Token& a = input[j];
                if (a.IsPunct("(")) {
                    ++depth;
                } else if (a.IsPunct(")")) {
                    if (depth-- == 0)
                        break;
                } else if (a.IsPunct(",") && depth == 0) {
                    args.emplace_back();
                    continue;
                }
                args.back().push_back(a);
            }
            if (j >= input.size())
                throw ScriptError(t.place, "unterminated arguments of macro '" + t.text + "'");
            // args starts with one empty entry, so F() would count as one argument. For a macro
            // without parameters that must be none.
            if (macro.parameters.empty() && args.size() == 1 && args[0].empty())
                args.clear();
            if (args.size() != macro.parameters.size())
                throw ScriptError(t.place, "macro '" + t.text + "' takes " + std::to_string(macro.parameters.size()) +
                                               " arguments");
            for (const Token& b : macro.body) {
                auto p = std::find(macro.parameters.begin(), macro.parameters.end(), b.text);
                if (b.kind == TokenKind::Identifier && p != macro.parameters.end()) {
                    // The argument is expanded with the outer set, so the macro's own name may
                    // expand inside its arguments, as in F(F(1)).
                    std::vector<Token> arg = Expand(args[size_t(p - macro.parameters.begin())], active);
                    body.insert(body.end(), arg.begin(), arg.end());
                } else {
                    body.push_back(b);
                }
            }
            i = j;
        }
        // Errors then point to the line using the macro, not to its definition.
        for (Token& b : body)
            b.place = t.place;
        std::set<std::string> inner = active;
        inner.insert(t.text);
        // Rescans the body to expand the macros it names, with this one barred. Tokens after the
        // call are not part of the rescan.
        std::vector<Token> expanded = Expand(body, inner);
        out.insert(out.end(), expanded.begin(), expanded.end());
    }
    return out;
}

namespace {

// #if expressions over expanded tokens; unknown identifiers are 0.
class ConditionParser {
public:
    // Keeps a reference to the tokens, so the vector must outlive the parser, as the local one in
    // Evaluate does.
    ConditionParser(const std::vector<Token>& tokens, const SourcePlace& place) : tokens_(tokens), place_(place) {}

    // Tokens left over mean an invalid expression. FOO(1) with FOO undefined gives 0 for the name
    // and then fails on the parenthesis.
    long long Parse() {
        long long v = Ternary();
        if (at_ != tokens_.size())
            throw ScriptError(place_, "unexpected '" + tokens_[at_].text + "' in #if");
        return v;
    }

private:
    const Token* Peek() const { return at_ < tokens_.size() ? &tokens_[at_] : nullptr; }
    bool Accept(const char* p) {
        if (Peek() && Peek()->IsPunct(p)) {
            ++at_;
            return true;
        }
        return false;
    }
    // The third operand is a whole conditional again, so a ? b : c ? d : e groups to the right.
    // Both results are parsed, and the unused one is dropped.
    long long Ternary() {
        long long c = Binary(0);
        if (Accept("?")) {
            long long a = Ternary();
            if (!Accept(":"))
                throw ScriptError(place_, "':' expected in #if");
            long long b = Ternary();
            return c ? a : b;
        }
        return c;
    }
    // Precedence climbing: level is an index into levels, from the loosest operators to the
    // tightest, and operands come from the next level. 1 + 2 * 3 is read at the level of + and -,
    // whose right operand takes 2 * 3, giving 7. The loop makes operators of one level group to
    // the left, so 10 - 3 - 2 is 5.
    long long Binary(int level) {
        static const std::vector<std::vector<std::string>> levels = {
            {"||"},       {"&&"},     {"|"},          {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="},
            {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
        if (level == int(levels.size()))
            return Unary();
        long long v = Binary(level + 1);
        for (;;) {
            const Token* t = Peek();
            if (!t || t->kind != TokenKind::Punctuator)
                return v;
            const auto& ops = levels[size_t(level)];
            if (std::find(ops.begin(), ops.end(), t->text) == ops.end())
                return v;
            std::string op = t->text;
            ++at_;
            long long r = Binary(level + 1);
            if ((op == "/" || op == "%") && r == 0)
                throw ScriptError(place_, "division by zero in #if");
            v = op == "||"   ? (v || r)
                : op == "&&" ? (v && r)
                : op == "|"  ? (v | r)
                : op == "^"  ? (v ^ r)
                : op == "&"  ? (v & r)
                : op == "==" ? (v == r)
                : op == "!=" ? (v != r)
                : op == "<"  ? (v < r)
                : op == ">"  ? (v > r)
                : op == "<=" ? (v <= r)
                : op == ">=" ? (v >= r)
                : op == "<<" ? (v << r)
                : op == ">>" ? (v >> r)
                : op == "+"  ? (v + r)
                : op == "-"  ? (v - r)
                : op == "*"  ? (v * r)
                : op == "/"  ? (v / r)
                             : (v % r);
        }
    }
    // Applies prefix operators by recursion, so !!x works, and they bind tighter than binary ones:
    // -1 + 2 is 1. An opening parenthesis restarts at Ternary.
    long long Unary() {
        if (Accept("!"))
            return !Unary();
        if (Accept("~"))
            return ~Unary();
        if (Accept("-"))
            return -Unary();
        if (Accept("+"))
            return Unary();
        if (Accept("(")) {
            long long v = Ternary();
            if (!Accept(")"))
                throw ScriptError(place_, "')' expected in #if");
            return v;
        }
        const Token* t = Peek();
        if (!t)
            throw ScriptError(place_, "expression expected in #if");
        ++at_;
        if (t->kind == TokenKind::Number && t->malformed)
            throw ScriptError(place_, "malformed number '" + t->text + "' in #if");
        if (t->kind == TokenKind::Number)
            return (long long)t->value;
        if (t->kind == TokenKind::Identifier)
            return 0;
        throw ScriptError(place_, "unexpected '" + t->text + "' in #if");
    }

    const std::vector<Token>& tokens_;
    SourcePlace place_;
    size_t at_ = 0;
};

} // namespace

// Works in two passes: the first replaces the operators below by 1 or 0, the second expands macros
// and parses. After expansion defined(X) would show the value of X instead of its name, or nothing
// for an empty macro. from is the file whose directory a quoted __has_include searches first.
long long Lexer::Evaluate(std::vector<Token> tokens, const SourcePlace& place, const fs::path& from) const {
    // defined(X) and __has_include(...) are settled before macros expand.
    std::vector<Token> settled;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        auto number = [&](bool v) {
            Token n;
            n.kind = TokenKind::Number;
            n.value = v ? 1 : 0;
            n.text = v ? "1" : "0";
            n.place = place;
            settled.push_back(n);
        };
        if (t.kind == TokenKind::Identifier && t.text == "defined") {
            bool paren = i + 1 < tokens.size() && tokens[i + 1].IsPunct("(");
            // Accepts both defined X and defined(X).
            size_t nameAt = i + (paren ? 2 : 1);
            if (nameAt >= tokens.size() || tokens[nameAt].kind != TokenKind::Identifier)
                throw ScriptError(place, "malformed defined()");
            number(macros_.count(tokens[nameAt].text) != 0);
            i = nameAt + (paren ? 1 : 0);
        } else if (t.kind == TokenKind::Identifier && (t.text == "__has_include" || t.text == "__has_include_next")) {
            if (i + 1 >= tokens.size() || !tokens[i + 1].IsPunct("("))
                throw ScriptError(place, "malformed __has_include");
            size_t j = i + 2;
            std::string name;
            bool angled = false;
            // Tokenize has cut <sys/types.h> into pieces, so the name is joined again from their
            // texts: sys, /, types, . and h.
            for (; j < tokens.size() && !tokens[j].IsPunct(")"); ++j) {
                if (tokens[j].kind == TokenKind::String)
                    name += Narrow(tokens[j].string);
                else if (tokens[j].IsPunct("<"))
                    angled = true;
                else if (!tokens[j].IsPunct(">"))
                    name += tokens[j].text;
            }
            // A missing file is an answer of 0 here, not an error as in #include.
            number(!FindFile(name, from, angled).empty());
            i = j;
        } else {
            settled.push_back(t);
        }
    }
    std::vector<Token> expanded = Expand(settled, {});
    return ConditionParser(expanded, place).Parse();
}

} // namespace QorRc
