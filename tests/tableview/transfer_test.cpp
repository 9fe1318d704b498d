// The ways a table leaves its window: the clipboard text, CSV files and the host's Data Pad.
#include <csignal>
#include <fstream>
#include <iterator>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "table_fixture.h"

namespace TableViewTest {
namespace {

using TVF_Grid::GridRanges;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path Golden(const char* name) { return std::filesystem::path(TIROVA_TABLEVIEW_GOLDEN_DIR) / name; }

class Transfers : public TableViewFixture {
protected:
    void SetUp() override {
        TableViewFixture::SetUp();
        table.main = {
            {{L"", TCA_Bold}, {L"Dose", TCA_Bold}, {L"Run A", TCA_Bold}, {L"Run B", TCA_Bold}},
            {{L"1", 0}, {L"0.1", 0}, {L"12.5", 0}, {L"11.9", TCA_Marked}},
            {{L"2", 0}, {L"1", 0}, {L"25.1", 0}, {L"<Enter>", TCA_Placeholder}},
        };
    }
    std::wstring ClipboardText() const {
        if (!::OpenClipboard(nullptr))
            return L"<busy>";
        std::wstring text = L"<none>";
        if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
            text = static_cast<const wchar_t*>(::GlobalLock(data));
            ::GlobalUnlock(data);
        }
        ::CloseClipboard();
        return text;
    }
    void SelectMain(LONG firstRow, LONG endRow, LONG firstColumn, LONG endColumn) {
        Main()->selection->SetSelection(GridRanges{firstRow, 1, endRow, 1, firstColumn, 1, endColumn, 1});
    }
    ITrazelDataPad* Pad() const {
        IUnknown* object = nullptr;
        recording->Document()->GetAttachedObject(VelmoraTest::IdOf(GUID_DataPad, 0), 1, &object);
        ITrazelDataPad* pad = nullptr;
        object->QueryInterface(__uuidof(ITrazelDataPad), (void**)&pad);
        object->Release();
        pad->Release(); // the recording keeps it
        return pad;
    }
    void PadWrite(LONG row, LONG column, const wchar_t* text) const {
        Pad()->SetPadCellText(0, 0, row, column, Qor::String(text).GetIQorString(), VARIANT_BOOL(-1));
    }
};

TEST_F(Transfers, CopyPutsTabSeparatedLinesOnTheClipboard) {
    Show(0x101);
    SelectMain(1, 2, 1, 3);
    View()->Copy();
    EXPECT_EQ(ClipboardText(), L"0.1\t12.5\r\n");
    // Everything, with the title row and the label column.
    Main()->selection->Clear();
    ASSERT_EQ(manager->SetStyle(0x161), S_OK);
    View()->Copy();
    EXPECT_EQ(ClipboardText(), L"\tDose\tRun A\tRun B\r\n1\t0.1\t12.5\t11.9\r\n2\t1\t25.1\t\r\n");
    const auto windows = VelmoraTest::ProgressWindows();
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(windows.back().title, L"Copying");
}

TEST_F(Transfers, TheClipboardTextIsNotQuoted) {
    table.main[1][1].text = L"a \"b\", c";
    Show(0x101);
    SelectMain(1, 2, 1, 3);
    View()->Copy();
    EXPECT_EQ(ClipboardText(), L"a \"b\", c\t12.5\r\n");
}

TEST_F(Transfers, BothGridsSelectedAreJoinedByALineFeed) {
    table.second = {{{L"", TCA_Bold}, {L"", 0}, {L"", 0}, {L"", 0}}, {{L"Mean", 0}, {L"", 0}, {L"a", 0}, {L"b", 0}}};
    Show(0x103, 480, 300, 60, 100, 80);
    SelectMain(1, 3, 2, 3);
    Second()->selection->SetSelection(GridRanges{1, 1, 2, 1, 2, 1, 4, 1});
    View()->Copy();
    EXPECT_EQ(ClipboardText(), L"12.5\r\n25.1\r\n\na\tb\r\n");
}

TEST_F(Transfers, ChannelCellsLeaveAsTheirTitlesAndPlaceholdersEmpty) {
    table.main = {{{L"", TCA_Bold}, {L"A", 0}, {L"B", TCA_Bold}, {L"C", TCA_Bold}},
                  {{L"x", 0}, {L"3", TCA_Channel}, {L"-1", TCA_Channel}, {L"2", TCA_Channel | TCA_Placeholder}},
                  {{L"y", 0}, {L"nine", TCA_Channel}, {L"<Enter Dose>", TCA_Placeholder}, {L"9", TCA_Channel}}};
    Show(0x141);
    View()->Copy();
    // A title cell without 0x10 gives an empty title.
    EXPECT_EQ(ClipboardText(), L"\tB\tC\r\nTension\t\t\r\n\t\t\r\n");
}

TEST_F(Transfers, ABusyClipboardIsReportedAndNothingIsCopied) {
    Show(0x101);
    Win32Test::SetClipboardOpenFails(true);
    Win32Test::QueueMessageBoxAnswer(IDOK);
    View()->Copy();
    Win32Test::SetClipboardOpenFails(false);
    ASSERT_EQ(Win32Test::PromptLog().size(), 1u);
    EXPECT_EQ(Win32Test::PromptLog()[0].text, L"Unable to copy to clipboard at present");
    EXPECT_EQ(Win32Test::PromptLog()[0].title, L"Error");
    EXPECT_EQ(Win32Test::ClipboardCounts().sets, 0);
}

TEST_F(Transfers, WithoutAProgressWindowTheCopyRunsToTheEnd) {
    table.main = NumberedTable(30, 3);
    Show(0x101);
    VelmoraTest::SetServiceAvailable(VelmoraTest::IdOf(GUID_C203FC30, 16), false);
    View()->Copy();
    VelmoraTest::SetServiceAvailable(VelmoraTest::IdOf(GUID_C203FC30, 16), true);
    const std::wstring text = ClipboardText();
    EXPECT_EQ(std::count(text.begin(), text.end(), L'\n'), 29);
}

TEST_F(Transfers, StopEndsTheCopyAndTheOtherGridsToo) {
    table.main = NumberedTable(30, 3);
    table.second = NumberedTable(5, 3);
    Show(0x103, 480, 300, 60, 100, 80);
    VelmoraTest::SetProgressStopAfter(1);
    View()->Copy();
    VelmoraTest::SetProgressStopAfter(-1);
    EXPECT_EQ(ClipboardText(), L"r1c1\tr1c2\r\n");
}

TEST_F(Transfers, CsvFilesAsGoldenBytes) {
    struct Case {
        const char* golden;
        LANGID language;
        CellGrid cells;
    };
    CellGrid quoted = table.main;
    quoted[0][2].text = L"Run, A";
    quoted[1][2].text = L"a \"quoted\" cell";
    quoted[1][3] = Cell{L"caf\u00e9", 0};
    quoted[2][2].text = L"two\nlines";
    const Case cases[] = {
        {"plain.csv", 0x0409, table.main}, {"quoted.csv", 0x0409, quoted}, {"utf16.csv", 0x0411, table.main}};
    for (const Case& c : cases) {
        table.main = c.cells;
        VelmoraTest::SetUILanguage(c.language);
        Show(0x161);
        Qor::String name((OutputDir() / c.golden).wstring());
        ASSERT_EQ(manager->ExportCsv(0, &name), S_OK) << c.golden;
        EXPECT_EQ(ReadFile(OutputDir() / c.golden), ReadFile(Golden(c.golden))) << c.golden;
    }
}

TEST_F(Transfers, ACsvTextTheAnsiCodePageCannotHoldIsWrittenInUtf16) {
    table.main[1][2].text = L"\u03a9mega";
    Show(0x101);
    Qor::String name((OutputDir() / "omega.csv").wstring());
    ASSERT_EQ(manager->ExportCsv(0, &name), S_OK);
    const std::string bytes = ReadFile(OutputDir() / "omega.csv");
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE"
                                              "0\0",
                                              4));
    EXPECT_NE(bytes.find(std::string("\xA9\x03m\0", 4)), std::string::npos);
}

