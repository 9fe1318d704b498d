// Goodness of fit, standard errors and 95% confidence intervals of fitted parameters.
#pragma once

#include "core/fit_vector.h"
#include "core/function_base.h"

// With N points and n = model.NumParams(): degrees of freedom N - n, sum of squared residuals, R squared and
// Sy.x = sqrt(sum of squares / degrees of freedom) are always set. Standard errors come from the inverse of the
// normal matrix (J^T J), scaled by Sy.x; the confidence bounds are params -/+ standard error x t(N - n, 0.975).
// Returns false, leaving the errors and bounds partly filled, when N <= n, the normal matrix is singular, or a
// diagonal element of its inverse is negative.
bool ComputeFitStatistics(const FitVector& x, const FitVector& y, const FitVector& params, FitVector& standardErrors,
                          FitVector& lowerBounds, FitVector& upperBounds, double& sumOfSquares, double& rSquared,
                          double& syx, int& degreesOfFreedom, const ExtLib::FunctionBase& model);
