// What the module's benchmark programs share: which runs a summary reads, and their main.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace TirovaBench {

// A single run, or the median of repeated ones: the runs a program's summary is made of.
inline bool IsSummarisedRun(const benchmark::BenchmarkReporter::Run& run) {
    return !run.error_occurred &&
           (run.run_type != benchmark::BenchmarkReporter::Run::RT_Aggregate || run.aggregate_name == "median");
}

// The console report, then a summary made of the summarised runs.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (IsSummarisedRun(run))
                Take(run.run_name.str(), run);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        PrintSummary();
    }

protected:
    virtual void Take(const std::string& name, const Run& run) = 0;
    virtual void PrintSummary() = 0;
};

// Runs the registered benchmarks through the given reporter; the program's exit code.
inline int RunBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace TirovaBench
