// The Table View as a scientist fills it: building the table, Mark Dose and Add Response by button and by hotkey
// with the selection in the recording, where the entry moves on, and when the buttons can be pressed.
#include "views_fixture.h"

#include <win32_test_kernel.h>

#include "core/document.h"
#include "core/table_view_data.h"

namespace ViewsTest {
namespace {

using Tirova::TirovaTableView;

constexpr int kMark = TirovaTableView::IDC_MARK_DOSE;
constexpr int kAdd = TirovaTableView::IDC_ADD_RESPONSE;
constexpr int kDelete = TirovaTableView::IDC_DELETE;
constexpr int kRecalculate = TirovaTableView::IDC_RECALCULATE;

class TableViewJourney : public TableViewTest {
public:
    // Two runs on the two channels and three doses: rows 4 to 6 hold the doses, row 7 and column 4 are open.
    void TwoRuns() { BuildTable({{L"A", 0}, {L"B", 1}}, {L"1", L"2", L"3"}); }
    void Advance(bool down) {
        Doc()->Settings()->advanceAfterAdd = down;
        View()->AdvanceCurrentCell();
    }
    std::pair<LONG, ULONG> Current() const { return {View()->row, View()->column}; }
};

// ---- 1. Building the table ----------------------------------------------------------------------------------

TEST_F(TableViewJourney, TypedLabelsChannelsAndDosesBuildTheTable) {
    Open();
    struct Dose {
        const wchar_t* typed;
        const wchar_t* stored;
        bool notPositive; // the information box that the dose will not be graphed
    };
    const Dose doses[] = {
        {L"0.50", L"0.5", false},    {L"2.50", L"2.5", false},
        {L"1e-7", L"1e-007", false}, {L"1234567", L"1.23457e+006", false},
        {L" 3 ", L"3", false},       {L"-2", L"-2", true},
    };
    std::vector<std::wstring> typed;
    for (const Dose& d : doses) {
        typed.push_back(d.typed);
        if (d.notPositive)
            Win32Test::QueueMessageBoxAnswer(IDOK, L"not a positive number");
    }
    BuildTable({{L"A", 0}, {L"B", 1}}, typed);

    EXPECT_EQ(Text(1, 2), L"A");
    EXPECT_EQ(Text(1, 3), L"B");
    EXPECT_EQ(Text(3, 2), L"0");
    EXPECT_EQ(Text(3, 3), L"1");
    // The open run column and the open dose row keep their placeholders.
    EXPECT_TRUE(Attr(1, 4) & TCA_Placeholder);
    EXPECT_TRUE(Attr(LONG(4 + std::size(doses)), 1) & TCA_Placeholder);
    EXPECT_EQ(Rows(), LONG(5 + std::size(doses)));
    size_t boxes = 0;
    for (size_t k = 0; k < std::size(doses); ++k) {
        EXPECT_EQ(Text(LONG(4 + k), 1), doses[k].stored) << "typed " << std::string(typed[k].begin(), typed[k].end());
        boxes += doses[k].notPositive;
    }
    const auto shown = MessageBoxes();
    ASSERT_EQ(shown.size(), boxes);
    for (const auto& box : shown) {
        EXPECT_NE(box.text.find(L"not a positive number"), std::wstring::npos);
        EXPECT_EQ(box.flags & MB_ICONMASK, UINT(MB_ICONINFORMATION));
    }
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

TEST_F(TableViewJourney, ChangingTheChannelOfAMarkedRunAsksOnceThenClearsItsResponses) {
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        Open();
        TwoRuns();
        Select(1.0, 2.0);
        ClickCell(4, 2);
        ClickButton(kAdd);
        Point(3.0);
        ClickCell(5, 2);
        ClickButton(kMark);
        ASSERT_EQ(CommentTexts().size(), 2u);
        ASSERT_FALSE(Text(4, 2).empty());
        Win32Test::ClearPromptLog();
        Win32Test::QueueMessageBoxAnswer(answer, L"delete all responses and marked");
        ChooseChannel(2, 1);

        ASSERT_EQ(MessageBoxes().size(), 1u) << "one question for the whole column";
        if (answer == IDYES) {
            EXPECT_EQ(Text(3, 2), L"1");
            EXPECT_EQ(Text(4, 2), L"");
            EXPECT_EQ(Text(5, 2), L"");
            EXPECT_TRUE(CommentTexts().empty());
        } else {
            EXPECT_EQ(Text(3, 2), L"0");
            EXPECT_EQ(Text(5, 2), L"(marked)");
            EXPECT_EQ(CommentTexts().size(), 2u);
        }
        Restart();
    }
}

// ---- 2. and 3. Mark Dose and Add Response ------------------------------------------------------------------

TEST_F(TableViewJourney, MarkDoseByButtonOrHotkeyWritesTheCommentAndMovesDown) {
    for (bool hotkey : {false, true}) {
        SCOPED_TRACE(hotkey ? "F2" : "button");
        Open();
        TwoRuns();
        Point(2.5);
        ClickCell(5, 3);
        ASSERT_TRUE(Enabled(kMark));
        if (hotkey)
            PressKey(VK_F2);
        else
            ClickButton(kMark);

        const auto comments = rec->Comments();
        ASSERT_EQ(comments.size(), 1u);
        EXPECT_EQ(comments[0].text, L"QZ: <2> <B>");
        EXPECT_EQ(comments[0].sample, 250);
        EXPECT_EQ(comments[0].channel, 1);
        EXPECT_EQ(Text(5, 3), L"(marked)");
        EXPECT_TRUE(Doc()->IsDoseMarked(5, 3));
        EXPECT_EQ(Current(), std::make_pair(LONG(6), ULONG(3)));
        EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
        Restart();
    }
}

TEST_F(TableViewJourney, AddResponseByButtonOrHotkeyMarksFirstAndFillsTheWindowMean) {
    for (bool hotkey : {false, true}) {
        SCOPED_TRACE(hotkey ? "F3" : "button");
        Open();
        TwoRuns();
        Select(10.0, 12.0);
        ClickCell(4, 3);
        ASSERT_TRUE(Enabled(kAdd));
        if (hotkey)
            PressKey(VK_F3);
        else
            ClickButton(kAdd);

        ASSERT_EQ(CommentTexts(), std::vector<std::wstring>{L"QZ: <1> <B>"});
        EXPECT_EQ(rec->Comments()[0].sample, 1000);
        // The response replaces the mark: the cell never shows "(marked)".
        ExpectShown(Text(4, 3), WindowMean(1, 1000, 1200), "the response");
        EXPECT_TRUE(Doc()->tableData->GetCell(4, 3)->hasResponse);
        EXPECT_EQ(Current(), std::make_pair(LONG(5), ULONG(3)));
        EXPECT_TRUE(Enabled(kRecalculate));
        Restart();
    }
}

TEST_F(TableViewJourney, MarkDoseWithTextInTheCellMarksButKeepsTheText) {
    Open();
    TwoRuns();
    Point(1.0);
    ClickCell(4, 2);
    Commit(4, 2, L"7.5");
    ClickButton(kMark);
    EXPECT_EQ(Text(4, 2), L"7.5");
    EXPECT_EQ(CommentTexts(), std::vector<std::wstring>{L"QZ: <1> <A>"});
}

TEST_F(TableViewJourney, APlaceholderLabelIsCleanedAndWrittenBeforeTheComment) {
    Open();
    BuildTable({{L"A", 0}}, {L"1"});
    // The open column keeps its placeholder label "<Run 2 Label>" until it gets a channel; then it is its label.
    ASSERT_TRUE(Attr(1, 3) & TCA_Placeholder);
    ChooseChannel(3, 1);
    Point(1.0);
    ClickCell(4, 3);
    ClickButton(kMark);
    EXPECT_EQ(Text(1, 3), L"Run 2");
    EXPECT_FALSE(Attr(1, 3) & TCA_Placeholder);
    EXPECT_EQ(CommentTexts(), std::vector<std::wstring>{L"QZ: <1> <Run 2>"});
}

// A keyboard move makes the cell current at once; a mouse click does when the button is released.
TEST_F(TableViewJourney, TheArrowKeysMoveTheCurrentCell) {
    Open();
    TwoRuns();
    ClickCell(4, 2);
    ASSERT_EQ(Current(), std::make_pair(LONG(4), ULONG(2)));
    SetFocus(Cells());
    PressKey(VK_DOWN);
    EXPECT_EQ(Current(), std::make_pair(LONG(5), ULONG(2)));
    PressKey(VK_RIGHT);
    EXPECT_EQ(Current(), std::make_pair(LONG(5), ULONG(3)));
    EXPECT_EQ(View()->doseText, Qor::String(L"2"));
    EXPECT_EQ(View()->runLabel, Qor::String(L"B"));
    EXPECT_EQ(View()->channel, 1);
}

// ---- A dose comment of the recording finds its cell ----------------------------------------------------------

TEST_F(TableViewJourney, ADoseCommentSelectsOnlyTheCellMarkedAtItsPlaceOnItsChannel) {
    Open();
    TwoRuns();
    Doc()->tableData->GetCell(5, 2)->doseMark = RecordPosition(300, 0);
    Doc()->tableData->GetCell(5, 3)->doseMark = RecordPosition(300, 0);
    struct Case {
        const wchar_t* text;
        RecordPosition at;
        LONG channel;
        std::pair<LONG, ULONG> current;
        const char* what;
    } cases[] = {
        {L"QZ: <2> <A>", {300, 0}, 0, {5, 2}, "its text, place and channel"},
        {L"qz: <2> <a>", {300, 0}, 0, {5, 2}, "letter case does not matter"},
        {L"QZ: <2> <B>", {300, 0}, 1, {5, 3}, "the other run's cell on its own channel"},
        {L"QZ: <2> <A>", {300, 0}, 1, {4, 3}, "another channel"},
        {L"QZ: <2> <A>", {301, 0}, 0, {4, 3}, "another sample"},
        {L"QZ: <2> <A>", {300, 1}, 0, {4, 3}, "another record"},
        {L"QZ: <3> <A>", {300, 0}, 0, {4, 3}, "another dose"},
    };
    for (const Case& c : cases) {
        ClickCell(4, 3);
        ASSERT_EQ(Current(), (std::pair<LONG, ULONG>{4, 3}));
        View()->ApplyDoseComment(DoseCommentRef{Qor::String(c.text), c.at, c.channel}, false, false, false);
        EXPECT_EQ(Current(), c.current) << c.what;
    }
    // Looking for the first cell without a response: a match that has one ends the lookup where it stands.
    Doc()->tableData->GetCell(5, 2)->hasResponse = 1;
    ClickCell(4, 3);
    View()->ApplyDoseComment(DoseCommentRef{Qor::String(L"QZ: <2> <A>"), {300, 0}, 0}, true, false, false);
    EXPECT_EQ(Current(), (std::pair<LONG, ULONG>{4, 3}));
}

// ---- Where the entry moves on ---------------------------------------------------------------------------------

TEST_F(TableViewJourney, AdvanceDownAndAcrossFollowTheRunsOfDistinctChannels) {
    Open();
    // Channels 1, 2, 1, 2 in columns 2 to 5: two runs of two columns; three doses in rows 4 to 6, row 7 open.
    BuildTable({{L"A", 0}, {L"A", 1}, {L"B", 0}, {L"B", 1}}, {L"1", L"2", L"3"});
    ASSERT_EQ(Rows(), 8);
    ASSERT_EQ(Columns(), 7u);
    struct Case {
        bool down;
        LONG row;
        ULONG column;
        LONG nextRow;
        ULONG nextColumn;
    };
    const Case cases[] = {
        {true, 4, 2, 5, 2},  // down the column
        {true, 6, 2, 4, 3},  // from the last dose row on to the next column's first dose
        {true, 6, 6, 7, 6},  // the last column: on into the open row
        {true, 7, 6, 7, 6},  // and no further: the entry stops at the open row
        {false, 4, 2, 4, 3}, // across the run
        {false, 4, 3, 5, 2}, // from the run's last channel back to its first, one dose down
        {false, 5, 5, 6, 4}, // the second run
        {false, 7, 3, 7, 3}, // the open row: nowhere further down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.down ? "down" : "across") << " from (" << c.row << "," << c.column << ")");
        ClickCell(c.row, c.column);
        Advance(c.down);
        EXPECT_EQ(Current(), std::make_pair(c.nextRow, c.nextColumn));
        EXPECT_LT(View()->row, Rows()) << "the current cell lies past the table";
    }
}

TEST_F(TableViewJourney, ChannelGroupsEndAtTheFirstColumnWithoutAChannel) {
    Open();
    // Channels 1, 2, 1; a column inserted before the third has no channel.
    BuildTable({{L"A", 0}, {L"A", 1}, {L"B", 0}}, {L"1"});
    ClickTitle(4, true, 1);
    ASSERT_EQ(Columns(), 7u);
    ASSERT_EQ(Text(3, 4), L"-1");
    ASSERT_EQ(Text(3, 5), L"0");
    struct Case {
        ULONG column;
        LONG first, last;
    };
    for (const Case& c : {Case{2, 2, 3}, Case{3, 2, 3}, Case{4, 4, 6}, Case{5, 4, 6}}) {
        LONG first = 0, last = 0;
        View()->FindChannelGroup(c.column, &first, &last);
        EXPECT_EQ(std::make_pair(first, last), std::make_pair(c.first, c.last)) << "column " << c.column;
    }
}

// The open dose row holds no dose: Add Response there must not write a comment for "<Enter Dose>".
TEST_F(TableViewJourney, AddResponseOnTheOpenDoseRowIsRefusedAndWritesNoComment) {
    Open();
    TwoRuns();
    Select(1.0, 2.0);
    ClickCell(6, 3);
    Advance(false); // across from the last channel of the last dose: into the open row
    ASSERT_EQ(Current(), std::make_pair(LONG(7), ULONG(2)));
    EXPECT_FALSE(Enabled(kAdd));
    EXPECT_FALSE(Enabled(kMark));
    PressKey(VK_F3);
    EXPECT_TRUE(CommentTexts().empty());
    // Even when the document's message arrives (a hotkey of an older state), the view answers with its error box.
    Win32Test::QueueMessageBoxAnswer(IDOK, L"You must select a valid cell");
    View()->AddResponse();
    EXPECT_TRUE(CommentTexts().empty());
    EXPECT_EQ(Text(7, 2), L"");
    EXPECT_EQ(MessageBoxes().size(), 1u);
}

// ---- When the buttons can be pressed ---------------------------------------------------------------------------

TEST_F(TableViewJourney, ButtonsFollowTheCellTheRecordingAndTheDocument) {
    struct Case {
        const char* name;
        std::function<void(TableViewJourney&)> arrange;
        bool mark, add, remove;
    };
    const Case cases[] = {
        {"a range in the recording", [](TableViewJourney& t) { t.Select(1, 2), t.ClickCell(4, 2); }, true, true, false},
        {"an active point only", [](TableViewJourney& t) { t.Point(1), t.ClickCell(4, 2); }, true, false, false},
        {"nothing in the recording", [](TableViewJourney& t) { t.ClickCell(4, 2); }, false, false, false},
        {"the dose column", [](TableViewJourney& t) { t.Select(1, 2), t.ClickCell(4, 1); }, false, false, true},
        {"a column without a channel", [](TableViewJourney& t) { t.Select(1, 2), t.ClickCell(4, 4); }, false, false,
         false},
        {"the open dose row", [](TableViewJourney& t) { t.Select(1, 2), t.ClickCell(7, 2); }, false, false, false},
        {"a range over two records",
         [](TableViewJourney& t) {
             t.rec->SelectRange({100, 0}, {100, 1});
             Win32Test::PumpUntilIdle();
             t.ClickCell(4, 2);
         },
         true, false, false},
        {"a marked cell",
         [](TableViewJourney& t) {
             t.Point(1), t.ClickCell(4, 2), t.ClickButton(kMark), t.Select(3, 4), t.ClickCell(4, 2);
         },
         false, true, true},
        {"marking blocked",
         [](TableViewJourney& t) {
             t.rec->BlockMarking(true);
             Win32Test::PumpUntilIdle();
             t.Select(1, 2), t.ClickCell(4, 2);
         },
         false, false, false},
        {"sampling without a selection",
         [](TableViewJourney& t) {
             t.rec->StartSampling();
             Win32Test::PumpUntilIdle();
             t.ClickCell(4, 2);
         },
         true, false, false},
    };
    // A new Table View has no current cell: nothing to press.
    Open();
    Select(1, 2);
    for (int id : {kMark, kAdd, kDelete, kRecalculate})
        EXPECT_FALSE(Enabled(id)) << id;
    Restart();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(TestRecording(2));
        TwoRuns();
        rec->ClearSelection();
        Win32Test::PumpUntilIdle();
        c.arrange(*this);
        EXPECT_EQ(Enabled(kMark), c.mark);
        EXPECT_EQ(Enabled(kAdd), c.add);
        EXPECT_EQ(Enabled(kDelete), c.remove);
        if (rec->Sampling())
            rec->StopSampling();
        Restart();
    }
}

// ---- The cell error box --------------------------------------------------------------------------------------

TEST_F(TableViewJourney, TheCellErrorBoxShowsOnceAtATimeAndAgainAfterAFailedBox) {
    Open();
    TwoRuns();
    // A second request while the box is up shows no second box.
    int nested = 0;
    Win32Test::SetMessageBoxObserver([&](const Win32Test::PromptRecord&) {
        if (nested++ == 0)
            View()->MarkDose(false);
    });
    Win32Test::QueueMessageBoxAnswer(IDOK);
    View()->MarkDose(false);
    EXPECT_EQ(MessageBoxes().size(), 1u);
    Win32Test::SetMessageBoxObserver(nullptr);

    // A box that could not be shown (it answers 0) leaves later boxes possible.
    Win32Test::QueueMessageBoxAnswer(0);
    View()->AddResponse();
    Win32Test::QueueMessageBoxAnswer(IDOK);
    View()->AddResponse();
    EXPECT_EQ(MessageBoxes().size(), 3u);
    EXPECT_FALSE(View()->errorBoxOpen);
}

TEST_F(TableViewJourney, RecalculateAsksAndOnlyYesRecomputes) {
    Open();
    TwoRuns();
    Select(1.0, 2.0);
    ClickCell(4, 2);
    ClickButton(kAdd);
    const std::wstring response = Text(4, 2);
    ASSERT_FALSE(response.empty());
    // The table's response text is overwritten; Recalculate brings the computed value back.
    Doc()->tableData->GetCell(4, 2)->text = Qor::String(L"99");
    for (int answer : {IDNO, IDYES}) {
        Win32Test::QueueMessageBoxAnswer(answer, L"recalculate the entire Table View");
        ClickButton(kRecalculate);
        EXPECT_EQ(Text(4, 2), answer == IDYES ? response : L"99");
        // It asks a question: Yes and No with the question icon.
        EXPECT_EQ(MessageBoxes().back().flags & (MB_TYPEMASK | MB_ICONMASK), UINT(MB_YESNO | MB_ICONQUESTION));
    }
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

} // namespace
} // namespace ViewsTest
