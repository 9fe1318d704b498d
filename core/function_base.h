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
};

} // namespace ExtLib
