// The axis strips: the stand-in host's controls (transform, ticks, echo, gestures, drawing) and the library's
// wrappers that adopt their windows and turn their callbacks into messages.
#include "graph_fixture.h"

#include <oleidl.h>

#include <cmath>
#include <memory>

#include "base/qor_string.h"
#include "graph/drag_scale.h"

namespace {

using namespace MGraph1;

// The caller owns the one reference the factory hands out, so the result goes into a ControlPtr.
// Without a parent the strip is off-screen and the id is not used.
IDragScaleControl* MakeControl(DWORD options, HWND parent = nullptr, LONG id = 0) {
    IDragScaleControl* control = nullptr;
    IDragScaleFactory* factory = GetDragScaleFactory();
    EXPECT_NE(factory, nullptr);
    if (parent)
        factory->CreateWindowControl(parent, 0, -1, options, id, &control);
    else
        factory->CreateControl(0, 0, options, &control);
    return control;
}

// The controls are COM objects, so the smart pointer gives up its reference through Release and
// never deletes them itself.
struct ReleaseControl {
    void operator()(IDragScaleControl* c) const {
        if (c)
            c->Release();
    }
};
using ControlPtr = std::unique_ptr<IDragScaleControl, ReleaseControl>;

// Records what a strip tells its observer.
class ObserverLog : public IDragScaleObserver {
public:
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = this;
        return S_OK;
    }
    // The counts are constants because the log lives on the stack or in a fixture, and no
    // reference keeps it alive. It has to outlive the strips it is advised on, or be unadvised
    // first.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT BeginDrag(LONG id, LONG) override { return Note("begin", id); }
    HRESULT EndDrag(LONG id, LONG) override { return Note("end", id); }
    HRESULT ScalingChanged(LONG id, LONG, const DragScaleMap* t) override {
        // Copies the map, so a test can still read it after the callback has returned.
        last = *t;
        return Note("scaling", id);
    }
    HRESULT Autoscale(LONG id) override { return Note("autoscale", id); }
    // Leaves no entry, so notifications cannot upset the tests that compare the whole call list.
    HRESULT Notify(LONG, LONG, LONG) override { return S_OK; }
    // Writes entries such as "scaling 100", the event and the strip's id, in the order the
    // callbacks arrive.
    HRESULT Note(const char* what, LONG id) {
        calls.push_back(std::string(what) + " " + std::to_string(id));
        return S_OK;
    }
    std::vector<std::string> calls;
    DragScaleMap last{};
};

class HostStrip : public GraphTest {};

TEST_F(HostStrip, TheViewSpansTheExtentLessOnePixel) {
    ControlPtr x(MakeControl(0x43)), y(MakeControl(0x40));
    // The x strip is 500 pixels wide and the y strip 301 high. One pixel less is spread over the
    // view: 499 / 10 = 49.9 pixels a unit for x, 300 / 2 = 150 for y.
    RECT xr{60, 300, 560, 360}, yr{0, 10, 60, 311};
    x->SetRect(&xr);
    y->SetRect(&yr);
    // A DragScaleRange lists its high end first, then its low end.
    DragScaleRange xv{10.0, 0.0}, yv{1.0, -1.0};
    x->SetView(&xv);
    y->SetView(&yv);
    DragScaleMap t{};
    LONG unused;
    x->GetTransform(&unused, &t);
    EXPECT_DOUBLE_EQ(t.scale, 49.9);
    EXPECT_DOUBLE_EQ(t.offset, 0.0);
    EXPECT_DOUBLE_EQ((10.0 + t.offset) * t.scale, 499.0); // high on the last column
    y->GetTransform(&unused, &t);
    // Negative because pixel rows count downwards while values grow upwards. The offset is added
    // before scaling: (1 - 1) * -150 = 0 for the high end and (-1 - 1) * -150 = 300 for the low
    // end.
    EXPECT_DOUBLE_EQ(t.scale, -150.0);
    EXPECT_DOUBLE_EQ((1.0 + t.offset) * t.scale, 0.0);    // high on the top row
    EXPECT_DOUBLE_EQ((-1.0 + t.offset) * t.scale, 300.0); // low on the bottom row
    // An empty or endless view keeps the transform.
    for (DragScaleRange bad : {DragScaleRange{2.0, 2.0}, DragScaleRange{DBL_MAX, -DBL_MAX}}) {
        // The first range has no span to divide by, and the span of the second overflows a double,
        // so neither can give a usable scale.
        y->SetView(&bad);
        y->GetTransform(&unused, &t);
        EXPECT_DOUBLE_EQ(t.scale, -150.0);
    }
    DragScaleRange view{};
    // The view itself is stored even when no transform can be made from it: GetView answers the
    // last range set while the transform still belongs to the one before.
    y->GetView(&view);
    EXPECT_EQ(view.high, DBL_MAX);
}

