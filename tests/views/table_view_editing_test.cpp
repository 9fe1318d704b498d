// Editing and deleting in the Table View: what a committed text does, the questions that protect the dose
// comments in the recording, and the deletion of cells, rows and columns by the keys, the button and the lists.
#include "views_fixture.h"

#include <win32_test_gdi.h>
#include <win32_test_kernel.h>

#include "core/document.h"
#include "base/locale_info.h"
#include "core/table_view_data.h"

namespace ViewsTest {
namespace {

using Tirova::TirovaTableView;

constexpr int kDeleteButton = TirovaTableView::IDC_DELETE;

// How the user clears what is selected: the Delete and Backspace keys in the grid, the Delete key elsewhere in the
// view (on one of its buttons), or the Delete button.
enum class Clear { DeleteKey, Backspace, DeleteOutsideTheGrid, Button };
const char* Name(Clear how) {
    switch (how) {
    case Clear::DeleteKey:
        return "Delete";
    case Clear::Backspace:
        return "Backspace";
    case Clear::DeleteOutsideTheGrid:
        return "Delete outside the grid";
    default:
        return "the Delete button";
    }
}

class TableViewEditing : public TableViewTest {
public:
    // Runs A and B on the two channels, doses 1, 2 and 3 in rows 4 to 6; row 7 and column 4 are open.
    void TwoRuns() { BuildTable({{L"A", 0}, {L"B", 1}}, {L"1", L"2", L"3"}); }
    void ClearSelected(Clear how) {
        if (how == Clear::Button) {
            ClickButton(kDeleteButton);
            return;
        }
        SetFocus(how == Clear::DeleteOutsideTheGrid ? GetDlgItem(ViewWindow(), TirovaTableView::IDC_SETTINGS)
                                                    : Cells());
        PressKey(how == Clear::Backspace ? VK_BACK : VK_DELETE);
    }
    size_t BoxesWith(const std::wstring& text) const {
        size_t n = 0;
        for (const auto& box : MessageBoxes())
            n += box.text.find(text) != std::wstring::npos;
        return n;
    }
    bool HasResponse(LONG r, ULONG c) const { return Doc()->tableData->GetCell(int(r), int(c))->hasResponse != 0; }
};

// ---- Committed texts ------------------------------------------------------------------------------------------

TEST_F(TableViewEditing, ReservedWordsAreRefusedUnlessTheCellAlreadyHoldsThem) {
    Open();
    TwoRuns();
    MarkDoseAt(5, 2, 2.0);
    ASSERT_EQ(Text(5, 2), L"(marked)");
    for (const wchar_t* word : {L"(marked)", L"<Enter Dose>", L"<Select Channel>", L"<Mark Dose or Add Response>"}) {
        Win32Test::ClearPromptLog();
        Win32Test::QueueMessageBoxAnswer(IDOK, L"reserved word");
        Commit(4, 3, std::wstring(L" ") + word);
        EXPECT_EQ(Text(4, 3), L"");
        EXPECT_EQ(BoxesWith(L"This is a reserved word and cannot be used."), 1u) << std::wstring(word).size();
    }
    // The word the cell already shows changes nothing, and asks nothing.
    Win32Test::ClearPromptLog();
    Commit(5, 2, L"(marked) ");
    EXPECT_EQ(Text(5, 2), L"(marked)");
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

// A typed response is one number: text that merely holds a digit would enter the fit as some other value.
TEST_F(TableViewEditing, TypedResponsesCountOnlyWhenTheWholeTextIsANumber) {
    struct Case {
        const wchar_t* locale;
        const wchar_t* typed;
        bool accepted;
    };
    const Case cases[] = {
        {L"en-US", L"12.5", true}, {L"en-US", L" 3 ", true},   {L"en-US", L"-0.25", true},   {L"en-US", L".5", true},
        {L"en-US", L"1e3", true},  {L"en-US", L"<0.5", false}, {L"en-US", L"n.d. 2", false}, {L"en-US", L"2x", false},
        {L"en-US", L"1e", false},  {L"en-US", L"1,5", false},  {L"de-DE", L"1,5", true},     {L"de-DE", L"1.5", false},
    };
    Open();
    TwoRuns();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::string(c.typed, c.typed + wcslen(c.typed)) << " in "
                                          << std::string(c.locale, c.locale + 5));
        ASSERT_TRUE(Win32Test::SetUserLocale(c.locale));
        LocaleInfo::Rebuild(); // as after the user changed the regional settings
        Win32Test::ClearPromptLog();
        if (!c.accepted)
            Win32Test::QueueMessageBoxAnswer(IDOK, L"A response must be a number.");
        Commit(5, 2, c.typed);
        EXPECT_EQ(HasResponse(5, 2), c.accepted);
        EXPECT_EQ(Text(5, 2), c.accepted ? Qor::String(c.typed).Trimmed().wstr() : L"");
        EXPECT_EQ(MessageBoxes().size(), c.accepted ? 0u : 1u);
        Commit(5, 2, L"");
        ASSERT_FALSE(HasResponse(5, 2));
    }
    Win32Test::ResetLocale();
    LocaleInfo::Rebuild();
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

// A dose is one number in the user's locale: other text is refused and the cell keeps its dose, while a number
// that is not positive is kept with the notice that it will not be graphed.
TEST_F(TableViewEditing, DoseTextsThatAreNotWhollyANumberAreRefused) {
    enum Box { None, NotANumber, NotPositive };
    struct Case {
        const wchar_t* locale;
        const wchar_t* typed;
        const wchar_t* stored; // the cell's text afterwards: its old "2" when refused
        Box box;
    };
    const Case cases[] = {
        {L"en-US", L"1,5", L"2", NotANumber},   {L"en-US", L"1.5", L"1.5", None},
        {L"en-US", L" 4 ", L"4", None},         {L"en-US", L"2.50", L"2.5", None},
        {L"en-US", L"abc", L"2", NotANumber},   {L"en-US", L"2x", L"2", NotANumber},
        {L"en-US", L"inf", L"2", NotANumber},   {L"en-US", L"1e", L"2", NotANumber},
        {L"en-US", L"1e999", L"2", NotANumber}, {L"en-US", L"-1e999", L"2", NotANumber},
        {L"en-US", L"-2", L"-2", NotPositive},  {L"en-US", L"0", L"0", NotPositive},
        {L"de-DE", L"1.5", L"2", NotANumber},   {L"de-DE", L"1,5", L"1,5", None},
    };
    Open();
    TwoRuns();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::string(c.typed, c.typed + wcslen(c.typed)) << " in "
                                          << std::string(c.locale, c.locale + 5));
        ASSERT_TRUE(Win32Test::SetUserLocale(c.locale));
        LocaleInfo::Rebuild();
        Win32Test::ClearPromptLog();
        if (c.box == NotANumber)
            Win32Test::QueueMessageBoxAnswer(IDOK, L"A dose must be a number.");
        if (c.box == NotPositive)
            Win32Test::QueueMessageBoxAnswer(IDOK, L"not a positive number");
        Commit(5, 1, c.typed);
        EXPECT_EQ(Text(5, 1), c.stored);
        const auto boxes = MessageBoxes();
        ASSERT_EQ(boxes.size(), c.box == None ? 0u : 1u);
        if (c.box != None) {
            EXPECT_EQ(boxes[0].flags & MB_ICONMASK, UINT(c.box == NotANumber ? MB_ICONERROR : MB_ICONINFORMATION));
        }
        Commit(5, 1, L"2");
        ASSERT_EQ(Text(5, 1), L"2");
    }
    Win32Test::ResetLocale();
    LocaleInfo::Rebuild();
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

// A refused dose leaves the row's dose comments as they were, and asks nothing about them.
TEST_F(TableViewEditing, ARefusedDoseOfAMarkedRowAsksNothingAndKeepsItsComments) {
    Open();
    TwoRuns();
    MarkDoseAt(4, 2, 1.0);
    Win32Test::ClearPromptLog();
    Win32Test::QueueMessageBoxAnswer(IDOK, L"A dose must be a number.");
    Commit(4, 1, L"1,5");
    EXPECT_EQ(Text(4, 1), L"1");
    EXPECT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(BoxesWith(L"for the entire row"), 0u);
    EXPECT_EQ(CommentTexts(), std::vector<std::wstring>{L"QZ: <1> <A>"});
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

TEST_F(TableViewEditing, ClearingAMarkedResponseLeavesTheMarkAndAClearedMarkAsksBeforeItsCommentGoes) {
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        Open();
        TwoRuns();
        AddResponseAt(4, 2, 1.0, 2.0);
        ClickCell(4, 2);
        ClearSelected(Clear::DeleteKey);
        EXPECT_EQ(Text(4, 2), L"(marked)");
        EXPECT_FALSE(HasResponse(4, 2));
        EXPECT_EQ(CommentTexts().size(), 1u);
        EXPECT_TRUE(MessageBoxes().empty());

        Win32Test::QueueMessageBoxAnswer(answer, L"also delete the dose comment");
        ClearSelected(Clear::DeleteKey);
        EXPECT_EQ(BoxesWith(L"This will also delete the dose comment"), 1u);
        EXPECT_EQ(Text(4, 2), answer == IDYES ? L"" : L"(marked)");
        EXPECT_EQ(CommentTexts().size(), answer == IDYES ? 0u : 1u);
        EXPECT_EQ(Doc()->IsDoseMarked(4, 2), answer != IDYES);
        EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
        Restart();
    }
}

TEST_F(TableViewEditing, EditingAMarkedDoseOrLabelAsksAndRewritesItsComments) {
    struct Case {
        const char* name;
        LONG row;
        ULONG column;
        const wchar_t* typed;
        const wchar_t* question;
        const wchar_t* rewritten;
    };
    const Case cases[] = {
        {"dose", 4, 1, L"1.50", L"for the entire row", L"QZ: <1.5> <A>"},
        {"label", 1, 2, L"Ach", L"for the entire column", L"QZ: <1> <Ach>"},
    };
    for (const Case& c : cases)
        for (int answer : {IDNO, IDYES}) {
            SCOPED_TRACE(::testing::Message() << c.name << (answer == IDYES ? " Yes" : " No"));
            Open();
            TwoRuns();
            MarkDoseAt(4, 2, 1.0);
            const std::wstring before = Text(c.row, c.column);
            Win32Test::QueueMessageBoxAnswer(answer, c.question);
            ClickCell(c.row, c.column);
            Type(c.typed);
            EXPECT_EQ(BoxesWith(c.question), 1u);
            if (answer == IDYES) {
                EXPECT_EQ(CommentTexts(), std::vector<std::wstring>{c.rewritten});
            } else {
                EXPECT_EQ(Text(c.row, c.column), before);
                EXPECT_EQ(CommentTexts(), std::vector<std::wstring>{L"QZ: <1> <A>"});
            }
            EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
            Restart();
        }
}

// A cleared dose is no dose: it stays empty, takes its row's dose comments with it and is not "not positive".
TEST_F(TableViewEditing, ClearingADoseKeepsItEmptyAndRemovesTheRowsComments) {
    for (Clear how : {Clear::DeleteKey, Clear::Backspace, Clear::Button}) {
        SCOPED_TRACE(Name(how));
        Open();
        TwoRuns();
        MarkDoseAt(5, 2, 1.0);
        MarkDoseAt(5, 3, 2.0);
        MarkDoseAt(4, 2, 3.0);
        ASSERT_EQ(CommentTexts().size(), 3u);
        Win32Test::ClearPromptLog();
        Win32Test::QueueMessageBoxAnswer(IDYES, L"for the entire row");
        ClickCell(5, 1);
        ClearSelected(how);
        // An empty dose cell shows its placeholder again, and holds no dose.
        EXPECT_TRUE(Attr(5, 1) & TCA_Placeholder);
        EXPECT_EQ(View()->DoseTextOf(5), Qor::String());
        EXPECT_EQ(CommentTexts(), std::vector<std::wstring>{L"QZ: <1> <A>"});
        EXPECT_EQ(BoxesWith(L"not a positive number"), 0u);
        EXPECT_EQ(MessageBoxes().size(), 1u);
        EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
        Restart();
    }
}

TEST_F(TableViewEditing, DeletingAMarkedRowFromItsListAsksOnceAndRemovesItsComments) {
    Open();
    TwoRuns();
    MarkDoseAt(5, 2, 1.0);
    MarkDoseAt(5, 3, 2.0);
    MarkDoseAt(4, 2, 3.0);
    Win32Test::ClearPromptLog();
    Win32Test::QueueMessageBoxAnswer(IDYES, L"any associated dose comments");
    ClickRowLabel(5, true, 2);
    EXPECT_EQ(Rows(), 7);
    EXPECT_EQ(Text(5, 1), L"3");
    EXPECT_EQ(CommentTexts(), std::vector<std::wstring>{L"QZ: <1> <A>"});
    EXPECT_EQ(MessageBoxes().size(), 1u) << "no question for each cell, no not-positive box";
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

// ---- Deleting a range: one press, one question, one deletion ------------------------------------------------------

TEST_F(TableViewEditing, OneDeletePressOnARangeAsksOnceAndDeletesOnce) {
    for (Clear how : {Clear::DeleteKey, Clear::Backspace, Clear::DeleteOutsideTheGrid, Clear::Button})
        for (int answer : {IDNO, IDYES}) {
            SCOPED_TRACE(::testing::Message() << Name(how) << (answer == IDYES ? " Yes" : " No"));
            Open();
            TwoRuns();
            MarkDoseAt(4, 2, 1.0);
            MarkDoseAt(5, 2, 2.0);
            AddResponseAt(6, 2, 3.0, 4.0);
            SelectCells(4, 2, 6, 2);
            ASSERT_TRUE(View()->rangeSelected);
            Win32Test::ClearPromptLog();
            rec->ClearObserved();
            Win32Test::QueueMessageBoxAnswer(answer, L"delete everything within the selection and\nany associated");
            ClearSelected(how);

            EXPECT_EQ(MessageBoxes().size(), 1u);
            // Yes: the marks without responses go with their comments; the response goes and leaves its mark.
            const bool yes = answer == IDYES;
            EXPECT_EQ(CommentTexts().size(), yes ? 1u : 3u);
            EXPECT_EQ(Text(4, 2), yes ? L"" : L"(marked)");
            EXPECT_EQ(Text(5, 2), yes ? L"" : L"(marked)");
            EXPECT_EQ(Text(6, 2) == L"(marked)", yes);
            EXPECT_EQ(HasResponse(6, 2), !yes);
            EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
            Restart();
        }
}

TEST_F(TableViewEditing, RangeDeletionAsksOnlyWhereCommentsOrHeadersAreAtStake) {
    struct Case {
        const char* name;
        LONG row, lastRow;
        ULONG column, lastColumn;
        const wchar_t* question; // null: none
    };
    const Case cases[] = {
        {"plain responses", 4, 5, 3, 3, nullptr},
        {"labels", 1, 1, 2, 3, L"This will delete everything within the selection.\n"},
        {"doses", 4, 5, 1, 1, L"This will delete everything within the selection.\n"},
        {"from the open column", 4, 5, 4, 4, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        TwoRuns();
        Commit(4, 3, L"1.5");
        Commit(5, 3, L"2.5");
        SelectCells(c.row, c.column, c.lastRow, c.lastColumn);
        Win32Test::ClearPromptLog();
        if (c.question)
            Win32Test::QueueMessageBoxAnswer(IDYES, c.question);
        ClearSelected(Clear::DeleteKey);
        EXPECT_EQ(MessageBoxes().size(), c.question ? 1u : 0u);
        if (c.column <= 3 && c.lastColumn >= 3 && c.row <= 4 && c.lastRow >= 4) {
            EXPECT_EQ(Text(4, 3), L"");
        }
        EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
        Restart();
    }
}

TEST_F(TableViewEditing, ARangeInARowMarkedInAnotherRunAsksAndNoKeepsItsCells) {
    Open();
    TwoRuns();
    MarkDoseAt(4, 2, 1.0);
    Commit(4, 3, L"1.5");
    Commit(5, 3, L"2.5");
    SelectCells(4, 3, 5, 3);
    Win32Test::ClearPromptLog();
    Win32Test::QueueMessageBoxAnswer(IDNO, L"This will delete everything within the selection.\n");
    ClearSelected(Clear::DeleteKey);
    EXPECT_EQ(MessageBoxes().size(), 1u) << "row 4 holds run A's mark";
    EXPECT_EQ(Text(4, 3), L"1.5");
    EXPECT_EQ(Text(5, 3), L"2.5");
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

TEST_F(TableViewEditing, DeletingWholeRowsOrColumnsRemovesThem) {
    Open();
    TwoRuns();
    Commit(4, 2, L"1.5");
    Commit(5, 3, L"2.5");
    // Every column over rows 4 and 5: the rows go.
    Win32Test::QueueMessageBoxAnswer(IDYES, L"everything within the selection");
    SelectCells(4, 1, 5, 4);
    ClearSelected(Clear::DeleteKey);
    EXPECT_EQ(Rows(), 6);
    EXPECT_EQ(Text(4, 1), L"3");

    // A whole run column (its title clicked): the column goes, the next run moves into its place.
    Win32Test::QueueMessageBoxAnswer(IDYES, L"everything within the selection");
    ClickTitle(2);
    ClearSelected(Clear::DeleteKey);
    EXPECT_EQ(Columns(), 4u);
    EXPECT_EQ(Text(1, 2), L"B");
    EXPECT_EQ(Text(3, 2), L"1");

    // The whole dose column: its dose rows go.
    Win32Test::QueueMessageBoxAnswer(IDYES, L"everything within the selection");
    ClickTitle(1);
    ClearSelected(Clear::DeleteKey);
    EXPECT_EQ(Rows(), 5);
    EXPECT_TRUE(Attr(4, 1) & TCA_Placeholder);
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

// Deleting rows or columns leaves a channel cell at "-1" (no channel), as clearing it does: an empty channel
// text would read as a channel number of its own.
TEST_F(TableViewEditing, DeletedRowsAndColumnsLeaveChannelCellsWithoutAChannel) {
    Open();
    TwoRuns();
    // Select All, then Delete: every row but the headers and the open row goes, the headers are cleared.
    HostMessage(0x8001000E);
    Win32Test::QueueMessageBoxAnswer(IDYES, L"everything within the selection");
    ClearSelected(Clear::DeleteKey);
    EXPECT_EQ(Rows(), 5);
    for (ULONG c = 2; c + 1 < Columns(); ++c) {
        EXPECT_EQ(Text(3, c), L"-1") << "column " << c;
        EXPECT_EQ(View()->ColumnChannel(c), -1) << "column " << c;
    }
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
    Restart();

    // Delete Column on the open column clears its cells only.
    Open();
    TwoRuns();
    ClickTitle(4, true, 2);
    EXPECT_EQ(Columns(), 5u);
    EXPECT_EQ(Text(3, 4), L"-1");
    EXPECT_EQ(Text(3, 3), L"1");
}

TEST_F(TableViewEditing, TitleListsInsertAndDeleteWhereTheyMay) {
    Open();
    TwoRuns();
    MarkDoseAt(4, 2, 1.0);
    // An empty row asks nothing, though another row holds a mark.
    ClickRowLabel(6, true, 2);
    EXPECT_EQ(Rows(), 7);
    EXPECT_TRUE(MessageBoxes().empty());
    ClickRowLabel(5, true, 1);
    EXPECT_EQ(Rows(), 8);
    EXPECT_TRUE(Attr(5, 1) & TCA_Placeholder);
    EXPECT_EQ(Text(6, 1), L"2");
    // A marked column asks; No keeps it.
    Win32Test::QueueMessageBoxAnswer(IDNO, L"any associated dose comments");
    ClickTitle(2, true, 2);
    EXPECT_EQ(Columns(), 5u);
    EXPECT_EQ(CommentTexts().size(), 1u);
    ClickTitle(3, true, 1);
    EXPECT_EQ(Columns(), 6u);
    EXPECT_EQ(Text(3, 3), L"-1");
    EXPECT_EQ(Text(1, 4), L"B");
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

// ---- Pictures ----------------------------------------------------------------------------------------------------

TEST_F(TableViewEditing, PictureOfAConfirmationAsTheUserSeesIt) {
    Open();
    TwoRuns();
    MarkDoseAt(4, 2, 1.0);
    MarkDoseAt(5, 2, 2.0);
    SelectCells(4, 2, 5, 3);
    bool saved = false;
    Win32Test::SetMessageBoxObserver([&](const Win32Test::PromptRecord& box) {
        saved = Win32Test::SaveWindowPng(ViewWindow(), (OutputDir() / "table_view_confirm_delete.png").string());
        EXPECT_NE(box.text.find(L"dose comments"), std::wstring::npos);
    });
    Win32Test::QueueMessageBoxAnswer(IDNO);
    ClearSelected(Clear::DeleteKey);
    EXPECT_TRUE(saved);
}

} // namespace
} // namespace ViewsTest
