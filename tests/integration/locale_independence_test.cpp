// The host program's demo session run twice, under the C library's "C" locale and under one with a decimal comma:
// the module sets the run time's numeric locale to the user's, and still every number it and the host read and
// write comes out the same, on standard output and in every file.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <langinfo.h>
#include <locale.h>
#include <sys/wait.h>

#include "work_dir.h"

namespace {

const char* const kCommaLocale = "de_DE.UTF-8";

struct DemoRun {
    int status = -1;
    std::string output;
    std::map<std::string, std::string> files; // name -> bytes
};

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A PDF names the second it was made in; everything else must match byte for byte.
std::string WithoutCreationDate(std::string bytes) {
    const std::string key = "/CreationDate (";
    const size_t at = bytes.find(key);
    const size_t end = at == std::string::npos ? at : bytes.find(')', at);
    if (end != std::string::npos)
        bytes.erase(at, end + 1 - at);
    return bytes;
}

// `velmora ARGUMENTS` with LC_ALL set for the run; the files are those left in `folder` (emptied first).
DemoRun RunProgram(const char* locale, const std::string& arguments, const std::filesystem::path& folder) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path output = folder.parent_path() / "output.txt";
    const std::string command = std::string("LC_ALL=") + locale + " \"" + VELMORA_PROGRAM + "\" " + arguments +
                                " > \"" + output.string() + "\" 2>&1";
    DemoRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.output = ReadAll(output);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        run.files[entry.path().filename().string()] =
            entry.path().extension() == ".pdf" ? WithoutCreationDate(ReadAll(entry.path())) : ReadAll(entry.path());
    return run;
}

bool CommaLocaleInstalled() {
    locale_t comma = newlocale(LC_NUMERIC_MASK, kCommaLocale, locale_t(0));
    if (!comma)
        return false;
    const bool decimalComma = std::string(nl_langinfo_l(RADIXCHAR, comma)) == ",";
    freelocale(comma);
    return decimalComma;
}

void ExpectTheSame(const DemoRun& classic, const DemoRun& user) {
    ASSERT_EQ(classic.status, 0) << classic.output;
    ASSERT_EQ(user.status, 0) << user.output;
    EXPECT_EQ(user.output, classic.output);
    ASSERT_FALSE(classic.files.empty());
    ASSERT_EQ(user.files.size(), classic.files.size());
    for (const auto& [name, bytes] : classic.files) {
        auto it = user.files.find(name);
        ASSERT_NE(it, user.files.end()) << name;
        EXPECT_TRUE(it->second == bytes) << name << " differs under " << kCommaLocale;
    }
}

// The demo (its folder's path is part of its output, so both runs use the same folder), and a session that types
// times and doses with decimals into the table and the Auto-Analyze dialog.
TEST(LocaleIndependence, TheSameSessionGivesTheSameNumbersAndFilesUnderACommaLocale) {
    if (!CommaLocaleInstalled())
        GTEST_SKIP() << "the locale " << kCommaLocale << " is not installed (scripts/setup.sh generates it)";
    const std::filesystem::path work = TestWorkDir("locale_independence");
    const std::filesystem::path demo = work / "demo";
    const std::string demoArguments = "demo \"" + demo.string() + "\"";
    const DemoRun classicDemo = RunProgram("C", demoArguments, demo);
    ExpectTheSame(classicDemo, RunProgram(kCommaLocale, demoArguments, demo));

    const std::filesystem::path session = work / "session";
    const std::filesystem::path script = work / "decimals.script";
    std::ofstream(script) << "open-sample\nmenu \"Table View\"\n"
                             "cell label B\nenter \"Prep 1\"\ncell channel B\nenter 1\n"
                             "cell 1 A\nenter 0.5\ncell 2 A\nenter 1.5\n"
                             "point 30\ncell 1 B\nkey F2\npoint 90\ncell 2 B\nkey F2\n"
                             "select 0 150\nauto-analyze all 20.5 55.25\ntable\n"
                             "export-text \""
                          << (session / "table.txt").string() << "\"\n";
    const std::string sessionArguments = "run \"" + script.string() + "\"";
    const DemoRun classicSession = RunProgram("C", sessionArguments, session);
    ExpectTheSame(classicSession, RunProgram(kCommaLocale, sessionArguments, session));
}

} // namespace
