// Brand tokens in resource texts and the product words that replace them.
#pragma once

#include "base/qor_string.h"

namespace Qor {
// Replaces every brand token of text by its word, token by token in the table's order (case-sensitive).
void ReplaceBrandTokens(String& text);
} // namespace Qor