TEST_F(Transfers, ATitleBeyondLatinOneChoosesUtf16) {
    VelmoraTest::RecordingDesc desc;
    desc.title = L"\u5b9f\u9a13";
    VelmoraTest::Recording* other = VelmoraTest::OpenRecording(desc);
    IDocumentFrame* otherFrame = nullptr;
    other->HostObject()->QueryInterface(__uuidof(IDocumentFrame), (void**)&otherFrame);
    otherFrame->Release();
    ASSERT_EQ(manager->CreateView(0x101, frame->GetHandle(), otherFrame, other->RootHandler(), &table, &table, &actions,
                                  &table),
              S_OK);
    manager->MoveView(0, 0, 0, 400, 200, 60, 100, 50);
    manager->Refresh(0);
    Qor::String name((OutputDir() / "title.csv").wstring());
    ASSERT_EQ(manager->ExportCsv(0, &name), S_OK);
    EXPECT_EQ(ReadFile(OutputDir() / "title.csv").substr(0, 2), "\xFF\xFE");
    manager->DestroyView(0);
    VelmoraTest::CloseRecording(other);
}

TEST_F(Transfers, TheSaveDialogAsksForTheName) {
    Show(0x101);
    Win32Test::QueueSaveFileAnswer(L"");
    EXPECT_EQ(manager->ExportCsv(0, nullptr), E_FAIL);
    ASSERT_EQ(Win32Test::PromptLog().size(), 1u);
    const auto& prompt = Win32Test::PromptLog()[0];
    EXPECT_EQ(prompt.kind, Win32Test::PromptKind::SaveFile);
    EXPECT_EQ(prompt.title, L"Export to CSV file");
    EXPECT_NE(prompt.detail.find(L"CSV (Comma delimited) (*.csv)|*.csv"), std::wstring::npos);
    EXPECT_NE(prompt.detail.find(L"csv"), std::wstring::npos);
    EXPECT_EQ(prompt.flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT), UINT(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));

    const std::filesystem::path chosen = OutputDir() / "chosen.csv";
    Win32Test::QueueSaveFileAnswer(chosen.wstring());
    EXPECT_EQ(manager->ExportCsv(0, nullptr), S_OK);
    EXPECT_TRUE(std::filesystem::exists(chosen));
}

