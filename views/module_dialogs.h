// The module's dialogs as the document's commands open them: Settings (template 158), Auto-Analyze Selection
// (111) and Convert Comments (168), each run modally over the document's settings record.
#pragma once

#include "core/document_dialogs.h"

namespace Tirova {

DocumentDialogs ModuleDialogs();

} // namespace Tirova
