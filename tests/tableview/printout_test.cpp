// Printing grids: the host prints each grid's printout on the printer, page by page, into a PDF; the pages hold
// every printed row and column once, titles on the first page of each strip and row labels on the first strip.
#include <regex>
#include <set>

#include "table_fixture.h"
#include "tableview/grid_printout.h"

namespace TableViewTest {
namespace {

struct PrintedText {
    int page;
    std::string op;
    std::wstring text;
    long x, y;
};

std::vector<PrintedText> PrintedTexts() {
    std::vector<PrintedText> texts;
    for (int page = 0; page < Win32Test::GetPrintedPageCount(); ++page)
        for (const auto& call : Win32Test::GetPrintedPageCallLog(page))
            if ((call.op == "ExtTextOutW" || call.op == "TextOutW") && !call.text.empty())
                texts.push_back(PrintedText{page, call.op, call.text, call.args[0], call.args[1]});
    return texts;
}

class Printing : public TableViewFixture {
protected:
    void SetUp() override {
        TableViewFixture::SetUp();
        Win32Test::PrinterSetup printer;
        printer.pdfPath =
            (OutputDir() / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".pdf"))
                .string();
        Win32Test::SetPrinter(printer);
    }
};

TEST_F(Printing, EveryRowAndColumnOfALongWideTableIsPrintedOnce) {
    table.main = NumberedTable(501, 31);
    Show(0x161);
    View()->Print(false);
    const std::vector<PrintedText> texts = PrintedTexts();
    const int pages = Win32Test::GetPrintedPageCount();
    ASSERT_GT(pages, 1);
    EXPECT_EQ(Win32Test::GetLastPdfPath(), Win32Test::GetPrinter().pdfPath);
    const auto requests = VelmoraTest::PrintRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, L"Experiment 1: Test Table");
    EXPECT_EQ(int(requests[0].pages), pages);

    std::map<std::wstring, int> cells, labels;
    std::map<int, std::set<std::wstring>> titlesByPage;
    std::set<int> labelPages;
    const std::wregex cell(L"r(\\d+)c(\\d+)"), label(L"L\\d+"), title(L"T\\d+");
    for (const PrintedText& t : texts) {
        if (std::regex_match(t.text, cell))
            ++cells[t.text];
        else if (std::regex_match(t.text, label)) {
            ++labels[t.text];
            labelPages.insert(t.page);
        } else if (std::regex_match(t.text, title))
            titlesByPage[t.page].insert(t.text);
    }
    EXPECT_EQ(cells.size(), size_t(500 * 30));
    for (const auto& [text, count] : cells)
        EXPECT_EQ(count, 1) << text;
    EXPECT_EQ(labels.size(), 500u);
    for (const auto& [text, count] : labels)
        EXPECT_EQ(count, 1) << text;

    // Pages run strip by strip within each vertical page: titles on the first page of each strip only, and every
    // column title once; labels only on the first strip.
    const int strips = int(titlesByPage.size());
    EXPECT_EQ(pages % strips, 0);
    std::set<std::wstring> allTitles;
    for (const auto& [page, titles] : titlesByPage) {
        EXPECT_LT(page, strips) << "titles on a later page";
        for (const std::wstring& t : titles)
            EXPECT_TRUE(allTitles.insert(t).second) << t;
    }
    EXPECT_EQ(allTitles.size(), 30u);
    EXPECT_GT(strips, 1);
    for (int page : labelPages)
        EXPECT_EQ(page % strips, 0);
}

TEST_F(Printing, PagesCountWholeRowsSoTheLastRowsAreNotLost) {
    // Many rows on a page whose height is not a whole number of rows.
    table.main = NumberedTable(170, 2);
    Show(0x141);
    View()->Print(false);
    std::set<std::wstring> printed;
    for (const PrintedText& t : PrintedTexts())
        printed.insert(t.text);
    for (int r = 1; r < 170; ++r)
        EXPECT_TRUE(printed.count(L"r" + std::to_wstring(r) + L"c1")) << r;
}

