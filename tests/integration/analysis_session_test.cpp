// Whole sessions with the module library as the host loads it, driven by session scripts and by the user's actions
// on the recording: the menu of a filled document, its commands reaching their handlers, the hotkeys with two
// documents open, Auto-Analyze and Convert Comments over recordings whose responses the test computes itself, the
// host's notifications keeping the table in step, and the demo's files opened again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "app/script_engine.h"
#include "app/session.h"
#include "session_fixture.h"
#include "win32_test.h"
#include "work_dir.h"

namespace {

std::filesystem::path WorkDir() {
    static const std::filesystem::path path = TestWorkDir("tirova_analysis");
    return path;
}

std::string Quoted(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }

// The recording of these tests: two channels sampled every 10 ms for 60 s; sample i of channel c.
constexpr double kInterval = 0.01;
constexpr int kSamples = 6000;
float Sample(int channel, int i) { return float(channel * 10) + float(i % 50) * 0.25f + float(i / 600); }

struct Comment {
    double time;
    int channel; // from 1
    std::string text;
};

std::string RecordingFile(const std::string& name, const std::vector<Comment>& comments) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << "title: " << name << "\nchannel: Tension 1 [mN]\nchannel: Tension 2 [mN]\nrecord: " << kInterval << "\n";
    for (int i = 0; i < kSamples; ++i)
        text << Sample(0, i) << " " << Sample(1, i) << "\n";
    for (const Comment& c : comments)
        text << "comment: " << c.time << " " << c.channel << " " << c.text << "\n";
    const std::filesystem::path file = WorkDir() / (name + ".txt");
    std::ofstream(file, std::ios::binary) << text.str();
    return file.string();
}

// The mean of a channel over the window [time + start, time + stop) as the module takes it (whole samples).
double WindowMean(int channel, double time, double start, double stop) {
    const int p = int(std::lround(time / kInterval));
    const int from = int(std::trunc(p + start / kInterval)), to = int(std::trunc(p + stop / kInterval));
    double sum = 0;
    for (int i = from; i < to; ++i)
        sum += double(Sample(channel, i));
    return sum / double(to - from);
}

// A response as the table shows it (4 significant figures) against the value the test computed.
void ExpectShown(const std::string& text, double value, const char* what = "") {
    ASSERT_FALSE(text.empty()) << what;
    const double shown = std::stod(text);
    const double half = 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(value))) - 3);
    EXPECT_LE(std::fabs(shown - value), half * 1.0001) << what << ": " << text << " for " << value;
}

// A text export's cells (one byte a character), by row and column from 1 as written.
std::vector<std::vector<std::string>> ReadTable(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(bytes);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, '\t');)
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

class AnalysisSessions : public SessionTest {
protected:
    // Runs a script in the test's session; its output from here on is kept in `out`.
    void Run(const std::string& script) {
        out.str("");
        std::ostringstream errors;
        std::istringstream in(script);
        ASSERT_EQ(RunScript(*session, in, "test.script", errors), 0) << errors.str() << "\noutput:\n" << out.str();
    }
    std::vector<std::vector<std::string>> Table() {
        const std::filesystem::path file = WorkDir() / "table.txt";
        Run("export-text " + Quoted(file) + "\n");
        return ReadTable(file);
    }
    // The text of the Table View's selected cells, as its copy prints them.
    std::string Copied() {
        Run("copy\n");
        return out.str();
    }
    size_t CommentIndex(const std::wstring& text) {
        const auto comments = session->Current()->Comments();
        for (size_t i = 0; i < comments.size(); ++i)
            if (comments[i].text == text)
                return i;
        ADD_FAILURE() << "no such comment";
        return 0;
    }
};

// A run A on channel 1 with doses 1 and 10, marked at 5 s and 25 s, responses from 1 s to 4 s after each.
const char kMarkedRun[] = "menu \"Table View\"\n"
                          "cell label B\nenter A\ncell channel B\nenter 1\n"
                          "cell 1 A\nenter 1\ncell 2 A\nenter 10\n"
                          "point 5\ncell 1 B\nmark-dose\nselect 6 9\nadd-response\n"
                          "point 25\ncell 2 B\nkey F2\nselect 26 29\nkey F3\n";

} // namespace

