// A print that cannot write its PDF fails the session step with the file's path and the system's reason, and the
// PDF that was there keeps its bytes; a print that can write replaces the old file whole. Each case runs the host
// program on a session script in a child process, which holds the limits of the case: another user for a folder it
// may not write (root writes anywhere), a file-size limit with SIGXFSZ ignored for a full disk.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <sys/stat.h>

#include "program_run.h"
#include "work_dir.h"

namespace {

namespace fs = std::filesystem;

fs::path WorkDir() {
    static const fs::path path = TestWorkDir("tirova_print_failures");
    return path;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint64_t Fnv1a(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

// The two runs of the sample analysed, and the view that prints.
std::string Script(const std::string& print, const fs::path& pdf) {
    return "open-sample\nmenu \"Table View\"\ncell label B\nenter \"Prep 1\"\ncell channel B\nenter 1\n"
           "cell 1 A\nenter 1e-9\ncell 2 A\nenter 1e-8\ncell 3 A\nenter 1e-7\n"
           "point 30\ncell 1 B\nkey F2\npoint 90\ncell 2 B\nkey F2\npoint 150\ncell 3 B\nkey F2\n"
           "select 0 240\nauto-analyze all 20 55\n" +
           (print == "print-analysis-view" ? std::string("analysis-view 2 B\n") : std::string()) + print + " \"" +
           pdf.string() + "\"\n";
}

enum class Limit { None, OtherUser, FileSize };

// `velmora run SCRIPT` in a child process under the limit.
ProgramRun RunProgram(const fs::path& script, Limit limit) {
    ProgramLimits limits;
    limits.otherUser = limit == Limit::OtherUser;
    if (limit == Limit::FileSize)
        limits.fileSize = 4096;
    return RunProgram(script, limits);
}

// Files of the folder other than the named ones (a temporary file left behind).
std::string Strays(const fs::path& folder, const fs::path& keep) {
    std::string strays;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path() != keep)
            strays += entry.path().filename().string() + " ";
    return strays;
}

class PrintFailures : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VELMORA_MODULE", TIROVA_MODULE_PATH, 1);
        ::chmod(WorkDir().c_str(), 0755);
    }
};

const char* const kPrints[] = {"print-view", "results-print", "print-analysis-view"};

TEST_F(PrintFailures, FailedPrintKeepsTheOldPdfAndNamesPathAndReason) {
    struct Case {
        const char* name;
        Limit limit;
        bool folderExists;
        int error; // errno whose text the step gives
    } cases[] = {
        {"read_only_folder", Limit::OtherUser, true, EACCES},
        {"missing_folder", Limit::None, false, ENOENT},
        {"full_disk", Limit::FileSize, true, EFBIG},
    };
    const std::string oldBytes = "%PDF-1.5\n% the old printout\n%%EOF\n";
    for (const Case& c : cases)
        for (const char* print : kPrints) {
            SCOPED_TRACE(std::string(c.name) + " " + print);
            const fs::path folder = WorkDir() / (std::string(c.name) + "_" + print);
            fs::remove_all(folder);
            const fs::path pdf = folder / "out.pdf";
            if (c.folderExists) {
                fs::create_directories(folder);
                std::ofstream(pdf, std::ios::binary) << oldBytes;
                ::chmod(pdf.c_str(), 0644);
                if (c.limit == Limit::OtherUser)
                    ::chmod(folder.c_str(), 0555);
            }
            const fs::path script = WorkDir() / (std::string(c.name) + "_" + print + ".script");
            std::ofstream(script) << Script(print, pdf);
            ::chmod(script.c_str(), 0644);

            const ProgramRun run = RunProgram(script, c.limit);
            ::chmod(folder.c_str(), 0755);
            EXPECT_EQ(run.status, 1) << run.output;
            EXPECT_NE(run.output.find(pdf.string() + ": " + std::strerror(c.error)), std::string::npos) << run.output;
            EXPECT_EQ(run.output.find("default printer"), std::string::npos) << run.output;
            if (c.folderExists) {
                EXPECT_EQ(Fnv1a(ReadAll(pdf)), Fnv1a(oldBytes)) << "the old PDF is untouched";
                EXPECT_EQ(Strays(folder, pdf), "");
            } else {
                EXPECT_FALSE(fs::exists(folder));
            }
        }
}

TEST_F(PrintFailures, PrintReplacesTheOldPdfWhole) {
    for (const char* print : kPrints) {
        SCOPED_TRACE(print);
        const fs::path folder = WorkDir() / (std::string("written_") + print);
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path pdf = folder / "out.pdf";
        std::ofstream(pdf, std::ios::binary) << std::string(100000, 'x');
        const fs::path script = WorkDir() / (std::string("written_") + print + ".script");
        std::ofstream(script) << Script(print, pdf);

        const ProgramRun run = RunProgram(script, Limit::None);
        EXPECT_EQ(run.status, 0) << run.output;
        const std::string bytes = ReadAll(pdf);
        EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
        EXPECT_NE(bytes.find("%%EOF", bytes.size() > 16 ? bytes.size() - 16 : 0), std::string::npos);
        EXPECT_EQ(bytes.find("xxxx"), std::string::npos) << "nothing of the old file is left";
        EXPECT_EQ(Strays(folder, pdf), "");
        struct stat st {};
        ASSERT_EQ(::stat(pdf.c_str(), &st), 0);
        EXPECT_NE(st.st_mode & S_IROTH, 0u) << "a printout is readable as any file the user writes";
    }
}

} // namespace
