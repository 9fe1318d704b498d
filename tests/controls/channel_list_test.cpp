// Channel lists: the grammar over a table of texts (ranges, the stop at the first character that does not fit,
// the every-channel word, the user's list separator, the bounds on channel numbers), and the combo box that
// parses its edit text two seconds after the last keystroke or when the list drops down.
#include "controls_fixture.h"

#include <vector>

#include "controls/channel_list.h"

namespace {

std::vector<unsigned> BitsOf(const Qor::Bitset& set, unsigned upTo = 2048) {
    std::vector<unsigned> bits;
    for (unsigned b = 0; b < upTo; ++b)
        if (set.Test(b))
            bits.push_back(b);
    return bits;
}

using ChannelListGrammar = ControlsTestBase;

TEST_F(ChannelListGrammar, TextsAndTheChannelsTheySelect) {
    struct Case {
        const wchar_t* text;
        std::vector<unsigned> bits;
    } cases[] = {
        {L"1-4,7", {0, 1, 2, 3, 6}},
        {L"4-2", {1, 3}}, // backwards: the two ends only
        {L"3-3", {2}},
        {L"2", {1}},
        {L"1, 2", {0}}, // no spaces: the parse stops at the blank
        {L"7,", {6}},
        {L"1,x,3", {0}},
        {L"", {}},
        {L"-3", {}},
        {L"0", {}},   // there is no channel 0 (not another channel)
        {L"0-3", {}}, // nor a range from it
        {L"2,0,5", {1, 4}},
        {L"1024", {1023}}, // the highest channel
        {L"1025", {}},     // beyond it: refused
        {L"5,4000000000,6", {4, 5}},
        {L"1-4000000000", {}}, // a range beyond: refused whole, without looping over it
        {L"99999999999999999999999", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + wcslen(c.text)));
        Qor::Bitset set = Qor::ParseChannelList(c.text, L"All");
        EXPECT_EQ(BitsOf(set), c.bits);
        EXPECT_GE(set.GetWordCount(), 2u);
        EXPECT_LE(set.GetWordCount(), 32u); // never grown past the highest channel
        EXPECT_EQ(set.GetFill(), 0u);
    }
}

TEST_F(ChannelListGrammar, TheEveryChannelWordInAnyCaseSelectsEveryChannel) {
    for (const wchar_t* text : {L"All", L"aLL", L"1-3, all of them", L"channels: ALL"}) {
        Qor::Bitset set = Qor::ParseChannelList(text, L"All");
        EXPECT_EQ(set.Count(), -1) << std::string(text, text + wcslen(text));
        EXPECT_TRUE(set.Test(5000));
    }
}

TEST_F(ChannelListGrammar, TheListSeparatorIsTheUsersAndTheBoundTheRecordingsChannelCount) {
    Win32Test::SetUserLocale(L"de-DE");
    LocaleInfo::Rebuild();
    EXPECT_EQ(BitsOf(Qor::ParseChannelList(L"1;3-4", L"Alle")), (std::vector<unsigned>{0, 2, 3}));
    EXPECT_EQ(BitsOf(Qor::ParseChannelList(L"1,3", L"Alle")), (std::vector<unsigned>{0}));
    Win32Test::SetUserLocale(L"en-US");
    LocaleInfo::Rebuild();
    EXPECT_EQ(BitsOf(Qor::ParseChannelList(L"2,8,9", L"All", 8)), (std::vector<unsigned>{1, 7}));
    EXPECT_EQ(BitsOf(Qor::ParseChannelList(L"6-9", L"All", 8)), (std::vector<unsigned>{}));
}

