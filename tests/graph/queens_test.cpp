// Movable cursors: limit bits, links, the drag protocol and its messages, hit distances and drawing; and the
// controller that picks and drags them.
#include "graph_fixture.h"

#include "graph/queen_controller.h"
#include "graph/queen_kinds.h"

namespace {

using namespace MGraph1;

// A cursor whose distance to the pointer is set by the test.
class FakeQueen : public Queen {
public:
    explicit FakeQueen(int id, double distance = 0.0) : Queen(id), distance(distance) {}
    double HitDistance(int, int) override { return distance; }
    void OnTrackBegin() override { ++trackBegins; }
    void OnMoved() override { ++moves; }
    void OnTrackEnd(double x, double y) override {
        previousAnchor = {x, y};
        ++trackEnds;
    }
    double distance;
    int trackBegins = 0, moves = 0, trackEnds = 0;
    std::pair<double, double> previousAnchor{};
};

// Copies the cursor messages it hears.
class TrackLog : public MessSys::MessageReceiver {
public:
    struct Entry {
        std::string kind;
        int id;
        double anchorX, anchorY, currentX, currentY;
    };
    bool Receive(MessSys::Message& m) override {
        if (auto* end = dynamic_cast<MessageQueenTrackEnd*>(&m))
            entries.push_back({"end", end->queenId, end->anchorX, end->anchorY, end->currentX, end->currentY});
        else if (auto* changed = dynamic_cast<MessageQueenChanged*>(&m))
            entries.push_back({"changed", changed->queenId, changed->anchorX, changed->anchorY, changed->currentX,
                               changed->currentY});
        else if (dynamic_cast<MessageQueenControllerTrackBegin*>(&m))
            entries.push_back({"begin", 0, 0, 0, 0, 0});
        else if (dynamic_cast<MessageQueenControllerTrackEnd*>(&m))
            entries.push_back({"controller end", 0, 0, 0, 0, 0});
        else
            return false;
        return true;
    }
    std::vector<std::string> Kinds() const {
        std::vector<std::string> out;
        for (auto& e : entries)
            out.push_back(e.kind);
        return out;
    }
    std::vector<Entry> entries;
};

struct LimitCase {
    unsigned flags;
    double cx, cy, x, y; // expected candidate and position after applying
    bool changed;
};

// Position (5, 5), candidate (3, 7), value 4, the other cursor at (8, 2).
TEST(QueenLimits, EachBitAloneAndInPairs) {
    const LimitCase cases[] = {
        {0x0001, 4, 7, 5, 5, true},          {0x0004, 3, 7, 5, 5, false}, {0x0002, 3, 7, 5, 5, false},
        {0x0008, 3, 4, 5, 5, true},          {0x0010, 3, 7, 3, 5, true},  {0x0040, 3, 7, 5, 5, false},
        {0x0020, 3, 7, 5, 5, false},         {0x0080, 3, 7, 5, 7, true},  {0x1000, 3, 7, 8, 5, true},
        {0x2000, 3, 7, 5, 5, false},         {0x4000, 3, 7, 5, 5, false}, {0x8000, 3, 7, 5, 2, true},
        {0x0400, 3, 7, 5, 5, false},         // a links-only bit does nothing among the limits
        {0x0001 | 0x0010, 4, 7, 4, 5, true}, // the candidate is raised before x is lowered to it
        {0x0010 | 0x0040, 3, 7, 3, 5, true}, // lowered: 0x0040 is not tested
        {0x0020 | 0x0080, 3, 7, 5, 7, true}, // not lowered: 0x0080 raises
        {0x1000 | 0x2000, 3, 7, 8, 5, true}, // raised: 0x2000 is not tested
        {0x4000 | 0x8000, 3, 7, 5, 2, true}, // not raised: 0x8000 lowers
    };
    for (const LimitCase& c : cases) {
        FakeQueen other(2);
        other.currentX = 8;
        other.currentY = 2;
        FakeQueen q(1);
        q.currentX = q.currentY = 5;
        q.AddLimit(QueenLimit{&other, 4.0, c.flags});
        double cx = 3, cy = 7;
        EXPECT_EQ(q.ApplyLimits(cx, cy), c.changed) << std::hex << c.flags;
        EXPECT_EQ(cx, c.cx) << std::hex << c.flags;
        EXPECT_EQ(cy, c.cy) << std::hex << c.flags;
        EXPECT_EQ(q.currentX, c.x) << std::hex << c.flags;
        EXPECT_EQ(q.currentY, c.y) << std::hex << c.flags;
    }
}

TEST(QueenLimits, LinksActOnlyForTheirMover) {
    FakeQueen mover(1), stranger(3), q(2);
    q.currentX = 5;
    q.currentY = 5;
    q.AddLink(QueenLimit{&mover, 0.0, 0x0100 | 0x0200}); // x becomes cy; 0x0200 then not tested
    double cx = 1, cy = 9;
    EXPECT_TRUE(q.ApplyLinks(&mover, cx, cy));
    EXPECT_EQ(q.currentX, 9);
    EXPECT_EQ(q.currentY, 5);
    FakeQueen r(4);
    r.currentX = r.currentY = 5;
    r.AddLink(QueenLimit{&stranger, 6.0, 0x0400 | 0x0001}); // another mover: only the candidate bits act
    cx = 1;
    cy = 9;
    EXPECT_TRUE(r.ApplyLinks(&mover, cx, cy));
    EXPECT_EQ(cx, 6);
    EXPECT_EQ(r.currentX, 5);
}

// Two cursors on a row, with transforms of one pixel per unit and the plot at the origin.
class QueenDrag : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        controller.SetTransform(GraphDrawer::kX, &x, false);
        controller.SetTransform(GraphDrawer::kY, &y, false);
        controller.AddReceiver(&log);
    }
    template <class Q> Q* Add(Q* q, double ax, double ay) {
        controller.AddQueen(q, true);
        q->anchorX = q->currentX = ax;
        q->anchorY = q->currentY = ay;
        q->AddReceiver(&log);
        return q;
    }
    GraphMap x{1.0, 0.0}, y{1.0, 0.0};
    QueenController controller;
    TrackLog log;
    const POINT origin{0, 0};
};

