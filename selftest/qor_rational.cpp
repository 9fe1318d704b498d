// QorRational.
#include "selftest/qor_rational.h"

namespace QorRationalImp {

LONGLONG Gcd(LONGLONG a, LONGLONG b) {
    a = a < 0 ? -a : a;
    b = b < 0 ? -b : b;
    while (b != 0) {
        const LONGLONG r = a % b;
        a = b;
        b = r;
    }
    return a;
}

} // namespace QorRationalImp

QorRational::QorRational(LONGLONG numerator, LONGLONG denominator) : mNumerator(numerator), mDenominator(denominator) {
    Normalize();
}

void QorRational::Normalize() {
    if (mDenominator == 0)
        throw QorRationalImp::bad_rational();
    if (mNumerator == 0) {
        mDenominator = 1;
        return;
    }
    const LONGLONG g = QorRationalImp::Gcd(mNumerator, mDenominator);
    mNumerator /= g;
    mDenominator /= g;
    if (mDenominator < 0) {
        mNumerator = -mNumerator;
        mDenominator = -mDenominator;
    }
}
