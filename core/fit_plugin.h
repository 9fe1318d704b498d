// ExtLib::TPlugin: hands a model and its data points to the minimiser as residuals.
#pragma once

#include "core/fit_vector.h"
#include "core/function_base.h"

#include <lmmin.h>

#include <vector>

namespace ExtLib {

// Borrows the doses x, the responses y and the model; they must outlive the plugin.
class TPlugin : public lmmin_plugin {
public:
    TPlugin(const FitVector& x, const FitVector& y, const FunctionBase& model);

    // fvec[i] = y[i] - model(x[i]) at the parameters par.
    void evaluate(const double* par, int m_dat, double* fvec, int* info) override;

    // The fit reports no progress.
    void printout(int n_par, const double* par, int m_dat, const double* fvec, int iflag, int iter, int nfev) override;

private:
    const FitVector& x;
    const FitVector& y;
    const FunctionBase& model;
    std::vector<double> logDoses; // log10 of each dose, taken once for the many evaluations
    FitVector parameters;         // the minimiser's current parameters as the model takes them, refilled per evaluation
};

} // namespace ExtLib
