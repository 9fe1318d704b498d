// The C run time's reading of a number (wcstod, _wtof) as it reads on the user's system: with the user's decimal
// separator (LocaleInfo's), whatever the run time's own numeric locale.
#pragma once

#include <cstddef>

// The longest prefix that is a number; `consumed` gets the number of characters it took (0: no number, value 0).
double UserWcstod(const wchar_t* text, std::size_t* consumed = nullptr);
