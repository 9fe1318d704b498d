// Session scripts: the engine (lines, words, errors that name their line), the host commands on a loaded module,
// and the `velmora run` program with a script file and with standard input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "app/script_engine.h"
#include "app/session.h"
#include "session_fixture.h"
#include "win32_test.h"
#include "work_dir.h"

namespace {

// Most tests run their scripts inside the test process: Run makes a session, passes the text to
// RunScript and leaves what was printed in out and errors for the test to search. Files that a
// script names are put into WorkDir by Write, and their paths are pasted into the script. The
// document test goes further, changing the bytes of a saved file at the place FindModuleChunk
// gives and opening it again. The last test starts the built program instead, which inherits the
// module's path from the environment that HostTest::SetUp prepared.
std::filesystem::path WorkDir() {
    static const std::filesystem::path path = TestWorkDir("tirova_scripts");
    return path;
}

// Returns the full path, ready to be quoted in a script. The stream is a temporary, closed at the
// end of its statement, so the file is complete before anyone opens it; a second call with the
// same name replaces the contents.
std::string Write(const std::string& name, const std::string& text) {
    std::string path = (WorkDir() / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Derives from HostTest rather than SessionTest because Run makes a session of its own for every
// script.
class Scripts : public HostTest {
protected:
    // Runs the script in a new session; the session's output and errors are kept.
    int Run(const std::string& script) {
        // Emptied first, so that a test with several runs searches only the text of the latest
        // one.
        out.str("");
        errors.str("");
        VelmoraTest::Reset(); // each session registers the module afresh
        // The session ends when Run returns, and its open recordings with it. A test that has to
        // look into the session afterwards makes its own.
        Session session(out);
        std::istringstream in(script);
        // The name is only what error lines begin with, as in "test.script:3:"; the text itself
        // comes from the string stream.
        return RunScript(session, in, "test.script", errors);
    }
    std::ostringstream out, errors;
};

// The table holds C++ literals, so the third line really reads echo "say \"hi\"" "back\\slash" and
// gives three words. A pair of quotes with nothing between them is still a word, while a line with
// only a comment gives none and is no error.
TEST_F(Scripts, WordsAndQuotes) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"menu \"Export to Text\"", {"menu", "Export to Text"}},
        {"  echo a\tb  # a comment", {"echo", "a", "b"}},
        {"echo \"say \\\"hi\\\"\" \"back\\\\slash\"", {"echo", "say \"hi\"", "back\\slash"}},
        {"echo \"\"", {"echo", ""}},
        {"# only a comment", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words;
        std::string error;
        EXPECT_TRUE(SplitScriptLine(c.line, words, error)) << c.line;
        EXPECT_EQ(words, c.words) << c.line;
    }
    std::vector<std::string> words;
    std::string error;
    // A quote left open has to be refused rather than closed silently at the end of the line.
    EXPECT_FALSE(SplitScriptLine("echo \"open", words, error));
}

TEST_F(Scripts, UnknownCommandOrFailingStepStopsWithItsLine) {
    struct Case {
        const char* script;
        const char* error; // what the error line starts with
    } cases[] = {
        {"echo one\n\nfrobnicate\necho never\n", "test.script:3: unknown command \"frobnicate\""},
        {"open-sample\nmenu \"No Such Entry\"\necho never\n", "test.script:2: menu: the menu has no command"},
        {"select 1 2\n", "test.script:1: select: no recording is open"},
        {"open-sample\nselect 10 5000\n", "test.script:2: select: time 5000 s lies outside record 1"},
        {"open-sample\nselect 10 20 channels 9\n", "test.script:2: select: channels are numbers from 1 to 3"},
        {"open-sample\nkey Hyper+F2\n", "test.script:2: key: unknown key"},
        {"echo \"unclosed\n", "test.script:1: a quoted word has no closing quote"},
        {"open-text /no/such/recording.txt\n", "test.script:1: open-text: cannot open"},
        {"answer-message maybe\n", "test.script:1: answer-message: an answer is"},
        {"answer-dialog Settings set 12\n", "test.script:1: answer-dialog: \"set\" needs 2 value(s)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.script), 1) << c.script;
        // Matches at the start only, so the error has to begin with the script's name and line;
        // what follows the expected part is left open.
        EXPECT_EQ(errors.str().rfind(c.error, 0), 0u) << errors.str();
        EXPECT_EQ(out.str().find("never"), std::string::npos) << "nothing runs after the failing line";
        // Run resets the host but not the window system, so whatever a failed script left there is
        // cleared before the next case.
        Win32Test::ResetUser();
    }
}

TEST_F(Scripts, TextRecordingSelectionAndMenu) {
    // Two channels are declared, so each sample row carries two numbers. The last line follows the
    // form TIME CHANNEL TEXT and puts its comment at 1.0 on channel 2.
    std::string recording = Write("ramp.txt", "title: Ramp\n"
                                              "channel: Force [mN]\n"
                                              "channel: Length [mm]\n"
                                              "record: 0.5\n"
                                              "0 10\n1 11\n2 12\n3 13\n4 14\n"
                                              "comment: 1.0 2 QZ: <1uM> <Run 1>\n");
    std::string script = "open-text \"" + recording +
                         "\"\n"
                         "summary\n"
                         "select 0.5 1.5 channels 2\n"
                         "point 2\n"
                         "show-menu\n"
                         "menu \"Table View\"\n"
                         "key F2 Shift+F3\n";
    ASSERT_EQ(Run(script), 0) << errors.str();
    EXPECT_NE(out.str().find("channel 2: Length"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("QZ: <1uM> <Run 1>"), std::string::npos);
    EXPECT_NE(out.str().find("group TIROVA (Tirova)"), std::string::npos) << out.str();
    // The run of spaces is part of the match, so a change to the column width of show-menu has to
    // be made here too.
    EXPECT_NE(out.str().find("Export to Text...           enabled"), std::string::npos) << out.str();
}

// What a user does in the Table View, as script commands: cells, typing, the buttons, Delete with its question
// answered, Select All, Copy, a picture and a printout.
TEST_F(Scripts, TableViewCommands) {
    const std::string png = (WorkDir() / "table_view.png").string();
    const std::string pdf = (WorkDir() / "table_view.pdf").string();
    // Pictures and printouts of an earlier run are removed, so the checks at the end can only
    // succeed on files this run wrote.
    std::filesystem::remove(png);
    std::filesystem::remove(pdf);
    // The cells named label and channel are header rows, and the numbers are dose rows. The order
    // matters: mark-dose needs the point and cell 1 B chosen before it, add-response the selection
    // and cell 2 B, and table prints the mark before delete takes it away.
    const std::string script = "open-sample\n"
                               "menu \"Table View\"\n"
                               "cell label B\nenter Ileum\ncell channel B\nenter 1\n"
                               "cell 1 A\nenter 0.50\ncell 2 A\nenter 2\n"
                               "point 30\ncell 1 B\nmark-dose\n"
                               "select 50 55\ncell 2 B\nadd-response\n"
                               "table\n"
                               "cell 1 B\ndelete yes\n"
                               "select-all\ncopy\n"
                               "save-view \"" +
                               png + "\"\nprint-view \"" + pdf + "\"\n";
    ASSERT_EQ(Run(script), 0) << errors.str();
    // Holds the output of all steps in order, so it shows the table both before the deletion, from
    // table, and after it, from copy.
    const std::string text = out.str();
    EXPECT_NE(text.find("0.5   (marked)"), std::string::npos) << text;
    // The copy after the deletion: the mark of dose 0.5 and its comment are gone, the response stays.
    EXPECT_NE(text.find("\n0.5||\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Dose|Tension 1|"), std::string::npos) << text;
    // file_size throws when the file does not exist, so a missing picture fails the test as well
    // as an empty one.
    EXPECT_TRUE(std::filesystem::file_size(png) > 0);
    std::ifstream in(pdf, std::ios::binary);
    // Starts as five zero bytes, so a file too short to read cannot match the signature that PDF
    // files begin with.
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
}

// Makes its own session instead of calling Run, because the selection has to be read from the
// recording after the script has ended.
TEST_F(Scripts, SelectAndPointReachTheRecording) {
    std::ostringstream sink;
    Session session(sink);
    std::istringstream script("open-sample\nselect 30 60.5 channels 1,3\n");
    ASSERT_EQ(RunScript(session, script, "s", errors), 0) << errors.str();
    TrazelPosition start{}, end{};
    session.Current()->GetSelection(start, end);
    // The sample recording has 100 samples a second: 30 s is sample 3000 and 60.5 s is sample
    // 6050.
    EXPECT_EQ(start.sample, 3000);
    EXPECT_EQ(end.sample, 6050);
    // Records count from 0 here, though the messages to the user call the first one record 1.
    EXPECT_EQ(start.record, 0);
    // A second script on the same session finds the recording still open, so it has no
    // open-sample. A point is a selection whose start and end are the same sample, here 12.34 s as
    // 1234.
    std::istringstream point("point 12.34\n");
    ASSERT_EQ(RunScript(session, point, "s", errors), 0) << errors.str();
    session.Current()->GetSelection(start, end);
    EXPECT_EQ(start.sample, 1234);
    EXPECT_EQ(end.sample, 1234);
}

TEST_F(Scripts, DocumentFileRoundTrip) {
    std::string file = (WorkDir() / "session.vlm").string();
    // The recording is closed before the file is opened, so summary and show-menu describe what
    // was read back and not the one still in memory.
    std::string script = "open-sample\n"
                         "save-document \"" +
                         file +
                         "\"\n"
                         "close\n"
                         "open-document \"" +
                         file +
                         "\"\n"
                         "summary\n"
                         "show-menu\n";
    ASSERT_EQ(Run(script), 0) << errors.str();
    EXPECT_NE(out.str().find("Comments: 9"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("510.00 s  all  QZ: <1e-05M> <Run 1>"), std::string::npos);
    EXPECT_NE(out.str().find("Settings...                 enabled"), std::string::npos)
        << "the module's document came back with the recording";

    EXPECT_EQ(Run("open-document \"" + (WorkDir() / "nothing-here.vlm").string() + "\"\n"), 1);
    // This file exists and can be read, so the refusal has to come from its contents, unlike the
    // missing file above.
    std::string notADocument = Write("plain.vlm", "not a document");
    EXPECT_EQ(Run("open-document \"" + notADocument + "\"\n"), 1);
    EXPECT_NE(errors.str().find("is not a Velmora document file"), std::string::npos) << errors.str();
}

// Gives an empty string when the file cannot be opened; the checks that use the bytes then fail.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The module's chunk in a document file: where its body starts (the class id is its first 16 bytes), and its body.
struct ModuleChunk {
    // An offset from the start of the file; 0 means that no chunk was found, since a real body
    // cannot start before byte 16.
    size_t body = 0;
    std::string bytes;
};
// A file is eight bytes of signature and then chunks, each a four-byte tag, a four-byte length,
// the body and, when `checked`, a four-byte check sum. Returns the first chunk tagged MODL, or an
// empty result. With a first chunk of length 20 the next one starts at 8 + 8 + 20 + 4 = 40, or at
// 36 without check sums.
ModuleChunk FindModuleChunk(const std::string& file, bool checked) {
    // Goes on only while a whole tag and length remain, so the reads below stay inside the string.
    for (size_t at = 8; at + 8 <= file.size();) {
        uint32_t length = 0;
        std::memcpy(&length, file.data() + at + 4, 4);
        if (file.compare(at, 4, "MODL") == 0)
            return {at + 8, file.substr(at + 8, length)};
        // The stored length counts the body alone, so the header and the check sum are added here.
        at += 8 + length + (checked ? 4 : 0);
    }
    return {};
}

TEST_F(Scripts, ADamagedModuleChunkIsRefusedAndUnclaimedModuleDataIsKept) {
    const std::string file = (WorkDir() / "module.vlm").string();
    ASSERT_EQ(Run("open-sample\nsave-document \"" + file + "\"\n"), 0) << errors.str();
    const std::string saved = ReadBytes(file);
    const ModuleChunk module = FindModuleChunk(saved, true);
    // Stops the test when the chunk was not found; body would then be 0 and the change below would
    // hit the file's signature instead.
    ASSERT_GT(module.bytes.size(), 20u);

    // One byte of the module's class id changed: the open is refused, naming the file and the chunk.
    std::string changed = saved;
    // Flipping one bit gives a different byte whatever stood there. The stored check sum is left
    // alone, so it no longer fits the body.
    changed[module.body] = char(changed[module.body] ^ 0x01);
    const std::string damaged = Write("module-damaged.vlm", changed);
    EXPECT_EQ(Run("open-document \"" + damaged + "\"\n"), 1);
    // The message counts from the chunk's tag, which lies eight bytes before its body.
    EXPECT_NE(errors.str().find(damaged + ": the \"MODL\" chunk at byte " + std::to_string(module.body - 8) +
                                " is damaged (its check sum does not match)"),
              std::string::npos)
        << errors.str();

    // The same change in a file of the first version (no check sums): the class is one no module claims, so its
    // data is kept with a warning and saved again as it was.
    std::string first = "VLMRDOC1";
    // Copies each chunk's header and body under the older signature and steps over the four bytes
    // of check sum after it.
    for (size_t at = 8; at + 8 <= saved.size();) {
        uint32_t length = 0;
        std::memcpy(&length, saved.data() + at + 4, 4);
        first += saved.substr(at, 8 + length);
        at += 8 + length + 4;
    }
    // Searched for again because every check sum dropped moves the later chunks four bytes towards
    // the start, so module.body may no longer fit.
    const size_t classId = FindModuleChunk(first, false).body;
    first[classId] = char(first[classId] ^ 0x01);
    const std::string old = Write("module-first.vlm", first);
    const std::string again = (WorkDir() / "module-again.vlm").string();
    ASSERT_EQ(Run("open-document \"" + old + "\"\nsave-document \"" + again + "\"\n"), 0) << errors.str();
    // The warning spells out the class id with its bit flipped, so the expected text depends on
    // the exact change made above.
    EXPECT_NE(
        out.str().find("warning: " + old + ": no loaded module claims class {2DE80B98-96E5-4FDA-95CA-A3771949E0C4}"),
        std::string::npos)
        << out.str();
    // The session made a fresh document of the module beside it; the unclaimed data follows as it was read.
    EXPECT_NE(ReadBytes(again).find(FindModuleChunk(first, false).bytes), std::string::npos)
        << "the unclaimed module data, byte for byte";
}

TEST_F(Scripts, TwoRecordingsAndSwitching) {
    // Numbers count the open recordings from 1. There are two closes for two recordings, so the
    // second one needs the other recording still to be there after the first.
    ASSERT_EQ(Run("open-sample\nopen-sample\nrecording 1\nkey F2\nrecording 2\nkey F3\nclose\nclose\n"), 0)
        << errors.str();
    EXPECT_EQ(Run("open-sample\nrecording 2\n"), 1);
    EXPECT_NE(errors.str().find("there is no recording 2 (1 open)"), std::string::npos) << errors.str();
}

// Shows the forms an answer may take: a message answer with the text it expects, a cancelled save,
// and a dialog script in which set and choose take a control and a value but check takes only a
// control. Leaving them all unused does not fail the script.
TEST_F(Scripts, AnswersAreQueuedForTheNextPrompts) {
    ASSERT_EQ(Run("answer-message yes \"save anyway\"\nanswer-save cancel\n"
                  "answer-dialog Settings set 101 \"0.5\" check 102 choose 103 2 click ok\n"),
              0)
        << errors.str();
    // Nothing asked: the answers wait for their prompts.
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

// ---- The program -------------------------------------------------------------------------------------------

struct ProgramRun {
    // The exit code, or -1 when the command did not end by a normal exit.
    int status;
    std::string output;
};

// The input is passed through a file. Left empty, it gives the program an end of input at once, so
// a run without input cannot wait for the terminal.
ProgramRun RunProgram(const std::string& arguments, const std::string& input = "") {
    std::string inputFile = Write("stdin.txt", input);
    std::string outputFile = (WorkDir() / "program-output.txt").string();
    // Both paths are quoted here, but the arguments go in as they are, so a caller quotes its own
    // file names. Errors join the standard output in one file.
    std::string command = std::string("\"") + VELMORA_PROGRAM + "\" " + arguments + " < \"" + inputFile + "\" > \"" +
                          outputFile + "\" 2>&1";
    int raw = std::system(command.c_str());
    std::ifstream in(outputFile);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

TEST_F(Scripts, ProgramRunsScriptsFromFilesAndStandardInput) {
    // The dash in place of a file name makes the program take its script from standard input.
    ProgramRun fromStdin = RunProgram("run -", "open-sample\nshow-menu\n");
    EXPECT_EQ(fromStdin.status, 0) << fromStdin.output;
    EXPECT_NE(fromStdin.output.find("Table View"), std::string::npos);

    std::string failing = Write("failing.script", "open-sample\n# a comment line\nmenu Nowhere\n");
    ProgramRun failed = RunProgram("run \"" + failing + "\"");
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.output.find("failing.script:3: menu: the menu has no command \"Nowhere\""), std::string::npos)
        << failed.output;

    ProgramRun help = RunProgram("--help");
    EXPECT_EQ(help.status, 0);
    // The list comes from the engine itself, so a command added there but left out of the help
    // fails here.
    for (const ScriptCommand& c : ScriptCommands())
        EXPECT_NE(help.output.find("  " + c.name), std::string::npos) << c.name << " is listed";
    EXPECT_NE(help.output.find("comment: TIME CHANNEL TEXT"), std::string::npos) << "the text format is documented";
}

} // namespace
