// Tirova::Document::CalculateResponse and the extremes of a cell's window.
#include "core/com_query.h"
#include "core/document.h"
#include "core/response_plugins.h"

namespace Tirova {

bool Document::CalculateResponse(int row, int column) {
    if (!settings || !tableData)
        return false;
    const int method = settings->record.method;
    const bool subtract = settings->record.perDoseBaseline;
    ITrazelDocument* doc = QueryFace<ITrazelDocument>(trazelDocument);
    TableViewElem* cell = tableData->GetCell(row, column);
    bool ok = false;
    bool known = true;
    if (cell && cell->hasResponse) {
        switch (method) {
        case CalcAverage:
            ok = cell->CalculateAverage(doc, subtract);
            break;
        case CalcMaximum:
            ok = cell->CalculateMaximum(doc, subtract);
            break;
        case CalcMinimum:
            ok = cell->CalculateMinimum(doc, subtract);
            break;
        case CalcMaxMin:
            ok = cell->CalculateMaxMin(doc, subtract);
            break;
        case CalcIntegral:
            ok = cell->CalculateIntegral(doc, subtract);
            break;
        default:
            // No method, no result: the cell shows the missing result rather than a number nobody computed.
            cell->result = MissingResult();
            known = false;
        }
    } else if (method < CalcAverage || method > CalcIntegral) {
        known = false;
    }
    if (known)
        RestartResultsPlot(2147483647.0, 2147483647.0);
    if (doc)
        doc->Release();
    return ok;
}

double Document::CellExtreme(int row, int column, bool maximum) {
    TableViewElem* cell = tableData ? tableData->GetCell(row, column) : nullptr;
    if (!cell)
        return MissingResult();
    ITrazelDocument* doc = QueryFace<ITrazelDocument>(trazelDocument);
    // On a copy: the cell keeps its own result and baseline.
    TableViewElem copy(*cell);
    if (maximum)
        copy.CalculateMaximum(doc, false);
    else
        copy.CalculateMinimum(doc, false);
    if (doc)
        doc->Release();
    return copy.result;
}

double Document::GetCellMaximum(int row, int column, int) { return CellExtreme(row, column, true); }

double Document::GetCellMinimum(int row, int column, int) { return CellExtreme(row, column, false); }

} // namespace Tirova
