// velmora: the stand-in recording application. It starts its framework, loads the module, opens recordings and
// drives them from session scripts.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iostream>

#include "app/recording_summary.h"
#include "app/script_engine.h"
#include "app/selftest_command.h"
#include "app/session.h"
#include "velmora_test.h"

#include <objbase.h>

namespace {

// The host's thread is an OLE thread for the whole run, as a Windows host's user-interface thread must be
// before it registers or asks for class objects.
struct OleThread {
    // The result is kept so that the destructor can balance the call: OleUninitialize must be
    // called once for each OleInitialize that succeeded, and not after a failure. S_FALSE (OLE was
    // already initialised on this thread) counts as a success under SUCCEEDED and needs its
    // closing call too.
    HRESULT result = OleInitialize(nullptr);
    ~OleThread() {
        if (SUCCEEDED(result))
            OleUninitialize();
    }
};

// The caller picks the stream: standard output when help was asked for, standard error when the
// command line was wrong, so that a usage error does not mix with piped output. The script command
// list is built from the command table itself, so a command added there appears here without an
// edit.
void PrintHelp(std::ostream& out) {
    out << "Usage: velmora <command>\n"
           "\n"
           "Commands:\n"
           "  demo [FOLDER] the built-in journey over the sample experiment (three preparations, nine doses): open\n"
           "                the Table View, name a run for each channel, enter the doses, mark each dose with F2,\n"
           "                add every response with Auto-Analyze Selection, show every run in the Results View,\n"
           "                print the fitted parameters and the table, save pictures of the Table View, the\n"
           "                Results View and one cell's Analysis View, print the Results View to PDF, export\n"
           "                text and XML into FOLDER (default velmora-demo), save the document file there, open\n"
           "                it again and print its table\n"
           "  run SCRIPT    run a session script (SCRIPT - reads it from standard input); exit status 1 at the first\n"
           "                unknown command or failing step, with an error naming its line\n"
           "  selftest [--fault NAME] [--seed N]\n"
           "                run the module's self-tests through the host's unit-test registry and print each\n"
           "                test's name, result and failure text; exit status 1 when one fails\n"
           "  --help        show this text\n"
           "\n"
           "Session scripts hold one command a line; words are separated by blanks, \"double quotes\" keep blanks\n"
           "in a word, and # starts a comment. Times are in seconds, channels and records numbered from 1.\n"
           "The environment variable VELMORA_MODULE names the module library to load.\n"
           "\n"
           "Script commands:\n"
        << ScriptCommandsHelp() << "\n";
    PrintSelfTestHelp(out);
    out << "\n" << VelmoraTest::TextRecordingFormatHelp();
}

// The built-in session of `velmora demo`: the sample experiment's nine doses, 60 s apart from 30 s on, each
// response taken from 20 s to 55 s after its dose.
// `print`: whether the Results View is printed to PDF (a Windows machine may have no printer at all).
std::string DemoScript(const std::filesystem::path& folder, bool print) {
    // The doses stay text because they are typed into the table's cells as they stand; no number
    // formatting comes between.
    const char* doses[] = {"1e-9", "3e-9", "1e-8", "3e-8", "1e-7", "3e-7", "1e-6", "3e-6", "1e-5"};
    const char* runs[] = {"Prep 1", "Prep 2", "Prep 3"};
    // Quotes keep a path with blanks as one script word. Single backslashes need no doubling:
    // SplitScriptLine drops a backslash only before a quote or another backslash, so
    // C:\out\table.txt arrives unchanged.
    auto quoted = [](const std::filesystem::path& p) { return "\"" + p.string() + "\""; };
    std::ostringstream s;
    s << "open-sample\n"
         "summary\n"
         "menu \"Table View\"\n"
         "echo \"-- one run for each channel, and the doses\"\n";
    // Column A holds the doses, so the runs take the columns after it: j = 0 gives column B, "Prep
    // 1" and channel 1, and j = 2 gives column D, "Prep 3" and channel 3.
    for (int j = 0; j < 3; ++j) {
        const char column = char('B' + j);
        s << "cell label " << column << "\nenter \"" << runs[j] << "\"\n";
        s << "cell channel " << column << "\nenter " << j + 1 << "\n";
    }
    // Rows count from 1 in script commands: k = 0 puts 1e-9 in row 1 and k = 8 puts 1e-5 in row 9.
    for (int k = 0; k < 9; ++k)
        s << "cell " << k + 1 << " A\nenter " << doses[k] << "\n";
    s << "echo \"-- Mark Dose (F2) at every dose on every channel\"\n";
    // Time and cell are both set before each F2, since the key works on whatever is current. The
    // dose times run from 30 s (k = 0) to 510 s (k = 8), and three channels at nine doses make 27
    // marks.
    for (int k = 0; k < 9; ++k)
        for (int j = 0; j < 3; ++j)
            s << "point " << 30 + 60 * k << "\ncell " << k + 1 << " " << char('B' + j) << "\nkey F2\n";
    s << "save-view " << quoted(folder / "table_view_marked.png") << "\n";
    // The selection must reach past the last response, which ends at 510 + 55 = 565 s, hence 570.
    // Only runs 2 and 3 are clicked, because a click shows a hidden run but hides the selected
    // one. The recording is closed before the document is opened again, so the second table comes
    // from the saved file and not from the recording still in memory.
    s << "echo \"-- Auto-Analyze Selection: the responses from 20 s to 55 s after each dose\"\n"
         "select 0 570\n"
         "auto-analyze all 20 55\n"
         "echo \"-- Results View: every run shown, the fitted parameters as its Copy gives them\"\n"
         "results-view\n"
         "results-run 2\n"
         "results-run 3\n"
         "fits\n"
         "echo \"-- Table\"\n"
         "table\n"
      << "save-view " << quoted(folder / "table_view.png") << "\n"
      << "results-save " << quoted(folder / "results_view.png") << "\n"
      << (print ? "results-print " + quoted(folder / "results_view.pdf") + "\n" : std::string())
      << "echo \"-- The Analysis View of the fifth dose of Prep 1\"\n"
      << "analysis-view 5 B\n"
      << "save-analysis-view " << quoted(folder / "analysis_view.png") << "\n"
      << "export-text " << quoted(folder / "table.txt") << "\n"
      << "export-xml " << quoted(folder / "table.xml") << "\n"
      << "save-document " << quoted(folder / "sample.vlm") << "\n"
      << "close\n"
      << "open-document " << quoted(folder / "sample.vlm") << "\n"
      << "menu \"Table View\"\n"
      << "echo \"-- Table of the document file, opened again\"\n"
      << "table\n"
      << "echo \"The exported table and the document file are in " << folder.string() << ":\"\n"
      << "echo \"  table.txt (text), table.xml (XML), sample.vlm (document file), table_view_marked.png and\"\n"
      << "echo \"  table_view.png (the Table View with the doses marked, and with the responses),\"\n"
      << "echo \"  results_view.png (the Results View), results_view.pdf (the Results View printed) and\"\n"
      << "echo \"  analysis_view.png (the Analysis View of one cell)\"\n";
    return s.str();
}

// Gives 1 when the folder cannot be made, and otherwise the exit status of the script run. A null
// argument selects the default folder.
int RunDemo(const char* folderArg) {
    std::error_code ec;
    // The path is made absolute before it goes into the script, so every file the script names
    // stays in the same place even if the current directory changes during the run.
    const std::filesystem::path folder =
        std::filesystem::absolute(folderArg ? std::filesystem::path(folderArg) : std::filesystem::path("velmora-demo"));
    // The error code is tested and not the return value, which is also false when the folder
    // exists already. Running the demo twice into one folder is therefore no error.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::cerr << "velmora: cannot make the folder " << folder.string() << "\n";
        return 1;
    }
    bool print = true;
#if defined(_WIN32)
    // The print goes to the default printer; without one the demo does all the rest and says what it left out.
    wchar_t device[256] = {};
    // The default value is an empty string, so a missing entry leaves the first character zero,
    // which is what the next test looks for.
    GetProfileStringW(L"windows", L"device", L"", device, 256);
    print = device[0] != 0;
    if (!print)
        std::cerr << "velmora: no default printer is set: the demo does not print results_view.pdf\n";
#endif
    Session session(std::cout);
    std::cout << "Velmora sample experiment\n";
    // The demo goes through the same parser and commands as a user's script. A failing step is
    // reported as "demo:" and its line number in the generated text.
    std::istringstream script(DemoScript(folder, print));
    return RunScript(session, script, "demo", std::cerr);
}

