// The cost of a whole curve fit (guess, minimisation, statistics) against a bare lmdif call that minimises the same
// model from the same start under the same control values. Target: the fit costs at most 1.3 x the bare call.
#include "core/fit_result.h"
#include "core/fit_vector.h"
#include "core/sigmoid_models.h"

#include <benchmark/benchmark.h>

#include "bench/bench_main.h"
#include <cminpack.h>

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

void BM_FitResult(benchmark::State& state) {
    const Curve curve = MakeCurve(static_cast<int>(state.range(0)));
    const bool fixSlope = state.range(1) == 3;
    for (auto _ : state) {
        Tirova::FitResult result;
        result.Fit(curve.x, curve.y, fixSlope);
        benchmark::DoNotOptimize(result);
        if (!result.fitOk || !result.statisticsOk)
            state.SkipWithError("fit failed");
    }
}

void BM_BareLmdif(benchmark::State& state) {
    const Curve curve = MakeCurve(static_cast<int>(state.range(0)));
    const int m = static_cast<int>(curve.x.size());
    const int n = static_cast<int>(state.range(1));

    // The fit's own starting guess, computed once.
    const Sigmoid::FB_FourParam fourParam;
    const Sigmoid::FB_ThreeParam threeParam;
    FitVector start(std::vector<double>(n, 0.0));
    (n == 3 ? static_cast<const ExtLib::FunctionBase&>(threeParam) : fourParam)
        .InitialGuess(FitVector(curve.x), FitVector(curve.y), start);

    BareProblem problem{curve.x.data(), curve.y.data(), n};
    std::vector<double> par(n), fvec(m), diag(n), fjac(m * n), qtf(n), wa1(n), wa2(n), wa3(n), wa4(m);
    std::vector<int> ipvt(n);
    int nfev = 0;
    for (auto _ : state) {
        par = start.Values();
        const int info = lmdif(BareResiduals, &problem, m, n, par.data(), fvec.data(), 1e-8, 1e-8, 0.0, 100 * (n + 1),
                               1e-8, diag.data(), 1, 100.0, 0, &nfev, fjac.data(), m, ipvt.data(), qtf.data(),
                               wa1.data(), wa2.data(), wa3.data(), wa4.data());
        benchmark::DoNotOptimize(par.data());
        if (info < 1 || info > 4)
            state.SkipWithError("no convergence");
    }
    state.counters["nfev"] = nfev;
}

void Cases(benchmark::internal::Benchmark* b) {
    for (int params : {3, 4})
        for (int points : {8, 12, 24})
            b->Args({points, params});
    b->ArgNames({"points", "params"});
}

} // namespace

BENCHMARK(BM_FitResult)->Apply(Cases);
BENCHMARK(BM_BareLmdif)->Apply(Cases);

namespace {

// The console report, then the ratio of each fit to its bare minimisation (medians when repeated).
class RatioReporter : public TirovaBench::SummaryReporter {
    void PrintSummary() override {
        std::printf("\nfit / bare lmdif (target <= 1.30):\n");
        const auto& bare = RunsOf("BM_BareLmdif");
        for (const auto& [key, fit] : RunsOf("BM_FitResult"))
            if (auto it = bare.find(key); it != bare.end())
                std::printf("  %-22s %.2f\n", key.c_str(), fit.cpu / it->second.cpu);
    }
};

} // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    return TirovaBench::RunBenchmarks(argc, argv, &reporter);
}
