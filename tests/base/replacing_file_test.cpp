// A file written through a new file beside it: it replaces the old file when complete, and a write that fails
// (a full disk imitated with a file-size limit in a child process, a missing folder, a file where the folder should
// be) leaves the old file's bytes as they were, nothing beside it, and the system's reason.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/replacing_file.h"

namespace {

// Made once, on first use. The process id in the name keeps test processes running at the same
// time out of each other's folders.
std::filesystem::path Dir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::path(::testing::TempDir()) / ("replacing_file_" + std::to_string(getpid()));
        std::filesystem::remove_all(d); // left by an earlier process with the same id: the listings must start empty
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// A file that can't be opened reads as the empty string, so this can't tell a missing file from an
// empty one. Where that matters the tests check for existence or list the folder.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A set, because the order in which a directory is read is unspecified. Only the folder's direct
// entries are named.
std::set<std::string> Listing(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

Qor::String Name(const std::filesystem::path& path) { return Qor::String(path.wstring()); }

} // namespace

TEST(ReplacingFiles, ACompleteWriteReplacesTheOldFileAndADiscardedOneKeepsIt) {
    const std::filesystem::path folder = Dir() / "replace";
    std::filesystem::create_directories(folder);
    const std::filesystem::path target = folder / "table.txt";
    // The temporary stream closes at the end of the statement, so all 5000 bytes are in the file
    // before the replacement begins.
    std::ofstream(target, std::ios::binary) << std::string(5000, 'o');

    {
        Qor::ReplacingFile file(Name(target));
        ASSERT_TRUE(file.IsOpen());
        EXPECT_TRUE(file.Write("new", 3));
        EXPECT_EQ(ReadAll(target), std::string(5000, 'o')) << "the old file stays until the new one is complete";
        EXPECT_EQ(Listing(folder).size(), 2u) << "the new file beside it";
        file.Discard();
    }
    EXPECT_EQ(ReadAll(target), std::string(5000, 'o'));
    EXPECT_EQ(Listing(folder), std::set<std::string>{"table.txt"});

    { Qor::ReplacingFile unfinished(Name(target)); } // left without Commit: removed
    EXPECT_EQ(Listing(folder), std::set<std::string>{"table.txt"});

    EXPECT_EQ(Qor::ReplaceFileContents(Name(target), "new text", 8), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(ReadAll(target), "new text");
    EXPECT_EQ(Listing(folder), std::set<std::string>{"table.txt"});
    // A length of 0 is a valid write: the file has to appear although there are no bytes to put
    // into it.
    EXPECT_EQ(Qor::ReplaceFileContents(Name(folder / "fresh.txt"), "", 0), DWORD(ERROR_SUCCESS)) << "an empty file";
    EXPECT_TRUE(std::filesystem::exists(folder / "fresh.txt"));
}

TEST(ReplacingFiles, AFolderThatCannotTakeTheFileGivesItsReason) {
    std::ofstream(Dir() / "plain") << "a file, not a folder";
    // Each path fails for a different cause, and the caller must get the Windows code for it. The
    // last case names an existing folder as the target, which must not be replaced by a file.
    struct Case {
        const char* what;
        std::filesystem::path path;
        DWORD error;
    } cases[] = {
        {"missing folder", Dir() / "no such folder" / "t.txt", ERROR_PATH_NOT_FOUND},
        {"a file where the folder should be", Dir() / "plain" / "t.txt", ERROR_PATH_NOT_FOUND},
        {"the target is a folder", Dir(), ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Qor::ReplaceFileContents(Name(c.path), "text", 4), c.error) << c.what;
    EXPECT_EQ(ReadAll(Dir() / "plain"), "a file, not a folder");
    // Only builds the message, the path as given and the system's text on a second line, so the
    // file named here need not exist.
    EXPECT_EQ(Qor::FileFailureText(Qor::String(L"C:\\out\\t.txt"), ERROR_PATH_NOT_FOUND).wstr(),
              L"C:\\out\\t.txt\nThe system cannot find the path specified.");
    EXPECT_EQ(Qor::SystemErrorText(ERROR_FILE_TOO_LARGE).wstr(),
              L"The file size exceeds the limit allowed and cannot be saved.");
}

TEST(ReplacingFiles, AFullDiskKeepsTheOldFileAndLeavesNothingBesideIt) {
    const std::filesystem::path folder = Dir() / "full";
    std::filesystem::create_directories(folder);
    const std::filesystem::path target = folder / "table.xml";
    const std::string old(3000, 'k');
    std::ofstream(target, std::ios::binary) << old;
    // The limit set below applies to a whole process. In a child it can't disturb the test
    // program, which still has files to write.
    const pid_t child = fork();
    if (child == 0) {
        // By default this signal ends the process when a file outgrows the limit. Ignored, it lets
        // the write fail with an error that can be reported.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        // No file may grow beyond 100 bytes, so the 1000 bytes below can't be completed. The old
        // file's 3000 bytes are unaffected, since the limit acts on writing only.
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string bytes(1000, 'n');
        // Leaves without running the exit handlers and stream flushes inherited from the test
        // program. The exit code is all that the parent learns.
        _exit(Qor::ReplaceFileContents(Name(target), bytes.data(), bytes.size()) == ERROR_FILE_TOO_LARGE ? 0 : 1);
    }
    int status = 0;
    // The child must have ended before the folder is examined. WIFEXITED then tells a normal exit
    // from death by a signal.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write fails with the size limit's reason";
    EXPECT_EQ(ReadAll(target), old);
    EXPECT_EQ(Listing(folder), std::set<std::string>{"table.xml"});
}
