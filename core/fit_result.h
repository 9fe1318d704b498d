// Tirova::FitResult: one fitted dose-response curve with its statistics, as the Results View shows it.
#pragma once

#include <cstdint>
#include <vector>

namespace Tirova {

// One fitted parameter: its value, standard error and 95% confidence interval.
struct FitParameter {
    double value = 0.0;
    double standardError = 0.0;
    double lower = 0.0;
    double upper = 0.0;
};

class FitResult {
public:
    // Fits the logistic to the points (x[i] dose, y[i] response; doses positive): three parameters with the Hill
    // slope held at 1.0 when fixSlope is set, else four. Needs equal numbers of doses and responses and at least
    // 3 points (4 with a free slope); otherwise only points and the two flags change.
    void Fit(const std::vector<double>& x, const std::vector<double>& y, bool fixSlope);

    FitParameter bottom;
    FitParameter top;
    FitParameter logEC50;
    FitParameter hillSlope; // {1.0, 0.0, 1.0, 1.0} when the slope is held at 1.0
    std::int32_t degreesOfFreedom = 0;
    double rSquared = 0.0;
    double sumOfSquares = 0.0; // absolute sum of squared residuals
    double syx = 0.0;          // standard deviation of the residuals
    std::int32_t points = 0;   // number of data points offered to the fit
    bool fitOk = false;        // the minimisation converged
    bool statisticsOk = false; // standard errors and confidence intervals are valid
};

} // namespace Tirova
