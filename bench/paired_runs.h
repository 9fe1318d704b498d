// What the benchmark programs share: a console report that also keeps every run's times and counters by
// benchmark and arguments (medians when repeated), for the ratios a program prints at the end, and the main that
// runs the benchmarks with such a report.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class PairedRunsReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median"))
                continue;
            const std::string name = run.run_name.str();
            const size_t slash = name.find('/');
            Entry& entry = m_runs[name.substr(0, slash)][slash == std::string::npos ? "" : name.substr(slash)];
            entry.cpu = run.GetAdjustedCPUTime();
            entry.real = run.GetAdjustedRealTime();
            for (const auto& [key, counter] : run.counters)
                entry.counters[key] = counter.value;
        }
    }

protected:
    struct Entry {
        double cpu = 0.0;
        double real = 0.0;
        std::map<std::string, double> counters;
    };
    // m_runs[benchmark name]["/arguments"]
    std::map<std::string, std::map<std::string, Entry>> m_runs;
};

template <class Reporter> int RunBenchmarksWith(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
