// The main grid's toolbar: where it sits and when it shows, the toggle driven by injected clicks on the virtual
// clock, the state set by the owner, command enabling at idle time, and pictures of a grid with the toggle up and
// down.
#include <owl/btntextg.h>

#include <vssym32.h>

#include "controls/ux_button_gadget.h"
#include "table_fixture.h"
#include "tableview/grid_toolbar.h"
#include "tableview/snap_gadget_window.h"

namespace TableViewTest {
namespace {

class GridToolbar : public TableViewFixture {
protected:
    void SetUp() override {
        TableViewFixture::SetUp();
        table.main = NumberedTable(40, 4); // more rows than fit: the vertical bar shows
    }
    TVF_Grid::SnapGadgetWindowBase* Toolbar() const { return Main()->toolbar; }
    UxSizableButtonGadget* Button() const { return Toolbar()->Button(); }
    // A click in the middle of the toggle, then what it posted.
    void ClickToggle() {
        const owl::TRect b = Button()->GetBounds();
        Win32Test::Click(Toolbar()->GetHandle(), (b.left + b.right) / 2, (b.top + b.bottom) / 2);
        Pump();
    }
    std::vector<LONG> LatestCalls() const {
        std::vector<LONG> states;
        for (const ActionCall& c : actions.Of("latest")) {
            EXPECT_EQ(c.flags, TVF_MainGridFlag);
            states.push_back(LONG(c.kind));
        }
        return states;
    }
    // The toolbar's rectangle in the grid's client coordinates.
    RECT ToolbarInGrid() const {
        RECT r{};
        ::GetWindowRect(Toolbar()->GetHandle(), &r);
        ::MapWindowPoints(nullptr, Main()->GetHandle(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    int LastButtonThemeState() const {
        int state = -1;
        for (const auto& call : Win32Test::GetThemeCallLog())
            if (call.function == "DrawThemeBackground" && call.themeClass == L"BUTTON" && call.part == BP_PUSHBUTTON)
                state = call.state;
        return state;
    }
    void Repaint() const {
        Win32Test::ClearThemeCallLog();
        Toolbar()->Invalidate(true);
        Pump();
    }
};

TEST_F(GridToolbar, SitsBelowTheVerticalBarAsWideAsItAndHoldsTheWholeFace) {
    Show(TVS_Toolbar);
    ASSERT_NE(Toolbar(), nullptr);
    ASSERT_NE(Button(), nullptr);
    EXPECT_EQ(Button()->GetId(), 1006);
    EXPECT_EQ(Button()->GetButtonState(), owl::TButtonGadget::Up);
    EXPECT_EQ(Button()->GetButtonType(), owl::TButtonGadget::NonExclusive);
    EXPECT_EQ(Button()->GetFlags() & owl::TGadget::gfPostToWindow, 0u); // its command goes to the grid
    ASSERT_NE(Button()->GetFace(), nullptr);                            // the module's PNG face
    EXPECT_EQ(Button()->GetFace()->GetPixelFormat(), PixelFormat32bppPARGB);

    TVF_Grid::GridControl* grid = Main();
    ASSERT_TRUE(grid->vBarShown);
    EXPECT_TRUE(::IsWindowVisible(Toolbar()->GetHandle()));
    const int vb = ::GetSystemMetrics(SM_CXVSCROLL);
    const int hb = grid->hBarShown ? ::GetSystemMetrics(SM_CYHSCROLL) : 0;
    // The face's height plus the button's margins (3 above, 4 below) and borders (3 each side).
    const int tb = int(Button()->GetFace()->GetHeight()) + 3 + 4 + 3 + 3;
    EXPECT_EQ(TVF_Grid::GridToolbarHeight(Toolbar()), tb);
    const RECT r = ToolbarInGrid();
    EXPECT_EQ(r.left, grid->width - vb - 1);
    EXPECT_EQ(r.right - r.left, vb);
    EXPECT_EQ(r.top, grid->height - hb - tb + 1);
    EXPECT_EQ(r.bottom - r.top, tb);
    RECT bar{};
    ::GetWindowRect(grid->vBar->GetHandle(), &bar);
    ::MapWindowPoints(nullptr, grid->GetHandle(), reinterpret_cast<POINT*>(&bar), 2);
    EXPECT_EQ(bar.bottom, r.top + 1); // the bar ends where the toolbar starts
    // The button, and the face inside it, fit the bar's width: nothing of the face is cut off.
    const owl::TRect b = Button()->GetBounds();
    EXPECT_GE(b.left, 0);
    EXPECT_LE(b.right, vb);
    EXPECT_GE(Button()->GetBitmapOrigin().x, 0);
    EXPECT_LE(Button()->GetBitmapOrigin().x + int(Button()->GetFace()->GetWidth()), b.Width());
}

TEST_F(GridToolbar, HidesAndReappearsWithTheVerticalBar) {
    Show(TVS_Toolbar);
    ASSERT_TRUE(::IsWindowVisible(Toolbar()->GetHandle()));
    table.main = NumberedTable(3, 4); // all rows fit
    ASSERT_EQ(manager->Refresh(0), S_OK);
    Pump();
    EXPECT_FALSE(Main()->vBarShown);
    EXPECT_FALSE(::IsWindowVisible(Toolbar()->GetHandle()));
    table.main = NumberedTable(40, 4);
    ASSERT_EQ(manager->Refresh(0), S_OK);
    Pump();
    EXPECT_TRUE(Main()->vBarShown);
    EXPECT_TRUE(::IsWindowVisible(Toolbar()->GetHandle()));
}

TEST_F(GridToolbar, AddedByALaterStyleItIsHiddenWhileTheBarIsAndStays) {
    table.main = NumberedTable(3, 4);
    Show(0);
    ASSERT_EQ(Toolbar(), nullptr);
    ASSERT_FALSE(Main()->vBarShown);
    ASSERT_EQ(manager->SetStyle(TVS_Toolbar), S_OK);
    ASSERT_NE(Toolbar(), nullptr);
    EXPECT_FALSE(::IsWindowVisible(Toolbar()->GetHandle()));
    // Once wanted, the toolbar stays.
    ASSERT_EQ(manager->SetStyle(0), S_OK);
    ASSERT_NE(Toolbar(), nullptr);
    table.main = NumberedTable(40, 4);
    ASSERT_EQ(manager->Refresh(0), S_OK);
    Pump();
    EXPECT_TRUE(::IsWindowVisible(Toolbar()->GetHandle()));
}

TEST_F(GridToolbar, OnlyTheMainGridOfAViewThatAsksForItHasOne) {
    table.second = NumberedTable(40, 4); // the second grid needs its vertical bar too
    for (ULONG style : {ULONG(TVS_SecondGrid), ULONG(TVS_SecondGrid | TVS_Toolbar)}) {
        SCOPED_TRACE(style);
        manager->Release();
        manager = new TVF_TableViewMgr;
        manager->AddRef();
        Show(style, 480, 300, 60, 100, 120);
        EXPECT_EQ(Main()->toolbar != nullptr, (style & TVS_Toolbar) != 0);
        EXPECT_EQ(Second()->toolbar, nullptr);
    }
}

TEST_F(GridToolbar, EachClickFlipsTheStateAndTellsTheOwner) {
    Show(TVS_Toolbar);
    ClickToggle();
    EXPECT_TRUE(Main()->showLatestRow);
    EXPECT_EQ(Button()->GetButtonState(), owl::TButtonGadget::Down);
    EXPECT_EQ(LatestCalls(), (std::vector<LONG>{-1}));
    Win32Test::AdvanceTime(1000); // a second click, not a double click
    ClickToggle();
    EXPECT_FALSE(Main()->showLatestRow);
    EXPECT_EQ(Button()->GetButtonState(), owl::TButtonGadget::Up);
    EXPECT_EQ(LatestCalls(), (std::vector<LONG>{-1, 0}));
}

TEST_F(GridToolbar, ADoubleClickIsTwoFlips) {
    Show(TVS_Toolbar);
    const owl::TRect b = Button()->GetBounds();
    Win32Test::DoubleClick(Toolbar()->GetHandle(), (b.left + b.right) / 2, (b.top + b.bottom) / 2);
    Pump();
    EXPECT_EQ(LatestCalls(), (std::vector<LONG>{-1, 0}));
    EXPECT_EQ(Main()->showLatestRow, Button()->GetButtonState() == owl::TButtonGadget::Down);
}

TEST_F(GridToolbar, TheOwnersStateSetsThePressedLookWithoutACallback) {
    Show(TVS_Toolbar);
    Repaint();
    EXPECT_EQ(LastButtonThemeState(), PBS_NORMAL);
    ASSERT_EQ(manager->SetShowLatestRow(0, VARIANT_TRUE), S_OK);
    EXPECT_TRUE(Main()->showLatestRow);
    EXPECT_EQ(Button()->GetButtonState(), owl::TButtonGadget::Down);
    Repaint();
    EXPECT_EQ(LastButtonThemeState(), PBS_PRESSED);
    EXPECT_TRUE(actions.Of("latest").empty());
    // Button and state stay in step: the next click turns both off.
    ClickToggle();
    EXPECT_FALSE(Main()->showLatestRow);
    EXPECT_EQ(Button()->GetButtonState(), owl::TButtonGadget::Up);
    EXPECT_EQ(LatestCalls(), (std::vector<LONG>{0}));
    ASSERT_EQ(manager->SetShowLatestRow(0, VARIANT_FALSE), S_OK);
    EXPECT_EQ(Button()->GetButtonState(), owl::TButtonGadget::Up);
}

TEST_F(GridToolbar, IdleCommandEnablingKeepsTheToggleEnabled) {
    Show(TVS_Toolbar);
    Button()->SetEnabled(false);
    OwlTest::RunIdleActions();
    EXPECT_TRUE(Button()->GetEnabled());
    EXPECT_STREQ(Button()->GetText(), L""); // a bitmap-only button shows no text
    OwlTest::RunIdleActions();
    ClickToggle();
    EXPECT_EQ(LatestCalls(), (std::vector<LONG>{-1}));
}

TEST_F(GridToolbar, WhileTheColumnEndIsAtItsBaseTheOwnerIsNotTold) {
    table.main = NumberedTable(40, 1); // one column: the published end equals the first column
    Show(TVS_Toolbar);
    ASSERT_EQ(Main()->columnEnd.index, Main()->columnEnd.base);
    ClickToggle();
    EXPECT_TRUE(Main()->showLatestRow);
    EXPECT_TRUE(actions.Of("latest").empty());
}

// The grid's lower-right corner, enlarged, so the toggle can be looked at.
bool SaveCornerPng(HWND view, HWND toolbar, const std::filesystem::path& path, int scale) {
    RECT t{};
    ::GetWindowRect(toolbar, &t);
    ::MapWindowPoints(nullptr, view, reinterpret_cast<POINT*>(&t), 2);
    const int x0 = t.left - 40, y0 = t.top - 30, w = t.right - x0 + 4, h = t.bottom - y0 + 24;
    HDC screen = ::GetDC(nullptr);
    HBITMAP large = ::CreateCompatibleBitmap(screen, w * scale, h * scale);
    HDC dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, large);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = Win32Test::WindowPixel(view, x0 + x, y0 + y);
            HBRUSH brush = ::CreateSolidBrush(c == CLR_INVALID ? RGB(255, 255, 255) : c);
            RECT cell{x * scale, y * scale, (x + 1) * scale, (y + 1) * scale};
            ::FillRect(dc, &cell, brush);
            ::DeleteObject(brush);
        }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    const bool ok = Win32Test::SaveBitmapPng(large, path.string());
    ::DeleteObject(large);
    return ok;
}

TEST_F(GridToolbar, PicturesOfAGridWithItsToggleUpAndDown) {
    Show(TVS_Toolbar | TVS_SecondGrid, 480, 300, 60, 100, 80);
    const std::filesystem::path dir = OutputDir();
    const HWND view = View()->GetHandle();
    ASSERT_TRUE(Win32Test::SaveWindowPng(view, (dir / "grid_toolbar_up.png").string()));
    ASSERT_TRUE(SaveCornerPng(view, Toolbar()->GetHandle(), dir / "grid_toolbar_up_corner.png", 6));
    const COLORREF upPixel = Win32Test::WindowPixel(Toolbar()->GetHandle(), 3, 3);
    ClickToggle();
    ASSERT_EQ(Button()->GetButtonState(), owl::TButtonGadget::Down);
    // Away from the button, so it shows down rather than hot.
    Win32Test::MoveMouse(POINT{0, 0});
    Pump();
    ASSERT_TRUE(Win32Test::SaveWindowPng(view, (dir / "grid_toolbar_down.png").string()));
    ASSERT_TRUE(SaveCornerPng(view, Toolbar()->GetHandle(), dir / "grid_toolbar_down_corner.png", 6));
    EXPECT_NE(Win32Test::WindowPixel(Toolbar()->GetHandle(), 3, 3), upPixel); // the pressed look
}

TEST_F(GridToolbar, WithoutVisualStylesTheToggleWorksInTheClassicLook) {
    Win32Test::SetThemeMode(Win32Test::ThemeMode::Classic);
    Show(TVS_Toolbar);
    ASSERT_NE(Toolbar(), nullptr);
    EXPECT_EQ(Button()->GetTheme(), nullptr);
    const COLORREF upPixel = Win32Test::WindowPixel(Toolbar()->GetHandle(), 3, 3);
    ClickToggle();
    Win32Test::MoveMouse(POINT{0, 0});
    Pump();
    EXPECT_EQ(LatestCalls(), (std::vector<LONG>{-1}));
    EXPECT_EQ(Button()->GetButtonState(), owl::TButtonGadget::Down);
    EXPECT_NE(Win32Test::WindowPixel(Toolbar()->GetHandle(), 3, 3), upPixel); // OWL's sunken face
    ASSERT_TRUE(SaveCornerPng(View()->GetHandle(), Toolbar()->GetHandle(),
                              OutputDir() / "grid_toolbar_classic_down_corner.png", 6));
}

} // namespace
} // namespace TableViewTest
