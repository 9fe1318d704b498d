// The Auto-Analyze Selection dialog as the user drives it: the channel list and its preselection, the count of
// dose comments, the markers beside the fields while typing, the refusals of Analyze and what it stores.
#include "dialogs_fixture.h"

#include "controls/error_provider.h"
#include "views/auto_analyze_sel_dlg.h"

namespace {

using namespace DialogsTest;
using QorControls::ErrorProvider;
using Tirova::AutoAnalyzeSelDlg;

const ErrorProvider& StartMarker(HWND d) { return DialogObject<AutoAnalyzeSelDlg>(d).StartMarker(); }
const ErrorProvider& StopMarker(HWND d) { return DialogObject<AutoAnalyzeSelDlg>(d).StopMarker(); }
const ErrorProvider& CountMarker(HWND d) { return DialogObject<AutoAnalyzeSelDlg>(d).CountMarker(); }

bool Shown(const ErrorProvider& marker) { return IsWindowVisible(marker.GetHandle()) != FALSE; }

// What a marker shows, as "title: message" ("" when hidden).
std::wstring Shows(const ErrorProvider& marker) {
    return Shown(marker) ? marker.Title.wstr() + L": " + marker.Message.wstr() : std::wstring();
}

constexpr const wchar_t* kStopBeforeStart = L"Invalid Stop Time: The stop time must be after the start time.";
constexpr const wchar_t* kStartOutOfRange = L"Invalid Start Time: Start time must be in the range -3600 s to 3600 s.";

class AutoAnalyzeDialog : public DialogTest {
protected:
    // Dose comments of run A on channel 1 at 5 s and 40 s, of run B on channel 2 at 20 s.
    void OpenDefault(double from = 0, double to = 59, const std::vector<LONG>& channels = {}) {
        OpenWithComments(
            {{0, At(5), 0, L"QZ: <1> <A>"}, {0, At(20), 1, L"QZ: <3> <B>"}, {0, At(40), 0, L"QZ: <10> <A>"}}, from, to,
            channels);
    }
    bool Run(std::function<void(HWND)> script) {
        return Drive(Command::AutoAnalyze, script, L"Auto-Analyze Selection");
    }
    Tirova::DocSettings& Record() { return doc->settings->record; }
};

TEST_F(AutoAnalyzeDialog, OpensWithTheStoredChoicesAndTheCommentsOfTheSelection) {
    OpenDefault();
    ASSERT_TRUE(Run([](HWND d) {
        EXPECT_EQ(SelectedItem(d, IDC_AA_CHANNEL), 0) << "any channel, as stored";
        EXPECT_EQ(ControlText(d, IDC_AA_START), L"1");
        EXPECT_EQ(ControlText(d, IDC_AA_STOP), L"5");
        EXPECT_EQ(ControlText(d, IDC_AA_COUNT), L"3 dose comments found in current selection and channel.");
        EXPECT_FALSE(Shown(CountMarker(d)) || Shown(StartMarker(d)) || Shown(StopMarker(d)));
        HWND list = GetDlgItem(d, IDC_AA_CHANNEL);
        ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 3);
        wchar_t item[64] = {};
        SendMessageW(list, CB_GETLBTEXT, 0, LPARAM(item));
        EXPECT_STREQ(item, L"Any channel except \"All\"");
        SendMessageW(list, CB_GETLBTEXT, 2, LPARAM(item));
        EXPECT_STREQ(item, L"Tension 2");
        ClickControl(d, IDCANCEL);
    }));
}

TEST_F(AutoAnalyzeDialog, ASelectionOnOneChannelChoosesItsItem) {
    const struct {
        std::vector<LONG> selected;
        int stored;
        int item;
    } cases[] = {{{1}, -2, 2}, {{0}, 1, 1}, {{0, 1}, 1, 2}, {{}, 0, 1}};
    OpenDefault();
    for (const auto& c : cases) {
        SelectSeconds(0, 59, c.selected);
        Record().autoAnalyzeChannel = c.stored;
        ASSERT_TRUE(Run([&](HWND d) {
            EXPECT_EQ(SelectedItem(d, IDC_AA_CHANNEL), c.item) << c.selected.size() << " channel(s) selected";
            ClickControl(d, IDCANCEL);
        }));
    }
}

