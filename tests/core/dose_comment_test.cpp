// Dose comments: the parser, the scans over the recording's comments, the writer and Mark Dose.
#include "core_fixture.h"

#include <algorithm>

#include "base/locale_info.h"
#include "core/module_texts.h"
#include "core/text_helpers.h"
#include "platform/velmora/host_test_objects.h"

using namespace Tirova;

namespace {

// One row of a parser table. Both output texts are compared even where ok is false, so a rejected
// comment also pins what is left in dose and label.
struct Parse {
    const wchar_t* text;
    bool ok;
    const wchar_t* dose;
    const wchar_t* label;
};

void ExpectParses(const std::vector<Parse>& cases, const char* locale) {
    for (const Parse& c : cases) {
        // Both outputs start as "x" to show that the parser overwrites them: the row with the
        // empty comment expects two empty texts and would fail if the parser returned without
        // touching its arguments.
        Qor::String dose(L"x"), label(L"x");
        EXPECT_EQ(Document::ParseDoseComment(Qor::String(c.text), dose, label), c.ok) << locale << ": " << c.text;
        EXPECT_EQ(dose.wstr(), c.dose) << locale << ": " << c.text;
        EXPECT_EQ(label.wstr(), c.label) << locale << ": " << c.text;
    }
}

} // namespace

// The first piece that reads as a positive number becomes the dose and the first other piece the
// label, so "<2> <0.5>" gives dose 2 and label 0.5. A comma counts as the decimal sign, which
// makes "1,000" the dose 1. The dose is written anew from its number, hence 1e-6 comes back as
// 1e-006. Zero and negative numbers are no doses: in "<0> <A>" the 0 is taken as the label and the
// call fails.
TEST(DoseCommentParser, ReadsDoseAndRunLabelInEitherOrderAndBracketedLabelsWhole) {
    ExpectParses(
        {
            {L"QZ: <0.5> <A>", true, L"0.5", L"A"},
            {L"QZ: <A> <0.5>", true, L"0.5", L"A"},
            {L"qz: <1e-6> <Agonist>", true, L"1e-006", L"Agonist"},
            {L"QZ: <0,5> <A>", true, L"0.5", L"A"},
            {L"QZ: <1,000> <A>", true, L"1", L"A"},
            {L"QZ: <1> <Run 2>", true, L"1", L"Run 2"},
            {L"QZ: <1> <Run_1>", true, L"1", L"Run_1"},
            {L"QZ: <1> <a b;c_d>", true, L"1", L"a b;c_d"},
            {L"  QZ: <0.5>   <A>  ", true, L"0.5", L"A"},
            {L"QZ: <0.5> <2>", true, L"0.5", L"2"},
            {L"QZ: <2> <0.5>", true, L"2", L"0.5"},
            {L"QZ: 0.5 A", true, L"0.5", L"A"},       // no brackets: the blanks separate
            {L"QZ: 0.5 Run 1", true, L"0.5", L"Run"}, // so a label of two words keeps its first
            {L"QZ: 0.5_A", true, L"0.5", L"A"},
            {L"Baseline qz: <1> <A>", true, L"1", L"Baseline"},
            {L"QZ: <0> <A>", false, L"", L"0"},
            {L"QZ: <-1> <A>", false, L"", L"-1"},
            {L"QZ: <Q> <z> <:> <0.5>", false, L"0.5", L""}, // pieces of the marker are never a label
            {L"QZ: <<Enter Dose>> <A>", false, L"", L"<Enter Dose"},
            {L"garbage", false, L"", L"garbage"},
            {L"", false, L"", L""},
        },
        "en-US");
}