TEST_F(Transfers, ACsvFileThatCannotBeCreatedIsAFailureWithItsCause) {
    Show(0x101);
    Qor::String name((OutputDir() / "no such folder" / "table.csv").wstring());
    EXPECT_EQ(manager->ExportCsv(0, &name), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
}

TEST_F(Transfers, ACsvExportThatFailsKeepsTheFileThatWasThere) {
    Show(0x101);
    const std::filesystem::path folder = OutputDir() / "failed csv";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path target = folder / "table.csv";
    const std::string old = "the old export\r\n";
    std::ofstream(target, std::ios::binary) << old;
    // A full disk, imitated with a file-size limit in a child process (SIGXFSZ ignored: the write fails instead).
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8, 8};
        setrlimit(RLIMIT_FSIZE, &limit);
        Qor::String name(target.wstring());
        _exit(manager->ExportCsv(0, &name) == HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failure and its reason";
    EXPECT_EQ(ReadFile(target), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
        << "nothing left beside it";
    // A file where the folder should be.
    Qor::String inFile((target / "inner.csv").wstring());
    EXPECT_EQ(manager->ExportCsv(0, &inFile), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(ReadFile(target), old);
    // A write that works replaces it whole.
    Qor::String name(target.wstring());
    EXPECT_EQ(manager->ExportCsv(0, &name), S_OK);
    EXPECT_EQ(ReadFile(target).find("the old export"), std::string::npos);
}

TEST_F(Transfers, TheDataPadGetsTheBlockAfterOneEmptyRow) {
    Show(0x161);
    ASSERT_EQ(manager->AddToDataPad(0), S_OK);
    auto pad = recording->DataPad();
    ASSERT_EQ(pad.size(), 4u);
    EXPECT_TRUE(pad[0].empty());
    EXPECT_EQ(pad[1], (std::vector<std::wstring>{L"", L"Dose", L"Run A", L"Run B"}));
    EXPECT_EQ(pad[3], (std::vector<std::wstring>{L"2", L"1", L"25.1", L"<Enter>"})); // placeholders are kept
    EXPECT_EQ(VelmoraTest::ProgressWindows().back().title, L"Adding to Data Pad");
    const auto trims = Win32Test::WorkingSetRequests();
    ASSERT_FALSE(trims.empty());
    EXPECT_EQ(trims.back().minimum, SIZE_T(-1));

    // Rows 0 to 4 hold data and rows 5 and 6 are empty: from row 6.
    for (LONG r = 0; r <= 4; ++r)
        PadWrite(r, r % 3, L"x");
    Main()->selection->SetSelection(GridRanges{2, 1, 3, 1, 2, 1, 3, 1});
    ASSERT_EQ(manager->SetStyle(0x121), S_OK);
    ASSERT_EQ(manager->AddToDataPad(0), S_OK);
    pad = recording->DataPad();
    ASSERT_GE(pad.size(), 7u);
    EXPECT_EQ(pad[6], (std::vector<std::wstring>{L"25.1"}));
}

TEST_F(Transfers, TheDataPadTransferChecksTheMemoryFirst) {
    table.main = NumberedTable(1001, 60);
    Show(0x101);
    Win32Test::SetAvailableVirtualMemory(1001 * 59 * 20 - 1);
    EXPECT_EQ(manager->AddToDataPad(0), E_OUTOFMEMORY);
    EXPECT_TRUE(recording->DataPad().empty());
    // Trimming the working set failed: the transfer goes on unchecked.
    Win32Test::FailSetProcessWorkingSetSize(true);
    table.main = NumberedTable(3, 60);
    manager->Refresh(0);
    EXPECT_EQ(manager->AddToDataPad(0), S_OK);
    Win32Test::FailSetProcessWorkingSetSize(false);
}

TEST_F(Transfers, AFullDataPadIsAFailureAfterTheRowsThatFit) {
    constexpr LONG kLimit = 0x100000;
    table.main = NumberedTable(6, 3);
    Show(0x101);
    ITrazelDataPad* pad = Pad();
    const Qor::String mark(L"x");
    for (LONG r = 0; r <= kLimit - 4; ++r)
        pad->SetPadCellText(0, 0, r, 0, mark.GetIQorString(), VARIANT_BOOL(-1));
    const HRESULT hr = manager->AddToDataPad(0);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_NE(hr, E_OUTOFMEMORY);
    const auto cells = recording->DataPad();
    ASSERT_EQ(cells.size(), size_t(kLimit));
    EXPECT_EQ(cells[kLimit - 2][0], L"r1c1");
    EXPECT_EQ(cells[kLimit - 1][0], L"r2c1");
}

TEST_F(Transfers, StopKeepsWhatWasWrittenAndIsNoFailure) {
    table.main = NumberedTable(30, 3);
    Show(0x101);
    VelmoraTest::SetProgressStopAfter(1);
    EXPECT_EQ(manager->AddToDataPad(0), S_OK);
    VelmoraTest::SetProgressStopAfter(-1);
    const auto pad = recording->DataPad();
    ASSERT_EQ(pad.size(), 2u);
    EXPECT_EQ(pad[1][0], L"r1c1");
}

TEST_F(Transfers, WithoutAHostDocumentThereIsNoDataPad) {
    ASSERT_EQ(manager->CreateView(0x101, frame->GetHandle(), nullptr, nullptr, &table, &table, &actions, &table), S_OK);
    EXPECT_EQ(manager->AddToDataPad(0), S_FALSE);
}

} // namespace
} // namespace TableViewTest
