// The 2D drawer off screen: defaults, domain and range rules, its axis strips, plotters and annotations,
// layout, buffered and direct drawing, and the mouse through direct calls.
#include "graph_fixture.h"

#include "base/qor_string.h"
#include "graph/graph2d_drawer.h"
#include "graph/queen_kinds.h"
#include "graph/yc_plotter.h"

namespace {

using namespace MGraph1;

// A plotter that counts its draws and reports what it is told to.
class CountingPlotter : public Plotter {
public:
    // Clearing m_dirty here is what lets the next Draw copy the buffer as it stands. If the flag
    // stayed set, the draw counts in the redraw test would rise with each call.
    void OnDraw(HDC, HDC, RECT plot, RECT) override {
        ++draws;
        lastPlot = plot;
        m_dirty = false;
    }
    bool RedrawEveryDraw() override { return everyDraw; }
    // Keeps the interval as it stood when the drawer gave notice, so a test can tell a plotter
    // that was told of the change from one that would only see it when asked later.
    void OnInterval1Changed() override { domain = GetDomain(); }
    int draws = 0;
    bool everyDraw = false;
    RECT lastPlot{};
    Interval domain;
};

// An annotation that records the protocol and can take clicks and hover moves.
class TraceAnnotation : public Annotation {
public:
    explicit TraceAnnotation(std::vector<std::string>* log = nullptr) : log(log) {}
    void OnDraw(HDC, HDC, RECT, RECT) override { Note("draw"); }
    void BeforeRedraw() override { Note("before"); }
    // The click is counted before takeClicks is returned, so a click that this annotation turns
    // down still shows in clicks. The click tests rely on that to see which annotations were
    // asked.
    bool OnClick(const RECT&, UINT, const POINT* press, const POINT* release) override {
        ++clicks;
        lastRelease = *release;
        (void)press;
        return takeClicks;
    }
    bool MouseMove(int, int, const RECT&, const RECT&) override { return changes; }
    bool CanDrawDirectly() override { return direct; }
    // Answers with a hint wherever the pointer is, so one annotation of this class adds exactly
    // one entry to a gathered hint list.
    bool GetHint(PointInfo* hint) override {
        hint->text = L"hint";
        return true;
    }
    void Note(const char* what) {
        if (log)
            log->push_back(what);
    }
    // Not owned, and may be null. A test can hand the same vector to a DrawerListener, and the two
    // then write into one sequence that shows their relative order.
    std::vector<std::string>* log;
    int clicks = 0;
    bool takeClicks = false;
    bool changes = false;
    bool direct = false;
    POINT lastRelease{};
};

// Receives the drawer's messages and notes their kinds.
class DrawerListener : public MessSys::MessageReceiver {
public:
    explicit DrawerListener(std::vector<std::string>* log = nullptr) : log(log) {}
    // Finds the kind of message by trying one cast after another. A kind that is not listed
    // returns false and leaves no entry, so seen and log hold just the kinds named here.
    bool Receive(MessSys::Message& m) override {
        if (dynamic_cast<MsgGraph2DDrawerOnDomainChanged*>(&m))
            Note("domain");
        else if (dynamic_cast<MsgGraph2DDrawerOnRangeChanged*>(&m))
            Note("range");
        else if (auto* begin = dynamic_cast<MsgGraph2DDrawerNotifyBeginRedraw*>(&m)) {
            // Copied by value, so the test can look at the numbers after Draw has returned and
            // need not keep the message's pointer.
            redraw = *begin->redraw;
            Note("begin redraw");
        } else if (dynamic_cast<MsgGraph2DDrawerNotifyEndRedraw*>(&m))
            Note("end redraw");
        else if (auto* hints = dynamic_cast<MouseTrackHintMsg*>(&m)) {
            hintCount = int(hints->hints->size());
            Note("hints");
        } else if (dynamic_cast<MouseLeaveMsg*>(&m))
            Note("leave");
        else
            return false;
        return true;
    }
    void Note(const char* what) {
        seen.push_back(what);
        if (log)
            log->push_back(what);
    }
    std::vector<std::string>* log;
    std::vector<std::string> seen;
    Graph2DRedrawInfo redraw{};
    // Starts at -1 to keep "no hint message came" apart from a message with an empty list, which
    // would give 0.
    int hintCount = -1;
};

class Drawer2D : public GraphTest {};

TEST_F(Drawer2D, ANewDrawerHasItsDefaultsAndTwoWindowlessStrips) {
    Graph2DDrawer drawer(-1, -1);
    double low, high;
    drawer.GetDomain(&low, &high);
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 1.0);
    drawer.GetRange(&low, &high);
    EXPECT_EQ(high, 1.0);
    drawer.GetYDataExtents(&low, &high);
    EXPECT_EQ(low, -1.0);
    drawer.GetXLimits(&low, &high);
    EXPECT_EQ(low, -1.0);
    EXPECT_EQ(drawer.GetXUnits(), L"Units");
    EXPECT_EQ(drawer.GetYUnits(), L"Units");
    EXPECT_TRUE(drawer.GetXTitle().empty());
    EXPECT_EQ(drawer.GetDisplayInfo().colour, COLORREF(0xFFAFAF));
    EXPECT_EQ(drawer.GetLeftMargin(), 60);
    auto controls = VelmoraTest::DragScaleControls();
    // An assertion that stops the test, because the checks below index both entries. The X strip
    // is created first and the Y strip second.
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[0].options, DWORD(0x43));
    EXPECT_EQ(controls[0].first, -1);
    EXPECT_FALSE(controls[0].windowed);
    EXPECT_EQ(controls[1].options, DWORD(0x40));
    // The state pushed to the X strip when the axes were attached, in order.
    EXPECT_EQ(VelmoraTest::DragScaleCalls(drawer.GetXControl()),
              (std::vector<std::string>{"SetScalingAndUnits 1,0 -", "SetScalingAndUnits - text", "SetTitle",
                                        "SetLimits 1,-1", "SetDataExtents 1,0", "SetView 1,0"}));
}