// Both decimal signs are still read in a German locale, but the dose comes back with the comma:
// "0.5" and "0,5" both give "0,5".
TEST(DoseCommentParser, WritesTheDoseInTheUsersNotation) {
    ASSERT_TRUE(Win32Test::SetUserLocale(L"de-DE"));
    // LocaleInfo has to be rebuilt after the user locale changes, or the parser would go on
    // writing doses in the earlier notation.
    LocaleInfo::Rebuild();
    ExpectParses({{L"QZ: <0,5> <A>", true, L"0,5", L"A"},
                  {L"QZ: <0.5> <A>", true, L"0,5", L"A"},
                  {L"QZ: <2,5e-7> <B 2>", true, L"2,5e-007", L"B 2"}},
                 "de-DE");
    // The checks in ExpectParses do not end the test, so the locale is put back even after a
    // mismatch and later tests get their usual notation.
    Win32Test::ResetLocale();
    LocaleInfo::Rebuild();
}

TEST(DoseCommentTexts, ReplaceAllGoesOnBehindEachReplacement) {
    EXPECT_EQ(ReplaceAll(Qor::String(L"<Run 1 Label>"), Qor::String(L"Label"), Qor::String()).wstr(), L"<Run 1 >");
    // Each of the three letters is replaced once, giving six. Searching the inserted text again
    // would find a new "a" each time and never finish.
    EXPECT_EQ(ReplaceAll(Qor::String(L"aaa"), Qor::String(L"a"), Qor::String(L"aa")).wstr(), L"aaaaaa");
    // An empty search text would match at each position without moving on; it has to leave the
    // text as it is.
    EXPECT_EQ(ReplaceAll(Qor::String(L"abc"), Qor::String(), Qor::String(L"x")).wstr(), L"abc");
    // The search respects letter case, unlike the comment scans below: the second, lower-case
    // "label" stays.
    EXPECT_EQ(ReplaceAll(Qor::String(L"Label label"), Qor::String(L"Label"), Qor::String(L"L")).wstr(), L"L label");
}

// ---- Over a recording ----------------------------------------------------------------------------------------

namespace {

// Three channels and two records of 1000 and 500 samples, so record 0 ends with sample 999. The
// tests below rely on these lengths and on the order and number of the six comments.
VelmoraTest::RecordingDesc Recording() {
    VelmoraTest::RecordingDesc d =
        CoreTest::MakeRecording(3, {{0.001, 1000}, {0.001, 500}}, [](int, int, size_t i) { return float(i % 50); });
    // Each entry gives record, sample, channel and text, while a RecordPosition takes the sample
    // first. The set has two channels sharing sample 100, a comment for all channels (-1), one
    // without the marker, one on the last sample of record 0 and one in record 1. The blanks
    // around the second text show where a scan trims and where it does not.
    d.comments = {
        {0, 100, 0, L"QZ: <0.5> <A>"}, {0, 100, 1, L" QZ: <1> <B> "}, {0, 150, -1, L"QZ: <2> <C>"},
        {0, 200, 0, L"wash"},          {0, 999, 0, L"QZ: <3> <A>"},   {1, 20, 2, L"QZ: <4> <D>"},
    };
    return d;
}

// Turns the document's list into text@record:sample/channel, so that one comparison covers text,
// place, channel and order.
std::vector<std::wstring> Texts(const std::vector<DoseCommentRef>& list) {
    std::vector<std::wstring> out;
    for (const DoseCommentRef& r : list)
        out.push_back(r.text.wstr() + L"@" + std::to_wstring(r.position.record) + L":" +
                      std::to_wstring(r.position.sample) + L"/" + std::to_wstring(r.channel));
    return out;
}

// Reads the comments from the recording itself, in the same notation as Texts, so a test sees what
// really reached the host and not what the document remembers.
std::vector<std::wstring> RecordingComments(VelmoraTest::Recording* rec) {
    std::vector<std::wstring> out;
    for (const auto& c : rec->Comments())
        out.push_back(c.text + L"@" + std::to_wstring(c.record) + L":" + std::to_wstring(c.sample) + L"/" +
                      std::to_wstring(c.channel));
    return out;
}

// Sees whether the document says the change is its own while the recording reports it.
class ChangeWatcher : public TestOwnedFaces<IObserver> {
public:
    // The document is only borrowed. A watcher on the stack must be detached before it goes out of
    // scope, because the subject would otherwise still hold it.
    explicit ChangeWatcher(Document* d) : doc(d) {}
    // The host delivers only the ids an observer attached for.
    HRESULT Subscribed(ISubject* subject) override {
        subject->AttachForId(this, VelmoraTest::RecordingNotificationId(TRAZEL_B_COMMENTS_REMOVED), 0);
        subject->AttachForId(this, VelmoraTest::RecordingNotificationId(TRAZEL_B_COMMENT_TEXT_CHANGING), 0);
        return S_OK;
    }
    // The flags are set only while the document makes its change, so they have to be read inside
    // the callback; after the scan has returned they are false again. Each report adds one entry,
    // which lets a test check the number of reports together with the flag.
    HRESULT Notify(ISubject*, DWORD id, DWORD, void*) override {
        if (id == VelmoraTest::RecordingNotificationId(TRAZEL_B_COMMENTS_REMOVED))
            deleteFlags.push_back(doc->commentDeleteInProgress);
        if (id == VelmoraTest::RecordingNotificationId(TRAZEL_B_COMMENT_TEXT_CHANGING))
            editFlags.push_back(doc->commentEditInProgress);
        return S_OK;
    }
    Document* doc;
    std::vector<bool> deleteFlags, editFlags;
};

// Opens the recording above and fills the smallest table a dose can be marked in: dose 0.5 in row
// 4, and in column 2 the run label A (row 1) and channel 0 (row 3). Cell (4, 2) is therefore the
// data cell that most tests use.
class DoseComments : public CoreTest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        Open(Recording());
        doc->SetCellText(4, 1, L"0.5");
        doc->SetCellText(1, 2, L"A");
        doc->SetCellText(3, 2, L"0");
    }
    // The marker comes from the module's own texts, so the scans search for the same text that the
    // module puts into its comments.
    const Qor::String finder = ModuleText(IDS_DOSE_COMMENT_FINDER);
};

} // namespace

