// A Results Plot redraw with 8 runs of 12 points beside the 8 fits alone and the floor of a full repaint in
// software. Target: the redraw, whose drawing fits every run again because each run's points changed, costs at
// most 2 x (the 8 fits plus one plain fill and copy of the plot window's pixels).
//
// A redraw is the plot's refresh and the paint that follows it (the series gathered from the table, the curves
// sampled, the fitted parameters shown, the graph drawn into its back buffer and onto the window). Between redraws
// one response of every run flips between two values, so each redraw fits the 8 runs anew; the fits alone run
// FitResult::Fit on the same points, flipping the same way: the numbers the plot reads from the table's texts
// (checked: both come to the same fits). A redraw of unchanged points (no fit) is measured too.
#include <benchmark/benchmark.h>

#include "bench/bench_main.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <owl/window.h>
#include <win32_test.h>

#include "base/number_text.h"
#include "core/document.h"
#include "core/results_data.h"
#include "velmora_test.h"
#include "views/tirova_results_plot.h"

namespace {

constexpr int kRuns = 8;
constexpr int kDoses = 12;

std::wstring Number(double v) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%.5g", v);
    return text;
}

// A number as the plot reads it back from a cell's text.
double Read(const std::wstring& text) {
    double v = 0.0;
    ParseLocaleDouble(text.c_str(), v);
    return v;
}

// The response of run j at dose i: a logistic per run with a fixed pattern of noise; `flip` moves the first
// point a little.
double Response(int j, int i, bool flip) {
    const double noise[] = {1.3, -0.8, 2.1, -1.7, 0.4, -0.2, 1.1, -2.3, 0.9, 0.6, -1.2, 1.8};
    const double logDose = -9.5 + 5.0 * i / (kDoses - 1);
    const double v = 4.0 + 96.0 / (1.0 + std::pow(10.0, (-7.5 + 0.15 * j - logDose) * 0.9)) + noise[(i + j) % 12];
    return i == 0 && flip ? v + 0.7 : v;
}

struct Setup {
    Setup() {
        VelmoraTest::StartFramework();
        VelmoraTest::RecordingDesc desc;
        desc.title = L"Bench";
        desc.channels = {{L"Tension", L"mN"}};
        VelmoraTest::RecordDesc record;
        record.sampleInterval = 0.01;
        record.samples = {std::vector<float>(1000, 1.0f)};
        desc.records.push_back(std::move(record));
        recording = VelmoraTest::OpenRecording(desc);
        doc = new Tirova::Document(recording->HostObject(), nullptr, 0);
        doc->AddRef();
        doc->SetUpDocument(0);
        for (int j = 0; j < kRuns; ++j) {
            doc->SetCellText(1, 2 + j, Qor::String(L"Run " + std::to_wstring(j + 1)));
            doc->SetCellText(3, 2 + j, Qor::String(L"0"));
        }
        for (int i = 0; i < kDoses; ++i)
            doc->SetCellText(4 + i, 1, Qor::String(Number(std::pow(10.0, -9.5 + 5.0 * i / (kDoses - 1)))));
        for (int j = 0; j < kRuns; ++j) {
            for (int i = 0; i < kDoses; ++i) {
                Tirova::TableViewElem* cell = doc->tableData->GetCell(4 + i, 2 + j);
                cell->text = Qor::String(Number(Response(j, i, false)));
                cell->hasResponse = 1;
                doses[j].push_back(Read(Number(std::pow(10.0, -9.5 + 5.0 * i / (kDoses - 1)))));
                responses[0][j].push_back(Read(Number(Response(j, i, false))));
                responses[1][j].push_back(Read(Number(Response(j, i, true))));
            }
            doc->resultsData->firstSlots[j] = DWORD(2 + j);
        }
        frame = std::make_unique<owl::TWindow>(static_cast<owl::TWindow*>(nullptr), L"frame");
        frame->Attr.Style = WS_POPUP | WS_VISIBLE;
        frame->Attr.W = 700;
        frame->Attr.H = 520;
        frame->Create();
        plot = new Tirova::TirovaResultsPlot(frame.get(), nullptr, doc);
        plot->Attr.W = 640;
        plot->Attr.H = 460;
        plot->Create();
        Win32Test::PumpUntilIdle();
    }
    // Flips the first response of every run.
    void Flip() {
        flipped = !flipped;
        for (int j = 0; j < kRuns; ++j)
            doc->tableData->GetCell(4, 2 + j)->text = Qor::String(Number(Response(j, 0, flipped)));
    }
    void Redraw() {
        plot->Refresh();
        Win32Test::PumpUntilIdle();
    }
    void Fits(bool flip) {
        for (int j = 0; j < kRuns; ++j) {
            Tirova::FitResult fit;
            fit.Fit(doses[j], responses[flip ? 1 : 0][j], false);
            benchmark::DoNotOptimize(fit);
        }
    }
    // Whether the fits alone come to the plot's last fits, to the bit.
    bool SameFitsAsPlot() const {
        const std::vector<Tirova::FitResult>& drawn = doc->resultsData->fitResults;
        if (drawn.size() < size_t(kRuns))
            return false;
        for (int j = 0; j < kRuns; ++j) {
            Tirova::FitResult fit;
            fit.Fit(doses[j], responses[flipped ? 1 : 0][j], false);
            const Tirova::FitResult& d = drawn[size_t(j)];
            if (fit.bottom.value != d.bottom.value || fit.top.value != d.top.value ||
                fit.logEC50.value != d.logEC50.value || fit.hillSlope.value != d.hillSlope.value)
                return false;
        }
        return true;
    }

