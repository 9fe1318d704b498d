// Themed gadget windows and PNG button faces: PNG resources as premultiplied bitmaps and the failures of loading
// them, the face and text layout, the theme states and the pushed overlay, the faces of each state, the slots of
// SetFace, hot and pressed following the pointer, command enabling, and a picture of the toolbar.
#include "controls_fixture.h"

#include <owl/applicat.h>

#include <vssym32.h>
#include <win32_resource_table.h>

#include "controls/gdiplus_bitmap.h"
#include "controls/gdiplus_starter.h"
#include "controls/resource_instance.h"
#include "controls/ux_button_gadget.h"
#include "controls/ux_gadget_window.h"

namespace {

using QorControls::UxBorderlessGadgetWindow;

constexpr UINT SettingsFace = 269, TableFace = 270, AnalysisFace = 271, ResultsFace = 272;

class UxToolbarTest : public ControlsTestBase {
protected:
    void SetUp() override {
        ControlsTestBase::SetUp();
        GdiplusStarter::EnsureStarted();
        owner = std::make_unique<CommandRecorder>(static_cast<owl::TWindow*>(nullptr), L"grid");
        owner->Attr.Style = WS_POPUP | WS_VISIBLE;
        owner->Attr.X = 40;
        owner->Attr.Y = 40;
        owner->Attr.W = 300;
        owner->Attr.H = 120;
        bar = new UxBorderlessGadgetWindow(owner.get(), new owl::TGadgetWindowFont2());
        bar->Attr.X = 10;
        bar->Attr.Y = 10;
        bar->SetShrinkWrap(true, true);
    }
    void TearDown() override {
        owner.reset();
        ControlsTestBase::TearDown();
    }
    // A bitmap-style toggle with a face from the library's PNG resource, shrink-wrapped, as the grid toolbar makes
    // its button.
    UxSizableButtonGadget* AddFaceButton(int id, UINT face) {
        auto* button = new UxSizableButtonGadget(id, owl::TResId());
        delete button->SetFace(0, LoadPngResourceBitmap(face));
        button->SetShrinkWrap(true, true);
        bar->Insert(*button);
        return button;
    }
    COLORREF Pixel(owl::TGadget* g, int x, int y) const {
        return Win32Test::WindowPixel(bar->GetHandle(), g->GetBounds().left + x, g->GetBounds().top + y);
    }
    int LastThemeState() const {
        int state = -1;
        for (const auto& call : Win32Test::GetThemeCallLog())
            if (call.function == "DrawThemeBackground" && call.themeClass == L"BUTTON" && call.part == BP_PUSHBUTTON)
                state = call.state;
        return state;
    }
    void Repaint() {
        Win32Test::ClearThemeCallLog();
        bar->Invalidate(true);
        Win32Test::PumpUntilIdle();
    }
    std::unique_ptr<CommandRecorder> owner;
    UxBorderlessGadgetWindow* bar = nullptr;
};

TEST_F(UxToolbarTest, APngResourceBecomesAPremultipliedBitmap) {
    std::unique_ptr<Gdiplus::Bitmap> face(LoadPngResourceBitmap(ResultsFace));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->GetPixelFormat(), PixelFormat32bppPARGB);
    EXPECT_EQ(face->GetWidth(), 16u);
    EXPECT_EQ(face->GetHeight(), 16u);
    Gdiplus::Color corner, axis, point;
    face->GetPixel(15, 0, &corner);
    face->GetPixel(1, 5, &axis);   // the black y axis
    face->GetPixel(14, 3, &point); // a red data point
    EXPECT_EQ(corner.GetA(), 0);
    EXPECT_EQ(axis.GetValue(), Gdiplus::Color(255, 0, 0, 0).GetValue());
    EXPECT_EQ(point.GetValue(), Gdiplus::Color(255, 220, 0, 0).GetValue());
    // An id the module has no PNG for.
    EXPECT_EQ(LoadPngResourceBitmap(1999), nullptr);
}