TEST_F(DoseComments, AScanListsEveryCommentAndTheParsedDoseCommentsOfItsChannel) {
    unsigned count = 0;
    // With an empty finder the scan only collects. It returns false although it counts two doses,
    // so the result tells of a find for a given text and not of a filled list. The end of the
    // range is included: the comment at sample 20 of record 1 is listed.
    EXPECT_FALSE(doc->ScanCommentsInRange(0, Qor::String(), count, ScanFind, Qor::String(), false, {0, 0}, {20, 1}));
    EXPECT_EQ(Texts(doc->freeComments),
              (std::vector<std::wstring>{L"QZ: <0.5> <A>@0:100/0", L"QZ: <1> <B>@0:100/1", L"QZ: <2> <C>@0:150/-1",
                                         L"wash@0:200/0", L"QZ: <3> <A>@0:999/0", L"QZ: <4> <D>@1:20/2"}));
    EXPECT_EQ(Texts(doc->foundDoseComments),
              (std::vector<std::wstring>{L"QZ: <0.5> <A>@0:100/0", L"QZ: <3> <A>@0:999/0"}))
        << "comments of all channels and of other channels are not this channel's doses";
    EXPECT_EQ(count, 2u);

    // With a finder the scan stops at the first match on the channel and leaves it in workText and
    // workPosition. The blanks are kept here, whereas the list above holds the trimmed text.
    EXPECT_TRUE(doc->ScanCommentsInRange(1, finder, count, ScanFind, Qor::String(), true, {0, 0}, {20, 1}));
    EXPECT_EQ(doc->workText.wstr(), L" QZ: <1> <B> ") << "the first find, as read";
    EXPECT_EQ(doc->workPosition, RecordPosition(100, 0));
    EXPECT_EQ(doc->freeComments.size(), 6u) << "only a scan without a finder replaces the free comments";

    // Channel 2 has its own comment only in record 1. Starting at sample 120, the scan meets the
    // all-channel comment at 150 first.
    EXPECT_TRUE(doc->ScanCommentsInRange(2, finder, count, ScanFind, Qor::String(), true, {120, 0}, {20, 1}));
    EXPECT_EQ(doc->workPosition, RecordPosition(150, 0)) << "a comment of all channels counts for every channel";
}