TEST_F(Drawer2D, ADomainChangeReachesEveryDrawableAndIsAnnouncedOnce) {
    Graph2DDrawer drawer(-1, -1);
    DrawerListener listener;
    drawer.AddDomainRangeReceiver(&listener);
    auto* plotter = new CountingPlotter;
    // Starts clean, so that IsDirty after SetDomain can only come from the domain change.
    plotter->SetDirty(false);
    // Heap objects are added with true and stack objects with false. The test deletes nothing
    // itself, so passing true for a local or false for a new object would break the ownership.
    drawer.AddPlotter(plotter, true);
    TraceAnnotation annotation;
    drawer.AddAnnotation(&annotation, false);
    auto* cursor = new QueenLineV(1, 0, 0);
    drawer.AddQueen(cursor, true);
    drawer.SetDomain(2.0, 5.0);
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"domain"}));
    EXPECT_EQ(plotter->domain.high, 5.0);
    EXPECT_TRUE(plotter->IsDirty());
    EXPECT_EQ(annotation.GetDomain().low, 2.0);
    // The queen controller holds a domain of its own besides those of its cursors, so both levels
    // are checked.
    EXPECT_EQ(drawer.GetQueenController()->GetDomain().low, 2.0);
    EXPECT_EQ(cursor->GetDomain().high, 5.0);
    drawer.SetRange(-3.0, 3.0);
    EXPECT_EQ(listener.seen.back(), "range");
    EXPECT_EQ(cursor->GetRange().low, -3.0);
    // The X strip's last call still dates from SetDomain(2, 5), which shows that the SetRange
    // after it sent nothing to this strip.
    EXPECT_EQ(VelmoraTest::DragScaleCalls(drawer.GetXControl()).back(), "SetView 5,2");
    // The listener is declared after the drawer and is therefore destroyed before it, so it is
    // taken off the list while both still exist.
    drawer.RemoveDomainRangeReceiver(&listener);
}

TEST_F(Drawer2D, WhileAStripIsDraggedTheProgramsDomainIsIgnored) {
    Graph2DDrawer drawer(-1, -1);
    DrawerListener listener;
    drawer.AddDomainRangeReceiver(&listener);
    // Raises a count rather than setting a flag. As long as the count is above 0, SetDomain
    // neither stores the new values nor announces them.
    drawer.BeginXDrag();
    drawer.SetDomain(7.0, 8.0);
    double low, high;
    drawer.GetDomain(&low, &high);
    EXPECT_EQ(low, 0.0);
    EXPECT_TRUE(listener.seen.empty());
    drawer.SetRange(7.0, 8.0); // the other axis is not dragged
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"range"}));
    drawer.EndXDrag();
    // If the count could reach -1, the next BeginXDrag would only bring it back to 0 and that drag
    // would go unnoticed.
    drawer.EndXDrag(); // never below 0
    EXPECT_EQ(drawer.GetXDragCount(), 0);
    // With echo the strip reports the change; a window-less strip never does, so nothing is stored.
    drawer.AttachAxes(drawer.GetXControl(), drawer.GetYControl(), true, true);
    // Drops the "range" entry from above, so that an empty list proves the echoing SetDomain
    // announced nothing.
    listener.seen.clear();
    drawer.SetDomain(3.0, 4.0);
    drawer.GetDomain(&low, &high);
    EXPECT_EQ(low, 0.0);
    EXPECT_TRUE(listener.seen.empty());
    drawer.RemoveDomainRangeReceiver(&listener);
}

