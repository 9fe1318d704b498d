// Numbers read and written in the classic notation ('.' as the decimal point, no grouping) whatever locale the C
// run time or the global stream locale follow: what the run time's wcstod and "%lg" give in its "C" locale.
#pragma once

#include <cstddef>
#include <string>

// The longest prefix of `text` (after leading blanks) that is a number, as wcstod reads it in the "C" locale;
// `consumed` gets the characters taken (0 and the value 0 when there is no number).
double ClassicWcstod(const wchar_t* text, std::size_t* consumed = nullptr);

// `value` as "%lg" writes it in the "C" locale.
std::wstring ClassicShortestText(double value);