TEST_F(DoseComments, AMarkedCellOwnsItsDoseCommentWhichIsThenNotFree) {
    // The mark is set by hand instead of through MarkDose, so the recording keeps its six comments
    // and the cell takes over the existing one at sample 100.
    Cell(4, 2).marked = 1;
    Cell(4, 2).doseMark = RecordPosition(100, 0);
    unsigned count = 0;
    // Channel -2 stands for all channels. Up to sample 500 of record 0 there are four comments, at
    // 100 twice, 150 and 200; the marked cell owns one of them, which leaves the three expected
    // below.
    doc->ScanCommentsInRange(-2, Qor::String(), count, ScanFind, Qor::String(), false, {0, 0}, {500, 0});
    for (const DoseCommentRef& r : doc->freeComments)
        EXPECT_NE(r.text.wstr(), L"QZ: <0.5> <A>");
    EXPECT_EQ(doc->freeComments.size(), 3u);
}

TEST_F(DoseComments, AScanThatStartsAtTheRecordsEndLooksOneSampleEarlier) {
    unsigned count = 0;
    // Position 1000 is the sample count of record 0, one behind its last sample. The scan steps
    // back to 999 and finds the comment there, which it would miss if it started at 1000.
    EXPECT_TRUE(doc->ScanCommentsInRange(0, finder, count, ScanFind, Qor::String(), true, {1000, 0}, {1000, 0}));
    EXPECT_EQ(doc->workPosition, RecordPosition(999, 0));
}

TEST_F(DoseComments, DeleteAndReplaceActOnlyOnTheCommentAtTheStart) {
    ChangeWatcher watcher(doc);
    // Attached before the first scan, so a report from one of the two refused calls would show up
    // as an additional entry in the flag lists.
    rec->Subject()->Attach(&watcher);
    unsigned count = 0;
    const Qor::String text(L"QZ: <0.5> <A>");
    // Nothing lies on samples 98 and 99. The delete must fail rather than take the nearest
    // comment, at 100.
    EXPECT_FALSE(doc->ScanCommentsInRange(0, text, count, ScanDelete, Qor::String(), true, {98, 0}, {99, 0}));
    EXPECT_FALSE(doc->ScanCommentsInRange(0, text, count, ScanReplace, Qor::String(L"x"), true, {99, 0}, {100, 0}))
        << "the host delivers the comment one sample after the start: it is not this position's";
    EXPECT_TRUE(
        doc->ScanCommentsInRange(0, text, count, ScanReplace, Qor::String(L"QZ: <0.6> <A>"), true, {100, 0}, {101, 0}));
    EXPECT_EQ(RecordingComments(rec).front(), L"QZ: <0.6> <A>@0:100/0");
    // The search text is in lower case and only the beginning of the comment: a match ignores case
    // and may be a part of the text. That is why the start position has to be exact.
    EXPECT_TRUE(doc->ScanCommentsInRange(0, Qor::String(L"qz: <0.6>"), count, ScanDelete, Qor::String(), true, {100, 0},
                                         {101, 0}));
    rec->Subject()->Detach(&watcher);
    // One entry in each list means one report for the one successful replace and one for the one
    // successful delete.
    EXPECT_EQ(watcher.editFlags, std::vector<bool>{true}) << "the host's report arrives while the flag is set";
    EXPECT_EQ(watcher.deleteFlags, std::vector<bool>{true});
    EXPECT_FALSE(doc->commentEditInProgress || doc->commentDeleteInProgress);
    EXPECT_EQ(RecordingComments(rec).front(), L" QZ: <1> <B> @0:100/1") << "the other channel's comment stays";
}