TEST_F(UxToolbarTest, EveryFailingStepOfALoadGivesFalseAndHoldsNoMemory) {
    static const BYTE junk[] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    static const Win32ResourceItem items[] = {
        {L"PNG", 0, nullptr, 9501, 0x0409, junk, sizeof(junk)},
        {L"PNG", 0, nullptr, 9502, 0x0409, junk, 0},
    };
    void* token = Win32RegisterResources(reinterpret_cast<const void*>(&GetLibraryResourceInstance), items, 2);
    const size_t blocks = Win32Test::LiveGlobalBlocks();
    TGdiPlusBitmapResource resource;
    HINSTANCE instance = GetLibraryResourceInstance();
    EXPECT_FALSE(resource.Load(MAKEINTRESOURCEW(9500), L"PNG", instance)); // not there
    EXPECT_FALSE(resource.Load(MAKEINTRESOURCEW(9502), L"PNG", instance)); // empty
    EXPECT_FALSE(resource.Load(MAKEINTRESOURCEW(9501), L"PNG", instance)); // not an image
    EXPECT_EQ(Win32Test::LiveGlobalBlocks(), blocks);
    Win32Test::FailGlobalAlloc(0);
    EXPECT_FALSE(resource.Load(MAKEINTRESOURCEW(SettingsFace), L"PNG", instance)); // no memory for the copy
    EXPECT_EQ(resource.GetBitmap(), nullptr);
    ASSERT_TRUE(resource.Load(MAKEINTRESOURCEW(SettingsFace), L"PNG", instance));
    EXPECT_EQ(Win32Test::LiveGlobalBlocks(), blocks + 1); // kept while the bitmap lives
    EXPECT_NE(resource.GetBitmap(), nullptr);
    Win32UnregisterResources(token);
}

