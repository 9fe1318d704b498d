// Tirova::TirovaTableView: the document's Table View window (doses by channels).
#pragma once

#include "views/tirova_view_base.h"

namespace Tirova {

class TirovaTableView : public TirovaViewBase {
public:
    TirovaTableView(owl::TWindow* parent, IUnknown* viewClass, IDocView2* docView, IUnknown* document,
                    owl::TModule* module, IDocView2* titleView);

    bool hasCurrentCell = false;
    int currentChannel = -1;
    // Set by the document after it offers a dose comment; read when the current cell changes.
    bool commentOffered = false;
};

} // namespace Tirova
