// ExtLib::FunctionBase: a model y = f(x; params) as the curve fit sees it.
#pragma once

#include "core/fit_vector.h"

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

    // Value at dose x for a caller that also holds logDose = log10 x, as the fit does for doses it evaluates many
    // times over: a model in log dose takes it instead of the logarithm. The same number as Value.
    virtual double ValueAtLogDose(double x, double logDose, const FitVector& params) const;
};

inline double FunctionBase::ValueAtLogDose(double x, double, const FitVector& params) const { return Value(x, params); }

} // namespace ExtLib
