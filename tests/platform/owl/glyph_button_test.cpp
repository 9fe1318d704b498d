// The glyph button's classic face: its button bitmap shows its light-grey background in the face colour, and
// the button keeps its glyph in a cel array that the classic face paints from.
#include "owl_fixture.h"

#include <owl/celarray.h>
#include <owl/glyphbtn.h>

namespace {

using GlyphButtons = OwlTestBase;

// A 6 x 4 bitmap: light grey with a dark-red column at x = 2.
HBITMAP MakeGreyGlyph() {
    owl::TScreenDC screen;
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 6, 4);
    HDC dc = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            ::SetPixel(dc, x, y, x == 2 ? RGB(128, 0, 0) : RGB(192, 192, 192));
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return bitmap;
}

COLORREF PixelOf(const owl::TBitmap& bitmap, int x, int y) {
    owl::TMemoryDC dc;
    dc.SelectObject(bitmap);
    return ::GetPixel(dc, x, y);
}

class CelButton : public owl::TGlyphButton {
public:
    using TGlyphButton::TGlyphButton;
    const owl::TCelArray* Cels() const { return CelArray; }
};

TEST_F(GlyphButtons, AButtonBitmapShowsItsBackgroundInTheFaceColour) {
    const owl::TColor face(10, 200, 30);
    owl::TBtnBitmap bitmap(MakeGreyGlyph(), face);
    EXPECT_EQ(PixelOf(bitmap, 0, 0), face.GetValue());
    EXPECT_EQ(PixelOf(bitmap, 2, 1), RGB(128, 0, 0));
    owl::TBtnBitmap standard(MakeGreyGlyph());
    EXPECT_EQ(PixelOf(standard, 5, 3), owl::TColor(owl::TColor::Sys3dFace).GetValue());
}

TEST_F(GlyphButtons, TheClassicFacePaintsFromTheCelArray) {
    std::unique_ptr<owl::TWindow> frame(MakeFrame(200, 100));
    auto* button = new CelButton(frame.get(), 9, L"", 10, 10, 40, 30);
    button->Create();
    EXPECT_EQ(button->Cels(), nullptr);
    button->SetGlyph(new owl::TBtnBitmap(MakeGreyGlyph(), owl::TColor(10, 200, 30)));
    ASSERT_NE(button->Cels(), nullptr);
    EXPECT_EQ(button->Cels()->CelSize(), owl::TSize(6, 4));
    button->Invalidate();
    Win32Test::PumpUntilIdle();
    // The glyph is centred in the face: its dark column lands at (40 - 6) / 2 + 2.
    int left = (40 - 6) / 2, top = (30 - 4) / 2;
    EXPECT_EQ(Win32Test::WindowPixel(button->GetHandle(), left + 2, top + 1), RGB(128, 0, 0));
    EXPECT_EQ(Win32Test::WindowPixel(button->GetHandle(), left, top + 1), RGB(10, 200, 30));

    // Disabled, the glyph is embossed: its ink in the shadow colour, the highlight one pixel down and right, its
    // background left out.
    button->EnableWindow(false);
    Win32Test::PumpUntilIdle();
    EXPECT_EQ(Win32Test::WindowPixel(button->GetHandle(), left + 2, top + 1), ::GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(Win32Test::WindowPixel(button->GetHandle(), left + 3, top + 2), ::GetSysColor(COLOR_3DHILIGHT));
    EXPECT_EQ(Win32Test::WindowPixel(button->GetHandle(), left, top + 1), ::GetSysColor(COLOR_3DFACE));
}

} // namespace
