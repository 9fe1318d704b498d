// The Convert Comments dialog as the user drives it: the comments of the search channel beside what they become,
// picking rows, Add and Remove, typed doses and run labels, the question before a new search channel, and what
// Convert hands to the document.
#include "dialogs_fixture.h"

#include "views/convert_comments_dlg.h"

namespace {

using namespace DialogsTest;
using Tirova::ConvertCommentsDlg;

constexpr const wchar_t* kNotConverted = L"<Not converted>";

class ConvertCommentsDialog : public DialogTest {
protected:
    // Channel 1: a free comment with a dose, a dose comment, a dose comment whose run label holds an underscore, a
    // comment without a number and another free one; one comment made on all channels; one on channel 2.
    void SetUp() override {
        DialogTest::SetUp();
        OpenWithComments({{0, At(3), 0, L"10 mg saline"},
                          {0, At(8), 0, L"QZ: <30> <Ileum>"},
                          {0, At(12), 0, L"QZ: <1> <run_two>"},
                          {0, At(15), 0, L"washout"},
                          {0, At(18), 0, L"agonist 3 nM"},
                          {0, At(25), -1, L"all-channel note 5"},
                          {0, At(30), 1, L"other 7"}});
        Record().convertSearchChannel = 0;
    }
    bool Run(std::function<void(HWND)> script) { return Drive(Command::ConvertComments, script, L"Convert Comments"); }
    static std::vector<std::wstring> Converted(HWND d) { return ListTexts(d, IDC_CC_CONVERTED_LIST); }
    static std::wstring Row(HWND d, size_t i) { return Converted(d).at(i); }
    Tirova::DocSettings& Record() { return doc->settings->record; }
};

TEST_F(ConvertCommentsDialog, ListsTheSearchChannelsCommentsBesideWhatTheyBecome) {
    ASSERT_TRUE(Run([](HWND d) {
        EXPECT_EQ(SelectedItem(d, IDC_CC_SEARCH), 1);
        EXPECT_EQ(SelectedItem(d, IDC_CC_OUTPUT), 0);
        EXPECT_EQ(ListTexts(d, IDC_CC_SOURCE_LIST),
                  (std::vector<std::wstring>{L"10 mg saline", L"QZ: <30> <Ileum>", L"QZ: <1> <run_two>", L"washout",
                                             L"agonist 3 nM"}));
        EXPECT_EQ(Converted(d), (std::vector<std::wstring>{kNotConverted, L"QZ: <30> <Ileum>", L"QZ: <1> <run_two>",
                                                           kNotConverted, kNotConverted}))
            << "a dose comment reads as one at once, its run label whole";
        for (int id : {IDC_CC_ADD, IDC_CC_REMOVE, IDC_CC_RUN_LABEL, IDC_CC_DOSE})
            EXPECT_FALSE(IsEnabled(d, id)) << id;
        EXPECT_FALSE(IsShown(d, IDC_CC_OUTPUT_PLACE));
        // The output list stands where its text was, in its own size.
        RECT list{}, place{};
        GetWindowRect(GetDlgItem(d, IDC_CC_OUTPUT), &list);
        GetWindowRect(GetDlgItem(d, IDC_CC_OUTPUT_PLACE), &place);
        EXPECT_EQ(list.left, place.left);
        EXPECT_EQ(list.top, place.top);
        ClickControl(d, IDCANCEL);
    }));
}

TEST_F(ConvertCommentsDialog, AFreeCommentFillsTheFieldsAndAddConvertsIt) {
    ASSERT_TRUE(Run([](HWND d) {
        SelectRows(d, IDC_CC_CONVERTED_LIST, {0});
        EXPECT_EQ(SendMessageW(GetDlgItem(d, IDC_CC_SOURCE_LIST), LB_GETSEL, 0, 0), 1) << "the rows go together";
        EXPECT_EQ(ControlText(d, IDC_CC_DOSE), L"10");
        EXPECT_EQ(ControlText(d, IDC_CC_RUN_LABEL), L"mg") << "the first word that is no number";
        EXPECT_EQ(Row(d, 0), kNotConverted) << "filling the fields converts nothing";
        EXPECT_TRUE(IsEnabled(d, IDC_CC_ADD));
        EXPECT_FALSE(IsEnabled(d, IDC_CC_REMOVE));
        ClickControl(d, IDC_CC_ADD);
        EXPECT_EQ(Row(d, 0), L"QZ: <10> <mg>");
        EXPECT_FALSE(IsEnabled(d, IDC_CC_ADD));
        EXPECT_TRUE(IsEnabled(d, IDC_CC_REMOVE));
        EXPECT_TRUE(DialogObject<ConvertCommentsDlg>(d).Changed());
        ClickControl(d, IDCANCEL);
    }));
}

TEST_F(ConvertCommentsDialog, ADoseCommentFillsTheFieldsAndRemoveUndoesIt) {
    ASSERT_TRUE(Run([](HWND d) {
        // From the left list too: the right list follows.
        SelectRows(d, IDC_CC_SOURCE_LIST, {1});
        EXPECT_EQ(ControlText(d, IDC_CC_RUN_LABEL), L"Ileum");
        EXPECT_EQ(ControlText(d, IDC_CC_DOSE), L"30");
        EXPECT_TRUE(IsEnabled(d, IDC_CC_REMOVE));
        ClickControl(d, IDC_CC_REMOVE);
        EXPECT_EQ(Row(d, 1), kNotConverted);
        EXPECT_FALSE(IsEnabled(d, IDC_CC_REMOVE));
        EXPECT_TRUE(IsEnabled(d, IDC_CC_ADD)) << "Add can take it back from the comment";
        ClickControl(d, IDC_CC_ADD);
        EXPECT_EQ(Row(d, 1), L"QZ: <30> <Ileum>");
        ClickControl(d, IDCANCEL);
    }));
}

TEST_F(ConvertCommentsDialog, TypedDosesConvertLeaveOrUnconvertTheRow) {
    doc->SetCellText(4, 1, Qor::String(L"2.50")); // a dose row of the table, stored with its own digits
    ASSERT_TRUE(Run([](HWND d) {
        SelectRows(d, IDC_CC_CONVERTED_LIST, {3});
        TypeInto(d, IDC_CC_RUN_LABEL, L"Ileum");
        EXPECT_EQ(Row(d, 3), kNotConverted) << "no dose yet";
        const struct {
            const wchar_t* dose;
            const wchar_t* row;
        } steps[] = {
            {L"20", L"QZ: <20> <Ileum>"}, {L"-5", L"QZ: <20> <Ileum>"},    // a negative dose leaves the row as it was
            {L"0", kNotConverted},        {L"2.5", L"QZ: <2.50> <Ileum>"}, // the table's dose text
            {L"abc", kNotConverted},      {L"1e1", L"QZ: <1e1> <Ileum>"}};
        // Each dose arrives whole, as pasted (typed, "-" alone would count as no dose on the way).
        for (const auto& s : steps) {
            PasteInto(d, IDC_CC_DOSE, s.dose);
            EXPECT_EQ(Row(d, 3), s.row) << s.dose;
        }
        TypeInto(d, IDC_CC_RUN_LABEL, L"");
        EXPECT_EQ(Row(d, 3), kNotConverted) << "no run label";
        Snapshot(d, "convert_comments");
        ClickControl(d, IDCANCEL);
    }));
}

TEST_F(ConvertCommentsDialog, SeveralRowsTakeTheTypedRunLabelWithTheirOwnDoses) {
    ASSERT_TRUE(Run([](HWND d) {
        SelectRows(d, IDC_CC_CONVERTED_LIST, {0, 3, 4});
        EXPECT_EQ(ControlText(d, IDC_CC_DOSE), L"");
        EXPECT_EQ(ControlText(d, IDC_CC_RUN_LABEL), L"");
        EXPECT_FALSE(IsEnabled(d, IDC_CC_DOSE));
        EXPECT_TRUE(IsEnabled(d, IDC_CC_RUN_LABEL));
        TypeInto(d, IDC_CC_RUN_LABEL, L"Gut");
        EXPECT_EQ(Converted(d), (std::vector<std::wstring>{L"QZ: <10> <Gut>", L"QZ: <30> <Ileum>", L"QZ: <1> <run_two>",
                                                           kNotConverted, L"QZ: <3> <Gut>"}))
            << "each selected row its own dose, the one without a number not converted";
        ClickControl(d, IDCANCEL);
    }));
}

TEST_F(ConvertCommentsDialog, ANewSearchChannelAfterAnEditAsksFirst) {
    Win32Test::QueueMessageBoxAnswer(IDNO, L"Your changes will be lost.");
    Win32Test::QueueMessageBoxAnswer(IDYES, L"Your changes will be lost.");
    ASSERT_TRUE(Run([](HWND d) {
        // Without an edit no question: "All" lists the comments made on all channels only.
        ChooseItem(d, IDC_CC_SEARCH, 0);
        EXPECT_EQ(ListTexts(d, IDC_CC_SOURCE_LIST), (std::vector<std::wstring>{L"all-channel note 5"}));
        EXPECT_EQ(Win32Test::PromptLog().size(), 1u) << "only the dialog itself so far";
        ChooseItem(d, IDC_CC_SEARCH, 1);
        SelectRows(d, IDC_CC_CONVERTED_LIST, {0});
        ClickControl(d, IDC_CC_ADD);
        ChooseItem(d, IDC_CC_SEARCH, 2);
        EXPECT_EQ(SelectedItem(d, IDC_CC_SEARCH), 1) << "No keeps the channel";
        EXPECT_EQ(Row(d, 0), L"QZ: <10> <mg>") << "and the edits";
        ChooseItem(d, IDC_CC_SEARCH, 2);
        EXPECT_EQ(ListTexts(d, IDC_CC_SOURCE_LIST), (std::vector<std::wstring>{L"other 7"}));
        EXPECT_FALSE(DialogObject<ConvertCommentsDlg>(d).Changed());
        ClickControl(d, IDCANCEL);
    }));
    const auto boxes = Prompts(Win32Test::PromptKind::MessageBox);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].flags, UINT(MB_YESNO | MB_ICONWARNING));
    EXPECT_EQ(boxes[0].title, L"Tirova");
}

