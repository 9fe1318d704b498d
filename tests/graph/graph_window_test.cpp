// The graph window in the headless window system: set-up and layout, painting, the context menu, mouse-leave
// tracking, the axis strips' messages, cursor drags by injected mouse input, the legend's click box, and
// teardown.
#include "graph_window_fixture.h"

#include "graph/queen_kinds.h"
#include "graph/xyc_plotter.h"
#include "graph/yc_plotter.h"

namespace {

using namespace MGraph1;

// Counts the drawer's domain and range messages and keeps the window ids they carry.
class Announcements : public MessSys::MessageReceiver {
public:
    bool Receive(MessSys::Message& m) override {
        if (auto* d = dynamic_cast<MsgGraph2DDrawerOnDomainChanged*>(&m)) {
            ++domains;
            windowId = d->windowId;
            return true;
        }
        if (dynamic_cast<MsgGraph2DDrawerOnRangeChanged*>(&m)) {
            ++ranges;
            return true;
        }
        if (dynamic_cast<MouseLeaveMsg*>(&m)) {
            ++leaves;
            return true;
        }
        if (auto* end = dynamic_cast<MessageQueenTrackEnd*>(&m)) {
            ends.push_back({end->queenId, end->anchorX, end->anchorY});
            return true;
        }
        return false;
    }
    int domains = 0, ranges = 0, leaves = 0, windowId = -1;
    struct End {
        int id;
        double x, y;
    };
    std::vector<End> ends;
};

class GraphWindowSetup : public GraphWindowTest {};

TEST_F(GraphWindowSetup, TheDrawerTakesTheClientAreaLessFivePixelsOnce) {
    MakeGraph(600, 400);
    ASSERT_TRUE(created);
    const RECT r = window->GetRect();
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.right, 595);
    EXPECT_EQ(r.bottom, 395);
    // The strips are the window's children at their layout rectangles, adopted from the host.
    GraphDragScaleWindow* x = window->GetXStrip();
    ASSERT_NE(x->GetControl(), nullptr);
    EXPECT_EQ(x->GetId(), 100);
    EXPECT_EQ(::GetParent(x->GetHandle()), Handle());
    RECT placed{};
    ::GetWindowRect(x->GetHandle(), &placed);
    POINT corner{placed.left, placed.top};
    ::ScreenToClient(Handle(), &corner);
    const RECT p = window->GetPlotRect(r);
    EXPECT_EQ(corner.x, p.left);
    EXPECT_EQ(corner.y, p.bottom);
    EXPECT_EQ(window->GetXControl(), x->GetControl());
    EXPECT_TRUE(window->IsFirstDrawDone());
    EXPECT_TRUE(window->GetStyle() & WS_CLIPCHILDREN);
    // Only the on-screen strips are left: the window-less ones of the drawer's construction were released.
    EXPECT_EQ(VelmoraTest::DragScaleControls().size(), 2u);
}

TEST_F(GraphWindowSetup, AProgramDomainIsEchoedByTheStripAndAnnouncedOnce) {
    MakeGraph();
    Announcements heard;
    window->AddDomainRangeReceiver(&heard);
    window->SetDomain(2.0, 12.0);
    EXPECT_EQ(heard.domains, 1);
    EXPECT_EQ(heard.windowId, 0); // the window has no id
    double low, high;
    window->GetDomain(&low, &high);
    EXPECT_EQ(low, 2.0);
    // The echo also brought the strip's transform.
    DragScaleMap t{};
    LONG unused;
    window->GetXControl()->GetTransform(&unused, &t);
    EXPECT_EQ(window->GetXAxisTransform().scale, t.scale);
    window->SetRange(-1.0, 1.0);
    EXPECT_EQ(heard.ranges, 1);
    window->RemoveDomainRangeReceiver(&heard);
}

