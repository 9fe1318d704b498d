// The row-header pane of a grid: row labels in raised boxes (selected rows in the shadow colour), widened when a
// label does not fit, and the auto-scroll of a drag past its top or bottom edge.
#pragma once

#include <owl/window.h>

#include <windows.h>

namespace TVF_Grid {

class GridControl;
class GridPane;

class RowNumbersPane : public owl::TWindow {
public:
    RowNumbersPane(GridControl* owner, GridPane* cells);

    // Follows the grid's top row after it changed.
    void SyncScroll();
    // A mouse move with a button held: auto-scroll at the edges, and with extend the row selection follows.
    void TrackDrag(const owl::TPoint& point, bool extend);

    GridControl* grid;
    GridPane* pane;
    int paintedTopRow = 0;
    int configuredWidth = -1; // -1 until the owner configures it
    int scrollTarget = -1;

    static constexpr UINT kAutoScrollTimer = 1;
    static constexpr UINT kAutoScrollDelay = 25;

protected:
    LPCWSTR GetClassName() override { return L"GridRowNumbers"; }
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;
    void EvTimer(UINT timerId);
    void EvSetFocus(HWND lost);
    void EvKillFocus(HWND gained);
    bool EvEraseBkgnd(HDC) { return true; }
    void EvLButtonDown(UINT modKeys, const owl::TPoint& point);
    void EvLButtonUp(UINT modKeys, const owl::TPoint& point);
    void EvLButtonDblClk(UINT modKeys, const owl::TPoint& point);
    void EvRButtonUp(UINT modKeys, const owl::TPoint& point);
    void EvMouseMove(UINT modKeys, const owl::TPoint& point);
    void EvContextMenu(HWND childHwnd, int x, int y);

private:
    int RowAt(int y) const;
    bool Inside(int y) const;
    void InvalidateSelectedBand();
    // A whole-row click of a kind (double or right): false, and the selection cleared, below the rows.
    bool ClickRow(int y, ULONG kind);

    DECLARE_RESPONSE_TABLE(RowNumbersPane);
};

} // namespace TVF_Grid