TEST_F(ConvertCommentsDialog, ASelectionOnOneChannelChoosesItAsSearchAndOutputChannel) {
    SelectSeconds(0, 59, {1});
    ASSERT_TRUE(Run([](HWND d) {
        EXPECT_EQ(SelectedItem(d, IDC_CC_SEARCH), 2);
        EXPECT_EQ(SelectedItem(d, IDC_CC_OUTPUT), 1);
        EXPECT_EQ(ListTexts(d, IDC_CC_SOURCE_LIST), (std::vector<std::wstring>{L"other 7"}));
        ClickControl(d, IDCANCEL);
    }));
}

TEST_F(ConvertCommentsDialog, ConvertStoresTheChannelsAndTheDocumentWritesTheDoseComments) {
    const size_t changes = rec->StreamChanges().size();
    ASSERT_TRUE(Run([](HWND d) {
        SelectRows(d, IDC_CC_CONVERTED_LIST, {0});
        ClickControl(d, IDC_CC_ADD);
        ChooseItem(d, IDC_CC_OUTPUT, 1);
        ClickControl(d, IDOK);
        EXPECT_FALSE(IsOpen(d));
    }));
    EXPECT_EQ(Record().convertSearchChannel, 0);
    EXPECT_EQ(Record().convertOutputChannel, 1);
    EXPECT_GT(rec->StreamChanges().size(), changes);
    bool written = false;
    for (const auto& c : rec->Comments())
        written = written || (c.text == L"QZ: <10> <mg>" && c.channel == 1 && c.sample == At(3));
    EXPECT_TRUE(written) << "the worker wrote the converted comment on the output channel";
}

