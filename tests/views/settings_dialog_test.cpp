// The Settings dialog and the Settings Warning notice as the user drives them: the method list and the per-dose
// baseline box that follows it, the significant figures with their marker, what OK stores and Cancel leaves.
#include "dialogs_fixture.h"

#include "controls/error_provider.h"
#include "views/settings_warning_dlg.h"
#include "views/table_view_settings_dlg.h"

namespace {

using namespace DialogsTest;
using QorControls::ErrorProvider;
using Tirova::TableViewSettingsDlg;

bool FiguresMarked(HWND d) {
    return IsWindowVisible(DialogObject<TableViewSettingsDlg>(d).FiguresMarker().GetHandle()) != FALSE;
}

class SettingsDialog : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        OpenWithComments({});
    }
    bool Run(std::function<void(HWND)> script) { return Drive(Command::Settings, script, L"Tirova Settings"); }
    Tirova::DocSettings& Record() { return doc->settings->record; }
};

TEST_F(SettingsDialog, OpensWithTheRecordsOptions) {
    Record().method = Tirova::CalcMinimum;
    Record().scientific = true;
    Record().significantFigures = 7;
    Record().advanceAfterAdd = false;
    ASSERT_TRUE(Run([](HWND d) {
        HWND list = GetDlgItem(d, IDC_ST_METHOD);
        std::vector<std::wstring> items;
        for (int i = 0; i < int(SendMessageW(list, CB_GETCOUNT, 0, 0)); ++i) {
            wchar_t text[32] = {};
            SendMessageW(list, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
            items.push_back(text);
        }
        EXPECT_EQ(items, (std::vector<std::wstring>{L"Average", L"Maximum", L"Minimum", L"Max-Min", L"Integral"}));
        EXPECT_EQ(SelectedItem(d, IDC_ST_METHOD), 2);
        EXPECT_EQ(ControlText(d, IDC_ST_FIGURES), L"7");
        EXPECT_TRUE(IsChecked(d, IDC_ST_SCIENTIFIC));
        EXPECT_FALSE(IsChecked(d, IDC_ST_BASELINE));
        EXPECT_FALSE(IsChecked(d, IDC_ST_DOWN));
        EXPECT_TRUE(IsChecked(d, IDC_ST_ACROSS));
        EXPECT_FALSE(FiguresMarked(d)) << "filling the fields raises no marker";
        ClickControl(d, IDCANCEL);
    }));
}

TEST_F(SettingsDialog, MaxMinTurnsThePerDoseBaselineOffAndAnotherMethodBringsItBack) {
    Record().perDoseBaseline = true;
    ASSERT_TRUE(Run([](HWND d) {
        EXPECT_TRUE(IsChecked(d, IDC_ST_BASELINE));
        ChooseItem(d, IDC_ST_METHOD, 3);
        EXPECT_FALSE(IsChecked(d, IDC_ST_BASELINE));
        EXPECT_FALSE(IsEnabled(d, IDC_ST_BASELINE));
        ChooseItem(d, IDC_ST_METHOD, 4);
        EXPECT_TRUE(IsChecked(d, IDC_ST_BASELINE)) << "the check it had before";
        EXPECT_TRUE(IsEnabled(d, IDC_ST_BASELINE));
        ClickControl(d, IDC_ST_BASELINE);
        EXPECT_FALSE(IsChecked(d, IDC_ST_BASELINE));
        ChooseItem(d, IDC_ST_METHOD, 3);
        ChooseItem(d, IDC_ST_METHOD, 0);
        EXPECT_FALSE(IsChecked(d, IDC_ST_BASELINE)) << "the check the user gave it";
        ClickControl(d, IDC_ST_BASELINE);
        ChooseItem(d, IDC_ST_METHOD, 3);
        ClickControl(d, IDOK);
    }));
    EXPECT_EQ(Record().method, Tirova::CalcMaxMin);
    EXPECT_EQ(Record().methodName, L"Max-Min") << "the list's text";
    EXPECT_TRUE(Record().perDoseBaseline) << "saved while disabled: the remembered check";
}

TEST_F(SettingsDialog, SignificantFiguresAcceptOnlyAWholeNumberInRange) {
    const struct {
        const wchar_t* text;
        bool valid;
    } cases[] = {{L"", false},   {L"0", false},     {L"1", true},   {L"10", true},
                 {L"11", false}, {L"12abc", false}, {L"7x", false}, {L"0000000005", false},
                 {L"007", true}, {L"-3", false},    {L"6", true}};
    const size_t changes = rec->StreamChanges().size();
    ASSERT_TRUE(Run([&](HWND d) {
        const auto& marker = DialogObject<TableViewSettingsDlg>(d).FiguresMarker();
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << L"\"" << c.text << L"\"");
            TypeInto(d, IDC_ST_FIGURES, c.text);
            EXPECT_EQ(FiguresMarked(d), !c.valid);
            if (!c.valid) {
                EXPECT_EQ(marker.Title, L"Invalid Number of Significant Figures");
                EXPECT_EQ(marker.Message, L"Number of significant figures must be in the range 1 to 10.");
                EXPECT_TRUE(marker.Style & ErrorProvider::ErrorImage);
                if (std::wstring(c.text) == L"7x")
                    Snapshot(d, "settings_invalid_figures");
                EXPECT_TRUE(PressOkExpectingWarning(d)) << "refused through the Settings Warning dialog";
                EXPECT_TRUE(IsOpen(d));
                EXPECT_EQ(Record().significantFigures, 4) << "the record is untouched";
            }
        }
        ClickControl(d, IDOK);
        EXPECT_FALSE(IsOpen(d));
    }));
    EXPECT_EQ(Record().significantFigures, 6);
    EXPECT_GT(rec->StreamChanges().size(), changes) << "a changed record marks the document changed";
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

