// The Analysis View as the user meets it: the window in the document's slot with the plot above its status bar,
// the status text for each baseline, the user's drags of Start, Stop and the baseline through the view (the cell
// recomputed from where they were let go, the status following), the user's axis drags remembered with the
// document, the shading by method, a flat trace in an empty window, the host's display change, copy and print,
// and the view's picture.
#include "analysis_fixture.h"

#include <owl/color.h>

#include "views/tirova_analysis_view.h"

using namespace Tirova;
using namespace PlotTest;

namespace {

class AnalysisViews : public AnalysisCellFixture {
protected:
    void TearDown() override {
        delete view;
        view = nullptr;
        AnalysisCellFixture::TearDown();
    }
    TirovaAnalysisPlot* Plot() override { return view ? view->Plot() : nullptr; }

    // The view as the host makes it, filling the frame, and set up.
    TirovaAnalysisView* OpenView() {
        view = new TirovaAnalysisView(frame.get(), nullptr, nullptr, static_cast<ITirovaDoc*>(doc), nullptr, nullptr);
        EXPECT_TRUE(view->Create());
        Win32Test::PumpUntilIdle();
        return view;
    }
    RECT ClientOf(HWND window) const {
        RECT r{};
        ::GetClientRect(window, &r);
        return r;
    }
    RECT PlaceIn(HWND window, HWND parent) const {
        RECT r{};
        ::GetWindowRect(window, &r);
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    // The response area's colour between the baseline and the trace at 3.27 s, away from the grid lines.
    COLORREF AreaPixel() {
        Win32Test::PumpUntilIdle();
        const double t = 3.27;
        const double trace = samples[size_t(kDoseSample + t / kInterval)];
        double low, high;
        Plot()->GetDrawer()->GetRange(&low, &high);
        const double base = Plot()->baseline.IsVisible() ? Plot()->boxA.anchorY : low;
        const POINT p = PixelOf(Plot(), t, base + 0.43 * (trace - base));
        return Win32Test::WindowPixel(GraphHandle(Plot()), p.x, p.y);
    }
    // The area colour as the area plotter lays it over the white plot: half covering.
    static COLORREF Translucent(COLORREF colour) {
        auto mix = [](int c) { return BYTE((c * 127 + 255 * 128 + 127) / 255); };
        return RGB(mix(GetRValue(colour)), mix(GetGValue(colour)), mix(GetBValue(colour)));
    }
    size_t StreamChanges() const { return rec->StreamChanges().size(); }

    TirovaAnalysisView* view = nullptr;
};

} // namespace

TEST_F(AnalysisViews, TheViewTakesItsSlotAndLaysThePlotOutAboveItsStatusBar) {
    OpenRecording();
    OpenView();
    EXPECT_EQ(doc->views[2].view, static_cast<DocumentViewFace*>(view));
    EXPECT_TRUE(doc->views[2].attached);
    ASSERT_NE(view->AnalysisPlot(), nullptr);
    EXPECT_EQ(view->AnalysisPlot(), static_cast<AnalysisPlotFace*>(view->Plot()));
    EXPECT_EQ(view->StatusText(), L"No Response.");

    const RECT client = ClientOf(view->GetHandle());
    const RECT plot = PlaceIn(view->Plot()->GetHandle(), view->GetHandle());
    const RECT status = PlaceIn(view->StatusWindow()->GetHandle(), view->GetHandle());
    EXPECT_EQ(plot.left, 0);
    EXPECT_EQ(plot.top, 0);
    EXPECT_EQ(plot.right, client.right);
    EXPECT_EQ(plot.bottom, client.bottom - 20);
    EXPECT_EQ(status.top, client.bottom - 20);
    EXPECT_EQ(status.bottom, client.bottom);
    EXPECT_EQ(status.right, client.right);
    // The text gadget takes the whole bar.
    const owl::TRect gadget = view->StatusWindow()->FirstGadget()->GetBounds();
    EXPECT_GT(gadget.Width(), (client.right - client.left) * 9 / 10);

    // A size of zero moves nothing.
    ::MoveWindow(view->GetHandle(), 0, 0, 0, 300, TRUE);
    EXPECT_EQ(PlaceIn(view->Plot()->GetHandle(), view->GetHandle()).bottom, plot.bottom);
    // A smaller one lays both out again.
    ::MoveWindow(view->GetHandle(), 0, 0, 500, 300, TRUE);
    EXPECT_EQ(PlaceIn(view->StatusWindow()->GetHandle(), view->GetHandle()).top, 280);
    EXPECT_EQ(PlaceIn(view->Plot()->GetHandle(), view->GetHandle()).right, 500);

    Qor::String title;
    view->GetCopyTitle(title);
    EXPECT_EQ(title.wstr(), L"Copy Analysis View");
    view->GetPrintTitle(title);
    EXPECT_EQ(title.wstr(), L"Print Analysis View");
    view->GetQualifiedTitle(title);
    EXPECT_NE(title.wstr().find(L": Tirova Analysis View"), std::wstring::npos);

    // Closing the window empties the slot, and so does deleting a view whose window is still open.
    view->Destroy();
    EXPECT_EQ(doc->views[2].view, nullptr);
    EXPECT_FALSE(doc->views[2].attached);
    delete view;
    OpenView();
    ASSERT_EQ(doc->views[2].view, static_cast<DocumentViewFace*>(view));
    delete view;
    view = nullptr;
    EXPECT_EQ(doc->views[2].view, nullptr);
}

TEST_F(AnalysisViews, TheStatusBarTellsTheDoseCommentAndTheBaseline) {
    struct Case {
        int method;
        bool perDose;
        double level, slope; // an explicit baseline, or none when both are NaN
        std::wstring units;
        std::wstring expected;
    };
    const double none = std::nan("");
    const Case cases[] = {
        {CalcAverage, false, none, none, L"mN", L"QZ: <0.5> <A>."},
        {CalcMaxMin, true, 1.25, 0.5, L"mN", L"QZ: <0.5> <A>."},
        {CalcAverage, true, 1.25, 0.5, L"mN", L"QZ: <0.5> <A>. Baseline: Intercept = 1.25 mN, Slope = 0.5 mN/s"},
        {CalcAverage, true, 1.25, 0.0, L"mN", L"QZ: <0.5> <A>. Baseline: 1.25 mN"},
        {CalcIntegral, false, 1.25, 0.5, L"mN", L"QZ: <0.5> <A>. Baseline: 0 mN"},
        {CalcAverage, true, 0.123456789, -2.5e-7, L"",
         L"QZ: <0.5> <A>. Baseline: Intercept = 0.123457 , "
         L"Slope = -2.5e-007 /s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " per-dose " << c.perDose);
        VelmoraTest::RecordingDesc d =
            CoreTest::MakeRecording(1, {{kInterval, 2000}}, [](int, int, size_t i) { return Trace(i); });
        d.channels[0].units = c.units;
        Open(d);
        samples = rec->Samples(0, 0);
        OpenView();
        MakeCell(c.method, c.perDose);
        if (!std::isnan(c.level))
            doc->cellAnalysis->SetBaseline(true, c.level, c.slope);
        EXPECT_EQ(view->StatusText(), c.expected);
        TearDown();
        SetUp();
    }
}

// User journey 4: the user drags Start, then Stop, then Start past Stop, then a baseline handle with and without
// Shift, and the cell is computed again from where each was let go.
TEST_F(AnalysisViews, DraggingTheCursorsRecomputesTheCellFromWhereTheUserLetGo) {
    OpenRecording();
    OpenView();
    MakeCell(CalcAverage, true);
    Win32Test::PumpUntilIdle();
    TirovaAnalysisPlot* plot = view->Plot();
    const BaselineLine line = Cell(4, 2).GetEffectiveBaseline();

    // Start 50 pixels to the right.
    const POINT from = OnLine(plot->start);
    Drag(from, POINT{from.x + 50, from.y});
    const LONG startSample = LONG((TimeOf(kWindowStart) + 50 / XScale()) / kInterval + kDoseSample + 0.5);
    EXPECT_EQ(Cell(4, 2).windowStart.sample, startSample);
    EXPECT_NEAR(Cell(4, 2).result, WindowMean(startSample, kWindowEnd, line.level, line.slope), 1e-4);
    EXPECT_DOUBLE_EQ(plot->start.anchorX, TimeOf(startSample));

    // Stop 70 pixels to the left.
    const POINT stopAt = OnLine(plot->stop);
    Drag(stopAt, POINT{stopAt.x - 70, stopAt.y});
    const LONG endSample = LONG((TimeOf(kWindowEnd - 1) - 70 / XScale()) / kInterval + kDoseSample + 0.5 + 1);
    EXPECT_EQ(Cell(4, 2).windowEnd.sample, endSample);
    EXPECT_NEAR(Cell(4, 2).result, WindowMean(startSample, endSample, line.level, line.slope), 1e-4);

    // Start dragged far right of Stop stops at Stop; back, then Stop far left of Start stops at Start.
    Drag(OnLine(plot->start), POINT{OnLine(plot->stop).x + 80, OnLine(plot->stop).y});
    EXPECT_EQ(Cell(4, 2).windowStart.sample, endSample - 1);
    Drag(OnLine(plot->start), POINT{OnLine(plot->start).x - 100, OnLine(plot->start).y});
    const LONG start = Cell(4, 2).windowStart.sample;
    ASSERT_LT(start, endSample - 10);
    Drag(OnLine(plot->stop), POINT{OnLine(plot->start).x - 120, OnLine(plot->start).y});
    EXPECT_EQ(Cell(4, 2).windowEnd.sample, start + 1) << "the window keeps its one sample";
    Drag(OnLine(plot->stop), POINT{OnLine(plot->stop).x + 100, OnLine(plot->stop).y});
    const LONG end = Cell(4, 2).windowEnd.sample;
    ASSERT_GT(end, start + 10);
    EXPECT_NEAR(Cell(4, 2).result, WindowMean(start, end, line.level, line.slope), 1e-4);

    // Box B 30 pixels up: a sloped baseline from A to there; the status bar says so.
    const double xA = plot->boxA.anchorX, yA = plot->boxA.anchorY, xB = plot->boxB.anchorX;
    const POINT b = At(plot->boxB);
    Drag(b, POINT{b.x, b.y - 30});
    const BaselineLine sloped = Cell(4, 2).explicitBaseline;
    ASSERT_TRUE(sloped.set);
    EXPECT_NEAR(sloped.slope, (-30 / YScale()) / (xB - xA), 1e-9);
    EXPECT_NEAR(sloped.level, yA - sloped.slope * xA, 1e-9);
    EXPECT_NEAR(Cell(4, 2).result, WindowMean(start, end, sloped.level, sloped.slope), 1e-4);
    EXPECT_NE(view->StatusText().find(L"Intercept = "), std::wstring::npos);

    // Box A 20 pixels down, let go with Shift held: a flat baseline at A's level.
    const POINT a = At(plot->boxA);
    Drag(a, POINT{a.x, a.y + 20}, true);
    const BaselineLine flat = Cell(4, 2).explicitBaseline;
    EXPECT_EQ(flat.slope, 0.0);
    EXPECT_NEAR(flat.level, sloped.level + sloped.slope * xA + 20 / YScale(), 1e-9);
    EXPECT_NEAR(Cell(4, 2).result, WindowMean(start, end, flat.level, 0.0), 1e-4);
    EXPECT_EQ(view->StatusText().find(L"Intercept"), std::wstring::npos) << "a flat baseline has no slope part";
    EXPECT_NE(view->StatusText().find(L" Baseline: "), std::wstring::npos);
}

TEST_F(AnalysisViews, TheUsersAxisDragIsRememberedAndMarksTheDocumentChanged) {
    OpenRecording();
    OpenView();
    MakeCell(CalcAverage, false);
    Win32Test::PumpUntilIdle();
    // Selecting the cell again fits the ranges to the data: nothing to save.
    doc->settings->dirty = false;
    const size_t changes = StreamChanges();
    doc->cellAnalysis->Select(4, 2);
    doc->RefreshAllViews();
    EXPECT_FALSE(doc->settings->dirty);
    EXPECT_EQ(StreamChanges(), changes);

    // The user drags the time axis 40 pixels to the right.
    HWND strip = nullptr;
    for (const VelmoraTest::DragScaleInfo& info : VelmoraTest::DragScaleControls()) {
        if (!info.window || ::GetParent(info.window) != GraphHandle(Plot()))
            continue;
        const RECT r = ClientOf(info.window);
        if (r.right - r.left > r.bottom - r.top)
            strip = info.window;
    }
    ASSERT_NE(strip, nullptr) << "the time axis strip";
    double low, high;
    Plot()->GetDrawer()->GetDomain(&low, &high);
    const RECT r = ClientOf(strip);
    const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    Win32Test::MoveMouse(ScreenPoint(strip, middle));
    Win32Test::MouseDown();
    Win32Test::MoveMouse(ScreenPoint(strip, POINT{middle.x + 40, middle.y}));
    Win32Test::MouseUp();
    Win32Test::PumpUntilIdle();
    double movedLow, movedHigh;
    Plot()->GetDrawer()->GetDomain(&movedLow, &movedHigh);
    EXPECT_LT(movedLow, low) << "the view moved to earlier times";
    EXPECT_NEAR(movedHigh - movedLow, high - low, 1e-9);
    EXPECT_EQ(doc->settings->record.axisRanges[4], movedLow);
    EXPECT_EQ(doc->settings->record.axisRanges[5], movedHigh);
    EXPECT_TRUE(doc->settings->dirty);
    EXPECT_GT(StreamChanges(), changes);

    // Saved and loaded, the ranges come back, and a refresh keeps them while the lock is set.
    const std::vector<BYTE> saved = Save();
    TearDown();
    SetUp();
    OpenRecording();
    ASSERT_EQ(Load(saved), S_OK);
    OpenView();
    doc->cellAnalysis->Select(4, 2);
    Plot()->GetDrawer()->GetDomain(&low, &high);
    EXPECT_EQ(low, movedLow);
    EXPECT_EQ(high, movedHigh);
}

TEST_F(AnalysisViews, TheResponseAreaIsShadedGreyOrForTheIntegralYellow) {
    struct Case {
        int method;
        bool perDose;
        COLORREF shade;
    };
    const Case cases[] = {
        {CalcAverage, false, owl::TColor::LtGray},
        {CalcMaximum, true, owl::TColor::LtGray},
        {CalcIntegral, false, owl::TColor::LtYellow},
        {CalcIntegral, true, owl::TColor::LtYellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " per-dose " << c.perDose);
        OpenRecording();
        OpenView();
        MakeCell(c.method, c.perDose);
        EXPECT_EQ(AreaPixel(), Translucent(c.shade));
        const std::string name = "analysis_view_method" + std::to_string(c.method) + (c.perDose ? "_perdose" : "");
        ASSERT_TRUE(Win32Test::SaveWindowPng(view->GetHandle(), (OutputDir() / (name + ".png")).string()));
        TearDown();
        SetUp();
    }
}

float Flat0(size_t) { return 0.0f; }

// A flat trace at 0 and a window that starts and stops at the dose mark: the plot still has room on both axes.
TEST_F(AnalysisViews, AFlatTraceInAnEmptyWindowStillGetsRoomOnBothAxes) {
    OpenRecording(&Flat0);
    OpenView();
    MakeCell(CalcAverage, false, kDoseSample, kDoseSample + 1);
    Win32Test::PumpUntilIdle();
    double low, high;
    Plot()->GetDrawer()->GetDomain(&low, &high);
    EXPECT_LT(low, 0.0);
    EXPECT_GT(high, 0.0);
    Plot()->GetDrawer()->GetRange(&low, &high);
    EXPECT_LT(low, 0.0);
    EXPECT_GT(high, 0.0);
    const auto& tx = Plot()->GetGraphWindow()->GetXAxisTransform();
    const auto& ty = Plot()->GetGraphWindow()->GetYAxisTransform();
    EXPECT_TRUE(std::isfinite(tx.scale) && tx.scale != 0);
    EXPECT_TRUE(std::isfinite(ty.scale) && ty.scale != 0);
    EXPECT_EQ(view->StatusText(), L"QZ: <0.5> <A>.");
    // The trace lies along the middle of the plot, in blue.
    const POINT p = PixelOf(Plot(), 0.05, 0.0);
    int blue = 0;
    for (int dy = -2; dy <= 2; ++dy)
        blue += Win32Test::WindowPixel(GraphHandle(Plot()), p.x, p.y + dy) == RGB(0, 0, 255);
    EXPECT_GT(blue, 0);
    ASSERT_TRUE(Win32Test::SaveWindowPng(view->GetHandle(), (OutputDir() / "analysis_view_flat.png").string()));
}

TEST_F(AnalysisViews, TheHostsDisplayChangeReachesThePlotThroughTheViewsEventTable) {
    OpenRecording();
    OpenView();
    view->AddSubject(rec->Subject());
    VelmoraTest::SetDisplayProperty(VYN_PROP_GRID_9, 1);
    rec->Subject()->Notify(VelmoraTest::RecordingNotificationId(8), nullptr);
    EXPECT_TRUE(Plot()->GetDrawer()->GetDisplayInfo().visible);
    VelmoraTest::SetDisplayProperty(VYN_PROP_GRID_9, 0);
    rec->Subject()->Notify(VelmoraTest::RecordingNotificationId(7), nullptr);
    EXPECT_TRUE(Plot()->GetDrawer()->GetDisplayInfo().visible) << "another notification changes nothing";
    rec->Subject()->Notify(VelmoraTest::RecordingNotificationId(8), nullptr);
    EXPECT_FALSE(Plot()->GetDrawer()->GetDisplayInfo().visible);
    view->RemoveSubject(rec->Subject());
}

TEST_F(AnalysisViews, CopyAndPrintDrawThePlot) {
    OpenRecording();
    OpenView();
    MakeCell(CalcAverage, true);
    Win32Test::PumpUntilIdle();

    view->CopyToClipboard();
    ASSERT_TRUE(::OpenClipboard(nullptr));
    EXPECT_TRUE(::IsClipboardFormatAvailable(CF_ENHMETAFILE));
    EXPECT_TRUE(::IsClipboardFormatAvailable(CF_METAFILEPICT));
    ::CloseClipboard();

    Canvas printed(900, 600);
    view->DrawImage(printed.dc, nullptr, RECT{0, 0, printed.w, printed.h});
    EXPECT_GT(CountPixels(printed, RGB(0, 0, 255)), 300) << "the trace";
    EXPECT_GT(CountPixels(printed, 0x808080), 300) << "the cursors";
    EXPECT_GT(CountPixels(printed, Translucent(owl::TColor::LtGray)), 300) << "the shaded area";
    ASSERT_TRUE(SavePicture(printed, "analysis_view_drawn.png"));

    const std::string pdf = (OutputDir() / "analysis_view.pdf").string();
    VelmoraTest::SetPrintOutput(pdf);
    view->Print();
    VelmoraTest::SetPrintOutput(std::string());
    const auto requests = VelmoraTest::PrintRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().output, pdf);
    EXPECT_NE(requests.back().title.find(L"Tirova Analysis View"), std::wstring::npos);
    EXPECT_TRUE(std::filesystem::exists(pdf));
}

TEST_F(AnalysisViews, TheViewWithItsCursorsAndShadedAreaAsAPicture) {
    OpenRecording();
    OpenView();
    MakeCell(CalcAverage, true);
    // A sloped baseline, so the picture shows the handles apart.
    doc->cellAnalysis->SetBaseline(true, 0.95, 0.02);
    Win32Test::PumpUntilIdle();
    ASSERT_TRUE(Win32Test::SaveWindowPng(view->GetHandle(), (OutputDir() / "analysis_view.png").string()));
    EXPECT_EQ(AreaPixel(), Translucent(owl::TColor::LtGray));
    EXPECT_EQ(view->StatusText(), L"QZ: <0.5> <A>. Baseline: Intercept = 0.95 mN, Slope = 0.02 mN/s");
}
