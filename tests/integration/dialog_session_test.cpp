// Sessions that answer the module's dialogs through the script commands settings, auto-analyze and
// convert-comments: the dialogs' refusals reach the script as failing steps, and a refused or unopened dialog
// leaves no answer behind for the next one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/script_engine.h"
#include "app/session.h"
#include "session_fixture.h"
#include "win32_test.h"
#include "work_dir.h"

namespace {

// The dialog tests write a text recording into a shared work folder, open it by script, and give
// each dialog its answers on further script lines. The fixture turns a script into its error text,
// so a test compares that with "" for success or with the exact script line, step and reason. The
// scripts of one test share one session: a selection or option set by an earlier script is still
// there for the next.
std::filesystem::path WorkDir() {
    static const std::filesystem::path path = TestWorkDir("tirova_dialog_sessions");
    return path;
}

// Two channels every 10 ms for 60 s, with these comments ("time channel text", channel from 1, 0 for all).
std::string Recording(const std::string& name, const std::vector<std::string>& comments) {
    std::ostringstream text;
    text << "title: " << name << "\nchannel: Tension 1 [mN]\nchannel: Tension 2 [mN]\nrecord: 0.01\n";
    // 6000 rows at 0.01 s make the 60 s. Channel 1 climbs from 0 to 12.25 every 50 rows, channel 2
    // from 10 to 29.5 every 40.
    for (int i = 0; i < 6000; ++i)
        text << (i % 50) * 0.25 << " " << 10 + (i % 40) * 0.5 << "\n";
    for (const std::string& c : comments)
        text << "comment: " << c << "\n";
    const std::filesystem::path file = WorkDir() / (name + ".txt");
    // The unnamed stream closes at the end of this statement, so the file is complete before a
    // script opens it.
    std::ofstream(file, std::ios::binary) << text.str();
    // The result is a script line, not a path, so callers can append further steps to it.
    return "open-text \"" + file.string() + "\"\n";
}

class DialogSessions : public SessionTest {
protected:
    // Runs the script; the errors it reported ("" when every step succeeded).
    std::string Errors(const std::string& script) {
        std::ostringstream errors;
        std::istringstream in(script);
        // The name given here opens each message, followed by the line within this script, counted
        // from 1.
        RunScript(*session, in, "test.script", errors);
        return errors.str();
    }
    void Run(const std::string& script) { EXPECT_EQ(Errors(script), ""); }
    // Each comment as "text/channel". A comment written to channel 1 of the recording reads back
    // with channel 0.
    std::vector<std::wstring> Comments() {
        std::vector<std::wstring> texts;
        for (const auto& c : session->Current()->Comments())
            texts.push_back(c.text + L"/" + std::to_wstring(c.channel));
        return texts;
    }
};

TEST_F(DialogSessions, ARefusedSettingsDialogFailsTheStepAndLeavesNoAnswerBehind) {
    Run(Recording("settings", {}));
    EXPECT_EQ(Errors("settings figures 7x\n"),
              "test.script:1: settings: Tirova Settings: the dialog refused OK (marked: significant figures)\n");
    // Both options are known; it is the pair that the dialog refuses.
    EXPECT_EQ(Errors("settings method max-min baseline on\n"),
              "test.script:1: settings: Tirova Settings: the per-dose baseline does not apply to the chosen method\n");
    EXPECT_EQ(Errors("settings method mean\n"), "test.script:1: settings: Tirova Settings: no method \"mean\"\n");
    // The next dialog gets its own answer.
    Run("settings figures 10 scientific on advance across method Integral\n");
    Win32Test::ClearPromptLog();
    std::string answers;
    // Queued before the menu step, because the dialog opens and closes inside that Run. The lambda
    // writes to a local by reference, so that local has to outlive the step.
    Win32Test::QueueDialogScript([&answers](HWND d) {
        wchar_t figures[8] = {};
        GetDlgItemTextW(d, 1193, figures, 8);
        answers = Utf8(figures) + (SendMessageW(GetDlgItem(d, 1208), BM_GETCHECK, 0, 0) ? " across" : " down");
        // Cancel closes the dialog, so that the menu step can return.
        SendMessageW(GetDlgItem(d, IDCANCEL), BM_CLICK, 0, 0);
    });
    Run("menu Settings\n");
    EXPECT_EQ(answers, "10 across") << "the options the step before stored";
}

TEST_F(DialogSessions, AutoAnalyzeRefusesAStopNotAfterTheStartAndNeedsASelection) {
    Run(Recording("auto", {"5 1 QZ: <1> <A>", "25 1 QZ: <10> <A>"}));
    // Nothing is selected yet, so this message comes without the dialog's title, unlike the
    // refusals below.
    EXPECT_EQ(Errors("auto-analyze any 1 3\n"),
              "test.script:1: auto-analyze: the dialog needs a selection in the Trazel View (select FROM TO)\n");
    EXPECT_EQ(Errors("select 0 60\nauto-analyze any 5 5\n"),
              "test.script:2: auto-analyze: Auto-Analyze Selection: the dialog refused OK (marked: stop)\n");
    // The selection 0 to 60 made by the script before still holds. Both dose comments are on
    // channel 1, so channel 2 has none.
    EXPECT_EQ(Errors("auto-analyze 2 1 3\n"),
              "test.script:1: auto-analyze: Auto-Analyze Selection: the selection holds no marked doses on that "
              "channel: mark doses first (key F2 at each dose), or turn the recording's comments into dose comments "
              "with convert-comments (also marked: stop)\n")
        << "the stop's marker warns that the window has too few samples";
    EXPECT_EQ(Errors("auto-analyze 3 1 3\n"),
              "test.script:1: auto-analyze: Auto-Analyze Selection: the recording has no such channel\n");
    Run("auto-analyze 1 1 3\n");
    // The analysis left the last window selected.
    EXPECT_EQ(Errors("select 0 60\nauto-analyze all 1 3\n"), "") << "\"all\" of earlier scripts names any channel";
}

TEST_F(DialogSessions, ConvertCommentsTakesADoseAddKeepOrNothingForEachComment) {
    // The four words after the run name answer the four comments in time order: add for "agonist
    // 10 nM", keep for the dose at 9 s, - for the washout, and the dose 30 for "later 7".
    Run(Recording("convert", {"3 1 agonist 10 nM", "9 1 QZ: <3> <B>", "14 1 washout 5", "20 1 later 7"}) +
        "select 0 60\nconvert-comments 1 1 Ileum add keep - 30\n");
    // "add" took dose 10 and the name from the comment's own text, while the typed 30 took the run
    // name Ileum. The other two stay as they were.
    EXPECT_EQ(Comments(), (std::vector<std::wstring>{L"QZ: <10> <agonist>/0", L"QZ: <3> <B>/0", L"washout 5/0",
                                                     L"QZ: <30> <Ileum>/0"}));
    // The converted comments belong to their cells now: the free one is left.
    EXPECT_EQ(Errors("select 0 60\nconvert-comments 1 1 Ileum 1 2\n"),
              "test.script:2: convert-comments: Convert Comments: the selection holds 1 comment(s) on the search "
              "channel\n");
}

TEST_F(DialogSessions, TheHelpListsTheDialogCommands) {
    const std::string help = ScriptCommandsHelp();
    for (const char* line : {"settings OPTION VALUE...", "auto-analyze CHANNEL START STOP",
                             "convert-comments SEARCH OUTPUT RUN [WHAT...]"})
        EXPECT_NE(help.find(line), std::string::npos) << line;
}

} // namespace