TEST_F(Drawer2D, PlottersAnnotationsAndCursorsAreManagedByPointer) {
    Graph2DDrawer drawer(-1, -1);
    CountingPlotter a, b;
    EXPECT_FALSE(drawer.AddPlotter(nullptr, false));
    drawer.AddPlotter(&a, false);
    drawer.AddPlotter(&b, false);
    // The same plotter may be listed twice. The list is now a, b, a, and RemovePlotter takes the
    // entry at index 2, which leaves a at 0 and b at 1.
    drawer.AddPlotter(&a, false);
    EXPECT_EQ(drawer.GetPlotter(drawer.GetPlotterCount()), nullptr);
    EXPECT_EQ(drawer.GetPlotter(-1), nullptr);
    EXPECT_TRUE(drawer.RemovePlotter(&a)); // the later entry goes
    EXPECT_EQ(drawer.GetPlotterCount(), 2);
    EXPECT_EQ(drawer.GetPlotter(0), &a);
    EXPECT_EQ(drawer.GetPlotter(1), &b);
    // Addresses are compared, not values: the plotter points at the drawer's own transform and
    // scaling, so it sees later changes to them without being added again.
    EXPECT_EQ(a.GetTransform(GraphDrawer::kX), &drawer.GetXAxisTransform());
    EXPECT_EQ(a.GetScaling(GraphDrawer::kY), &drawer.GetYDisplayScaling());
    // The result says whether anything was removed: true with two entries in the list, false on
    // the empty list right after. RemovePlotter likewise returns false for a plotter that is no
    // longer listed.
    EXPECT_TRUE(drawer.RemoveAllPlotters());
    EXPECT_FALSE(drawer.RemoveAllPlotters());
    EXPECT_FALSE(drawer.RemovePlotter(&b));
    TraceAnnotation n;
    EXPECT_TRUE(drawer.AddAnnotation(&n, false));
    EXPECT_EQ(drawer.GetAnnotation(1), nullptr);
    EXPECT_TRUE(drawer.RemoveAllAnnotations());
    EXPECT_FALSE(drawer.AddQueen(nullptr, true));
    QueenBlob blob(1, 0, 0);
    EXPECT_TRUE(drawer.AddQueen(&blob, false));
    EXPECT_TRUE(drawer.RemoveQueen(&blob));
    // The cursor is put back first, so that ResetQueens has something to remove. Added with false,
    // it stays the test's own object and lives on after the reset.
    drawer.AddQueen(&blob, false);
    drawer.ResetQueens();
    EXPECT_TRUE(drawer.GetQueenController()->GetQueens().empty());
}

TEST_F(Drawer2D, ScalesOptionsAndTextsGoToTheStrips) {
    Graph2DDrawer drawer(-1, -1);
    IDragScaleControl* x = drawer.GetXControl();
    drawer.SetXDisplayScale(1000.0);
    EXPECT_EQ(drawer.GetXDisplayScaling().scale, 1000.0);
    EXPECT_EQ(VelmoraTest::DragScaleCalls(x).back(), "SetScalingAndUnits 1000,0 -");
    // The X strip is created with options 0x43 and reads 0x243 after this call: bit 0x200 is added
    // and the bits from creation stay.
    drawer.SetXAxisOption(0);
    DWORD options = 0;
    x->GetOptions(&options);
    EXPECT_EQ(options, DWORD(0x243));
    drawer.SetXTitle(L"Time");
    drawer.SetXUnits(L"s");
    drawer.SetXAxisFlag(true);
    EXPECT_EQ(drawer.GetXUnits(), L"s");
    drawer.SetXScaling(GraphMap{2.0, 0.0}); // keeps the units
    IQorString* units = nullptr;
    DragScaleMap shown{};
    x->GetScalingAndUnits(&shown, &units);
    Qor::String text;
    // Attach takes the pointer that GetScalingAndUnits handed out, so the test makes no release
    // call of its own.
    text.Attach(units);
    EXPECT_EQ(text, L"s");
    EXPECT_EQ(shown.scale, 2.0);
    drawer.SetXLimits(-5.0, 5.0);
    drawer.SetXDataExtents(1.0, 4.0);
    // Each of the two setters above makes a single strip call, which is why the limits are found
    // one place before the end and the extents at the end.
    auto calls = VelmoraTest::DragScaleCalls(x);
    EXPECT_EQ(calls[calls.size() - 2], "SetLimits 5,-5");
    EXPECT_EQ(calls.back(), "SetDataExtents 4,1");
}