TEST_F(UxToolbarTest, TextAndFaceShareTheInnerRectangleByTheLayoutStyle) {
    auto* button = new UxSizableButtonGadget(1, owl::TResId(), owl::TButtonTextGadget::sBitmapText,
                                             owl::TButtonGadget::NonExclusive, true, owl::TButtonGadget::Up);
    delete button->SetFace(0, LoadPngResourceBitmap(TableFace));
    button->SetText(L"Latest", false);
    bar->Insert(*button);
    owner->Create();
    owl::TScreenDC dc;
    dc.SelectObject(bar->GetFont());
    const owl::TSize t = dc.GetTextExtent(L"Latest");
    TEXTMETRICW tm{};
    dc.GetTextMetrics(tm);
    // The text size the gadget uses: its text, or four average characters when that is wider.
    const int tw = std::max<int>(t.cx, 4 * tm.tmAveCharWidth), th = tm.tmHeight;
    const owl::TRect r(5, 5, 105, 45);
    struct Case {
        owl::TButtonTextGadget::TLayoutStyle style;
        owl::TRect text, face;
    } cases[] = {
        {owl::TButtonTextGadget::lTextLeft, {5, 5, 5 + tw, 45}, {5 + tw + 2, 5, 105, 45}},
        {owl::TButtonTextGadget::lTextTop, {5, 5, 105, 5 + th}, {5, 5 + th + 2, 105, 47}},
        {owl::TButtonTextGadget::lTextRight, {5 + 16 + 2, 5, 105, 45}, {5, 5, 5 + 16, 45}},
        {owl::TButtonTextGadget::lTextBottom, {5, 45 - th, 105, 45}, {5, 5, 105, 45 - th}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        button->SetLayoutStyle(c.style, false);
        owl::TRect rect = r, text(-1, -1, -1, -1), face(-1, -1, -1, -1);
        button->Layout(rect, text, face);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(face, c.face);
    }
    button->SetLayoutStyle(static_cast<owl::TButtonTextGadget::TLayoutStyle>(4), false);
    owl::TRect rect = r, text(-1, -1, -1, -1), face(-1, -1, -1, -1);
    button->Layout(rect, text, face);
    EXPECT_EQ(text, owl::TRect(-1, -1, -1, -1));
    EXPECT_EQ(face, owl::TRect(-1, -1, -1, -1));

    // Text left of the face: the wanted width grows by the text width alone.
    button->SetLayoutStyle(owl::TButtonTextGadget::lTextLeft, false);
    owl::TSize bitmapOnly, withText;
    button->SetStyle(owl::TButtonTextGadget::sBitmap, false);
    button->GetDesiredSize(bitmapOnly);
    button->SetStyle(owl::TButtonTextGadget::sBitmapText, false);
    button->GetDesiredSize(withText);
    EXPECT_EQ(withText.cx - bitmapOnly.cx, tw);
}

TEST_F(UxToolbarTest, TheFaceIsCentredInTheInnerRectangleRoundingTowardZero) {
    auto* button = new UxSizableButtonGadget(1, owl::TResId());
    delete button->SetFace(0, new Gdiplus::Bitmap(7, 5, PixelFormat32bppPARGB));
    button->SetShrinkWrap(false, false);
    button->SetSize(owl::TSize(24, 21));
    bar->SetShrinkWrap(false, false);
    bar->Attr.W = 60;
    bar->Attr.H = 30;
    bar->Insert(*button);
    owner->Create();
    button->SetBounds(owl::TRect(2, 2, 26, 23));
    owl::TRect inner;
    button->GetInnerRect(inner);
    EXPECT_EQ(button->GetBitmapOrigin(), owl::TPoint(inner.left + (inner.right - 7 - inner.left) / 2,
                                                     inner.top + (inner.bottom - 5 - inner.top) / 2));

    // An invisible gadget wants no room.
    button->SetVisible(false);
    owl::TSize size(9, 9);
    button->GetDesiredSize(size);
    EXPECT_EQ(size, owl::TSize(0, 0));
}

TEST_F(UxToolbarTest, ThemeStatesAndTheTranslucentOverlayOfAPushedButton) {
    UxSizableButtonGadget* button = AddFaceButton(1006, ResultsFace);
    owner->Create();
    ASSERT_NE(button->GetTheme(), nullptr); // opened for the gadget window once it had a handle
    Repaint();
    EXPECT_EQ(LastThemeState(), PBS_NORMAL);

    button->SetButtonState(owl::TButtonGadget::Down);
    Repaint();
    EXPECT_EQ(LastThemeState(), PBS_PRESSED);
    const COLORREF theme = Win32Test::GetThemePartColor(L"BUTTON", BP_PUSHBUTTON, PBS_PRESSED);
    // Blended at alpha 20 over the theme's fill, 2 pixels inside; the outer 2 pixels keep the theme's colour.
    auto blend = [](int under, int over) { return (under * (255 - 20) + over * 20 + 127) / 255; };
    const COLORREF overlaid = Pixel(button, 3, 3);
    EXPECT_NEAR(GetRValue(overlaid), blend(GetRValue(theme), 0), 2);
    EXPECT_NEAR(GetGValue(overlaid), blend(GetGValue(theme), 126), 2);
    EXPECT_NEAR(GetBValue(overlaid), blend(GetBValue(theme), 210), 2);
    EXPECT_EQ(Pixel(button, 1, 1), theme);

    // Disabled: theme state 4 and no overlay, even while down.
    button->SetEnabled(false);
    Repaint();
    EXPECT_EQ(LastThemeState(), PBS_DISABLED);
    EXPECT_EQ(Pixel(button, 3, 3), Win32Test::GetThemePartColor(L"BUTTON", BP_PUSHBUTTON, PBS_DISABLED));
}

// The grid toolbar's button: the theme's push button and the pushed overlay as its base draws them, without the
// gadget window's background behind it, and still hot when enabled again under the pointer.
TEST_F(UxToolbarTest, TheCustomButtonPaintsItsOwnBackgroundAndKeepsItsHotState) {
    auto* button = new UxCustomButtonGadget(1006, owl::TResId());
    delete button->SetFace(0, LoadPngResourceBitmap(ResultsFace));
    button->SetShrinkWrap(true, true);
    bar->Insert(*button);
    owner->Create();
    EXPECT_STREQ(button->GetGadgetClassName(), L"UxCustomButtonGadget");

    button->SetButtonState(owl::TButtonGadget::Down);
    Repaint();
    EXPECT_EQ(LastThemeState(), PBS_PRESSED);
    for (const auto& call : Win32Test::GetThemeCallLog())
        EXPECT_NE(call.function, "DrawThemeParentBackground");
    const COLORREF theme = Win32Test::GetThemePartColor(L"BUTTON", BP_PUSHBUTTON, PBS_PRESSED);
    auto blend = [](int under, int over) { return (under * (255 - 20) + over * 20 + 127) / 255; };
    const COLORREF overlaid = Pixel(button, 3, 3);
    EXPECT_NEAR(GetRValue(overlaid), blend(GetRValue(theme), 0), 2);
    EXPECT_NEAR(GetGValue(overlaid), blend(GetGValue(theme), 126), 2);
    EXPECT_NEAR(GetBValue(overlaid), blend(GetBValue(theme), 210), 2);
    EXPECT_EQ(Pixel(button, 1, 1), theme);

    button->SetButtonState(owl::TButtonGadget::Up);
    const owl::TRect b = button->GetBounds();
    Win32Test::MoveMouse(ScreenOf(bar->GetHandle(), (b.left + b.right) / 2, (b.top + b.bottom) / 2));
    button->SetEnabled(false);
    Repaint();
    EXPECT_EQ(LastThemeState(), PBS_DISABLED);
    button->SetEnabled(true);
    Repaint();
    EXPECT_EQ(LastThemeState(), PBS_HOT) << "the pointer never left it";
}

TEST_F(UxToolbarTest, FacesOfTheStates) {
    // A face without alpha: its light grey is left out in every state.
    owl::TScreenDC screen;
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 8, 8);
    {
        HDC dc = ::CreateCompatibleDC(screen);
        HGDIOBJ old = ::SelectObject(dc, bitmap);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ::SetPixel(dc, x, y, x < 4 ? RGB(192, 192, 192) : RGB(200, 0, 0));
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
    }
    auto* button = new UxSizableButtonGadget(1, owl::TResId());
    delete button->SetFace(0, Gdiplus::Bitmap::FromHBITMAP(bitmap, nullptr));
    ::DeleteObject(bitmap);
    auto* downFace = new Gdiplus::Bitmap(8, 8, PixelFormat32bppPARGB);
    {
        Gdiplus::Graphics g(downFace);
        Gdiplus::SolidBrush blue{Gdiplus::Color(255, 0, 0, 200)};
        g.FillRectangle(&blue, 0, 0, 8, 8);
    }
    EXPECT_EQ(button->SetFace(1, downFace), nullptr);
    button->SetShrinkWrap(true, true);
    bar->Insert(*button);
    owner->Create();
    const owl::TPoint o = button->GetBitmapOrigin();
    const COLORREF normal = Win32Test::GetThemePartColor(L"BUTTON", BP_PUSHBUTTON, PBS_NORMAL);
    Repaint();
    EXPECT_EQ(Pixel(button, o.x + 1, o.y + 1), normal); // the grey half: the background shows
    EXPECT_EQ(Pixel(button, o.x + 6, o.y + 1), RGB(200, 0, 0));

    // Down: the down face instead.
    button->SetButtonState(owl::TButtonGadget::Down);
    Repaint();
    const COLORREF down = Pixel(button, o.x + 6, o.y + 1);
    EXPECT_GT(GetBValue(down), 150);
    EXPECT_LT(GetRValue(down), 50);

    // Indeterminate: no face at all.
    button->SetButtonState(owl::TButtonGadget::Indeterminate);
    Repaint();
    EXPECT_EQ(Pixel(button, o.x + 6, o.y + 1), normal);

    // Disabled: the face in the matrix's grey, its light grey still left out.
    button->SetButtonState(owl::TButtonGadget::Up);
    button->SetEnabled(false);
    Repaint();
    const COLORREF grey = Pixel(button, o.x + 6, o.y + 1);
    EXPECT_NEAR(GetRValue(grey), int(255 * (0.2229 * 200 / 255 + 0.4) + 0.5), 2);
    EXPECT_EQ(GetRValue(grey), GetBValue(grey));
    EXPECT_EQ(Pixel(button, o.x + 1, o.y + 1), Win32Test::GetThemePartColor(L"BUTTON", BP_PUSHBUTTON, PBS_DISABLED));
}