// A mark at the record's sample count: its comment lies on the record's last sample, one before the mark, and the
// scan starts there too.
TEST_F(DoseComments, AMarkAtTheRecordsEndRewritesAndDeletesTheCommentOneSampleBefore) {
    unsigned count = 0;
    const RecordPosition mark(1000, 0), next(1001, 0);
    // Replacing must use the same step back as finding: the mark is at 1000, the comment at 999,
    // and the new text has to appear at 999 too.
    EXPECT_TRUE(doc->ScanCommentsInRange(0, Qor::String(L"QZ: <3> <A>"), count, ScanReplace,
                                         Qor::String(L"QZ: <3> <B>"), true, mark, next));
    std::vector<std::wstring> comments = RecordingComments(rec);
    EXPECT_NE(std::find(comments.begin(), comments.end(), L"QZ: <3> <B>@0:999/0"), comments.end())
        << "rewritten in place";
    // Searches for the new label B, so this also depends on the replacement above having reached
    // the recording.
    EXPECT_TRUE(
        doc->ScanCommentsInRange(0, Qor::String(L"qz: <3> <b>"), count, ScanDelete, Qor::String(), true, mark, next));
    comments = RecordingComments(rec);
    for (const std::wstring& c : comments)
        EXPECT_EQ(c.find(L"@0:999/"), std::wstring::npos) << c;
    // Six comments less the deleted one. A replace that added a new comment instead of changing
    // the old one would leave six.
    EXPECT_EQ(comments.size(), 5u) << "only that comment went";
}

TEST_F(DoseComments, TheBackwardScanFindsTheLatestCommentBeforeAPosition) {
    // From sample 900 backwards the nearest comment is "wash" at 200, which lacks the marker and
    // is passed over. The next one, at 150, is for all channels and so counts for channel 0.
    EXPECT_TRUE(doc->FindPreviousComment(0, finder, {900, 0}, {0, 0}));
    EXPECT_EQ(doc->workText.wstr(), L"QZ: <2> <C>");
    EXPECT_EQ(doc->workPosition, RecordPosition(150, 0));
    // The comment in record 1 lies at sample 20, behind the start at 10, so the search goes on
    // from the end of record 0 and meets the one at 999.
    EXPECT_TRUE(doc->FindPreviousComment(0, finder, {10, 1}, {0, 0})) << "on into the earlier record";
    EXPECT_EQ(doc->workPosition, RecordPosition(999, 0));
    // The first comment of the recording is at sample 100, so nothing precedes sample 50 and the
    // search must fail.
    EXPECT_FALSE(doc->FindPreviousComment(0, finder, {50, 0}, {0, 0}));
}

TEST_F(DoseComments, MarkDoseWritesTheCommentAndMarksTheCell) {
    // The start of the selection becomes the dose mark and its end the end of the cell's window,
    // as checked below with 300 and 400.
    Select({300, 0}, {400, 0});
    // Counted before the call, because only the growth shows that MarkDose told the host of
    // changed data.
    const size_t notices = rec->StreamChanges().size();
    ASSERT_TRUE(doc->MarkDose(L"0.5", L"A", 0, 4, 2, false, true));
    const std::vector<std::wstring> written = RecordingComments(rec);
    EXPECT_EQ(std::count(written.begin(), written.end(), L"QZ: <0.5> <A>@0:300/0"), 1);
    const TableViewElem& cell = Cell(4, 2);
    EXPECT_TRUE(cell.marked);
    EXPECT_EQ(cell.channel, 0);
    EXPECT_EQ(cell.doseMark, RecordPosition(300, 0));
    EXPECT_EQ(cell.windowEnd, RecordPosition(400, 0));
    EXPECT_EQ(cell.text.wstr(), L"") << "the Table View writes the cell's text";
    EXPECT_GT(rec->StreamChanges().size(), notices);

    // Channel -2 writes one comment for all channels and keeps -2 in the cell.
    Select({600, 0}, {650, 0});
    doc->SetCellText(5, 1, L"1");
    ASSERT_TRUE(doc->MarkDose(L"1", L"A", -2, 5, 2, false, true));
    auto all = RecordingComments(rec);
    // The recording stores the all-channel comment as channel -1, while the cell keeps the -2 it
    // was given. Code that compares the two has to allow for both values.
    EXPECT_EQ(std::count(all.begin(), all.end(), L"QZ: <1> <A>@0:600/-1"), 1);
    EXPECT_EQ(Cell(5, 2).channel, -2);
    EXPECT_EQ(Win32Test::PromptLog().size(), 0u);
}