TEST_F(Drawer2D, AMinimumSpanWidensLimitsAndDomain) {
    Graph2DDrawer drawer(-1, -1);
    drawer.SetXLimits(0.0, 0.5);
    drawer.SetDomain(0.1, 0.3);
    // The limits 0 to 0.5 are narrower than 1, so the upper one moves to 0 + 1 = 1. The domain is
    // then fitted inside these widened limits; inside the old ones a span of 1 would have no room.
    drawer.SetMinXSpan(1.0);
    double low, high;
    drawer.GetXLimits(&low, &high);
    EXPECT_EQ(high, 1.0);
    drawer.GetDomain(&low, &high);
    EXPECT_EQ(low, 0.0); // 0.1 + 1 passes the upper limit: from the lower one
    EXPECT_EQ(high, 1.0);
    // Before the first drawing only the span is kept; afterwards the strip gets it too.
    EXPECT_EQ(VelmoraTest::DragScaleCalls(drawer.GetXControl()).back(), "SetView 1,0");
    Canvas canvas(300, 200);
    // Direct drawing counts as the first drawing too, so the SetMinXSpan below is passed on to the
    // strip.
    drawer.DrawDirect(canvas.dc, canvas.dc, RECT{0, 0, 300, 200});
    drawer.SetMinXSpan(0.5);
    auto calls = VelmoraTest::DragScaleCalls(drawer.GetXControl());
    // Looks through the whole log and not just at its end, so the check does not depend on whether
    // further strip calls follow SetMinSpan.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetMinSpan 0.5"), calls.end());
}

struct PlotRectCase {
    RECT r;
    RECT p;
};

TEST_F(Drawer2D, ThePlotRectangleIsNeverEmpty) {
    Graph2DDrawer drawer(-1, -1);
    // Both margins are 60. In the second case left is 5 + 60 = 65, past the right edge at 45, so
    // right becomes 66. In the third, bottom is 50 - 60 = -10, above the top at 5, so top becomes
    // -11. The edge next to the strip holds its place and the opposite one gives way.
    const PlotRectCase cases[] = {
        {{0, 0, 400, 300}, {60, 0, 400, 240}},
        {{5, 5, 45, 300}, {65, 5, 66, 240}},    // narrower than the margin: one pixel wide
        {{5, 5, 400, 50}, {65, -11, 400, -10}}, // lower than the margin: one pixel high
    };
    for (const PlotRectCase& c : cases) {
        RECT p = drawer.GetPlotRect(c.r);
        EXPECT_EQ(p.left, c.p.left);
        EXPECT_EQ(p.top, c.p.top);
        EXPECT_EQ(p.right, c.p.right);
        EXPECT_EQ(p.bottom, c.p.bottom);
    }
}

TEST_F(Drawer2D, LayoutPlacesTheStripsAndTakesTheirTransforms) {
    Graph2DDrawer drawer(-1, -1);
    CountingPlotter plotter;
    drawer.AddPlotter(&plotter, false);
    // The 60 pixel margins split this area at x = 65 and y = 245. That leaves a plot of 405 - 65 =
    // 340 by 245 - 5 = 240, with the X strip below it, the Y strip to its left and the bottom left
    // corner belonging to neither.
    drawer.Layout(RECT{5, 5, 405, 305}, false);
    EXPECT_EQ(VelmoraTest::DragScaleCalls(drawer.GetXControl()).back(), "SetRect 65,245,405,305");
    EXPECT_EQ(VelmoraTest::DragScaleCalls(drawer.GetYControl()).back(), "SetRect 5,5,65,245");
    DragScaleMap t{};
    LONG unused;
    drawer.GetXControl()->GetTransform(&unused, &t);
    // The drawer holds copies of the strips' transforms, taken during Layout. The strips are the
    // source, so a copy is only as fresh as the last layout.
    EXPECT_EQ(drawer.GetXAxisTransform().scale, t.scale);
    drawer.GetYControl()->GetTransform(&unused, &t);
    EXPECT_EQ(drawer.GetYAxisTransform().offset, t.offset);
    EXPECT_EQ(plotter.GetPlotWidth(), 340);
    EXPECT_EQ(plotter.GetPlotHeight(), 240);
    drawer.Layout(RECT{5, 5, 5, 305}, false); // empty: nothing
    EXPECT_EQ(plotter.GetPlotWidth(), 340);
    // Measured for a printer, the margins are the strips' thickness there.
    Win32Test::PrinterSetup printer = Win32Test::GetPrinter();
    // At 600 dpi the expected margin of 375 is 0.625 inch, the same length as 60 pixels at 96 dpi.
    // The resolution is set before the device context is created, because the strips are measured
    // against that context.
    printer.dpiX = printer.dpiY = 600;
    printer.pdfPath = (GraphOutputDir() / "unused_layout_printer.pdf").string();
    Win32Test::SetPrinter(printer);
    HDC dc = ::CreateDCW(L"WINSPOOL", L"Printer", nullptr, nullptr);
    // LayoutForDC takes no rectangle and works on the stored one, so SetRect has to come first.
    drawer.SetRect(RECT{0, 0, 4000, 3000});
    drawer.LayoutForDC(dc);
    EXPECT_EQ(drawer.GetLeftMargin(), 375);
    EXPECT_EQ(drawer.GetBottomMargin(), 375);
    EXPECT_EQ(plotter.GetPlotWidth(), 4000 - 375);
    ::DeleteDC(dc);
}