TEST_F(ChannelListGrammar, BitsPastTheStoredWordsOfAFullSetAreNotStored) {
    Qor::Bitset all;
    all.SetFill(~0u);
    Qor::bitsetparser<Qor::Bitset> parser(all, L",", L"-");
    const std::wstring text = L"1000";
    parser.set_bitpos(text.c_str(), text.c_str() + text.size());
    EXPECT_EQ(all.GetWordCount(), 2u);
    EXPECT_TRUE(all.Test(999));
    long long at = 0;
    const std::wstring two = L"2";
    parser.set_bitpos(two.c_str(), two.c_str() + 1, &at);
    EXPECT_EQ(at, 1);
}

class ChannelListBox : public ControlsTestBase {
protected:
    class Parent : public owl::TWindow {
    public:
        using TWindow::TWindow;
        int Changes = 0;
        LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override {
            if (control && notifyCode == ChannelListComboBox::SelectionChanged)
                ++Changes;
            return TWindow::EvCommand(id, control, notifyCode);
        }
    };
    void SetUp() override {
        ControlsTestBase::SetUp();
        parent = std::make_unique<Parent>(static_cast<owl::TWindow*>(nullptr), L"parent");
        parent->Attr.Style = WS_POPUP | WS_VISIBLE;
        parent->Attr.W = 300;
        parent->Attr.H = 200;
        box = new ChannelListComboBox(parent.get(), 500, 10, 10, 200, 150);
        parent->Create();
        box->InsertString(L"Channels", -1);
        for (int ch = 1; ch <= 8; ++ch)
            box->InsertString((L"Channel " + std::to_wstring(ch)).c_str(), -1);
        box->AddHeading(0);
        box->SetFirstChannelItem(1);
        edit = ::GetWindow(box->GetHandle(), GW_CHILD);
        ASSERT_NE(edit, nullptr);
    }
    void TearDown() override {
        parent.reset();
        ControlsTestBase::TearDown();
    }
    void Type(const std::wstring& keys) {
        ::SetFocus(edit);
        Win32Test::TypeText(keys);
    }
    std::unique_ptr<Parent> parent;
    ChannelListComboBox* box = nullptr;
    HWND edit = nullptr;
};

TEST_F(ChannelListBox, OneParseFollowsTheLastKeystrokeByTwoSeconds) {
    Type(L"1-3");
    EXPECT_TRUE(box->IsEditPending());
    Win32Test::AdvanceTime(1500);
    Type(L",5"); // typing again restarts the wait
    Win32Test::AdvanceTime(1500);
    EXPECT_EQ(parent->Changes, 0);
    Win32Test::AdvanceTime(500);
    EXPECT_EQ(parent->Changes, 1);
    EXPECT_FALSE(box->IsEditPending());
    EXPECT_EQ(BitsOf(box->GetSelection()), (std::vector<unsigned>{0, 1, 2, 4}));
    // The items' check marks follow: channel n is item n.
    EXPECT_TRUE(box->IsItemChecked(1));
    EXPECT_TRUE(box->IsItemChecked(3));
    EXPECT_FALSE(box->IsItemChecked(4));
    EXPECT_TRUE(box->IsItemChecked(5));
    EXPECT_FALSE(box->IsItemChecked(0));
    Win32Test::AdvanceTime(5000);
    EXPECT_EQ(parent->Changes, 1);
}

TEST_F(ChannelListBox, DroppingTheListDownParsesAtOnce) {
    Type(L"2,4");
    box->ShowList(true);
    Win32Test::PumpUntilIdle();
    EXPECT_EQ(parent->Changes, 1);
    EXPECT_EQ(BitsOf(box->GetSelection()), (std::vector<unsigned>{1, 3}));
    Win32Test::AdvanceTime(3000); // the wait was cancelled
    EXPECT_EQ(parent->Changes, 1);
}

TEST_F(ChannelListBox, TheEveryChannelWordChecksEveryChannel) {
    Type(L"all");
    Win32Test::AdvanceTime(2000);
    for (int item = 1; item <= 8; ++item)
        EXPECT_TRUE(box->IsItemChecked(item)) << item;
    EXPECT_EQ(box->GetSelection().Count(), -1);
}

} // namespace
