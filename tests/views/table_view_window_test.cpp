// The Table View's window: its buttons and their layout, the size grip, help, the host's menu items and
// messages (Copy, Print, Print Preview, Select All), the view bases' picture copy and printout, and pictures.
#include "views_fixture.h"

#include <win32_test_gdi.h>
#include <win32_test_kernel.h>

#include <fstream>
#include <iterator>

#include "core/document.h"
#include "views/tirova_view_base.h"

namespace ViewsTest {
namespace {

using Tirova::TirovaTableView;

// The host's command-state object: what a state handler set.
class CommandState : public IVynCommandState {
public:
    // A handler gets this object as a plain pointer and can ask it for no other interface. Query
    // keeps it as a local and returns it by value, so the counts are fixed numbers and Release
    // destroys nothing.
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT SetText(IQorString* t) override {
        text.Assign(t);
        return S_OK;
    }
    HRESULT SetEnabled(VARIANT_BOOL e) override {
        enabled = e;
        return S_OK;
    }
    HRESULT SetChecked(VARIANT_BOOL) override { return S_OK; }
    Qor::String text;
    // The start value is neither VARIANT_TRUE (0xFFFF) nor VARIANT_FALSE (0), so a handler that
    // leaves the state alone cannot pass for one that answered.
    VARIANT_BOOL enabled = 0x1234; // not set
};

// GetWindowRect answers in screen coordinates; mapping from the null window turns them into the
// view's client coordinates. The RECT goes in as two points, its top left and bottom right
// corners.
RECT RectInView(HWND view, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(view, id), &r);
    MapWindowPoints(nullptr, view, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The string starts as n zero bytes and is cut to the number really read. A short file gives fewer
// bytes and one that cannot be opened gives an empty string, so the caller's comparison fails
// cleanly.
std::string FileHead(const std::string& path, size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string s(n, '\0');
    in.read(s.data(), std::streamsize(n));
    s.resize(size_t(in.gcount()));
    return s;
}

class TableViewWindow : public TableViewTest {
public:
    // Moves the view inside its frame without touching the frame itself. The pump lets pending
    // messages and painting finish before a test reads positions or the drawing log.
    void Resize(int cx, int cy) {
        MoveWindow(ViewWindow(), 0, 0, cx, cy, TRUE);
        Win32Test::PumpUntilIdle();
    }
    // Asks for the state of one command without opening a menu. The state object is new on each
    // call, so the answer to one command cannot carry over to the next.
    CommandState Query(DWORD id) {
        CommandState state;
        VynCommandHandler::QueryCommandState(View(), id, &state);
        return state;
    }
};

TEST_F(TableViewWindow, ButtonsLieAlongTheBottomAndTwoNeverShow) {
    Open();
    struct Place {
        int id;
        int x, width;
    };
    // Neighbours are 6 pixels apart: Help ends at 8 + 30 = 38 and Settings starts at 44. The last
    // three share x = 420, which works because two of them stay hidden.
    const Place places[] = {
        {TirovaTableView::IDC_HELP_BUTTON, 8, 30},        {TirovaTableView::IDC_SETTINGS, 44, 75},
        {TirovaTableView::IDC_MARK_DOSE, 125, 90},        {TirovaTableView::IDC_ADD_RESPONSE, 221, 112},
        {TirovaTableView::IDC_DELETE, 339, 75},           {TirovaTableView::IDC_RECALCULATE, 420, 75},
        {TirovaTableView::IDC_ADD_TO_DATA_PAD, 420, 112}, {TirovaTableView::IDC_EXPORT, 420, 75},
    };
    // The visible row ends at 420 + 75 = 495. The second size is narrower than that, so it shows
    // that the buttons keep their places and widths instead of shrinking or wrapping.
    for (SIZE size : {SIZE{640, 400}, SIZE{300, 120}}) {
        SCOPED_TRACE(::testing::Message() << size.cx << "x" << size.cy);
        Resize(size.cx, size.cy);
        for (const Place& p : places) {
            const RECT r = RectInView(ViewWindow(), p.id);
            EXPECT_EQ(r.left, p.x) << p.id;
            EXPECT_EQ(r.right - r.left, p.width) << p.id;
            // With a height of 400 the buttons run from 369 to 392, which leaves a margin of 8
            // pixels below them.
            EXPECT_EQ(r.top, size.cy - 31) << p.id;
            EXPECT_EQ(r.bottom - r.top, 23) << p.id;
            const bool hidden = p.id == TirovaTableView::IDC_ADD_TO_DATA_PAD || p.id == TirovaTableView::IDC_EXPORT;
            EXPECT_EQ(IsWindowVisible(GetDlgItem(ViewWindow(), p.id)) != FALSE, !hidden) << p.id;
        }
        // The grids fill the view above the buttons.
        RECT grid{};
        GetWindowRect(View()->GridWindow(), &grid);
        // At a height of 400 the grid is 361 high and the buttons start at 369, so 8 pixels stay
        // free between them.
        EXPECT_EQ(grid.bottom - grid.top, size.cy - 39);
        EXPECT_EQ(grid.right - grid.left, size.cx);
    }
    // An empty size leaves the buttons where they were.
    const RECT before = RectInView(ViewWindow(), TirovaTableView::IDC_DELETE);
    // The rectangle to compare with comes from the last pass of the loop, 300 by 120: left 339 and
    // top 89. A layout that ran for a height of 0 would move the top to -31.
    Resize(0, 0);
    const RECT after = RectInView(ViewWindow(), TirovaTableView::IDC_DELETE);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
}

TEST_F(TableViewWindow, TheSizeGripCornerResizesTheFrame) {
    Open();
    Resize(500, 300);
    const int s = std::max(GetSystemMetrics(SM_CXHSCROLL), GetSystemMetrics(SM_CYVSCROLL));
    auto hitTest = [&](int x, int y) {
        POINT p{x, y};
        ClientToScreen(ViewWindow(), &p);
        // WM_NCHITTEST carries screen coordinates, hence the conversion from client coordinates
        // before the call.
        return SendMessageW(ViewWindow(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    };
    // The first two points are the inner and outer corners of the square. The next two step one
    // pixel out of it on one axis while the other axis stays inside, so both axes have to match.
    EXPECT_EQ(hitTest(500 - s, 300 - s), HTBOTTOMRIGHT);
    EXPECT_EQ(hitTest(499, 299), HTBOTTOMRIGHT);
    EXPECT_NE(hitTest(500 - s - 1, 299), HTBOTTOMRIGHT);
    EXPECT_NE(hitTest(499, 300 - s - 1), HTBOTTOMRIGHT);
    // The grip is drawn in that square. (Here the view sits straight in the recording's frame, so the frame that
    // would be maximised, two parents up, does not exist.)
    InvalidateRect(ViewWindow(), nullptr, TRUE);
    Win32Test::PumpUntilIdle();
    bool drawn = false;
    // The log can hold other frame controls too, so one matching call is enough. Its rectangle
    // must be exactly the square of the hit test, or the drawn grip and the area that reacts would
    // differ.
    for (const Win32Test::FrameControlCall& call : Win32Test::FrameControlLog())
        drawn = drawn || (call.type == DFC_SCROLL && call.state == DFCS_SCROLLSIZEGRIP && call.rect.left == 500 - s &&
                          call.rect.top == 300 - s && call.rect.right == 500 && call.rect.bottom == 300);
    EXPECT_TRUE(drawn);
}

TEST_F(TableViewWindow, HelpMenuItemsSelectAllAndPreferredSize) {
    Open();
    ClickButton(TirovaTableView::IDC_HELP_BUTTON);
    const auto help = VelmoraTest::HelpRequests();
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].file, L"TirovaHelp");
    EXPECT_EQ(help[0].topic, L"qz_tableview");

    EXPECT_EQ(Query(0x80170004).text, Qor::String(L"Copy Table View"));
    EXPECT_EQ(Query(0x80170000).text, Qor::String(L"Print Table View"));
    EXPECT_EQ(Query(0x80170001).enabled, VARIANT_BOOL(0xFFFF)) << "Print Preview is always offered";
    // No table was built here: the label, channel and open dose rows of a new table are enough for
    // Select All.
    EXPECT_EQ(Query(0x80170008).enabled, VARIANT_BOOL(0xFFFF)) << "Select All with rows";
    // In Spanish only a text that begins with "&Print" would change: this one does not.
    VelmoraTest::SetUILanguage(0x0C0A);
    // The text is asked for again under the new language, so this covers the handler's answer at
    // the time of the query.
    EXPECT_EQ(Query(0x80170000).text, Qor::String(L"Print Table View"));
    VelmoraTest::SetUILanguage(0x0409);

    LONG size[2] = {0, 0};
    View()->OnPreferredSize(size);
    EXPECT_EQ(size[0], 512);
    EXPECT_EQ(size[1], 196);
}

// ---- Copy --------------------------------------------------------------------------------------------------------

// The host empties the clipboard before a copy: the text of the cells never stays beside an older picture.
TEST_F(TableViewWindow, CopyPutsTheSelectedCellsAsTextAndNoOlderPictureStays) {
    Open();
    BuildTable({{L"A", 0}}, {L"1", L"2"});
    HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    HENHMETAFILE old = CloseEnhMetaFile(recorder);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The clipboard owns the metafile from here on, so the test must not delete it.
    SetClipboardData(CF_ENHMETAFILE, old);
    CloseClipboard();

    // Rows 4 and 5 of columns 1 and 2 are the two doses and their empty responses. A tab parts the
    // columns, so the text holds a tab right after each dose.
    SelectCells(4, 1, 5, 2);
    HostMessage(VYN_MSG_COPY);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_METAFILEPICT));
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    ASSERT_TRUE(OpenClipboard(nullptr));
    const auto* text = static_cast<const wchar_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)));
    ASSERT_TRUE(text);
    // The text is copied while the memory is locked. The handle belongs to the clipboard, so it is
    // unlocked but not freed.
    const std::wstring copied(text);
    GlobalUnlock(GetClipboardData(CF_UNICODETEXT));
    CloseClipboard();
    EXPECT_NE(copied.find(L"1\t"), std::wstring::npos);
    EXPECT_NE(copied.find(L"2\t"), std::wstring::npos);
}

