// The Settings, Auto-Analyze Selection and Convert Comments dialogs as plain modal dialogs built in memory, standing
// in for the module's dialogs until their templates come. They keep the dialogs' contract with the document: each
// works on a copy of the settings record and assigns it only on OK (the controls: placeholder_dialog_ids.h).
#pragma once

#include "core/document_dialogs.h"

namespace Tirova {

DocumentDialogs PlaceholderDialogs();

} // namespace Tirova