// The session is local to this function, so it is destroyed before main's OLE guard is. A path of
// "-" is tested first and never looked up on disk; a file of that name can still be given as
// "./-".
int RunScriptFile(const char* path) {
    Session session(std::cout);
    if (std::strcmp(path, "-") == 0)
        return RunScript(session, std::cin, "<stdin>", std::cerr);
    // A folder opens as a stream that reads nothing, which would pass for an empty script.
    std::error_code ec;
    // This overload reports trouble through the error code and does not throw. A path that does
    // not exist gives false here and is then reported by the open check below.
    if (std::filesystem::is_directory(path, ec)) {
        std::cerr << "velmora: " << path << " is a folder, not a script file\n";
        return 1;
    }
    std::ifstream file(path);
    if (!file) {
        std::cerr << "velmora: cannot open the script " << path << "\n";
        return 1;
    }
    return RunScript(session, file, path, std::cerr);
}

} // namespace

// Exit status 2 means the command line was wrong, and 1 means that OLE could not start or the
// command itself failed.
int main(int argc, char** argv) {
    // Declared first so that it is destroyed last: whatever a command creates in its own scope is
    // gone before OleUninitialize runs, on every return path.
    const OleThread ole;
    if (FAILED(ole.result)) {
        std::cerr << "velmora: OLE cannot be initialised\n";
        return 1;
    }
    if (argc < 2) {
        PrintHelp(std::cerr);
        return 2;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "help") == 0) {
        PrintHelp(std::cout);
        return 0;
    }
    if (std::strcmp(argv[1], "demo") == 0) {
        if (argc > 3) {
            std::cerr << "velmora: demo takes at most one folder\n";
            return 2;
        }
        return RunDemo(argc == 3 ? argv[2] : nullptr);
    }
    // The program name and the command word are dropped, so a bare "selftest" passes a count of 0.
    if (std::strcmp(argv[1], "selftest") == 0)
        return RunSelfTestCommand(argc - 2, argv + 2, std::cout, std::cerr);
    if (std::strcmp(argv[1], "run") == 0) {
        if (argc != 3) {
            std::cerr << "velmora: run takes one script (or - for standard input)\n";
            return 2;
        }
        return RunScriptFile(argv[2]);
    }
    std::cerr << "velmora: unknown command '" << argv[1] << "'\n\n";
    PrintHelp(std::cerr);
    return 2;
}