TEST_F(QueenDrag, AMoveThatChangesNothingSendsNothingButStillMoves) {
    auto* q = Add(new FakeQueen(7), 50, 50);
    q->AddLimit(QueenLimit{nullptr, 50.0, 0x0001 | 0x0004 | 0x0010 | 0x0040}); // x held at 50
    q->AddLimit(QueenLimit{nullptr, 50.0, 0x0002 | 0x0008 | 0x0020 | 0x0080});
    ASSERT_TRUE(controller.TrackBegin(50, 50, origin));
    EXPECT_EQ(q->trackBegins, 1);
    EXPECT_FALSE(controller.TrackMove(60, 70, origin));
    EXPECT_EQ(q->moves, 1);
    EXPECT_EQ(log.Kinds(), (std::vector<std::string>{"begin"}));
    controller.TrackEnd(60, 70, origin);
    EXPECT_EQ(log.Kinds(), (std::vector<std::string>{"begin", "end", "controller end"}));
    EXPECT_EQ(q->anchorX, 50);
}

TEST_F(QueenDrag, TwoLinesMeetButNeverPass) {
    auto* start = Add(new QueenLineV(1, RGB(0, 0, 255), RGB(128, 128, 128)), 30, 0);
    auto* stop = Add(new QueenLineV(2, RGB(0, 0, 255), RGB(128, 128, 128)), 70, 0);
    start->AddLimit(QueenLimit{stop, 0.0, 0x2000}); // Start stays at or below Stop
    stop->AddLimit(QueenLimit{start, 0.0, 0x1000}); // Stop stays at or above Start
    ASSERT_TRUE(controller.TrackBegin(31, 40, origin));
    EXPECT_EQ(controller.GetSelected(), start);
    EXPECT_TRUE(controller.TrackMove(69, 40, origin));
    EXPECT_EQ(start->currentX, 68); // grabbed one pixel right of the line
    controller.TrackMove(95, 40, origin);
    EXPECT_EQ(start->currentX, 70);
    controller.TrackEnd(95, 40, origin);
    EXPECT_EQ(start->anchorX, 70);
    EXPECT_EQ(stop->anchorX, 70);
    ASSERT_TRUE(controller.TrackBegin(70, 40, origin)); // Start is at the front now: it is picked again
    EXPECT_EQ(controller.GetSelected(), start);
    controller.TrackEnd(70, 40, origin);
    stop->pickable = false;
    start->pickable = false;
    EXPECT_FALSE(controller.TrackBegin(70, 40, origin));
}

