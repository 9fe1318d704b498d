// The cost of a whole curve fit (guess, minimisation, statistics) against a bare lmdif call that minimises the same
// model from the same start under the same control values, the two timed in turns in one benchmark. Target: the
// fit costs at most 1.3 x the bare call. The fit takes log10 of each dose once, where the bare residuals take it at
// every evaluation; a second bare call that also takes it once shows what the fit costs beyond its minimisation.
#include "core/fit_result.h"
#include "core/fit_vector.h"
#include "core/sigmoid_models.h"

#include <benchmark/benchmark.h>

#include "bench/bench_main.h"
#include <cminpack.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Curve {
    std::vector<double> x, y;
};

// Doses three to a decade around the EC50, responses of a rising curve (TOP 100, BOTTOM 4, LOGEC50 -7, slope 0.9)
// with a fixed pattern of noise.
Curve MakeCurve(int points) {
    const double noise[] = {1.3, -0.8, 2.1, -1.7, 0.4, -0.2, 1.1, -2.3, 0.9, 0.6, -1.2, 1.8};
    Curve c;
    for (int i = 0; i < points; ++i) {
        const double logDose = -9.5 + 5.0 * i / (points - 1);
        const double x = std::pow(10.0, logDose);
        c.x.push_back(x);
        c.y.push_back(4.0 + 96.0 / (1.0 + std::pow(10.0, (-7.0 - logDose) * 0.9)) + noise[i % 12]);
    }
    return c;
}

struct BareProblem {
    const double* x;
    const double* y;
    int params;
    const double* logX; // log10 of each dose, for the residuals that take it once
};

// The same logistic, inlined.
int BareResiduals(void* p, int m, int, const double* par, double* fvec, int) {
    const auto& problem = *static_cast<const BareProblem*>(p);
    const double h = problem.params == 3 ? 1.0 : par[3];
    for (int i = 0; i < m; ++i)
        fvec[i] = problem.y[i] -
                  (par[1] + (par[0] - par[1]) / (1.0 + std::pow(10.0, (par[2] - std::log10(problem.x[i])) * h)));
    return 0;
}

// The same, over log10 of each dose taken beforehand.
int BareResidualsOverLogDoses(void* p, int m, int, const double* par, double* fvec, int) {
    const auto& problem = *static_cast<const BareProblem*>(p);
    const double h = problem.params == 3 ? 1.0 : par[3];
    for (int i = 0; i < m; ++i)
        fvec[i] = problem.y[i] - (par[1] + (par[0] - par[1]) / (1.0 + std::pow(10.0, (par[2] - problem.logX[i]) * h)));
    return 0;
}

// The bare call's set-up: the fit's own starting guess (computed once) and lmdif's work arrays.
class BareFit {
public:
    BareFit(const Curve& curve, int params, bool logDosesOnce)
        : logX_(curve.x.size()), problem_{curve.x.data(), curve.y.data(), params, logX_.data()},
          residuals_(logDosesOnce ? BareResidualsOverLogDoses : BareResiduals), m_(int(curve.x.size())), n_(params),
          start_(n_), par_(size_t(n_)), fvec_(size_t(m_)), diag_(size_t(n_)), fjac_(size_t(m_) * size_t(n_)),
          qtf_(size_t(n_)), wa1_(size_t(n_)), wa2_(size_t(n_)), wa3_(size_t(n_)), wa4_(size_t(m_)), ipvt_(size_t(n_)) {
        const Sigmoid::FB_FourParam fourParam;
        const Sigmoid::FB_ThreeParam threeParam;
        FitVector start(std::vector<double>(size_t(n_), 0.0));
        (n_ == 3 ? static_cast<const ExtLib::FunctionBase&>(threeParam) : fourParam)
            .InitialGuess(FitVector(curve.x), FitVector(curve.y), start);
        start_ = start.Values();
        for (size_t i = 0; i < curve.x.size(); ++i)
            logX_[i] = std::log10(curve.x[i]);
    }
    // lmdif's answer (1 to 4 when it converged).
    int Run() {
        par_ = start_;
        const int info = lmdif(residuals_, &problem_, m_, n_, par_.data(), fvec_.data(), 1e-8, 1e-8, 0.0,
                               100 * (n_ + 1), 1e-8, diag_.data(), 1, 100.0, 0, &nfev_, fjac_.data(), m_, ipvt_.data(),
                               qtf_.data(), wa1_.data(), wa2_.data(), wa3_.data(), wa4_.data());
        benchmark::DoNotOptimize(par_.data());
        return info;
    }
    int Evaluations() const { return nfev_; }

private:
    std::vector<double> logX_;
    BareProblem problem_;
    cminpack_func_mn residuals_;
    int m_, n_;
    std::vector<double> start_, par_, fvec_, diag_, fjac_, qtf_, wa1_, wa2_, wa3_, wa4_;
    std::vector<int> ipvt_;
    int nfev_ = 0;
};

