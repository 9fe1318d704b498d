// The Results View's copy: the Copy Results View dialog with its remembered choice, and the fitted-parameter text
// exactly as it reaches the clipboard.
#include "dialogs_fixture.h"

#include "core/fitted_params_data.h"
#include "views/results_view_copy.h"
#include "views/results_view_copy_dlg.h"

namespace {

using namespace DialogsTest;

// The row titles of the fitted-parameter tables, rows 1 to 24 (row 0, the label row, has none).
const wchar_t* const kTitles[] = {L"Best-fit values",
                                  L"BOTTOM",
                                  L"TOP",
                                  L"LOGEC50",
                                  L"EC50",
                                  L"Hill Slope",
                                  L"Std. Error",
                                  L"BOTTOM",
                                  L"TOP",
                                  L"LOGEC50",
                                  L"Hill Slope",
                                  L"95% Confidence Intervals",
                                  L"BOTTOM",
                                  L"TOP",
                                  L"LOGEC50",
                                  L"EC50",
                                  L"Hill Slope",
                                  L"Goodness of Fit",
                                  L"Degrees of Freedom",
                                  L"R Squared",
                                  L"Absolute Sum of Squares",
                                  L"Sy.x",
                                  L"Data",
                                  L"Analyzed"};

class ResultsCopy : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        OpenWithComments({});
        view = new owl::TWindow(nullptr, L"Tirova Results View");
        view->Create();
    }
    void TearDown() override {
        delete view;
        DialogTest::TearDown();
    }
    // Fills curve slot `slot` of the copy table with its label and, below, "<label> r" in every value row.
    void FillSlot(unsigned slot, const std::wstring& label) {
        auto& rows = doc->fittedParamsCopy->Rows();
        rows[0][slot + 1] = Qor::String(label);
        for (unsigned r = 1; r < rows.size(); ++r)
            if (!Tirova::FittedParamsData::IsSectionRow(r))
                rows[r][slot + 1] = Qor::String(label + L" " + std::to_wstring(r));
    }
    // The text the copy should give for these labels: the titles, then each curve's cells.
    static std::wstring Expected(const std::vector<std::wstring>& labels) {
        std::wstring text;
        for (unsigned r = 0; r < 25; ++r) {
            text += r == 0 ? L"" : kTitles[r - 1];
            for (const std::wstring& label : labels) {
                text += L'\t';
                if (r == 0)
                    text += label;
                else if (!Tirova::FittedParamsData::IsSectionRow(r))
                    text += label + L" " + std::to_wstring(r);
            }
            text += L"\r\n";
        }
        return text;
    }
    // The clipboard's Unicode text, with the number of code units of its block (terminating zero included).
    static std::wstring ClipboardText(size_t* units = nullptr) {
        std::wstring text;
        if (OpenClipboard(nullptr)) {
            if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
                const auto* chars = static_cast<const wchar_t*>(GlobalLock(data));
                const size_t n = GlobalSize(data) / sizeof(wchar_t);
                if (chars && n > 0) {
                    EXPECT_EQ(chars[n - 1], L'\0') << "one terminating zero";
                    text.assign(chars, n - 1);
                }
                if (units)
                    *units = n;
                GlobalUnlock(data);
            }
            CloseClipboard();
        }
        return text;
    }
    void ShowRuns(std::initializer_list<unsigned> runs) {
        Qor::Bitset set;
        for (unsigned r : runs)
            set.Set(r);
        doc->settings->record.shownRuns = set;
    }
    // Runs the view's Copy with the script in its dialog, counting the picture copies; false when the dialog did
    // not take the script.
    bool Copy(int runCount, std::function<void(HWND)> script, const std::wstring& caption = L"Copy Results View") {
        bool ran = false;
        Win32Test::QueueDialogScript(
            [&](HWND d) {
                ran = true;
                script(d);
            },
            caption);
        Tirova::RunResultsViewCopy(*view, *doc, runCount, lastChoice, [this] { ++pictures; });
        return ran;
    }

    owl::TWindow* view = nullptr;
    int lastChoice = 0;
    int pictures = 0;
};

TEST_F(ResultsCopy, TheTextCarriesTheTitlesAndEveryFittedCurve) {
    FillSlot(0, L"Prep 1");
    FillSlot(1, L"Prep 2");
    Tirova::CopyAllFittedParams(*view, *doc);
    size_t units = 0;
    const std::wstring text = ClipboardText(&units);
    EXPECT_EQ(text, Expected({L"Prep 1", L"Prep 2"}));
    EXPECT_EQ(units, text.size() + 1);
    EXPECT_EQ(text.substr(0, 16), L"\tPrep 1\tPrep 2\r\n") << "row 0 begins with the empty title";
    EXPECT_EQ(VelmoraTest::ClipboardPreparations(), 1) << "the host was told first";
    EXPECT_EQ(Win32Test::CursorId(Win32Test::CurrentCursor()), 32512) << "the arrow again";
}

TEST_F(ResultsCopy, ACurveSlotLeftEmptyBetweenFittedOnesTakesNoColumn) {
    FillSlot(0, L"Prep 1");
    FillSlot(2, L"Prep 3");
    FillSlot(5, L"Prep 6");
    Tirova::CopyAllFittedParams(*view, *doc);
    EXPECT_EQ(ClipboardText(), Expected({L"Prep 1", L"Prep 3", L"Prep 6"}));
}

