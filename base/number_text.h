// Numbers as text and back, in the user's notation: the conversions every table cell, fit result and export
// uses.
#pragma once

#include <cstddef>
#include <string>

#include "base/qor_string.h"

// A 32-bit integer as decimal text, without digit grouping.
std::wstring IntToWString(int value);

// A double as text: "infinity", "-infinity" or "NaN" when not finite; otherwise `precision` significant digits
// in the general notation (fixed or, for large and small magnitudes, scientific, trailing zeros dropped), or with
// `scientific` in scientific notation with precision - 1 digits after the point. Exponents have at least three
// digits ("1.235e+003"); the decimal point is the user's (LocaleInfo's, the one the global locale writes).
// A precision of 0 or less takes the stream default of 6.
std::wstring DoubleToWString(double value, int precision, bool scientific);
// The same text as a string, made without an intermediate copy (a table's texts are made by the thousand).
Qor::String DoubleToText(double value, int precision, bool scientific);
// The same text into out, which has room for DoubleTextRoom(precision) characters; its length (no terminator).
std::size_t WriteDoubleText(wchar_t* out, double value, int precision, bool scientific);
std::size_t DoubleTextRoom(int precision);

// Text to double. Blanks are removed, the leading run of digits, signs, "e"/"E" and the separators ".", ","
// and ";" is taken, and the last separator in it is the decimal point (earlier ones are dropped, so "1,234.5"
// and "1.234,5" both read 1234.5). False, with value 0, when that run does not start with a number (an empty
// run, a lone sign or "e", more than one "e", no digit before the exponent) or when the number overflows a
// double ("1e999"); true otherwise (a number too small for a double reads as 0).
bool ParseLocaleDouble(const wchar_t* text, double& value);
bool ParseLocaleDouble(const Qor::String& text, double& value);

// What the run time's _wtof does for the module's own number texts, with the user's decimal separator taken
// from LocaleInfo (not from the C run time's locale): leading white space, a number, anything after it ignored;
// 0 when there is no number.
double LocaleWtof(const wchar_t* text);
