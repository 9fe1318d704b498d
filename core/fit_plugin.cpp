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
    // The model's values first, then each residual over its own value.
    const std::size_t count = static_cast<std::size_t>(m_dat);
    model.Values(x.Data(), logDoses.data(), count, parameters, fvec);
    const double* const responses = y.Data();
    for (std::size_t i = 0; i < count; ++i)
        fvec[i] = responses[i] - fvec[i];
}

void TPlugin::printout(int, const double*, int, const double*, int, int, int) {}

} // namespace ExtLib