TEST_F(GraphWindowSetup, SizesOfZeroAreIgnoredAndARealResizeLaysOutAgain) {
    MakeGraph();
    window->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(0, 300));
    EXPECT_EQ(window->GetRect().right, 595);
    window->MoveWindow(20, 30, 500, 300, true);
    Win32Test::PumpUntilIdle();
    EXPECT_EQ(window->GetRect().right, 495);
    EXPECT_EQ(window->GetRect().bottom, 295);
    EXPECT_EQ(window->SendMessage(WM_ERASEBKGND, 0, 0), 1);
}

TEST_F(GraphWindowSetup, WithoutStripsTheWindowIsNotMade) {
    VelmoraTest::SetDragScaleCreationFails(true);
    MakeGraph();
    EXPECT_FALSE(created);
    EXPECT_FALSE(::IsWindow(Handle()));
    EXPECT_EQ(window->GetXControl(), nullptr);
    window->SetDomain(1.0, 2.0); // still safe to use
}

TEST_F(GraphWindowSetup, TeardownStopsObservingAndReleasesTheStrips) {
    MakeGraph();
    IDragScaleControl* x = window->GetXControl();
    EXPECT_EQ(VelmoraTest::DragScaleObserverCount(x), 1);
    delete window;
    window = nullptr;
    EXPECT_TRUE(VelmoraTest::DragScaleControls().empty());
}

TEST_F(GraphWindowSetup, PaintingShowsTheFrameAndTheTrace) {
    MakeGraph();
    struct Line : YCPlotDataEx {
        bool GetSeries(int, int* count, double* x0, double* dx, const float** v, const COLORREF** c, COLORREF* colour,
                       DWORD* flags) override {
            *count = 2;
            *x0 = 0.0;
            *dx = 1.0;
            *v = values;
            *c = nullptr;
            *colour = RGB(0, 0, 255);
            *flags = 0;
            return true;
        }
        float values[2] = {0.5f, 0.5f};
    } data;
    auto* trace = new YCPlotterEx;
    trace->SetData(&data, 0, false);
    window->AddPlotter(trace, true);
    window->Invalidate();
    window->UpdateWindow();
    const RECT p = window->GetPlotRect(window->GetRect());
    EXPECT_EQ(Win32Test::WindowPixel(Handle(), p.left, (p.top + p.bottom) / 2), RGB(0, 0, 0));
    EXPECT_EQ(Win32Test::WindowPixel(Handle(), 2, 2), RGB(255, 255, 255)); // the margin is white
    const POINT mid = PixelOf(0.5, 0.5);
    EXPECT_EQ(Win32Test::WindowPixel(Handle(), mid.x, mid.y), RGB(0, 0, 255));
    window->RemoveAllPlotters();
}

// Draws on the window's context when its hover changes it.
class HoverAnnotation : public Annotation {
public:
    void OnDraw(HDC, HDC, RECT, RECT) override { ++draws; }
    bool MouseMove(int, int, const RECT&, const RECT&) override { return true; }
    bool CanDrawDirectly() override { return direct; }
    int draws = 0;
    bool direct = true;
};

TEST_F(GraphWindowSetup, AHoverChangeIsDrawnAtOnceOrInvalidates) {
    MakeGraph();
    HoverAnnotation hover;
    window->AddAnnotation(&hover, false);
    window->UpdateWindow();
    const int painted = hover.draws;
    RECT update{};
    window->MouseMove(100, 100);
    EXPECT_EQ(hover.draws, painted + 1); // straight onto the window
    EXPECT_FALSE(::GetUpdateRect(Handle(), &update, FALSE));
    hover.direct = false;
    window->MouseMove(110, 100);
    EXPECT_EQ(hover.draws, painted + 1);
    EXPECT_TRUE(::GetUpdateRect(Handle(), &update, FALSE)); // a full redraw is due
    window->RemoveAnnotation(&hover);
}

// ---- Context menu and mouse leave -------------------------------------------------------------------------------