TEST_F(Drawer2D, TheBackgroundIsRedrawnOnlyWhenSomethingAsks) {
    Graph2DDrawer drawer(-1, -1);
    CountingPlotter plotter;
    drawer.AddPlotter(&plotter, false);
    Canvas canvas(400, 300);
    const RECT r{0, 0, 400, 300};
    drawer.Layout(r, false);
    drawer.Draw(canvas.dc, true, r);
    EXPECT_EQ(plotter.draws, 1);
    // Kept for comparison further down: while the size stays the same, redraws go into this same
    // bitmap.
    HBITMAP buffer = drawer.GetBackBuffer();
    drawer.Draw(canvas.dc, true, r); // clean and not asking: the buffer is copied as it is
    EXPECT_EQ(plotter.draws, 1);
    // One SetDirty buys one redraw, since OnDraw clears the flag again.
    plotter.SetDirty(true);
    drawer.Draw(canvas.dc, true, r);
    EXPECT_EQ(plotter.draws, 2);
    // The plotter is clean at this point, so the third draw comes from RedrawEveryDraw alone.
    plotter.everyDraw = true;
    drawer.Draw(canvas.dc, true, r);
    EXPECT_EQ(plotter.draws, 3);
    plotter.everyDraw = false;
    plotter.SetVisible(false);
    plotter.SetDirty(true); // an invisible plotter neither draws nor asks
    drawer.Draw(canvas.dc, true, r);
    EXPECT_EQ(plotter.draws, 3);
    EXPECT_EQ(drawer.GetBackBuffer(), buffer);
    plotter.SetVisible(true);
    // Clears the flag left over from the invisible phase. Without this the fourth draw could be
    // due to the dirty plotter instead of the new size.
    plotter.SetDirty(false);
    drawer.Draw(canvas.dc, true, RECT{0, 0, 300, 200}); // a new size: a new buffer and a full redraw
    EXPECT_EQ(plotter.draws, 4);
    // GetBitmapDimensionEx reports the size that was recorded on a bitmap with
    // SetBitmapDimensionEx, not its pixel size, so the check needs the drawer to record it on the
    // new buffer.
    SIZE size{};
    ::GetBitmapDimensionEx(drawer.GetBackBuffer(), &size);
    EXPECT_EQ(size.cx, 300);
    EXPECT_EQ(size.cy, 200);
}

TEST_F(Drawer2D, ARedrawIsAnnouncedAroundItsSteps) {
    Graph2DDrawer drawer(-1, -1);
    std::vector<std::string> log;
    DrawerListener listener(&log);
    TraceAnnotation annotation(&log);
    // Registered for redraw messages only, so the SetDomain below adds no "domain" entry to the
    // shared log.
    drawer.AddRedrawReceiver(&listener);
    drawer.AddAnnotation(&annotation, false);
    drawer.SetDomain(1.0, 2.0);
    Canvas canvas(400, 300);
    // The corner is not at 0,0, to show that the plot is given in the canvas's coordinates: left
    // is 10 + 60 = 70 and bottom is 320 - 60 = 260, while width and height stay 400 and 300.
    const RECT r{10, 20, 410, 320};
    drawer.Draw(canvas.dc, true, r);
    EXPECT_EQ(log, (std::vector<std::string>{"begin redraw", "before", "draw", "end redraw"}));
    EXPECT_EQ(listener.redraw.width, 400);
    EXPECT_EQ(listener.redraw.height, 300);
    EXPECT_EQ(listener.redraw.plot.left, 70);
    EXPECT_EQ(listener.redraw.plot.bottom, 260);
    EXPECT_EQ(listener.redraw.domainHigh, 2.0);
    log.clear();
    // With a width of 0 the drawer returns before announcing anything, so listeners never get a
    // begin without an end.
    drawer.Draw(canvas.dc, true, RECT{0, 0, 0, 10});
    EXPECT_TRUE(log.empty());
    drawer.RemoveRedrawReceiver(&listener);
}

