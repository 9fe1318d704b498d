// Helpers of the enumerator round-trip tests: comparing and showing events, and the random generator that picks
// where the bounce test restarts.
#pragma once

#include <cstdint>

#include "base/qor_string.h"
#include "velmora.h"

namespace stdtests {

class QorEventBasehelper {
public:
    // The same event within the tolerances of the round trips: positions (tick + offset) within 0.001 ticks,
    // both values finite or neither, and finite values within 1e-5 relative (or both below 1e-12).
    static bool same(QorEventBase a, QorEventBase b);
    // "[<tick + offset>, <value>]", six significant digits each.
    static Qor::String ToText(const QorEventBase& event);
};

} // namespace stdtests

typedef stdtests::QorEventBasehelper EventHelper;

// The minimal-standard generator (multiplier 16807, modulus 2^31 - 1) with a 32-entry shuffle table: a float in
// (0, 1), never 0 or 1. A negative idum (re)seeds it.
struct Ran1State {
    int32_t idum = -1;
    int32_t iy = 0;
    int32_t iv[32] = {};
};
float Ran1(int32_t& idum, int32_t& iy, int32_t* iv);
float Ran1(Ran1State& state);
// A random choice in 0 to m - 1.
LONG RandomPick(Ran1State& state, LONG m);