TEST_F(HostStrip, TicksFallOnNiceStepsInsideTheStrip) {
    ControlPtr x(MakeControl(0x43));
    RECT r{60, 300, 560, 360};
    x->SetRect(&r);
    DragScaleRange v{7.3, -0.2};
    x->SetView(&v);
    IAxisTicks* ticks = nullptr;
    ASSERT_EQ(x->QueryInterface(__uuidof(IAxisTicks), (void**)&ticks), S_OK);
    LONG n = 0;
    ticks->GetTickCount(&n);
    // The caller supplies the array: the count is asked for first, and GetTicks then reports how
    // many entries it filled.
    std::vector<AxisTick> list(static_cast<size_t>(n));
    LONG filled = 0;
    ticks->GetTicks(n, list.data(), &filled);
    ASSERT_EQ(filled, n);
    ASSERT_GE(n, 3);
    DragScaleMap t{};
    LONG unused;
    x->GetTransform(&unused, &t);
    // 7.5 over 499 pixels with numbers at least 80 pixels apart: step 2, ticks at 0, 2, 4, 6, each on the
    // pixel of its value.
    EXPECT_EQ(n, 4);
    for (LONG i = 0; i < n; ++i) {
        // The scale is 499 / 7.5, about 66.53, and the offset 0.2, so the tick at 2 lies at 2.2 *
        // 66.53 = 146.4 and is rounded to pixel 146.
        EXPECT_EQ(list[size_t(i)].offset, std::lround((2.0 * i + t.offset) * t.scale));
        EXPECT_GE(list[size_t(i)].offset, 0);
        EXPECT_LT(list[size_t(i)].offset, 500);
    }
    double first, count, step;
    x->GetTickSpacing(&first, &count, &step);
    // The spacing is told from the high end: it starts at the last tick of the list and steps back
    // by two units, about -133.07 pixels. The step is not rounded to whole pixels as the tick
    // offsets are.
    EXPECT_EQ(first, list.back().offset);
    EXPECT_NEAR(step, -2.0 * t.scale, 1e-9);
    RECT extent{};
    ticks->GetExtent(&extent);
    // The extent keeps the coordinates of the rectangle that was set, while the tick offsets count
    // from the strip's own edge.
    EXPECT_EQ(extent.left, 60);
    // A snapshot keeps the ticks of its moment.
    IUnknown* snapshot = nullptr;
    x->GetTickSnapshot(0, &snapshot);
    DragScaleRange moved{107.3, 99.8};
    x->SetView(&moved);
    IAxisTicks* frozen = nullptr;
    ASSERT_EQ(snapshot->QueryInterface(__uuidof(IAxisTicks), (void**)&frozen), S_OK);
    std::vector<AxisTick> again(static_cast<size_t>(n));
    frozen->GetTicks(n, again.data(), &filled);
    EXPECT_EQ(again[0].offset, list[0].offset);
    // The snapshot and the interface queried from it each hold a reference, so both are released,
    // as is the tick interface of the live strip.
    frozen->Release();
    snapshot->Release();
    ticks->Release();
}

TEST_F(HostStrip, MeasuresSixtyPixelsAtNinetySixDotsPerInch) {
    ControlPtr x(MakeControl(0x43));
    LONG size = 0;
    // Without a device context the strip answers its size for 96 dots per inch.
    EXPECT_EQ(x->Measure(6, nullptr, 0, &size), S_OK);
    EXPECT_EQ(size, 60);
    Win32Test::PrinterSetup printer = Win32Test::GetPrinter();
    printer.dpiX = printer.dpiY = 600;
    // Nothing is printed here; the printer serves to give a device context with 600 dots per inch.
    printer.pdfPath = (GraphOutputDir() / "unused_measure_printer.pdf").string();
    Win32Test::SetPrinter(printer);
    HDC dc = ::CreateDCW(L"WINSPOOL", L"Printer", nullptr, nullptr);
    x->Measure(6, dc, 0, &size);
    // 60 pixels scaled by the resolution: 60 * 600 / 96 = 375.
    EXPECT_EQ(size, 375);
    EXPECT_EQ(x->Measure(5, dc, 0, &size), E_INVALIDARG);
    ::DeleteDC(dc);
}