TEST_F(DoseComments, MarkDoseRefusesWhatCannotBeMarked) {
    const size_t comments = rec->Comments().size();
    Select({300, 0}, {400, 0});
    // Channel 1 is selected but the dose is for channel 0, so MarkDose refuses it with a message.
    // The selection is emptied again afterwards, or the calls that follow would fail for this
    // reason instead of their own.
    rec->SetSelectedChannels({1});
    Win32Test::QueueMessageBoxAnswer(IDOK, L"wrong channel");
    EXPECT_FALSE(doc->MarkDose(L"0.5", L"A", 0, 4, 2, false, true));
    rec->SetSelectedChannels({});

    ASSERT_TRUE(doc->MarkDose(L"0.5", L"A", 0, 4, 2, false, true));
    // Takes the mark off the cell and leaves the comment in the recording. That comment is one of
    // the two additional ones counted at the end.
    doc->ClearDoseMark(4, 2);
    // The same dose again at that sample, whatever the existing comment's case or the text around it.
    rec->AddComment(0, 310, 1, L"note qz: <7> <a> here");
    // The new comment would be "QZ: <7> <A>" on channel 1 at sample 310. The note already contains
    // it apart from letter case, so it counts as a duplicate.
    Select({310, 0}, {400, 0});
    Win32Test::QueueMessageBoxAnswer(IDOK, L"already been commented");
    EXPECT_FALSE(doc->MarkDose(L"7", L"A", 1, 4, 2, false, true));

    // Doses that are no positive number, the placeholder included, and cells that are no data cell of a run.
    const std::pair<const wchar_t*, std::pair<int, int>> refused[] = {
        {L"<Enter Dose>", {4, 2}}, {L"0", {4, 2}},   {L"-1", {4, 2}},  {L"abc", {4, 2}},
        {L"0.5", {3, 2}},          {L"0.5", {4, 1}}, {L"0.5", {9, 2}}, {L"0.5", {4, 9}},
    };
    // No comment lies at sample 500, so a refusal in the loop cannot come from the duplicate
    // check.
    Select({500, 0}, {600, 0});
    for (const auto& [dose, at] : refused) {
        Win32Test::ClearPromptLog();
        // The last argument is false, so these refusals are silent; the call behind the loop
        // passes true and gets the message about a positive number.
        EXPECT_FALSE(doc->MarkDose(dose, L"A", 0, at.first, at.second, false, false)) << dose;
    }
    Win32Test::QueueMessageBoxAnswer(IDOK, L"positive number");
    EXPECT_FALSE(doc->MarkDose(L"<Enter Dose>", L"A", 0, 4, 2, false, true));
    // Six comments at the start, plus the dose at 300 and the note at 310, make eight. Each
    // refused call must have left the recording alone.
    EXPECT_EQ(rec->Comments().size(), comments + 2) << "only the one dose marked and the test's own comment";
    EXPECT_FALSE(Cell(4, 2).marked);
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

TEST_F(DoseComments, WhileTheHostSamplesMarkDoseTakesTheNewestSample) {
    Select({300, 0}, {400, 0});
    rec->SetSelectedChannels({1}); // the channel test is not asked while sampling
    // Sampling changes where the dose goes: the selection says 300, but the mark is set at 999,
    // the last sample of record 0, and the selection's end moves there too.
    doc->sampling = true;
    ASSERT_TRUE(doc->MarkDose(L"0.5", L"A", 0, 4, 2, false, false));
    EXPECT_EQ(Cell(4, 2).doseMark, RecordPosition(999, 0));
    EXPECT_EQ(doc->selection[1], RecordPosition(999, 0));
    // CommentExistsAt needs an open enumerator, so the test gets one from the data object itself.
    // It owns both references and releases them below.
    ITrazelCommentSource* source = nullptr;
    doc->dataObject->QueryInterface(__uuidof(ITrazelCommentSource), (void**)&source);
    ITrazelCommentEnum* e = nullptr;
    const TrazelPosition at{999, 0};
    // Opened on sample 999, where the dose was just marked, so the false answer comes from the
    // sampling state and not from looking in the wrong place.
    source->OpenForward(0, -2, &at, 1000, 0, &e);
    EXPECT_FALSE(doc->CommentExistsAt(e, 0, 1000, Qor::String(L"QZ: <0.5> <A>"))) << "nothing exists while sampling";
    e->Release();
    source->Release();
    EXPECT_FALSE(doc->MarkDose(L"0.5", L"A", -1, 4, 2, false, false)) << "no channel chosen: nothing to mark";
}

TEST_F(DoseComments, LabelsTheModuleWritesParseBackTheSame) {
    // Blank, underscore and semicolon would separate pieces in a comment without brackets, where
    // "0.5 Run 1" keeps only "Run". The labels come back whole only because the module writes them
    // in brackets.
    const wchar_t* labels[] = {L"Run 2", L"a_b", L"x;y", L"Agonist 3 b"};
    LONG sample = 300;
    for (const wchar_t* label : labels) {
        Select({sample, 0}, {sample + 10, 0});
        ASSERT_TRUE(doc->MarkDose(L"0.5", label, 0, 4, 2, false, false)) << label;
        Qor::String dose, back;
        std::wstring written;
        // Looks the comment up by its place and not by its text. If none was written, the text
        // stays empty and the parser rejects it, so a missing comment fails the test as well.
        for (const auto& c : rec->Comments())
            if (c.record == 0 && c.sample == sample && c.channel == 0)
                written = c.text;
        EXPECT_TRUE(Document::ParseDoseComment(Qor::String(written), dose, back)) << written;
        EXPECT_EQ(back.wstr(), label);
        // Each label gets its own sample, 300 to 600, so the comments do not meet and the lookup
        // finds just one.
        sample += 100;
    }
}

TEST_F(DoseComments, CellFlagsPutPositionsBackToZero) {
    TableViewElem& cell = Cell(4, 2);
    // The fields are filled by hand with values other than zero; otherwise the checks for zero
    // below would pass without anything having been cleared.
    cell.marked = 1;
    cell.doseMark = RecordPosition(5, 1);
    cell.hasResponse = 1;
    cell.windowStart = RecordPosition(7, 1);
    cell.result = 3.0;
    // A view must be attached for a refresh to show in the log. ClearDoseMark leaves the log
    // empty, while SetCellHasResponse adds to it, so a caller of the first has to refresh the view
    // itself.
    AttachViews(true, false, false);
    doc->ClearDoseMark(4, 2);
    EXPECT_EQ(cell.doseMark, RecordPosition(0, 0));
    EXPECT_FALSE(doc->IsDoseMarked(4, 2));
    EXPECT_TRUE(CoreTest::ViewLog().empty()) << "no refresh";
    doc->SetCellHasResponse(4, 2, false);
    EXPECT_EQ(cell.windowStart, RecordPosition(0, 0));
    EXPECT_EQ(cell.result, 0.0);
    EXPECT_FALSE(CoreTest::ViewLog().empty());
}

// ---- Writing for several channels ---------------------------------------------------------------------------

namespace {

// The recording's document, except that adding a comment to one channel fails.
class RefusingHost : public ITrazelDocument {
public:
    // Keeps borrowed pointers only: the recording has to outlive this object.
    RefusingHost(VelmoraTest::Recording* rec, LONG refused) : rec_(rec), inner_(rec->Document()), refused_(refused) {}
    // Answers with itself for the document interface, since handing out the recording's own would
    // let AddComment bypass the refusal. Other interfaces come from the recording's host object.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid == __uuidof(ITrazelDocument)) {
            *out = static_cast<ITrazelDocument*>(this);
            return S_OK;
        }
        return rec_->HostObject()->QueryInterface(iid, out);
    }
    // The counts are fixed because the object lives on the test's stack: no Release may destroy
    // it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetDataObject(DWORD a, IUnknown** o) override { return inner_->GetDataObject(a, o); }
    HRESULT GetSelectionObject(IUnknown** o) override { return inner_->GetSelectionObject(o); }
    HRESULT GetDisplayObject(IUnknown** o) override { return inner_->GetDisplayObject(o); }
    HRESULT GetEventObject(IUnknown** o) override { return inner_->GetEventObject(o); }
    HRESULT GetChannelListMaker(IUnknown** o) override { return inner_->GetChannelListMaker(o); }
    HRESULT GetRecordingObject(IUnknown** o) override { return inner_->GetRecordingObject(o); }
    HRESULT GetViewObject(IUnknown** o) override { return inner_->GetViewObject(o); }
    HRESULT GetChannelCount(DWORD a, LONG* n) override { return inner_->GetChannelCount(a, n); }
    // The refused channel fails before the recording is reached, so no comment appears for it. The
    // other channels are passed on and really write.
    HRESULT AddComment(DWORD f, LONG channel, TrazelCommentPos p, IQorString* t, DWORD c, DWORD s) override {
        return channel == refused_ ? E_FAIL : inner_->AddComment(f, channel, p, t, c, s);
    }
    HRESULT DeleteComments(DWORD n, ITrazelComment** c) override { return inner_->DeleteComments(n, c); }
    HRESULT SetCommentText(DWORD a, ITrazelComment* c, IQorString* t) override {
        return inner_->SetCommentText(a, c, t);
    }
    HRESULT GetAttachedObject(DWORD id, DWORD f, IUnknown** o) override { return inner_->GetAttachedObject(id, f, o); }
    HRESULT IsCommentAddingLocked(DWORD a, VARIANT_BOOL* r) override { return inner_->IsCommentAddingLocked(a, r); }
    HRESULT IsCommentEditingLocked(DWORD a, VARIANT_BOOL* r) override { return inner_->IsCommentEditingLocked(a, r); }

private:
    VelmoraTest::Recording* rec_;
    ITrazelDocument* inner_;
    LONG refused_;
};

} // namespace