TEST_F(SettingsDialog, TheArrowsStepTheFiguresWithinTheRange) {
    Record().significantFigures = 9;
    ASSERT_TRUE(Run([](HWND d) {
        HWND spin = GetDlgItem(d, IDC_ST_FIGURES_SPIN);
        Win32Test::UpDownStep(spin, 1);
        EXPECT_EQ(ControlText(d, IDC_ST_FIGURES), L"10");
        Win32Test::UpDownStep(spin, 1);
        EXPECT_EQ(ControlText(d, IDC_ST_FIGURES), L"10");
        EXPECT_FALSE(FiguresMarked(d));
        ClickControl(d, IDOK);
    }));
    EXPECT_EQ(Record().significantFigures, 10);
}

TEST_F(SettingsDialog, AMethodOutsideTheListSelectsNoneAndIsKept) {
    Record().method = 7;
    Record().methodName = Qor::String(L"Custom");
    ASSERT_TRUE(Run([](HWND d) {
        EXPECT_EQ(SelectedItem(d, IDC_ST_METHOD), -1);
        EXPECT_TRUE(IsEnabled(d, IDC_ST_BASELINE));
        ClickControl(d, IDC_ST_SCIENTIFIC);
        ClickControl(d, IDOK);
        EXPECT_FALSE(IsOpen(d));
    }));
    EXPECT_EQ(Record().method, 7);
    EXPECT_EQ(Record().methodName, L"Custom");
    EXPECT_TRUE(Record().scientific);
}

