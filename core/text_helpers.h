// Small text operations of the analysis core: case folding for comparisons, numbers from cell texts, and
// replacing every occurrence of a text.
#pragma once

#include "base/qor_string.h"

namespace Tirova {

// A lower-cased copy (the letters A to Z), the form in which texts are compared.
Qor::String Lowered(const Qor::String& text);
// True when `text` contains `part`, both lower-cased.
bool ContainsLowered(const Qor::String& text, const Qor::String& lowerPart);

// The number a cell text reads as in the user's notation; 0.0 when it is not a number.
double StringToDouble(const Qor::String& text);
// A decimal int read from the start of a narrow text in the classic locale; -2147483647 when there is none.
int StringToInt(const char* text);

// A copy of text with every occurrence of find (case-sensitive) replaced, the search going on after each
// inserted replacement. An empty find changes nothing.
Qor::String ReplaceAll(const Qor::String& text, const Qor::String& find, const Qor::String& replacement);

} // namespace Tirova
