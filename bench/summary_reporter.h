#pragma once
// The console report of Google Benchmark, followed by one table that puts each operation
// beside its yardstick with the ratio between them, in plain decimals.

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

}  // namespace stashfolio::bench
