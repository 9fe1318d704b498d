// The curve-fit driver: Levenberg-Marquardt least squares of a model over data points.
#pragma once

#include "core/fit_vector.h"
#include "core/function_base.h"

// Sizes params to model.NumParams(), starts from the model's initial guess and leaves the minimiser's solution in
// params. Returns true when the minimisation converged (termination codes 1 to 4).
bool FitSigmoid(const FitVector& x, const FitVector& y, FitVector& params, const ExtLib::FunctionBase& model);