class MenuAnswer : public MessSys::MessageReceiver {
public:
    bool Receive(MessSys::Message& m) override {
        if (auto* pre = dynamic_cast<PreDisplayMenuMessage*>(&m)) {
            pre->flags->checked = pre->itemId == 4 && legendShown;
            return true;
        }
        if (auto* chosen = dynamic_cast<OnMenuItemMessage*>(&m)) {
            this->chosen.push_back(chosen->itemId);
            return true;
        }
        return false;
    }
    bool legendShown = true;
    std::vector<int> chosen;
};

TEST_F(GraphWindowSetup, TheContextMenuShowsAtTheScreenPointWhenEnabled) {
    MakeGraph();
    MenuAnswer answer;
    window->GetMenu().AddItem(1, L"Copy", &answer);
    window->GetMenu().AddItem(2, L"Print Preview", &answer);
    window->GetMenu().AddItem(3, L"Print", &answer);
    window->GetMenu().AddItem(0, L"", &answer);
    window->GetMenu().AddItem(4, L"Show Legend", &answer);
    Win32Test::Click(Handle(), 100, 120, Win32Test::Button::Right);
    EXPECT_TRUE(Win32Test::PromptLog().empty()); // not enabled yet
    Win32Test::AdvanceTime(1000);                // the next click is not a double-click
    window->EnableMenu(true);
    std::vector<Win32Test::MenuItemRecord> items;
    Win32Test::QueueMenuChooser([&](HMENU m) {
        items = Win32Test::MenuItems(m);
        return 104u;
    });
    Win32Test::Click(Handle(), 100, 120, Win32Test::Button::Right);
    ASSERT_EQ(Win32Test::PromptLog().size(), 1u);
    const auto& prompt = Win32Test::PromptLog()[0];
    const POINT screen = ScreenPoint(Handle(), 100, 120);
    EXPECT_EQ(prompt.pt.x, screen.x);
    EXPECT_EQ(prompt.pt.y, screen.y);
    EXPECT_EQ(prompt.owner, Handle());
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].text, L"Copy");
    EXPECT_TRUE(items[4].flags & MF_CHECKED);
    EXPECT_EQ(answer.chosen, (std::vector<int>{4}));
}

TEST_F(GraphWindowSetup, LeaveTrackingIsAskedOnceUntilThePointerLeaves) {
    MakeGraph();
    Announcements heard;
    window->AddMouseReceiver(&heard);
    MoveTo(POINT{200, 200});
    MoveTo(POINT{210, 200});
    Win32Test::MoveMouse(POINT{5, 5}); // out onto the frame
    EXPECT_EQ(heard.leaves, 1);
    MoveTo(POINT{200, 200});
    Win32Test::MoveMouse(POINT{5, 5});
    EXPECT_EQ(heard.leaves, 2);
    window->RemoveMouseReceiver(&heard);
}

// ---- Axis strips ------------------------------------------------------------------------------------------------

TEST_F(GraphWindowSetup, AStripDragReachesTheDrawerOnceForEachStep) {
    MakeGraph();
    window->SetDomain(0.0, 10.0);
    Announcements heard;
    window->AddDomainRangeReceiver(&heard);
    IDragScaleControl* x = window->GetXControl();
    VelmoraTest::DragScaleBeginDrag(x);
    EXPECT_EQ(window->GetXDragCount(), 1);
    window->SetDomain(50.0, 60.0); // the user drags: the program's domain waits
    VelmoraTest::DragScaleDragTo(x, 2.0, 12.0);
    EXPECT_EQ(heard.domains, 1);
    double low, high;
    window->GetDomain(&low, &high);
    EXPECT_EQ(low, 2.0);
    DragScaleMap t{};
    LONG unused;
    x->GetTransform(&unused, &t);
    EXPECT_EQ(window->GetXAxisTransform().offset, t.offset);
    VelmoraTest::DragScaleEndDrag(x);
    EXPECT_EQ(window->GetXDragCount(), 0);
    EXPECT_EQ(heard.domains, 2);
    // Autoscale fits the data: one announcement, through the echo.
    window->SetXDataExtents(-3.0, 3.0);
    heard.domains = 0;
    VelmoraTest::DragScaleAutoScale(x);
    EXPECT_EQ(heard.domains, 1);
    window->GetDomain(&low, &high);
    EXPECT_EQ(low, -3.0);
    EXPECT_EQ(high, 3.0);
    window->RemoveDomainRangeReceiver(&heard);
}

