// Tirova::GraphCore: the window base of the Analysis Plot: an OWL window with the document it shows, its refresh,
// its graph's drawer and the host's grid display applied to that drawer.
#pragma once

#include <owl/window.h>

#include "graph/graph2d_drawer.h"

namespace Tirova {

class Document;

class GraphCore : public owl::TWindow {
public:
    GraphCore(owl::TWindow* parent, LPCWSTR title, owl::TModule* module) : owl::TWindow(parent, title, module) {}

    virtual void Refresh() = 0;
    // The graph's drawer, null without a graph.
    virtual MGraph1::Graph2DDrawer* GetDrawer() = 0;
    // Called by the view once it has set the document.
    virtual void OnDocumentSet() {}

    // Gives the drawer the host's grid display, then refreshes; nothing without a drawer or a document.
    void ApplyHostDisplaySettings();

    Document* document = nullptr; // set by the view
};

} // namespace Tirova