TEST_F(ResultsCopy, WithoutAFittedCurveEachLineIsItsTitle) {
    Tirova::CopyAllFittedParams(*view, *doc);
    const std::wstring text = ClipboardText();
    EXPECT_EQ(text, Expected({}));
    EXPECT_EQ(text.substr(0, 2), L"\r\n");
    EXPECT_EQ(text.substr(text.size() - 10), L"Analyzed\r\n");
}

TEST_F(ResultsCopy, AClipboardThatWillNotOpenIsReported) {
    FillSlot(0, L"Prep 1");
    Win32Test::SetClipboardOpenFails(true);
    Win32Test::QueueMessageBoxAnswer(IDOK);
    Win32Test::ClearPromptLog();
    Tirova::CopyAllFittedParams(*view, *doc);
    Win32Test::SetClipboardOpenFails(false);
    const auto boxes = Prompts(Win32Test::PromptKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Unable to copy to clipboard at present");
    EXPECT_EQ(boxes[0].title, L"Error");
    EXPECT_EQ(boxes[0].flags, UINT(MB_OK));
    EXPECT_EQ(boxes[0].owner, view->GetHandle());
    EXPECT_EQ(ClipboardText(), L"");
    EXPECT_EQ(Win32Test::CursorId(Win32Test::CurrentCursor()), 32512);
}

TEST_F(ResultsCopy, OnlyRunsThatExistCountAsShown) {
    const struct {
        std::initializer_list<unsigned> bits;
        int runs;
        int shown;
    } cases[] = {{{}, 3, 0}, {{0, 2}, 3, 2}, {{0, 2}, 2, 1}, {{3, 7}, 2, 0}};
    for (const auto& c : cases) {
        Qor::Bitset set;
        for (unsigned b : c.bits)
            set.Set(b);
        EXPECT_EQ(Tirova::CountShownRuns(set, c.runs), c.shown) << c.runs << " runs";
    }
}

TEST_F(ResultsCopy, TheDialogStartsWithTheLastChoiceWhenARunIsShown) {
    const struct {
        int last;
        std::initializer_list<unsigned> shown;
        int runs;
        int checked;
    } cases[] = {{2, {}, 2, IDC_CR_IMAGE},
                 {2, {0}, 2, IDC_CR_PARAMETERS},
                 {0, {0, 1}, 2, IDC_CR_IMAGE},
                 {2, {4}, 2, IDC_CR_IMAGE}}; // a bit past the runs shows nothing
    for (const auto& c : cases) {
        ShowRuns(c.shown);
        lastChoice = c.last;
        ASSERT_TRUE(Copy(c.runs, [&](HWND d) {
            EXPECT_TRUE(IsChecked(d, c.checked)) << c.last;
            EXPECT_FALSE(IsChecked(d, c.checked == IDC_CR_IMAGE ? IDC_CR_PARAMETERS : IDC_CR_IMAGE));
            ClickControl(d, IDCANCEL);
        }));
        EXPECT_EQ(lastChoice, c.last) << "Cancel keeps the choice";
    }
    EXPECT_EQ(pictures, 0);
}

TEST_F(ResultsCopy, OkCopiesWhatWasChosenAndRemembersIt) {
    FillSlot(0, L"Prep 1");
    ShowRuns({0});
    ASSERT_TRUE(Copy(1, [](HWND d) {
        ClickControl(d, IDC_CR_PARAMETERS);
        EXPECT_FALSE(IsChecked(d, IDC_CR_IMAGE)) << "the dialog keeps the two buttons exclusive";
        Snapshot(d, "copy_results_view");
        ClickControl(d, IDOK);
    }));
    EXPECT_EQ(lastChoice, Tirova::CopyFittedParamsChoice);
    EXPECT_EQ(ClipboardText(), Expected({L"Prep 1"})) << "the same text as the grid's list item copies";
    EXPECT_EQ(pictures, 0);
    // The next Copy starts with the parameters; the picture chosen now is copied and remembered.
    ASSERT_TRUE(Copy(1, [](HWND d) {
        EXPECT_TRUE(IsChecked(d, IDC_CR_PARAMETERS));
        ClickControl(d, IDC_CR_IMAGE);
        EXPECT_FALSE(IsChecked(d, IDC_CR_PARAMETERS));
        PressKeyIn(d, IDC_CR_IMAGE, VK_RETURN);
    }));
    EXPECT_EQ(lastChoice, Tirova::CopyGraphsAsImageChoice);
    EXPECT_EQ(pictures, 1);
}

TEST_F(ResultsCopy, TheGermanTemplate) {
    VelmoraTest::SetUILanguage(0x0407);
    ShowRuns({0});
    ASSERT_TRUE(Copy(
        1,
        [](HWND d) {
            EXPECT_EQ(ControlText(d, IDC_CR_PARAMETERS), L"Angepasste &Parameter kopieren");
            Snapshot(d, "copy_results_view_de");
            ClickControl(d, IDCANCEL);
        },
        L"Ergebnisansicht kopieren"));
}

} // namespace
