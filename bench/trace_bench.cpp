// Drawing a long trace into a 1000 by 400 plot, beside a plain pass over the same samples that finds each pixel
// column's lowest and highest value. Target: the drawing costs at most 2 x the plain pass, and its raster is the
// very one that drawing every segment gives (checked once per size before timing).
#include <benchmark/benchmark.h>

#include "bench/bench_main.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "graph/yc_plotter.h"

namespace {

using namespace MGraph1;

constexpr int kWidth = 1000;
constexpr int kHeight = 400;
const RECT kPlot{0, 0, kWidth, kHeight};

// A recorded-looking trace: a slow wave, a faster one, noise from a fixed generator, and a gap of missing
// samples every so often.
class BenchTrace : public YCPlotDataEx {
public:
    explicit BenchTrace(int count) {
        values.resize(size_t(count));
        unsigned state = 12345;
        for (int i = 0; i < count; ++i) {
            state = state * 1664525u + 1013904223u;
            const double noise = (state >> 8) / double(1u << 24) - 0.5;
            const double t = double(i) / count;
            values[size_t(i)] = float(200 + 120 * std::sin(t * 6.283 * 3) + 40 * std::sin(t * 6.283 * 97) + 30 * noise);
        }
        for (int i = count / 3; i < count / 3 + count / 2000 + 1; ++i)
            values[size_t(i)] = std::nanf("");
        dx = 1.0 / count;
    }
    bool GetSeries(int, int* count, double* x0, double* step, const float** v, const COLORREF** c, COLORREF* colour,
                   DWORD* flags) override {
        *count = int(values.size());
        *x0 = 0.0;
        *step = dx;
        *v = values.data();
        *c = colours.empty() ? nullptr : colours.data();
        *colour = RGB(0, 0, 255);
        *flags = 0;
        return true;
    }
    std::vector<float> values;
    std::vector<COLORREF> colours; // one colour per point: every segment drawn by itself
    double dx;
};

// A 1000 by 400 memory bitmap with a trace plotter over the data; domain 0 to 1, range 0 to 400.
struct Scene {
    explicit Scene(BenchTrace& data, float penWidth = 1.0f) {
        plotter.SetLineWidth(penWidth);
        HDC screen = ::GetDC(nullptr);
        dc = ::CreateCompatibleDC(screen);
        bitmap = ::CreateCompatibleBitmap(screen, kWidth, kHeight);
        ::ReleaseDC(nullptr, screen);
        old = ::SelectObject(dc, bitmap);
        plotter.SetTransform(GraphDrawer::kX, &x, false);
        plotter.SetTransform(GraphDrawer::kY, &y, false);
        plotter.SetData(&data, 0, false);
    }
    ~Scene() {
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
    }
    void Draw() {
        RECT all = kPlot;
        ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        plotter.OnDraw(dc, dc, kPlot, kPlot);
    }
    std::vector<COLORREF> Pixels() const {
        std::vector<COLORREF> out;
        out.reserve(size_t(kWidth) * kHeight);
        for (int row = 0; row < kHeight; ++row)
            for (int column = 0; column < kWidth; ++column)
                out.push_back(::GetPixel(dc, column, row));
        return out;
    }
    GraphMap x{kWidth - 1, 0.0};
    GraphMap y{-1.0, -kHeight};
    YCPlotterEx plotter;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

std::map<int, BenchTrace*>& Traces() {
    static std::map<int, BenchTrace*> traces;
    return traces;
}

BenchTrace& TraceOf(int count) {
    BenchTrace*& t = Traces()[count];
    if (!t)
        t = new BenchTrace(count);
    return *t;
}

// Whether the reduced drawing gives the pixels of every segment, for each size and pen width (computed once).
bool SameRaster(int count, float penWidth = 1.0f) {
    static std::map<std::pair<int, float>, bool> known;
    auto it = known.find({count, penWidth});
    if (it != known.end())
        return it->second;
    BenchTrace& data = TraceOf(count);
    Scene reduced(data, penWidth);
    reduced.Draw();
    data.colours.assign(data.values.size(), RGB(0, 0, 255));
    Scene full(data, penWidth);
    full.Draw();
    data.colours.clear();
    return known[{count, penWidth}] = reduced.Pixels() == full.Pixels();
}

void BM_DrawTrace(benchmark::State& state) {
    const int count = int(state.range(0));
    BenchTrace& data = TraceOf(count);
    const bool same = SameRaster(count);
    Scene scene(data);
    for (auto _ : state) {
        data.changed = true;
        scene.Draw();
        benchmark::ClobberMemory();
    }
    state.counters["same_raster"] = same ? 1 : 0;
    state.SetItemsProcessed(state.iterations() * count);
}

// Each column's lowest and highest value, the columns found as the plotter finds them (the trace starts at the
// plot's left edge): the plain pass the drawing is measured against.
void PlainMinMax(const BenchTrace& data, int count, std::vector<float>& low, std::vector<float>& high) {
    const double sx = kWidth - 1, dx = data.dx;
    std::fill(low.begin(), low.end(), INFINITY);
    std::fill(high.begin(), high.end(), -INFINITY);
    const float* v = data.values.data();
    for (int i = 0; i < count; ++i) {
        const int column = int(i * dx * sx);
        if (unsigned(column) >= unsigned(kWidth))
            continue;
        low[size_t(column)] = std::min(low[size_t(column)], v[i]);
        high[size_t(column)] = std::max(high[size_t(column)], v[i]);
    }
    benchmark::DoNotOptimize(low.data());
    benchmark::DoNotOptimize(high.data());
    benchmark::ClobberMemory();
}

void BM_PlainMinMax(benchmark::State& state) {
    const int count = int(state.range(0));
    BenchTrace& data = TraceOf(count);
    std::vector<float> low(kWidth), high(kWidth);
    for (auto _ : state)
        PlainMinMax(data, count, low, high);
    state.SetItemsProcessed(state.iterations() * count);
}

// The drawing and the plain pass in turns, each timed on its own, so that the load of a shared machine falls on
// both alike; pen widths 1 (the plain trace) and 2 (the Analysis Plot's trace pen).
void BM_TraceOverMinMax(benchmark::State& state) {
    const int count = int(state.range(0));
    const float penWidth = float(state.range(1));
    BenchTrace& data = TraceOf(count);
    const bool same = SameRaster(count, penWidth);
    Scene scene(data, penWidth);
    std::vector<float> low(kWidth), high(kWidth);
    using Clock = std::chrono::steady_clock;
    Clock::duration drawing{}, plain{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        data.changed = true;
        scene.Draw();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        PlainMinMax(data, count, low, high);
        plain += Clock::now() - t1;
        drawing += t1 - t0;
    }
    state.counters["same_raster"] = same ? 1 : 0;
    state.counters["drawing_over_plain"] = double(drawing.count()) / double(plain.count());
}

BENCHMARK(BM_TraceOverMinMax)
    ->ArgsProduct({{100000, 1000000, 10000000}, {1, 2}})
    ->ArgNames({"samples", "pen"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawTrace)->Arg(100000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMinMax)->Arg(100000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// The console report, then each drawing's cost over the plain pass of the same size (medians when repeated).
class TraceReporter : public TirovaBench::SummaryReporter {
    void PrintSummary() override {
        std::printf("\ndrawing / plain min-max pass, timed in turns (target <= 2.00), raster identical to every "
                    "segment:\n");
        for (const auto& [key, run] : RunsOf("BM_TraceOverMinMax")) {
            const double ratio = run.counters.at("drawing_over_plain");
            std::printf("  %-26s %.2f %-8s %s\n", key.c_str() + 1, ratio, ratio <= 2.0 ? "met" : "NOT met",
                        run.counters.at("same_raster") == 1 ? "yes" : "NO");
        }
        std::printf("\ndrawing / plain min-max pass (target <= 2.00), raster identical to every segment:\n");
        const auto& plain = RunsOf("BM_PlainMinMax");
        for (const auto& [size, drawing] : RunsOf("BM_DrawTrace"))
            if (auto it = plain.find(size); it != plain.end()) {
                auto same = drawing.counters.find("same_raster");
                const bool identical = same != drawing.counters.end() && same->second == 1;
                std::printf("  %-10s %.2f  %s\n", size.c_str() + 1, drawing.real / it->second.real,
                            identical ? "yes" : "NO");
            }
    }
};

} // namespace

int main(int argc, char** argv) {
    TraceReporter reporter;
    return TirovaBench::RunBenchmarks(argc, argv, &reporter);
}
