// What a session user is told: scripts that cannot run, answers that no question takes or that name controls a
// dialog does not have, refusals that say what to do, counts of what a step did, export names, and --help.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include "app/script_engine.h"
#include "work_dir.h"

namespace {

// Each test starts the built program through the shell and judges it from outside, by its exit
// status and the text it printed. RunScriptText writes the script to a file and passes it to
// RunProgram, which builds the command line, waits for it to end and reads the captured output
// back. Both use fixed file names in the one directory that WorkDir returns, so a later run
// overwrites the files of the one before, and two runs must not overlap.
std::filesystem::path WorkDir() {
    static const std::filesystem::path path = TestWorkDir("tirova_session_messages");
    return path;
}

struct ProgramRun {
    // The exit code, or -1, which no test expects, when the command did not end by a normal exit.
    int status;
    std::string output;
};

// The arguments are pasted into the shell command as they stand, so a caller has to put quotes
// around a path.
ProgramRun RunProgram(const std::string& arguments) {
    const std::string outputFile = (WorkDir() / "output.txt").string();
    // The assignment before the program names the module for this child alone, so these tests need
    // no fixture. With /dev/null as input a read meets the end at once instead of waiting for a
    // terminal. 2>&1 has to follow the redirection to the file, or the errors would miss it.
    const std::string command = std::string("VELMORA_MODULE=\"") + TIROVA_MODULE_PATH + "\" \"" + VELMORA_PROGRAM +
                                "\" " + arguments + " > \"" + outputFile + "\" 2>&1 < /dev/null";
    // Returns only when the command has ended, so the output file is complete when it is read
    // below.
    const int raw = std::system(command.c_str());
    std::ifstream in(outputFile);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
}

ProgramRun RunScriptText(const std::string& script) {
    const std::filesystem::path file = WorkDir() / "session.script";
    // The unnamed stream is closed at the end of this statement, so the whole script is on disk
    // before the program opens it.
    std::ofstream(file, std::ios::binary) << script;
    return RunProgram("run \"" + file.string() + "\"");
}

} // namespace

TEST(SessionMessages, StepsThatCannotDoWhatTheScriptSaysFailOrWarnNamingTheLine) {
    struct Case {
        const char* what;
        const char* script;
        // 1 when a step stops the script; 0 when it runs to its end, even with a warning.
        int status;
        const char* message; // the output holds it
    } cases[] = {
        {"a control the dialog does not have",
         "open-sample\nanswer-dialog \"Tirova Settings\" set 9999 x click ok\nmenu Settings\n", 1,
         "session.script:2: answer-dialog: the dialog \"Tirova Settings\" has no control 9999 (its question came at "
         "line 3)"},
        {"a check box the dialog does not have",
         "open-sample\nanswer-dialog \"\" check 4242 click ok\nmenu Settings\necho never\n", 1, "has no control 4242"},
        {"a message answer no box took", "open-sample\nanswer-message yes\necho done\n", 0,
         "session.script:2: warning: answer-message: no question used this answer"},
        {"a Save As answer no dialog took", "open-sample\necho a\nanswer-save cancel\n", 0,
         "session.script:3: warning: answer-save: no question used this answer"},
        {"a dialog script no dialog took", "open-sample\nanswer-dialog Settings click ok\n", 0,
         "session.script:2: warning: answer-dialog: no question used this answer"},
        {"Auto-Analyze without marked doses", "open-sample\nselect 0 570\nauto-analyze all 20 55\n", 1,
         "mark doses first (key F2 at each dose), or turn the recording's comments into dose comments with "
         "convert-comments"},
        {"a dose row past the table", "open-sample\nmenu \"Table View\"\ncell 99 B\n", 1,
         "session.script:3: cell: dose row 99 cannot be scrolled into view"},
        {"a column past the table", "open-sample\nmenu \"Table View\"\ncell 1 ZZZ\n", 1,
         "session.script:3: cell: column ZZZ cannot be scrolled into view"},
        {"Convert Comments with nothing to convert", "open-sample\nselect 0 570\nconvert-comments 1 1 Prep\n", 0,
         "convert-comments: converted 0 comments"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = RunScriptText(c.script);
        EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.what << "\n" << run.output;
    }
    // Answers that their questions took leave no warning.
    const ProgramRun used = RunScriptText("open-sample\nanswer-dialog \"Tirova Settings\" click ok\nmenu Settings\n");
    EXPECT_EQ(used.status, 0) << used.output;
    // An unused answer also ends with status 0, so only the text can show that no warning came.
    EXPECT_EQ(used.output.find("warning"), std::string::npos) << used.output;
}

// A directory can be opened for reading on Linux and then yields no text, so without a check of
// its own it could pass for an empty script.
TEST(SessionMessages, AFolderIsNoScript) {
    const ProgramRun run = RunProgram("run \"" + WorkDir().string() + "\"");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(WorkDir().string() + " is a folder, not a script file"), std::string::npos) << run.output;
}

