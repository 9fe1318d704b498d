#include "tableview/grid_control.h"

#include <owl/dc.h>

#include <algorithm>
#include <locale>
#include <sstream>

#include "base/font_helpers.h"
#include "tableview/draw_3d_frame.h"
#include "tableview/grid_cell_data.h"
#include "tableview/grid_pane.h"
#include "tableview/grid_scroll_bars.h"
#include "tableview/grid_title_bar.h"
#include "tableview/grid_toolbar.h"
#include "tableview/row_numbers_pane.h"

namespace TVF_Grid {

namespace {

constexpr int kCellFontPoints = 10;

std::unique_ptr<owl::TFont> MakeGridFont() {
    owl::TScreenDC screen;
    return std::unique_ptr<owl::TFont>(CreateGuiFontForDC(screen, kCellFontPoints, false));
}

int FontHeight(const owl::TFont& font) {
    owl::TScreenDC screen;
    screen.SelectObject(font);
    TEXTMETRICW tm{};
    screen.GetTextMetrics(tm);
    return tm.tmHeight;
}

void MoveChild(owl::TWindow* child, int x, int y, int w, int h) {
    if (child && child->GetHandle())
        child->MoveWindow(x, y, std::max(w, 0), std::max(h, 0), true);
}

} // namespace

DEFINE_RESPONSE_TABLE1(GridControl, owl::TWindow)
EV_WM_WINDOWPOSCHANGED
EV_WM_ERASEBKGND
EV_WM_LBUTTONDOWN
EV_WM_CONTEXTMENU
EV_WM_VSCROLL
EV_WM_HSCROLL
EV_COMMAND(kCmShowLatestRow, CmToggleShowLatestRow)
END_RESPONSE_TABLE;

GridControl::GridControl(owl::TWindow* parent) : owl::TWindow(parent, L"") {
    Attr.Style |= WS_CLIPCHILDREN | WS_TABSTOP;
    selection = new GridSelection(false, this); // replaced by the owner's; never absent
    pane = new GridPane(this);
    titleBar = new GridTitleBar(this, pane);
    rowNumbers = new RowNumbersPane(this, pane);
    vBar = new GridVScrollBar(this);
    hBar = new GridHScrollBar(this);
    vScrollWidth = ::GetSystemMetrics(SM_CXVSCROLL);
    hScrollHeight = ::GetSystemMetrics(SM_CYHSCROLL);
    cellFont = MakeGridFont();
    titleFont = MakeGridFont();
    titleHeight = FontHeight(*titleFont) + 3;
}

GridControl::~GridControl() {
    // The pane outlives this part of the grid: it must not call the grid as its renderer any more.
    if (pane) {
        pane->renderer->ReleaseRenderer();
        pane->renderer = nullptr;
    }
    DestroyGridToolbar(toolbar);
    toolbar = nullptr;
    delete selection;
    selection = nullptr;
}

void GridControl::SetupWindow() {
    owl::TWindow::SetupWindow();
    if (toolbarWanted)
        CreateToolbar();
    UpdateVScrollRange();
}

void GridControl::CreateToolbar() {
    DestroyGridToolbar(toolbar);
    toolbar = MakeGridToolbar(this);
}

// ---- Renderer of its own --------------------------------------------------------------------------------------

bool GridControl::PaintColumn(owl::TDC&, const ColumnRect&, RowPosCursor&, int, int, int*, int*) { return false; }

void GridControl::PrepareCellDC(owl::TDC& dc, int row, int rBase, int column, int cBase, ULONG kind,
                                const COLORREF* colour) {
    const bool selected = selection && selection->Contains(GridPos{row, rBase}, GridPos{column, cBase});
    if (!printing)
        dc.SetBkColor(selected ? (colour ? *colour : ::GetSysColor(COLOR_HIGHLIGHT)) : RGB(255, 255, 255));
    COLORREF text = RGB(0, 0, 0);
    if (kind == kCellKindHidden)
        text = RGB(64, 64, 64);
    else if (colour && (!selected || printing))
        text = *colour;
    else if (selected && !printing)
        text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    dc.SetTextColor(text);
}

void GridControl::DrawCell(owl::TDC&, int, int, int, int, const RECT&, bool) {}

void GridControl::RowLabel(int row, int rBase, std::wostream& out) {
    GridRenderer* r = Renderer();
    if (customRowLabels && r && r != this) {
        r->RowLabel(row, rBase, out);
        return;
    }
    if (row - rBase < RowCount())
        out << (row - rBase + 1);
    out << L'\0';
}

// ---- Cells ------------------------------------------------------------------------------------------------------

ULONG GridControl::CellKind(int, int, int column, int cBase) {
    const GridColumn* c = pane->Column(column - cBase);
    if (!c)
        return kCellKindNormal;
    return c->hidden ? kCellKindHidden : c->kind;
}

ULONG GridControl::ParseInt(const char* text) {
    std::istringstream in(text ? text : "");
    in.imbue(std::locale::classic());
    int value = 0;
    if (!(in >> value))
        return 0x80000001;
    return ULONG(value);
}

void GridControl::MakeCellData(CellData*& out, int row, int rBase, int column, int cBase) {
    delete out;
    out = nullptr;
    Qor::String text;
    if (data)
        data->GetCellText(dataFlags, row, ULONG(column), Qor::IQorStringOutArg(text));
    if (CellAttr(row, column) & TCA_Channel) {
        auto* value = new TVF_CellUint32Data;
        value->SetValue(ParseInt(text.NarrowStr()));
        out = value;
    } else {
        auto* value = new TVF_CellStringData;
        value->SetText(text);
        out = value;
    }
    (void)rBase;
    (void)cBase;
}

ULONG GridControl::CellAttr(int row, int column) const {
    ULONG attr = 0;
    if (!data || FAILED(data->GetCellAttr(dataFlags, row, ULONG(column), &attr)))
        return 0;
    return attr;
}

// ---- Set-up -------------------------------------------------------------------------------------------------------

void GridControl::SetRenderer(GridRenderer* renderer) {
    GridRenderer* next = renderer ? renderer : this;
    if (next == pane->renderer)
        return;
    next->AddRefRenderer();
    pane->renderer->ReleaseRenderer();
    pane->renderer = next;
}

GridRenderer* GridControl::Renderer() const { return pane->renderer; }

void GridControl::SetSelection(GridSelection* newSelection) {
    if (newSelection == selection)
        return;
    delete selection;
    selection = newSelection ? newSelection : new GridSelection(fullRow, this);
}

void GridControl::SetData(ITableDataManager* dataManager, ITableStoredRowInfo* storedRows,
                          ITableUserActionHandler* actions, IListGenerator* listGenerator, ULONG identity) {
    data = dataManager;
    rowInfo = storedRows;
    handler = actions;
    lists = listGenerator;
    handlerFlags = dataFlags = identity;
}

// The width takes effect at once: a later move that leaves the grid's size alone brings no WM_WINDOWPOSCHANGED that
// would take it up, so waiting for the next resize could leave the pane 0 wide. The owner lays the grid out after.
void GridControl::SetRowNumberWidth(int w) {
    rowNumbers->configuredWidth = w;
    rowNumberWidth = std::max(w, 0);
}

int GridControl::ConfiguredRowNumberWidth() const { return rowNumbers->configuredWidth; }

// ---- Counts -------------------------------------------------------------------------------------------------------

int GridControl::RowCount() const { return pane->rowCount; }
int GridControl::ColumnCount() const { return pane->ColumnCount(); }
int GridControl::TopRow() const { return pane->topRow; }
int GridControl::LeftColumn() const { return pane->leftColumn; }
int GridControl::VisibleRows() const { return pane->visibleRows; }

void GridControl::VisibleRowRange(int& first, int& end) const {
    const int last = std::min(TopRow() + VisibleRows(), RowCount());
    first = std::min(TopRow(), last) + rowBase;
    end = std::max(TopRow(), last) + rowBase;
}

int GridControl::TotalColumnWidth() const { return pane->TotalWidth(); }

// ---- Rows -----------------------------------------------------------------------------------------------------------

void GridControl::SetRowCount(int end, int base) {
    const int count = std::max(end - base, 0);
    const int old = pane->rowCount;
    if (count == old)
        return;
    pane->rowCount = count;
    if (pane->GetHandle()) {
        const int h = pane->rowHeight;
        owl::TRect band(0, std::min(old, count) * h - pane->vOffset, pane->GetClientRect().right,
                        std::max(old, count) * h - pane->vOffset);
        pane->InvalidateRect(band, false);
        if (rowNumbers->GetHandle())
            rowNumbers->InvalidateRect(owl::TRect(0, band.top, rowNumbers->GetClientRect().right, band.bottom), false);
    }
    if (pane->topRow > std::max(count - pane->visibleRows, 0))
        SetTopRow(GridPos{std::max(0, pane->topRow - pane->visibleRows) + rowBase, rowBase});
    UpdateVScrollRange();
    UpdateScrollBars(true);
}

void GridControl::SetTopRow(const GridPos& row) {
    if (!(row.index >= row.base && row.base >= 0))
        return;
    pane->SetTopRow(row.index - row.base, true);
    if (vBar->GetHandle()) {
        UpdateVScrollRange();
        vBar->SetPosition(pane->topRow, true);
    }
    rowNumbers->SyncScroll();
}

void GridControl::ScrollRowToBottom(const GridPos& row) {
    if (!row.IsValid())
        return;
    const int r = row.index - row.base;
    SetTopRow(GridPos{std::max(0, r - pane->visibleRows + 1) + rowBase, rowBase});
}

void GridControl::ScrollRows(int n) { SetTopRow(GridPos{pane->topRow + n + rowBase, rowBase}); }

void GridControl::ScrollToLastRow() { SetTopRow(GridPos{RowCount() + rowBase, rowBase}); }

bool GridControl::IsRowVisible(const GridPos& row) const {
    const int r = row.index - row.base;
    return r >= pane->topRow && r < std::min(pane->topRow + pane->visibleRows, RowCount());
}

// ---- Columns -------------------------------------------------------------------------------------------------------

void GridControl::ScrolledToColumn(int previousLeft) {
    if (pane->leftColumn == previousLeft)
        return;
    UpdateHScrollRange();
    if (hBar->GetHandle())
        if (const GridColumn* c = pane->Column(pane->leftColumn))
            hBar->SetPosition(c->x, true);
    if (titleBar->GetHandle())
        titleBar->Invalidate(false);
    FirstColumnChanged(pane->leftColumn + colBase, colBase);
}

void GridControl::SetLeftColumn(const GridPos& column) {
    const int n = ColumnCount();
    if (n <= 0)
        return;
    // An index past the end goes to the last column.
    const LONG index = std::clamp<LONG>(column.index, colBase, colBase + n - 1);
    const int previous = pane->leftColumn;
    pane->SetLeftColumn(index - colBase);
    ScrolledToColumn(previous);
}

void GridControl::ScrollColumns(int n) {
    const int count = ColumnCount();
    if (count <= 0)
        return;
    SetLeftColumn(GridPos{std::clamp(pane->leftColumn + n, 0, count - 1) + colBase, colBase});
}

void GridControl::ScrollToLastColumn() {
    const int count = ColumnCount();
    if (count <= 0)
        return;
    int first = 0;
    for (int c = count - 1, sum = 0; c >= 0; --c) {
        sum += pane->Column(c)->width + kColumnGap;
        if (sum > paneWidth)
            break;
        first = c;
    }
    SetLeftColumn(GridPos{first + colBase, colBase});
}

void GridControl::TrackHScroll(int x, bool snap) {
    const int count = ColumnCount();
    if (count <= 0)
        return;
    int column = count - 1;
    for (int c = 0; c < count; ++c) {
        const GridColumn* col = pane->Column(c);
        if (x >= col->x && x <= col->x + col->width) {
            column = c;
            break;
        }
    }
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    if (hBar->GetHandle())
        hBar->GetScrollInfo(&info);
    if (x + int(info.nPage) >= info.nMax && column != count - 1)
        column = pane->LastPageFirstColumn();
    const int previous = pane->leftColumn;
    if (column != previous) {
        pane->SetLeftColumn(column);
        if (pane->leftColumn != previous) {
            UpdateHScrollRange();
            if (titleBar->GetHandle())
                titleBar->Invalidate(false);
            FirstColumnChanged(pane->leftColumn + colBase, colBase);
        }
    }
    if (hBar->GetHandle())
        hBar->SetPosition(snap ? pane->Column(column)->x : x, true);
}

void GridControl::ResizeColumn(int w, const GridPos& column) {
    GridColumn* c = pane->Column(column.index - colBase);
    if (!c)
        return;
    pane->SetColumnRightEdge(column.index - colBase, c->x + w);
    pane->Invalidate(false);
    titleBar->Invalidate(false);
    ColumnResized(column.index, colBase, w);
}

bool GridControl::IsColumnVisible(const GridPos& column) const {
    const int c = column.index - column.base;
    const int left = pane->leftColumn;
    int fit = pane->FitCount(left);
    if (const GridColumn* leftColumn = pane->Column(left); leftColumn && leftColumn->width + kColumnGap > paneWidth)
        fit = left == 0 ? 1 : 0;
    return c >= left && c <= left + fit;
}

int GridControl::MaxRowLabelLength() {
    size_t longest = 0;
    for (int r = 0; r < RowCount(); ++r) {
        std::wostringstream label;
        RowLabel(r + rowBase, rowBase, label);
        longest = std::max(longest, label.str().size());
    }
    return longest ? int(longest) - 1 : 0;
}

void GridControl::ToggleShowLatestRow() {
    showLatestRow = !showLatestRow;
    if (handler && GateDiffers())
        handler->OnShowLatestRowChanged(handlerFlags, showLatestRow ? VARIANT_BOOL(-1) : VARIANT_BOOL(0));
}

// ---- Scroll bars and layout -----------------------------------------------------------------------------------------

bool GridControl::NeedVScroll() const {
    const int usable = height - titleHeight - 1 - (hBarShown ? hScrollHeight : 0);
    return pane->topRow != 0 || RowCount() * pane->rowHeight > usable;
}

bool GridControl::NeedHScroll() const {
    const int usable = width - rowNumberWidth - 1 - (vBarShown ? vScrollWidth : 0);
    return pane->leftColumn != 0 || TotalColumnWidth() > usable;
}

void GridControl::UpdateScrollBars(bool relayout) {
    if (!vBar->GetHandle() || !hBar->GetHandle())
        return;
    const bool needV = NeedVScroll();
    if (needV != vBarShown) {
        vBarShown = needV;
        vBar->ShowWindow(needV ? SW_SHOW : SW_HIDE);
        if (toolbar && toolbarWanted)
            ShowGridToolbar(toolbar, needV);
    }
    const bool needH = NeedHScroll() && hBarAllowed;
    if (needH != hBarShown) {
        hBarShown = needH;
        hBar->ShowWindow(needH ? SW_SHOW : SW_HIDE);
    }
    if (relayout)
        Layout();
}

void GridControl::UpdateVScrollRange() {
    if (!vBar->GetHandle() || !vBarShown)
        return;
    const int count = RowCount();
    SCROLLINFO info{sizeof(SCROLLINFO),
                    SIF_RANGE | SIF_PAGE,
                    0,
                    std::max(count - 1, 0),
                    UINT(std::max(std::min(count - pane->topRow, pane->visibleRows), 0)),
                    0,
                    0};
    vBar->SetScrollInfo(&info, true);
}

void GridControl::UpdateHScrollRange() {
    if (!hBar->GetHandle() || !hBarShown)
        return;
    const int total = TotalColumnWidth();
    SCROLLINFO current{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
    hBar->GetScrollInfo(&current);
    if (current.nMax != total || current.nMin != 0) {
        SCROLLINFO range{sizeof(SCROLLINFO), SIF_RANGE, 0, total, 0, 0, 0};
        hBar->SetScrollInfo(&range, true);
    }
    int page = 0;
    const GridColumn* left = pane->Column(pane->leftColumn);
    if (left) {
        const int fit = pane->FitCount(pane->leftColumn);
        const GridColumn* last = pane->Column(pane->leftColumn + std::max(fit, 1) - 1);
        page = last->Right() + kColumnGap - left->x;
    }
    SCROLLINFO pageInfo{sizeof(SCROLLINFO), SIF_PAGE, 0, 0, UINT(std::max(page, 0)), 0, 0};
    hBar->SetScrollInfo(&pageInfo, true);
}

double GridControl::HScrollFraction() const {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    if (!hBar->GetHandle() || !hBar->GetScrollInfo(&info))
        return 0.0;
    if (info.nMin == 0 && info.nMax == 0)
        return 0.0;
    return double(info.nPos + int(info.nPage) - info.nMin) / double(info.nMax - info.nMin);
}

void GridControl::Layout() {
    const int W = width, H = height;
    const int hb = hBarShown ? hScrollHeight : 0;
    const int vb = vBarShown ? vScrollWidth : 0;
    const int rn = rowNumberWidth, th = titleHeight;
    paneHeight = H - th - 1 - hb;
    paneWidth = W - rn - 1 - vb;
    int tb = 0;
    if (vBarShown && toolbar && toolbarWanted) {
        tb = GridToolbarHeight(toolbar);
        MoveGridToolbar(toolbar, W - vb - 1, H - hb - tb + 1, vb, tb);
    }
    MoveChild(vBar, W - vb, th + 1, vb, paneHeight - tb + 2);
    if (hBarShown)
        MoveChild(hBar, rn + 1, H - hb, paneWidth, hb);
    MoveChild(pane, rn + 1, th + 1, paneWidth, paneHeight);
    MoveChild(rowNumbers, 1, th + 1, std::max(0, std::min(rn, W - vb)), paneHeight);
    MoveChild(titleBar, rn + 1, 1, paneWidth, th);
    UpdateVScrollRange();
    UpdateHScrollRange();
}

void GridControl::EvWindowPosChanged(const WINDOWPOS& windowPos) {
    const owl::TRect client = GetClientRect();
    width = client.Width();
    height = client.Height();
    titleHeight = FontHeight(*titleFont) + 3;
    rowNumberWidth = std::max(rowNumbers->configuredWidth, 0);
    UpdateScrollBars(false);
    Layout();
    const int rn = rowNumberWidth, th = titleHeight, cx = vScrollWidth, cy = hScrollHeight;
    InvalidateRect(owl::TRect(1, 1, rn + 1, th + 1), false);
    InvalidateRect(owl::TRect(width - cx, 1, width, th + 1), false);
    InvalidateRect(owl::TRect(1, height - cy, rn + 1, height), false);
    InvalidateRect(owl::TRect(width - cx, height - cy, width, height), false);
    InvalidateRect(owl::TRect(0, 0, width, 1), false);
    InvalidateRect(owl::TRect(0, 0, 1, height), false);
    (void)windowPos;
    DefaultProcessing();
}

void GridControl::EvVScroll(UINT scrollCode, UINT thumbPos, HWND hWndCtl) {
    owl::TWindow::EvVScroll(scrollCode, thumbPos, hWndCtl);
    UpdateScrollBars(true);
}

void GridControl::EvHScroll(UINT scrollCode, UINT thumbPos, HWND hWndCtl) {
    owl::TWindow::EvHScroll(scrollCode, thumbPos, hWndCtl);
    UpdateScrollBars(true);
}

// ---- The grid window's own painting and mouse ---------------------------------------------------------------------

bool GridControl::EvEraseBkgnd(HDC) { return false; }

void GridControl::Paint(owl::TDC& dc, bool erase, owl::TRect& rect) {
    const int rn = rowNumberWidth, th = titleHeight, cx = vScrollWidth, cy = hScrollHeight;
    owl::TBrush window(::GetSysColor(COLOR_WINDOW));
    owl::TBrush face(::GetSysColor(COLOR_BTNFACE));
    auto cornerBox = [&](int l, int t, int r, int b) {
        dc.FillRect(owl::TRect(l, t, r, b), face);
        Draw3DFrame(dc, l, t, r - 1, b - 1);
    };
    cornerBox(1, 1, rn + 1, th + 1);
    if (erase) {
        owl::TRect under(rn + 1, th + 1, rect.right - (vBarShown ? cx : 0), rect.bottom - (hBarShown ? cy : 0));
        if (!under.IsEmpty())
            dc.FillRect(under, window);
    }
    if (vBarShown) {
        cornerBox(width - cx, 1, width, th + 1);
        if (hBarShown)
            cornerBox(width - cx, height - cy, width, height);
    }
    if (hBarShown)
        cornerBox(1, height - cy, rn + 1, height);
    owl::TPen shadow(::GetSysColor(COLOR_BTNSHADOW));
    dc.SelectObject(shadow);
    dc.MoveTo(0, 0);
    dc.LineTo(width, 0);
    dc.MoveTo(0, 0);
    dc.LineTo(0, height);
    dc.RestorePen();
}

void GridControl::EvLButtonDown(UINT, const owl::TPoint&) { GridClicked(); }

// ---- Invalidation and the mouse forms of the selection ------------------------------------------------------------

void GridControl::InvalidateAll() {
    for (owl::TWindow* w : {static_cast<owl::TWindow*>(this), static_cast<owl::TWindow*>(rowNumbers),
                            static_cast<owl::TWindow*>(pane), static_cast<owl::TWindow*>(titleBar)})
        if (w && w->GetHandle())
            w->Invalidate(false);
}

ULONG GridControl::MouseModifiers() {
    ULONG m = 0;
    if (::GetAsyncKeyState(VK_LCONTROL) & 0x8000)
        m |= MM_Ctrl;
    if (::GetAsyncKeyState(VK_LSHIFT) & 0x8000)
        m |= MM_Shift;
    return m;
}

bool GridControl::Select(const GridPos& row, const GridPos& column) {
    return selection->Select(row, column, MouseModifiers());
}

bool GridControl::FinishMouseSelection(const GridPos& row, const GridPos& column) {
    return selection->FinishMouseSelection(row, column, MouseModifiers());
}

bool GridControl::ExtendTo(const GridPos& row, const GridPos& column) {
    return selection->ExtendTo(MouseModifiers(), row, column);
}

} // namespace TVF_Grid