TEST_F(AnalysisSessions, TheMenuOfAFilledDocument) {
    Run("open-text " + Quoted(RecordingFile("filled", {})) + "\n" + kMarkedRun + "show-menu\n");
    EXPECT_EQ(out.str().substr(out.str().find("group")), "group TIROVA (Tirova)\n"
                                                         "  Tirova                      disabled\n"
                                                         "  Settings...                 enabled\n"
                                                         "  ----\n"
                                                         "  Table View                  enabled\n"
                                                         "  Analysis View               enabled\n"
                                                         "  Results View                enabled\n"
                                                         "  ----\n"
                                                         "  Auto-Analyze Selection...   enabled\n"
                                                         "  Convert Comments...         enabled\n"
                                                         "  ----\n"
                                                         "  Export to XML...            enabled\n"
                                                         "  Export to Text...           enabled\n");
    session->Current()->StartSampling();
    Run("show-menu\n");
    EXPECT_NE(out.str().find("Auto-Analyze Selection...   disabled"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Convert Comments...         disabled"), std::string::npos);
    EXPECT_NE(out.str().find("Export to Text...           enabled"), std::string::npos);
    session->Current()->StopSampling();
}

TEST_F(AnalysisSessions, MarkDoseAndAddResponseFromTheButtonsAndTheHotkeys) {
    Run("open-text " + Quoted(RecordingFile("marked", {})) + "\n" + kMarkedRun);
    const auto table = Table();
    ASSERT_GE(table.size(), 6u);
    EXPECT_EQ(table[0][1], "A");
    EXPECT_EQ(table[2][1], "Tension 1") << "the run's channel by its title";
    ExpectShown(table[3][1], WindowMean(0, 5, 1, 4), "the button's dose");
    ExpectShown(table[4][1], WindowMean(0, 25, 1, 4), "the hotkeys' dose");
    const auto comments = session->Current()->Comments();
    ASSERT_EQ(comments.size(), 2u);
    EXPECT_EQ(comments[0].text, L"QZ: <1> <A>");
    EXPECT_EQ(comments[0].sample, 500);
    EXPECT_EQ(comments[1].text, L"QZ: <10> <A>");
    EXPECT_EQ(comments[1].channel, 0);

    const std::filesystem::path xml = WorkDir() / "marked.xml";
    Run("export-xml " + Quoted(xml) + "\n");
    std::ifstream in(xml, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("<Title>A</Title>\r\n<Subcolumn>\r\n<d>" + table[3][1] + "</d>"), std::string::npos) << bytes;
}

TEST_F(AnalysisSessions, TheHotkeysServeTheHotkeyDocumentOnceWithTwoDocumentsOpen) {
    const std::string setUp =
        "menu \"Table View\"\ncell label B\nenter A\ncell channel B\nenter 1\ncell 1 A\nenter 1\n";
    Run("open-text " + Quoted(RecordingFile("first", {})) + "\n" + setUp + "open-text " +
        Quoted(RecordingFile("second", {})) + "\n" + setUp);
    // The host made the document it opened last the hotkeys' document.
    Run("point 5\ncell 1 B\nkey F2\nselect 6 9\nkey F3\n");
    EXPECT_EQ(session->Current()->Comments().size(), 1u) << "marked once";
    const auto second = Table();
    ExpectShown(second[3][1], WindowMean(0, 5, 1, 4));
    Run("recording 1\n");
    EXPECT_TRUE(session->Current()->Comments().empty()) << "the other document saw no hotkey";
    const auto first = Table();
    EXPECT_EQ(first[3][1], "");
    // The cell first: clicking a cell that has a response shows its window in the Trazel View.
    Run("recording 2\ncell 1 B\nselect 16 19\nkey Shift+F3\n");
    ExpectShown(Table()[3][1], WindowMean(0, 5, 1, 4), "F3 with one modifier is another key: nothing changed");
    Run("key Ctrl+Alt+F3\n");
    ExpectShown(Table()[3][1], WindowMean(0, 16, 0, 3), "with two modifiers the key alone decides");
}

TEST_F(AnalysisSessions, AutoAnalyzeFillsACellForEveryDoseComment) {
    const std::vector<Comment> comments = {{2, 1, "QZ: <1> <A>"},    {9, 2, "QZ: <1> <B>"},   {14, 1, "QZ: <3> <A>"},
                                           {21, 2, "QZ: <3> <B>"},   {30, 1, "QZ: <10> <A>"}, {41, 2, "QZ: <10> <B>"},
                                           {47.5, 1, "QZ: <30> <A>"}};
    Run("open-text " + Quoted(RecordingFile("auto", comments)) + "\nselect 0 60\nauto-analyze all 0.5 2\n");
    const auto table = Table();
    // Rows: labels, repeats, channels, then one row per dose in the order the comments made them.
    ASSERT_GE(table.size(), 8u);
    std::map<std::string, size_t> column{{table[0][1], 1}, {table[0][2], 2}};
    ASSERT_EQ(column.count("A") + column.count("B"), 2u) << "a run for each label";
    std::map<std::string, size_t> row;
    for (size_t r = 3; r < table.size(); ++r)
        row[table[r][0]] = r;
    for (const Comment& c : comments) {
        const std::string dose = c.text.substr(5, c.text.find('>') - 5);
        const std::string label = c.text.substr(c.text.rfind('<') + 1, 1);
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(row.count(dose));
        ExpectShown(table[row[dose]][column[label]], WindowMean(c.channel - 1, c.time, 0.5, 2));
    }
    EXPECT_EQ(table[2][column["B"]], "Tension 2");
}

// The mean of channel 1 over the samples [from, to), less a level.
double MeanOfSamples(LONG from, LONG to, double level = 0.0) {
    double sum = 0;
    for (LONG i = from; i < to; ++i)
        sum += double(Sample(0, int(i))) - level;
    return sum / double(to - from);
}

// User journey 4 through the host program's commands: the cell opened in the Analysis View, its Start and Stop
// dragged by the mouse to times read off the axis, the baseline's handles to a level (the second with Shift), and
// each time the cell holds the mean of the window the Trazel View shows for it.
TEST_F(AnalysisSessions, TheAnalysisViewsCursorsDraggedByTheMouse) {
    Run("open-text " + Quoted(RecordingFile("dragged", {})) + "\n" + kMarkedRun + "analysis-view 1 B\n");
    TrazelPosition from{}, to{};
    auto window = [&] {
        session->Current()->GetSelection(from, to);
        return std::pair<LONG, LONG>{from.sample, to.sample};
    };
    Run("drag-start 2\n");
    auto [start, end] = window();
    EXPECT_NEAR(start, 500 + 200, 2) << "2 s after the dose at 5 s";
    EXPECT_EQ(end, 900);
    ExpectShown(Table()[3][1], MeanOfSamples(start, end), "after Start");
    Run("drag-stop 3.5\n");
    std::tie(start, end) = window();
    EXPECT_NEAR(end, 500 + 350, 2);
    ExpectShown(Table()[3][1], MeanOfSamples(start, end), "after Stop");
    // Start let go right of Stop stops at Stop.
    Run("drag-start 3.9\n");
    EXPECT_EQ(window().first, end - 1);
    Run("drag-start 1\n");
    std::tie(start, end) = window();

    // A flat baseline at 7 mN: Stop's handle there, then Start's with Shift.
    Run("settings baseline on\nanalysis-view 1 B\ndrag-baseline stop 7\ndrag-baseline start 7 shift\n");
    const double level = MeanOfSamples(start, end) - std::stod(Table()[3][1]);
    EXPECT_NEAR(level, 7.0, 0.05) << "the level where the handles were let go";

    const std::filesystem::path picture = WorkDir() / "analysis_view.png", pdf = WorkDir() / "analysis_view.pdf";
    Run("save-analysis-view " + Quoted(picture) + "\nprint-analysis-view " + Quoted(pdf) + "\n");
    EXPECT_GT(std::filesystem::file_size(picture), 1000u);
    std::ifstream printed(pdf, std::ios::binary);
    std::string head(5, ' ');
    printed.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");

    // A time off the axis is refused with what the axis shows.
    std::ostringstream errors;
    std::istringstream script("drag-stop 100\n");
    EXPECT_EQ(RunScript(*session, script, "test.script", errors), 1);
    EXPECT_NE(errors.str().find("outside what the Analysis View shows"), std::string::npos) << errors.str();
}

// User journey 9: the settings chosen in their dialog by the script's typed and clicked answers, and the whole
// table computed again with the new method and shown with the new figures.
TEST_F(AnalysisSessions, ANewMethodInTheSettingsRecalculatesTheWholeTable) {
    Run("open-text " + Quoted(RecordingFile("methods", {})) + "\n" + kMarkedRun);
    // The windows as the Trazel View shows them for each cell.
    std::vector<std::pair<LONG, LONG>> windows;
    for (const char* row : {"1", "2"}) {
        Run(std::string("cell ") + row + " B\n");
        TrazelPosition from{}, to{};
        session->Current()->GetSelection(from, to);
        windows.push_back({from.sample, to.sample});
    }
    auto extreme = [](std::pair<LONG, LONG> w, bool largest) {
        double v = double(Sample(0, int(w.first)));
        for (LONG i = w.first; i < w.second; ++i)
            v = largest ? std::max(v, double(Sample(0, int(i)))) : std::min(v, double(Sample(0, int(i))));
        return v;
    };
    Run("settings method maximum\n");
    auto table = Table();
    ExpectShown(table[3][1], extreme(windows[0], true), "maximum, dose 1");
    ExpectShown(table[4][1], extreme(windows[1], true), "maximum, dose 10");
    Run("settings method max-min\n");
    table = Table();
    ExpectShown(table[3][1], extreme(windows[0], true) - extreme(windows[0], false), "max-min, dose 1");
    ExpectShown(table[4][1], extreme(windows[1], true) - extreme(windows[1], false), "max-min, dose 10");
    Run("settings method average figures 2 scientific on\n");
    table = Table();
    const double mean = MeanOfSamples(windows[1].first, windows[1].second);
    EXPECT_EQ(table[4][1].find('e'), 3u) << "two figures in scientific notation: " << table[4][1];
    EXPECT_NEAR(std::stod(table[4][1]), mean, 0.05 * std::fabs(mean)) << table[4][1];
}

TEST_F(AnalysisSessions, ConvertCommentsMakesDoseCommentsOfFreeOnes) {
    Run("open-text " +
        Quoted(RecordingFile("free", {{3, 1, "agonist 10 nM"}, {12, 1, "agonist 30 nM"}, {20, 1, "washout"}})) +
        "\nselect 0 60\nconvert-comments 1 2 Ileum 10 30 -\n");
    const auto comments = session->Current()->Comments();
    std::vector<std::wstring> texts;
    for (const auto& c : comments)
        texts.push_back(c.text + L"/" + std::to_wstring(c.channel));
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"QZ: <10> <Ileum>/1", L"QZ: <30> <Ileum>/1", L"washout/0"}))
        << "written on the output channel, the old ones gone, the one left out kept";
    const auto table = Table();
    ASSERT_GE(table.size(), 5u);
    EXPECT_EQ(table[0][1], "Ileum");
    EXPECT_EQ(table[2][1], "Tension 2");
    EXPECT_EQ(table[3][0], "10");
    EXPECT_EQ(table[3][1], "(marked)");
    EXPECT_EQ(table[4][1], "(marked)");
    // Auto-Analyze then finds the converted comments in their cells.
    Run("auto-analyze 2 1 3\n");
    ExpectShown(Table()[4][1], WindowMean(1, 12, 1, 3));
}

