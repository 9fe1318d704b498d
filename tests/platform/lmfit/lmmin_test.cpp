// The lmfit interface over MINPACK: termination codes, the evaluation budget, the progress callback.
#include <lmmin.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

using Residuals = std::function<void(const double* par, int m, double* fvec)>;

// Counts evaluations; records every progress call.
class RecordingPlugin : public lmmin_plugin {
public:
    explicit RecordingPlugin(Residuals residuals, int stopAtCall = 0)
        : residuals(std::move(residuals)), stopAtCall(stopAtCall) {}

    void evaluate(const double* par, int m_dat, double* fvec, int* info) override {
        ++calls;
        residuals(par, m_dat, fvec);
        if (calls == stopAtCall)
            *info = -1;
    }

    struct Report {
        std::vector<double> par;
        std::vector<double> fvec;
        int iflag, iter, nfev;
    };

    void printout(int n_par, const double* par, int m_dat, const double* fvec, int iflag, int iter, int nfev) override {
        reports.push_back(
            {std::vector<double>(par, par + n_par), std::vector<double>(fvec, fvec + m_dat), iflag, iter, nfev});
    }

    Residuals residuals;
    int stopAtCall;
    int calls = 0;
    std::vector<Report> reports;
};

lm_control_type Control(double ftol, double xtol, double gtol, int maxcall, double stepbound = 100.0,
                        double epsilon = 1e-8) {
    lm_control_type control{};
    control.ftol = ftol;
    control.xtol = xtol;
    control.gtol = gtol;
    control.epsilon = epsilon;
    control.stepbound = stepbound;
    control.maxcall = maxcall;
    return control;
}

// Rosenbrock's valley with a constant third residual: the minimum (1, 1) keeps a residual norm of 0.5.
void Rosenbrock(const double* p, int, double* fvec) {
    fvec[0] = 10.0 * (p[1] - p[0] * p[0]);
    fvec[1] = 1.0 - p[0];
    fvec[2] = 0.5;
}

} // namespace

TEST(LmMinimize, ConvergesOnRosenbrockAndReportsItsWork) {
    RecordingPlugin plugin(Rosenbrock);
    double par[2] = {-1.2, 1.0};
    lm_control_type control = Control(1e-10, 1e-10, 0.0, 100);
    lm_minimize(3, 2, par, plugin, &control);

    EXPECT_GE(control.info, LM_CONVERGED_FTOL);
    EXPECT_LE(control.info, LM_CONVERGED_GTOL);
    EXPECT_NEAR(par[0], 1.0, 1e-8);
    EXPECT_NEAR(par[1], 1.0, 1e-8);
    EXPECT_NEAR(control.fnorm, 0.5, 1e-12);
    EXPECT_EQ(control.nfev, plugin.calls);
}

struct TerminationCase {
    const char* name;
    int m, n;
    std::vector<double> start;
    Residuals residuals;
    lm_control_type control;
    int info;
};

// Every outcome lmfit reports; with zero tolerances only MINPACK's machine-precision tests can end the run.
TEST(LmMinimize, TerminationCodes) {
    const Residuals linear = [](const double* p, int, double* fvec) {
        fvec[0] = p[0] - 1.0;
        fvec[1] = 1.0;
    };
    const Residuals orthogonal = [](const double* p, int, double* fvec) {
        fvec[0] = p[0];
        fvec[1] = 1.0;
    };
    const TerminationCase cases[] = {
        {"fewer residuals than parameters", 1, 2, {0.0, 0.0}, Rosenbrock, Control(1e-8, 1e-8, 0.0, 100), 0},
        {"no parameters", 3, 0, {0.0}, Rosenbrock, Control(1e-8, 1e-8, 0.0, 100), 0},
        {"negative residual count", -1, 1, {0.0}, Rosenbrock, Control(1e-8, 1e-8, 0.0, 100), 0},
        {"no evaluations allowed", 3, 2, {-1.2, 1.0}, Rosenbrock, Control(1e-8, 1e-8, 0.0, 0), 0},
        {"negative ftol", 3, 2, {-1.2, 1.0}, Rosenbrock, Control(-1.0, 1e-8, 0.0, 100), 0},
        {"sum of squares settled", 3, 2, {-1.2, 1.0}, Rosenbrock, Control(1e-8, 0.0, 0.0, 100), 1},
        {"solution settled", 2, 1, {5.0}, linear, Control(0.0, 1e-8, 0.0, 100), 2},
        {"residuals orthogonal to the Jacobian", 2, 1, {0.0}, orthogonal, Control(0.0, 0.0, 0.0, 100), 4},
        {"budget spent", 3, 2, {-1.2, 1.0}, Rosenbrock, Control(1e-8, 1e-8, 0.0, 2), 5},
        {"ftol below machine precision", 2, 1, {1.0 + 1e-9}, linear, Control(0.0, 0.0, 0.0, 100), 6},
        {"xtol below machine precision", 3, 2, {-1.2, 1.0}, Rosenbrock, Control(0.0, 0.0, 0.0, 100), 7},
        {"gtol below machine precision", 2, 1, {1e-17}, orthogonal, Control(0.0, 0.0, 0.0, 100), 8},
    };
    for (const TerminationCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPlugin plugin(c.residuals);
        std::vector<double> par = c.start;
        lm_control_type control = c.control;
        lm_minimize(c.m, c.n, par.data(), plugin, &control);
        EXPECT_EQ(control.info, c.info);
        EXPECT_EQ(control.nfev, plugin.calls);
    }
}