TEST_F(GraphWindowSetup, DuringAStripDragOnlyThatStripIsRedrawnIntoTheBuffer) {
    MakeGraph();
    Canvas canvas(600, 400);
    window->Draw(canvas.dc, true, window->GetRect()); // the background is drawn; nothing asks for it again
    IDragScaleControl* x = window->GetXControl();
    IDragScaleControl* y = window->GetYControl();
    VelmoraTest::DragScaleBeginDrag(x);
    VelmoraTest::ClearDragScaleCalls(x);
    VelmoraTest::ClearDragScaleCalls(y);
    window->Draw(canvas.dc, true, window->GetRect());
    EXPECT_EQ(VelmoraTest::DragScaleCalls(x), (std::vector<std::string>{"Draw screen"}));
    EXPECT_TRUE(VelmoraTest::DragScaleCalls(y).empty());
    VelmoraTest::DragScaleEndDrag(x);
}

TEST_F(GraphWindowSetup, StripMessagesOfOtherIdsAreNotTaken) {
    MakeGraph();
    MsgEndDrag other(102);
    EXPECT_FALSE(window->Receive(other));
    MsgAutoScale again(103);
    EXPECT_FALSE(window->Receive(again));
    // An end without a begin still reads the strip's view.
    Announcements heard;
    window->AddDomainRangeReceiver(&heard);
    MsgEndDrag y(101);
    EXPECT_TRUE(window->Receive(y));
    EXPECT_EQ(heard.ranges, 1);
    EXPECT_EQ(window->GetYDragCount(), 0);
    window->RemoveDomainRangeReceiver(&heard);
}

TEST_F(GraphWindowSetup, ADragThatNeverEndsDoesNotBlockTheProgramForGood) {
    MakeGraph();
    IDragScaleControl* y = window->GetYControl();
    VelmoraTest::DragScaleBeginDrag(y);
    VelmoraTest::DragScaleBeginDrag(y); // the host lost the first drag's end
    EXPECT_EQ(window->GetYDragCount(), 1);
    VelmoraTest::DragScaleEndDrag(y);
    EXPECT_EQ(window->GetYDragCount(), 0);
    window->SetRange(4.0, 5.0);
    double low, high;
    window->GetRange(&low, &high);
    EXPECT_EQ(low, 4.0);
}

TEST_F(GraphWindowSetup, TheUsersDragOnTheStripWindowScrollsTheGraph) {
    MakeGraph();
    window->SetXLimits(-100.0, 100.0); // how far the user may scroll
    window->SetDomain(0.0, 10.0);
    Announcements heard;
    window->AddDomainRangeReceiver(&heard);
    HWND strip = window->GetXStrip()->GetHandle();
    Win32Test::MoveMouse(ScreenPoint(strip, 300, 20));
    Win32Test::MouseDown();
    Win32Test::MoveMouse(ScreenPoint(strip, 250, 20));
    Win32Test::MouseUp();
    double low, high;
    window->GetDomain(&low, &high);
    EXPECT_GT(low, 0.5);
    EXPECT_NEAR(high - low, 10.0, 1e-9);
    EXPECT_EQ(heard.domains, 2); // the move, then the end of the drag
    window->RemoveDomainRangeReceiver(&heard);
}

// ---- Cursors by mouse ---------------------------------------------------------------------------------------------

