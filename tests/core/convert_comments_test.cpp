// Convert Comments and the dose-row lookup.
#include "core_fixture.h"

using namespace Tirova;

namespace {

class ConvertComments : public CoreTest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        auto desc = CoreTest::MakeRecording(3, {{0.001, 2000}}, [](int, int, size_t i) { return float(i % 13); });
        desc.comments = {{0, 300, 1, L"agonist 10 mM"}, {0, 900, 1, L"agonist 30 mM"}};
        Open(desc);
        rec->OpenComplete();
    }
    // The dialog's lists for the recording's two comments, each becoming run A with its dose.
    void Choose(const wchar_t* first, const wchar_t* second) {
        const DoseCommentRef found[] = {{L"agonist 10 mM", {300, 0}, 1}, {L"agonist 30 mM", {900, 0}, 1}};
        const DoseCommentRef converted[] = {{first, {300, 0}, 1}, {second, {900, 0}, 1}};
        doc->StoreConversionLists(found, 2, converted, 2);
    }
    std::vector<std::wstring> Comments() {
        std::vector<std::wstring> out;
        for (const auto& c : rec->Comments())
            out.push_back(c.text + L"@" + std::to_wstring(c.sample) + L"/" + std::to_wstring(c.channel));
        return out;
    }
};

} // namespace

TEST_F(ConvertComments, FindDoseRowComparesTextsThenPositiveNumbers) {
    doc->SetCellText(4, 1, L"1e-1");
    doc->SetCellText(5, 1, L"0");
    doc->SetCellText(6, 1, L"2.5");
    doc->SetCellText(7, 1, L"1e-31");
    struct Case {
        const wchar_t* dose;
        bool found;
        int row;
    } cases[] = {{L"0.1", true, 4},   {L"1E-1", true, 4},       {L"0", true, 5},       {L"0.0", false, 0},
                 {L"2,5", true, 6},   {L"2.50000001", true, 6}, {L"2.5001", false, 0}, {L"", false, 0},
                 {L"Dose", false, 0}, {L"1e-32", true, 7}}; // below 1e-30 both count as equal
    for (const Case& c : cases) {
        int row = -1;
        EXPECT_EQ(doc->FindDoseRow(c.dose, row), c.found) << Qor::String(c.dose).NarrowStr();
        EXPECT_EQ(row, c.row) << Qor::String(c.dose).NarrowStr();
    }
}

TEST_F(ConvertComments, OnTheOutputChannelTheCommentIsRetextedInPlace) {
    doc->settings->record.convertOutputChannel = 1;
    Choose(L"QZ: <10> <A>", L"<not CONVERTED>");
    doc->ConvertComments();
    EXPECT_EQ(Comments(), (std::vector<std::wstring>{L"QZ: <10> <A>@300/1", L"agonist 30 mM@900/1"}));
    int row = 0;
    ASSERT_TRUE(doc->FindDoseRow(L"10", row));
    EXPECT_EQ(Text(1, 2), L"A");
    EXPECT_EQ(Text(3, 2), L"1");
    EXPECT_EQ(Text(row, 2), L"(marked)");
    EXPECT_TRUE(Cell(row, 2).marked);
    EXPECT_EQ(Cell(row, 2).doseMark, RecordPosition(300, 0));
    EXPECT_TRUE(doc->convertedTexts.empty());
    EXPECT_EQ(doc->commentsToConvert.size(), 2u) << "kept until the dialog opens again";
}

TEST_F(ConvertComments, OnAnotherChannelANewCommentReplacesTheOld) {
    doc->settings->record.convertOutputChannel = 2;
    Choose(L"QZ: <10> <A>", L"QZ: <30> <A>");
    doc->ConvertComments();
    EXPECT_EQ(Comments(), (std::vector<std::wstring>{L"QZ: <10> <A>@300/2", L"QZ: <30> <A>@900/2"}));
    EXPECT_EQ(Text(3, 2), L"2");
    int row = 0;
    ASSERT_TRUE(doc->FindDoseRow(L"30", row));
    EXPECT_TRUE(Cell(row, 2).marked) << "both doses in the one run";
    EXPECT_EQ(Cell(row, 2).channel, 2);
}

TEST_F(ConvertComments, StopEndsAfterTheCurrentEntryAndNoProgressWindowStopsNothing) {
    doc->settings->record.convertOutputChannel = 1;
    Choose(L"QZ: <10> <A>", L"QZ: <30> <A>");
    VelmoraTest::SetProgressStopAfter(1);
    doc->ConvertComments();
    VelmoraTest::SetProgressStopAfter(-1);
    EXPECT_EQ(Comments()[1], L"agonist 30 mM@900/1");
    EXPECT_TRUE(doc->convertedTexts.empty());

    Choose(L"QZ: <10> <A>", L"QZ: <30> <A>");
    VelmoraTest::SetServiceAvailable(VelmoraTest::IdOf(GUID_C203FC30, 16), false);
    doc->ConvertComments();
    VelmoraTest::SetServiceAvailable(VelmoraTest::IdOf(GUID_C203FC30, 16), true);
    EXPECT_EQ(Comments()[1], L"QZ: <30> <A>@900/1");
}
