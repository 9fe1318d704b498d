// Tirova::FittedParamsData: the 25 rows of fitted parameters and their texts.
#include "core/fitted_params_data.h"

#include <algorithm>
#include <cmath>

#include "base/format_stream.h"
#include "base/number_text.h"
#include "core/document.h"
#include "core/module_texts.h"

namespace Tirova {

namespace {

const wchar_t* const kRowTitles[FittedParamsData::kRows] = {
    L"",
    L"Best-fit values",
    L"BOTTOM",
    L"TOP",
    L"LOGEC50",
    L"EC50",
    L"Hill Slope",
    L"Std. Error",
    L"BOTTOM",
    L"TOP",
    L"LOGEC50",
    L"Hill Slope",
    L"95% Confidence Intervals",
    L"BOTTOM",
    L"TOP",
    L"LOGEC50",
    L"EC50",
    L"Hill Slope",
    L"Goodness of Fit",
    L"Degrees of Freedom",
    L"R Squared",
    L"Absolute Sum of Squares",
    L"Sy.x",
    L"Data",
    L"Analyzed",
};

enum : ULONG {
    kAttrSectionTitle = 0x1020,
    kAttrRowTitle = 0x21,
    kAttrNameCell = 0x1010,
    kAttrValueCell = 0x1001,
};

HRESULT HandOut(const Qor::String& text, IQorString** out) {
    if (!out)
        return E_POINTER;
    *out = text.CopyIQorString();
    return S_OK;
}

} // namespace

FittedParamsData::FittedParamsData(Document* owner) : document(owner) { BuildFittedRowTitles(); }

Qor::String FittedParamsData::Text(unsigned row, unsigned column) const {
    MakeTexts();
    if (row >= rows_.size() || column > kCurves)
        return Qor::String();
    return rows_[row][column];
}

std::vector<std::array<Qor::String, FittedParamsData::kCurves + 1>>& FittedParamsData::Rows() {
    MakeTexts();
    return rows_;
}

const std::vector<std::array<Qor::String, FittedParamsData::kCurves + 1>>& FittedParamsData::Rows() const {
    MakeTexts();
    return rows_;
}

HRESULT FittedParamsData::GetCellText(ULONG, LONG row, ULONG column, IQorString** text) {
    return HandOut(row < 0 ? Qor::String() : Text(unsigned(row), unsigned(column)), text);
}

HRESULT FittedParamsData::GetCellAttr(ULONG, LONG row, ULONG column, ULONG* attr) {
    if (!attr)
        return E_POINTER;
    if (column == 0)
        *attr = row >= 0 && IsSectionRow(unsigned(row)) ? kAttrSectionTitle : kAttrRowTitle;
    else
        *attr = row == 0 || row == 1 ? kAttrNameCell : kAttrValueCell;
    return S_OK;
}

HRESULT FittedParamsData::GetCount(ULONG, ULONG* count) {
    if (!count)
        return E_POINTER;
    ULONG last = 0;
    const auto& rows = Rows();
    if (!rows.empty())
        for (ULONG c = 1; c <= kCurves; ++c)
            if (!rows[0][c].IsEmpty())
                last = c;
    *count = 1 + last;
    return S_OK;
}

HRESULT FittedParamsData::GetSourceName(ULONG, IQorString** name) { return HandOut(ModuleText(IDS_MODULE_NAME), name); }

HRESULT FittedParamsData::GetTitle(ULONG, IQorString** title) {
    return HandOut(ModuleText(IDS_RESULTS_VIEW_TITLE), title);
}

HRESULT FittedParamsData::GetStoredRowCount(ULONG, ULONG* count) {
    if (!count)
        return E_POINTER;
    *count = ULONG(rows_.size());
    return S_OK;
}

HRESULT FittedParamsData::GetListKind(ULONG, LONG, ULONG, ULONG* count) {
    if (count)
        *count = 1;
    return E_FAIL;
}

HRESULT FittedParamsData::GetListItem(ULONG, LONG, ULONG, ULONG, IQorString** text) {
    return HandOut(ModuleText(IDS_COPY_FITTED_PARAMETERS), text);
}

void FittedParamsData::BuildFittedRowTitles() {
    rows_.clear();
    for (PendingColumn& p : pending_)
        p = PendingColumn();
    anyPending_ = false;
    for (const wchar_t* title : kRowTitles) {
        rows_.emplace_back();
        rows_.back()[0] = Qor::String(title);
    }
}

void FittedParamsData::FillFittedColumn(unsigned curve, const Qor::String& name, const FitResult& fit) {
    const unsigned c = curve + 1;
    if (c > kCurves || rows_.size() < kRows)
        return;
    const DocSettings* settings = document ? document->Settings() : nullptr;
    PendingColumn& p = pending_[c];
    p.pending = true;
    p.name = name;
    p.fit = fit;
    p.figures = settings ? settings->significantFigures : 4;
    p.scientific = settings ? settings->scientific : false;
    anyPending_ = true;
}

void FittedParamsData::MakeTexts() const {
    if (!anyPending_)
        return;
    anyPending_ = false;
    for (unsigned c = 1; c <= kCurves; ++c)
        if (pending_[c].pending) {
            pending_[c].pending = false;
            if (rows_.size() >= kRows)
                MakeColumnTexts(c, pending_[c]);
        }
}

void FittedParamsData::MakeColumnTexts(unsigned c, const PendingColumn& p) const {
    const int f = p.figures;
    const bool s = p.scientific;
    const Qor::String& name = p.name;
    const FitResult& fit = p.fit;
    auto number = [f, s](double v, int precision = 0) {
        return Qor::String(DoubleToWString(v, precision ? precision : f, s));
    };
    auto interval = [&number](double lower, double upper) {
        return Qor::Format(ModuleText(IDS_INTERVAL_FORMAT), number(lower), number(upper));
    };
    auto at = [this, c](unsigned row) -> Qor::String& { return rows_[row][c]; };

    const bool failed = !fit.fitOk || !fit.statisticsOk;
    at(0) = failed ? Qor::String(name.wstr() + L" " + ModuleText(IDS_FIT_FAILED).wstr()) : name;
    at(1) = Qor::String();
    at(2) = number(fit.bottom.value);
    at(3) = number(fit.top.value);
    at(4) = number(fit.logEC50.value);
    at(5) = number(std::pow(10.0, fit.logEC50.value));
    at(6) = number(fit.hillSlope.value);
    at(8) = number(fit.bottom.standardError);
    at(9) = number(fit.top.standardError);
    at(10) = number(fit.logEC50.standardError);
    at(11) = number(fit.hillSlope.standardError);
    at(13) = interval(fit.bottom.lower, fit.bottom.upper);
    at(14) = interval(fit.top.lower, fit.top.upper);
    at(15) = interval(fit.logEC50.lower, fit.logEC50.upper);
    at(16) = interval(std::pow(10.0, fit.logEC50.lower), std::pow(10.0, fit.logEC50.upper));
    at(17) = interval(fit.hillSlope.lower, fit.hillSlope.upper);
    at(19) = Qor::String(IntToWString(fit.degreesOfFreedom));
    at(20) = number(fit.rSquared, std::max(f, 6));
    at(21) = number(fit.sumOfSquares);
    at(22) = number(fit.syx);
    at(24) = Qor::String(IntToWString(fit.points));
    if (failed)
        for (unsigned row = 1; row < kRows - 1; ++row)
            at(row) = Qor::String();
}

} // namespace Tirova