TEST_F(UxToolbarTest, SetFaceHandsBackThePreviousImageAndRefusesOtherSlots) {
    auto* button = new UxSizableButtonGadget(1, owl::TResId());
    auto* first = new Gdiplus::Bitmap(10, 12, PixelFormat32bppPARGB);
    auto* second = new Gdiplus::Bitmap(20, 6, PixelFormat32bppPARGB);
    EXPECT_EQ(button->SetFace(0, first), nullptr);
    owl::TSize size;
    ASSERT_TRUE(button->GetFaceSize(size));
    EXPECT_EQ(size, owl::TSize(10, 12));
    EXPECT_EQ(button->SetFace(0, second), first);
    delete first;
    ASSERT_TRUE(button->GetFaceSize(size));
    EXPECT_EQ(size, owl::TSize(20, 6));
    EXPECT_EQ(button->SetFace(5, new Gdiplus::Bitmap(3, 3, PixelFormat32bppPARGB)), nullptr);
    EXPECT_EQ(button->GetFace(), second);
    delete button;
}

TEST_F(UxToolbarTest, WithoutAFaceTheGlyphResourceGivesOnePngFirstThenABitmap) {
    // The gadget window's module: the program's, which holds the resources.
    bar->SetModule(&OwlTest::SetApplicationLanguage(0x0409));
    auto* png = new UxSizableButtonGadget(1, owl::TResId(int(AnalysisFace)));
    auto* bitmap = new UxSizableButtonGadget(2, owl::TResId(125));
    auto* missing = new UxSizableButtonGadget(3, owl::TResId(4242));
    bar->Insert(*png);
    bar->Insert(*bitmap);
    bar->Insert(*missing);
    owner->Create();
    owl::TSize size;
    ASSERT_TRUE(png->GetFaceSize(size));
    EXPECT_EQ(size, owl::TSize(16, 16));
    EXPECT_EQ(png->GetFace()->GetPixelFormat(), PixelFormat32bppPARGB);
    ASSERT_TRUE(bitmap->GetFaceSize(size));
    EXPECT_EQ(size, owl::TSize(16, 16));
    // A face GDI+ could not make stands at 0 x 0.
    EXPECT_TRUE(missing->GetFaceSize(size));
    EXPECT_EQ(size, owl::TSize(0, 0));
}