    VelmoraTest::Recording* recording = nullptr;
    Tirova::Document* doc = nullptr;
    std::unique_ptr<owl::TWindow> frame;
    Tirova::TirovaResultsPlot* plot = nullptr; // a child of the frame
    std::vector<double> doses[kRuns];
    std::vector<double> responses[2][kRuns];
    bool flipped = false;
};

Setup& TheSetup() {
    static Setup* setup = new Setup; // lives as long as the host's services
    return *setup;
}

void BM_RedrawRefitting(benchmark::State& state) {
    Setup& s = TheSetup();
    const int fits = s.plot->FitCount();
    for (auto _ : state) {
        s.Flip();
        s.Redraw();
    }
    if (s.plot->FitCount() - fits != kRuns * int(state.iterations()))
        state.SkipWithError("a redraw did not fit every run once");
    else if (!s.SameFitsAsPlot())
        state.SkipWithError("the fits alone do not fit the points the plot fits");
    state.SetLabel("8 runs x 12 points, every run fitted again");
}

void BM_RedrawUnchanged(benchmark::State& state) {
    Setup& s = TheSetup();
    const int fits = s.plot->FitCount();
    for (auto _ : state)
        s.Redraw();
    if (s.plot->FitCount() != fits)
        state.SkipWithError("a redraw of the same points fitted");
}

void BM_EightFits(benchmark::State& state) {
    Setup& s = TheSetup();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        s.Fits(flip);
    }
}

// The plot's own part of a redraw without the painting: the sixteen series as a drawing asks for them (points
// gathered, fitted when changed, curves sampled, fitted parameters shown where they changed).
void SeriesPass(Setup& s) {
    for (int k = 0; k < kRuns; ++k)
        for (int series : {k, k + kRuns}) {
            int count = 0, reserved = 0;
            const float *x = nullptr, *y = nullptr;
            const COLORREF* colours = nullptr;
            COLORREF colour = 0;
            DWORD flags = 0;
            s.plot->GetSeries(series, &count, &reserved, &x, &y, &colours, &colour, &flags);
            benchmark::DoNotOptimize(count);
        }
}

void BM_SeriesRefitting(benchmark::State& state) {
    Setup& s = TheSetup();
    const int fits = s.plot->FitCount();
    for (auto _ : state) {
        s.Flip();
        SeriesPass(s);
    }
    if (s.plot->FitCount() - fits != kRuns * int(state.iterations()))
        state.SkipWithError("a pass did not fit every run once");
    Win32Test::PumpUntilIdle();
}

void BM_SeriesUnchanged(benchmark::State& state) {
    Setup& s = TheSetup();
    for (auto _ : state)
        SeriesPass(s);
    Win32Test::PumpUntilIdle();
}

