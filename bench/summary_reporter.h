#pragma once
// The console report of Google Benchmark, followed by one table that puts each operation
// beside its yardstick with the ratio between them, in plain decimals.

#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace stashfolio::bench {

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : benchmark::ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Row {
        std::string name;
        std::string yardstick;
        double megabytes;
        double operationMs;
        double yardstickMs;
        double ratio;
        double ratioToCopy;  // 0 when no copy was timed beside a read yardstick
    };
    std::vector<Row> rows_;
};

// The main of a benchmark program whose context holds a scratch folder: registers the
// benchmarks on the context and runs them with the summary table.
template <typename Context>
int runWithSummary(int argc, char** argv, void (*registerAll)(Context&)) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Context context;
    if (!context.folder.ok()) {
        std::fprintf(stderr, "cannot make a scratch folder under /tmp\n");
        return 1;
    }
    registerAll(context);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace stashfolio::bench
