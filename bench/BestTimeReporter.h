#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Console output as usual, keeping the fastest time of every benchmark (robust against noise under
// repetitions), so a benchmark program can print its ratios against the baseline it measured in the same run.
class BestTimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const std::string name = run.run_name.function_name;
            const double t = run.GetAdjustedRealTime();
            auto it = best_.find(name);
            if (it == best_.end() || t < it->second) best_[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Printed after every benchmark has run: the program's ratios against its baseline.
    virtual void PrintSummary() const {}

    // The fastest time of the benchmark of that function name; -1 when it did not run.
    double Best(const std::string& name) const {
        auto it = best_.find(name);
        return it == best_.end() ? -1.0 : it->second;
    }

protected:
    std::map<std::string, double> best_;
};

// The main of a benchmark program: the benchmarks registered so far, run with `reporter`, then its summary.
inline int RunBenchmarks(int argc, char** argv, BestTimeReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
