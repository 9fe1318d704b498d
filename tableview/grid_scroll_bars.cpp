#include "tableview/grid_scroll_bars.h"

#include <algorithm>

#include "tableview/grid_control.h"
#include "tableview/grid_pane.h"
#include "tableview/row_numbers_pane.h"

namespace TVF_Grid {

namespace {
constexpr int kVScrollId = 100;
constexpr int kHScrollId = 101;
} // namespace

GridVScrollBar::GridVScrollBar(GridControl* owner)
    : owl::TScrollBar(owner, kVScrollId, 0, 0, 0, 0, false), grid(owner) {
    Attr.Style &= ~WS_TABSTOP;
}

void GridVScrollBar::SBLineUp() { grid->ScrollRows(-1); }
void GridVScrollBar::SBLineDown() { grid->ScrollRows(1); }
// A page is one row up and two rows down.
void GridVScrollBar::SBPageUp() { grid->ScrollRows(-1); }
void GridVScrollBar::SBPageDown() { grid->ScrollRows(2); }

void GridVScrollBar::MoveTopTo(int row) {
    grid->pane->SetTopRow(row, true);
    SetPosition(grid->pane->topRow, true);
    grid->rowNumbers->SyncScroll();
}

void GridVScrollBar::SBThumbPosition(int) {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(&info);
    MoveTopTo(info.nPos);
}

void GridVScrollBar::SBThumbTrack(int) {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
    GetScrollInfo(&info);
    MoveTopTo(info.nTrackPos);
}

void GridVScrollBar::SBTop() { MoveTopTo(0); }
void GridVScrollBar::SBBottom() { grid->ScrollToLastRow(); }

GridHScrollBar::GridHScrollBar(GridControl* owner) : owl::TScrollBar(owner, kHScrollId, 0, 0, 0, 0, true), grid(owner) {
    Attr.Style &= ~WS_TABSTOP;
}

void GridHScrollBar::SBLineUp() {
    grid->SetLeftColumn(GridPos{std::max(grid->LeftColumn() - 1, 0) + grid->colBase, grid->colBase});
}

void GridHScrollBar::SBLineDown() {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(&info);
    if (int(info.nPage) + info.nPos < info.nMax)
        SBPageDown();
}

void GridHScrollBar::SBPageUp() { SBLineUp(); }

void GridHScrollBar::SBPageDown() {
    const int last = std::max(grid->ColumnCount() - 1, 0);
    grid->SetLeftColumn(GridPos{std::min(grid->LeftColumn() + 1, last) + grid->colBase, grid->colBase});
}

void GridHScrollBar::SBThumbPosition(int) {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(&info);
    grid->TrackHScroll(info.nPos, true);
}

void GridHScrollBar::SBThumbTrack(int) {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
    GetScrollInfo(&info);
    grid->TrackHScroll(info.nTrackPos, false);
}

void GridHScrollBar::SBTop() { grid->SetLeftColumn(GridPos{grid->colBase, grid->colBase}); }
void GridHScrollBar::SBBottom() { grid->ScrollToLastColumn(); }

} // namespace TVF_Grid