TEST_F(HostStrip, OnlyOnScreenStripsEchoAViewAndAnswerTheirWindow) {
    ObserverLog a, b; // outlive the strips that hold them
    std::unique_ptr<owl::TWindow> frame(MakeFrame(640, 480));
    ControlPtr onScreen(MakeControl(0x1ADD3, frame->GetHandle(), 100));
    ControlPtr offScreen(MakeControl(0x43));
    onScreen->Advise(&a);
    offScreen->Advise(&b);
    RECT r{60, 300, 560, 360};
    onScreen->SetRect(&r);
    DragScaleRange v{4.0, 2.0};
    onScreen->SetView(&v);
    offScreen->SetView(&v);
    // The observer was there before SetRect, so the single entry also shows that advising and
    // placing the strip report nothing; the call comes from SetView.
    EXPECT_EQ(a.calls, (std::vector<std::string>{"scaling 100"}));
    // The offset brings the low end of the view to pixel 0, so a view from 2 to 4 gives -2.
    EXPECT_DOUBLE_EQ(a.last.offset, -2.0);
    EXPECT_TRUE(b.calls.empty());
    IOleWindow* window = nullptr;
    ASSERT_EQ(onScreen->QueryInterface(__uuidof(IOleWindow), (void**)&window), S_OK);
    HWND handle = nullptr;
    window->GetWindow(&handle);
    // The interface is released at once; the window handle stays good because the control still
    // lives.
    window->Release();
    EXPECT_EQ(::GetParent(handle), frame->GetHandle());
    RECT placed{};
    ::GetWindowRect(handle, &placed);
    EXPECT_EQ(placed.right - placed.left, 500);
    EXPECT_EQ(offScreen->QueryInterface(__uuidof(IOleWindow), (void**)&window), E_NOINTERFACE);
    onScreen->Unadvise(&a);
}

class StripGestures : public HostStrip {
protected:
    void SetUp() override {
        HostStrip::SetUp();
        frame.reset(MakeFrame(640, 480));
        strip.reset(MakeControl(0x1ADD3, frame->GetHandle(), 100));
        RECT r{60, 300, 560, 360};
        strip->SetRect(&r);
        // The view is set before the observer is advised, because an on-screen strip echoes
        // SetView and the tests compare the exact list of calls that follow.
        DragScaleRange v{10.0, 0.0};
        strip->SetView(&v);
        strip->Advise(&observer);
        // The host's list of controls gives the window behind the strip, which the gestures need
        // for their screen points.
        for (auto& info : VelmoraTest::DragScaleControls())
            if (info.control == strip.get())
                window = info.window;
    }
    // The order matters: the strip stops calling the observer, then goes while its parent window
    // still exists, and both are gone before the base fixture is torn down. Leaving it to the
    // destructors would destroy the observer before the strip.
    void TearDown() override {
        strip->Unadvise(&observer);
        strip.reset();
        frame.reset();
        HostStrip::TearDown();
    }
    DragScaleRange View() {
        DragScaleRange v{};
        strip->GetView(&v);
        return v;
    }
    std::unique_ptr<owl::TWindow> frame;
    ControlPtr strip;
    ObserverLog observer;
    HWND window = nullptr;
};

