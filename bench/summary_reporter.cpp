/*
 * Prints the usual console output and gathers one row per successful measured run, then writes
 * them all as a single table at the end. Rows must be held back until then because the name column
 * is as wide as the longest name. The figures come from counters the benchmarks set under matching
 * names.
 */
#include "summary_reporter.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace stashfolio::bench {
namespace {

double counterOf(const benchmark::BenchmarkReporter::Run& run, const char* name) {
    const auto found = run.counters.find(name);
    // A counter the benchmark never set reads as 0.
    return found == run.counters.end() ? 0.0 : found->second.value;
}

double millisecondsOf(const benchmark::BenchmarkReporter::Run& run) {
    // The adjusted time is per iteration in the run's own unit; dividing by units per second gives
    // seconds. So 2500 microseconds / 1e6 * 1e3 is 2.5 ms.
    return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
}

}  // namespace

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
        rows_.push_back({run.benchmark_name(), run.report_label, counterOf(run, "MB"),
                         millisecondsOf(run), counterOf(run, "baseline_ms"), counterOf(run, "ratio"),
                         counterOf(run, "vs_copy")});
    }
}

void SummaryReporter::Finalize() {
    ConsoleReporter::Finalize();
    if (rows_.empty()) return;
    std::size_t nameWidth = std::string("operation").size();
    for (const Row& row : rows_) nameWidth = std::max(nameWidth, row.name.size());
    const auto padded = [nameWidth](const std::string& name) {
        // The width is the maximum over the heading and all rows, so this subtraction cannot wrap
        // below zero.
        return name + std::string(nameWidth - name.size(), ' ');
    };

    std::ostream& out = GetOutputStream();
    char line[160];
    std::snprintf(line, sizeof line, " %9s %11s  %-16s %12s %7s %8s\n", "file MB", "op ms", "yardstick",
                  "yardstick ms", "ratio", "vs copy");
    out << '\n' << padded("operation") << line;
    for (const Row& row : rows_) {
        char toCopy[16] = "-";
        // Zero means no copy was timed, and the dash stays.
        if (row.ratioToCopy > 0) std::snprintf(toCopy, sizeof toCopy, "%.2f", row.ratioToCopy);
        std::snprintf(line, sizeof line, " %9.2f %11.3f  %-16s %12.3f %7.2f %8s\n", row.megabytes,
                      row.operationMs, row.yardstick.c_str(), row.yardstickMs, row.ratio, toCopy);
        // The name is streamed outside the fixed buffer, so a long one is not cut.
        out << padded(row.name) << line;
    }
    out.flush();
}

}  // namespace stashfolio::bench
