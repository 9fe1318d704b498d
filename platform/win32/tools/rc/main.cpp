// qor_rc: compiles resource scripts into a C++ source of resource tables.
//   qor_rc [-I dir]... [-D name[=value]]... [-l language] -o out.cpp [--depfile out.d] script.rc...
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "code_writer.h"
#include "lexer.h"
#include "parser.h"

namespace {

// Turns the command line into settings, compiles each input script and writes one C++ source, plus
// a make dependency file when asked. main gives each input a fresh lexer and parser, but they all
// add to one ResourceScript, so the same resource in two scripts is an error. The results are
// built in memory and written only after every script has gone through. Bad arguments print the
// usage and exit with 2; a failure while compiling or writing exits with 1.
int Usage() {
    std::cerr << "usage: qor_rc [-I dir]... [-D name[=value]]... [-l language] -o out.cpp [--depfile out.d] "
                 "script.rc...\n";
    return 2;
}

// Writes only when the text changed, so that an unchanged output does not rebuild its dependants.
void WriteIfChanged(const std::string& path, const std::string& text) {
    std::ifstream old(path, std::ios::binary);
    std::stringstream current;
    current << old.rdbuf();
    // A missing file leaves the stream failed, so the write goes ahead even when the new text is
    // empty.
    if (old && current.str() == text)
        return;
    old.close();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write '" + path + "'");
}

std::string EscapeForMake(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#')
            out += '\\';
        if (c == '$')
            out += '$';
        out += c;
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> includeDirs;
    std::vector<std::pair<std::string, std::string>> defines;
    std::vector<std::string> inputs;
    std::string output, depfile;
    unsigned long language = 0x0409;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Returns the text joined to the flag, or else consumes the next argument by advancing i:
        // "-Iinc" and "-I inc" both give "inc".
        auto value = [&](const std::string& flag) -> std::string {
            if (arg.size() > flag.size())
                return arg.substr(flag.size());
            if (i + 1 >= argc)
                throw std::runtime_error(flag + " needs a value");
            return argv[++i];
        };
        try {
            if (arg.rfind("-I", 0) == 0) {
                includeDirs.emplace_back(value("-I"));
            } else if (arg.rfind("-D", 0) == 0) {
                std::string d = value("-D");
                // Splits at the first '=' only: "A=1=2" defines A as "1=2", "A" alone gives "1",
                // and "A=" gives an empty value.
                auto eq = d.find('=');
                defines.emplace_back(d.substr(0, eq), eq == std::string::npos ? "1" : d.substr(eq + 1));
            } else if (arg.rfind("-l", 0) == 0) {
                // Base 0 lets the prefix choose the base, so 0x409 and 1033 give the same
                // language.
                language = std::stoul(value("-l"), nullptr, 0);
            } else if (arg.rfind("-o", 0) == 0) {
                output = value("-o");
            } else if (arg == "--depfile") {
                depfile = value("--depfile");
            } else if (!arg.empty() && arg[0] == '-') {
                return Usage();
            } else {
                inputs.push_back(arg);
            }
        } catch (const std::exception& e) {
            std::cerr << "qor_rc: " << e.what() << "\n";
            return Usage();
        }
    }
    // The range is checked before the casts to uint16_t below, which would silently drop the high
    // bits.
    if (output.empty() || inputs.empty() || language > 0xFFFF)
        return Usage();

    try {
        QorRc::ResourceScript script{uint16_t(language)};
        std::vector<std::string> dependencies;
        for (const std::string& input : inputs) {
            // Each script starts with its own macros and the default language, as separate rc runs would.
            QorRc::Lexer lexer(includeDirs);
            for (auto& [name, text] : defines)
                lexer.Define(name, text);
            lexer.Load(input);
            script.language = uint16_t(language);
            QorRc::Parser(lexer, script).Run();
            // Copied now, because the lexer and its set of files end with this pass of the loop.
            dependencies.insert(dependencies.end(), lexer.FilesRead().begin(), lexer.FilesRead().end());
        }
        dependencies.insert(dependencies.end(), script.Dependencies().begin(), script.Dependencies().end());

        std::ostringstream source;
        QorRc::WriteSource(source, script.Finish(), inputs);
        WriteIfChanged(output, source.str());
        if (!depfile.empty()) {
            std::ostringstream deps;
            deps << EscapeForMake(output) << ":";
            for (const std::string& d : dependencies)
                deps << " \\\n  " << EscapeForMake(d);
            deps << "\n";
            WriteIfChanged(depfile, deps.str());
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