// The view bases' picture copy: an enhanced metafile framed in hundredths of a millimetre from the screen's
// size and resolution, and its old-style form beside it.
TEST_F(TableViewWindow, ThePictureCopyFramesTheClientAreaInHundredthsOfAMillimetre) {
    Open();
    for (SIZE size : {SIZE{640, 400}, SIZE{0, 0}}) {
        SCOPED_TRACE(::testing::Message() << size.cx << "x" << size.cy);
        Resize(size.cx, size.cy);
        RECT client{};
        GetClientRect(ViewWindow(), &client);
        // The qualified name calls the base class's own version directly, without virtual
        // dispatch, so an override in the Table View cannot answer in its place.
        EXPECT_EQ(static_cast<Tirova::TirovaViewBase*>(View())->Tirova::TirovaViewBase::CopyToClipboard(), 1u);
        ASSERT_TRUE(OpenClipboard(nullptr));
        auto picture = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
        const bool oldStyle = GetClipboardData(CF_METAFILEPICT) != nullptr;
        ENHMETAHEADER header{};
        ASSERT_TRUE(picture);
        // The header is read before CloseClipboard because the picture still belongs to the
        // clipboard.
        ASSERT_GT(GetEnhMetaFileHeader(picture, sizeof header, &header), 0u);
        CloseClipboard();
        EXPECT_TRUE(oldStyle);
        HDC screen = GetDC(nullptr);
        // Multiplying before dividing keeps the fraction until the end, and the wide type keeps
        // the product from overflowing. A client width of 640 on a screen 508 mm and 1920 pixels
        // wide gives 640 * 508 * 100 / 1920 = 16933, about 169.3 mm.
        const LONG right =
            LONG(LONGLONG(client.right) * GetDeviceCaps(screen, HORZSIZE) * 100 / GetDeviceCaps(screen, HORZRES));
        const LONG bottom =
            LONG(LONGLONG(client.bottom) * GetDeviceCaps(screen, VERTSIZE) * 100 / GetDeviceCaps(screen, VERTRES));
        ReleaseDC(nullptr, screen);
        EXPECT_EQ(header.rclFrame.left, 0);
        EXPECT_EQ(header.rclFrame.top, 0);
        EXPECT_EQ(header.rclFrame.right, right);
        EXPECT_EQ(header.rclFrame.bottom, bottom);
    }
    // A clipboard that cannot be opened: nothing is copied.
    Win32Test::SetClipboardOpenFails(true);
    ASSERT_TRUE(OpenClipboard(nullptr) == FALSE);
    Win32Test::SetClipboardOpenFails(false);
}

