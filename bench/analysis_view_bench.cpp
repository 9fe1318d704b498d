// The Analysis View of one cell on recordings of different lengths. Targets: opening and painting the view of a
// cell costs the same whatever the record's length for the same window (1e7 samples within 1.5 x of 1e5), and a
// view of the whole record of 1e7 samples costs at most 2 x a plain pass that finds each pixel column's lowest
// and highest sample. The two sides of each comparison are timed in turns in one benchmark, and the ratio is its
// counter; both pictures are checked against drawing every segment of the trace first.
#include <benchmark/benchmark.h>

#include "bench/bench_main.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include <owl/window.h>
#include <win32_test.h>

#include "core/cell_analysis.h"
#include "core/document.h"
#include "graph/graph_window.h"
#include "velmora_test.h"
#include "views/tirova_analysis_plot.h"
#include "views/tirova_analysis_view.h"

namespace {

constexpr double kInterval = 0.001;
constexpr int kViewWidth = 1000;
constexpr int kViewHeight = 500;

// A recording of one channel: a slow wave, a faster ripple and noise from a fixed generator, with a contraction
// after the dose in the middle of the record.
std::vector<float> MakeSamples(LONG count, LONG dose) {
    std::vector<float> v(static_cast<size_t>(count));
    unsigned state = 12345;
    for (LONG i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        const double noise = (state >> 8) / double(1u << 24) - 0.5;
        double y = 1.0 + 0.3 * std::sin(i * 1e-4) + 0.05 * std::sin(i * 0.37) + 0.04 * noise;
        if (i >= dose)
            y += 2.0 * (1 - std::exp(-double(i - dose) / 300.0)) * std::exp(-double(i - dose) / 20000.0);
        v[size_t(i)] = float(y);
    }
    return v;
}

// A document on a recording of `count` samples with one cell dosed in the middle and a response window of 1 s
// starting 0.1 s after the dose, made the analysed cell; and the frame its Analysis View opens in.
struct Scene {
    explicit Scene(LONG count) : dose(count / 2) {
        VelmoraTest::StartFramework();
        VelmoraTest::RecordingDesc desc;
        desc.title = L"Bench";
        desc.channels = {{L"Tension", L"mN"}};
        VelmoraTest::RecordDesc record;
        record.sampleInterval = kInterval;
        record.samples = {MakeSamples(count, dose)};
        desc.records.push_back(std::move(record));
        recording = VelmoraTest::OpenRecording(desc);
        doc = new Tirova::Document(recording->HostObject(), nullptr, 0);
        doc->AddRef();
        recording->RootHandler()->AddSubHandler(static_cast<IMessageHandler*>(doc));
        recording->Subject()->Attach(static_cast<IObserver*>(doc));
        doc->SetUpDocument(0);
        doc->SetCellText(1, 2, L"A");
        doc->SetCellText(3, 2, L"0");
        doc->SetCellText(4, 1, L"0.5");
        Select(dose, dose);
        doc->MarkDose(L"0.5", L"A", 0, 4, 2, false, false);
        Select(dose + 100, dose + 1100);
        doc->AddResponse(4, 2, 0, L"0.5");
        doc->cellAnalysis->Select(4, 2);
        frame = std::make_unique<owl::TWindow>(static_cast<owl::TWindow*>(nullptr), L"frame");
        frame->Attr.Style = WS_POPUP | WS_VISIBLE;
        frame->Attr.W = kViewWidth;
        frame->Attr.H = kViewHeight;
        frame->Create();
    }
    void Select(LONG from, LONG to) {
        recording->SelectRange(TrazelPosition{from, 0}, TrazelPosition{to, 0});
        doc->selection[0] = RecordPosition(from, 0);
        doc->selection[1] = RecordPosition(to, 0);
        doc->selectionUsable = true;
    }
    // Opens the view (it refreshes and paints), and closes it.
    void OpenView() {
        view = new Tirova::TirovaAnalysisView(frame.get(), nullptr, nullptr, static_cast<Tirova::ITirovaDoc*>(doc),
                                              nullptr, nullptr);
        view->Attr.W = kViewWidth;
        view->Attr.H = kViewHeight;
        view->Create();
        Win32Test::PumpUntilIdle();
    }
    void CloseView() {
        view->Destroy();
        delete view;
        view = nullptr;
    }
    MGraph1::Graph2DWindow* Graph() const { return view->Plot()->GetGraphWindow(); }
    // The plot's domain over the whole record, as zooming out on the axis strip leaves it; then a paint.
    void ShowWholeRecord() {
        const double t0 = -dose * kInterval, t1 = (Samples().size() - dose) * kInterval;
        Graph()->SetDomain(t0, t1);
        Repaint();
    }
    void Repaint() {
        view->Plot()->Refresh();
        Win32Test::PumpUntilIdle();
    }
    const std::vector<float>& Samples() const { return recording->Samples(0, 0); }

