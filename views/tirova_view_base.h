// Tirova::TirovaViewBase: the common base of the module's view windows. Each view is an OWL window inside the
// host's frame and carries the event handler that the document view links into the host's routing.
#pragma once

#include <owl/dc.h>
#include <owl/window.h>

#include "base/qor_string.h"
#include "host/event_table.h"
#include "velmora.h"

namespace Tirova {

class TirovaViewBase : public owl::TWindow, public VynCppEventHandler {
public:
    // titleId: the view's title in the module's string table. The window is not created yet.
    TirovaViewBase(owl::TWindow* parent, UINT titleId, IUnknown* viewClass, IDocView2* docView, IUnknown* document,
                   owl::TModule* module);
    ~TirovaViewBase() override;

    // Shows the view's current state.
    virtual void Refresh();

    const Qor::String& Title() const { return title; }
    IDocView2* DocView() const { return docView; }
    IUnknown* Document() const { return document; }

protected:
    // Until a view draws its own contents it shows its title.
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;

    Qor::String title;
    IUnknown* viewClass; // not owned: the document view holds it
    IDocView2* docView;  // not owned: the document view owns this window
    IUnknown* document;  // not owned
};

} // namespace Tirova
