// velmora: the stand-in recording application. It starts its framework, loads the module, opens recordings and
// drives them from session scripts.
#include <cstring>
#include <fstream>
#include <sstream>
#include <iostream>

#include "app/recording_summary.h"
#include "app/script_engine.h"
#include "app/selftest_command.h"
#include "app/session.h"
#include "velmora_test.h"

namespace {

void PrintHelp(std::ostream& out) {
    out << "Usage: velmora <command>\n"
           "\n"
           "Commands:\n"
           "  demo          start the framework, build the sample experiment (three preparations, nine doses with\n"
           "                dose comments), open it with the module and print a summary and the module's menu\n"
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

// The built-in session of `velmora demo`.
const char kDemoScript[] = "open-sample\n"
                           "summary\n"
                           "show-menu\n";

int RunDemo() {
    Session session(std::cout);
    std::cout << "Velmora sample experiment\n";
    std::istringstream script(kDemoScript);
    return RunScript(session, script, "demo", std::cerr);
}

int RunScriptFile(const char* path) {
    Session session(std::cout);
    if (std::strcmp(path, "-") == 0)
        return RunScript(session, std::cin, "<stdin>", std::cerr);
    std::ifstream file(path);
    if (!file) {
        std::cerr << "velmora: cannot open the script " << path << "\n";
        return 1;
    }
    return RunScript(session, file, path, std::cerr);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintHelp(std::cerr);
        return 2;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "help") == 0) {
        PrintHelp(std::cout);
        return 0;
    }
    if (std::strcmp(argv[1], "demo") == 0)
        return RunDemo();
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
