// The column header bar of a grid: titles in raised boxes, selected columns highlighted; clicking or dragging
// selects columns, dragging a right edge resizes a column and dragging a title onto another column moves it.
#pragma once

#include <owl/window.h>

namespace owl {
class TDC;
}

namespace TVF_Grid {

class GridControl;
class GridPane;

class GridTitleBar : public owl::TWindow {
public:
    GridTitleBar(GridControl* owner, GridPane* cells);

    // The first column whose right edge lies within 4 pixels of x, or -1.
    int HitEdge(const owl::TPoint& point) const;
    // The first column whose right edge minus 4 lies right of x, or -1; distance = right edge - x.
    int HitColumn(const owl::TPoint& point, int* distance = nullptr) const;
    void DrawHeaders(owl::TDC& dc, const owl::TRect& rect);
    void DrawDraggedHeader(owl::TDC& dc, int x);

    GridControl* grid;
    GridPane* pane;
    int draggedColumn = -1;
    int dragDistance = 0;
    int minRightEdge = 0;
    bool resizingColumn = false;
    bool movingColumn = false;

protected:
    LPCWSTR GetClassName() override { return L"GridTitleBar"; }
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;
    bool EvEraseBkgnd(HDC) { return true; }
    bool EvSetCursor(HWND hWndCursor, UINT hitTest, UINT mouseMsg);
    void EvLButtonDown(UINT modKeys, const owl::TPoint& point);
    void EvMouseMove(UINT modKeys, const owl::TPoint& point);
    void EvLButtonUp(UINT modKeys, const owl::TPoint& point);
    void EvLButtonDblClk(UINT modKeys, const owl::TPoint& point);
    void EvRButtonUp(UINT modKeys, const owl::TPoint& point);
    void EvContextMenu(HWND childHwnd, int x, int y);

private:
    int LeftOnBar(int column) const;
    int LastRightEdge() const;
    void DrawTitle(owl::TDC& dc, int column, const owl::TRect& box);
    // A raised box of a column's title between left and right.
    void DrawHeaderBox(owl::TDC& dc, int column, int left, int right, COLORREF background, COLORREF text);
    void DrawTopLine(owl::TDC& dc);
    void RedrawNow(int draggedX, bool withDragged);

    DECLARE_RESPONSE_TABLE(GridTitleBar);
};

} // namespace TVF_Grid
