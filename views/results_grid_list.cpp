#include "views/results_grid_list.h"

namespace Tirova {

ResultsGridList::ResultsGridList(IListGenerator* table) : table(table) {
    if (table)
        table->AddRef();
}

ResultsGridList::~ResultsGridList() {
    if (table)
        table->Release();
}

HRESULT ResultsGridList::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IListGenerator))) {
        *out = static_cast<IListGenerator*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG ResultsGridList::AddRef() { return ULONG(InterlockedIncrement(&references)); }

ULONG ResultsGridList::Release() {
    const LONG n = InterlockedDecrement(&references);
    if (n == 0)
        delete this;
    return ULONG(n);
}

HRESULT ResultsGridList::GetListKind(ULONG flags, LONG row, ULONG column, ULONG* count) {
    if (!count)
        return E_POINTER;
    *count = 0;
    if (!table)
        return E_FAIL;
    ULONG named = 0;
    table->GetListKind(flags, row, column, &named);
    *count = named;
    return S_OK;
}

HRESULT ResultsGridList::GetListItem(ULONG flags, LONG row, ULONG column, ULONG index, IQorString** text) {
    return table ? table->GetListItem(flags, row, column, index, text) : E_FAIL;
}

} // namespace Tirova