TEST_F(Drawer2D, TheBackgroundLayers) {
    Graph2DDrawer drawer(-1, -1);
    GraphDisplayInfo dots;
    dots.style = 1;
    dots.colour = RGB(0, 200, 0);
    drawer.SetDisplayInfo(dots);
    Canvas canvas(400, 300);
    // The canvas is painted grey first, so that white pixels later prove that DrawBackground
    // filled them.
    HBRUSH grey = ::CreateSolidBrush(RGB(50, 50, 50));
    RECT all{0, 0, 400, 300};
    ::FillRect(canvas.dc, &all, grey);
    ::DeleteObject(grey);
    const RECT r{0, 0, 400, 300};
    // The layout gives the strips their size, and their tick offsets depend on it, so it must
    // match the rectangle drawn below.
    drawer.Layout(r, false);
    drawer.DrawBackground(canvas.dc, canvas.dc, true, r);
    const RECT p = drawer.GetPlotRect(r);
    EXPECT_EQ(canvas.Pixel(300, 100), RGB(255, 255, 255)); // white fill
    EXPECT_EQ(canvas.Pixel(p.left, 100), RGB(0, 0, 0));    // the frame's column
    EXPECT_EQ(canvas.Pixel(200, p.bottom - 1), RGB(0, 0, 0));
    EXPECT_EQ(canvas.Pixel(p.right - 1, p.bottom - 1), RGB(0, 0, 0));
    // The plot's right and bottom are exclusive: the frame's last row is bottom - 1, and the row
    // at bottom is already plain background.
    EXPECT_EQ(canvas.Pixel(p.left, p.bottom), RGB(255, 255, 255));
    // A dot where the ticks of the two strips cross (the first of each lies on the frame).
    LONG count = 0;
    IAxisTicks* ticks = nullptr;
    drawer.GetXControl()->QueryInterface(__uuidof(IAxisTicks), (void**)&ticks);
    // Asked for twice: first the count, to size the vector, then the ticks themselves.
    // QueryInterface adds a reference, so each strip's pointer is released before the variable is
    // used again.
    ticks->GetTickCount(&count);
    std::vector<AxisTick> xs(static_cast<size_t>(count));
    ticks->GetTicks(count, xs.data(), &count);
    ticks->Release();
    drawer.GetYControl()->QueryInterface(__uuidof(IAxisTicks), (void**)&ticks);
    ticks->GetTickCount(&count);
    std::vector<AxisTick> ys(static_cast<size_t>(count));
    ticks->GetTicks(count, ys.data(), &count);
    ticks->Release();
    ASSERT_GE(xs.size(), 2u);
    ASSERT_GE(ys.size(), 2u);
    // Tick offsets count from the plot's edge and not from the canvas, hence the added left and
    // top.
    EXPECT_EQ(canvas.Pixel(p.left + xs[1].offset, p.top + ys[1].offset), RGB(0, 200, 0));
    // Neither Draw nor DrawDirect has run here; laying out and drawing the background is enough to
    // set the flag.
    EXPECT_TRUE(drawer.IsFirstDrawDone());
}

