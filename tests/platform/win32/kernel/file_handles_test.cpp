// kernel32's file handles as Windows gives them: the creation dispositions and their errors, writes that a full
// disk stops (imitated with a file-size limit in a child process), and moves that replace a file or refuse to.
#include <gtest/gtest.h>

#include <windows.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Drives the file handle and move functions on real files and compares their results and last
// errors with what std::filesystem and plain streams see on disk. The tests share one folder,
// which Dir creates on its first call and then returns unchanged; the process id in its name keeps
// parallel runs apart. WriteAll prepares the files before a call and ReadAll checks them after it,
// so the functions under test do not vouch for themselves.
std::filesystem::path Dir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::path(::testing::TempDir()) / ("win32_file_handles_" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// A missing file reads as an empty string, the same as an empty file.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary stream truncates the file and closes at the end of the statement, so the bytes are
// in place when this returns.
void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

TEST(FileHandles, CreationDispositionsOpenCreateOrRefuseAsWindowsDoes) {
    const std::filesystem::path existing = Dir() / "existing.bin", missing = Dir() / "missing.bin";
    const std::filesystem::path plainFile = Dir() / "plain file";
    WriteAll(plainFile, "x");
    struct Case {
        const char* what;
        std::filesystem::path path;
        DWORD disposition;
        DWORD error; // ERROR_SUCCESS: the handle opens, with this last error after it
        DWORD lastErrorOnSuccess;
        size_t sizeAfter; // of the file, when it opened
    } cases[] = {
        {"create new over a file", existing, CREATE_NEW, ERROR_FILE_EXISTS, 0, 0},
        {"create new", missing, CREATE_NEW, ERROR_SUCCESS, ERROR_SUCCESS, 0},
        {"create always over a file", existing, CREATE_ALWAYS, ERROR_SUCCESS, ERROR_ALREADY_EXISTS, 0},
        {"open always over a file", existing, OPEN_ALWAYS, ERROR_SUCCESS, ERROR_ALREADY_EXISTS, 5},
        {"open existing of a missing file", missing, OPEN_EXISTING, ERROR_FILE_NOT_FOUND, 0, 0},
        {"truncate existing", existing, TRUNCATE_EXISTING, ERROR_SUCCESS, ERROR_SUCCESS, 0},
        {"a missing folder", Dir() / "no folder" / "f.bin", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND, 0, 0},
        {"a file where the folder should be", plainFile / "f.bin", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND, 0, 0},
        {"a folder", Dir(), CREATE_ALWAYS, ERROR_ACCESS_DENIED, 0, 0},
    };
    for (const Case& c : cases) {
        // Five known bytes make sizeAfter telling: 5 means the disposition kept the contents, 0
        // that it emptied the file.
        WriteAll(existing, "12345");
        // An earlier row may have created this file, and the rows that use it need it absent.
        std::filesystem::remove(missing);
        // A stale nonzero error shows that a successful open sets the last error itself, to
        // ERROR_SUCCESS or ERROR_ALREADY_EXISTS.
        SetLastError(0xDEAD);
        HANDLE h = CreateFileW(c.path.wstring().c_str(), GENERIC_WRITE, 0, nullptr, c.disposition,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (c.error != ERROR_SUCCESS) {
            EXPECT_EQ(h, INVALID_HANDLE_VALUE) << c.what;
            EXPECT_EQ(GetLastError(), c.error) << c.what;
            continue;
        }
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << c.what;
        EXPECT_EQ(GetLastError(), c.lastErrorOnSuccess) << c.what;
        EXPECT_TRUE(CloseHandle(h)) << c.what;
        // The size is taken after the handle is closed.
        EXPECT_EQ(std::filesystem::file_size(c.path), c.sizeAfter) << c.what;
    }
    EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(LONG_PTR(0x1234))));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(FileHandles, WritesAndReadsGoThroughTheHandle) {
    const std::filesystem::path file = Dir() / "round trip.bin";
    HANDLE h = CreateFileW(file.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, "hello", 5, &written, nullptr));
    EXPECT_EQ(written, 5u);
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(WriteFile(h, "x", 1, &written, nullptr)) << "a closed handle";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    h = CreateFileW(file.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buffer[16] = {};
    DWORD read = 0;
    // The file holds 5 bytes and the buffer 16, so the call succeeds with read set to 5.
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr)) << "a short read at the end succeeds";
    EXPECT_EQ(std::string(buffer, read), "hello");
    // The end of the file is TRUE with a count of 0, so a reading loop must test the count and not
    // just the result.
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 0u) << "at the end";
    EXPECT_TRUE(CloseHandle(h));
}