TEST_F(AutoAnalyzeDialog, TimesOutsideTheRangeAreMarkedWhileTyping) {
    OpenDefault();
    ASSERT_TRUE(Run([](HWND d) {
        TypeInto(d, IDC_AA_START, L"4000");
        EXPECT_EQ(Shows(StartMarker(d)), kStartOutOfRange);
        EXPECT_EQ(Shows(StopMarker(d)), kStopBeforeStart) << "the stop check runs too";
        EXPECT_TRUE(StopMarker(d).Style & ErrorProvider::ErrorImage);
        Snapshot(d, "auto_analyze_invalid_start");
        // The ends of the range are accepted, and so is 0: the validator has its bounds the right way round.
        for (const wchar_t* start : {L"-3600", L"0"}) {
            TypeInto(d, IDC_AA_START, start);
            EXPECT_EQ(Shows(StartMarker(d)), L"") << start;
            EXPECT_EQ(Shows(StopMarker(d)), L"") << start;
        }
        TypeInto(d, IDC_AA_STOP, L"3601");
        EXPECT_EQ(Shows(StopMarker(d)), L"Invalid Stop Time: Stop time must be in the range -3600 s to 3600 s.");
        TypeInto(d, IDC_AA_STOP, L"3600");
        EXPECT_FALSE(Shown(StopMarker(d)) && StopMarker(d).Title == L"Invalid Stop Time");
        ClickControl(d, IDCANCEL);
    }));
}

