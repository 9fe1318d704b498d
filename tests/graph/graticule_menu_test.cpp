// The grid at listed ticks or at regular spacing, and the graph's context menu.
#include "graph_fixture.h"

#include "graph/graph_menu.h"
#include "graph/graticule.h"

namespace {

using namespace MGraph1;

// A tick source: listed ticks and an extent, and optionally the strip's regular spacing. It answers only the
// faces it is told to.
class FakeTickSource : public IAxisTicks, public IDragScaleControl {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid == __uuidof(IUnknown) || (iid == __uuidof(IAxisTicks) && listed))
            *out = static_cast<IAxisTicks*>(this);
        else if (iid == __uuidof(IDragScaleControl) && spaced)
            *out = static_cast<IDragScaleControl*>(this);
        else
            return E_NOINTERFACE;
        ++refs;
        return S_OK;
    }
    ULONG AddRef() override { return ULONG(++refs); }
    ULONG Release() override { return ULONG(--refs); }
    HRESULT GetTickCount(LONG* count) override {
        *count = LONG(offsets.size());
        return S_OK;
    }
    HRESULT GetTicks(LONG count, AxisTick* ticks, LONG* filled) override {
        for (LONG i = 0; i < count && i < LONG(offsets.size()); ++i)
            ticks[i] = AxisTick{offsets[size_t(i)], 1};
        *filled = std::min<LONG>(count, LONG(offsets.size()));
        return S_OK;
    }
    HRESULT GetExtent(RECT* e) override {
        *e = extent;
        return S_OK;
    }
    HRESULT GetTickSpacing(double* f, double* reserved, double* s) override {
        *f = first;
        *reserved = 0;
        *s = step;
        return S_OK;
    }
    // The rest of the strip is not used by the grid.
    HRESULT SetScalingAndUnits(const DragScaleMap*, IQorString*) override { return E_NOTIMPL; }
    HRESULT GetScalingAndUnits(DragScaleMap*, IQorString**) override { return E_NOTIMPL; }
    HRESULT SetView(const DragScaleRange*) override { return E_NOTIMPL; }
    HRESULT GetView(DragScaleRange*) override { return E_NOTIMPL; }
    HRESULT SetRect(const RECT*) override { return E_NOTIMPL; }
    HRESULT GetTransform(LONG*, DragScaleMap*) override { return E_NOTIMPL; }
    HRESULT Measure(LONG, HDC, LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT SetTitle(IQorString*) override { return E_NOTIMPL; }
    HRESULT SetFlag(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT Draw(HDC, HDC, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT SetDataExtents(const DragScaleRange*) override { return E_NOTIMPL; }
    HRESULT Advise(IDragScaleObserver*) override { return E_NOTIMPL; }
    HRESULT Unadvise(IDragScaleObserver*) override { return E_NOTIMPL; }
    HRESULT SetLimits(double, double) override { return E_NOTIMPL; }
    HRESULT SetMinSpan(double, double) override { return E_NOTIMPL; }
    HRESULT GetOptions(DWORD*) override { return E_NOTIMPL; }
    HRESULT SetOptions(DWORD) override { return E_NOTIMPL; }
    HRESULT GetTickSnapshot(LONG, IUnknown**) override { return E_NOTIMPL; }

    IUnknown* Unknown() { return static_cast<IAxisTicks*>(this); }

    bool listed = true;
    bool spaced = true;
    std::vector<LONG> offsets;
    RECT extent{0, 0, 100, 100};
    double first = 0.0;
    double step = -10.0;
    int refs = 0;
};

class Graticule : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        xs.offsets = {0, 25, 50, 100}; // 100 is the right edge: outside
        ys.offsets = {10, 60};
        info.colour = RGB(200, 100, 50);
    }
    std::vector<Win32Test::GdiCall> Draw(const RECT* clip = nullptr) {
        GraphGraticule grid(info, xs.Unknown(), ys.Unknown());
        grid.SetRect(rect);
        canvas.Log();
        Win32Test::ClearGdiCallLog(canvas.dc);
        grid.Draw(canvas.dc, canvas.dc, clip);
        return canvas.Calls();
    }
    static std::vector<std::vector<long>> Lines(const std::vector<Win32Test::GdiCall>& calls) {
        std::vector<std::vector<long>> out;
        for (auto& c : calls)
            if (c.op == "LineTo")
                out.push_back(c.args);
        return out;
    }
    FakeTickSource xs, ys;
    GraphDisplayInfo info;
    RECT rect{20, 10, 120, 90};
    Canvas canvas{150, 100};
};

