// velmora: the stand-in recording application. It starts its framework, opens recordings and drives them.
#include <cstring>
#include <iostream>

#include "recording_summary.h"
#include "velmora_test.h"

namespace {

void PrintHelp(std::ostream& out) {
    out << "Usage: velmora <command>\n"
           "\n"
           "Commands:\n"
           "  demo      start the framework, build the sample experiment (three preparations, nine doses with\n"
           "            dose comments) and print a summary of it\n"
           "  --help    show this text\n";
}

int RunDemo() {
    VelmoraTest::StartFramework();
    VelmoraTest::Recording* recording = VelmoraTest::OpenRecording(VelmoraTest::SampleRecording());
    std::cout << "Velmora sample experiment\n";
    PrintRecordingSummary(*recording, std::cout);
    VelmoraTest::CloseRecording(recording);
    return 0;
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
    std::cerr << "velmora: unknown command '" << argv[1] << "'\n\n";
    PrintHelp(std::cerr);
    return 2;
}
