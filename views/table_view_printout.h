// Tirova::TableViewPrintout: the one-page printout of a view that draws itself, handed to the host's print
// service by the view's Print and Print Preview.
#pragma once

#include "host/vyn_printout.h"

namespace Tirova {

class TirovaViewBase;

class TableViewPrintout : public VynPrintout {
public:
    // The view's host document is the printout's owner.
    TableViewPrintout(TirovaViewBase* view, const Qor::String& title);

    // Has the view draw its picture on the page: with the printer's context as the attribute context during a
    // preview.
    void PrintPage(int page, owl::TDC& dc, DWORD value) override;

private:
    TirovaViewBase* view;
};

} // namespace Tirova
