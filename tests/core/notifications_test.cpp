// The host's notifications: the dose comment the selection offers the Table View, the comments the user removes,
// re-texts or moves, and the question before an edit of the recorded data where dose marks lie.
#include "core_fixture.h"

using namespace Tirova;

namespace {

// Plays host events against an open document and checks what reaches the Table View, the cells and
// the message boxes. Each test opens a recording with its own comments, drives it through rec or
// calls doc's handlers directly, then reads table->offers, the cells' marks and the prompt log.
// Message box answers are queued before the call that raises the box, and the log is cleared where
// earlier prompts would spoil a check. Selections and marks are written sample first, then record,
// while the comments given to OpenWith start with the record.
class Notifications : public CoreTest::DocumentTest {
protected:
    // Three records of 1000 samples, so record indexes run from 0 to 2. The sample values just
    // repeat 0 to 6; these tests depend on where comments and marks lie, not on the signal.
    void OpenWith(std::vector<VelmoraTest::CommentDesc> comments, int channels = 4) {
        auto desc = CoreTest::MakeRecording(channels, {{0.001, 1000}, {0.001, 1000}, {0.001, 1000}},
                                            [](int, int, size_t i) { return float(i % 7); });
        desc.comments = std::move(comments);
        Open(desc);
        AttachViews();
    }
    // The comment the Table View was offered last.
    std::wstring Offered() {
        // The placeholder makes a missing offer fail as a readable text comparison, and keeps
        // back() from being called on an empty list.
        if (table->offers.empty())
            return L"(none)";
        const auto& o = table->offers.back();
        // Reads as text@record:sample/channel, so a comment in record 2 at sample 40 on channel 0
        // ends in @2:40/0.
        return o.comment.text.wstr() + L"@" + std::to_wstring(o.comment.position.record) + L":" +
               std::to_wstring(o.comment.position.sample) + L"/" + std::to_wstring(o.comment.channel);
    }
    // A marked cell of run A on channel 0 with a response, for the dose comment at `at`.
    void MarkedCell(int row, const wchar_t* dose, LONG at) {
        // The dose goes into column 1 of the cell's row, the run's label into row 1 and its
        // channel into row 3 of column 2. MarkDose then works on the selection, 50 samples from
        // `at` in record 0. The tests later find the resulting comment by its text, for example
        // QZ: <0.5> <A>.
        doc->SetCellText(row, 1, dose);
        doc->SetCellText(1, 2, L"A");
        doc->SetCellText(3, 2, L"0");
        Select({at, 0}, {at + 50, 0});
        // A failed ASSERT leaves only this helper; the calling test carries on with an unmarked
        // cell.
        ASSERT_TRUE(doc->MarkDose(dose, L"A", 0, row, 2, false, false));
        doc->AddResponse(row, 2, 0, dose);
    }
    // Compares exactly, letter case included, and returns the first of several equal texts. A
    // missing text is recorded as a failure and yields 0, because a gtest ASSERT cannot leave a
    // function that returns a value; the caller then acts on comment 0.
    size_t CommentIndex(const std::wstring& text) {
        const auto comments = rec->Comments();
        for (size_t i = 0; i < comments.size(); ++i)
            if (comments[i].text == text)
                return i;
        ADD_FAILURE() << "no comment";
        return 0;
    }
};

} // namespace

TEST_F(Notifications, TheEarliestDoseCommentOfTheSelectionIsOffered) {
    // The earliest dose comment, at sample 40, is listed second and padded with blanks, so neither
    // list order nor raw text gives the expected offer. The plain note at 60 counts for
    // freeComments but is no candidate.
    OpenWith({{2, 100, 1, L"QZ: <1> <A>"}, {2, 40, 0, L" QZ: <2> <B> "}, {2, 60, 3, L"wash"}});
    rec->SelectRange({0, 2}, {500, 2});
    EXPECT_EQ(Offered(), L"QZ: <2> <B>@2:40/0") << "trimmed, the earliest, whatever the channel order";
    EXPECT_TRUE(table->offers.back().earliest);
    EXPECT_TRUE(table->offered);
    EXPECT_TRUE(doc->selectionUsable);
    EXPECT_EQ(doc->freeComments.size(), 3u) << "the scan lists every comment of the selection";
}

