// The session-script engine.
#include "app/script_engine.h"

#include <map>
#include <sstream>

#include "win32_test.h"

// The table is built once, at the first call, and does not change afterwards, so RunScript can
// hold a pointer to an entry while it runs. The order of the groups is also the order of the help
// text.
const std::vector<ScriptCommand>& ScriptCommands() {
    static const std::vector<ScriptCommand> commands = [] {
        std::vector<ScriptCommand> all;
        for (auto group : {&SessionScriptCommands, &TableViewScriptCommands, &AnalysisScriptCommands,
                           &DialogScriptCommands, &ResultsViewScriptCommands, &AnalysisViewScriptCommands})
            for (ScriptCommand& c : group())
                all.push_back(std::move(c));
        return all;
    }();
    return commands;
}

// Cuts a line into words. "#" starts a comment only where a word would start, so a#b is one word.
// A quote likewise opens a quoted word only at its start, and "" gives an empty word that still
// counts as an argument. A carriage return counts as a blank, so files with Windows line ends
// work. On failure the words found before the open quote stay in the list.
bool SplitScriptLine(const std::string& line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#')
            break;
        std::string word;
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                // A backslash escapes only a quote or another backslash; before anything else it
                // is an ordinary character, which lets Windows paths be written plainly.
                if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\'))
                    d = line[i++];
                word += d;
            }
            if (!closed) {
                error = "a quoted word has no closing quote";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
        }
        words.push_back(word);
    }
    return true;
}

// Runs the script line by line and stops at the first error with status 1. Blank and comment lines
// are skipped but still counted, so the numbers in messages match the file.
int RunScript(Session& session, std::istream& script, const std::string& name, std::ostream& errors) {
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        ++number;
        std::vector<std::string> words;
        std::string error;
        if (!SplitScriptLine(line, words, error)) {
            errors << name << ":" << number << ": " << error << "\n";
            return 1;
        }
        if (words.empty())
            continue;
        const ScriptCommand* command = nullptr;
        for (const ScriptCommand& c : ScriptCommands())
            if (c.name == words[0])
                command = &c;
        if (!command) {
            errors << name << ":" << number << ": unknown command \"" << words[0] << "\" (velmora --help lists them)\n";
            return 1;
        }
        std::vector<std::string> args(words.begin() + 1, words.end());
        // Set before the command runs, so that the session knows which line is being carried out.
        session.SetLine(number);
        // The result is kept and not tested until the messages have been pumped, so a failing step
        // has its posted messages delivered too.
        bool ok = command->run(session, args, error);
        // Whatever the step posted is delivered before the next one starts, as the host's loop would.
        Win32Test::PumpUntilIdle();
        if (!ok) {
            errors << name << ":" << number << ": " << words[0] << ": " << error << "\n";
            return 1;
        }
        // An answer queued earlier that this step's question could not take fails at the answer's own line.
        int line = 0;
        if (session.TakeAnswerFailure(line, error)) {
            errors << name << ":" << line << ": " << error << " (its question came at line " << number << ")\n";
            return 1;
        }
    }
    session.SetLine(0);
    // The answers are taken first in, first out: those still waiting are the last of their kind.
    using Win32Test::PromptKind;
    // Each kind of question has its own count of answers left over. The walk goes from the newest
    // answer back: with three of a kind queued and one used, the last two are reported, newest
    // first.
    for (PromptKind kind : {PromptKind::MessageBox, PromptKind::SaveFile, PromptKind::Dialog}) {
        size_t unused = Win32Test::PendingAnswerCount(kind);
        const auto& answers = session.ScriptedAnswers();
        for (auto it = answers.rbegin(); it != answers.rend() && unused > 0; ++it) {
            if (it->kind != kind)
                continue;
            errors << name << ":" << it->line << ": warning: " << it->command << ": no question used this answer\n";
            --unused;
        }
    }
    // Unused answers are only warnings and do not change the status.
    return 0;
}

