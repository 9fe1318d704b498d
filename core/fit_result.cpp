#include "core/fit_result.h"

#include "core/fit_sigmoid.h"
#include "core/fit_statistics.h"
#include "core/fit_vector.h"
#include "core/sigmoid_models.h"

namespace Tirova {

namespace {

enum { TOP = 0, BOTTOM = 1, LOGEC50 = 2, HILL = 3 };

FitParameter Block(const FitVector& params, const FitVector& errors, const FitVector& lower, const FitVector& upper,
                   std::size_t index) {
    return {params[index], errors[index], lower[index], upper[index]};
}

} // namespace

void FitResult::Fit(const std::vector<double>& x, const std::vector<double>& y, bool fixSlope) {
    points = static_cast<std::int32_t>(x.size());
    fitOk = false;
    statisticsOk = false;

    FitVector params(std::vector<double>(4, 0.0));
    FitVector errors(std::vector<double>(4, 0.0));
    FitVector lower(std::vector<double>(4, 0.0));
    FitVector upper(std::vector<double>(4, 0.0));

    if (x.size() != y.size() || x.size() < 3 || (x.size() < 4 && !fixSlope))
        return;

    const Sigmoid::FB_ThreeParam threeParam;
    const Sigmoid::FB_FourParam fourParam;
    const ExtLib::FunctionBase& model = fixSlope ? static_cast<const ExtLib::FunctionBase&>(threeParam) : fourParam;

    const FitVector doses(x);
    const FitVector responses(y);
    fitOk = FitSigmoid(doses, responses, params, model);
    if (fitOk)
        statisticsOk = ComputeFitStatistics(doses, responses, params, errors, lower, upper, sumOfSquares, rSquared, syx,
                                            degreesOfFreedom, model);

    if (fixSlope)
        hillSlope = {1.0, 0.0, 1.0, 1.0};
    else
        hillSlope = Block(params, errors, lower, upper, HILL);
    // Copied after a failure too: the parameters are where the minimiser stopped.
    top = Block(params, errors, lower, upper, TOP);
    bottom = Block(params, errors, lower, upper, BOTTOM);
    logEC50 = Block(params, errors, lower, upper, LOGEC50);
}

} // namespace Tirova
