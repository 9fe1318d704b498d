// In-cell editing: what starts an editor and seeds it, what ends it, and what the client is told.
#include "table_fixture.h"
#include "tableview/grid_editors.h"

namespace TableViewTest {
namespace {

using TVF_Grid::GridPos;
using TVF_Grid::GridRanges;

class Editing : public TableViewFixture {
protected:
    void SetUp() override {
        TableViewFixture::SetUp();
        table.main = NumberedTable(8, 5);
        table.main[7][1] = Cell{L"<Enter Dose>", TCA_EditText | TCA_Placeholder};
        table.main[1][2] = Cell{L"2", TCA_Channel | TCA_EditText};
    }
    HWND EditorWindow() const { return Main()->pane->editor ? Main()->pane->editor->Window()->GetHandle() : nullptr; }
    std::wstring EditorText() const {
        wchar_t text[256] = {};
        ::GetWindowTextW(EditorWindow(), text, 256);
        return text;
    }
    std::pair<int, int> EditorSelection() const {
        DWORD start = 0, end = 0;
        ::SendMessageW(EditorWindow(), EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
        return {int(start), int(end)};
    }
    void SelectOnly(LONG row, LONG column) {
        Main()->selection->SetSelection(GridRanges{row, 1, row + 1, 1, column, 1, column + 1, 1});
        Main()->pane->SetFocus();
    }
};

TEST_F(Editing, AKeyOnASelectedTextCellOpensTheEditorSeededWithItAsTyped) {
    Show(0x101);
    SelectOnly(3, 2);
    Win32Test::TypeText(L"7");
    ASSERT_TRUE(EditorWindow());
    EXPECT_EQ(EditorText(), L"7"); // the key's character arrives once
    EXPECT_EQ(EditorSelection(), std::make_pair(1, 1));
    Win32Test::TypeText(L"5");
    EXPECT_EQ(EditorText(), L"75");
    Win32Test::PressKey(VK_RETURN);
    EXPECT_FALSE(EditorWindow());
    ASSERT_EQ(actions.Of("edited").size(), 1u);
    EXPECT_EQ(actions.Of("edited")[0].text, L"75");
    EXPECT_EQ(actions.Of("edited")[0].row, 3);
    EXPECT_EQ(actions.Of("edited")[0].column, 2u);
    EXPECT_EQ(actions.Of("edited")[0].flags, 0x8u);
    EXPECT_EQ(::GetFocus(), PaneOf(Main()));
}

TEST_F(Editing, LettersKeepTheirCase) {
    Show(0x101);
    SelectOnly(2, 1);
    Win32Test::TypeText(L"S");
    EXPECT_EQ(EditorText(), L"S");
    Win32Test::TypeText(L"aline");
    Win32Test::PressKey(VK_TAB);
    ASSERT_EQ(actions.Of("edited").size(), 1u);
    EXPECT_EQ(actions.Of("edited")[0].text, L"Saline");
    SelectOnly(2, 1);
    Win32Test::TypeText(L"x");
    EXPECT_EQ(EditorText(), L"x");
}

TEST_F(Editing, AKeyOutsideTheSeedsOpensTheEditorWithTheTextSelected) {
    Show(0x101);
    SelectOnly(3, 2);
    Win32Test::PressKey(VK_F2);
    ASSERT_TRUE(EditorWindow());
    EXPECT_EQ(EditorText(), L"r3c2");
    EXPECT_EQ(EditorSelection(), std::make_pair(0, 4));
    // Arrows belong to the editor while it is open.
    EXPECT_FALSE(Main()->OnKeyDown(VK_LEFT, 1, 0));
    Win32Test::PressKey(VK_LEFT);
    EXPECT_TRUE(EditorWindow());
    EXPECT_EQ(SelectionOf(Main()), (std::vector<LONG>{3, 4, 2, 3}));
}

TEST_F(Editing, EscapeAndAnUnchangedTextReportNothing) {
    Show(0x101);
    SelectOnly(3, 2);
    Win32Test::PressKey(VK_F2);
    Win32Test::TypeText(L"abc");
    Win32Test::PressKey(VK_ESCAPE);
    EXPECT_FALSE(EditorWindow());
    SelectOnly(3, 2);
    Win32Test::PressKey(VK_F2);
    Win32Test::PressKey(VK_RETURN);
    EXPECT_TRUE(actions.Of("edited").empty());
}

TEST_F(Editing, APlaceholderStartsEmptyAndLeavingItUntypedIsNoEdit) {
    Show(0x101);
    ClickCell(Main(), 7, 1);
    ASSERT_TRUE(EditorWindow());
    EXPECT_EQ(EditorText(), L"");
    ClickCell(Main(), 2, 2); // the editor loses the focus
    EXPECT_FALSE(EditorWindow() && Main()->pane->editRow == 6);
    SelectOnly(7, 1);
    Win32Test::PressKey(VK_F2);
    Win32Test::PressKey(VK_ESCAPE);
    EXPECT_TRUE(actions.Of("edited").empty());

    SelectOnly(7, 1);
    Win32Test::TypeText(L"10");
    Win32Test::PressKey(VK_RETURN);
    ASSERT_EQ(actions.Of("edited").size(), 1u);
    EXPECT_EQ(actions.Of("edited")[0].text, L"10");
}

TEST_F(Editing, ClickingAnotherCellCommitsTheEdit) {
    Show(0x101);
    ClickCell(Main(), 3, 3);
    ASSERT_TRUE(EditorWindow());
    Win32Test::TypeText(L"new");
    ClickCell(Main(), 5, 1);
    ASSERT_EQ(actions.Of("edited").size(), 1u);
    EXPECT_EQ(actions.Of("edited")[0].text, L"new");
    EXPECT_EQ(actions.Of("edited")[0].row, 3);
    // The new click opened an editor of its own cell.
    EXPECT_EQ(Main()->pane->editRow, 4);
}

TEST_F(Editing, ASelectionChangeByTheOwnerClosesTheEditorSilently) {
    Show(0x101);
    ClickCell(Main(), 3, 3);
    Win32Test::TypeText(L"lost");
    ASSERT_EQ(manager->SelectCell(0, 1, 5, 6), S_OK);
    EXPECT_FALSE(EditorWindow());
    Pump();
    EXPECT_TRUE(actions.Of("edited").empty());
}

TEST_F(Editing, ADoubleClickInTheEditorCommitsAndStartsAgain) {
    Show(0x101);
    ClickCell(Main(), 4, 2);
    Win32Test::TypeText(L"q");
    ASSERT_TRUE(EditorWindow());
    RECT r{};
    ::GetClientRect(EditorWindow(), &r);
    Win32Test::DoubleClick(EditorWindow(), 5, r.bottom / 2);
    ASSERT_EQ(actions.Of("edited").size(), 1u);
    EXPECT_EQ(actions.Of("edited")[0].text, L"q");
    ASSERT_TRUE(EditorWindow());
    EXPECT_EQ(Main()->pane->editRow, 3);
}

TEST_F(Editing, AChannelCellIsEditedWithTheListOfChannelTitles) {
    Show(0x100); // not editable: a channel cell edits all the same
    ClickCell(Main(), 1, 2);
    ASSERT_TRUE(EditorWindow());
    ASSERT_TRUE(Main()->pane->editor->IsComboBox());
    HWND combo = EditorWindow();
    ASSERT_EQ(::SendMessageW(combo, CB_GETCOUNT, 0, 0), 4);
    wchar_t item[64] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, 2, (LPARAM)item);
    EXPECT_STREQ(item, L"Heart rate");
    EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    // The selection field is a cell high less 4, the items a cell high, the dropped list room for about four.
    const int cell = Main()->pane->rowHeight - 1;
    EXPECT_EQ(::SendMessageW(combo, CB_GETITEMHEIGHT, WPARAM(-1), 0), cell - 4);
    EXPECT_EQ(::SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), cell);
    RECT r{};
    ::SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&r);
    EXPECT_EQ(r.bottom - r.top, 5 * cell);
    Win32Test::ChooseComboItem(combo, 3);
    Win32Test::PressKey(VK_RETURN);
    ASSERT_EQ(actions.Of("edited").size(), 1u);
    EXPECT_EQ(actions.Of("edited")[0].text, L"3");
}

TEST_F(Editing, ADoubleClickOnAListCellRestartsTheEdit) {
    table.main[2][1].attr = TCA_EditList;
    Show(0x101);
    const POINT p = CellPoint(Main(), 2, 1);
    Win32Test::DoubleClick(PaneOf(Main()), p.x, p.y);
    EXPECT_TRUE(EditorWindow());
    EXPECT_EQ(Main()->pane->editRow, 1);
}

TEST_F(Editing, EditingAPartlyHiddenColumnScrollsItIntoView) {
    Show(0x101, 300, 200);
    ASSERT_FALSE(Main()->IsColumnVisible(GridPos{4, 1}) && Main()->pane->Column(3)->Right() <= Main()->paneWidth);
    SelectOnly(2, 3);
    Win32Test::PressKey(VK_F2);
    ASSERT_TRUE(EditorWindow());
    EXPECT_GT(Main()->LeftColumn(), 0);
    RECT editor{}, pane{};
    ::GetWindowRect(EditorWindow(), &editor);
    ::GetWindowRect(PaneOf(Main()), &pane);
    EXPECT_GE(editor.left, pane.left);
    EXPECT_LE(editor.right, pane.right);
}

} // namespace
} // namespace TableViewTest
