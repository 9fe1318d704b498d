// Tirova::TableViewPrintout.
#include "views/table_view_printout.h"

#include "views/tirova_view_base.h"

namespace Tirova {

TableViewPrintout::TableViewPrintout(TirovaViewBase* view, const Qor::String& title)
    : VynPrintout(view ? view->HostDocument() : nullptr, title), view(view) {}

void TableViewPrintout::PrintPage(int, owl::TDC& dc, DWORD) {
    if (view)
        view->DrawImage(dc.GetHandle(), PrinterDC() ? PrinterDC()->GetHandle() : nullptr, PageRect());
}

} // namespace Tirova
