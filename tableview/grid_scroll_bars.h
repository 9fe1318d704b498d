// The grid's own scroll bars: the vertical one scrolls by rows, the horizontal one by pixels with snapping to
// column edges.
#pragma once

#include <owl/scrollba.h>

namespace TVF_Grid {

class GridControl;

class GridVScrollBar : public owl::TScrollBar {
public:
    explicit GridVScrollBar(GridControl* owner);
    void SBLineUp() override;
    void SBLineDown() override;
    void SBPageUp() override;
    void SBPageDown() override;
    void SBThumbPosition(int thumbPos) override;
    void SBThumbTrack(int thumbPos) override;
    void SBTop() override;
    void SBBottom() override;

    GridControl* grid;

private:
    void MoveTopTo(int row);
};

class GridHScrollBar : public owl::TScrollBar {
public:
    explicit GridHScrollBar(GridControl* owner);
    void SBLineUp() override;   // line left
    void SBLineDown() override; // line right
    void SBPageUp() override;
    void SBPageDown() override;
    void SBThumbPosition(int thumbPos) override;
    void SBThumbTrack(int thumbPos) override;
    void SBTop() override;    // left edge
    void SBBottom() override; // right edge

    GridControl* grid;
};

} // namespace TVF_Grid
