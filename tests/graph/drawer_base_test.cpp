// The drawing protocol of drawables, annotations that take clicks, and the library's line clip.
#include "graph_fixture.h"

#include "graph/graph_drawer.h"
#include "graph/line_clip.h"

namespace {

using namespace MGraph1;

class GraphDrawerBase : public GraphTest {};

TEST_F(GraphDrawerBase, AFreshDrawableSpansEverythingWithoutMaps) {
    GraphDrawer d;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d.GetInterval(i).low, -DBL_MAX);
        EXPECT_EQ(d.GetInterval(i).high, DBL_MAX);
        EXPECT_EQ(d.GetTransform(i), nullptr);
        EXPECT_EQ(d.GetScaling(i), nullptr);
    }
    EXPECT_EQ(d.GetPlotWidth(), 0);
    EXPECT_EQ(d.GetPlotHeight(), 0);
    EXPECT_TRUE(d.IsVisible());
    EXPECT_EQ(d.GetNext(), nullptr);
}

TEST_F(GraphDrawerBase, WithoutAnOnDrawItSaysSoCentred) {
    Canvas canvas(200, 100);
    canvas.Log();
    ::SetTextAlign(canvas.dc, TA_RIGHT | TA_BOTTOM);
    GraphDrawer d;
    d.DrawChain(canvas.dc, canvas.dc, RECT{10, 20, 110, 80}, RECT{0, 0, 200, 100});
    auto texts = canvas.Calls("TextOutW");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, L"You forgot the OnDraw handler");
    EXPECT_EQ(texts[0].args, (std::vector<long>{60, 50}));
    EXPECT_EQ(texts[0].textAlign, UINT(TA_CENTER | TA_TOP));
    EXPECT_EQ(::GetTextAlign(canvas.dc), UINT(TA_RIGHT | TA_BOTTOM)); // restored
}