TEST_F(AnalysisSessions, TheSettingsCommandRecalculatesTheTable) {
    Run("open-text " + Quoted(RecordingFile("settings", {})) + "\n" + kMarkedRun +
        "settings method maximum figures 6\n");
    double maximum = 0;
    for (int i = 600; i < 900; ++i)
        maximum = std::max(maximum, double(Sample(0, i)));
    EXPECT_EQ(std::stod(Table()[3][1]), maximum);
}

TEST_F(AnalysisSessions, HostNotificationsKeepTheTableInStep) {
    Run("open-text " + Quoted(RecordingFile("notes", {})) + "\n" + kMarkedRun);
    VelmoraTest::Recording& rec = *session->Current();

    // A selection after a dose is offered the dose comment before it: its cell becomes the current one.
    Run("cell 3 A\nenter 30\npoint 50\ncell 3 B\nkey F2\ncell 1 A\nselect 52 55\n");
    EXPECT_EQ(Copied(), "(marked)\n") << "the cell of dose 30 in run A, which has no response yet";
    // A cell that has its response already is not taken from the user's current cell.
    Run("cell 1 A\nselect 30 33\n");
    EXPECT_EQ(Copied(), "1\n");

    // Moved: the mark goes along (deleting the comment from its new place unmarks the cell).
    rec.MoveComment(CommentIndex(L"QZ: <10> <A>"), {2600, 0});
    Win32Test::QueueMessageBoxAnswer(IDOK, L"dose comment has been changed");
    rec.DeleteComment(CommentIndex(L"QZ: <10> <A>"));
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
    EXPECT_EQ(Table()[4][1], "") << "the cell lost its mark and its response";

    // Re-texted to another dose: the cell goes as well.
    Win32Test::QueueMessageBoxAnswer(IDOK, L"dose comment has been changed");
    rec.EditCommentText(CommentIndex(L"QZ: <1> <A>"), L"QZ: <2> <A>");
    EXPECT_EQ(Table()[3][1], "");
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);

    // Data edited before a dose mark: asked, and Yes clears the marks and responses.
    Run("point 40\ncell 2 B\nkey F2\nselect 41 44\nkey F3\n");
    ASSERT_NE(Table()[4][1], "");
    EXPECT_TRUE(rec.EditData(0, 1, 5500, std::vector<float>(10, 0.0f))) << "behind the mark: no question";
    Win32Test::QueueMessageBoxAnswer(IDNO, L"All responses");
    EXPECT_FALSE(rec.EditData(0, 0, 100, std::vector<float>(10, 0.0f)));
    EXPECT_NE(Table()[4][1], "");
    Win32Test::QueueMessageBoxAnswer(IDYES, L"All responses");
    EXPECT_TRUE(rec.EditData(0, 0, 100, std::vector<float>(10, 0.0f)));
    EXPECT_EQ(Table()[4][1], "");
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