class CursorWindow : public GraphWindowTest {
protected:
    void SetUp() override {
        GraphWindowTest::SetUp();
        MakeGraph();
        window->SetDomain(0.0, 10.0);
        window->SetRange(0.0, 10.0);
        window->cursorShapeFeedback = true;
        window->GetQueenController()->SetPickLimit(25.0);
        start = new QueenLineV(1, RGB(0, 0, 255), RGB(170, 170, 170));
        stop = new QueenLineV(2, RGB(0, 0, 255), RGB(170, 170, 170));
        start->anchorX = start->currentX = 3.0;
        stop->anchorX = stop->currentX = 6.0;
        start->AddLimit(QueenLimit{stop, 0.0, kNotAboveOtherX});
        stop->AddLimit(QueenLimit{start, 0.0, kNotBelowOtherX});
        window->AddQueen(start, true);
        window->AddQueen(stop, true);
        start->AddReceiver(&heard);
        stop->AddReceiver(&heard);
        window->UpdateWindow();
    }
    QueenLineV* start = nullptr;
    QueenLineV* stop = nullptr;
    Announcements heard;
};

TEST_F(CursorWindow, StartIsDraggedUpToStopButNeverPastIt) {
    const POINT at = PixelOf(3.0, 5.0);
    MoveTo(at);
    EXPECT_EQ(Win32Test::CursorId(Win32Test::CurrentCursor()), 32644); // IDC_SIZEWE over the line
    Press(at);
    EXPECT_EQ(::GetCapture(), Handle());
    MoveTo(PixelOf(9.0, 5.0));
    Release(PixelOf(9.0, 5.0));
    EXPECT_EQ(::GetCapture(), nullptr);
    ASSERT_EQ(heard.ends.size(), 1u);
    EXPECT_EQ(heard.ends[0].id, 1);
    EXPECT_EQ(heard.ends[0].x, 6.0);
    EXPECT_EQ(start->anchorX, 6.0);
    // The line is drawn where it was let go.
    window->UpdateWindow();
    const POINT column = PixelOf(6.0, 5.0);
    EXPECT_EQ(Win32Test::WindowPixel(Handle(), column.x, column.y), RGB(0, 0, 255));
    EXPECT_NE(Win32Test::WindowPixel(Handle(), PixelOf(3.0, 5.0).x, column.y), RGB(0, 0, 255));
}

TEST_F(CursorWindow, DragsAreClampedToThePlot) {
    const RECT p = window->GetPlotRect(window->GetRect());
    const auto& tx = window->GetXAxisTransform();
    const POINT at = PixelOf(3.0, 5.0);
    const double grabbed = 3.0 - ((at.x - p.left) / tx.scale - tx.offset); // anchor less the pointer's value
    Press(at);
    Release(POINT{-30, 200}); // far left of the window: Start goes to the first column of the plot
    EXPECT_NEAR(start->anchorX, (0 / tx.scale - tx.offset) + grabbed, 1e-9);
    Press(PixelOf(6.0, 5.0));
    Release(POINT{-30, 200});
    EXPECT_EQ(stop->anchorX, start->anchorX); // held by Start
}

TEST_F(CursorWindow, LosingTheCaptureEndsTheDragWhereThePointerWas) {
    Press(PixelOf(3.0, 5.0));
    MoveTo(PixelOf(4.0, 5.0));
    ::SetCapture(frame->GetHandle());
    EXPECT_FALSE(window->GetQueenController()->IsDragging());
    ASSERT_EQ(heard.ends.size(), 1u);
    EXPECT_NEAR(heard.ends[0].x, 4.0, 0.05);
    Win32Test::MouseUp();
    EXPECT_EQ(heard.ends.size(), 1u);
}

TEST_F(CursorWindow, HidingTheCursorsDuringADragStillEndsIt) {
    Press(PixelOf(3.0, 5.0));
    MoveTo(PixelOf(4.0, 5.0));
    window->cursorsShown = false;
    Release(PixelOf(4.5, 5.0));
    EXPECT_FALSE(window->GetQueenController()->IsDragging());
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(heard.ends.size(), 1u);
}