TEST_F(StripGestures, DraggingScrollsTheView) {
    Win32Test::MoveMouse(ScreenPoint(window, 250, 30));
    Win32Test::MouseDown();
    EXPECT_TRUE(observer.calls.empty()); // a press alone is no drag
    Win32Test::MoveMouse(ScreenPoint(window, 200, 30));
    Win32Test::MouseUp();
    // The drag begins with the first move, and that one move gives one scaling call.
    EXPECT_EQ(observer.calls, (std::vector<std::string>{"begin 100", "scaling 100", "end 100"}));
    EXPECT_NEAR(View().low, 50 / 49.9, 1e-9); // 50 pixels to the left: the view moved right by 50 pixels
    // The span stays at 10, so a plain drag scrolls and does not zoom.
    EXPECT_NEAR(View().high - View().low, 10.0, 1e-9);
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(StripGestures, LimitsAndTheMinimumSpanBoundTheGestures) {
    // The high limit comes first, as in a DragScaleRange.
    strip->SetLimits(12.0, -1.0);
    Win32Test::MoveMouse(ScreenPoint(window, 100, 30));
    Win32Test::MouseDown();
    Win32Test::MoveMouse(ScreenPoint(window, 450, 30)); // far right: the view would start at -7
    Win32Test::MouseUp();
    // The drag of 350 pixels asks for a low end of -350 / 49.9, about -7.01. The limit stops it at
    // -1 and the view keeps its span of 10, so the high end is 9 rather than being cut separately.
    EXPECT_DOUBLE_EQ(View().low, -1.0);
    EXPECT_DOUBLE_EQ(View().high, 9.0);
    strip->SetMinSpan(4.0, 0.0);
    Win32Test::SetKeyState(VK_SHIFT, true);
    Win32Test::MoveMouse(ScreenPoint(window, 250, 30));
    Win32Test::MouseDown();
    Win32Test::MoveMouse(ScreenPoint(window, 499, 30)); // zooms in a long way
    Win32Test::MouseUp();
    // The key goes up after the button, so the whole gesture counts as a zoom and the key does not
    // stay down for what follows.
    Win32Test::SetKeyState(VK_SHIFT, false);
    EXPECT_NEAR(View().high - View().low, 4.0, 1e-9);
}

TEST_F(StripGestures, ShiftDraggingZoomsAboutThePressPoint) {
    // The view starts at 0 with 49.9 pixels a unit, so pixel 250 shows about 5.01.
    const double pressed = 250 / 49.9; // the value under the press point
    Win32Test::SetKeyState(VK_SHIFT, true);
    Win32Test::MoveMouse(ScreenPoint(window, 250, 30));
    Win32Test::MouseDown();
    Win32Test::MoveMouse(ScreenPoint(window, 320, 30));
    Win32Test::MouseUp();
    Win32Test::SetKeyState(VK_SHIFT, false);
    DragScaleRange v = View();
    // Dragging right zooms in. How far is left open; what is fixed is that the press point keeps
    // its share of the span, 250 / 499.
    EXPECT_LT(v.high - v.low, 10.0);
    // The value under the press point stays there.
    EXPECT_NEAR((pressed - v.low) / (v.high - v.low), 250.0 / 499.0, 1e-9);
}

TEST_F(StripGestures, ADoubleClickAsksForAutoscaleAndLosingTheCaptureEndsADrag) {
    Win32Test::DoubleClick(window, 100, 30);
    // The clicks of a double click leave no begin or end entry, since the mouse did not move
    // between them.
    EXPECT_EQ(observer.calls, (std::vector<std::string>{"autoscale 100"}));
    observer.calls.clear();
    Win32Test::MoveMouse(ScreenPoint(window, 100, 30));
    Win32Test::MouseDown();
    Win32Test::MoveMouse(ScreenPoint(window, 120, 30));
    ::SetCapture(frame->GetHandle()); // another window takes the mouse
    // Windows tells the old capture window of its loss during SetCapture itself, so the end is
    // logged without waiting for messages.
    EXPECT_EQ(observer.calls.back(), "end 100");
    Win32Test::MouseUp();
    EXPECT_EQ(observer.calls.back(), "end 100");
    // The later release of the button must not end the same drag a second time.
    EXPECT_EQ(std::count(observer.calls.begin(), observer.calls.end(), "end 100"), 1);
}

TEST_F(HostStrip, DrawsNumbersAndTheCaptionAlongTheStrip) {
    ControlPtr x(MakeControl(0x43)), y(MakeControl(0x40));
    RECT xr{60, 200, 360, 260}, yr{0, 0, 60, 201};
    x->SetRect(&xr);
    y->SetRect(&yr);
    DragScaleRange xv{3.0, 0.0}, yv{0.5, -0.25}; // y in steps of 0.2, shown as percent
    x->SetView(&xv);
    y->SetView(&yv);
    x->SetTitle(Qor::String(L"Time").GetIQorString());
    x->SetScalingAndUnits(nullptr, Qor::String(L"s").GetIQorString());
    x->SetFlag(VARIANT_TRUE);
    y->SetTitle(Qor::String(L"Response").GetIQorString());
    // The map changes the numbers shown, not the view: a step of 0.2 is written as 20, and the
    // view from -0.25 to 0.5 has room for -20, 0, 20 and 40.
    DragScaleMap percent{100.0, 0.0};
    y->SetScalingAndUnits(&percent, Qor::String(L"%").GetIQorString());
    Canvas canvas(400, 300);
    // Logging has to be on before the strips draw, as the texts are read back from the recorded
    // calls.
    canvas.Log();
    x->Draw(canvas.dc, nullptr, VARIANT_TRUE);
    y->Draw(canvas.dc, nullptr, VARIANT_TRUE);
    std::vector<std::wstring> texts;
    for (auto& c : canvas.Calls("TextOutW"))
        texts.push_back(c.text);
    // Each strip writes its numbers from low to high and then its caption. The units join the
    // caption of x, whose flag is set; y has units too but no flag, so its caption is the bare
    // title.
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"0", L"1", L"2", L"3", L"Time (s)", L"-20", L"0", L"20", L"40",
                                                L"Response"}));
    auto calls = canvas.Calls("TextOutW");
    // The last text is the caption of y. Escapement counts tenths of a degree, so 900 means text
    // running upwards.
    EXPECT_EQ(calls.back().font.lfEscapement, 900);
    canvas.Save("axis_strips.png");
}