TEST_F(Notifications, OfTwoAtOnePlaceTheLowerChannelWins) {
    // The higher channel is listed first, so taking the first comment found at sample 300 would
    // give <C> instead of <A>.
    OpenWith({{0, 300, 3, L"QZ: <1> <C>"}, {0, 300, 1, L"QZ: <1> <A>"}});
    rec->SelectRange({200, 0}, {400, 0});
    EXPECT_EQ(Offered(), L"QZ: <1> <A>@0:300/1");
}

TEST_F(Notifications, WithoutOneInsideTheLatestBeforeTheSelectionIsOffered) {
    // Both comments lie before the selection at 600, and the nearer one, at 500, must win. The
    // second selection ends at 5, ahead of the comment at 10, and a later comment is not a
    // substitute.
    OpenWith({{0, 10, 0, L"QZ: <1> <A>"}, {0, 500, 2, L"QZ: <2> <A>"}});
    rec->SelectRange({600, 0}, {900, 0});
    EXPECT_EQ(Offered(), L"QZ: <2> <A>@0:500/2");
    EXPECT_TRUE(table->offered);
    table->offers.clear();
    rec->SelectRange({0, 0}, {5, 0});
    EXPECT_TRUE(table->offers.empty()) << "nothing lies before the recording's first sample";
}

TEST_F(Notifications, WithSeveralUsableChannelsOnlyTheCurrentRunsChannelIsSearched) {
    // The comment on channel 0 is the earlier one, at 50 against 80, so an offer from channel 2
    // shows that the search was limited to the run's channel.
    OpenWith({{0, 50, 0, L"QZ: <1> <A>"}, {0, 80, 2, L"QZ: <2> <B>"}});
    table->row = 4;
    table->channel = 2;
    rec->SelectRange({0, 0}, {900, 0});
    EXPECT_EQ(Offered(), L"QZ: <2> <B>@0:80/2");
    table->channel = -2;
    rec->SelectRange({1, 0}, {900, 0});
    EXPECT_EQ(Offered(), L"QZ: <1> <A>@0:50/0") << "a negative channel searches them all";
    table->channel = 2;
    // The run still names channel 2, but with channel 0 as the only usable one that limit no
    // longer applies and the earliest comment, at 50, is offered again.
    rec->SetSelectedChannels({0});
    rec->SelectRange({2, 0}, {900, 0});
    EXPECT_EQ(Offered(), L"QZ: <1> <A>@0:50/0") << "with one usable channel every channel is searched";
}

TEST_F(Notifications, WhileTheDocumentShowsACellTheSelectionIsOnlyRead) {
    OpenWith({{0, 50, 0, L"QZ: <1> <A>"}});
    // This flag holds back the offer only: the selection is still stored and the comment lists are
    // still filled from it.
    doc->showingComment = true;
    rec->SelectRange({10, 0}, {900, 0});
    EXPECT_TRUE(table->offers.empty());
    EXPECT_EQ(doc->selection[0], RecordPosition(10, 0));
    EXPECT_EQ(doc->foundDoseComments.size(), 1u) << "the lists are those of the whole selection";
    EXPECT_TRUE(doc->freeComments.size() == 1u && doc->freeComments[0].channel == 0);
    doc->showingComment = false;
}

TEST_F(Notifications, ARemovedDoseCommentUnmarksItsCellOnce) {
    OpenWith({{0, 700, 1, L"an unrelated note"}});
    // Both cells belong to run A and differ only in their dose, so removing the comment for 0.5
    // must be matched by dose as well as label to leave the cell for 1 alone.
    MarkedCell(4, L"0.5", 100);
    MarkedCell(5, L"1", 300);
    ASSERT_TRUE(Cell(4, 2).hasResponse);
    Win32Test::ClearPromptLog();
    rec->DeleteComment(CommentIndex(L"an unrelated note"));
    EXPECT_TRUE(Win32Test::PromptLog().empty()) << "a comment of no cell changes nothing";
    EXPECT_TRUE(doc->commentsChanged);

    // Unmarking tells the user once. The queued text names the expected box, and the count of
    // unexpected prompts must stay 0.
    Win32Test::QueueMessageBoxAnswer(IDOK, L"dose comment has been changed");
    rec->DeleteComment(CommentIndex(L"QZ: <0.5> <A>"));
    EXPECT_EQ(Win32Test::PromptLog().size(), 1u);
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
    EXPECT_FALSE(Cell(4, 2).marked);
    EXPECT_FALSE(Cell(4, 2).hasResponse);
    EXPECT_EQ(Text(4, 2), L"");
    EXPECT_TRUE(Cell(5, 2).marked) << "the other cell keeps its mark";

    // The module's own deletion tells no one.
    rec->OpenComplete();
    // The log still holds the box of the deletion above, which would fail the check for silence
    // below.
    Win32Test::ClearPromptLog();
    doc->ShowCellInTrazelView(5, 2, 1, L"QZ: <1> <A>", Qor::String(), false);
    EXPECT_FALSE(Cell(5, 2).marked);
    EXPECT_TRUE(Win32Test::PromptLog().empty());
}

