// Tirova::ResultsGridList: the context list that the Results View's grid offers over the fitted-parameter table.
// The table answers that it has no lists while it names one item; the grid takes only a list that is answered as
// given, so the view hands it this face, which offers the table's items on every cell. Other readers of the table
// keep its own answer.
#pragma once

#include "tableview/table_view_interfaces.h"

namespace Tirova {

class ResultsGridList : public IListGenerator {
public:
    // The table is referenced for the life of this face.
    explicit ResultsGridList(IListGenerator* table);
    ResultsGridList(const ResultsGridList&) = delete;
    ResultsGridList& operator=(const ResultsGridList&) = delete;
    virtual ~ResultsGridList();

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // As many items as the table names for the cell, answered as a list.
    HRESULT GetListKind(ULONG flags, LONG row, ULONG column, ULONG* count) override;
    HRESULT GetListItem(ULONG flags, LONG row, ULONG column, ULONG index, IQorString** text) override;

private:
    LONG references = 1;
    IListGenerator* table;
};

} // namespace Tirova
