// Add Response over windows of 1e5, 1e6 and 1e7 samples, beside a plain loop that reads the same samples through
// the same host reader and sums them. Targets: Add Response reaches at least 0.8 of the plain loop's throughput, and
// the heap it needs does not grow with the window.
//
// Memory: this program replaces the global operator new and delete and keeps the bytes in use and their peak.
// A measured call starts a fresh peak at the bytes in use, so its peak growth is the most heap it had in use beyond
// what was there before it. After the timed runs, "calc_peak_bytes" is the largest peak growth of three response
// calculations (the read of the window: the module's and the host reader's heap), and "add_peak_bytes" the
// smallest of three whole Add Response calls (the smallest, because the stand-in host logs every change notice in
// a growing list whose occasional reallocation is the host's, not the call's).
#include <benchmark/benchmark.h>

#include "bench/bench_main.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "core/document.h"
#include "velmora_test.h"

namespace {

std::atomic<long long> g_inUse{0};
std::atomic<long long> g_peak{0};

void Note(long long delta) {
    const long long now = g_inUse += delta;
    long long peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

// A heap block carries its size in front of it, so that delete knows what it frees.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block)
        throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    Note((long long)size);
    return block + kHeader;
}

void Free(void* p) {
    if (!p)
        return;
    unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
    Note(-(long long)*reinterpret_cast<std::size_t*>(block));
    std::free(block);
}

// Peak heap growth of one call.
template <class F> long long PeakGrowth(F&& call) {
    const long long before = g_inUse.load();
    g_peak = before;
    call();
    return g_peak.load() - before;
}

constexpr LONG kChannel = 0;

// One recording per window length, with a document whose cell (4, 2) takes the response: the recording holds the
// window and a little more.
struct Setup {
    explicit Setup(LONG window) : window(window) {
        VelmoraTest::StartFramework();
        VelmoraTest::RecordingDesc desc;
        desc.title = L"Bench";
        desc.channels = {{L"Tension", L"mN"}};
        VelmoraTest::RecordDesc record;
        record.sampleInterval = 0.0001;
        record.samples.resize(1);
        record.samples[0].resize(size_t(window) + 1000);
        for (size_t i = 0; i < record.samples[0].size(); ++i)
            record.samples[0][i] = float(std::sin(0.001 * double(i)) * 5.0 + 2.0);
        desc.records.push_back(std::move(record));
        recording = VelmoraTest::OpenRecording(desc);
        doc = new Tirova::Document(recording->HostObject(), nullptr, 0);
        doc->AddRef();
        doc->SetUpDocument(0);
        doc->SetCellText(4, 1, L"0.5");
        recording->SelectRange({0, 0}, {window, 0});
        doc->selection[0] = RecordPosition(0, 0);
        doc->selection[1] = RecordPosition(window, 0);
        // Once before measuring: the texts and ids that the module loads at their first use.
        doc->AddResponse(4, 2, kChannel, Qor::String(L"0.5"));
    }
    LONG window;
    VelmoraTest::Recording* recording = nullptr;
    Tirova::Document* doc = nullptr;
};

Setup& SetupFor(LONG window) {
    static std::map<LONG, std::unique_ptr<Setup>> setups;
    auto& s = setups[window];
    if (!s)
        s = std::make_unique<Setup>(window);
    return *s;
}

void BM_AddResponse(benchmark::State& state) {
    Setup& s = SetupFor(LONG(state.range(0)));
    auto add = [&] { s.doc->AddResponse(4, 2, kChannel, Qor::String(L"0.5")); };
    for (auto _ : state) {
        add();
        benchmark::DoNotOptimize(s.doc->tableData->GetCell(4, 2)->result);
    }
    if (!s.doc->tableData->GetCell(4, 2)->hasResponse)
        state.SkipWithError("no response");
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    long long calc = 0, whole = -1;
    for (int i = 0; i < 3; ++i) {
        calc = std::max(calc, PeakGrowth([&] { s.doc->CalculateResponse(4, 2); }));
        const long long w = PeakGrowth(add);
        whole = whole < 0 ? w : std::min(whole, w);
    }
    state.counters["calc_peak_bytes"] = double(calc);
    state.counters["add_peak_bytes"] = double(whole);
}

// The samples through the host's reader in blocks of 512, summed: what reading the window costs at least.
void PlainLoop(Setup& s) {
    double sum = 0;
    ITrazelReader* reader = nullptr;
    s.doc->dataAccess->OpenReader(TRAZEL_KIND_SAMPLES, kChannel, 0, 0, 0x7FFFFFFF, 0, &reader);
    float buffer[512];
    for (LONG left = s.window; left > 0;) {
        DWORD got = 0;
        reader->Read(DWORD(std::min<LONG>(left, 512)), buffer, &got);
        if (!got)
            break;
        for (DWORD i = 0; i < got; ++i)
            sum += buffer[i];
        left -= LONG(got);
    }
    reader->Release();
    benchmark::DoNotOptimize(sum);
}

void BM_PlainLoop(benchmark::State& state) {
    Setup& s = SetupFor(LONG(state.range(0)));
    auto loop = [&] { PlainLoop(s); };
    for (auto _ : state)
        loop();
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    state.counters["peak_bytes"] = double(PeakGrowth(loop));
}

// The two in turns, each timed on its own, so that the load of a shared machine falls on both alike: the ratio of
// Add Response's throughput to the plain loop's.
void BM_Interleaved(benchmark::State& state) {
    Setup& s = SetupFor(LONG(state.range(0)));
    using Clock = std::chrono::steady_clock;
    Clock::duration add{}, loop{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        s.doc->AddResponse(4, 2, kChannel, Qor::String(L"0.5"));
        const auto t1 = Clock::now();
        PlainLoop(s);
        add += t1 - t0;
        loop += Clock::now() - t1;
    }
    state.counters["throughput_ratio"] = double(loop.count()) / double(add.count());
}

void Windows(benchmark::internal::Benchmark* b) {
    for (int64_t n : {100000, 1000000, 10000000})
        b->Arg(n);
    b->ArgName("samples")->Unit(benchmark::kMillisecond);
}

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }

BENCHMARK(BM_AddResponse)->Apply(Windows);
BENCHMARK(BM_PlainLoop)->Apply(Windows);
BENCHMARK(BM_Interleaved)->Apply(Windows);

namespace {

// The console report, then for each window Add Response's throughput as a share of the plain loop's, from the
// interleaved runs (medians when repeated).
class RatioReporter : public TirovaBench::SummaryReporter {
    void PrintSummary() override {
        std::printf("\nAdd Response throughput / plain loop throughput (target >= 0.80):\n");
        for (const auto& [key, run] : RunsOf("BM_Interleaved"))
            if (auto ratio = run.counters.find("throughput_ratio"); ratio != run.counters.end())
                std::printf("  %-18s %.2f\n", key.c_str(), ratio->second);
    }
};

} // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    return TirovaBench::RunBenchmarks(argc, argv, &reporter);
}
