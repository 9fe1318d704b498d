// The module's menu: the entries of the "Tirova" group that the document class adds to its document type's
// command list.
#pragma once

#include "velmora.h"

namespace Tirova {

// The image resources of the first four menu commands.
enum : UINT {
    IDI_MENU_SETTINGS = 269,
    IDI_MENU_TABLE_VIEW = 270,
    IDI_MENU_ANALYSIS_VIEW = 271,
    IDI_MENU_RESULTS_VIEW = 272,
};

// Adds the thirteen entries in order: the group, command 0 (the extension entry), Settings, a separator, the three
// views, a separator, Auto-Analyze Selection and Convert Comments, a separator, the two exports. Entries that the
// factory cannot make are added as null, as the host expects. E_FAIL without a list.
HRESULT RegisterMenuCommands(IVynCommandList* list);

} // namespace Tirova
