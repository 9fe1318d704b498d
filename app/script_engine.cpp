// The session-script engine.
#include "app/script_engine.h"

#include <sstream>

#include "win32_test.h"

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
        bool ok = command->run(session, args, error);
        // Whatever the step posted is delivered before the next one starts, as the host's loop would.
        Win32Test::PumpUntilIdle();
        if (!ok) {
            errors << name << ":" << number << ": " << words[0] << ": " << error << "\n";
            return 1;
        }
    }
    return 0;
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
            if (row.size() + word.size() + 1 > 110) {
                out << row << "\n";
                row = "      ";
            }
            row += (row.size() > 6 ? " " : "") + word;
        }
        if (row.size() > 6)
            out << row << "\n";
    }
    return out.str();
}
