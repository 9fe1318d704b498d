// A printout of one grid: its columns laid out in strips one page wide, titles at the top of the first page of
// each strip, row labels down the first strip, the cells painted by the grid's renderer, and grid lines.
#pragma once

#include <memory>
#include <vector>

#include "host/vyn_printout.h"
#include "tableview/table_view_interfaces.h"

namespace owl {
class TFont;
}

namespace TVF_Grid {

class GridControl;
class GridRenderer;

class GridPrintout : public VynPrintout {
public:
    // The grid prints (its printing flag is set) for as long as the printout lives.
    GridPrintout(const Qor::String& title, ITableDataManager* dataManager, ULONG flags, GridControl* printedGrid,
                 bool rowLabels, bool columnTitles);
    ~GridPrintout() override;

    using VynPrintout::GetPageCount;
    using VynPrintout::PrintPage;
    void PrintPage(int page, owl::TDC& dc, DWORD value) override;
    DWORD GetPageCount() override { return Paginate(); }
    DWORD Paginate();

    ITableDataManager* data;
    ULONG dataFlags;
    GridControl* grid;
    GridRenderer* renderer;
    std::vector<int> columnWidths; // printer widths, one per printed column
    int rowHeight = 0;
    int rowsFirstPage = 0;
    int rowsLaterPage = 0;
    int strips = 1;
    int verticalPages = 1;
    bool packColumns = true;
    bool printRowLabels;
    bool printColumnTitles;

private:
    struct Placement {
        int column; // display index
        int strip;
        int x; // from the page's left edge
    };
    struct PrinterFonts {
        std::unique_ptr<owl::TFont> cell;
        std::unique_ptr<owl::TFont> title;
        int cellHeight = 0;
        int cellAverageWidth = 0;
        int titleHeight = 0;
    };
    PrinterFonts MakeFonts(owl::TDC& dc) const;
    int PrintedColumnCount() const;
    int PrintedRowCount() const;
    bool LastColumnIsPlaceholder() const;
    // Lays the printed columns out in strips (the counting of Paginate); returns the strip count.
    int LayOutStrips(owl::TDC& dc, int labelWidth, int pageWidth);

    std::vector<Placement> placements_;
};

} // namespace TVF_Grid
