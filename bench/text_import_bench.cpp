// Importing a text recording beside a plain parse of the same file in C (the file read in one go, strtof over every
// field), both timed in each iteration, in alternating order. Targets at 1e7 samples on 4 channels: the import
// within 1.2 x the plain parse ("ratio"), and its peak memory at most the file's size plus 1.2 x the samples' size
// ("peak_over_allowed" at most 1). Peak memory is the peak resident growth of one import in a child process.
#include <benchmark/benchmark.h>

#include "bench/bench_main.h"
#include "bench/peak_memory.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "velmora_test.h"

namespace {

constexpr int kChannels = 4;

// A text recording of `samples` samples on each of 4 channels, written once per size and removed at exit.
class TextFile {
public:
    explicit TextFile(long samples) {
        path_ = "/tmp/tirova_text_import_bench_" + std::to_string(getpid()) + "_" + std::to_string(samples) + ".txt";
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        std::string out = "# Velmora text recording\ntitle: Bench\n";
        for (int c = 0; c < kChannels; ++c)
            out += "channel: Channel " + std::to_string(c + 1) + " [mV]\n";
        out += "record: 0.0001\n";
        char number[32];
        for (long i = 0; i < samples; ++i) {
            for (int c = 0; c < kChannels; ++c) {
                const float v = float(std::sin(0.001 * double(i) + c) * (c + 1) * 3.0 + 0.001 * double(i % 97));
                auto [p, ec] = std::to_chars(number, number + sizeof number, v);
                out.append(number, p);
                out += c + 1 < kChannels ? ' ' : '\n';
            }
            if (out.size() > (1 << 20)) {
                std::fwrite(out.data(), 1, out.size(), f);
                out.clear();
            }
        }
        out += "comment: 0.5 all QZ: <1e-06M> <Run 1>\n";
        std::fwrite(out.data(), 1, out.size(), f);
        size_ = std::ftell(f);
        std::fclose(f);
    }
    ~TextFile() { std::remove(path_.c_str()); }
    const std::string& Path() const { return path_; }
    long long Size() const { return size_; }

private:
    std::string path_;
    long long size_ = 0;
};

const TextFile& FileOf(long samples) {
    static std::map<long, std::unique_ptr<TextFile>> files;
    auto& f = files[samples];
    if (!f)
        f = std::make_unique<TextFile>(samples);
    return *f;
}

// The plain parse: the file in one go, then strtof over every field (lines that do not start with a number are
// passed over); the fields' sum, so that nothing is left out.
double PlainParse(const std::string& path, long& fields) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    char* text = static_cast<char*>(std::malloc(size_t(size) + 1));
    const size_t got = std::fread(text, 1, size_t(size), f);
    std::fclose(f);
    text[got] = 0;
    double sum = 0;
    fields = 0;
    for (char* p = text; *p;) {
        char* end = nullptr;
        const float v = std::strtof(p, &end);
        if (end == p) {
            char* line = std::strchr(p, '\n');
            if (!line)
                break;
            p = line + 1;
            continue;
        }
        sum += v;
        ++fields;
        p = end;
        while (*p == ' ' || *p == ',' || *p == '\t')
            ++p;
    }
    std::free(text);
    return sum;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_TextImport(benchmark::State& state) {
    const long samples = long(state.range(0));
    const TextFile& file = FileOf(samples);
    double importTime = 0, plainTime = 0;
    bool importFirst = true;
    for (auto _ : state) {
        double thisImport = 0;
        auto runImport = [&] {
            const auto start = std::chrono::steady_clock::now();
            VelmoraTest::RecordingDesc desc;
            std::wstring error;
            if (!VelmoraTest::ReadTextRecording(file.Path(), desc, error) ||
                desc.records[0].samples[0].size() != size_t(samples))
                state.SkipWithError("the import failed");
            benchmark::DoNotOptimize(desc);
            thisImport = Seconds(std::chrono::steady_clock::now() - start);
        };
        auto runPlain = [&] {
            const auto start = std::chrono::steady_clock::now();
            long fields = 0;
            benchmark::DoNotOptimize(PlainParse(file.Path(), fields));
            if (fields != samples * kChannels)
                state.SkipWithError("the plain parse missed fields");
            plainTime += Seconds(std::chrono::steady_clock::now() - start);
        };
        if (importFirst) {
            runImport();
            runPlain();
        } else {
            runPlain();
            runImport();
        }
        importFirst = !importFirst;
        importTime += thisImport;
        state.SetIterationTime(thisImport);
    }
    const long long peak = TirovaBench::PeakResidentGrowth([&] {
        VelmoraTest::RecordingDesc desc;
        std::wstring error;
        VelmoraTest::ReadTextRecording(file.Path(), desc, error);
    });
    const double sampleBytes = double(samples) * kChannels * sizeof(float);
    state.counters["ratio"] = importTime / plainTime;
    state.counters["plain_ms"] = 1000.0 * plainTime / double(state.iterations());
    state.counters["file_MB"] = double(file.Size()) / 1e6;
    state.counters["peak_MB"] = double(peak) / 1e6;
    state.counters["peak_over_allowed"] = double(peak) / (double(file.Size()) + 1.2 * sampleBytes);
}
BENCHMARK(BM_TextImport)->Arg(100000)->Arg(10000000)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    TirovaBench::ReturnLargeBlocksToTheSystem();
    return TirovaBench::RunBenchmarks(argc, argv);
}
