// The Table View's text export (the document's Export to Text command) and its transfer to the host's Data Pad.
#include "views_fixture.h"

#include <win32_test_kernel.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "core/document.h"

namespace ViewsTest {
namespace {

using Tirova::TirovaTableView;

constexpr const wchar_t* kCannotWrite = L"cannot be written";

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::wstring Wide(const std::filesystem::path& p) { return p.wstring(); }

class TableViewExport : public TableViewTest {
public:
    void SetUp() override {
        TableViewTest::SetUp();
        // A folder of this process's own: builds that run the tests at once do not share it.
        dir = std::filesystem::temp_directory_path() / ("tirova-export-" + std::to_string(getpid())) /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Win32Test::SetDocumentsFolder(Wide(dir));
    }
    // Runs the document's Export to Text with the Save As dialog answered by `path` (empty: cancelled).
    void Export(const std::filesystem::path& path) {
        Win32Test::QueueSaveFileAnswer(Wide(path));
        ASSERT_TRUE(RunMenuCommand(L"Export to Text..."));
    }
    size_t Failures() const {
        size_t n = 0;
        for (const auto& box : MessageBoxes())
            n += box.text.find(kCannotWrite) != std::wstring::npos;
        return n;
    }
    // Runs A (one named with `label`) and B on the two channels, doses 1 to 3, a response and a mark.
    void Table(const std::wstring& label = L"A") {
        BuildTable({{label, 0}, {L"B", 1}}, {L"1", L"2", L"3"});
        Commit(4, 2, L"1.5");
        MarkDoseAt(5, 3, 2.0);
    }
    void TearDown() override {
        TableViewTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        std::filesystem::remove(dir.parent_path(), ec); // when it is empty
    }
    std::filesystem::path dir;
};

// Rows 1 to the last, columns 1 to the last, a tab between fields and CR LF after each line; channels by their
// titles, placeholders empty.
std::string ExpectedText(const std::string& label) {
    return "\t" + label +
           "\tB\t\r\n"
           "\t\t\t\r\n"
           "Dose\tTension 1\tTension 2\t\r\n"
           "1\t1.5\t\t\r\n"
           "2\t\t(marked)\t\r\n"
           "3\t\t\t\r\n"
           "\t\t\t\r\n";
}

TEST_F(TableViewExport, TheFileHoldsTheTableAsTabSeparatedLines) {
    Open();
    Table();
    Win32Test::ClearPromptLog();
    Export(dir / "table.txt");
    EXPECT_EQ(ReadBytes(dir / "table.txt"), ExpectedText("A"));
    EXPECT_TRUE(MessageBoxes().empty());
    // The Save As dialog as the export asks it, and a progress position after each of the 7 lines of 8 rows.
    const auto& saves = Win32Test::PromptLog();
    ASSERT_FALSE(saves.empty());
    EXPECT_EQ(saves.front().kind, Win32Test::PromptKind::SaveFile);
    EXPECT_EQ(saves.front().title, L"Export Tirova Table as Text");
    EXPECT_EQ(saves.front().flags & 0x80006u, 0x80006u);
    const auto progress = VelmoraTest::ProgressWindows();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().title, L"Export Tirova Table as Text");
    EXPECT_EQ(progress.back().positions, (std::vector<LONG>{12, 25, 37, 50, 62, 75, 87}));
}

TEST_F(TableViewExport, CharactersBeyondOneByteAreKeptAsTheCoreExportKeepsThem) {
    struct Case {
        const wchar_t* label;
        std::string bytes;
    };
    const std::wstring omega = L"\u03A9mega";
    const Case cases[] = {
        {L"Caf\u00E9", ExpectedText("Caf\xE9")},
        {omega.c_str(),
         [&] {
             // UTF-16 behind its byte-order mark, every character of the text kept.
             const std::string narrow = ExpectedText("?mega");
             std::string utf16("\xFF\xFE", 2);
             for (char ch : narrow) {
                 const wchar_t w = ch == '?' ? L'\u03A9' : wchar_t(static_cast<unsigned char>(ch));
                 utf16 += char(w & 0xFF);
                 utf16 += char(w >> 8);
             }
             return utf16;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 8));
        Open();
        Table(c.label);
        Export(dir / "table.txt");
        EXPECT_EQ(ReadBytes(dir / "table.txt"), c.bytes);
        Restart();
    }
}

TEST_F(TableViewExport, WhatTheUserDidNotAskForIsNoFailureAndWhatFailedIsReported) {
    const std::filesystem::path longFolder = dir / std::string(200, 'f') / std::string(60, 'g');
    ASSERT_GT((longFolder / "table.txt").wstring().size(), 255u);
    struct Case {
        const char* name;
        std::function<void(TableViewExport&)> arrange;
        std::filesystem::path path; // the Save As answer
        bool written;
        bool reported;
    };
    const Case cases[] = {
        {"cancelled", [](TableViewExport&) {}, "", false, false},
        {"a path longer than 255 characters", [](TableViewExport&) {}, longFolder / "table.txt", true, false},
        {"stopped in the first row", [](TableViewExport&) { VelmoraTest::SetProgressStopAfter(1); }, dir / "table.txt",
         false, false},
        {"a folder that does not exist", [](TableViewExport&) {}, dir / "missing" / "table.txt", false, true},
        {"no Documents folder", [](TableViewExport&) { Win32Test::SetDocumentsFolder(L""); }, dir / "table.txt", false,
         true},
        // A name longer than any the dialog can give back: the dialog fails, which is no cancel.
        {"a Save As dialog that fails", [](TableViewExport&) {}, dir / (std::string(40000, 'n') + ".txt"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(longFolder);
        Open();
        Table();
        c.arrange(*this);
        Win32Test::ClearPromptLog();
        if (c.reported)
            Win32Test::QueueMessageBoxAnswer(IDOK, kCannotWrite);
        Export(c.path);
        std::error_code ec;
        EXPECT_EQ(std::filesystem::exists(c.path, ec), c.written);
        if (c.written) {
            EXPECT_EQ(ReadBytes(c.path), ExpectedText("A"));
        }
        EXPECT_EQ(Failures(), c.reported ? 1u : 0u);
        EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
        Restart();
        Win32Test::SetDocumentsFolder(Wide(dir));
    }
}

// A disk that fills up during the export: the file is cut short, which is no export.
TEST_F(TableViewExport, AFailedWriteIsReportedAndLeavesNoFile) {
    Open();
    Table();
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 20; // room for the first lines only
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Win32Test::QueueMessageBoxAnswer(IDOK, kCannotWrite);
    Export(dir / "table.txt");
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(Failures(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir / "table.txt"));
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

// ---- Data Pad -------------------------------------------------------------------------------------------------

TEST_F(TableViewExport, AddToDataPadSendsTheSelectionOrSaysThereIsNoRoom) {
    Open();
    Table();
    SelectCells(4, 1, 5, 2);
    const HCURSOR cursor = Win32Test::CurrentCursor();
    // The button is hidden; its command is what the view answers.
    SendMessageW(ViewWindow(), WM_COMMAND, TirovaTableView::IDC_ADD_TO_DATA_PAD, 0);
    Win32Test::PumpUntilIdle();
    const auto pad = rec->DataPad();
    // The Data Pad's first row stays empty before the new block.
    EXPECT_EQ(pad, (std::vector<std::vector<std::wstring>>{{}, {L"1", L"1.5"}, {L"2", L""}}));
    EXPECT_EQ(Win32Test::CurrentCursor(), cursor) << "the wait cursor stayed";
    EXPECT_TRUE(MessageBoxes().empty());

    Win32Test::SetAvailableVirtualMemory(1);
    Win32Test::QueueMessageBoxAnswer(IDOK, L"Not enough memory to add the whole selection.");
    SendMessageW(ViewWindow(), WM_COMMAND, TirovaTableView::IDC_ADD_TO_DATA_PAD, 0);
    Win32Test::PumpUntilIdle();
    Win32Test::ResetKernel();
    EXPECT_EQ(rec->DataPad(), pad) << "nothing more was added";
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(MessageBoxes()[0].flags & MB_ICONMASK, UINT(MB_ICONERROR));
    EXPECT_EQ(Win32Test::CurrentCursor(), cursor);
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

} // namespace
} // namespace ViewsTest