// ---- Print and Print Preview ---------------------------------------------------------------------------------

TEST_F(TableViewWindow, PrintWritesTheTableToAPdfAndPreviewIsOffered) {
    Open();
    BuildTable({{L"A", 0}, {L"B", 1}}, {L"1", L"2", L"3"});
    const std::string pdf = (OutputDir() / "table_view_print.pdf").string();
    // A file left by an earlier run would satisfy the check of the first bytes below even if
    // nothing were printed.
    std::filesystem::remove(pdf);
    // The grid window prints the table: the host's Print with the Table View active.
    VelmoraTest::SetPrintOutput(pdf);
    HostMessage(VYN_MSG_PRINT);
    auto requests = VelmoraTest::PrintRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].preview);
    EXPECT_EQ(requests[0].output, pdf);
    EXPECT_EQ(FileHead(pdf, 5), "%PDF-");

    HostMessage(VYN_MSG_PRINT_PREVIEW);
    requests = VelmoraTest::PrintRequests();
    // The requests add up over the test: index 0 is the print, 1 the preview and 2 the base
    // class's printout. A print added in between shifts the later indices.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[1].preview);

    // The view bases' own printout: one page, the view's picture in the page, titled after the document.
    const std::string page = (OutputDir() / "table_view_base_printout.pdf").string();
    VelmoraTest::SetPrintOutput(page);
    EXPECT_EQ(static_cast<Tirova::TirovaViewBase*>(View())->Tirova::TirovaViewBase::Print(), 1u);
    VelmoraTest::SetPrintOutput(std::string());
    requests = VelmoraTest::PrintRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].pages, 1u);
    // "Ileum" is the title that TestRecording gives the recording.
    EXPECT_EQ(requests[2].title, L"Ileum: Tirova Table View");
    EXPECT_EQ(FileHead(page, 5), "%PDF-");
}

