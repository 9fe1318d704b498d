#include "core/fit_plugin.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace ExtLib {

TPlugin::TPlugin(const FitVector& x, const FitVector& y, const FunctionBase& model)
    : x(x), y(y), model(model), parameters(std::vector<double>(static_cast<std::size_t>(model.NumParams()), 0.0)) {
    logDoses.reserve(x.Size());
    for (std::size_t i = 0; i < x.Size(); ++i)
        logDoses.push_back(std::log10(x[i]));
}

void TPlugin::evaluate(const double* par, int m_dat, double* fvec, int* info) {
    std::copy(par, par + parameters.Size(), parameters.Data());
    const double* const doses = x.Data();
    const double* const responses = y.Data();
    for (int i = 0; i < m_dat; ++i)
        fvec[i] = responses[i] - model.ValueAtLogDose(doses[i], logDoses[static_cast<std::size_t>(i)], parameters);
}

void TPlugin::printout(int, const double*, int, const double*, int, int, int) {}

} // namespace ExtLib