TEST_F(DoseComments, WritingForSeveralChannelsFailsWhenAnyAddFails) {
    RefusingHost host(rec, 1);
    // A second document on the same recording, but with the refusing host. The fixture's own
    // document keeps the normal one.
    auto* other = new Document(&host, nullptr, 0);
    other->AddRef();
    other->SetUpDocument(0);
    const Qor::String text(L"QZ: <9> <E>");
    const unsigned commentClass = 0;
    Qor::Bitset three;
    for (unsigned c = 0; c < 3; ++c)
        three.Set(c);
    // A failed channel does not end the loop over the channels: channel 2 comes after the refused
    // channel 1 and still gets its comment. The single false result does not tell which of them
    // were written.
    EXPECT_FALSE(other->WriteDoseComment({50, 0}, three, text, commentClass)) << "channel 1 failed, channel 2 did not";
    auto all = RecordingComments(rec);
    EXPECT_EQ(std::count(all.begin(), all.end(), L"QZ: <9> <E>@0:50/0"), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), L"QZ: <9> <E>@0:50/2"), 1) << "the other adds stay";

    Qor::Bitset one;
    one.Set(2);
    EXPECT_TRUE(other->WriteDoseComment({60, 0}, one, text, commentClass));
    // The same text at the same place is not added twice, and as nothing was written the result is
    // false, just as after a failed add.
    EXPECT_FALSE(other->WriteDoseComment({60, 0}, one, text, commentClass)) << "already there: nothing added";
    Qor::Bitset every;
    every.SetFill(0xFFFFFFFF);
    // Sets the stored words as well as the fill, so that every bit reads as set. This is taken as
    // all channels and written as one comment with channel -1, so the refusal for channel 1 does
    // not apply.
    every.WordRef(0) = every.WordRef(1) = 0xFFFFFFFF;
    EXPECT_TRUE(other->WriteDoseComment({70, 0}, every, text, commentClass));
    all = RecordingComments(rec);
    EXPECT_EQ(std::count(all.begin(), all.end(), L"QZ: <9> <E>@0:70/-1"), 1);
    // The document has to let go of the host before the last reference goes, because the host is a
    // local object of this test.
    other->ReleaseHostLinks();
    other->Release();
}