TEST_F(Printing, TheFiguresOfAPage) {
    table.main = NumberedTable(30, 3);
    Show(0x161);
    auto* printout = new TVF_Grid::GridPrintout(Qor::String(L"p"), manager, 8, Main(), true, true);
    printout->AddRef();
    HDC printer = ::CreateDCW(L"winspool", L"PDF Printer", nullptr, nullptr);
    RECT page{0, 0, ::GetDeviceCaps(printer, HORZRES), ::GetDeviceCaps(printer, VERTRES)};
    printout->SetDCs(&page, printer, nullptr);
    DWORD pages = 0;
    printout->GetPageCount(&pages);
    EXPECT_EQ(printout->strips, 1);
    EXPECT_EQ(int(pages), printout->verticalPages);
    EXPECT_EQ(pages, 1u);
    TEXTMETRICW tm{};
    LOGFONTW lf = Main()->cellFont->GetObject();
    lf.lfHeight = lf.lfHeight * 300 / 96;
    HFONT font = ::CreateFontIndirectW(&lf);
    HGDIOBJ old = ::SelectObject(printer, font);
    ::GetTextMetricsW(printer, &tm);
    ::SelectObject(printer, old);
    ::DeleteObject(font);
    EXPECT_EQ(printout->rowHeight, int(tm.tmHeight * 1.4));
    EXPECT_EQ(printout->HasPage(0), S_OK);
    EXPECT_EQ(printout->HasPage(1), S_FALSE);

    // A half-millimetre line at 300 dpi is 5 device units.
    ::StartDocW(printer, nullptr);
    ::StartPage(printer);
    Win32Test::EnableGdiCallLog(printer, true);
    printout->PrintPage(0, 0);
    int frames = 0;
    for (const auto& call : Win32Test::GetGdiCallLog(printer))
        if (call.op == "Rectangle" && call.penWidth > 0) { // the others bound clip paths
            ++frames;
            EXPECT_EQ(call.penWidth, 5);
        }
    EXPECT_EQ(frames, 2 + 29); // the column titles and the row labels
    ::EndPage(printer);
    ::EndDoc(printer);
    printout->SetDCs(&page, nullptr, nullptr);
    printout->Release();
    ::DeleteDC(printer);
}

TEST_F(Printing, TrailingPlaceholdersCloseTheTableAndAreNotPrinted) {
    table.main = NumberedTable(6, 5);
    for (auto& row : table.main)
        row[4] = Cell{L"open", TCA_Placeholder};                                  // the open-entry column
    table.main[5] = std::vector<Cell>(5, Cell{L"<Enter Dose>", TCA_Placeholder}); // the open-entry row
    table.main[3][2] = Cell{L"middle", TCA_Placeholder};
    table.main[1][2].attr |= TCA_Placeholder; // a run column whose label is still a placeholder
    Show(0x161);
    View()->Print(false);
    std::set<std::wstring> printed;
    for (const PrintedText& t : PrintedTexts())
        printed.insert(t.text);
    EXPECT_FALSE(printed.count(L"open"));
    EXPECT_FALSE(printed.count(L"<Enter Dose>"));
    EXPECT_FALSE(printed.count(L"middle")); // placeholders print empty
    EXPECT_TRUE(printed.count(L"r4c2"));    // the column with a placeholder label still prints
    EXPECT_TRUE(printed.count(L"r4c1"));
    EXPECT_FALSE(printed.count(L"L5")); // the open row's label
    EXPECT_TRUE(printed.count(L"L4"));
}

TEST_F(Printing, AGridWithoutRowsPrintsOnePageOfTitles) {
    table.main = NumberedTable(1, 4);
    Show(0x141);
    View()->Print(false);
    EXPECT_EQ(Win32Test::GetPrintedPageCount(), 1);
    std::set<std::wstring> printed;
    for (const PrintedText& t : PrintedTexts())
        printed.insert(t.text);
    EXPECT_EQ(printed, (std::set<std::wstring>{L"T1", L"T2", L"T3"}));
}

TEST_F(Printing, APreviewDrawsThePagesAgainstThePrinter) {
    table.main = NumberedTable(40, 3);
    Show(0x141);
    View()->Print(true);
    const auto requests = VelmoraTest::PrintRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].preview);
    EXPECT_EQ(requests[0].pages, 1u);
    // The printing flag of the grid ends with its printout.
    EXPECT_FALSE(Main()->printing);
}

TEST_F(Printing, PagesOfAPrintoutAsPictures) {
    table.main = NumberedTable(121, 16);
    table.main[1][3] = Cell{L"2", 0x1A};
    Show(0x161);
    View()->Print(false);
    ASSERT_GE(Win32Test::GetPrintedPageCount(), 2);
    ASSERT_TRUE(Win32Test::RenderPrintedPagePng(0, (OutputDir() / "printout_page1.png").string(), 0.25));
    ASSERT_TRUE(Win32Test::RenderPrintedPagePng(1, (OutputDir() / "printout_page2.png").string(), 0.25));
}

} // namespace
} // namespace TableViewTest