TEST_F(Graticule, DottedLinesAtTheListedTicksInsideTheRectangle) {
    auto calls = Draw();
    EXPECT_EQ(Lines(calls),
              (std::vector<std::vector<long>>{
                  {20, 10, 20, 90}, {45, 10, 45, 90}, {70, 10, 70, 90}, {20, 20, 120, 20}, {20, 70, 120, 70}}));
    for (auto& c : calls)
        if (c.op == "LineTo") {
            EXPECT_EQ(c.penStyle, PS_DOT);
            EXPECT_EQ(c.penColor, RGB(200, 100, 50));
            EXPECT_EQ(c.penWidth, 0);
        }
    EXPECT_EQ(xs.refs, 0); // both references handed back
}

// What the user sees of one grid line: dots from the rectangle's top edge down to its last row, none on the row
// below it (the axis strip's side), and afterwards the device context draws with its own pen again.
TEST_F(Graticule, ALineEndsInsideTheRectangleAndLeavesTheDcsPenAsItWas) {
    HPEN own = ::CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
    HGDIOBJ before = ::SelectObject(canvas.dc, own);
    const int objects = Win32Test::GetLiveGdiObjectCount();
    Draw();
    EXPECT_EQ(::GetCurrentObject(canvas.dc, OBJ_PEN), own);
    EXPECT_EQ(Win32Test::GetLiveGdiObjectCount(), objects) << "the dotted pen is deleted";
    const COLORREF grid = RGB(200, 100, 50);
    EXPECT_EQ(canvas.Pixel(45, rect.top), grid) << "the dots start on the top edge";
    EXPECT_EQ(canvas.Pixel(rect.left, 20), grid) << "and on the left edge";
    int lastRow = -1, lastColumn = -1, dots = 0;
    for (int y = 0; y < 100; ++y)
        if (canvas.Pixel(45, y) == grid) {
            lastRow = y;
            ++dots;
        }
    for (int x = 0; x < 150; ++x)
        if (canvas.Pixel(x, 70) == grid)
            lastColumn = x;
    EXPECT_GT(dots, 10);
    EXPECT_LT(dots, 80) << "dotted, not solid";
    EXPECT_GE(lastRow, rect.bottom - 3);
    EXPECT_LT(lastRow, rect.bottom) << "nothing on the row below the rectangle";
    EXPECT_GE(lastColumn, rect.right - 3);
    EXPECT_LT(lastColumn, rect.right);
    ::SelectObject(canvas.dc, before);
    ::DeleteObject(own);
}

TEST_F(Graticule, DotsAtTheCrossingsInTheDotStyle) {
    info.style = 1;
    auto calls = Draw();
    std::vector<std::vector<long>> dots;
    for (auto& c : calls)
        if (c.op == "SetPixel")
            dots.push_back({c.args[0], c.args[1]});
    EXPECT_EQ(dots.size(), 6u);
    EXPECT_EQ(canvas.Pixel(45, 70), RGB(200, 100, 50));
    EXPECT_EQ(canvas.Pixel(46, 70), RGB(255, 255, 255));
}

TEST_F(Graticule, NothingOutsideTheClipOrForNarrowExtents) {
    RECT touching{120, 0, 150, 100}; // only touches the right edge
    EXPECT_TRUE(Lines(Draw(&touching)).empty());
    RECT overlapping{119, 0, 150, 100};
    EXPECT_FALSE(Lines(Draw(&overlapping)).empty());
    xs.extent = RECT{0, 0, 1, 100};
    EXPECT_TRUE(Lines(Draw()).empty());
}

TEST_F(Graticule, RegularSpacingWhenTicksAreNotListed) {
    xs.listed = false;
    xs.first = 100.0; // from the largest offset down in steps of 25: 100 is the right edge and left out
    xs.step = -25.0;
    ys.first = 40.0;
    ys.step = -40.0;
    auto lines = Lines(Draw());
    EXPECT_EQ(lines, (std::vector<std::vector<long>>{{95, 10, 95, 90},
                                                     {70, 10, 70, 90},
                                                     {45, 10, 45, 90},
                                                     {20, 10, 20, 90},
                                                     {20, 50, 120, 50},
                                                     {20, 10, 120, 10}}));
    // With no ticks listed on one strip either, the spacing takes over too.
    xs.listed = true;
    xs.offsets.clear();
    EXPECT_EQ(Lines(Draw()).size(), 6u);
}

TEST_F(Graticule, NoGridForBadSpacingOrAMissingSource) {
    xs.listed = false;
    for (double step : {0.0, 10.0}) {
        xs.first = 100.0;
        xs.step = step;
        EXPECT_TRUE(Lines(Draw()).empty()) << step;
    }
    xs.first = 200001.0; // more than 10000 lines
    xs.step = -20.0;
    EXPECT_TRUE(Lines(Draw()).empty());
    GraphGraticule alone(info, nullptr, ys.Unknown());
    alone.SetRect(rect);
    canvas.Log();
    alone.Draw(canvas.dc, canvas.dc, nullptr);
    EXPECT_TRUE(Lines(canvas.Calls()).empty());
}

