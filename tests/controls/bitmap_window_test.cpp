// The bitmap window: the bitmap without its corner colour on the dialog's face, a partial repaint that keeps the
// picture in place, the empty face, the fallback copy, ownership, and a picture of the Settings Warning line.
#include "controls_fixture.h"

#include <owl/static.h>

#include "controls/bitmap_window.h"
#include "controls/resource_instance.h"

namespace {

using QorControls::BitmapWindow;

constexpr int InvalidSettingMark = 143;

class BitmapWindowTest : public ControlsTestBase {
protected:
    void SetUp() override {
        ControlsTestBase::SetUp();
        dialog = std::make_unique<owl::TWindow>(static_cast<owl::TWindow*>(nullptr), L"Settings Warning");
        dialog->Attr.Style = WS_POPUP | WS_VISIBLE;
        dialog->Attr.X = 60;
        dialog->Attr.Y = 60;
        dialog->Attr.W = 270;
        dialog->Attr.H = 40;
        dialog->SetBkgndColor(::GetSysColor(COLOR_3DFACE));
        dialog->Create();
        // The template's placeholders, as the dialog manager would make them.
        ::CreateWindowExW(0, L"STATIC", L"The invalid settings are marked with a", WS_CHILD | WS_VISIBLE, 8, 12, 236,
                          16, dialog->GetHandle(), reinterpret_cast<HMENU>(1165), nullptr, nullptr);
        ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 246, 14, 12, 12, dialog->GetHandle(),
                          reinterpret_cast<HMENU>(BitmapWindow::ControlId), nullptr, nullptr);
    }
    void TearDown() override {
        dialog.reset();
        ControlsTestBase::TearDown();
    }
    BitmapWindow* Attach(owl::TBitmap* bitmap) {
        auto* window = new BitmapWindow(dialog.get(), bitmap);
        dialog->CreateChildren();
        Win32Test::PumpUntilIdle();
        return window;
    }
    static owl::TBitmap* Mark() { return new owl::TBitmap(GetLibraryResourceInstance(), InvalidSettingMark); }
    std::vector<COLORREF> Pixels(HWND window) const {
        std::vector<COLORREF> all;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                all.push_back(Win32Test::WindowPixel(window, x, y));
        return all;
    }
    std::unique_ptr<owl::TWindow> dialog;
};

TEST_F(BitmapWindowTest, TheCornerColourShowsTheDialogsFace) {
    BitmapWindow* window = Attach(Mark());
    EXPECT_TRUE(window->GetStyle() & SS_NOTIFY);
    const COLORREF face = ::GetSysColor(COLOR_3DFACE);
    EXPECT_EQ(Win32Test::WindowPixel(window->GetHandle(), 0, 0), face);
    EXPECT_EQ(Win32Test::WindowPixel(window->GetHandle(), 11, 0), face);
    EXPECT_EQ(Win32Test::WindowPixel(window->GetHandle(), 3, 7), RGB(220, 30, 30));
    EXPECT_EQ(Win32Test::WindowPixel(window->GetHandle(), 5, 4), RGB(255, 255, 255)); // the exclamation mark
}

TEST_F(BitmapWindowTest, APartialRepaintKeepsThePictureInPlace) {
    BitmapWindow* window = Attach(Mark());
    const std::vector<COLORREF> whole = Pixels(window->GetHandle());
    RECT corner{5, 5, 9, 9};
    ::InvalidateRect(window->GetHandle(), &corner, TRUE);
    ::UpdateWindow(window->GetHandle());
    EXPECT_EQ(Pixels(window->GetHandle()), whole);
}

TEST_F(BitmapWindowTest, WithoutABitmapTheWindowIsAnEmptyFace) {
    BitmapWindow* window = Attach(nullptr);
    for (COLORREF c : Pixels(window->GetHandle()))
        EXPECT_EQ(c, ::GetSysColor(COLOR_3DFACE));
}

TEST_F(BitmapWindowTest, WhenTheColourKeyedCopyFailsTheBitmapIsCopiedAsItIs) {
    Win32Test::SetTransparentBltFails(true);
    BitmapWindow* window = Attach(Mark());
    EXPECT_EQ(Win32Test::WindowPixel(window->GetHandle(), 0, 0), RGB(0, 255, 0));
}

TEST_F(BitmapWindowTest, TheBitmapGoesWithTheWindow) {
    const int before = Win32Test::GetLiveGdiObjectCount();
    BitmapWindow* window = Attach(Mark());
    EXPECT_GT(Win32Test::GetLiveGdiObjectCount(), before);
    delete window;
    EXPECT_EQ(Win32Test::GetLiveGdiObjectCount(), before);
}

TEST_F(BitmapWindowTest, PictureOfTheSettingsWarningLine) {
    Attach(Mark());
    auto* label = new owl::TStatic(dialog.get(), 1165);
    dialog->CreateChildren();
    (void)label;
    Win32Test::PumpUntilIdle();
    PictureSheet sheet(270, 40);
    sheet.Paste(dialog->GetHandle(), 0, 0);
    EXPECT_TRUE(sheet.Save(PictureDir() / "bitmap_window.png", 3));
}

} // namespace