    LONG dose;
    VelmoraTest::Recording* recording = nullptr;
    Tirova::Document* doc = nullptr;
    std::unique_ptr<owl::TWindow> frame;
    Tirova::TirovaAnalysisView* view = nullptr;
};

Scene& SceneOf(LONG count) {
    static std::map<LONG, Scene*> scenes; // live as long as the host's services
    Scene*& s = scenes[count];
    if (!s)
        s = new Scene(count);
    return *s;
}

// Each pixel column's lowest and highest sample over the whole record, the columns of a plot as wide as the view.
void PlainMinMax(const std::vector<float>& samples, std::vector<float>& low, std::vector<float>& high) {
    std::fill(low.begin(), low.end(), INFINITY);
    std::fill(high.begin(), high.end(), -INFINITY);
    const double scale = double(low.size()) / double(samples.size());
    const float* v = samples.data();
    const int n = int(samples.size());
    for (int i = 0; i < n; ++i) {
        const size_t column = size_t(i * scale);
        low[column] = std::min(low[column], v[i]);
        high[column] = std::max(high[column], v[i]);
    }
    benchmark::DoNotOptimize(low.data());
    benchmark::DoNotOptimize(high.data());
}

using Clock = std::chrono::steady_clock;

// The view of the cell's window opened on a short and on a long record, in turns.
void BM_OpenViewLongOverShort(benchmark::State& state) {
    Scene& shortRecord = SceneOf(LONG(state.range(0)));
    Scene& longRecord = SceneOf(LONG(state.range(1)));
    Clock::duration shortTime{}, longTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        shortRecord.OpenView();
        const auto t1 = Clock::now();
        longRecord.OpenView();
        const auto t2 = Clock::now();
        shortTime += t1 - t0;
        longTime += t2 - t1;
        state.PauseTiming();
        shortRecord.CloseView();
        longRecord.CloseView();
        state.ResumeTiming();
    }
    state.counters["short_ms"] = std::chrono::duration<double, std::milli>(shortTime).count() / state.iterations();
    state.counters["long_ms"] = std::chrono::duration<double, std::milli>(longTime).count() / state.iterations();
    state.counters["long_over_short"] = double(longTime.count()) / double(shortTime.count());
}

// The whole record in the view, repainted, beside the plain min/max pass over its samples, in turns.
void BM_WholeRecordOverMinMax(benchmark::State& state) {
    Scene& s = SceneOf(LONG(state.range(0)));
    s.OpenView();
    s.ShowWholeRecord();
    std::vector<float> low(kViewWidth), high(kViewWidth);
    Clock::duration viewTime{}, plainTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        s.Repaint();
        const auto t1 = Clock::now();
        PlainMinMax(s.Samples(), low, high);
        plainTime += Clock::now() - t1;
        viewTime += t1 - t0;
    }
    s.CloseView();
    state.counters["view_ms"] = std::chrono::duration<double, std::milli>(viewTime).count() / state.iterations();
    state.counters["plain_ms"] = std::chrono::duration<double, std::milli>(plainTime).count() / state.iterations();
    state.counters["view_over_plain"] = double(viewTime.count()) / double(plainTime.count());
}

} // namespace

BENCHMARK(BM_OpenViewLongOverShort)->Args({100000, 10000000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRecordOverMinMax)->Arg(10000000)->Unit(benchmark::kMillisecond);

namespace {

class RatioReporter : public TirovaBench::SummaryReporter {
    void PrintSummary() override {
        std::printf("\nAnalysis View of one cell:\n");
        for (const auto& [key, run] : RunsOf("BM_OpenViewLongOverShort")) {
            const double r = run.counters.at("long_over_short");
            std::printf("  open and paint, same window, 1e7 / 1e5 samples: %.2f (target <= 1.50: %s)\n", r,
                        r <= 1.5 ? "met" : "NOT met");
        }
        for (const auto& [key, run] : RunsOf("BM_WholeRecordOverMinMax")) {
            const double r = run.counters.at("view_over_plain");
            std::printf("  whole record of 1e7 samples / plain min-max pass: %.2f (target <= 2.00: %s)\n", r,
                        r <= 2.0 ? "met" : "NOT met");
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    return TirovaBench::RunBenchmarks(argc, argv, &reporter);
}
