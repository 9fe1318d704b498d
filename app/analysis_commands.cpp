// The script commands that work with the module's analysis: the table and the fitted parameters as text, and the
// exports. They act as a user does: through the views' windows, the keyboard, the menu and the prompts.
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <unistd.h>

#include "app/script_engine.h"
#include "app/script_helpers.h"
#include "win32_test.h"

namespace {

using Args = std::vector<std::string>;

// The text of an exported text file: UTF-16LE behind a byte-order mark, else one byte a character.
std::wstring DecodeTextFile(const std::string& bytes) {
    std::wstring text;
    if (bytes.size() >= 2 && (unsigned char)bytes[0] == 0xFF && (unsigned char)bytes[1] == 0xFE) {
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            unsigned unit = (unsigned char)bytes[i] | (unsigned char)bytes[i + 1] << 8;
            // A 16-bit wchar_t keeps the pair as two units; a 32-bit one holds the code point.
            if (WCHAR_MAX > 0xFFFF && unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
                unsigned low = (unsigned char)bytes[i + 2] | (unsigned char)bytes[i + 3] << 8;
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            }
            text += wchar_t(unit);
        }
    } else {
        for (char c : bytes)
            text += wchar_t((unsigned char)c);
    }
    return text;
}

// The text of the module's error box on one line: "file: reason", then its advice.
std::string OneLine(const std::wstring& text) {
    std::string line;
    bool first = true;
    for (const char c : Utf8(text)) {
        if (c == '\r')
            continue;
        if (c != '\n') {
            line += c;
        } else if (!line.empty() && line.back() != ' ') {
            line += first ? ": " : " ";
            first = false;
        }
    }
    return line;
}

bool Export(Session& s, const char* menuText, const char* extension, const std::string& path, std::string& error) {
    if (!s.RequireDocument(error))
        return false;
    // The export writes the name the dialog gives with the extension added when it is not there yet.
    const std::string added = path + extension;
    std::error_code ec;
    const auto before = std::filesystem::exists(added, ec) ? std::filesystem::last_write_time(added, ec)
                                                           : std::filesystem::file_time_type::min();
    Win32Test::QueueSaveFileAnswer(FromUtf8(path));
    const size_t prompts = Win32Test::PromptLog().size();
    if (!RunMenuCommand(s, menuText, error)) {
        const auto& log = Win32Test::PromptLog();
        for (size_t k = prompts; k < log.size(); ++k)
            if (log[k].kind == Win32Test::PromptKind::MessageBox && (log[k].flags & MB_ICONMASK) == MB_ICONERROR)
                error = std::string("\"") + menuText + "\" failed: " + OneLine(log[k].text);
        return false;
    }
    if (std::filesystem::exists(path, ec))
        return true;
    if (std::filesystem::exists(added, ec) && std::filesystem::last_write_time(added, ec) != before) {
        s.Out() << "\"" << menuText << "\" wrote " << added << " (the name with \"" << extension << "\" added)\n";
        return true;
    }
    error = std::string("\"") + menuText + "\" wrote no file " + path;
    return false;
}

bool PrintTable(Session& s, std::string& error) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("velmora-table-" + std::to_string(::getpid()) + ".txt");
    if (!Export(s, "Export to Text", ".txt", file.string(), error))
        return false;
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::filesystem::remove(file);
    PrintColumns(s.Out(), DecodeTextFile(bytes));
    return true;
}

bool PrintFits(Session& s, std::string& error) {
    std::wstring text;
    if (!CopyResultsViewParameters(s, text, error))
        return false;
    PrintColumns(s.Out(), text);
    return true;
}

std::vector<ScriptCommand> Commands() {
    std::vector<ScriptCommand> c;
    c.push_back({"table", "",
                 "Print the module's table as its text export writes it (doses, run labels, repeats, channels and "
                 "responses).",
                 [](Session& s, const Args& a, std::string& e) { return Arity(a, 0, 0, e) && PrintTable(s, e); }});
    c.push_back({"fits", "",
                 "Print the fitted parameters of every run the Results View shows, as its Copy copies them (it is "
                 "opened when none is).",
                 [](Session& s, const Args& a, std::string& e) { return Arity(a, 0, 0, e) && PrintFits(s, e); }});
    c.push_back({"export-text", "PATH", "Export the table as text to PATH (menu \"Export to Text\").",
                 [](Session& s, const Args& a, std::string& e) {
                     return Arity(a, 1, 1, e) && Export(s, "Export to Text", ".txt", a[0], e);
                 }});
    c.push_back({"export-xml", "PATH", "Export the table as XML to PATH (menu \"Export to XML\").",
                 [](Session& s, const Args& a, std::string& e) {
                     return Arity(a, 1, 1, e) && Export(s, "Export to XML", ".xml", a[0], e);
                 }});
    return c;
}

} // namespace

std::vector<ScriptCommand> AnalysisScriptCommands() { return Commands(); }
