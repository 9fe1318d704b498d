// Tirova::TirovaViewBase: the common base of the module's view windows. Each view is an OWL window inside the
// host's frame, carries the event handler that the document view links into the host's routing, and attaches
// itself to its document while its window exists.
#pragma once

#include <owl/dc.h>
#include <owl/window.h>

#include "base/qor_string.h"
#include "core/view_faces.h"
#include "host/event_table.h"
#include "velmora.h"

namespace Tirova {

class Document;

class TirovaViewBase : public owl::TWindow, public VynCppEventHandler, public DocumentViewFace {
public:
    // titleId: the view's title in the module's string table. The window is not created yet.
    TirovaViewBase(owl::TWindow* parent, UINT titleId, IUnknown* viewClass, IDocView2* docView, IUnknown* document,
                   owl::TModule* module);
    ~TirovaViewBase() override;

    // DocumentViewFace
    HWND ViewWindow() const override { return GetHandle(); }
    // Shows the view's current state.
    void Refresh() override;
    void CopyToClipboard() override {}
    void PrintPreview() override {}
    void Print() override {}

    const Qor::String& Title() const { return title; }
    IDocView2* DocView() const { return docView; }
    IUnknown* HostDocument() const { return document; }
    // The module's document the view shows (null when the host gave none).
    Tirova::Document* Doc() const { return doc; }

protected:
    void SetupWindow() override;
    void CleanupWindow() override;
    // Until a view draws its own contents it shows its title.
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;

    Qor::String title;
    IUnknown* viewClass; // not owned: the document view holds it
    IDocView2* docView;  // not owned: the document view owns this window
    IUnknown* document;  // not owned
    Tirova::Document* doc;
};

} // namespace Tirova
