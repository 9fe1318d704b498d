// Tirova::FittedParamsData: the table model behind the Results View's grid of fitted parameters: best-fit values,
// standard errors, 95% confidence intervals and goodness of fit, one column per curve. The document keeps two: the
// grid's table (its one curve column shows the curve on display) and the copy table (a column for every curve).
#pragma once

#include <array>
#include <vector>

#include "base/qor_string.h"
#include "base/simple_unknown.h"
#include "core/fit_result.h"
#include "tableview/table_view_interfaces.h"

namespace Tirova {

class Document;

class FittedParamsData : public SimpleUnknownImp3<ITableDataManager, ITableStoredRowInfo, IListGenerator> {
public:
    static constexpr unsigned kRows = 25;
    static constexpr unsigned kCurves = 8;
    // Rows whose curve cells stay empty: the section titles.
    static bool IsSectionRow(unsigned row) { return row == 1 || row == 7 || row == 12 || row == 18 || row == 23; }

    // With its 25 rows, every curve cell empty.
    explicit FittedParamsData(Document* document);

    // ITableDataManager
    HRESULT GetCellText(ULONG flags, LONG row, ULONG column, IQorString** text) override;
    HRESULT GetCellAttr(ULONG flags, LONG row, ULONG column, ULONG* attr) override;
    // 1 plus the curve columns up to the last one that carries a name: a column left empty between two named ones
    // is counted, so that it never hides the last.
    HRESULT GetCount(ULONG flags, ULONG* count) override;
    HRESULT GetSourceName(ULONG flags, IQorString** name) override;
    HRESULT GetTitle(ULONG flags, IQorString** title) override;
    // ITableStoredRowInfo: 25 once built.
    HRESULT GetStoredRowCount(ULONG flags, ULONG* count) override;
    // IListGenerator: no cell has a list.
    HRESULT GetListKind(ULONG flags, LONG row, ULONG column, ULONG* count) override;
    HRESULT GetListItem(ULONG flags, LONG row, ULONG column, ULONG index, IQorString** text) override;

    // Empties the rows and appends the 25 rows, each with its title and 8 empty curve cells.
    void BuildFittedRowTitles();
    // Fills column curve + 1 from the fit, in the document's number format as it is now. The texts are made when
    // the table is first read after that: a drawing of the Results Plot shows every refitted run here, and most
    // of those columns are never read before the next drawing replaces them.
    void FillFittedColumn(unsigned curve, const Qor::String& name, const FitResult& fit);

    // The stored text of a cell (empty outside the table).
    Qor::String Text(unsigned row, unsigned column) const;

    // The rows, every filled column's texts made.
    std::vector<std::array<Qor::String, kCurves + 1>>& Rows();
    const std::vector<std::array<Qor::String, kCurves + 1>>& Rows() const;

    Document* document; // not counted

private:
    // A column filled from a fit whose texts are not made yet, with the number format of the time it was filled.
    struct PendingColumn {
        bool pending = false;
        Qor::String name;
        FitResult fit;
        int figures = 4;
        bool scientific = false;
    };
    void MakeTexts() const;
    void MakeColumnTexts(unsigned column, const PendingColumn& p) const;

    mutable std::vector<std::array<Qor::String, kCurves + 1>> rows_;
    mutable std::array<PendingColumn, kCurves + 1> pending_;
    mutable bool anyPending_ = false;
};

} // namespace Tirova
