#include "core/sigmoid_models.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace Sigmoid {

namespace {

enum { TOP = 0, BOTTOM = 1, LOGEC50 = 2, HILL = 3 };

// A three-entry parameter vector always means a Hill slope of 1.0.
double HillSlope(const FitVector& params) { return params.Size() == 3 ? 1.0 : params[HILL]; }

// The logistic at logDose = log10 of the dose.
double LogisticAtLogDose(double top, double bottom, double logEC50, double h, double logDose) {
    return bottom + (top - bottom) / (1.0 + std::pow(10.0, (logEC50 - logDose) * h));
}

// 10^logEC50. The statistics ask for the derivatives at every dose of one parameter vector in turn, so each thread
// keeps the last power it took (compared bit for bit; 10^0 is 1 exactly).
double PowerOfTen(double logEC50) {
    thread_local double lastLogEC50 = 0.0;
    thread_local double lastPower = 1.0;
    if (std::bit_cast<std::uint64_t>(logEC50) != std::bit_cast<std::uint64_t>(lastLogEC50)) {
        lastPower = std::pow(10.0, logEC50);
        lastLogEC50 = logEC50;
    }
    return lastPower;
}

// Partial derivatives of the logistic, with u = 10^LOGEC50 / x and D = 1 + u^h. The Hill-slope derivative belongs
// to the four-parameter model and is written only where d has room for it.
void LogisticDerivatives(double x, const FitVector& params, FitVector& d, bool withHill) {
    const double top = params[TOP];
    const double bottom = params[BOTTOM];
    const double h = HillSlope(params);
    const double u = PowerOfTen(params[LOGEC50]) / x;
    const double uh = h == 1.0 ? u : std::pow(u, h); // u^1 is u exactly; spares the three-parameter fit a pow
    const double D = 1.0 + uh;

    d[TOP] = 1.0 / D;
    d[BOTTOM] = 1.0 - 1.0 / D;
    d[LOGEC50] = uh * (bottom - top) * h * std::numbers::ln10 / (D * D);
    if (withHill) {
        const double dHill = uh * (bottom - top) * std::log(u) / (D * D);
        if (d.Size() > HILL)
            d[HILL] = dHill;
    }
}

} // namespace

int FB_ThreeParam::NumParams() const { return 3; }

void FB_ThreeParam::InitialGuess(const FitVector& x, const FitVector& y, FitVector& params) const {
    const std::size_t wanted = static_cast<std::size_t>(NumParams());
    if (params.Size() < wanted)
        params.Resize(wanted);

    const std::size_t n = x.Size();
    double top = y[0];
    double bottom = y[0];
    double logEC50 = std::log10(x[0]);
    double ylow = y[0];

    // The extremes; of equal extremes the first wins. LOGEC50 starts at the dose of the lowest response.
    for (std::size_t i = 1; i < n; ++i) {
        if (y[i] > top)
            top = y[i];
        if (y[i] < bottom) {
            bottom = y[i];
            logEC50 = std::log10(x[i]);
            ylow = y[i];
        }
    }

    // One forward scan that only climbs: LOGEC50 moves to the dose of the highest response below the midpoint.
    const double half = (top + bottom) * 0.5;
    for (std::size_t i = 1; i < n; ++i) {
        if (y[i] > ylow && y[i] < half) {
            logEC50 = std::log10(x[i]);
            ylow = y[i];
        }
    }

    params[TOP] = top;
    params[BOTTOM] = bottom;
    params[LOGEC50] = logEC50;
}

double FB_ThreeParam::Value(double x, const FitVector& params) const {
    return LogisticAtLogDose(params[TOP], params[BOTTOM], params[LOGEC50], HillSlope(params), std::log10(x));
}

void FB_ThreeParam::Values(const double*, const double* logDoses, std::size_t count, const FitVector& params,
                           double* values) const {
    const double top = params[TOP];
    const double bottom = params[BOTTOM];
    const double logEC50 = params[LOGEC50];
    const double h = HillSlope(params);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = LogisticAtLogDose(top, bottom, logEC50, h, logDoses[i]);
}

void FB_ThreeParam::Derivatives(double x, const FitVector& params, FitVector& d) const {
    LogisticDerivatives(x, params, d, false);
}

int FB_FourParam::NumParams() const { return 4; }

void FB_FourParam::InitialGuess(const FitVector& x, const FitVector& y, FitVector& params) const {
    FB_ThreeParam::InitialGuess(x, y, params);
    if (params.Size() > HILL)
        params[HILL] = 1.0;
}

void FB_FourParam::Derivatives(double x, const FitVector& params, FitVector& d) const {
    LogisticDerivatives(x, params, d, true);
}

} // namespace Sigmoid