// The whole fit and the two bare calls in turns, each timed on its own, so that the load of a shared machine falls on
// all alike; the ratios of their summed times are the counters `fit_over_bare` and `fit_over_bare_logs_once`.
void BM_FitOverBare(benchmark::State& state) {
    const Curve curve = MakeCurve(static_cast<int>(state.range(0)));
    const int params = static_cast<int>(state.range(1));
    BareFit bare(curve, params, false);
    BareFit bareLogsOnce(curve, params, true);
    using Clock = std::chrono::steady_clock;
    Clock::duration fitTime{}, bareTime{}, bareLogsOnceTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Tirova::FitResult result;
        result.Fit(curve.x, curve.y, params == 3);
        benchmark::DoNotOptimize(result);
        const auto t1 = Clock::now();
        const int info = bare.Run();
        const auto t2 = Clock::now();
        const int infoLogsOnce = bareLogsOnce.Run();
        bareLogsOnceTime += Clock::now() - t2;
        bareTime += t2 - t1;
        fitTime += t1 - t0;
        if (!result.fitOk || !result.statisticsOk) {
            state.SkipWithError("fit failed");
            break;
        }
        if (info < 1 || info > 4 || infoLogsOnce < 1 || infoLogsOnce > 4) {
            state.SkipWithError("no convergence");
            break;
        }
    }
    state.counters["fit_over_bare"] = double(fitTime.count()) / double(std::max<Clock::rep>(1, bareTime.count()));
    state.counters["fit_over_bare_logs_once"] =
        double(fitTime.count()) / double(std::max<Clock::rep>(1, bareLogsOnceTime.count()));
    state.counters["nfev"] = bare.Evaluations();
}

void Cases(benchmark::internal::Benchmark* b) {
    for (int params : {3, 4})
        for (int points : {8, 12, 24})
            b->Args({points, params});
    b->ArgNames({"points", "params"});
}

} // namespace

BENCHMARK(BM_FitOverBare)->Apply(Cases);

namespace {

// The console report, then each case's ratio (medians when repeated).
class RatioReporter : public TirovaBench::SummaryReporter {
    void PrintSummary() override {
        std::printf("\nfit / bare lmdif, timed in turns (target <= 1.30):\n");
        for (const auto& [key, run] : RunsOf("BM_FitOverBare"))
            if (auto it = run.counters.find("fit_over_bare"); it != run.counters.end())
                std::printf("  %-22s %.2f  %s\n", key.c_str(), it->second, it->second <= 1.3 ? "met" : "NOT met");
        std::printf("\nfit / bare lmdif with log10 of each dose taken once, as the fit does (the fit's own cost):\n");
        for (const auto& [key, run] : RunsOf("BM_FitOverBare"))
            if (auto it = run.counters.find("fit_over_bare_logs_once"); it != run.counters.end())
                std::printf("  %-22s %.2f\n", key.c_str(), it->second);
    }
};

} // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    return TirovaBench::RunBenchmarks(argc, argv, &reporter);
}
