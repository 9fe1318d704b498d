// lmfit 2.x: Levenberg-Marquardt least-squares minimisation (MINPACK's lmdif) behind a control record and a
// callback object.
#pragma once

// The control record, fields in lmfit 2.x's order. ftol to stepbound and maxcall are inputs; fnorm, nfev and info
// are set by lm_minimize. The budget is maxcall * (n_par + 1) evaluations of the residuals, checked after each trial
// step, so a run can pass it by the n_par evaluations of one Jacobian.
struct lm_control_type {
    double ftol;      // relative error desired in the sum of squares
    double xtol;      // relative error between last two approximations
    double gtol;      // orthogonality desired between fvec and the columns of the Jacobian
    double epsilon;   // step used to calculate the Jacobian by forward differences
    double stepbound; // initial bound to steps in the outer loop
    double fnorm;     // out: norm of the residual vector at the solution
    int maxcall;      // maximum number of iterations
    int nfev;         // out: actual number of evaluations
    int info;         // out: termination status, see below
};

// Termination codes left in lm_control_type::info.
enum {
    LM_IMPROPER_INPUT = 0,  // improper input parameters
    LM_CONVERGED_FTOL = 1,  // the relative error in the sum of squares is at most ftol
    LM_CONVERGED_XTOL = 2,  // the relative error between x and the solution is at most xtol
    LM_CONVERGED_BOTH = 3,  // both of the above
    LM_CONVERGED_GTOL = 4,  // fvec is orthogonal to the columns of the Jacobian to gtol
    LM_TIMEOUT = 5,         // the number of evaluations has reached maxcall * (n_par + 1)
    LM_FTOL_TOO_SMALL = 6,  // no further reduction in the sum of squares is possible
    LM_XTOL_TOO_SMALL = 7,  // no further improvement in the approximate solution is possible
    LM_GTOL_TOO_SMALL = 8,  // fvec is orthogonal to the columns of the Jacobian to machine precision
    LM_OUT_OF_MEMORY = 9,   // the work space could not be allocated
    LM_BREAK_REQUESTED = 10 // the evaluation callback asked to stop (set *info < 0)
};

// The callback object: evaluates the residuals, and is told of the progress.
class lmmin_plugin {
public:
    // Residuals fvec[0 .. m_dat-1] at the parameters par. Setting *info negative stops the minimisation.
    virtual void evaluate(const double* par, int m_dat, double* fvec, int* info) = 0;

    // Progress: iflag 0 after the evaluation at the starting point, 1 after each evaluation for the Jacobian
    // (iteration iter), 2 after each trial step, -1 once at the end with the solution.
    virtual void printout(int n_par, const double* par, int m_dat, const double* fvec, int iflag, int iter,
                          int nfev) = 0;

    virtual ~lmmin_plugin() = default;
};

// Minimises the sum of squares of m_dat residuals over n_par parameters, starting from par and writing the
// solution back into it. Sets control->fnorm, nfev and info. An exception thrown by the callback object ends the
// minimisation and propagates to the caller.
void lm_minimize(int m_dat, int n_par, double* par, lmmin_plugin& plugin, lm_control_type* control);