// The baseline dragged by the mouse 10 pixels down and back: its handles stay where they were let go.
TEST_F(CursorWindow, TheBaselineDraggedBackKeepsItsLevel) {
    auto* a = new QueenBox(5, RGB(0, 128, 0), RGB(170, 170, 170));
    auto* b = new QueenBox(6, RGB(0, 128, 0), RGB(170, 170, 170));
    a->halfWidth = a->halfHeight = b->halfWidth = b->halfHeight = 5;
    a->anchorX = a->currentX = 1.0;
    b->anchorX = b->currentX = 9.0;
    a->anchorY = a->currentY = b->anchorY = b->currentY = 2.0;
    auto* baseline = new QueenLine(3, RGB(0, 128, 0), RGB(170, 170, 170));
    baseline->endA = a;
    baseline->endB = b;
    baseline->anchorX = baseline->currentX = 5.0;
    baseline->anchorY = baseline->currentY = 2.0;
    baseline->AddReceiver(&heard);
    window->AddQueen(a, true);
    window->AddQueen(b, true);
    window->AddQueen(baseline, true);
    const POINT on = PixelOf(4.5, 2.0);
    MoveTo(on);
    EXPECT_EQ(Win32Test::CursorId(Win32Test::CurrentCursor()), 32645); // IDC_SIZENS
    Press(on);
    MoveTo(POINT{on.x, on.y + 10});
    EXPECT_NE(a->currentY, 2.0);
    MoveTo(on);
    Release(on);
    EXPECT_EQ(a->anchorY, 2.0);
    EXPECT_EQ(b->anchorY, 2.0);
    ASSERT_FALSE(heard.ends.empty());
    EXPECT_EQ(heard.ends.back().id, 3);
}

// ---- The legend's click box ---------------------------------------------------------------------------------------

class LegendData : public XYCPlotData {
public:
    bool GetSeries(int, int* count, int* first, const float** x, const float** y, const COLORREF** c, COLORREF* colour,
                   DWORD* flags) override {
        *count = 1;
        *first = 0;
        *x = &px;
        *y = &py;
        *c = nullptr;
        *colour = shown;
        *flags = kXYCGlyphs | kXYCLegend | kXYCFilledSquare;
        return true;
    }
    float px = 5.0f, py = 5.0f;
    COLORREF shown;
};

TEST_F(CursorWindow, ALegendRowIsHitWhereItWasDrawn) {
    LegendData first, second;
    first.shown = RGB(200, 0, 0);
    second.shown = RGB(0, 150, 0);
    first.name = L"Run 1";
    second.name = L"Run 2";
    first.legend.index = 0;
    second.legend.index = 1;
    auto* p1 = new XYCPlotter;
    auto* p2 = new XYCPlotter;
    p1->SetData(&first, 0, false);
    p2->SetData(&second, 0, false);
    window->AddPlotter(p1, true);
    window->AddPlotter(p2, true);
    window->Invalidate();
    window->UpdateWindow();
    // Where row 0's line is drawn in the window: the row of its colour left of the name.
    const int lineX = first.legend.left + 2;
    int drawnRow = -1;
    for (int y = 0; y < 200 && drawnRow < 0; ++y)
        if (Win32Test::WindowPixel(Handle(), lineX, y) == RGB(200, 0, 0))
            drawnRow = y;
    ASSERT_GE(drawnRow, 0);
    const int rowHeight = first.legend.rowHeight;
    EXPECT_EQ(first.legend.top, drawnRow - rowHeight / 2);
    EXPECT_EQ(first.legend.bottom, drawnRow + rowHeight / 2);
    // A click 2 pixels above the bottom of row 0 as drawn finds row 0.
    const int click = drawnRow + rowHeight / 2 - 2;
    EXPECT_EQ((click - first.legend.top) / rowHeight, 0);
    EXPECT_EQ((click + 4 - first.legend.top) / rowHeight, 1);
    window->RemoveAllPlotters();
}

} // namespace
