// What the grids look like: cells by their attribute words, colours of selected and marked cells, grid lines,
// row labels, and pictures of a whole table view for a person to look at.
#include "table_fixture.h"
#include "tableview/grid_column.h"
#include "tableview/grid_editors.h"
#include "tableview/grid_printout.h"

#include <sstream>

namespace TableViewTest {
namespace {

using TVF_Grid::GridPos;
using TVF_Grid::GridRanges;

constexpr COLORREF kMarker = RGB(230, 78, 28);

// A table laid out as the dose-response Table View lays out its own: titles, run labels, repeats, channels, doses,
// and the open entries in the last row and column.
CellGrid DoseTable() {
    const ULONG title = TCA_Bold, label = TCA_LabelLeft;
    CellGrid g = {
        {{L"", title}, {L"Dose", title}, {L"Run A", title}, {L"Run B", title}, {L"", title | TCA_Placeholder}},
        {{L"Run label", label},
         {L"", 0},
         {L"Saline", TCA_EditText | TCA_Bold},
         {L"Drug", TCA_EditText | TCA_Bold},
         {L"<Run 3 Label>", TCA_EditText | TCA_Placeholder}},
        {{L"Repeat", TCA_Indent | label}, {L"", 0}, {L"1", TCA_EditText}, {L"2", TCA_EditText}, {L"", TCA_Placeholder}},
        {{L"Channel", label}, {L"", 0}, {L"2", 0x1A}, {L"-1", 0x9A}, {L"-1", 0x18}},
        {{L"1", 0},
         {L"0.1", TCA_EditText},
         {L"12.5", TCA_EditText},
         {L"11.9", TCA_EditText | TCA_Marked},
         {L"", TCA_Placeholder}},
        {{L"2", 0}, {L"1", TCA_EditText}, {L"25.1", TCA_EditText}, {L"(marked)", TCA_EditText}, {L"", TCA_Placeholder}},
        {{L"3", 0},
         {L"10", TCA_EditText},
         {L"48.0", TCA_EditText},
         {L"40.2", TCA_EditText | TCA_Hidden},
         {L"", TCA_Placeholder}},
        {{L"4", 0},
         {L"<Enter Dose>", TCA_EditText | TCA_Placeholder},
         {L"", TCA_Placeholder},
         {L"", TCA_Placeholder},
         {L"", TCA_Placeholder}},
    };
    return g;
}

struct DrawnText {
    std::wstring text;
    COLORREF colour;
    LONG weight;
    COLORREF background;
};

class Painting : public TableViewFixture {
protected:
    void SetUp() override {
        TableViewFixture::SetUp();
        table.main = DoseTable();
    }
    // Paints one grid column through the main renderer into a logging memory context.
    std::vector<DrawnText> PaintColumnTexts(int column) {
        LoggedMemoryDC dc(200, 400);
        {
            owl::TDC tdc(dc.Handle());
            const int rows = Main()->RowCount();
            TVF_Grid::UniformRowPosCursor cursor(0, 1, 1, rows + 1, 1, 16);
            View()->mainRenderer->PaintColumn(tdc, TVF_Grid::ColumnRect{column - 1, 0, 90, 0, 400}, cursor, rows + 1, 1,
                                              nullptr, nullptr);
        }
        std::vector<DrawnText> texts;
        for (const auto& call : dc.Calls("ExtTextOutW"))
            texts.push_back(DrawnText{call.text, call.textColor, call.font.lfWeight, call.bkColor});
        return texts;
    }
    COLORREF CellPixel(int row, int column, int dx = 80, int dy = 8) const {
        const TVF_Grid::GridColumn* c = Main()->pane->Column(column - 1);
        POINT p{c->x - Main()->pane->hOffset + dx, (row - 1) * 16 - Main()->pane->vOffset + dy};
        ::MapWindowPoints(PaneOf(Main()), View()->GetHandle(), &p, 1);
        return Win32Test::WindowPixel(View()->GetHandle(), p.x, p.y);
    }
};

TEST_F(Painting, ChannelCellsShowTheirTitlesByTheirAttributes) {
    Show(0x101);
    const std::vector<DrawnText> runA = PaintColumnTexts(2);
    ASSERT_EQ(runA.size(), 7u);
    EXPECT_EQ(runA[2].text, L"Heart rate"); // 0x1A: the title of channel 2, in bold
    EXPECT_EQ(runA[2].weight, FW_BOLD);
    EXPECT_EQ(runA[0].weight, FW_BOLD); // a bold run label
    EXPECT_EQ(runA[3].weight, FW_NORMAL);
    const std::vector<DrawnText> runB = PaintColumnTexts(3);
    EXPECT_EQ(runB[2].text, L"<Select Channel>"); // 0x9A: a placeholder channel, in grey and not bold
    EXPECT_EQ(runB[2].colour, ::GetSysColor(COLOR_GRAYTEXT));
    EXPECT_EQ(runB[2].weight, FW_NORMAL);
    EXPECT_EQ(runB[3].text, L"11.9"); // marked
    EXPECT_EQ(runB[3].colour, kMarker);
    EXPECT_EQ(runB[5].text, L""); // hidden
    const std::vector<DrawnText> open = PaintColumnTexts(4);
    EXPECT_EQ(open[2].text, L""); // 0x18: no title without 0x2
    EXPECT_EQ(open[0].colour, ::GetSysColor(COLOR_GRAYTEXT));
    const std::vector<DrawnText> dose = PaintColumnTexts(1);
    EXPECT_EQ(dose[6].text, L"<Enter Dose>");
    EXPECT_EQ(dose[6].colour, ::GetSysColor(COLOR_GRAYTEXT));
}

TEST_F(Painting, AMarkedCellSitsOnItsColourWhenSelected) {
    Show(0x101);
    Pump();
    EXPECT_EQ(CellPixel(2, 2), RGB(255, 255, 255));
    Main()->selection->SetSelection(GridRanges{4, 1, 5, 1, 3, 1, 4, 1});
    Pump();
    EXPECT_EQ(CellPixel(4, 3), kMarker);
    Main()->selection->SetSelection(GridRanges{4, 1, 5, 1, 2, 1, 3, 1});
    Pump();
    EXPECT_EQ(CellPixel(4, 2), ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(CellPixel(4, 3), RGB(255, 255, 255));
    const std::vector<DrawnText> runA = PaintColumnTexts(2);
    EXPECT_EQ(runA[3].colour, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
}

TEST_F(Painting, GridLinesRunAlongEachColumnsRightEdgeAndEachRowsBottom) {
    Show(0x101);
    Pump();
    const TVF_Grid::GridColumn* c = Main()->pane->Column(1);
    const COLORREF line = ::GetSysColor(COLOR_3DLIGHT);
    EXPECT_EQ(CellPixel(2, 2, c->width, 5), line);
    EXPECT_EQ(CellPixel(2, 2, 10, 15), line);
    EXPECT_EQ(CellPixel(2, 2, 10, 14), RGB(255, 255, 255));
}

TEST_F(Painting, RowLabelsAreIndentedAndSelectedRowsShaded) {
    Show(0x101);
    std::wostringstream label;
    View()->mainRenderer->RowLabel(2, 1, label);
    EXPECT_EQ(std::wstring(label.str().c_str()), L"   Repeat");
    EXPECT_EQ(label.str().back(), L'\0');
    Main()->selection->SetSelection(GridRanges{5, 1, 6, 1, 1, 1, 5, 1});
    Pump();
    POINT selected{3, 4 * 16 + 3}, other{3, 5 * 16 + 3}, past{3, 12 * 16 + 3};
    for (POINT* p : {&selected, &other, &past})
        ::MapWindowPoints(Main()->rowNumbers->GetHandle(), View()->GetHandle(), p, 1);
    EXPECT_EQ(Win32Test::WindowPixel(View()->GetHandle(), selected.x, selected.y), ::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(Win32Test::WindowPixel(View()->GetHandle(), other.x, other.y), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(Win32Test::WindowPixel(View()->GetHandle(), past.x, past.y), ::GetSysColor(COLOR_BTNFACE));
}

TEST_F(Painting, ALabelWiderThanItsPaneWidensIt) {
    table.main[5][0].text = L"A very long row label indeed";
    Show(0x101, 480, 300, 40);
    Pump();
    EXPECT_GT(Main()->rowNumberWidth, 40);
    RECT r{};
    ::GetWindowRect(Main()->rowNumbers->GetHandle(), &r);
    EXPECT_EQ(r.right - r.left, Main()->rowNumberWidth);
    // A resize of the grid goes back to the configured width until the labels widen it again.
    ::MoveWindow(Main()->GetHandle(), 0, 0, 470, 300, FALSE);
    EXPECT_EQ(Main()->rowNumberWidth, 40);
}

TEST_F(Painting, APrintoutOfASelectionSeesOnlyTheSelectedRows) {
    table.main = NumberedTable(20, 3);
    Show(0x001);
    Main()->selection->SetSelection(GridRanges{3, 1, 6, 1, 1, 1, 3, 1});
    {
        TVF_Grid::GridPrintout* printout =
            new TVF_Grid::GridPrintout(Qor::String(L"t"), manager, 8, Main(), false, true);
        printout->AddRef();
        EXPECT_EQ(Main()->RowCount(), 3);
        printout->Release();
    }
    EXPECT_EQ(Main()->RowCount(), 19);
    ASSERT_EQ(manager->SetStyle(0x101), S_OK);
    TVF_Grid::GridPrintout* printout = new TVF_Grid::GridPrintout(Qor::String(L"t"), manager, 8, Main(), false, true);
    printout->AddRef();
    EXPECT_EQ(Main()->RowCount(), 19);
    printout->Release();
}

// ---- Pictures for a person ----------------------------------------------------------------------------------------

TEST_F(Painting, PicturesOfATableView) {
    table.second = {{{L"", TCA_Bold}, {L"", TCA_Bold}, {L"", TCA_Bold}, {L"", TCA_Bold}, {L"", TCA_Bold}},
                    {{L"Mean", TCA_Bold | TCA_LabelLeft},
                     {L"", 0},
                     {L"28.5", TCA_Bold},
                     {L"26.1", TCA_Bold},
                     {L"", TCA_Placeholder}}};
    Show(0x103, 420, 260, 70, 110, 56);
    Main()->selection->SetSelection(GridRanges{5, 1, 7, 1, 1, 1, 3, 1});
    Pump();
    const std::filesystem::path dir = OutputDir();
    ASSERT_TRUE(Win32Test::SaveWindowPng(View()->GetHandle(), (dir / "table_view.png").string()));

    // Scrolled sideways: the second grid follows the main one; the marked cell is the selected one now.
    Second()->ScrollColumns(1);
    Main()->selection->SetSelection(GridRanges{4, 1, 5, 1, 3, 1, 4, 1});
    Pump();
    EXPECT_EQ(Main()->LeftColumn(), 1);
    ASSERT_TRUE(Win32Test::SaveWindowPng(View()->GetHandle(), (dir / "table_view_scrolled.png").string()));

    // An editor open on a channel cell.
    Second()->ScrollColumns(-1);
    ClickCell(Main(), 3, 2);
    ASSERT_TRUE(Main()->pane->IsEditing());
    ::SendMessageW(Main()->pane->editor->Window()->GetHandle(), CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(Win32Test::SaveWindowPng(View()->GetHandle(), (dir / "table_view_channel_list.png").string()));
}

} // namespace
} // namespace TableViewTest