// Records its protocol calls in a shared log.
class Traced : public GraphDrawer {
public:
    Traced(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void OnDraw(HDC, HDC, RECT, RECT) override { log.push_back(name + ".draw"); }
    void AfterDraw(HDC, HDC, RECT, RECT) override { log.push_back(name + ".after"); }
    void OnInterval1Changed() override { log.push_back(name + ".interval1"); }
    void OnInterval3Changed() override { log.push_back(name + ".interval3"); }
    void OnTransform1Changed() override { log.push_back(name + ".transform1"); }
    void OnScaling3Changed() override { log.push_back(name + ".scaling3"); }
    void OnSizeChanged() override { log.push_back(name + ".size"); }
    std::vector<std::string>& log;
    std::string name;
};

TEST_F(GraphDrawerBase, AChainDrawsDepthFirstAndHooksFollowTheirSetters) {
    std::vector<std::string> log;
    Traced a(log, "a"), b(log, "b"), c(log, "c");
    a.SetNext(&b);
    b.SetNext(&c);
    a.DrawChain(nullptr, nullptr, RECT{}, RECT{});
    EXPECT_EQ(log, (std::vector<std::string>{"a.draw", "b.draw", "c.draw", "c.after", "b.after", "a.after"}));
    log.clear();
    GraphMap map{2.0, 1.0};
    a.SetInterval1(1.0, 2.0);
    a.SetInterval3(3.0, 4.0);
    a.SetTransform(GraphDrawer::kX, &map, false);
    a.SetScaling(GraphDrawer::kY, &map, false);
    a.SetPlotSize(30, 40);
    EXPECT_EQ(log, (std::vector<std::string>{"a.interval1", "a.interval3", "a.transform1", "a.scaling3", "a.size"}));
    EXPECT_EQ(a.GetDomain().low, 1.0);
    EXPECT_EQ(a.GetRange().high, 4.0);
    EXPECT_EQ(a.GetPlotHeight(), 40);
}

TEST_F(GraphDrawerBase, ACopyNeverOwnsTheMapsItShares) {
    auto owner = std::make_unique<GraphDrawer>();
    owner->SetTransform(GraphDrawer::kX, new GraphMap{3.0, 0.0}, true);
    owner->SetInterval1(5.0, 6.0);
    owner->SetVisible(false);
    {
        GraphDrawer copy;
        copy.SetTransform(GraphDrawer::kY, new GraphMap{1.0, 1.0}, true); // its own, replaced and deleted
        copy = *owner;
        EXPECT_EQ(copy.GetTransform(GraphDrawer::kX), owner->GetTransform(GraphDrawer::kX));
        EXPECT_EQ(copy.GetDomain().low, 5.0);
        EXPECT_FALSE(copy.IsVisible());
    } // the copy goes first without deleting the shared map
    EXPECT_EQ(owner->GetTransform(GraphDrawer::kX)->scale, 3.0);
}

struct ClickRecord {
    int calls = 0;
    int id = -1;
    UINT keys = 0;
    POINT press{}, release{};
};

class ClickTaker : public ClickAnnotation {
public:
    explicit ClickTaker(int id) : ClickAnnotation(id) {}
    bool ClickTarget(int clickId, const RECT&, UINT keys, const POINT* press, const POINT* release) override {
        record.calls++;
        record.id = clickId;
        record.keys = keys;
        record.press = *press;
        record.release = *release;
        return true;
    }
    ClickRecord record;
};

TEST_F(GraphDrawerBase, ClicksReachTheTargetWithTheAnnotationsId) {
    ClickTaker plot(0); // a plot is itself a click annotation
    TargettedClickAnnotation<ClickTaker> point(&plot, 3);
    POINT press{10, 20}, release{11, 21};
    EXPECT_TRUE(point.OnClick(RECT{}, MK_SHIFT, &press, &release));
    EXPECT_EQ(plot.record.id, 3);
    EXPECT_EQ(plot.record.keys, UINT(MK_SHIFT));
    EXPECT_EQ(plot.record.release.y, 21);
    EXPECT_TRUE(plot.OnClick(RECT{}, 0, &press, &release));
    EXPECT_EQ(plot.record.id, 0);
    TargettedClickAnnotation<ClickTaker> aimless(nullptr, 4);
    EXPECT_FALSE(aimless.OnClick(RECT{}, 0, &press, &release));
    Annotation plain;
    EXPECT_FALSE(plain.OnClick(RECT{}, 0, &press, &release));
    EXPECT_FALSE(plain.CanDrawDirectly());
    GraphDisplayInfo info;
    EXPECT_EQ(info.value2, 175);
    EXPECT_EQ(info.colour, COLORREF(0xFFAFAF));
    EXPECT_TRUE(info.visible);
}

struct ClipCase {
    const char* name;
    float x1, y1, x2, y2;
    bool visible;
    float ex1, ey1, ex2, ey2;
};

// Rectangle (10, 20, 110, 70): x < 10 is left (8), x >= 110 right (4), y < 20 top (2), y >= 70 bottom (1).
TEST(LineClip, EdgesAreMovedOntoTheLastPixelInside) {
    const ClipCase cases[] = {
        {"inside", 20, 30, 100, 60, true, 20, 30, 100, 60},
        {"right edge is outside", 20, 30, 110, 30, true, 20, 30, 109, 30},
        {"bottom edge is outside", 20, 30, 20, 70, true, 20, 30, 20, 69},
        {"left and top edges are inside", 10, 20, 50, 20, true, 10, 20, 50, 20},
        {"far right", 60, 40, 1060, 40, true, 60, 40, 109, 40},
        {"far left", 60, 40, -940, 40, true, 60, 40, 10, 40},
        {"above", 50, 0, 50, 40, true, 50, 20, 50, 40},
        {"both outside, crossing", 0, 45, 120, 45, true, 10, 45, 109, 45},
        {"diagonal through the corner region", 0, 10, 40, 50, true, 10, 20, 40, 50},
        {"all left", 0, 30, 5, 60, false, 0, 0, 0, 0},
        {"all below", 20, 80, 90, 100, false, 0, 0, 0, 0},
        {"outside past a corner", 0, 19, 9, 0, false, 0, 0, 0, 0},
    };
    for (const ClipCase& c : cases) {
        ClipSegment s{c.x1, c.y1, c.x2, c.y2, 10, 20, 110, 70};
        EXPECT_EQ(ClipLine(s), c.visible) << c.name;
        if (!c.visible)
            continue;
        EXPECT_FLOAT_EQ(s.x1, c.ex1) << c.name;
        EXPECT_FLOAT_EQ(s.y1, c.ey1) << c.name;
        EXPECT_FLOAT_EQ(s.x2, c.ex2) << c.name;
        EXPECT_FLOAT_EQ(s.y2, c.ey2) << c.name;
    }
}

TEST(LineClip, MovesTheFirstOutsideEndPointFirstTestingLeftBeforeTop) {
    // Both codes set, the first end point (left and top at once) is moved first, onto the left edge.
    ClipSegment s{0, 0, 100, 100, 10, 20, 110, 70};
    ASSERT_TRUE(ClipLine(s));
    EXPECT_FLOAT_EQ(s.x1, 20); // left edge gave y = 10, still above: then the top edge
    EXPECT_FLOAT_EQ(s.y1, 20);
    EXPECT_FLOAT_EQ(s.x2, 69);
    EXPECT_FLOAT_EQ(s.y2, 69);
}

} // namespace
