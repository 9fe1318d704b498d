// The logistic dose-response models of the Results View, in log10 of the dose.
//   params[0] TOP      response at infinite dose
//   params[1] BOTTOM   response at zero dose
//   params[2] LOGEC50  log10 of the dose giving the response halfway between BOTTOM and TOP
//   params[3] Hill slope (four-parameter model only; a three-entry params vector means a slope of 1.0)
// Doses must be positive; the models do not check them.
#pragma once

#include "core/function_base.h"

namespace Sigmoid {

// Hill slope held at 1.0.
class FB_ThreeParam : public ExtLib::FunctionBase {
public:
    int NumParams() const override;
    void InitialGuess(const FitVector& x, const FitVector& y, FitVector& params) const override;
    double Value(double x, const FitVector& params) const override;
    void Derivatives(double x, const FitVector& params, FitVector& d) const override;
    void Values(const double* x, const double* logDoses, std::size_t count, const FitVector& params,
                double* values) const override;
};

// Hill slope fitted; starts at 1.0.
class FB_FourParam : public FB_ThreeParam {
public:
    int NumParams() const override;
    void InitialGuess(const FitVector& x, const FitVector& y, FitVector& params) const override;
    void Derivatives(double x, const FitVector& params, FitVector& d) const override;
};

} // namespace Sigmoid