TEST_F(QueenDrag, TheTrackEndCarriesTheFinalPositionTwice) {
    auto* q = Add(new FakeQueen(5), 10, 20);
    ASSERT_TRUE(controller.TrackBegin(12, 22, origin));
    EXPECT_EQ(q->grabX, -2);
    controller.TrackMove(30, 40, origin);
    controller.TrackEnd(33, 44, origin);
    ASSERT_EQ(log.entries.size(), 4u);
    EXPECT_EQ(log.entries[1].kind, "changed");
    EXPECT_EQ(log.entries[1].anchorX, 10);
    EXPECT_EQ(log.entries[1].currentX, 28);
    const auto& end = log.entries[2];
    EXPECT_EQ(end.kind, "end");
    EXPECT_EQ(end.anchorX, 31);
    EXPECT_EQ(end.currentX, 31);
    EXPECT_EQ(end.anchorY, 42);
    EXPECT_EQ(q->previousAnchor, (std::pair<double, double>{10, 20}));
}

// The baseline dragged away and back to its press row stores where the user let go.
TEST_F(QueenDrag, ABaselineDraggedBackStaysWhereItWasLetGo) {
    auto* a = Add(new QueenBox(5, RGB(0, 0, 0), RGB(0, 0, 0)), 10, 50);
    auto* b = Add(new QueenBox(6, RGB(0, 0, 0), RGB(0, 0, 0)), 90, 50);
    auto* line = Add(new QueenLine(3, RGB(0, 0, 0), RGB(0, 0, 0)), 50, 50);
    line->endA = a;
    line->endB = b;
    ASSERT_TRUE(controller.TrackBegin(50, 50, origin));
    ASSERT_EQ(controller.GetSelected(), line);
    controller.TrackMove(50, 60, origin);
    EXPECT_EQ(a->currentY, 60);
    controller.TrackMove(50, 50, origin);
    EXPECT_EQ(a->currentY, 50);
    EXPECT_EQ(b->currentY, 50);
    controller.TrackEnd(50, 50, origin);
    EXPECT_EQ(a->anchorY, 50);
    EXPECT_EQ(b->anchorY, 50);
    EXPECT_EQ(log.entries[log.entries.size() - 2].id, 3);
    // A real move of the baseline commits both ends.
    ASSERT_TRUE(controller.TrackBegin(50, 50, origin));
    controller.TrackMove(50, 35, origin);
    controller.TrackEnd(50, 35, origin);
    EXPECT_EQ(a->anchorY, 35);
    EXPECT_EQ(b->anchorY, 35);
    EXPECT_EQ(a->anchorX, 10);
}

struct HitCase {
    const char* kind;
    int px, py;
    double distance;
};

TEST_F(QueenDrag, HitDistancesPerKind) {
    auto* blob = Add(new QueenBlob(1, 0, 0), 20, 20);
    auto* box = Add(new QueenBox(2, 0, 0), 20, 20);
    box->halfWidth = 5;
    box->halfHeight = 3;
    auto* v = Add(new QueenLineV(3, 0, 0), 20, 20);
    auto* h = Add(new QueenLineH(4, 0, 0), 20, 20);
    auto* a = Add(new QueenBlob(5, 0, 0), 0, 10);
    auto* b = Add(new QueenBlob(6, 0, 0), 100, 60);
    auto* line = Add(new QueenLine(7, 0, 0), 0, 0);
    line->endA = a;
    line->endB = b;
    const struct {
        Queen* q;
        HitCase c;
    } cases[] = {
        {blob, {"blob", 23, 24, 25}}, {box, {"box inside", 24, 22, 0}}, {box, {"box outside", 26, 24, 36 + 16}},
        {v, {"vertical", 23, 99, 9}}, {h, {"horizontal", 99, 16, 16}},  {line, {"sloped", 40, 33, 9}},
    };
    for (auto& k : cases)
        EXPECT_EQ(k.q->HitDistance(k.c.px, k.c.py), k.c.distance) << k.c.kind;
    QueenBox fresh(9, 0, 0);
    EXPECT_EQ(fresh.halfWidth, 0);
    EXPECT_EQ(fresh.anchorX, 500.0);
}