TEST_F(AutoAnalyzeDialog, AStopNotAfterTheStartRefusesAnalyze) {
    OpenDefault();
    const size_t changes = rec->StreamChanges().size();
    ASSERT_TRUE(Run([&](HWND d) {
        TypeInto(d, IDC_AA_START, L"5");
        EXPECT_EQ(Shows(StopMarker(d)), kStopBeforeStart);
        Snapshot(d, "auto_analyze_stop_not_after_start");
        EXPECT_TRUE(PressOkExpectingWarning(d)) << "refused through the Settings Warning dialog";
        EXPECT_TRUE(IsOpen(d));
        EXPECT_EQ(Record().autoAnalyzeStart, 1.0) << "nothing stored";
        // Corrected, Analyze closes the dialog.
        TypeInto(d, IDC_AA_STOP, L"6");
        EXPECT_EQ(Shows(StopMarker(d)), L"");
        ClickControl(d, IDOK);
        EXPECT_FALSE(IsOpen(d));
    }));
    EXPECT_EQ(Record().autoAnalyzeStart, 5.0);
    EXPECT_EQ(Record().autoAnalyzeStop, 6.0);
    EXPECT_GT(rec->StreamChanges().size(), changes) << "kept settings mark the document changed";
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

TEST_F(AutoAnalyzeDialog, AChannelWithoutDoseCommentsRefusesAnalyzeAndKeepsTheTimeMarkers) {
    OpenDefault(25, 59);
    ASSERT_TRUE(Run([&](HWND d) {
        TypeInto(d, IDC_AA_START, L"4000");
        ChooseItem(d, IDC_AA_CHANNEL, 2);
        EXPECT_EQ(ControlText(d, IDC_AA_COUNT), L"No Dose Comments Found");
        EXPECT_EQ(ControlText(d, IDC_AA_COLUMN), L"None");
        EXPECT_EQ(Shows(CountMarker(d)),
                  L"No Dose Comments Found: No dose comments were found in the current selection.");
        EXPECT_EQ(Shows(StartMarker(d)), kStartOutOfRange) << "a channel change leaves the time markers";
        Snapshot(d, "auto_analyze_no_dose_comments");
        TypeInto(d, IDC_AA_START, L"1");
        EXPECT_TRUE(PressOkExpectingWarning(d));
        EXPECT_TRUE(IsOpen(d));
        ChooseItem(d, IDC_AA_CHANNEL, 1);
        EXPECT_EQ(ControlText(d, IDC_AA_COUNT), L"1 dose comments found in current selection and channel.");
        EXPECT_FALSE(Shown(CountMarker(d)));
        ClickControl(d, IDCANCEL);
    }));
    EXPECT_EQ(Record().autoAnalyzeChannel, -2);
}

TEST_F(AutoAnalyzeDialog, AWindowTooShortIsAWarningThatDoesNotRefuse) {
    OpenDefault();
    Win32Test::QueueMessageBoxAnswer(IDOK, L"did not contain at least 2 samples");
    ASSERT_TRUE(Run([](HWND d) {
        TypeInto(d, IDC_AA_START, L"18.9");
        TypeInto(d, IDC_AA_STOP, L"18.905");
        EXPECT_EQ(Shows(StopMarker(d)), L"Not Enough Samples: Some auto-selections will not be analyzed because\n"
                                        L"they do not contain at least 2 samples.");
        EXPECT_TRUE(StopMarker(d).Style & ErrorProvider::WarningImage);
        EXPECT_FALSE(StopMarker(d).Style & ErrorProvider::ErrorImage);
        Snapshot(d, "auto_analyze_not_enough_samples");
        ClickControl(d, IDOK);
        EXPECT_FALSE(IsOpen(d));
    }));
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

TEST_F(AutoAnalyzeDialog, AnalyzeStoresTheChoicesAndTheDocumentAnalysesTheComments) {
    OpenDefault();
    ASSERT_TRUE(Run([](HWND d) {
        ChooseItem(d, IDC_AA_CHANNEL, 1);
        EXPECT_EQ(ControlText(d, IDC_AA_COUNT), L"2 dose comments found in current selection and channel.");
        TypeInto(d, IDC_AA_START, L"0.5");
        TypeInto(d, IDC_AA_STOP, L"2");
        PressKeyIn(d, IDC_AA_STOP, VK_RETURN);
        EXPECT_FALSE(IsOpen(d)) << "Enter presses Analyze";
    }));
    EXPECT_EQ(Record().autoAnalyzeChannel, 0);
    EXPECT_EQ(Record().autoAnalyzeStart, 0.5);
    EXPECT_EQ(Record().autoAnalyzeStop, 2.0);
    const auto progress = VelmoraTest::ProgressWindows();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().title, L"Auto-Analyzing Selection");
    EXPECT_EQ(Text(1, 2), L"A") << "the worker entered the run of the comments";
}

TEST_F(AutoAnalyzeDialog, AnalyzeWhileSamplingStoresNothingThatACancelWouldLeave) {
    OpenDefault();
    rec->StartSampling();
    ASSERT_TRUE(doc->sampling);
    const Tirova::DocSettings before = Record();
    const size_t changes = rec->StreamChanges().size();
    Win32Test::QueueMessageBoxAnswer(IDOK, L"The data cannot be analyzed.");
    ASSERT_TRUE(Run([](HWND d) {
        ChooseItem(d, IDC_AA_CHANNEL, 1);
        TypeInto(d, IDC_AA_START, L"2");
        ClickControl(d, IDOK);
        EXPECT_TRUE(IsOpen(d)) << "refused while the host samples";
        ClickControl(d, IDCANCEL);
    }));
    const auto boxes = Prompts(Win32Test::PromptKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, L"Tirova");
    EXPECT_EQ(boxes[0].flags, UINT(MB_ICONERROR));
    EXPECT_TRUE(Record() == before) << "the cancelled dialog left the settings as they were";
    EXPECT_EQ(rec->StreamChanges().size(), changes);
    rec->StopSampling();
}

TEST_F(AutoAnalyzeDialog, WithoutASelectionTheDialogClosesAtOnce) {
    OpenDefault();
    rec->ClearSelection();
    doc->selectionUsable = false;
    Win32Test::ClearPromptLog();
    Win32Test::QueueMessageBoxAnswer(IDOK);
    doc->RunAutoAnalyzeDialog();
    ASSERT_EQ(Win32Test::PromptLog().size(), 2u);
    EXPECT_EQ(Win32Test::PromptLog()[0].text, L"To use this feature you must select some data in the Trazel View.");
    EXPECT_EQ(Win32Test::PromptLog()[0].flags, UINT(MB_ICONERROR));
    EXPECT_EQ(Win32Test::PromptLog()[1].kind, Win32Test::PromptKind::Dialog);
    EXPECT_EQ(Win32Test::PromptLog()[1].result, IDCANCEL);
    EXPECT_TRUE(VelmoraTest::ProgressWindows().empty()) << "nothing analysed";
}

TEST_F(AutoAnalyzeDialog, HelpShowsItsTopic) {
    OpenDefault();
    ASSERT_TRUE(Run([](HWND d) {
        ClickControl(d, IDC_DLG_HELP);
        PressKeyIn(d, IDC_AA_START, VK_F1);
        ClickControl(d, IDCANCEL);
    }));
    const auto help = VelmoraTest::HelpRequests();
    ASSERT_EQ(help.size(), 2u);
    for (const auto& h : help) {
        EXPECT_EQ(h.topic, L"qz_autoanalyze");
        EXPECT_EQ(h.file, L"TirovaHelp");
    }
}

TEST_F(AutoAnalyzeDialog, TheGermanTemplateShowsTheSameMarks) {
    VelmoraTest::SetUILanguage(0x0407);
    OpenDefault();
    ASSERT_TRUE(Drive(
        Command::AutoAnalyze,
        [](HWND d) {
            TypeInto(d, IDC_AA_START, L"4000");
            EXPECT_TRUE(Shown(StartMarker(d)));
            EXPECT_EQ(ControlText(d, IDC_AA_START_LABEL), L"Analyse&beginn:");
            Snapshot(d, "auto_analyze_invalid_start_de");
            ClickControl(d, IDCANCEL);
        },
        L"Auswahl automatisch analysieren"));
}

} // namespace
