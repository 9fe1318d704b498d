// The borders of edit and list-box controls: framed ones shrink their client area by the frame, draw it, and draw
// it again when the parent repaints over it; a list box's own scroll bar comes and goes with its items.
#include "dialog_template_builder.h"
#include "user_fixture.h"

using namespace UserTest;

namespace {

INT_PTR CALLBACK PlainDlgProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// The client rectangle's offset inside the window rectangle.
POINT ClientOffset(HWND hwnd) {
    RECT wr;
    GetWindowRect(hwnd, &wr);
    POINT p{0, 0};
    ClientToScreen(hwnd, &p);
    return {p.x - wr.left, p.y - wr.top};
}

// The control's outermost frame pixel (left edge, half-way down) in its top-level window's picture.
COLORREF OuterFramePixel(HWND top, HWND control) {
    RECT wr, tr;
    GetWindowRect(control, &wr);
    GetWindowRect(top, &tr);
    return Win32Test::WindowPixel(top, wr.left - tr.left, (wr.top + wr.bottom) / 2 - tr.top);
}

} // namespace

class ControlFrames : public UserFixture {};

TEST_F(ControlFrames, BorderedEditsAndListsShrinkTheirClientAndKeepTheirFrameDrawn) {
    const int edge = GetSystemMetrics(SM_CXEDGE);
    struct Case {
        const wchar_t* cls;
        DWORD style;
        DWORD ex;
        int inset;
        COLORREF outer;
    };
    const Case cases[] = {
        // Outside a dialog an edit draws a plain border itself, as a line inside its client area.
        {L"Edit", WS_BORDER, 0, 0, GetSysColor(COLOR_WINDOWFRAME)},
        {L"Edit", 0, WS_EX_CLIENTEDGE, edge, GetSysColor(COLOR_3DSHADOW)},
        // Outside a dialog a list box keeps its one-pixel line.
        {L"ListBox", WS_BORDER, 0, 1, GetSysColor(COLOR_WINDOWFRAME)},
        {L"ListBox", 0, WS_EX_CLIENTEDGE, edge, GetSysColor(COLOR_3DSHADOW)},
    };
    HWND top = TopLevel(0, 0, 240, 120);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.cls[0] == L'E' ? "edit" : "list box") << " style " << std::hex << c.style
                                        << " ex " << c.ex);
        HWND ctl = CreateWindowExW(c.ex, c.cls, L"", WS_CHILD | WS_VISIBLE | c.style, 20, 10, 100, 60, top, nullptr,
                                   nullptr, nullptr);
        ASSERT_NE(ctl, nullptr);
        RECT cr;
        GetClientRect(ctl, &cr);
        EXPECT_EQ(cr.right, 100 - 2 * c.inset);
        EXPECT_EQ(cr.bottom, 60 - 2 * c.inset);
        EXPECT_EQ(ClientOffset(ctl).x, c.inset);
        Win32Test::PumpUntilIdle();
        EXPECT_EQ(OuterFramePixel(top, ctl), c.outer);
        // The parent erases and paints over its children: the frame comes back as well as the client.
        InvalidateRect(top, nullptr, TRUE);
        Win32Test::PumpUntilIdle();
        EXPECT_EQ(OuterFramePixel(top, ctl), c.outer);
        // Moved away from where it was, the control draws its frame at its new place.
        MoveWindow(ctl, 130, 40, 100, 60, TRUE);
        Win32Test::PumpUntilIdle();
        EXPECT_EQ(OuterFramePixel(top, ctl), c.outer);
        DestroyWindow(ctl);
        Win32Test::PumpUntilIdle();
    }
}

TEST_F(ControlFrames, DialogsGiveBorderedListBoxesTheSunkenEdge) {
    DialogBuilder b(L"Lists", WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 200, 100);
    b.Item(0x83, 1170, L"", WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_EXTENDEDSEL, 7, 7, 80, 60)
        .Item(0x81, 1201, L"", WS_BORDER | ES_AUTOHSCROLL, 100, 7, 80, 14);
    HWND dlg = CreateDialogIndirectParamW(nullptr, b.Get(), nullptr, PlainDlgProc, 0);
    ASSERT_NE(dlg, nullptr);
    ShowWindow(dlg, SW_SHOW);
    Win32Test::PumpUntilIdle();
    const int edge = GetSystemMetrics(SM_CXEDGE);
    for (int id : {1170, 1201}) {
        SCOPED_TRACE(id);
        HWND ctl = GetDlgItem(dlg, id);
        EXPECT_FALSE(GetWindowLongW(ctl, GWL_STYLE) & WS_BORDER);
        EXPECT_TRUE(GetWindowLongW(ctl, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
        EXPECT_EQ(ClientOffset(ctl).x, edge);
        EXPECT_EQ(OuterFramePixel(dlg, ctl), GetSysColor(COLOR_3DSHADOW));
    }
    DestroyWindow(dlg);
}

TEST_F(ControlFrames, AListBoxShowsItsScrollBarOnlyWhileItsItemsDoNotFitAndScrollsWithIt) {
    HWND top = TopLevel(0, 0, 240, 160);
    HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, L"ListBox", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, 10,
                                10, 120, 100, top, nullptr, nullptr, nullptr);
    const int edge = GetSystemMetrics(SM_CXEDGE), bar = GetSystemMetrics(SM_CXVSCROLL);
    auto clientWidth = [&] {
        RECT r;
        GetClientRect(list, &r);
        return (int)r.right;
    };
    EXPECT_EQ(clientWidth(), 120 - 2 * edge);
    EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);
    int h = (int)SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
    RECT cr;
    GetClientRect(list, &cr);
    const int page = cr.bottom / h, count = page + 5;
    for (int i = 0; i < count; ++i)
        SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)(L"item " + std::to_wstring(i)).c_str());
    EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(clientWidth(), 120 - 2 * edge - bar);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(list, SB_VERT, &si);
    EXPECT_EQ(si.nMax, count - 1);
    EXPECT_EQ((int)si.nPage, page);

    // Selecting an item below the page scrolls it into view; the bar follows.
    SendMessageW(list, LB_SETCURSEL, count - 1, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), count - page);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), count - page);
    // A click on the bar's upper arrow scrolls one line, as a press and release would.
    RECT wr;
    GetWindowRect(list, &wr);
    POINT arrow{wr.right - edge - bar / 2, wr.top + edge + 2};
    ScreenToClient(top, &arrow);
    Win32Test::Click(top, arrow.x, arrow.y);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), count - page - 1);
    // Scrolling never goes past the last whole page.
    SendMessageW(list, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), count - page);
    SendMessageW(list, WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 0), 0);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), count - 2 * page > 0 ? count - 2 * page : 0);

    // Emptied, the bar goes again; with LBS_DISABLENOSCROLL it stays.
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(clientWidth(), 120 - 2 * edge);
    HWND kept = CreateWindowExW(0, L"ListBox", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_DISABLENOSCROLL, 140, 10,
                                80, 100, top, nullptr, nullptr, nullptr);
    EXPECT_TRUE(GetWindowLongW(kept, GWL_STYLE) & WS_VSCROLL);

    // A combo box's WS_VSCROLL belongs to its drop-down list: the closed box has no bar of its own.
    HWND combo = CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 10, 120,
                                 120, 200, top, nullptr, nullptr, nullptr);
    RECT comboWindow, comboClient;
    GetWindowRect(combo, &comboWindow);
    GetClientRect(combo, &comboClient);
    EXPECT_EQ(comboClient.right, comboWindow.right - comboWindow.left);
}
