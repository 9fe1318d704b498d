// The missing result (the quiet NaN whose high word is 0x7FF86000 and low word 0) and the finiteness test of the
// response calculations.
#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace Tirova {

inline double MissingResult() { return std::bit_cast<double>(std::uint64_t(0x7FF8600000000000ull)); }

// Finite when the 11 exponent bits are not all ones.
inline bool IsFiniteValue(double v) {
    return (std::bit_cast<std::uint64_t>(v) & 0x7FF0000000000000ull) != 0x7FF0000000000000ull;
}

// The same test on a sample as the host delivers it (a float is finite exactly when its double is). Written as
// the comparison it comes to, so that it stays in the floating-point unit of the hot loop: an infinity is larger
// than the largest float and a NaN compares with nothing.
inline bool IsFiniteValue(float v) { return std::fabs(v) <= FLT_MAX; }

} // namespace Tirova