// ---- Drawing ----------------------------------------------------------------------------------------------------

class QueenDrawing : public GraphTest {
protected:
    template <class Q> void Place(Q& q, double ax, double ay) {
        q.SetTransform(GraphDrawer::kX, &x, false);
        q.SetTransform(GraphDrawer::kY, &y, false);
        q.anchorX = q.currentX = ax;
        q.anchorY = q.currentY = ay;
    }
    GraphMap x{1.0, 0.0}, y{1.0, 0.0};
    RECT plot{10, 10, 110, 90};
    Canvas canvas{130, 100};
};

TEST_F(QueenDrawing, BlobsAndBoxes) {
    QueenBlob blob(1, RGB(255, 0, 0), RGB(0, 255, 0));
    Place(blob, 20, 30);
    blob.currentX = 40;
    canvas.Log();
    blob.DrawChain(canvas.dc, canvas.dc, plot, plot);
    auto fills = canvas.Calls("FillRect");
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].args, (std::vector<long>{25, 35, 36, 46})); // the anchor first, in the second colour
    EXPECT_EQ(fills[0].brushColor, RGB(0, 255, 0));
    EXPECT_EQ(fills[1].args, (std::vector<long>{45, 35, 56, 46}));
    EXPECT_EQ(canvas.Pixel(50, 40), RGB(255, 0, 0));

    Win32Test::PrinterSetup printer = Win32Test::GetPrinter();
    printer.dpiX = printer.dpiY = 600;
    printer.pdfPath = (GraphOutputDir() / "unused_box_printer.pdf").string();
    Win32Test::SetPrinter(printer);
    HDC attribute = ::CreateDCW(L"WINSPOOL", L"Printer", nullptr, nullptr);
    QueenBox box(2, RGB(0, 0, 255), RGB(0, 0, 0));
    box.halfWidth = 5;
    box.halfHeight = 2;
    Place(box, 60, 50);
    canvas.Log();
    box.OnDraw(canvas.dc, nullptr, plot, plot);
    box.OnDraw(canvas.dc, attribute, plot, plot);
    auto frames = canvas.Calls("FrameRect");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].args, (std::vector<long>{65, 58, 76, 63}));
    EXPECT_EQ(frames[1].args, (std::vector<long>{70 - 31, 60 - 12, 70 + 32, 60 + 13})); // 5 x 600 / 96 = 31.25
    ::DeleteDC(attribute);
}

TEST_F(QueenDrawing, VerticalAndHorizontalLinesWithTheirLabels) {
    QueenLineV v(1, RGB(0, 0, 255), RGB(160, 160, 160));
    v.label = L"Start";
    Place(v, 40, 0);
    QueenLineH h(2, RGB(0, 128, 0), RGB(160, 160, 160));
    h.label = L"Max";
    Place(h, 0, 30);
    canvas.Log();
    v.DrawAnchor(canvas.dc, canvas.dc, plot, plot);
    v.OnDraw(canvas.dc, canvas.dc, plot, plot);
    h.DrawAnchor(canvas.dc, canvas.dc, plot, plot);
    h.OnDraw(canvas.dc, canvas.dc, plot, plot);
    auto fills = canvas.Calls("FillRect");
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_EQ(fills[0].args, (std::vector<long>{50, 10, 51, 90}));
    EXPECT_EQ(fills[1].args, (std::vector<long>{10, 40, 110, 41}));
    auto lines = canvas.Calls("LineTo");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].args, (std::vector<long>{50, 10, 50, 90}));
    EXPECT_EQ(lines[0].penColor, RGB(0, 0, 255));
    auto texts = canvas.Calls("TextOutW");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].args, (std::vector<long>{48, 85}));
    EXPECT_EQ(texts[0].textAlign, UINT(TA_LEFT | TA_BOTTOM));
    EXPECT_EQ(texts[0].font.lfEscapement, 900);
    EXPECT_EQ(std::wstring(texts[0].font.lfFaceName), L"MS Shell Dlg 2");
    EXPECT_EQ(texts[1].args, (std::vector<long>{12, 40}));
    EXPECT_EQ(texts[1].font.lfEscapement, 0);
    // Outside the plot: neither line nor label.
    canvas.Log();
    v.currentX = 100; // pixel 110 = plot.right
    v.OnDraw(canvas.dc, canvas.dc, plot, plot);
    h.currentY = -1;
    h.OnDraw(canvas.dc, canvas.dc, plot, plot);
    EXPECT_TRUE(canvas.Calls().empty());
}