namespace {

// One example line of each command, as a script would hold it.
const std::map<std::string, const char*>& Examples() {
    // Keyed by the command's name as the table spells it.
    static const std::map<std::string, const char*> examples = {
        {"table", "table"},
        {"fits", "fits"},
        {"export-text", "export-text \"out/table.txt\""},
        {"export-xml", "export-xml out/table.xml"},
        {"analysis-view", "analysis-view 1 B"},
        {"drag-start", "drag-start 25"},
        {"drag-stop", "drag-stop 50"},
        {"drag-baseline", "drag-baseline start 0.1 shift"},
        {"save-analysis-view", "save-analysis-view out/analysis_view.png"},
        {"print-analysis-view", "print-analysis-view out/analysis_view.pdf"},
        {"auto-analyze", "auto-analyze 1 20 55"},
        {"convert-comments", "convert-comments 1 1 \"Prep 1\" 1e-9 3e-9 - keep"},
        {"settings", "settings method Maximum figures 4"},
        {"results-view", "results-view"},
        {"results-run", "results-run 2"},
        {"results-option", "results-option normalize on"},
        {"results-click", "results-click -7.5 0.8"},
        {"results-legend", "results-legend 1"},
        {"results-copy", "results-copy parameters"},
        {"results-save", "results-save out/results_view.png"},
        {"results-print", "results-print out/results_view.pdf"},
        {"open-sample", "open-sample"},
        {"open-text", "open-text recording.txt"},
        {"open-document", "open-document out/sample.vlm"},
        {"save-document", "save-document out/sample.vlm"},
        {"recording", "recording 2"},
        {"close", "close"},
        {"select", "select 0 570 channels 1,2"},
        {"point", "point 30"},
        {"key", "key F2 Down"},
        {"answer-message", "answer-message yes \"Do you want to continue\""},
        {"answer-save", "answer-save out/table.txt"},
        {"answer-dialog", "answer-dialog \"Tirova Settings\" click ok"},
        {"menu", "menu \"Table View\""},
        {"show-menu", "show-menu"},
        {"summary", "summary"},
        {"echo", "echo \"-- the doses are marked\""},
        {"cell", "cell 1 A"},
        {"cells", "cells 1 B 3 C"},
        {"enter", "enter 1e-9"},
        {"mark-dose", "mark-dose"},
        {"add-response", "add-response"},
        {"delete", "delete yes"},
        {"backspace", "backspace yes"},
        {"delete-button", "delete-button yes"},
        {"recalculate", "recalculate yes"},
        {"table-settings", "table-settings"},
        {"table-help", "table-help"},
        {"row-menu", "row-menu 2 insert"},
        {"column-menu", "column-menu C delete yes"},
        {"copy", "copy"},
        {"select-all", "select-all"},
        {"save-view", "save-view out/table_view.png"},
        {"print-view", "print-view out/table_view.pdf"},
    };
    return examples;
}

} // namespace

// Gives an empty string for a name that has no example; the help then prints no example line for
// that command.
std::string ScriptCommandExample(const std::string& name) {
    const auto it = Examples().find(name);
    return it == Examples().end() ? std::string() : it->second;
}

std::string ScriptCommandsHelp() {
    std::ostringstream out;
    for (const ScriptCommand& c : ScriptCommands()) {
        std::string head = "  " + c.name + (c.syntax.empty() ? "" : " " + c.syntax);
        out << head << "\n";
        // The help text, wrapped under the command.
        std::istringstream words(c.help);
        std::string word, row = "      ";
        while (words >> word) {
            // The 1 is the blank between words. A row of 104 characters takes a word of 5, which
            // makes 110, but a word of 6 goes to the next row.
            if (row.size() + word.size() + 1 > 110) {
                out << row << "\n";
                row = "      ";
            }
            // A row longer than its indent of 6 already holds a word, so only then is a blank put
            // before the next one.
            row += (row.size() > 6 ? " " : "") + word;
        }
        // Prints the last, part-filled row; a command without help text leaves only the indent and
        // prints nothing here.
        if (row.size() > 6)
            out << row << "\n";
        const std::string example = ScriptCommandExample(c.name);
        if (!example.empty())
            out << "      Example: " << example << "\n";
    }
    return out.str();
}