TEST(SessionMessages, ExportsWriteTheNameGivenInAnyLetterCaseAndSayWhereTheyWroteAnother) {
    const std::filesystem::path folder = WorkDir() / "names";
    // Files left by an earlier run would satisfy the checks for existence below.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const ProgramRun run =
        RunScriptText("open-sample\nexport-text \"" + (folder / "out.TXT").string() + "\"\nexport-xml \"" +
                      (folder / "OUT.Xml").string() + "\"\nexport-xml \"" + (folder / "table.txt").string() + "\"\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::filesystem::exists(folder / "out.TXT"));
    EXPECT_TRUE(std::filesystem::exists(folder / "OUT.Xml"));
    // A comparison of extensions that minded letter case would not recognise .TXT and would add a
    // second one.
    EXPECT_FALSE(std::filesystem::exists(folder / "out.TXT.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder / "OUT.Xml.xml"));
    // A name with another extension gets the export's own added; the step says so instead of "wrote no file".
    EXPECT_TRUE(std::filesystem::exists(folder / "table.txt.xml"));
    EXPECT_NE(run.output.find("wrote " + (folder / "table.txt.xml").string()), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("wrote no file"), std::string::npos) << run.output;
}

TEST(SessionMessages, HelpGivesEveryCommandItsArgumentsAndAnExample) {
    const ProgramRun help = RunProgram("--help");
    ASSERT_EQ(help.status, 0);
    for (const ScriptCommand& c : ScriptCommands()) {
        const std::string example = ScriptCommandExample(c.name);
        EXPECT_FALSE(example.empty()) << c.name << " has an example";
        // A search that may match only at position 0: the result is 0 when the example begins with
        // the command's name.
        EXPECT_EQ(example.rfind(c.name, 0), 0u) << c.name << ": the example runs the command itself";
        // The newline at the end makes the whole entry match, so arguments missing from the help
        // or added to it are noticed. A command without arguments gets no trailing space.
        EXPECT_NE(help.output.find("  " + c.name + (c.syntax.empty() ? "" : " " + c.syntax) + "\n"), std::string::npos)
            << c.name << " with its arguments";
        EXPECT_NE(help.output.find("Example: " + example + "\n"), std::string::npos) << c.name;
    }
    EXPECT_NE(help.output.find("mark doses first (key F2 at each dose) or run convert-comments"), std::string::npos)
        << "what Auto-Analyze needs";
}

TEST(SessionMessages, TheRecordingSummaryDescribesTheRecordingAndComputesNoResponses) {
    const ProgramRun run = RunScriptText("open-sample\nsummary\n");
    EXPECT_EQ(run.status, 0) << run.output;
    // Only the labels are searched for, so the test does not depend on the values in the sample
    // recording.
    for (const char* part : {"Recording: ", "channel 1: ", "record 1: ", "Comments: "})
        EXPECT_NE(run.output.find(part), std::string::npos) << part << "\n" << run.output;
    EXPECT_EQ(run.output.find("Responses"), std::string::npos) << "responses are the module's\n" << run.output;
}
