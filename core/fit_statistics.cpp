#include "core/fit_statistics.h"

#include "core/matrix_inverse.h"

#include <libalglib/specialfunctions.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// The two-sided 95% point of Student's t. It depends on the degrees of freedom only and costs more than all the rest
// of a fit's statistics, so each thread keeps the values it has asked ALGLIB for (a plain array: nothing to destroy
// when a thread ends or the module unloads).
double StudentT975(int degreesOfFreedom) {
    constexpr int largestKept = 128;
    if (degreesOfFreedom < 1 || degreesOfFreedom > largestKept)
        return alglib::invstudenttdistribution(degreesOfFreedom, 0.975);
    thread_local double known[largestKept + 1] = {}; // by degrees of freedom; 0 where not yet asked (t is positive)
    double& t = known[degreesOfFreedom];
    if (t == 0.0)
        t = alglib::invstudenttdistribution(degreesOfFreedom, 0.975);
    return t;
}

} // namespace

bool ComputeFitStatistics(const FitVector& x, const FitVector& y, const FitVector& params, FitVector& standardErrors,
                          FitVector& lowerBounds, FitVector& upperBounds, double& sumOfSquares, double& rSquared,
                          double& syx, int& degreesOfFreedom, const ExtLib::FunctionBase& model) {
    const std::size_t N = x.Size();
    const std::size_t n = static_cast<std::size_t>(model.NumParams());

    degreesOfFreedom = static_cast<int>(N) - static_cast<int>(n);
    sumOfSquares = 0.0;

    double mean = 0.0;
    for (std::size_t i = 0; i < N; ++i)
        mean += y[i];
    mean /= static_cast<double>(N);

    double totalSumOfSquares = 0.0;
    for (std::size_t i = 0; i < N; ++i) {
        const double r = y[i] - model.Value(x[i], params);
        sumOfSquares += r * r;
        totalSumOfSquares += (y[i] - mean) * (y[i] - mean);
    }
    rSquared = 1.0 - sumOfSquares / totalSumOfSquares; // all responses equal: not trapped
    syx = std::sqrt(sumOfSquares / degreesOfFreedom);
    if (N <= n)
        return false;

    // Normal matrix A = sum over the points of d d^T, d the model's gradient in the parameters.
    NormalMatrix A(n, std::vector<double>(n, 0.0));
    FitVector d(std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < N; ++i) {
        model.Derivatives(x[i], params, d);
        for (std::size_t j = 0; j < n; ++j)
            for (std::size_t k = 0; k < n; ++k)
                A[j][k] += d[j] * d[k];
    }
    try {
        InvertMatrix(A);
    } catch (const ExtLib::MtxErr&) {
        return false;
    }

    standardErrors.Resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        const double c = A[j][j];
        if (c < 0.0)
            return false;
        standardErrors[j] = std::sqrt(c) * syx;
    }

    const double t = StudentT975(degreesOfFreedom);
    if (lowerBounds.Size() < n)
        lowerBounds.Resize(n);
    if (upperBounds.Size() < n)
        upperBounds.Resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        lowerBounds[j] = params[j] - standardErrors[j] * t;
        upperBounds[j] = params[j] + standardErrors[j] * t;
    }
    return true;
}