TEST_F(ConvertCommentsDialog, ConvertWhileSamplingStoresNothingThatACancelWouldLeave) {
    rec->StartSampling();
    ASSERT_TRUE(doc->sampling);
    Record().convertSearchChannel = 0;
    Win32Test::QueueMessageBoxAnswer(IDOK, L"The data cannot be analyzed.");
    Tirova::DocSettings before;
    ASSERT_TRUE(Run([&](HWND d) {
        before = Record();
        SelectRows(d, IDC_CC_CONVERTED_LIST, {0});
        ClickControl(d, IDC_CC_ADD);
        ChooseItem(d, IDC_CC_OUTPUT, 1);
        ClickControl(d, IDOK);
        EXPECT_TRUE(IsOpen(d)) << "refused while the host samples";
        ClickControl(d, IDCANCEL);
    }));
    EXPECT_TRUE(Record() == before);
    EXPECT_TRUE(doc->commentsToConvert.empty());
    EXPECT_TRUE(doc->convertedTexts.empty());
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
    rec->StopSampling();
}

TEST_F(ConvertCommentsDialog, WithoutASelectionTheDialogClosesAtOnce) {
    rec->ClearSelection();
    doc->selectionUsable = false;
    Win32Test::ClearPromptLog();
    Win32Test::QueueMessageBoxAnswer(IDOK, L"To use this feature you must select some data");
    doc->RunConvertCommentsDialog();
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
    ASSERT_EQ(Win32Test::PromptLog().size(), 2u);
    EXPECT_EQ(Win32Test::PromptLog()[1].result, IDCANCEL);
}

TEST_F(ConvertCommentsDialog, HelpShowsItsTopic) {
    ASSERT_TRUE(Run([](HWND d) {
        ClickControl(d, IDC_DLG_HELP);
        ClickControl(d, IDCANCEL);
    }));
    const auto help = VelmoraTest::HelpRequests();
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].topic, L"qz_convertcomments");
    EXPECT_EQ(help[0].file, L"TirovaHelp");
}

TEST_F(ConvertCommentsDialog, TheGermanTemplate) {
    VelmoraTest::SetUILanguage(0x0407);
    ASSERT_TRUE(Drive(
        Command::ConvertComments,
        [](HWND d) {
            SelectRows(d, IDC_CC_CONVERTED_LIST, {0});
            EXPECT_EQ(ControlText(d, IDC_CC_ADD), L"&Hinzufügen >>");
            Snapshot(d, "convert_comments_de");
            ClickControl(d, IDCANCEL);
        },
        L"Kommentare umwandeln"));
}

} // namespace
