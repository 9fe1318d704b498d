// Plot data: recompute requests, y-series point lookups, the XYC cell grid and its nearest-point search.
#include "graph_fixture.h"

#include <cmath>
#include <limits>

namespace {

using namespace MGraph1;

TEST(PlotData, ARequestMarksChangedAndALookupPending) {
    VectorYCData data;
    EXPECT_FALSE(data.IsRecomputeRequested());
    data.RequestRecompute(false);
    EXPECT_FALSE(data.changed);
    data.RequestRecompute(true);
    EXPECT_TRUE(data.IsRecomputeRequested());
    EXPECT_TRUE(data.changed);
    EXPECT_TRUE(data.lookupPending);
    data.ClearRecomputeRequest();
    EXPECT_FALSE(data.IsRecomputeRequested());
    EXPECT_TRUE(data.changed);
    EXPECT_EQ(data.domain.low, -DBL_MAX);
    EXPECT_EQ(data.range.high, DBL_MAX);
}

struct LookupCase {
    double x;
    bool snap;
    int index;
    double resultX;
    bool valid;
};

TEST(YCPointInfo, RoundsToTheNearestSample) {
    VectorYCData data({10.f, 20.f, 30.f}, 1.0, 2.0); // samples at x = 1, 3, 5
    data.domain = {0.0, 10.0};
    const LookupCase cases[] = {
        {1.0 + 0.5 * 2.0, false, 1, 2.0, true},   // half a step rounds up
        {1.0 + 0.49 * 2.0, false, 0, 1.98, true}, // just below stays
        {1.0 + 0.49 * 2.0, true, 0, 1.0, true},   // snapped to the sample
        {5.9, true, 2, 5.0, true},
        {6.5, false, 3, 6.5, false}, // past the last sample
    };
    for (const LookupCase& c : cases) {
        data.snap = c.snap;
        PointInfo info;
        info.queryX = c.x;
        ASSERT_TRUE(data.GetPointInfo(0, &info)) << c.x;
        EXPECT_EQ(info.index, c.index) << c.x;
        EXPECT_DOUBLE_EQ(info.x, c.resultX) << c.x;
        EXPECT_EQ(info.valid, c.valid) << c.x;
        if (c.valid) {
            EXPECT_EQ(info.y, data.values[size_t(c.index)]);
        }
    }
}

TEST(YCPointInfo, OutsideTheDomainAndWhileRecomputing) {
    VectorYCData data({1.f, 2.f});
    data.domain = {0.0, 1.0};
    PointInfo info;
    info.queryX = 2.0;
    ASSERT_TRUE(data.GetPointInfo(7, &info));
    EXPECT_EQ(info.text, L" Series 7 out of range");
    EXPECT_FALSE(info.valid);
    data.RequestRecompute(true);
    EXPECT_FALSE(data.GetPointInfo(0, &info));
    EXPECT_TRUE(data.lookupPending);
    data.ClearRecomputeRequest();
    info.queryX = 0.0;
    EXPECT_TRUE(data.GetPointInfo(0, &info));
    EXPECT_FALSE(data.lookupPending);
    EXPECT_FALSE(data.GetPointInfo(0, nullptr));
    data.basic = false; // the basic getter fails: no answer
    EXPECT_FALSE(data.GetPointInfo(0, &info));
}

TEST(YCPointInfo, AZeroStepFindsNoSample) {
    VectorYCData data({1.f, 2.f}, 0.0, 0.0);
    data.domain = {-1.0, 1.0};
    for (double x : {0.0, 0.5}) {
        PointInfo info;
        info.queryX = x;
        ASSERT_TRUE(data.GetPointInfo(0, &info));
        EXPECT_FALSE(info.valid) << x;
    }
}

TEST(XYCGrid, SizeRulesAndLocking) {
    VectorXYCData data;
    int reserved = 5;
    EXPECT_FALSE(data.SetGridSize(0, 10, &reserved));
    EXPECT_FALSE(data.SetGridSize(10, 0, &reserved));
    ASSERT_TRUE(data.SetGridSize(10, 5, &reserved));
    EXPECT_EQ(reserved, 0);
    EXPECT_FALSE(data.SetGridSize(10, 5, &reserved)); // locked
    data.SetCell(2, 3, 1.0, 2.0, 4, RGB(1, 2, 3), 9);
    data.Unlock();
    ASSERT_TRUE(data.SetGridSize(10, 5, &reserved)); // the same size keeps the cells
    EXPECT_TRUE(data.GetCell(2, 3, nullptr));
    data.Unlock();
    ASSERT_TRUE(data.SetGridSize(11, 5, &reserved)); // another size clears them
    EXPECT_FALSE(data.GetCell(2, 3, nullptr));
}

TEST(XYCGrid, CellsStayInsideTheGrid) {
    VectorXYCData data;
    data.SetGridSize(4, 3, nullptr);
    // (0, 1) has the key 4 x 1 + 0, which (4, 0) would share if x = nx wrapped to the next row.
    data.SetCell(0, 1, 5.0, 6.0, 1, 0, 1);
    XYCCell cell;
    EXPECT_FALSE(data.GetCell(4, 0, &cell));
    EXPECT_FALSE(data.GetCell(-1, 0, &cell));
    data.SetCell(4, 0, 1.0, 1.0, 2, 0, 1);
    data.PutCell(0, 3, XYCCell{});
    data.AddCell(-1, 0, XYCCell{});
    EXPECT_EQ(data.cells.size(), 1u);
    // Add keeps what is there; put overwrites.
    data.AddCell(0, 1, XYCCell{7, 0.0, 0.0, 0, 0, 0});
    ASSERT_TRUE(data.GetCell(0, 1, &cell));
    EXPECT_EQ(cell.id, -1);
    EXPECT_EQ(cell.x, 5.0);
    data.PutCell(0, 1, XYCCell{7, 0.0, 0.0, 0, 0, 0});
    ASSERT_TRUE(data.GetCell(0, 1, &cell));
    EXPECT_EQ(cell.id, 7);
}

// A whole plot's worth of cells, emptied and filled again drawing after drawing: every cell is found with what it
// was given, emptying leaves none behind, and cells of one drawing never come back in the next.
TEST(XYCGrid, ManyCellsSurviveGrowingAndEmptying) {
    VectorXYCData data;
    data.SetGridSize(640, 480, nullptr);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 6000; ++i) {
            const int x = (i * 37 + round) % 640, y = (i / 640) * 40 + round;
            data.SetCell(x, y, double(i), double(round), i, COLORREF(x), round);
        }
        size_t found = 0;
        for (int i = 0; i < 6000; ++i) {
            const int x = (i * 37 + round) % 640, y = (i / 640) * 40 + round;
            XYCCell cell;
            found += data.GetCell(x, y, &cell) && cell.serial == round && cell.colour == COLORREF(x);
        }
        EXPECT_EQ(found, 6000u) << round;
        size_t stale = 0;
        for (int i = 0; round > 0 && i < 6000; ++i)
            stale += data.GetCell((i * 37 + round - 1) % 640, (i / 640) * 40 + round - 1, nullptr);
        EXPECT_EQ(stale, 0u) << "cells of the drawing before";
        EXPECT_EQ(data.cells.size(), 6000u) << "no two of these share a pixel";
        data.ClearCells();
        EXPECT_TRUE(data.cells.empty());
        EXPECT_FALSE(data.GetCell(round % 640, round, nullptr)) << round;
    }
}

