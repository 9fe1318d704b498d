// The drag-scale factory is fetched from the host once per process; a failed fetch is tried again next time.
// One test, so the order of its steps is fixed.
#include "graph_fixture.h"

#include "graph/drag_scale.h"
#include "graph/graph2d_drawer.h"

namespace {

TEST(DragScaleFactoryFetch, RetriedUntilItSucceedsThenKept) {
    VelmoraTest::StartFramework();
    VelmoraTest::Reset();
    const DWORD service = VelmoraTest::IdOf(GUID_C203FC30, 9);
    VelmoraTest::SetServiceAvailable(service, false);
    EXPECT_EQ(GetDragScaleFactory(), nullptr);
    EXPECT_EQ(GetDragScaleFactory(), nullptr);
    EXPECT_EQ(VelmoraTest::ServiceLookups(service), 2);

    {
        // Without the factory a drawer has no strips and still works.
        MGraph1::Graph2DDrawer drawer(-1, -1);
        EXPECT_EQ(drawer.GetXControl(), nullptr);
        drawer.SetDomain(2.0, 3.0);
        double low, high;
        drawer.GetDomain(&low, &high);
        EXPECT_EQ(low, 2.0);
        drawer.Layout(RECT{0, 0, 300, 200}, false);
        Canvas canvas(300, 200);
        drawer.DrawDirect(canvas.dc, canvas.dc, RECT{0, 0, 300, 200});
        EXPECT_EQ(canvas.Pixel(60, 100), RGB(0, 0, 0)); // the frame is drawn
    }
    EXPECT_EQ(VelmoraTest::ServiceLookups(service), 3); // the drawer asked once more

    VelmoraTest::SetServiceAvailable(service, true);
    IDragScaleFactory* factory = GetDragScaleFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(VelmoraTest::ServiceLookups(service), 4);
    VelmoraTest::SetServiceAvailable(service, false); // fetched: the host is not asked again
    EXPECT_EQ(GetDragScaleFactory(), factory);
    EXPECT_EQ(VelmoraTest::ServiceLookups(service), 4);
}

} // namespace