TEST_F(AnalysisSessions, TheDemoLeavesItsFilesAndTheirTableOpensAgain) {
    const std::filesystem::path folder = WorkDir() / "demo";
    std::filesystem::remove_all(folder);
    const std::string output = (WorkDir() / "demo-output.txt").string();
    const int raw =
        std::system(("\"" VELMORA_PROGRAM "\" demo " + Quoted(folder) + " > " + Quoted(output) + " 2>&1").c_str());
    std::ifstream in(output);
    const std::string demo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << demo;
    for (const char* name : {"table.txt", "table.xml", "sample.vlm", "table_view.png", "analysis_view.png"})
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    EXPECT_NE(demo.find("are in " + folder.string()), std::string::npos) << "it says where they are";
    EXPECT_NE(demo.find("Analyzed                  9                         9                         9"),
              std::string::npos)
        << "three curves of nine points each:\n"
        << demo;

    // The table the demo printed first, and the one a second session prints from its document file.
    const size_t start = demo.find("-- Table\n") + 9;
    const std::string printed = demo.substr(start, demo.find("\n-- ", start) + 1 - start);
    ASSERT_NE(printed.find("Tension 3"), std::string::npos) << demo;
    Run("open-document " + Quoted(folder / "sample.vlm") + "\ntable\n");
    EXPECT_EQ(out.str(), printed);
}

