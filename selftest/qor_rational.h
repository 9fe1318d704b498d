// QorRational: a ratio of two 64-bit integers, always in lowest terms with a positive denominator (seconds per
// sample and per tick, samples per tick).
#pragma once

#include <stdexcept>

#include "velmora.h"

namespace QorRationalImp {

class bad_rational : public std::domain_error {
public:
    bad_rational() : std::domain_error("bad rational: zero denominator") {}
};

// Euclid's remainders on the absolute values; Gcd(a, 0) = |a|.
LONGLONG Gcd(LONGLONG a, LONGLONG b);

} // namespace QorRationalImp

class QorRational {
public:
    // Throws QorRationalImp::bad_rational for a zero denominator.
    QorRational(LONGLONG numerator = 0, LONGLONG denominator = 1);

    LONGLONG numerator() const { return mNumerator; }
    LONGLONG denominator() const { return mDenominator; }
    bool operator==(const QorRational& other) const = default;

    // The host's form of the same number.
    TrazelRational ToHost() const { return TrazelRational{mNumerator, mDenominator}; }

private:
    void Normalize();

    LONGLONG mNumerator;
    LONGLONG mDenominator;
};
