// `velmora selftest` as a user runs it: the module's eight tests through the host's unit-test registry, with
// their names, results and failure texts, and the exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct ProgramRun {
    int status;
    std::string output;
};

ProgramRun RunSelfTest(const std::string& arguments) {
    const std::filesystem::path output =
        std::filesystem::path(testing::TempDir()) / ("selftest-output-" + std::to_string(::getpid()) + ".txt");
    const std::string command =
        std::string("\"") + VELMORA_PROGRAM + "\" selftest " + arguments + " > \"" + output.string() + "\" 2>&1";
    const int raw = std::system(command.c_str());
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(output);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(SelfTestProgram, EightPassesAgainstTheFaithfulHost) {
    ProgramRun run = RunSelfTest("");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Count(run.output, "  PASS  Tirova_UnitTests::"), 8) << run.output;
    EXPECT_NE(run.output.find("  PASS  Tirova_UnitTests::EventEnumBounceTest\n"), std::string::npos);
    EXPECT_NE(run.output.find("  PASS  Tirova_UnitTests::test_basic\n"), std::string::npos);
    EXPECT_NE(run.output.find("Test object of selftest@tirova.example\n"), std::string::npos);
    EXPECT_NE(run.output.find("8 tests, 8 passed, 0 failed\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("faithful event enumerators, bounce seed "), std::string::npos);
}

TEST(SelfTestProgram, AFaultyHostFailsWithTheFailureText) {
    ProgramRun run = RunSelfTest("--fault short-buffer --seed 7");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("(short-buffer: hands out one item fewer"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("bounce seed 7\n"), std::string::npos);
    EXPECT_NE(run.output.find("  FAIL  Tirova_UnitTests::EventEnumTestNextOffline\n"
                              "        TestStandardRoutines.cpp, Line 126 "),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("8 tests, 7 passed, 1 failed\n"), std::string::npos) << run.output;
}

TEST(SelfTestProgram, UsageErrors) {
    for (const char* arguments : {"--fault no-such-fault", "--seed abc", "--verbose", "--fault"}) {
        ProgramRun run = RunSelfTest(arguments);
        EXPECT_EQ(run.status, 2) << arguments << ": " << run.output;
        EXPECT_EQ(Count(run.output, "PASS"), 0) << arguments;
    }
    EXPECT_NE(RunSelfTest("--fault no-such-fault").output.find("stuck-at-last-tick"), std::string::npos)
        << "the variants are listed";
}

} // namespace