namespace {

// The sample experiment's three preparations on channels 1 to 3, nine doses marked with F2 60 s apart from 30 s,
// the responses from 20 s to 55 s after each dose (the demo's table).
std::string SampleTable() {
    const char* doses[] = {"1e-9", "3e-9", "1e-8", "3e-8", "1e-7", "3e-7", "1e-6", "3e-6", "1e-5"};
    std::ostringstream s;
    s << "open-sample\nmenu \"Table View\"\n";
    for (int j = 0; j < 3; ++j)
        s << "cell label " << char('B' + j) << "\nenter \"Prep " << j + 1 << "\"\ncell channel " << char('B' + j)
          << "\nenter " << j + 1 << "\n";
    for (int k = 0; k < 9; ++k)
        s << "cell " << k + 1 << " A\nenter " << doses[k] << "\n";
    for (int k = 0; k < 9; ++k)
        for (int j = 0; j < 3; ++j)
            s << "point " << 30 + 60 * k << "\ncell " << k + 1 << " " << char('B' + j) << "\nkey F2\n";
    s << "select 0 570\nauto-analyze all 20 55\n";
    return s.str();
}

} // namespace

TEST_F(AnalysisSessions, TheResultsViewCommandsWorkItAsAUserDoes) {
    Run(SampleTable());
    const auto table = Table();
    ASSERT_GE(table.size(), 9u);
    // Only the first run is shown at first: the parameters hold one curve.
    Run("results-view\nfits\n");
    EXPECT_NE(out.str().find("Prep 1"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("Prep 2"), std::string::npos) << out.str();
    Run("results-run 2\nresults-run 3\nfits\n");
    EXPECT_NE(out.str().find("Analyzed                  9                         9                         9"),
              std::string::npos)
        << out.str();

    // A point of the second run (its fifth dose) makes its cell the Table View's current cell.
    const std::string response = table[7][2]; // rows: labels, repeats, channels, then the doses
    Run("results-click -7 " + response + "\ncopy\n");
    EXPECT_EQ(out.str(), response + "\n");
    // The Trazel View shows the cell's response window: 20 s to 55 s after the dose at 270 s.
    TrazelPosition start{}, end{};
    session->Current()->GetSelection(start, end);
    const double dt = session->Current()->SampleInterval(start.record);
    EXPECT_NEAR(start.sample * dt, 290.0, 2 * dt);
    EXPECT_NEAR(end.sample * dt, 325.0, 2 * dt);
    // The legend's first row is the first run, shown at its first dose.
    Run("results-legend 1\ncopy\n");
    EXPECT_EQ(out.str(), table[3][1] + "\n");

    // A fixed Hill slope fits every run with a slope of 1.
    Run("results-option fix-hill-slope on\nresults-copy parameters\n");
    EXPECT_NE(out.str().find("Hill Slope                1                         1                         1"),
              std::string::npos)
        << out.str();
    Run("results-option normalize on\nresults-option normalize on\nresults-option fix-hill-slope off\n");

    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    Run("results-copy image\n");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_NE(GetClipboardData(CF_ENHMETAFILE), nullptr) << "the graphs as a picture";
    CloseClipboard();

    const std::filesystem::path png = WorkDir() / "results_view.png", pdf = WorkDir() / "results_view.pdf";
    std::filesystem::remove(png);
    std::filesystem::remove(pdf);
    Run("results-save " + Quoted(png) + "\nresults-print " + Quoted(pdf) + "\n");
    EXPECT_TRUE(std::filesystem::exists(png));
    EXPECT_TRUE(std::filesystem::exists(pdf));

    // What a script gets wrong is said.
    std::ostringstream errors;
    std::istringstream bad("results-run 9\n");
    EXPECT_EQ(RunScript(*session, bad, "bad.script", errors), 1);
    EXPECT_NE(errors.str().find("a run is a number from 1 to 8"), std::string::npos) << errors.str();
}