TEST_F(QueenDrawing, SlopedLinesRunAcrossTheDomainClippedToThePlot) {
    QueenBlob a(1, 0, 0), b(2, 0, 0);
    Place(a, 20, 30);
    Place(b, 20, 70); // the same x: flat through A
    QueenLine line(3, RGB(255, 0, 255), RGB(128, 128, 128));
    Place(line, 0, 0);
    line.endA = &a;
    line.endB = &b;
    line.SetInterval1(-50, 500);
    canvas.Log();
    line.OnDraw(canvas.dc, canvas.dc, plot, plot);
    auto lines = canvas.Calls("LineTo");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].args, (std::vector<long>{10, 40, 109, 40}));
    // Nearly the same x: a steep line, its ends far out of any pixel range, still ends inside the plot.
    b.currentX = 20.000000001;
    canvas.Log();
    line.OnDraw(canvas.dc, canvas.dc, plot, plot);
    lines = canvas.Calls("LineTo");
    ASSERT_EQ(lines.size(), 1u);
    for (size_t i = 0; i < 4; i += 2) {
        EXPECT_GE(lines[0].args[i], plot.left);
        EXPECT_LT(lines[0].args[i], plot.right);
        EXPECT_GE(lines[0].args[i + 1], plot.top);
        EXPECT_LT(lines[0].args[i + 1], plot.bottom);
    }
    // Nothing in the plot: nothing drawn.
    a.currentY = b.currentY = 1000;
    b.currentX = 60;
    canvas.Log();
    line.OnDraw(canvas.dc, canvas.dc, plot, plot);
    EXPECT_TRUE(canvas.Calls("LineTo").empty());
}

// ---- Controller -------------------------------------------------------------------------------------------------

TEST_F(QueenDrag, PickTakesTheNearestAndTheFrontOnTies) {
    auto* back = Add(new FakeQueen(1, 9.0), 0, 0);
    auto* front = Add(new FakeQueen(2, 9.0), 0, 0); // added later: at the front
    double distance = -1;
    int index = -1;
    Queen* picked = nullptr;
    EXPECT_TRUE(controller.Pick(0, 0, &distance, &index, &picked));
    EXPECT_EQ(picked, front);
    EXPECT_EQ(index, 0);
    back->distance = 4.0;
    EXPECT_TRUE(controller.Pick(0, 0, &distance, &index, &picked));
    EXPECT_EQ(picked, back);
    controller.SetPickLimit(4.0); // exclusive
    EXPECT_FALSE(controller.Pick(0, 0, &distance, &index, &picked));
    EXPECT_EQ(distance, 4.0);
    controller.SetPickLimit(25.0);
    back->SetVisible(false);
    EXPECT_TRUE(controller.Pick(0, 0, &distance, &index, &picked));
    EXPECT_EQ(picked, front);
    QueenController empty;
    EXPECT_FALSE(empty.Pick(0, 0, &distance, &index, &picked));
    EXPECT_EQ(picked, nullptr);
    EXPECT_EQ(distance, 0.0);
}

