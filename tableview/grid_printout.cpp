#include "tableview/grid_printout.h"

#include <owl/dc.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "tableview/grid_column.h"
#include "tableview/grid_control.h"
#include "tableview/grid_pane.h"

namespace TVF_Grid {

namespace {

constexpr COLORREF kGridLineColour = RGB(16, 16, 16);
constexpr int kGridLineWidth = 4;
constexpr int kCellInset = 9;

// A black frame of width p around the box (no fill).
void Frame(owl::TDC& dc, const owl::TRect& box, int p) {
    owl::TPen pen(RGB(0, 0, 0), std::max(p, 1));
    dc.SelectObject(pen);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(box);
    dc.RestorePen();
    dc.RestoreBrush();
}

// Clips the drawing to a box (the same pixels as a rectangular clip path, without turning a path into a region).
void ClipTo(owl::TDC& dc, const owl::TRect& box) {
    dc.RemoveClipRgn();
    dc.IntersectClipRect(box);
}

} // namespace

GridPrintout::GridPrintout(const Qor::String& printoutTitle, ITableDataManager* dataManager, ULONG flags,
                           GridControl* printedGrid, bool rowLabels, bool columnTitles)
    : VynPrintout(nullptr, printoutTitle), data(dataManager), dataFlags(flags), grid(printedGrid),
      renderer(printedGrid->Renderer()), printRowLabels(rowLabels), printColumnTitles(columnTitles) {
    renderer->AddRefRenderer();
    grid->printing = true;
    renderer->BeginPrint();
}

GridPrintout::~GridPrintout() {
    grid->printing = false;
    renderer->EndPrint();
    renderer->ReleaseRenderer();
}

GridPrintout::PrinterFonts GridPrintout::MakeFonts(owl::TDC& dc) const {
    owl::TScreenDC screen;
    const int sx = screen.GetDeviceCaps(LOGPIXELSX), sy = screen.GetDeviceCaps(LOGPIXELSY);
    const int dx = dc.GetDeviceCaps(LOGPIXELSX), dy = dc.GetDeviceCaps(LOGPIXELSY);
    auto scaled = [&](const owl::TFont& font) {
        LOGFONTW lf = font.GetObject();
        lf.lfHeight = lf.lfHeight * dy / sy;
        lf.lfWidth = lf.lfWidth * dx / sx;
        return std::make_unique<owl::TFont>(lf);
    };
    PrinterFonts fonts;
    fonts.cell = scaled(*grid->cellFont);
    fonts.title = scaled(*grid->titleFont);
    TEXTMETRICW tm{};
    dc.SelectObject(*fonts.cell);
    dc.GetTextMetrics(tm);
    fonts.cellHeight = tm.tmHeight;
    fonts.cellAverageWidth = tm.tmAveCharWidth;
    dc.SelectObject(*fonts.title);
    dc.GetTextMetrics(tm);
    fonts.titleHeight = tm.tmHeight;
    dc.RestoreFont();
    return fonts;
}

int GridPrintout::PrintedColumnCount() const {
    // Of the trailing columns whose first row is a placeholder only the first prints (its left line closes the
    // table).
    const int all = grid->ColumnCount();
    int k = all;
    while (k > 0 && (grid->CellAttr(grid->rowBase, k) & TCA_Placeholder))
        --k;
    return k < all ? k + 1 : all;
}

int GridPrintout::PrintedRowCount() const {
    // The last rows whose first cell is a placeholder (the open entry) do not print; the last real row does.
    int n = grid->RowCount();
    while (n > 0 && (grid->CellAttr(n, grid->colBase) & TCA_Placeholder))
        --n;
    return n;
}

bool GridPrintout::LastColumnIsPlaceholder() const {
    return (grid->CellAttr(grid->rowBase, grid->ColumnCount()) & TCA_Placeholder) != 0;
}

int GridPrintout::LayOutStrips(owl::TDC& dc, int labelWidth, int W) {
    owl::TScreenDC screen;
    const int sx = screen.GetDeviceCaps(LOGPIXELSX), dx = dc.GetDeviceCaps(LOGPIXELSX);
    columnWidths.clear();
    placements_.clear();
    int count = 1, x = labelWidth;
    const int printed = PrintedColumnCount();
    for (int c = 0; c < printed; ++c) {
        const int w = int(float(grid->pane->Column(c)->width) / float(sx) * float(dx));
        columnWidths.push_back(w);
        if (w > W && x < W / 2) {
            ++count;
            x = 0;
        }
        placements_.push_back(Placement{c, count - 1, x});
        x += w;
        if (x > W) {
            if (w > W) {
                // A wide column carries its remainder into the following strips.
                while (x > W) {
                    x -= W;
                    ++count;
                    placements_.push_back(Placement{c, count - 1, placements_.back().x - W});
                }
            } else {
                ++count;
                placements_.back() = Placement{c, count - 1, 0};
                x = w;
            }
        }
    }
    return count;
}

DWORD GridPrintout::Paginate() {
    if (!drawingDC)
        return 1;
    owl::TDC& dc = *drawingDC;
    const int W = pageRect.right - pageRect.left, H = pageRect.bottom - pageRect.top;
    PrinterFonts fonts = MakeFonts(dc);
    const int T = 2 * fonts.titleHeight;
    const int L = printRowLabels ? (grid->MaxRowLabelLength() + 6) * fonts.cellAverageWidth : 0;
    rowHeight = std::max(int(fonts.cellHeight * 1.4), 1);
    strips = LayOutStrips(dc, L, W);
    rowsFirstPage = std::max((H - T) / rowHeight, 1);
    rowsLaterPage = std::max(H / rowHeight, 1);
    // Pages hold whole rows: count them from the rows per page, so that every row is printed once.
    const int rows = PrintedRowCount();
    verticalPages = 1;
    if (rows > rowsFirstPage)
        verticalPages += (rows - rowsFirstPage + rowsLaterPage - 1) / rowsLaterPage;
    return DWORD(strips * verticalPages);
}

void GridPrintout::PrintPage(int page, owl::TDC& dc, DWORD) {
    if (placements_.empty() && grid->ColumnCount() > 0)
        Paginate();
    const int v = int(page) / strips, s = int(page) % strips;
    const int P = int(int(dc.GetDeviceCaps(LOGPIXELSX) / 25.4) * 0.5);
    const owl::TRect pageBox(pageRect);
    PrinterFonts fonts = MakeFonts(dc);
    const int T = 2 * fonts.titleHeight;
    const int L = printRowLabels ? (grid->MaxRowLabelLength() + 6) * fonts.cellAverageWidth : 0;

    const int printedRows = PrintedRowCount();
    const int firstRow = v == 0 ? 0 : rowsFirstPage + (v - 1) * rowsLaterPage;
    const int pageRows = v == 0 ? rowsFirstPage : rowsLaterPage;
    const int lastRow = std::min(firstRow + pageRows, printedRows); // exclusive
    const int cellsLeft = pageBox.left + (s == 0 ? L : 0);
    const int cellsTop = pageBox.top + (v == 0 ? T : 0);
    const int linesBottom = std::min(cellsTop + (lastRow - firstRow) * rowHeight, int(pageBox.bottom));
    const bool placeholderEnd = LastColumnIsPlaceholder();
    owl::TPen gridPen(kGridLineColour, kGridLineWidth, PS_DOT);

    int printedRight = cellsLeft, printedLastLeft = cellsLeft;
    bool firstOnStrip = true;
    for (const Placement& at : placements_) {
        if (at.strip != s)
            continue;
        const GridColumn* column = grid->pane->Column(at.column);
        const int left = pageBox.left + at.x, right = left + columnWidths[size_t(at.column)];
        if (!firstOnStrip && right > pageBox.right && columnWidths[size_t(at.column)] <= pageBox.Width())
            break;
        firstOnStrip = false;
        const owl::TRect inPage(std::max(left, int(pageBox.left)), pageBox.top, std::min(right, int(pageBox.right)),
                                pageBox.bottom);
        if (printColumnTitles && cellsTop > pageBox.top) {
            const owl::TRect box(left, pageBox.top, right, cellsTop);
            ClipTo(dc, owl::TRect(inPage.left, box.top, inPage.right, box.bottom));
            dc.SelectObject(*fonts.title);
            dc.SetTextAlign(TA_BASELINE | TA_LEFT);
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(RGB(0, 0, 0));
            dc.TextOut(box.left, (box.top + box.bottom) / 2, column->title.c_str(), int(column->title.Length()));
            Frame(dc, box, P);
            dc.RestoreFont();
            dc.RemoveClipRgn();
        }
        ClipTo(dc, inPage);
        UniformRowPosCursor cursor(cellsTop, firstRow + grid->rowBase, grid->rowBase, lastRow + grid->rowBase,
                                   grid->rowBase, rowHeight);
        dc.SelectObject(*fonts.cell);
        dc.SetBkMode(TRANSPARENT);
        int widest = 0, lowest = 0;
        renderer->PaintColumn(dc, ColumnRect{at.column, left + kCellInset, right - kCellInset, cellsTop, linesBottom},
                              cursor, lastRow + grid->rowBase, grid->rowBase, &widest, &lowest);
        dc.RestoreFont();
        dc.RemoveClipRgn();

        dc.SelectObject(gridPen);
        dc.MoveTo(left, cellsTop);
        dc.LineTo(left, linesBottom);
        if (right <= pageBox.right && !placeholderEnd) {
            dc.MoveTo(right, cellsTop);
            dc.LineTo(right, linesBottom);
        }
        dc.RestorePen();
        printedLastLeft = left;
        printedRight = right;
    }

    const int lineRight = std::min(placeholderEnd ? printedLastLeft : printedRight, int(pageBox.right));
    dc.SetBkMode(TRANSPARENT);
    for (int r = firstRow; r <= firstRow + pageRows; ++r) {
        const int top = cellsTop + (r - firstRow) * rowHeight;
        if (top > pageBox.bottom)
            break;
        dc.SelectObject(gridPen);
        dc.MoveTo(cellsLeft, top);
        dc.LineTo(lineRight, top);
        dc.RestorePen();
        // The top line of the first row that is not printed closes the table.
        if (r >= printedRows || r == firstRow + pageRows)
            break;
        if (printRowLabels && s == 0) {
            const owl::TRect box(pageBox.left, top, cellsLeft, top + rowHeight);
            std::wostringstream label;
            grid->RowLabel(r + grid->rowBase, grid->rowBase, label);
            const std::wstring text = label.str().c_str();
            dc.SelectObject(*fonts.cell);
            dc.SetTextColor(RGB(0, 0, 0));
            dc.SetTextAlign(TA_CENTER | TA_BOTTOM);
            dc.TextOut((box.left + box.right) / 2, box.bottom, text.c_str(), int(text.size()));
            dc.RestoreFont();
            Frame(dc, box.InflatedBy(-1, -1), P);
        }
    }
    dc.SetTextAlign(TA_LEFT | TA_TOP);
}

} // namespace TVF_Grid