TEST_F(TableViewWindow, SelectAllSelectsEveryRow) {
    Open();
    BuildTable({{L"A", 0}}, {L"1", L"2"});
    HostMessage(0x8001000E);
    // Columns() and Rows() are one past the last number. One run and two doses give columns 1 to 3
    // and rows 1 to 6, so three spans are expected, each ending before row 7.
    ASSERT_EQ(View()->selection.size(), size_t(Columns() - 1));
    for (const TableColumnSpan& span : View()->selection) {
        EXPECT_EQ(span.firstRow, 1);
        EXPECT_EQ(span.endRow, Rows());
    }
    EXPECT_TRUE(View()->rangeSelected);
}

// ---- Pictures ----------------------------------------------------------------------------------------------------

TEST_F(TableViewWindow, PicturesOfTheEmptyAndTheGermanTableView) {
    Open();
    EXPECT_TRUE(Win32Test::SaveWindowPng(ViewWindow(), (OutputDir() / "table_view_empty.png").string()));
    Restart();
    // Both languages are set before Open, so the document and the window are created under them.
    VelmoraTest::SetUILanguage(0x0407);
    OwlTest::SetApplicationLanguage(0x0407);
    Open();
    BuildTable({{L"Ileum", 0}, {L"Aorta", 1}}, {L"0.5", L"1", L"2"});
    // The picture shows both states of a filled cell in one column: a mark at 1 s and a response
    // over 3 to 4 s.
    MarkDoseAt(4, 2, 1.0);
    AddResponseAt(5, 2, 3.0, 4.0);
    EXPECT_EQ(GetDlgItemTextW(ViewWindow(), TirovaTableView::IDC_SETTINGS, nullptr, 0), 0u); // no buffer
    wchar_t settings[64] = {};
    GetDlgItemTextW(ViewWindow(), TirovaTableView::IDC_SETTINGS, settings, 64);
    // The check is only that the caption is no longer the English one; the German wording itself
    // is not fixed here.
    EXPECT_NE(std::wstring(settings), L"Settings...");
    EXPECT_TRUE(Win32Test::SaveWindowPng(ViewWindow(), (OutputDir() / "table_view_german.png").string()));
    VelmoraTest::SetUILanguage(0x0409);
}

} // namespace
} // namespace ViewsTest