TEST(LmMinimize, EvaluationCallbackCanStopTheRun) {
    RecordingPlugin plugin(Rosenbrock, 4);
    double par[2] = {-1.2, 1.0};
    lm_control_type control = Control(1e-8, 1e-8, 0.0, 100);
    lm_minimize(3, 2, par, plugin, &control);
    EXPECT_EQ(control.info, LM_BREAK_REQUESTED);
    EXPECT_EQ(plugin.calls, 4);
}

TEST(LmMinimize, ExceptionOfTheEvaluationCallbackReachesTheCaller) {
    int calls = 0;
    RecordingPlugin plugin([&calls](const double* p, int m, double* fvec) {
        if (++calls == 3)
            throw std::runtime_error("model failed");
        Rosenbrock(p, m, fvec);
    });
    double par[2] = {-1.2, 1.0};
    lm_control_type control = Control(1e-8, 1e-8, 0.0, 100);
    EXPECT_THROW(lm_minimize(3, 2, par, plugin, &control), std::runtime_error);
    EXPECT_EQ(calls, 3);
}

// MINPACK checks the budget of maxcall * (n + 1) evaluations after each trial step, so a run may pass it by the n
// evaluations of one Jacobian, never by more.
TEST(LmMinimize, EvaluationBudgetIsMaxcallTimesParametersPlusOne) {
    for (int maxcall = 1; maxcall <= 12; ++maxcall) {
        SCOPED_TRACE(maxcall);
        RecordingPlugin plugin(Rosenbrock);
        double par[2] = {-1.2, 1.0};
        lm_control_type control = Control(1e-12, 1e-12, 0.0, maxcall);
        lm_minimize(3, 2, par, plugin, &control);
        const int budget = maxcall * (2 + 1);
        EXPECT_EQ(control.info, LM_TIMEOUT);
        EXPECT_EQ(control.nfev, plugin.calls);
        EXPECT_GE(plugin.calls, budget);
        EXPECT_LE(plugin.calls, budget + 2);
    }

    // Residuals that never settle use up the whole budget.
    RecordingPlugin nan([](const double*, int m, double* fvec) {
        for (int i = 0; i < m; ++i)
            fvec[i] = std::nan("");
    });
    double par[4] = {1.0, 2.0, 3.0, 4.0};
    lm_control_type control = Control(1e-8, 1e-8, 0.0, 100);
    lm_minimize(6, 4, par, nan, &control);
    EXPECT_EQ(control.info, LM_TIMEOUT);
    EXPECT_GE(nan.calls, 500);
    EXPECT_LE(nan.calls, 504);
}