TEST(FileHandles, AWriteBeyondTheFileSizeLimitFailsWithItsReason) {
    // Dir is called before the fork, so parent and child use the same path; a first call in the
    // child would build it from the child's own process id.
    const std::filesystem::path file = Dir() / "limited.bin";
    // The limit holds for a whole process, and an ordinary process cannot raise a lowered hard
    // limit again, so a child takes it.
    const pid_t child = fork();
    if (child == 0) {
        // The default action of SIGXFSZ ends the process; when it is ignored, the write returns an
        // error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4, 4};
        setrlimit(RLIMIT_FSIZE, &limit);
        HANDLE h = CreateFileW(file.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        const BOOL ok = WriteFile(h, "0123456789", 10, &written, nullptr);
        // The error is read before CloseHandle, which may change it.
        const DWORD error = GetLastError();
        CloseHandle(h);
        // A failed EXPECT in the child would not reach the parent, so the exit status carries the
        // verdict. _exit also skips the exit handlers and stream flushing inherited from the
        // parent.
        _exit(!ok && error == ERROR_FILE_TOO_LARGE && written == 4 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit status, so WIFEXITED is tested first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "WriteFile fails with ERROR_FILE_TOO_LARGE after the bytes that fit";
    EXPECT_EQ(ReadAll(file), "0123");
}

TEST(FileHandles, MoveFileExReplacesOnlyWhenAskedAndNeverAFolder) {
    const std::filesystem::path from = Dir() / "new.bin", to = Dir() / "old.bin", folder = Dir() / "a folder";
    std::filesystem::create_directories(folder);
    struct Case {
        const char* what;
        std::filesystem::path target;
        DWORD flags;
        DWORD error;
    } cases[] = {
        {"over a file without the flag", to, 0, ERROR_ALREADY_EXISTS},
        {"over a file with the flag", to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, ERROR_SUCCESS},
        {"over a folder", folder, MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED},
        {"into a missing folder", Dir() / "none" / "x.bin", MOVEFILE_REPLACE_EXISTING, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // A successful move consumes the source and changes the target, so both are written anew
        // for each row.
        WriteAll(from, "new");
        WriteAll(to, "old");
        const BOOL moved = MoveFileExW(from.wstring().c_str(), c.target.wstring().c_str(), c.flags);
        // Both sides are reduced to bool, since a BOOL may be any nonzero value for true.
        EXPECT_EQ(moved != FALSE, c.error == ERROR_SUCCESS) << c.what;
        if (!moved) {
            EXPECT_EQ(GetLastError(), c.error) << c.what;
            EXPECT_EQ(ReadAll(from), "new") << c.what << ": the source stays";
            EXPECT_EQ(ReadAll(to), "old") << c.what << ": the target stays";
        } else {
            EXPECT_FALSE(std::filesystem::exists(from)) << c.what;
            EXPECT_EQ(ReadAll(c.target), "new") << c.what;
        }
    }
    // The target exists here as well, so the error shows that a missing source is reported ahead
    // of an occupied target.
    EXPECT_FALSE(MoveFileExW((Dir() / "nothing.bin").wstring().c_str(), to.wstring().c_str(), 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));

    // A read-only file is not replaced, whoever asks (root too).
    WriteAll(from, "new");
    WriteAll(to, "old");
    // POSIX rename looks at the folder's permissions and not at the target's, so this refusal has
    // to come from a check of the file itself.
    std::filesystem::permissions(to, std::filesystem::perms::owner_read);
    EXPECT_FALSE(MoveFileExW(from.wstring().c_str(), to.wstring().c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(ReadAll(to), "old");
    // Write permission returns so that WriteAll can open the file again if the test is repeated in
    // the same process.
    std::filesystem::permissions(to, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}