// ---- Context menu -----------------------------------------------------------------------------------------------

// Sets the flags it is told to and records what it hears.
class MenuReceiver : public MessSys::MessageReceiver {
public:
    bool Receive(MessSys::Message& m) override {
        if (auto* pre = dynamic_cast<PreDisplayMenuMessage*>(&m)) {
            offered.push_back(pre->itemId);
            if (pre->itemId == hide)
                pre->flags->visible = false;
            if (pre->itemId == grey)
                pre->flags->enabled = false;
            if (pre->itemId == check)
                pre->flags->checked = true;
            return true;
        }
        if (auto* chosen = dynamic_cast<OnMenuItemMessage*>(&m)) {
            this->chosen.push_back(chosen->itemId);
            return true;
        }
        return false;
    }
    std::vector<int> offered, chosen;
    int hide = -1, grey = -1, check = -1;
};

class ContextMenu : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        menu.AddItem(1, L"Copy", &receiver);
        menu.AddItem(0, L"", &receiver);
        menu.AddItem(2, L"Print Preview", &receiver);
        menu.AddItem(3, L"Print", &receiver);
    }
    GraphMenu menu;
    MenuReceiver receiver;
};

TEST_F(ContextMenu, ItemsKeepTheirNumbersAndSeparatorsAreNeverOffered) {
    receiver.hide = 2;
    receiver.grey = 3;
    receiver.check = 1;
    std::vector<Win32Test::MenuItemRecord> shown;
    Win32Test::QueueMenuChooser([&](HMENU m) {
        shown = Win32Test::MenuItems(m);
        return 0u;
    });
    EXPECT_FALSE(menu.Popup(nullptr, 100, 200));
    EXPECT_EQ(receiver.offered, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].id, 100u);
    EXPECT_TRUE(shown[0].flags & MF_CHECKED);
    EXPECT_TRUE(shown[1].flags & MF_SEPARATOR);
    EXPECT_EQ(shown[2].id, 103u); // the hidden item keeps its number
    EXPECT_TRUE(shown[2].flags & MF_GRAYED);
    EXPECT_TRUE(receiver.chosen.empty());
    const auto& prompt = Win32Test::PromptLog().back();
    EXPECT_EQ(prompt.pt.x, 100);
    EXPECT_EQ(prompt.flags & (TPM_NONOTIFY | TPM_RETURNCMD), UINT(TPM_NONOTIFY | TPM_RETURNCMD));
    // The receiver's flags stay for the next time.
    EXPECT_FALSE(menu.GetItems()[2].flags.visible);
}

TEST_F(ContextMenu, AChoiceReachesItsItemsReceiver) {
    MenuReceiver other;
    menu.AddItem(4, L"Show Legend", &other);
    Win32Test::QueueMenuChoice(104);
    EXPECT_TRUE(menu.Popup(nullptr, 0, 0));
    EXPECT_EQ(other.chosen, (std::vector<int>{4}));
    EXPECT_TRUE(receiver.chosen.empty());
    Win32Test::QueueMenuChoice(102);
    EXPECT_TRUE(menu.Popup(nullptr, 0, 0));
    EXPECT_EQ(receiver.chosen, (std::vector<int>{2}));
}

TEST_F(ContextMenu, AGreyedItemCannotBeChosenAndAllHiddenShowsNothing) {
    receiver.grey = 1;
    Win32Test::QueueMenuChoice(100);
    EXPECT_FALSE(menu.Popup(nullptr, 0, 0));
    EXPECT_TRUE(receiver.chosen.empty());
    GraphMenu hidden;
    MenuReceiver hider;
    hider.hide = 5;
    hidden.AddItem(5, L"Gone", &hider);
    std::vector<Win32Test::MenuItemRecord> shown{{1, 0, L"x"}};
    Win32Test::QueueMenuChooser([&](HMENU m) {
        shown = Win32Test::MenuItems(m);
        return 100u;
    });
    EXPECT_FALSE(hidden.Popup(nullptr, 0, 0));
    EXPECT_TRUE(shown.empty());
}

TEST_F(ContextMenu, AnItemWithoutReceiverIsShownAndChosenSafely) {
    GraphMenu bare;
    bare.AddItem(9, L"Nobody", nullptr);
    Win32Test::QueueMenuChoice(100);
    EXPECT_TRUE(bare.Popup(nullptr, 0, 0));
}

} // namespace
