// ExtLib::FunctionBase: a model y = f(x; params) as the curve fit sees it.
#pragma once

#include "core/fit_vector.h"

#include <cstddef>

namespace ExtLib {

class FunctionBase {
public:
    // Number of parameters the model fits.
    virtual int NumParams() const = 0;

    // Starting parameters from the data points (dose x[i], response y[i]).
    virtual void InitialGuess(const FitVector& x, const FitVector& y, FitVector& params) const = 0;

    // The model's response at dose x.
    virtual double Value(double x, const FitVector& params) const = 0;

    // Partial derivatives of Value with respect to each parameter at dose x; d is sized by the caller.
    virtual void Derivatives(double x, const FitVector& params, FitVector& d) const = 0;

    virtual ~FunctionBase() = default;

    // values[i] = Value(x[i], params) for count doses, for a caller that also holds logDoses[i] = log10 x[i], as the
    // fit does for the doses it evaluates many times over: a model in log dose takes those instead of the logarithm.
    virtual void Values(const double* x, const double* logDoses, std::size_t count, const FitVector& params,
                        double* values) const;
};

inline void FunctionBase::Values(const double* x, const double*, std::size_t count, const FitVector& params,
                                 double* values) const {
    for (std::size_t i = 0; i < count; ++i)
        values[i] = Value(x[i], params);
}

} // namespace ExtLib