TEST_F(Drawer2D, DrawingDirectlyDrawsTheStripsAroundEverythingElse) {
    Graph2DDrawer drawer(-1, -1);
    std::vector<std::string> log;
    TraceAnnotation annotation(&log);
    drawer.AddAnnotation(&annotation, false);
    Canvas canvas(400, 300);
    canvas.Log();
    drawer.DrawDirect(canvas.dc, canvas.dc, RECT{0, 0, 400, 300});
    auto calls = canvas.Calls();
    // The X strip's numbers come first and last; the white fill of the whole area lies between.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().op, "MoveToEx");
    // Finds the first fill. Its arguments match the full area, so it paints over the first pass of
    // strip numbers, and the ones left to see come from the second pass.
    auto fill = std::find_if(calls.begin(), calls.end(), [](auto& c) { return c.op == "FillRect"; });
    ASSERT_NE(fill, calls.end());
    EXPECT_EQ(fill->args, (std::vector<long>{0, 0, 400, 300}));
    EXPECT_GT(fill - calls.begin(), 3);
    EXPECT_EQ(calls.back().op, "TextOutW");
    auto strip = VelmoraTest::DragScaleCalls(drawer.GetXControl());
    EXPECT_EQ(std::count(strip.begin(), strip.end(), "Draw print"), 2);
    // The log has no "before" entry: unlike Draw, the direct path does not call BeforeRedraw. The
    // annotation is drawn although its CanDrawDirectly returns false.
    EXPECT_EQ(log, (std::vector<std::string>{"draw"}));
}

TEST_F(Drawer2D, TheTypedSecretShowsItsBox) {
    Graph2DDrawer drawer(-1, -1);
    // The drawer remembers what was typed from one OnChar call to the next. Seven characters bring
    // up nothing, and the eighth, sent below, completes the sequence.
    for (char c : std::string("x58Kavi"))
        drawer.OnChar(UINT(c), 1, 0);
    EXPECT_TRUE(Win32Test::PromptLog().empty());
    drawer.OnChar('l', 1, 0);
    ASSERT_EQ(Win32Test::PromptLog().size(), 1u);
    EXPECT_EQ(Win32Test::PromptLog()[0].text, L"Secret Message caught");
    EXPECT_EQ(Win32Test::PromptLog()[0].title, L"You typed the secret message for debugging");
    // Masked, because the flags may carry button bits as well. MB_ICONEXCLAMATION is made of two
    // bits, so the result is compared with the whole value and not just with 0.
    EXPECT_EQ(Win32Test::PromptLog()[0].flags & MB_ICONEXCLAMATION, UINT(MB_ICONEXCLAMATION));
}

class DrawerMouse : public Drawer2D {
protected:
    void SetUp() override {
        // The order matters: base fixture, rectangle, view, then layout, so that the transforms
        // the mouse tests calculate with belong to the view 0 to 10. The plot comes out as 60,0 to
        // 400,240.
        Drawer2D::SetUp();
        drawer = std::make_unique<Graph2DDrawer>(-1, -1);
        drawer->SetRect(RECT{0, 0, 400, 300});
        drawer->SetDomain(0.0, 10.0);
        drawer->SetRange(0.0, 10.0);
        // Off screen the transforms follow a new view at the next layout.
        drawer->Layout(drawer->GetRect(), false);
        drawer->AddAnnotation(&annotation, false);
        plot = drawer->GetPlotRect(drawer->GetRect());
    }
    std::unique_ptr<Graph2DDrawer> drawer;
    TraceAnnotation annotation;
    RECT plot{};
};

TEST_F(DrawerMouse, AClickIsAPressAndAReleaseLessThanTwoPixelsApart) {
    // One pixel off in both directions still makes a click, while two pixels in a single direction
    // does not.
    const struct {
        POINT release;
        bool click;
    } cases[] = {{{101, 101}, true}, {{102, 100}, false}, {{100, 102}, false}, {{100, 100}, true}};
    for (auto& c : cases) {
        annotation.clicks = 0;
        drawer->LeftButtonDown(0, POINT{100, 100});
        drawer->LeftButtonUp(0, c.release);
        EXPECT_EQ(annotation.clicks, c.click ? 1 : 0) << c.release.x << "," << c.release.y;
    }
    annotation.clicks = 0;
    // The last case above pressed at this very point, so this also shows that a release uses up
    // its press.
    drawer->LeftButtonUp(0, POINT{100, 100}); // no press: no click
    EXPECT_EQ(annotation.clicks, 0);
    // Annotations from the last to the first; the first that takes the click ends the search.
    TraceAnnotation later;
    later.takeClicks = true;
    drawer->AddAnnotation(&later, false);
    drawer->LeftButtonDown(0, POINT{100, 100});
    drawer->LeftButtonUp(0, POINT{100, 100});
    EXPECT_EQ(later.clicks, 1);
    EXPECT_EQ(annotation.clicks, 0);
    // The annotation is a local and ends with this test body, while the fixture's drawer lives on
    // until later.
    drawer->RemoveAnnotation(&later);
}

