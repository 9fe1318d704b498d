// What the module's benchmark programs share: a console report that also keeps every run's times and counters by
// benchmark and arguments (medians when repeated), for the summary a program prints at the end, and their main.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace TirovaBench {

// A single run, or the median of repeated ones: the runs a program's summary is made of.
inline bool IsSummarisedRun(const benchmark::BenchmarkReporter::Run& run) {
    return !run.error_occurred &&
           (run.run_type != benchmark::BenchmarkReporter::Run::RT_Aggregate || run.aggregate_name == "median");
}

// What a summary reads of one run.
struct RunFigures {
    double cpu = 0.0;  // adjusted CPU time per iteration, in the benchmark's time unit
    double real = 0.0; // adjusted real time per iteration, likewise
    std::map<std::string, double> counters;
};

// The console report, then the program's summary of the summarised runs.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!IsSummarisedRun(run))
                continue;
            const std::string name = run.run_name.str();
            const size_t slash = name.find('/');
            RunFigures& figures = runs_[name.substr(0, slash)][slash == std::string::npos ? "" : name.substr(slash)];
            figures.cpu = run.GetAdjustedCPUTime();
            figures.real = run.GetAdjustedRealTime();
            for (const auto& [key, counter] : run.counters)
                figures.counters[key] = counter.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        PrintSummary();
    }

protected:
    virtual void PrintSummary() = 0;

    // A benchmark's runs by their arguments ("/20"; "" for a benchmark without any); empty when it did not run.
    const std::map<std::string, RunFigures>& RunsOf(const std::string& benchmark) const {
        static const std::map<std::string, RunFigures> none;
        auto it = runs_.find(benchmark);
        return it == runs_.end() ? none : it->second;
    }

private:
    std::map<std::string, std::map<std::string, RunFigures>> runs_; // [benchmark name]["/arguments"]
};

// Runs the registered benchmarks, through the given reporter or else the library's own; the program's exit code.
inline int RunBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (reporter)
        benchmark::RunSpecifiedBenchmarks(reporter);
    else
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace TirovaBench
