// EventHelper and Ran1.
#include "selftest/event_helper.h"

#include <algorithm>
#include <cmath>

#include "base/string_stream.h"
#include "host/host_accessors.h"

namespace stdtests {

bool QorEventBasehelper::same(QorEventBase a, QorEventBase b) {
    const double positionA = double(a.mPosition.mTickPosition) + double(a.mPosition.mTickOffset);
    const double positionB = double(b.mPosition.mTickPosition) + double(b.mPosition.mTickOffset);
    const bool positionsAgree = std::fabs(positionA - positionB) < 0.001;
    const bool finiteA = Trazel::isFinite(a.mValue);
    const bool agree = positionsAgree && finiteA == Trazel::isFinite(b.mValue);
    if (!finiteA)
        return agree;
    if (std::fabs(a.mValue) < 1e-12 && std::fabs(b.mValue) < 1e-12)
        return agree;
    return agree && std::fabs(a.mValue - b.mValue) / std::fabs(a.mValue) < 1e-5;
}

Qor::String QorEventBasehelper::ToText(const QorEventBase& event) {
    Qor::Automation::ClassicOStringStream text;
    text << L"[" << double(event.mPosition.mTickPosition) + double(event.mPosition.mTickOffset) << L", " << event.mValue
         << L"]";
    return text.str();
}

} // namespace stdtests

namespace {

constexpr int32_t IA = 16807;
constexpr int32_t IM = 2147483647;
constexpr int32_t IQ = 127773; // IM / IA
constexpr int32_t IR = 2836;   // IM % IA
constexpr int NTAB = 32;
constexpr int32_t NDIV = 1 + (IM - 1) / NTAB;
constexpr double AM = 4.656612875245797e-10; // 1 / IM
constexpr double RNMX = 0.99999988;

// idum = (IA * idum) mod IM without overflow (Schrage's method).
void Step(int32_t& idum) {
    const int32_t k = idum / IQ;
    idum = IA * (idum - k * IQ) - IR * k;
    if (idum < 0)
        idum += IM;
}

} // namespace

float Ran1(int32_t& idum, int32_t& iy, int32_t* iv) {
    if (idum <= 0 || iy == 0) {
        const int64_t negated = -int64_t(idum);
        idum = negated < 1 ? 1 : int32_t(std::min<int64_t>(negated, IM));
        for (int j = NTAB + 7; j >= 0; --j) {
            Step(idum);
            if (j < NTAB)
                iv[j] = idum;
        }
        iy = iv[0];
    }
    Step(idum);
    const int j = int(iy / NDIV);
    iy = iv[j];
    iv[j] = idum;
    const float r = float(AM * double(iy));
    return double(r) > RNMX ? float(RNMX) : r;
}

float Ran1(Ran1State& state) { return Ran1(state.idum, state.iy, state.iv); }

LONG RandomPick(Ran1State& state, LONG m) { return LONG(double(Ran1(state)) * (double(m - 1) + 0.999999999)); }
