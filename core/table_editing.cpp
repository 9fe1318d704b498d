// The document's table editing: the tests the Table View asks before an edit, the rewriting of the dose comments
// after a dose or run label changed, and inserting and deleting rows and columns.
#include <string>

#include "core/document.h"
#include "core/module_texts.h"
#include "core/text_helpers.h"

namespace Tirova {

bool Document::RowHasDoseMark(int row) {
    const unsigned columns = matrix ? matrix->GetColumnCount() : 0;
    for (unsigned c = 0; c < columns; ++c)
        if (row >= 0 && unsigned(row) < matrix->columns[c].GetCount() && matrix->columns[c][unsigned(row)].marked)
            return true;
    return false;
}

bool Document::ColumnHasDoseMark(int column) {
    if (!matrix || column < 0 || unsigned(column) >= matrix->GetColumnCount())
        return false;
    for (const TableViewElem& cell : matrix->columns[unsigned(column)])
        if (cell.marked)
            return true;
    return false;
}

bool Document::HasDoseMarkFrom(const RecordPosition& position) {
    const unsigned columns = matrix ? matrix->GetColumnCount() : 0;
    for (unsigned c = 0; c < columns; ++c)
        for (const TableViewElem& cell : matrix->columns[c])
            if (cell.marked && cell.doseMark >= position)
                return true;
    return false;
}

void Document::RewriteRowDoseComments(int row, Qor::String oldDoseText) {
    if (!tableData || !matrix)
        return;
    const Qor::String newDoseText = tableData->GetCell(row, 1)->text;
    const bool keepsDose = !newDoseText.IsEmpty() && newDoseText != ModuleText(IDS_ENTER_DOSE);
    for (int c = 0; c < int(matrix->GetColumnCount()); ++c) {
        TableViewElem* cell = tableData->GetCell(row, c);
        if (!cell || !cell->marked)
            continue;
        const Qor::String runLabel = tableData->GetCell(1, c)->text;
        const Qor::String oldComment = DoseCommentText(oldDoseText, runLabel);
        if (keepsDose)
            ShowCellInTrazelView(row, c, 2, oldComment, DoseCommentText(newDoseText, runLabel), false);
        else
            ShowCellInTrazelView(row, c, 1, oldComment, Qor::String(), false);
    }
}

void Document::RewriteColumnDoseComments(int column, Qor::String oldRunLabel, bool keepUnmatched) {
    if (!tableData || !matrix)
        return;
    TableViewElem* labelCell = tableData->GetCell(1, column);
    TableViewElem* channelCell = tableData->GetCell(3, column);
    if (!labelCell || !channelCell)
        return;
    Qor::String label = labelCell->text;
    const int channel = StringToInt(channelCell->text.NarrowStr());
    // A default label whose run now has a channel becomes a real one: "<Run 1 Label>" reads Run 1.
    if ((labelCell->attribute & TCA_Placeholder) && !(channelCell->attribute & TCA_Placeholder)) {
        std::wstring plain = ReplaceAll(label, ModuleText(IDS_LABEL), Qor::String()).wstr();
        for (wchar_t& ch : plain)
            if (ch == L'<' || ch == L'>')
                ch = L' ';
        label = Qor::String(plain).Trimmed();
        SetCellText(1, column, label);
    }
    const int rows = int(matrix->GetRowCount());
    for (int r = 0; r < rows; ++r) {
        TableViewElem* cell = tableData->GetCell(r, column);
        if (!cell || !cell->marked)
            continue;
        const Qor::String doseText = tableData->GetCell(r, 1)->text;
        const Qor::String oldComment = DoseCommentText(doseText, oldRunLabel);
        if (cell->channel == channel && !label.IsEmpty())
            ShowCellInTrazelView(r, column, 2, oldComment, DoseCommentText(doseText, label), false);
        else if (!keepUnmatched)
            ShowCellInTrazelView(r, column, 1, oldComment, Qor::String(), false);
    }
}

namespace {

// Every structure edit starts here: no cell is analysed any more, and the Analysis View builds its plot anew.
void ForgetAnalysedCell(Document& doc) {
    if (doc.cellAnalysis) {
        doc.cellAnalysis->row = 0;
        doc.cellAnalysis->column = 0;
        doc.cellAnalysis->active = false;
    }
    if (AnalysisViewFace* analysis = doc.AnalysisView()) {
        if (AnalysisPlotFace* plot = analysis->AnalysisPlot())
            plot->rebuild = true;
        doc.views[2].view->Refresh();
    }
}

} // namespace

void Document::InsertRow(ULONG flags, int row) {
    ForgetAnalysedCell(*this);
    if (matrix && TableViewData::IsMatrixRequest(flags) && row >= 0)
        matrix->InsertRow(unsigned(row));
}

void Document::InsertColumn(ULONG flags, int column) {
    ForgetAnalysedCell(*this);
    if (tableData && column >= 0)
        tableData->InsertColumn(flags, unsigned(column));
}

void Document::DeleteRow(ULONG flags, int row) {
    ForgetAnalysedCell(*this);
    if (matrix && TableViewData::IsMatrixRequest(flags) && row >= 0) {
        matrix->DeleteRow(unsigned(row));
        // The table always keeps one data row.
        if (matrix->GetRowCount() == TableViewMatrix::kFirstDataRow)
            matrix->AppendRow();
    }
    ResultsViewFace* results = ResultsView();
    if (results && resultsManager)
        resultsManager->SelectRows(0, 0, 0);
    for (FittedParamsData* table : {fittedParams, fittedParamsCopy})
        if (table)
            table->BuildFittedRowTitles();
    if (results && resultsManager)
        resultsManager->Refresh(0);
    RefreshAllViews();
}

void Document::DeleteColumn(ULONG flags, int column) {
    ForgetAnalysedCell(*this);
    if (matrix && tableData && TableViewData::IsMatrixRequest(flags) && column >= 0) {
        matrix->DeleteColumn(unsigned(column));
        // The table always keeps one response column.
        if (matrix->GetColumnCount() == TableViewMatrix::kFirstRunColumn)
            tableData->AppendColumn();
    }
    if (resultsData)
        resultsData->Reset();
    RecomputeRepeatLabels();
    RefreshAllViews();
}

} // namespace Tirova