// The Jacobian is taken by forward differences with the relative step sqrt(epsilon); the first trial step is
// bounded by stepbound times the scaled norm of the start.
TEST(LmMinimize, EpsilonAndStepboundReachMinpack) {
    const Residuals far = [](const double* p, int, double* fvec) {
        fvec[0] = p[0] - 10.0;
        fvec[1] = 0.0;
    };
    struct {
        double epsilon, stepbound, jacobianPoint, firstTrialLow, firstTrialHigh;
    } const cases[] = {
        {1e-8, 100.0, 2.0 * (1 + 1e-4), 10.0, 10.0}, // the full Gauss-Newton step fits in the bound
        {1e-6, 100.0, 2.0 * (1 + 1e-3), 10.0, 10.0},
        {1e-8, 0.5, 2.0 * (1 + 1e-4), 2.0 + 0.9 * 1.0, 2.0 + 1.1 * 1.0}, // bound 0.5 x |2|, met to 10%
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stepbound);
        RecordingPlugin plugin(far);
        double par[1] = {2.0};
        lm_control_type control = Control(1e-8, 1e-8, 0.0, 100, c.stepbound, c.epsilon);
        lm_minimize(2, 1, par, plugin, &control);
        ASSERT_GE(plugin.reports.size(), 3u);
        EXPECT_EQ(plugin.reports[1].iflag, 1);
        EXPECT_NEAR(plugin.reports[1].par[0], c.jacobianPoint, 1e-12);
        EXPECT_EQ(plugin.reports[2].iflag, 2);
        EXPECT_GE(plugin.reports[2].par[0], c.firstTrialLow - 1e-9);
        EXPECT_LE(plugin.reports[2].par[0], c.firstTrialHigh + 1e-9);
    }
}

TEST(LmMinimize, ProgressReportsFollowTheRun) {
    RecordingPlugin plugin(Rosenbrock);
    double par[2] = {-1.2, 1.0};
    lm_control_type control = Control(1e-10, 1e-10, 0.0, 100);
    lm_minimize(3, 2, par, plugin, &control);

    const auto& reports = plugin.reports;
    ASSERT_EQ(static_cast<int>(reports.size()), control.nfev + 1);
    EXPECT_EQ(reports.front().iflag, 0);
    EXPECT_EQ(reports.front().par, (std::vector<double>{-1.2, 1.0}));
    for (int i = 0; i < control.nfev; ++i)
        EXPECT_EQ(reports[i].nfev, i + 1);
    // Each iteration starts with the n evaluations of its Jacobian.
    EXPECT_EQ(reports[1].iflag, 1);
    EXPECT_EQ(reports[1].iter, 1);
    EXPECT_EQ(reports[2].iflag, 1);
    EXPECT_EQ(reports[3].iflag, 2);
    // One iteration number per Jacobian: its n evaluations share it, the next Jacobian has the next number, and
    // the trial steps between them keep it.
    int lastIteration = 0;
    int jacobianEvaluations = 0;
    for (size_t i = 1; i + 1 < reports.size(); ++i) {
        const auto& report = reports[i];
        if (report.iflag == 1 && reports[i - 1].iflag != 1) {
            EXPECT_EQ(report.iter, lastIteration + 1) << "report " << i;
            lastIteration = report.iter;
            jacobianEvaluations = 0;
        }
        if (report.iflag == 1) {
            EXPECT_LE(++jacobianEvaluations, 2) << "report " << i << ": a Jacobian of two parameters";
        }
        EXPECT_EQ(report.iter, lastIteration) << "report " << i;
    }
    EXPECT_GT(lastIteration, 1);

    const auto& last = reports.back();
    EXPECT_EQ(last.iflag, -1);
    EXPECT_EQ(last.nfev, control.nfev);
    EXPECT_EQ(last.par, (std::vector<double>{par[0], par[1]}));
    double norm = 0.0;
    for (double r : last.fvec)
        norm += r * r;
    EXPECT_NEAR(std::sqrt(norm), control.fnorm, 1e-15);
}

// The same run with progress reports recorded and with none ends bit for bit alike.
TEST(LmMinimize, ProgressCallbackNeverChangesTheResult) {
    class SilentPlugin : public lmmin_plugin {
    public:
        void evaluate(const double* par, int m_dat, double* fvec, int*) override { Rosenbrock(par, m_dat, fvec); }
        void printout(int, const double*, int, const double*, int, int, int) override {}
    };
    SilentPlugin silent;
    RecordingPlugin recording(Rosenbrock);
    double silentPar[2] = {-1.2, 1.0};
    double recordingPar[2] = {-1.2, 1.0};
    lm_control_type silentControl = Control(1e-10, 1e-10, 0.0, 100);
    lm_control_type recordingControl = silentControl;
    lm_minimize(3, 2, silentPar, silent, &silentControl);
    lm_minimize(3, 2, recordingPar, recording, &recordingControl);

    EXPECT_EQ(silentPar[0], recordingPar[0]);
    EXPECT_EQ(silentPar[1], recordingPar[1]);
    EXPECT_EQ(silentControl.fnorm, recordingControl.fnorm);
    EXPECT_EQ(silentControl.nfev, recordingControl.nfev);
    EXPECT_EQ(silentControl.info, recordingControl.info);
    EXPECT_FALSE(recording.reports.empty());
}
