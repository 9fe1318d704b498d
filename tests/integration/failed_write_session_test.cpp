// A write that fails, for every kind of file a session writes (the text and XML exports, the pictures of the views,
// the document file): the step fails naming the file and the system's reason, the file that was there keeps its
// bytes, and nothing is left beside it. The sessions run in the `velmora` program as a child process, so that a
// full disk can be imitated with a file-size limit (SIGXFSZ ignored, so the write fails with EFBIG instead).
// Tests run as root, for whom a read-only folder is no obstacle: a path whose parent is a file stands in for a
// folder that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "program_run.h"
#include "work_dir.h"

namespace {

std::filesystem::path WorkDir() {
    static const std::filesystem::path path = TestWorkDir("tirova_failed_writes");
    return path;
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs `velmora run` on the script. fileSizeLimit 0: no limit.
ProgramRun RunSession(const std::string& script, rlim_t fileSizeLimit) {
    const std::filesystem::path scriptFile = WorkDir() / "session.script";
    std::ofstream(scriptFile, std::ios::binary) << script;
    ProgramLimits limits;
    limits.fileSize = fileSizeLimit;
    return RunProgram(scriptFile, limits);
}

std::set<std::string> FolderListing(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A 64-bit FNV-1a hash of the bytes, to tell the old file from anything else.
uint64_t Hash(const std::string& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

// One kind of file: the session that writes it at %s (the script's last line is the write).
struct FileKind {
    const char* name;
    const char* script; // with one %s for the quoted path
    const char* extension;
    bool makesFolder; // the host makes a missing folder for this kind
};

const FileKind kKinds[] = {
    {"text export", "open-sample\nexport-text %s\n", ".txt", false},
    {"text export of the Table View", "open-sample\nmenu \"Table View\"\nexport-text %s\n", ".txt", false},
    {"XML export", "open-sample\nexport-xml %s\n", ".xml", false},
    {"Table View picture", "open-sample\nmenu \"Table View\"\nsave-view %s\n", ".png", true},
    {"Results View picture", "open-sample\nresults-view\nresults-save %s\n", ".png", true},
    {"Analysis View picture", "open-sample\nmenu \"Table View\"\nanalysis-view 1 B\nsave-analysis-view %s\n", ".png",
     true},
    {"document file", "open-sample\nsave-document %s\n", ".vlm", false},
};

std::string Script(const FileKind& kind, const std::filesystem::path& target) {
    std::string script = kind.script;
    script.replace(script.find("%s"), 2, "\"" + target.string() + "\"");
    return script;
}

} // namespace

TEST(FailedWrites, AFullDiskKeepsTheOldFileAndNamesItsPathAndReason) {
    for (const FileKind& kind : kKinds) {
        const std::filesystem::path folder = WorkDir() / (std::string("full ") + kind.extension);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::filesystem::path target = folder / (std::string("old") + kind.extension);
        std::string old;
        for (int k = 0; k < 200; ++k)
            old += "the file that was there, line " + std::to_string(k) + "\r\n";
        std::ofstream(target, std::ios::binary) << old;
        const uint64_t oldHash = Hash(old);

        // 8 bytes: less than any of these files, more than nothing.
        const ProgramRun run = RunSession(Script(kind, target), 8);
        EXPECT_EQ(run.status, 1) << kind.name << "\n" << run.output;
        EXPECT_NE(run.output.find(target.string()), std::string::npos) << kind.name << " names the file\n"
                                                                       << run.output;
        EXPECT_NE(run.output.find("The file size exceeds the limit allowed and cannot be saved."), std::string::npos)
            << kind.name << " gives the system's reason\n"
            << run.output;
        EXPECT_EQ(Hash(ReadAll(target)), oldHash) << kind.name << ": the old file keeps its bytes";
        EXPECT_EQ(FolderListing(folder), std::set<std::string>{target.filename().string()})
            << kind.name << ": nothing is left beside it";
    }
}

TEST(FailedWrites, AFolderThatCannotBeWrittenOrIsMissingFailsTheStepWithPathAndReason) {
    // A file where the folder should be stops root as well as anyone.
    const std::filesystem::path notAFolder = WorkDir() / "a plain file";
    std::ofstream(notAFolder) << "not a folder\n";
    struct Way {
        const char* name;
        std::filesystem::path folder;
        bool missing; // the folder does not exist (a host that makes folders gets past this)
    } ways[] = {
        {"parent is a file", notAFolder, false},
        {"missing folder", WorkDir() / "no such folder", true},
    };
    for (const Way& way : ways) {
        for (const FileKind& kind : kKinds) {
            if (way.missing && kind.makesFolder)
                continue;
            const std::filesystem::path target = way.folder / (std::string("out") + kind.extension);
            const ProgramRun run = RunSession(Script(kind, target), 0);
            EXPECT_EQ(run.status, 1) << kind.name << ", " << way.name << "\n" << run.output;
            EXPECT_NE(run.output.find(target.string()), std::string::npos) << kind.name << ", " << way.name << "\n"
                                                                           << run.output;
            EXPECT_NE(run.output.find("The system cannot find the path specified."), std::string::npos)
                << kind.name << ", " << way.name << "\n"
                << run.output;
        }
    }
    EXPECT_EQ(ReadAll(notAFolder), "not a folder\n");
    EXPECT_FALSE(std::filesystem::exists(WorkDir() / "no such folder"));
}

TEST(FailedWrites, AReadOnlyFileIsNotReplacedEvenForRoot) {
    for (const FileKind& kind : kKinds) {
        const std::filesystem::path folder = WorkDir() / (std::string("read-only ") + kind.extension);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::filesystem::path target = folder / (std::string("kept") + kind.extension);
        const std::string old = "a file the user made read-only\n";
        std::ofstream(target, std::ios::binary) << old;
        std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                 std::filesystem::perms::others_read);
        const ProgramRun run = RunSession(Script(kind, target), 0);
        EXPECT_EQ(run.status, 1) << kind.name << "\n" << run.output;
        EXPECT_NE(run.output.find(target.string() + ": Access is denied."), std::string::npos) << kind.name << "\n"
                                                                                               << run.output;
        EXPECT_EQ(Hash(ReadAll(target)), Hash(old)) << kind.name;
        EXPECT_EQ(FolderListing(folder), std::set<std::string>{target.filename().string()}) << kind.name;
        std::filesystem::permissions(target, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    }
}

TEST(FailedWrites, AWriteThatWorksReplacesTheOldFileWhole) {
    for (const FileKind& kind : kKinds) {
        const std::filesystem::path folder = WorkDir() / (std::string("works ") + kind.extension);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::filesystem::path target = folder / (std::string("old") + kind.extension);
        std::ofstream(target, std::ios::binary) << std::string(100000, 'x');
        const ProgramRun run = RunSession(Script(kind, target), 0);
        EXPECT_EQ(run.status, 0) << kind.name << "\n" << run.output;
        const std::string now = ReadAll(target);
        EXPECT_FALSE(now.empty()) << kind.name;
        EXPECT_EQ(now.find("xxxxxxxx"), std::string::npos) << kind.name << ": nothing of the old file is left";
        EXPECT_EQ(FolderListing(folder), std::set<std::string>{target.filename().string()}) << kind.name;
    }
}