TEST_F(Notifications, ARetypedDoseCommentKeepsItsCellOnlyWhenItIsStillTheCellsComment) {
    OpenWith({});
    MarkedCell(4, L"0.5", 100);
    // The comment now reads in lower case, and CommentIndex compares exactly, so the next lookup
    // has to use the new text.
    rec->EditCommentText(CommentIndex(L"QZ: <0.5> <A>"), L"qz: <0.5> <a>");
    EXPECT_TRUE(Cell(4, 2).marked) << "the letter case does not count";
    EXPECT_TRUE(Win32Test::PromptLog().empty());

    Win32Test::QueueMessageBoxAnswer(IDOK, L"dose comment has been changed");
    // The dose goes from 0.5 to 5 while the label stays A; a different dose alone is enough to
    // drop the mark.
    rec->EditCommentText(CommentIndex(L"qz: <0.5> <a>"), L"QZ: <5> <A>");
    EXPECT_FALSE(Cell(4, 2).marked) << "another dose";

    MarkedCell(5, L"1", 300);
    Win32Test::QueueMessageBoxAnswer(IDOK, L"dose comment has been changed");
    rec->EditCommentText(CommentIndex(L"QZ: <1> <A>"), L"washout");
    EXPECT_FALSE(Cell(5, 2).marked) << "no dose comment at all";
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

TEST_F(Notifications, AMovedDoseCommentMovesItsMark) {
    OpenWith({});
    MarkedCell(4, L"0.5", 100);
    // The cell follows its comment from sample 100 to 140 and stays marked; only the position
    // changes.
    rec->MoveComment(CommentIndex(L"QZ: <0.5> <A>"), {140, 0});
    EXPECT_EQ(Cell(4, 2).doseMark, RecordPosition(140, 0));
    EXPECT_TRUE(Cell(4, 2).marked);

    // A comment of all channels matches only a run whose channel reads -1.
    rec->AddComment(0, 600, -1, L"QZ: <0.5> <A>");
    // Puts the mark by hand exactly where the new comment lies, so that the channel is the one
    // thing that differs: the run reads 0, the comment -1.
    Cell(4, 2).doseMark = RecordPosition(600, 0);
    // Two comments now carry the same text and CommentIndex would return the one at 140, so the
    // new one is taken from the end of the list.
    rec->MoveComment(rec->Comments().size() - 1, {650, 0});
    EXPECT_EQ(Cell(4, 2).doseMark, RecordPosition(600, 0));
}

TEST_F(Notifications, AMovedDoseCommentMovesTheMarkOfEveryCellThatOwnsIt) {
    OpenWith({{0, 100, 0, L"QZ: <0.5> <A>"}});
    doc->SetCellText(4, 1, L"0.5");
    // Three runs labelled A on channel 0: one dose comment text for row 4 in each.
    const LONG marks[] = {100, 100, 300};
    // The marks are set directly instead of through MarkDose, so that the cells in columns 2 and 3
    // share the one comment at 100. Column 4 has the same text for its dose but its mark at 300,
    // which shows that position counts too.
    for (int c = 2; c <= 4; ++c) {
        doc->SetCellText(1, c, L"A");
        doc->SetCellText(3, c, L"0");
        Cell(4, c).marked = 1;
        Cell(4, c).doseMark = RecordPosition(marks[c - 2], 0);
    }
    rec->MoveComment(CommentIndex(L"QZ: <0.5> <A>"), {140, 0});
    EXPECT_EQ(Cell(4, 2).doseMark, RecordPosition(140, 0));
    EXPECT_EQ(Cell(4, 3).doseMark, RecordPosition(140, 0)) << "the second cell marked there moves too";
    EXPECT_EQ(Cell(4, 4).doseMark, RecordPosition(300, 0)) << "a cell marked elsewhere stays";
}

TEST_F(Notifications, AHostReportedCommentIsOfferedAsReported) {
    OpenWith({{1, 30, 2, L" QZ: <3> <B> "}});
    ITrazelComment* comment = nullptr;
    // Sample 0 of record 1, so the enumeration starts ahead of the comment at sample 30.
    const TrazelPosition at{0, 1};
    ITrazelCommentSource* source = nullptr;
    ASSERT_EQ(rec->DataObject()->QueryInterface(__uuidof(ITrazelCommentSource), (void**)&source), S_OK);
    ITrazelCommentEnum* comments = nullptr;
    ASSERT_EQ(source->OpenForward(0, -2, &at, 1000, 0, &comments), S_OK);
    DWORD fetched = 0;
    ASSERT_EQ(comments->Next(1, 1000, &comment, &fetched), S_OK);
    // The comment is handed over as an interface pointer, with no selection made. It still arrives
    // trimmed, and is flagged as reported. The test gives up its own three references afterwards.
    doc->OfferCommentToTableView(0, 0, 0, 0, 0, comment, 0, 0);
    EXPECT_EQ(Offered(), L"QZ: <3> <B>@1:30/2");
    EXPECT_TRUE(table->offers.back().reported);
    EXPECT_TRUE(table->offered);
    comment->Release();
    comments->Release();
    source->Release();
}

TEST_F(Notifications, AnEditWhereDoseMarksLieAsksAndNoRefusesIt) {
    OpenWith({});
    MarkedCell(4, L"0.5", 500);
    const std::vector<float> values(10, 42.0f);
    Win32Test::ClearPromptLog();
    // The edit covers 10 samples from 800 and the mark is at 500. What decides is whether a mark
    // lies at or behind the start of the edit, not whether the edit overlaps it: the edit at 100
    // below ends long before 500 and still asks.
    EXPECT_TRUE(rec->EditData(0, 1, 800, values)) << "behind every mark: no question";
    EXPECT_TRUE(Win32Test::PromptLog().empty());
    EXPECT_TRUE(Cell(4, 2).hasResponse);

    Win32Test::QueueMessageBoxAnswer(IDNO, L"All responses");
    EXPECT_FALSE(rec->EditData(0, 1, 100, values)) << "No refuses the edit";
    EXPECT_TRUE(Cell(4, 2).marked);
    EXPECT_TRUE(Cell(4, 2).hasResponse);
    EXPECT_FALSE(doc->clearPending);
    EXPECT_FALSE(doc->hostEditInProgress) << "the host's end of the edit";

    Win32Test::QueueMessageBoxAnswer(IDYES, L"All responses");
    // Starting exactly on the mark counts as reaching it. The Yes removes every mark and response
    // of the document, not just those of the edited samples.
    EXPECT_TRUE(rec->EditData(0, 1, 500, values));
    EXPECT_FALSE(doc->HasAnyDoseMark());
    EXPECT_FALSE(doc->HasAnyResponse());
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

TEST_F(Notifications, AYesHoldsForItsOwnEditOnly) {
    OpenWith({});
    MarkedCell(4, L"0.5", 500);
    const std::vector<float> values(10, 42.0f);
    Win32Test::QueueMessageBoxAnswer(IDYES, L"All responses");
    ASSERT_TRUE(rec->EditData(0, 1, 100, values));
    ASSERT_FALSE(doc->HasAnyDoseMark());

    // The new mark at 600 lies between the two edits that follow: 800 passes without a question,
    // 100 has to ask again.
    MarkedCell(5, L"1", 600);
    Win32Test::ClearPromptLog();
    EXPECT_TRUE(rec->EditData(0, 1, 800, values));
    EXPECT_TRUE(Win32Test::PromptLog().empty()) << "behind the new mark: nothing to ask";
    EXPECT_TRUE(Cell(5, 2).marked) << "the earlier Yes does not clear it";
    Win32Test::QueueMessageBoxAnswer(IDNO, L"All responses");
    EXPECT_FALSE(rec->EditData(0, 1, 100, values));
    EXPECT_EQ(Win32Test::PromptLog().size(), 1u) << "an edit before the new mark asks again";
    EXPECT_TRUE(Cell(5, 2).marked);
    EXPECT_TRUE(Cell(5, 2).hasResponse);
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

TEST_F(Notifications, MarksGoOnlyWhenTheUserWasAskedForThatEdit) {
    OpenWith({});
    MarkedCell(4, L"0.5", 500);
    // The edit begins behind the mark (nothing to ask), and a part of it then reaches before the mark.
    doc->BeginHostEdit(TrazelPosition{900, 0}, 0, 0);
    EXPECT_TRUE(Win32Test::PromptLog().empty());
    // Without a preceding BeforeEditAt for this place no Yes was given, so the end of the edit
    // removes nothing although 100 lies before the mark at 500.
    doc->AfterEditAt(TrazelPosition{100, 0}, 0, 0);
    EXPECT_TRUE(doc->HasAnyDoseMark()) << "the user was never asked";
    EXPECT_FALSE(doc->hostEditInProgress);

    // A later part that reaches before the mark asks first.
    doc->BeginHostEdit(TrazelPosition{900, 0}, 0, 0);
    Win32Test::QueueMessageBoxAnswer(IDYES, L"All responses");
    // The Yes only sets clearPending; the marks go when the edit ends. The next part at 50 reuses
    // this answer instead of asking twice.
    doc->BeforeEditAt(TrazelPosition{100, 0}, 0, 0);
    EXPECT_TRUE(doc->clearPending);
    doc->BeforeEditAt1(TrazelPosition{50, 0}, 0);
    EXPECT_EQ(Win32Test::PromptLog().size(), 1u) << "asked once for the edit";
    doc->AfterEditAt1(TrazelPosition{100, 0}, 0);
    EXPECT_FALSE(doc->HasAnyDoseMark());
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

TEST_F(Notifications, AWholeEditAsksWheneverACellIsMarked) {
    OpenWith({});
    // A whole edit carries no position, so any mark in the document is enough for the question and
    // none means silence.
    doc->BeforeWholeEdit(0);
    EXPECT_TRUE(Win32Test::PromptLog().empty()) << "nothing marked";
    MarkedCell(4, L"0.5", 500);
    Win32Test::QueueMessageBoxAnswer(IDNO, L"All responses");
    try {
        doc->BeforeWholeEdit(0);
        ADD_FAILURE() << "No throws the cancel code";
    } catch (const XQor& e) {
        EXPECT_EQ(e.GetHResult(), QOR_E_CANCELLED);
    }
    Win32Test::QueueMessageBoxAnswer(IDYES, L"All responses");
    doc->BeforeWholeEdit(0);
    // The clearing waits for the end of the edit here as well, and resets clearPending so that it
    // cannot reach into a later edit.
    doc->FinishHostEdit1(0);
    EXPECT_FALSE(doc->HasAnyResponse());
    EXPECT_FALSE(doc->clearPending);
}

TEST_F(Notifications, BlockedMarkingCollapsesTheSelectionAndTheHostCanRescan) {
    OpenWith({{0, 50, 0, L"QZ: <1> <A>"}});
    ITrazelDataObject* data = nullptr;
    ASSERT_EQ(rec->DataObject()->QueryInterface(__uuidof(ITrazelDataObject), (void**)&data), S_OK);
    LONG end = 0;
    data->GetDataEnd(0, &end);
    data->Release();
    rec->SelectRange({10, 0}, {900, 0});
    rec->BlockMarking(false);
    EXPECT_EQ(doc->selection[0], RecordPosition(-1, end)) << "behind the recorded data";
    EXPECT_EQ(doc->selection[1], RecordPosition(-1, end));
    rec->BlockMarking(true);
    // A position the document would not choose itself, so that an unwanted move by
    // SelectEndOfRecording shows.
    doc->selection[0] = RecordPosition(7, 0);
    doc->SelectEndOfRecording(0);
    EXPECT_EQ(doc->selection[0], RecordPosition(7, 0)) << "left alone while marking is blocked";
    rec->BlockMarking(false);
    doc->SelectEndOfRecording(0);
    // The three records are numbered 0 to 2, so 3 is one past the last.
    EXPECT_EQ(doc->selection[1], RecordPosition(-1, 3)) << "behind the last record";
    table->offers.clear();
    // The document's own selection now lies behind the data, where the search would start
    // elsewhere; the offer of the comment at 50 comes from the host's range of 10 to 900.
    doc->RescanSelection(0);
    EXPECT_EQ(Offered(), L"QZ: <1> <A>@0:50/0") << "the host's selection read again";
}