TEST_F(SettingsDialog, OkStoresTheOptionsAndCancelOrEscapeLeavesThem) {
    const Tirova::DocSettings before = Record();
    for (int way : {IDCANCEL, VK_ESCAPE}) {
        ASSERT_TRUE(Run([way](HWND d) {
            ChooseItem(d, IDC_ST_METHOD, 1);
            ClickControl(d, IDC_ST_SCIENTIFIC);
            ClickControl(d, IDC_ST_ACROSS);
            TypeInto(d, IDC_ST_FIGURES, L"3");
            if (way == IDCANCEL)
                ClickControl(d, IDCANCEL);
            else
                PressKeyIn(d, IDC_ST_FIGURES, VK_ESCAPE);
            EXPECT_FALSE(IsOpen(d));
        }));
        EXPECT_TRUE(Record() == before);
    }
    const size_t changes = rec->StreamChanges().size();
    ASSERT_TRUE(Run([](HWND d) {
        ChooseItem(d, IDC_ST_METHOD, 1);
        ClickControl(d, IDC_ST_SCIENTIFIC);
        ClickControl(d, IDC_ST_BASELINE);
        ClickControl(d, IDC_ST_ACROSS);
        TypeInto(d, IDC_ST_FIGURES, L"3");
        ClickControl(d, IDOK);
    }));
    EXPECT_EQ(Record().method, Tirova::CalcMaximum);
    EXPECT_EQ(Record().methodName, L"Maximum");
    EXPECT_TRUE(Record().scientific);
    EXPECT_TRUE(Record().perDoseBaseline);
    EXPECT_FALSE(Record().advanceAfterAdd);
    EXPECT_EQ(Record().significantFigures, 3);
    EXPECT_EQ(rec->StreamChanges().size(), changes + 1);
}

TEST_F(SettingsDialog, HelpShowsItsTopic) {
    ASSERT_TRUE(Run([](HWND d) {
        ClickControl(d, IDC_DLG_HELP);
        PressKeyIn(d, IDC_ST_FIGURES, VK_F1);
        ClickControl(d, IDCANCEL);
    }));
    const auto help = VelmoraTest::HelpRequests();
    ASSERT_EQ(help.size(), 2u);
    EXPECT_EQ(help[0].topic, L"qz_settings");
    EXPECT_EQ(help[1].topic, L"qz_settings");
    EXPECT_EQ(help[0].file, L"TirovaHelp");
}

TEST_F(SettingsDialog, TheGermanTemplateMarksTheFiguresToo) {
    VelmoraTest::SetUILanguage(0x0407);
    ASSERT_TRUE(Drive(
        Command::Settings,
        [](HWND d) {
            EXPECT_EQ(ControlText(d, IDC_ST_FIGURES_LABEL), L"&Signifikante Stellen:");
            TypeInto(d, IDC_ST_FIGURES, L"12");
            EXPECT_TRUE(FiguresMarked(d));
            Snapshot(d, "settings_invalid_figures_de");
            ClickControl(d, IDCANCEL);
        },
        L"Tirova-Einstellungen"));
}

// ---- The Settings Warning notice ------------------------------------------------------------------------------

class SettingsWarning : public DialogTest {};

TEST_F(SettingsWarning, EnterEscapeAndItsButtonCloseItAsCancelled) {
    for (int way : {VK_RETURN, VK_ESCAPE, 0}) {
        Win32Test::QueueDialogScript([way](HWND w) {
            EXPECT_NE(SendMessageW(GetDlgItem(w, IDC_SW_ICON), STM_GETICON, 0, 0), 0) << "the error icon";
            EXPECT_EQ(ControlText(w, IDCANCEL), L"OK");
            if (way == 0) {
                ClickControl(w, IDCANCEL);
            } else {
                SetFocus(GetDlgItem(w, IDCANCEL));
                Win32Test::PressKey(way);
            }
            EXPECT_FALSE(IsOpen(w));
        });
        EXPECT_EQ(Tirova::SettingsWarningDlg(nullptr).Execute(), IDCANCEL);
    }
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

TEST_F(SettingsWarning, Pictures) {
    for (LANGID language : {LANGID(0x0409), LANGID(0x0407)}) {
        VelmoraTest::SetUILanguage(language);
        Win32Test::QueueDialogScript([language](HWND w) {
            Snapshot(w, language == 0x0407 ? "settings_warning_de" : "settings_warning");
            ClickControl(w, IDCANCEL);
        });
        Tirova::SettingsWarningDlg(nullptr).Execute();
    }
}

} // namespace