TEST(XYCGrid, NearestIsStrictlyInsideTheRadiusAndTiesKeepTheFirst) {
    VectorXYCData data;
    data.SetGridSize(100, 100, nullptr);
    EXPECT_FALSE(data.FindNearest(50, 50, 20, nullptr)); // no cells
    data.SetCell(70, 50, 0, 0, 1, 0, 0);                 // exactly 20 away
    XYCCell found;
    EXPECT_FALSE(data.FindNearest(50, 50, 20, &found));
    data.SetCell(50, 62, 0, 0, 2, 0, 0); // 12 below
    data.SetCell(62, 50, 0, 0, 3, 0, 0); // 12 right: the same distance, later in row order
    data.SetCell(38, 50, 0, 0, 4, 0, 0); // 12 left: the same distance, earlier in its row
    ASSERT_TRUE(data.FindNearest(50, 50, 20, &found));
    EXPECT_EQ(found.index, 4); // row 50 is scanned before row 62, left to right
    data.SetCell(51, 51, 0, 0, 5, 0, 0);
    ASSERT_TRUE(data.FindNearest(50, 50, 20, &found));
    EXPECT_EQ(found.index, 5);
}

TEST(XYCPointInfo, FindsTheCellUnderThePixel) {
    VectorXYCData data;
    data.SetGridSize(50, 50, nullptr);
    data.SetCell(10, 10, 1.5, 2.5, 42, 0, 0);
    PointInfo info;
    info.pixel = {25, 10};
    info.valid = true;
    data.lookupPending = true;
    EXPECT_TRUE(data.GetPointInfo(0, &info));
    EXPECT_TRUE(info.valid);
    EXPECT_EQ(info.index, 42);
    EXPECT_EQ(info.x, 1.5);
    EXPECT_FALSE(data.lookupPending);
    info.pixel = {40, 40};
    EXPECT_FALSE(data.GetPointInfo(0, &info));
    EXPECT_FALSE(info.valid);
    EXPECT_FALSE(data.GetPointInfo(0, nullptr));
}

TEST(XYCPlotData, ResetClearsNameAndLegend) {
    VectorXYCData data;
    data.name = L"Run 1";
    data.legend.index = 3;
    data.legend.left = 5;
    data.Reset();
    EXPECT_TRUE(data.name.empty());
    EXPECT_EQ(data.legend.index, -1);
    EXPECT_EQ(data.legend.left, INT_MAX);
    EXPECT_EQ(data.legend.right, INT_MIN + 1);
    EXPECT_EQ(data.legend.rowHeight, INT_MIN + 1);
    EXPECT_EQ(data.selectedX, 2147483647.0);
    EXPECT_TRUE(data.CanDraw(0));
}

} // namespace