TEST_F(UxToolbarTest, HotAndPressedFollowThePointer) {
    UxSizableButtonGadget* button = AddFaceButton(1006, SettingsFace);
    owner->Create();
    const owl::TRect b = button->GetBounds();
    const POINT on = ScreenOf(bar->GetHandle(), (b.left + b.right) / 2, (b.top + b.bottom) / 2);
    Win32Test::MoveMouse(on);
    EXPECT_EQ(button->GetStateBits() & UxSizableButtonGadget::StateHot, UxSizableButtonGadget::StateHot);
    Repaint();
    EXPECT_EQ(LastThemeState(), PBS_HOT);
    Win32Test::MouseDown();
    EXPECT_EQ(button->GetStateBits() & (UxSizableButtonGadget::StateHot | UxSizableButtonGadget::StatePressed),
              UxSizableButtonGadget::StatePressed);
    Win32Test::MouseUp();
    EXPECT_EQ(button->GetStateBits() & UxSizableButtonGadget::StatePressed, 0u);
    EXPECT_EQ(button->GetButtonState(), owl::TButtonGadget::Down); // a toggle
    Win32Test::PumpUntilIdle();
    EXPECT_EQ(owner->Commands, (std::vector<UINT>{1006})); // through the gadget window to its owner
    // Out of the gadget window: not hot any more.
    Win32Test::MoveMouse(POINT{on.x + 150, on.y + 60});
    Win32Test::PumpUntilIdle();
    EXPECT_EQ(button->GetStateBits() & UxSizableButtonGadget::StateHot, 0u);
}