// ---- The document's display of a fit ----------------------------------------------------------------------------

namespace Tirova {

void Document::ShowFittedParams(int curve, const FitResult& fit, int row, int column, bool keep) {
    ResultsViewFace* results = ResultsView();
    if (results && resultsManager)
        resultsManager->SelectRows(0, 0, 0);
    if (curve < 0) {
        for (FittedParamsData* table : {fittedParams, fittedParamsCopy})
            if (table)
                table->BuildFittedRowTitles();
        if (results && resultsManager)
            resultsManager->Refresh(0);
    } else if (column > 1) {
        TableViewElem* labelCell = tableData ? tableData->GetCell(1, column) : nullptr;
        const Qor::String name = labelCell ? labelCell->text : Qor::String();
        if (fittedParams)
            fittedParams->FillFittedColumn(0, name, fit);
        if (fittedParamsCopy)
            fittedParamsCopy->FillFittedColumn(unsigned(curve), name, fit);
        if (results) {
            if (resultsManager)
                resultsManager->Refresh(0);
            results->UpdateRunButtons(curve, true);
        }
    }
    TableViewFace* table = TableView();
    if (!table || row <= 3 || column <= 1 || !tableData)
        return;
    TableViewElem* cell = tableData->GetCell(row, column);
    TableViewElem* dose = tableData->GetCell(row, 1);
    TableViewElem* label = tableData->GetCell(1, column);
    if (!cell || !dose || !label)
        return;
    const DoseCommentRef comment{DoseCommentText(dose->text, label->text), cell->doseMark, cell->channel};
    if (!keep)
        table->SetTrazelViewUpdates(false);
    table->ApplyDoseComment(comment, false, true, false);
    table->SetCommentOffered(true);
    if (!keep)
        table->SetTrazelViewUpdates(true);
}

} // namespace Tirova
