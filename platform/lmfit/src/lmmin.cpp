// lm_minimize over cminpack's lmdif, driven the way lmfit 2.x drives its own copy of MINPACK: at most
// maxcall * (n + 1) evaluations, internal scaling (mode 1), factor = stepbound, forward-difference step from epsilon.
#include "lmmin.h"

#include <cminpack.h>

#include <climits>
#include <exception>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// What the cminpack callback needs to reach the plugin and to report progress as lmfit does.
struct EvaluationContext {
    lmmin_plugin* plugin = nullptr;
    int calls = 0;     // evaluations so far, the nfev handed to printout
    int iteration = 0; // outer iterations: one per Jacobian
    bool inJacobian = false;
    std::exception_ptr failure; // an exception of the plugin, carried across the C library
};

int EvaluateResiduals(void* p, int m, int n, const double* x, double* fvec, int iflag) {
    auto& context = *static_cast<EvaluationContext*>(p);
    if (iflag == 0)
        return 0; // cminpack's own print request; lmfit reports progress after each evaluation instead
    try {
        int info = 0;
        context.plugin->evaluate(x, m, fvec, &info);
        ++context.calls;
        int stage;
        if (iflag == 2) { // one of the n evaluations of a forward-difference Jacobian
            if (!context.inJacobian)
                ++context.iteration;
            context.inJacobian = true;
            stage = 1;
        } else {
            context.inJacobian = false;
            stage = context.calls == 1 ? 0 : 2;
        }
        context.plugin->printout(n, x, m, fvec, stage, context.iteration, context.calls);
        return info < 0 ? -1 : 0;
    } catch (...) {
        context.failure = std::current_exception();
        return -1;
    }
}

} // namespace

void lm_minimize(int m_dat, int n_par, double* par, lmmin_plugin& plugin, lm_control_type* control) {
    control->info = LM_IMPROPER_INPUT;
    control->nfev = 0;
    control->fnorm = 0.0;
    if (m_dat < 0 || n_par < 0)
        return; // no work space can be sized; lmdif would refuse them too

    // One block of work space, laid out as lmdif takes it.
    std::vector<double> work;
    std::vector<int> ipvt;
    const size_t m = static_cast<size_t>(m_dat), n = static_cast<size_t>(n_par);
    try {
        if (n != 0 && m > (work.max_size() - 2 * m - 5 * n) / n)
            throw std::length_error("lm_minimize: work space");
        work.assign(m * n + 2 * m + 5 * n, 0.0);
        ipvt.assign(n, 0);
    } catch (const std::bad_alloc&) {
        control->info = LM_OUT_OF_MEMORY;
        return;
    } catch (const std::length_error&) { // more than an address space can hold
        control->info = LM_OUT_OF_MEMORY;
        return;
    }
    double* const fjac = work.data();
    double* const fvec = fjac + m * n;
    double* const wa4 = fvec + m;
    double* const diag = wa4 + m;
    double* const qtf = diag + n;
    double* const wa1 = qtf + n;
    double* const wa2 = wa1 + n;
    double* const wa3 = wa2 + n;

    const long long maxfevWide = static_cast<long long>(control->maxcall) * (static_cast<long long>(n_par) + 1);
    const int maxfev = maxfevWide > INT_MAX ? INT_MAX : static_cast<int>(maxfevWide);
    const int mode = 1; // variables scaled internally by the norms of the Jacobian's columns
    const int nprint = 0;

    EvaluationContext context;
    context.plugin = &plugin;
    int nfev = 0;
    const int info = lmdif(EvaluateResiduals, &context, m_dat, n_par, par, fvec, control->ftol, control->xtol,
                           control->gtol, maxfev, control->epsilon, diag, mode, control->stepbound, nprint, &nfev, fjac,
                           m_dat, ipvt.data(), qtf, wa1, wa2, wa3, wa4);
    if (context.failure)
        std::rethrow_exception(context.failure);

    control->nfev = nfev;
    control->info = info < 0 ? LM_BREAK_REQUESTED : info;
    plugin.printout(n_par, par, m_dat, fvec, -1, 0, nfev);
    control->fnorm = enorm(m_dat, fvec);
}