// ---- The library's strip windows ----------------------------------------------------------------------------------

class StripWindow : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        frame.reset(MakeFrame(640, 480));
    }
    // Strips made on the stack of a test are gone by now, so the frame does not find them among
    // the children that an OWL window deletes with itself.
    void TearDown() override {
        frame.reset();
        GraphTest::TearDown();
    }
    std::unique_ptr<owl::TWindow> frame;
};

TEST_F(StripWindow, AdoptsTheHostsWindowAndObservesItsStrip) {
    auto* strip = new GraphDragScaleWindow(frame.get(), 0x1ADD3, 100, 0, -1);
    EXPECT_TRUE(strip->IsFlagSet(owl::wfAutoCreate));
    ASSERT_TRUE(strip->Create());
    IDragScaleControl* control = strip->GetControl();
    ASSERT_NE(control, nullptr);
    auto controls = VelmoraTest::DragScaleControls();
    // Stops the test here if the count is wrong, since the first entry is read next.
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0].window, strip->GetHandle());
    EXPECT_EQ(controls[0].id, 100);
    EXPECT_EQ(controls[0].options, DWORD(0x1ADD3));
    EXPECT_EQ(controls[0].second, -1);
    // OWL marks a window object that wraps an already existing handle this way; the handle is the
    // one the host made.
    EXPECT_TRUE(strip->IsFlagSet(owl::wfAlias));
    EXPECT_EQ(VelmoraTest::DragScaleObserverCount(control), 1);
    EXPECT_TRUE(strip->IsWindowStrip());
    strip->SetUnits(Qor::String(L"ms"));
    EXPECT_EQ(VelmoraTest::DragScaleCalls(control).back(), "SetScalingAndUnits - text");
    // Kept aside because the strip object is deleted before the handle is tested.
    const HWND handle = strip->GetHandle();
    delete strip;
    EXPECT_TRUE(VelmoraTest::DragScaleControls().empty()); // Unadvised and released: the host's window is gone
    EXPECT_FALSE(::IsWindow(handle));
}

TEST_F(StripWindow, ItsObserverCountsNothingAndAnswersOnlyItsFaces) {
    GraphDragScaleWindow strip(frame.get(), 0x1ADD0, 101, 0, -1);
    IDragScaleObserver* observer = &strip;
    void* out = nullptr;
    EXPECT_EQ(observer->QueryInterface(__uuidof(IUnknown), &out), S_OK);
    EXPECT_EQ(observer->QueryInterface(__uuidof(IDragScaleObserver), &out), S_OK);
    EXPECT_EQ(observer->QueryInterface(__uuidof(IAxisTicks), &out), E_NOINTERFACE);
    // The pointer still held the answer of the query before, so this shows that a refused query
    // clears it.
    EXPECT_EQ(out, nullptr);
    // The window's owner decides its lifetime, here the stack, so the count stays at 1 whatever
    // the host calls.
    EXPECT_EQ(observer->AddRef(), 1u);
    EXPECT_EQ(observer->Release(), 1u);
    EXPECT_EQ(observer->Release(), 1u); // the last release of the host never deletes it
}

