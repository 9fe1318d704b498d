#include "core/fit_sigmoid.h"

#include "core/fit_plugin.h"

#include <lmmin.h>

bool FitSigmoid(const FitVector& x, const FitVector& y, FitVector& params, const ExtLib::FunctionBase& model) {
    ExtLib::TPlugin plugin(x, y, model);

    lm_control_type control{};
    control.ftol = 1e-8;
    control.xtol = 1e-8;
    control.gtol = 0.0;
    control.epsilon = 1e-8;
    control.stepbound = 100.0;
    control.maxcall = 100;

    params.Resize(static_cast<std::size_t>(model.NumParams()));
    model.InitialGuess(x, y, params);

    lm_minimize(static_cast<int>(x.Size()), model.NumParams(), params.Data(), plugin, &control);
    return control.info >= LM_CONVERGED_FTOL && control.info <= LM_CONVERGED_GTOL;
}