// The floor of a full repaint in software: the plot window's pixels filled once and copied once, as plain
// memory work on buffers of the window's size (32 bits a pixel).
class PixelFloor {
public:
    explicit PixelFloor(HWND window) {
        RECT r{};
        ::GetClientRect(window, &r);
        pixels_ = size_t(r.right - r.left) * size_t(r.bottom - r.top);
        back_.assign(pixels_, 0);
        front_.assign(pixels_, 0);
    }
    void Run() {
        colour_ ^= 0x00010101u; // another colour each time, so that no pass is a repeat of the last
        std::fill(back_.begin(), back_.end(), colour_);
        std::memcpy(front_.data(), back_.data(), pixels_ * sizeof(uint32_t));
        benchmark::DoNotOptimize(front_.data());
        benchmark::ClobberMemory();
    }
    size_t Pixels() const { return pixels_; }

private:
    size_t pixels_ = 0;
    std::vector<uint32_t> back_, front_;
    uint32_t colour_ = 0x00FFFFFFu;
};

void BM_PixelFloor(benchmark::State& state) {
    Setup& s = TheSetup();
    PixelFloor floor(s.plot->GetHandle());
    for (auto _ : state)
        floor.Run();
    state.SetLabel(std::to_string(floor.Pixels()) + " pixels filled and copied");
}

// The redraw, the series without the painting, and the 8 fits with the pixel floor, in turns, each timed on its
// own, so that the load of a shared machine falls on all alike.
void BM_Interleaved(benchmark::State& state) {
    Setup& s = TheSetup();
    PixelFloor floor(s.plot->GetHandle());
    using Clock = std::chrono::steady_clock;
    Clock::duration redraw{}, series{}, fits{}, pixels{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        s.Flip();
        s.Redraw();
        const auto t1 = Clock::now();
        s.Flip();
        SeriesPass(s);
        const auto t2 = Clock::now();
        s.Fits(s.flipped);
        const auto t3 = Clock::now();
        floor.Run();
        redraw += t1 - t0;
        series += t2 - t1;
        fits += t3 - t2;
        pixels += Clock::now() - t3;
    }
    state.counters["redraw_over_fits"] = double(redraw.count()) / double(fits.count());
    state.counters["redraw_over_floor"] = double(redraw.count()) / double((fits + pixels).count());
    state.counters["series_over_fits"] = double(series.count()) / double(fits.count());
}

} // namespace

BENCHMARK(BM_RedrawRefitting)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedrawUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EightFits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixelFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SeriesRefitting)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SeriesUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Interleaved)->Unit(benchmark::kMicrosecond);

namespace {

class RatioReporter : public TirovaBench::SummaryReporter {
    void PrintSummary() override {
        const auto& refit = RunsOf("BM_RedrawRefitting");
        const auto& same = RunsOf("BM_RedrawUnchanged");
        const auto& fits = RunsOf("BM_EightFits");
        const auto& floor = RunsOf("BM_PixelFloor");
        const auto& turns = RunsOf("BM_Interleaved");
        const auto& seriesRefit = RunsOf("BM_SeriesRefitting");
        const auto& seriesSame = RunsOf("BM_SeriesUnchanged");
        std::printf("\nResults Plot redraw, 8 runs of 12 points:\n");
        if (!refit.empty() && !fits.empty())
            std::printf("  redraw fitting every run: %.1f us, 8 fits alone: %.1f us, ratio %.2f\n",
                        refit.begin()->second.real, fits.begin()->second.real,
                        refit.begin()->second.real / fits.begin()->second.real);
        if (!floor.empty())
            std::printf("  one plain fill and copy of the plot window's pixels: %.1f us\n", floor.begin()->second.real);
        if (!same.empty())
            std::printf("  redraw of unchanged points (no fit): %.1f us\n", same.begin()->second.real);
        if (!seriesRefit.empty() && !seriesSame.empty())
            std::printf("  its series without the painting: %.1f us fitting every run, %.1f us unchanged\n",
                        seriesRefit.begin()->second.real, seriesSame.begin()->second.real);
        if (!turns.empty()) {
            const auto& counters = turns.begin()->second.counters;
            const double ratio = counters.at("redraw_over_fits"), series = counters.at("series_over_fits");
            const double floor = counters.at("redraw_over_floor");
            std::printf("  interleaved, every run fitted again: redraw / (fits + one fill and copy of the window's "
                        "pixels) %.2f (target <= 2.00: %s), redraw / fits %.2f, series without the painting / "
                        "fits %.2f\n",
                        floor, floor <= 2.0 ? "met" : "NOT met", ratio, series);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    return TirovaBench::RunBenchmarks(argc, argv, &reporter);
}
