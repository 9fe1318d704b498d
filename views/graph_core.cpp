// Tirova::GraphCore.
#include "views/graph_core.h"

#include "views/plot_support.h"

namespace Tirova {

void GraphCore::ApplyHostDisplaySettings() {
    MGraph1::Graph2DDrawer* drawer = GetDrawer();
    if (!drawer || !document)
        return;
    GiveHostGridDisplay(*drawer);
    Refresh();
}

} // namespace Tirova