TEST_F(StripWindow, CallbacksBecomeMessages) {
    GraphDragScaleWindow strip(frame.get(), 0x1ADD3, 100, 0, -1);
    ASSERT_TRUE(strip.Create());
    // Set on the control and not passed in any callback: the strip has to fetch it to put it into
    // its scaling message.
    DragScaleMap shown{1000.0, 0.0};
    strip.GetControl()->SetScalingAndUnits(&shown, nullptr);
    struct Listener : MessSys::MessageReceiver {
        bool Receive(MessSys::Message& m) override {
            if (auto* b = dynamic_cast<MsgBeginDrag*>(&m))
                seen.push_back("begin " + std::to_string(b->reserved) + " " + std::to_string(b->scaleId));
            else if (auto* e = dynamic_cast<MsgEndDrag*>(&m))
                seen.push_back("end " + std::to_string(e->scaleId));
            else if (auto* s = dynamic_cast<MsgScalingChanged*>(&m)) {
                seen.push_back("scaling " + std::to_string(s->scaleId));
                // The message carries pointers, so the maps are copied while it is being
                // delivered.
                transform = *s->transform;
                scaling = *s->scaling;
            } else if (auto* a = dynamic_cast<MsgAutoScale*>(&m))
                seen.push_back("autoscale " + std::to_string(a->scaleId));
            return true;
        }
        std::vector<std::string> seen;
        GraphMap transform, scaling;
    } listener;
    strip.AddReceiver(&listener);
    IDragScaleObserver* observer = &strip;
    observer->BeginDrag(100, 5);
    DragScaleMap t{2.0, -3.0};
    // The id differs from the strip's own 100, which shows that the message takes the id from the
    // callback.
    observer->ScalingChanged(102, 0, &t);
    observer->Autoscale(100);
    observer->EndDrag(100, 0);
    observer->Notify(1, 2, 3);
    // The 5 given to BeginDrag does not reach the message, whose reserved field is 0, and Notify
    // sends no message to the listener.
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"begin 0 100", "scaling 102", "autoscale 100", "end 100"}));
    EXPECT_EQ(listener.transform.offset, -3.0);
    EXPECT_EQ(listener.scaling.scale, 1000.0);
    DragScaleRange view{8.0, 2.0};
    // Comes after the check of the list, because an on-screen strip echoes the new view and would
    // add another scaling entry.
    strip.GetControl()->SetView(&view);
    double low = 0, high = 0;
    // GetView takes the low end first, the reverse of DragScaleRange.
    strip.GetView(&low, &high);
    EXPECT_EQ(low, 2.0);
    EXPECT_EQ(high, 8.0);
    // The listener is declared after the strip and so is destroyed before it; it has to be removed
    // while it still exists.
    strip.RemoveReceiver(&listener);
}

TEST_F(StripWindow, CreationFailsWithoutAStrip) {
    VelmoraTest::SetDragScaleCreationFails(true);
    GraphDragScaleWindow strip(frame.get(), 0x1ADD3, 100, 0, -1);
    EXPECT_FALSE(strip.Create());
    EXPECT_EQ(strip.GetControl(), nullptr);
    EXPECT_FALSE(strip.IsObserving());
    GraphDragScaleWindow orphan(nullptr, 0x1ADD3, 100, 0, -1); // no parent window: no on-screen strip
    // Creation works again from here on, so the failure of the orphan comes from its missing
    // parent alone.
    VelmoraTest::SetDragScaleCreationFails(false);
    EXPECT_FALSE(orphan.Create());
    struct Plain : GraphDragScale {
        HRESULT ScalingChanged(LONG, LONG, const DragScaleMap*) override { return S_OK; }
    } plain;
    // Starting values that differ from the expected ones show that GetView writes both: without a
    // control it answers the view from 0 to 1.
    double low = -1, high = -1;
    plain.GetView(&low, &high);
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 1.0);
    EXPECT_FALSE(plain.IsWindowStrip());
    EXPECT_EQ(plain.GetControl(), nullptr);
}

} // namespace
