// The library's own formatting of doubles, in the run time's forms that the module's texts show: exponents
// of at least three digits ("1.235e+003", "1e-007"), correctly rounded digits with ties away from zero.
// Used by DoubleToWString and by the number facet of the global locale. Finite values only.
#pragma once

#include <cstddef>
#include <string>

namespace Qor {

struct DecimalStyle {
    wchar_t point = L'.';
    bool upperCase = false; // "E" in place of "e"
    bool showPoint = false; // general notation keeps its trailing zeros and point
};

// General notation (printf's %g): `significant` digits (at least 1); scientific when the decimal exponent is
// below -4 or not below `significant`; trailing zeros dropped unless showPoint.
std::wstring FormatGeneral(double value, int significant, const DecimalStyle& style);
// Scientific notation with `after` digits behind the point (%e).
std::wstring FormatScientific(double value, int after, const DecimalStyle& style);
// Fixed notation with `after` digits behind the point (%f).
std::wstring FormatFixed(double value, int after, const DecimalStyle& style);

// FormatGeneral and FormatScientific into `out`, which has room for max(significant, 1) + 16 characters (after +
// 17 for scientific); the length written, without a terminator. For texts made one after another by the many.
std::size_t FormatGeneralTo(wchar_t* out, double value, int significant, const DecimalStyle& style);
std::size_t FormatScientificTo(wchar_t* out, double value, int after, const DecimalStyle& style);

} // namespace Qor