TEST_F(QueenDrag, APressOnAnEmptySpotOnlyAnnouncesTheBeginning) {
    Add(new FakeQueen(1, 100.0), 0, 0);
    controller.SetPickLimit(25.0);
    EXPECT_FALSE(controller.TrackBegin(5, 5, origin));
    EXPECT_FALSE(controller.IsDragging());
    EXPECT_EQ(log.Kinds(), (std::vector<std::string>{"begin"}));
    EXPECT_FALSE(controller.TrackMove(6, 6, origin));
}

TEST_F(QueenDrag, TheDraggedCursorComesToTheFrontAndTheOthersFollow) {
    auto* first = Add(new FakeQueen(1, 1.0), 10, 10);
    auto* second = Add(new FakeQueen(2, 5.0), 20, 20);
    auto* hidden = Add(new FakeQueen(3, 0.5), 30, 30);
    hidden->pickable = false;
    hidden->AddLink(QueenLimit{first, 0.0, 0x0400}); // follows the first cursor's x
    ASSERT_TRUE(controller.TrackBegin(11, 12, origin));
    EXPECT_EQ(controller.GetQueens().front(), first);
    EXPECT_EQ(second->grabX, 20 - 11);
    EXPECT_EQ(hidden->trackBegins, 1);
    EXPECT_TRUE(controller.TrackMove(15, 12, origin));
    EXPECT_EQ(hidden->currentX, 14); // 10 + 4
    EXPECT_EQ(hidden->grabX, 0.0);
    EXPECT_TRUE(hidden->movedByLink);
    controller.TrackEnd(15, 12, origin);
    EXPECT_EQ(hidden->anchorX, 14);
    EXPECT_FALSE(hidden->movedByLink);
    EXPECT_EQ(second->anchorX, 20);
}

TEST_F(QueenDrag, CursorsDrawAllGhostsFirstFrontLast) {
    std::vector<std::string> order;
    struct Drawn : FakeQueen {
        Drawn(int id, std::vector<std::string>& order) : FakeQueen(id), order(order) {}
        void DrawAnchor(HDC, HDC, RECT, RECT) override { order.push_back("ghost " + std::to_string(id)); }
        void OnDraw(HDC, HDC, RECT, RECT) override { order.push_back("cursor " + std::to_string(id)); }
        std::vector<std::string>& order;
    };
    Add(new Drawn(1, order), 0, 0);
    Add(new Drawn(2, order), 0, 0);
    auto* hidden = Add(new Drawn(3, order), 0, 0);
    hidden->SetVisible(false);
    controller.DrawChain(nullptr, nullptr, RECT{}, RECT{});
    EXPECT_EQ(order, (std::vector<std::string>{"ghost 1", "ghost 2", "cursor 1", "cursor 2"}));
}

TEST_F(QueenDrag, AddingCopiesTheControllersFieldsAndRemovingHonoursOwnership) {
    controller.SetInterval1(2.0, 3.0);
    controller.SetLabelPointSize(11);
    controller.SetVisible(false);
    FakeQueen kept(1);
    kept.SetVisible(false);
    EXPECT_FALSE(controller.AddQueen(nullptr, false));
    ASSERT_TRUE(controller.AddQueen(&kept, false));
    EXPECT_TRUE(kept.IsVisible());
    EXPECT_EQ(kept.GetTransform(GraphDrawer::kX), &x);
    EXPECT_EQ(kept.GetDomain().low, 2.0);
    EXPECT_EQ(kept.labelPointSize, 11);
    controller.SetInterval1(4.0, 5.0); // domain changes reach the cursors
    EXPECT_EQ(kept.GetDomain().low, 4.0);
    EXPECT_TRUE(controller.RemoveQueen(&kept)); // not owned: still alive
    EXPECT_FALSE(controller.RemoveQueen(&kept));
    int deleted = 0;
    struct Counted : FakeQueen {
        explicit Counted(int& d) : FakeQueen(9), deleted(d) {}
        ~Counted() override { ++deleted; }
        int& deleted;
    };
    auto* owned = new Counted(deleted);
    controller.AddQueen(owned, true);
    ASSERT_TRUE(controller.TrackBegin(0, 0, origin));
    EXPECT_TRUE(controller.RemoveQueen(owned)); // removed while dragged: the drag is over
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(controller.IsDragging());
}

} // namespace