TEST_F(DrawerMouse, ACursorDragIsClampedToThePlot) {
    auto* line = new QueenLineV(1, 0, 0);
    drawer->AddQueen(line, true);
    // Both positions are set, so the line starts at rest at 5, with no drag pending between anchor
    // and current value.
    line->anchorX = line->currentX = 5.0;
    // From value to pixel it is (value + offset) * scale, counted from the plot's left edge. The
    // way back, used below, is pixel / scale - offset.
    const double px = (5.0 + drawer->GetXAxisTransform().offset) * drawer->GetXAxisTransform().scale;
    const int x = plot.left + int(px);
    drawer->LeftButtonDown(0, POINT{plot.left - 10, 100}); // outside the plot: no drag
    EXPECT_FALSE(drawer->GetQueenController()->IsDragging());
    drawer->LeftButtonUp(0, POINT{plot.left - 10, 100});
    drawer->LeftButtonDown(0, POINT{x, 100});
    ASSERT_TRUE(drawer->GetQueenController()->IsDragging());
    // The pointer is far outside, so it is taken as the plot's last column: x = 399, which is 339
    // from the left edge.
    drawer->PointerMove(MK_LBUTTON, POINT{1000, 100});
    const GraphMap& t = drawer->GetXAxisTransform();
    const double lastColumn = (plot.right - 1 - plot.left) / t.scale - t.offset;
    // The pixel was cut to a whole number, so the press can be a fraction away from the line. The
    // drag keeps that distance: the result is the value at the last column plus 5 minus the value
    // under the press.
    EXPECT_NEAR(line->currentX, lastColumn + (5.0 - ((x - plot.left) / t.scale - t.offset)), 1e-9);
    drawer->LeftButtonUp(0, POINT{1000, 100});
    EXPECT_FALSE(drawer->GetQueenController()->IsDragging());
    // Releasing the button makes the dragged position the new anchor.
    EXPECT_NEAR(line->anchorX, line->currentX, 1e-12);
}

TEST_F(DrawerMouse, HoverGivesHintsToListenersAndThePointerFollowsTheCursorKind) {
    DrawerListener listener;
    drawer->MouseMove(100, 100); // nobody listens: no hints gathered
    HintList hints;
    // The fixture's annotation would offer a hint here, yet the list stays empty, so the check for
    // listeners sits in CollectHints itself and not just in MouseMove.
    drawer->CollectHints(100, 100, hints);
    EXPECT_TRUE(hints.empty());
    drawer->AddMouseReceiver(&listener);
    drawer->MouseMove(100, 100);
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"hints"}));
    EXPECT_EQ(listener.hintCount, 1);
    drawer->MouseLeave();
    EXPECT_EQ(listener.seen.back(), "leave");
    drawer->RemoveMouseReceiver(&listener);

    drawer->cursorShapeFeedback = true;
    auto* v = new QueenLineV(1, 0, 0);
    auto* box = new QueenBox(2, 0, 0);
    drawer->AddQueen(v, true);
    drawer->AddQueen(box, true);
    v->anchorX = 2.0;
    box->anchorX = 8.0;
    box->anchorY = 5.0;
    box->halfWidth = box->halfHeight = 5;
    drawer->GetQueenController()->SetPickLimit(25.0);
    // Both axes use the same formula, counted from the plot's left and top. Any reversal of the Y
    // axis is contained in its transform, so none is done here.
    auto pixelOf = [&](double vx, double vy) {
        const GraphMap& tx = drawer->GetXAxisTransform();
        const GraphMap& ty = drawer->GetYAxisTransform();
        return POINT{plot.left + int((vx + tx.offset) * tx.scale), plot.top + int((vy + ty.offset) * ty.scale)};
    };
    // The view is 10 units over 340 pixels, so the point at 5 is about 100 pixels from the line at
    // 2 and from the box at 8, well beyond the pick limit.
    POINT onLine = pixelOf(2.0, 5.0), onBox = pixelOf(8.0, 5.0), away = pixelOf(5.0, 5.0);
    drawer->MouseMove(onLine.x, onLine.y);
    EXPECT_EQ(Win32Test::CursorId(Win32Test::CurrentCursor()), 32644); // IDC_SIZEWE
    drawer->MouseMove(onBox.x, onBox.y);
    EXPECT_EQ(Win32Test::CursorId(Win32Test::CurrentCursor()), 32646); // IDC_SIZEALL
    // Moving off the cursors has to bring the arrow back, otherwise the sizing shape would stay
    // after the pointer has left the box.
    drawer->MouseMove(away.x, away.y);
    EXPECT_EQ(Win32Test::CursorId(Win32Test::CurrentCursor()), 32512); // IDC_ARROW
}

} // namespace