class Toggler : public owl::TWindow {
public:
    using TWindow::TWindow;
    void CeToggle(owl::TCommandEnabler& enabler) {
        enabler.Enable(Available);
        enabler.SetText(L"Toggle 'always show latest row when sampling'");
        enabler.SetCheck(owl::TCommandEnabler::Checked);
    }
    bool Available = true;
    DECLARE_RESPONSE_TABLE(Toggler);
};
DEFINE_RESPONSE_TABLE1(Toggler, owl::TWindow)
EV_COMMAND_ENABLE(1006, CeToggle)
END_RESPONSE_TABLE;

TEST_F(UxToolbarTest, CommandEnablingSetsStateTextAndCheck) {
    Toggler grid(static_cast<owl::TWindow*>(nullptr), L"grid");
    grid.Attr.Style = WS_POPUP | WS_VISIBLE;
    grid.Attr.W = 200;
    grid.Attr.H = 60;
    auto* toolbar = new UxBorderlessGadgetWindow(&grid);
    auto* button = new UxSizableButtonGadget(1006, owl::TResId(), owl::TButtonTextGadget::sBitmapText,
                                             owl::TButtonGadget::NonExclusive, true, owl::TButtonGadget::Up);
    auto* plain = new UxSizableButtonGadget(1006, owl::TResId());
    toolbar->Insert(*button);
    toolbar->Insert(*plain);
    grid.Create();
    EXPECT_STREQ(toolbar->GetClassName(), L"UxGadgetWindow");
    EXPECT_EQ(toolbar->GetStyle() & (WS_BORDER | WS_CHILD), DWORD(WS_CHILD));
    OwlTest::RunIdleActions();
    EXPECT_TRUE(button->GetEnabled());
    EXPECT_STREQ(button->GetText(), L"Toggle 'always show latest row when sampling'");
    EXPECT_EQ(button->GetButtonState(), owl::TButtonGadget::Down);
    EXPECT_STREQ(plain->GetText(), L""); // bitmap style: no text
    grid.Available = false;
    OwlTest::RunIdleActions();
    EXPECT_FALSE(button->GetEnabled());
}

TEST_F(UxToolbarTest, PictureOfTheThemedToolbarInEachState) {
    std::vector<UxSizableButtonGadget*> buttons = {AddFaceButton(1, SettingsFace), AddFaceButton(2, TableFace),
                                                   AddFaceButton(3, AnalysisFace), AddFaceButton(4, ResultsFace)};
    owner->Create();
    PictureSheet sheet(bar->Attr.W + 20, 5 * (bar->Attr.H + 10) + 10, RGB(240, 240, 240));
    // Rows: normal, hot (the second button), pressed (the second button held), down, disabled.
    for (int state = 0; state < 5; ++state) {
        for (auto* b : buttons) {
            b->SetEnabled(state != 4);
            b->SetButtonState(state == 3 ? owl::TButtonGadget::Down : owl::TButtonGadget::Up);
        }
        const owl::TRect g = buttons[1]->GetBounds();
        const POINT on = ScreenOf(bar->GetHandle(), (g.left + g.right) / 2, (g.top + g.bottom) / 2);
        Win32Test::MoveMouse(state == 1 || state == 2 ? on : POINT{0, 0});
        if (state == 2)
            Win32Test::MouseDown();
        Repaint();
        sheet.Paste(bar->GetHandle(), 10, 10 + state * (bar->Attr.H + 10));
        if (state == 2)
            Win32Test::MouseUp();
    }
    EXPECT_TRUE(sheet.Save(PictureDir() / "themed_toolbar_states.png", 4));
}

} // namespace
