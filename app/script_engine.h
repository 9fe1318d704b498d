// Session scripts: one command a line, words separated by blanks ("double quotes" keep blanks in a word, with \"
// and \\ inside), '#' starting a comment. The commands come from a table; an unknown command or a failing step
// stops the script with an error that names the line.
#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "app/session.h"

// One command of the table. run gets the words after the command's name; it returns false with a message when
// the step fails.
struct ScriptCommand {
    std::string name;
    std::string syntax; // the arguments, as --help shows them
    std::string help;
    std::function<bool(Session& session, const std::vector<std::string>& args, std::string& error)> run;
};

// The commands a script can use. Each group of commands is a function that lists its entries; a new group is
// added to ScriptCommands() in script_engine.cpp.
const std::vector<ScriptCommand>& ScriptCommands();
std::vector<ScriptCommand> SessionScriptCommands();      // recordings, selection, keys, menu, prompts, document file
std::vector<ScriptCommand> TableViewScriptCommands();    // the Table View: cells, typing, buttons, deletion, copy, print
std::vector<ScriptCommand> AnalysisScriptCommands();     // table, fitted parameters, exports
std::vector<ScriptCommand> DialogScriptCommands();       // the answers of the menu commands' dialogs
std::vector<ScriptCommand> ResultsViewScriptCommands();  // the Results View: runs, options, clicks, copy, print
std::vector<ScriptCommand> AnalysisViewScriptCommands(); // the Analysis View: a cell, cursor drags, picture, print

// Splits a line into words; false with a message for an unterminated quote.
bool SplitScriptLine(const std::string& line, std::vector<std::string>& words, std::string& error);

// Runs the script to its end or its first failure. Errors go to `errors` as "NAME:LINE: message".
// Returns the exit status: 0 when every step succeeded, 1 otherwise.
int RunScript(Session& session, std::istream& script, const std::string& name, std::ostream& errors);

// The command list for --help, each command with its arguments, what it does and an example line.
std::string ScriptCommandsHelp();
// The example line of a command in --help (empty for a command without one).
std::string ScriptCommandExample(const std::string& name);
