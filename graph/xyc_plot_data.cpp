#include "graph/xyc_plot_data.h"

#include <algorithm>

namespace MGraph1 {

bool XYCPlotDataBase::SetGridSize(int width, int height, int* reserved) {
    if (reserved)
        *reserved = 0;
    if (width < 1 || height < 1 || locked)
        return false;
    if (width == nx && height == ny && originX == 0 && originY == 0) {
        locked = true;
        return true;
    }
    cells.clear();
    nx = width;
    ny = height;
    originX = 0;
    originY = 0;
    locked = true;
    return true;
}

bool XYCPlotDataBase::FindNearest(int x, int y, int radius, XYCCell* out) {
    if (cells.empty())
        return false;
    x -= originX;
    y -= originY;
    const long long limit = (long long)radius * radius;
    long long best = limit;
    const XYCCell* found = nullptr;
    for (int cy = std::max(0, y - radius); cy < std::min(ny, y + radius); ++cy)
        for (int cx = std::max(0, x - radius); cx < std::min(nx, x + radius); ++cx) {
            const long long d2 = (long long)(cx - x) * (cx - x) + (long long)(cy - y) * (cy - y);
            if (d2 >= best)
                continue;
            const XYCCell* cell = cells.Find(Key(cx, cy));
            if (!cell)
                continue;
            best = d2;
            found = cell;
        }
    if (!found)
        return false;
    if (out)
        *out = *found;
    return true;
}

bool XYCPlotDataBase::GetCell(int x, int y, XYCCell* out) {
    if (!InGrid(x, y))
        return false;
    const XYCCell* cell = cells.Find(Key(x, y));
    if (!cell)
        return false;
    if (out)
        *out = *cell;
    return true;
}

void XYCPlotDataBase::SetCell(int x, int y, double px, double py, int index, COLORREF colour, int serial) {
    if (!InGrid(x, y))
        return;
    cells.Insert(Key(x, y), XYCCell{}) = XYCCell{-1, px, py, index, serial, colour};
}

void XYCPlotDataBase::PutCell(int x, int y, const XYCCell& cell) {
    if (InGrid(x, y))
        cells.Insert(Key(x, y), cell) = cell;
}

void XYCPlotDataBase::AddCell(int x, int y, const XYCCell& cell) {
    if (InGrid(x, y))
        cells.Insert(Key(x, y), cell);
}

bool XYCPlotDataBase::RecordCell(int x, int y, const XYCCell& cell) {
    if (!InGrid(x, y))
        return true;
    bool added = false;
    XYCCell& kept = cells.Insert(Key(x, y), cell, &added);
    if (added)
        return true;
    const bool again = kept.colour == cell.colour && kept.serial == cell.serial;
    kept = XYCCell{-1, cell.x, cell.y, cell.index, cell.serial, cell.colour};
    return !again;
}

bool XYCPlotDataBase::GetPointInfo(int, PointInfo* info) {
    if (!info)
        return false;
    info->valid = false;
    lookupPending = false;
    XYCCell cell;
    if (!FindNearest(info->pixel.x, info->pixel.y, 20, &cell))
        return false;
    info->x = cell.x;
    info->y = cell.y;
    info->index = cell.index;
    info->valid = true;
    return true;
}

void XYCPlotDataBase::Reset() {
    name.clear();
    legend = XYCLegendState{};
}

} // namespace MGraph1
