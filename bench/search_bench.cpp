// The card search on a wallet of 100,000 cards, half of them in protected categories, timed
// beside its yardstick in the same iterations: one sequential read of the wallet plus
// deciphering the payload of every protected card, which is the least any search that reads
// every card must do. The "ratio" counter is search time over yardstick time.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_files.h"
#include "forms/card_search.h"
#include "interchange/wallet_export.h"
#include "platform/posix_file_system.h"
#include "store/record_walk.h"
#include "store/wallet_key.h"
#include "summary_reporter.h"
#include "wallet_maker.h"

namespace stashfolio::bench {
namespace {

constexpr WalletShape kHalfProtected{"100k_cards_half_protected", 100000, 0, 50, 55, 2};

struct BenchContext {
    ScratchFolder folder;
    WalletCache wallets{folder};
};

std::vector<std::size_t> protectedPayloadSizes(store::WalletFile& wallet) {
    std::vector<std::size_t> sizes;
    store::RecordWalker walker(*wallet.file());
    while (const auto record = walker.next()) {
        if (record->kind == store::RecordKind::Card && record->card().enciphered() == 1) {
            sizes.push_back(record->payloadLength());
        }
    }
    return sizes;
}

void decipherAll(const store::WalletKey& key, const std::vector<std::size_t>& sizes, std::vector<std::uint8_t>& buffer) {
    for (const std::size_t size : sizes) {
        if (buffer.size() < size) buffer.resize(size);
        store::applyWalletCipher(key, buffer.data(), size);
    }
    benchmark::DoNotOptimize(buffer.data());
}

// text: found nowhere, so every payload is read, deciphered and scanned to its end (a long
// and a short text), or found in one card's name.
void searchWallet(benchmark::State& state, BenchContext& context, const char* text) {
    const MadeWallet* made = context.wallets.find(kHalfProtected);
    if (!made) return state.SkipWithError("the wallet could not be made");
    OpenedWallet opened(made->path);
    if (!opened.ok()) return state.SkipWithError("the wallet does not open");
    const std::vector<std::size_t> sizes = protectedPayloadSizes(opened.wallet());
    std::vector<std::uint8_t> scratch;
    forms::CardSearch search;
    double searchSeconds = 0;
    double yardstickSeconds = 0;
    for (auto _ : state) {
        yardstickSeconds += secondsOf([&] {
            benchmark::DoNotOptimize(readSequentially(made->path));
            decipherAll(opened.wallet().key(), sizes, scratch);
        });
        const double seconds = secondsOf([&] { benchmark::DoNotOptimize(search.search(text, opened.wallet())); });
        searchSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["MB"] = static_cast<double>(made->bytes) / 1e6;
    state.counters["baseline_ms"] = 1e3 * yardstickSeconds / iterations;
    state.counters["ratio"] = searchSeconds / yardstickSeconds;
    state.counters["hits"] = static_cast<double>(search.resultCount());
    state.counters["protected"] = static_cast<double>(sizes.size());
    state.SetLabel("one read+decipher");
}

double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The whole wallet exported into a synced file beside the same yardstick. The export holds
// one category's card records and one payload at a time, so the peak resident size of the
// process should not move while it runs ("peak_growth_MB").
void exportWallet(benchmark::State& state, BenchContext& context) {
    const MadeWallet* made = context.wallets.find(kHalfProtected);
    if (!made) return state.SkipWithError("the wallet could not be made");
    OpenedWallet opened(made->path);
    if (!opened.ok()) return state.SkipWithError("the wallet does not open");
    const std::vector<std::size_t> sizes = protectedPayloadSizes(opened.wallet());
    std::vector<std::uint8_t> scratch;
    decipherAll(opened.wallet().key(), sizes, scratch);
    platform::PosixFileSystem files;
    forms::FormCatalog forms;
    const std::string target = context.folder.file("export.txt");
    const auto strings = [](std::uint32_t id) { return "text " + std::to_string(id); };
    double exportSeconds = 0;
    double yardstickSeconds = 0;
    const double peakBefore = peakResidentMegabytes();
    for (auto _ : state) {
        yardstickSeconds += secondsOf([&] {
            benchmark::DoNotOptimize(readSequentially(made->path));
            decipherAll(opened.wallet().key(), sizes, scratch);
        });
        interchange::ExportFileResult result{};
        const double seconds = secondsOf([&] {
            result = interchange::exportWalletToFile(files, target, opened.wallet(), forms, strings,
                                                     {"bench", "Friday, 18 December 2026"});
        });
        if (result != interchange::ExportFileResult::Written) return state.SkipWithError("the export failed");
        exportSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["MB"] = static_cast<double>(made->bytes) / 1e6;
    state.counters["export_MB"] = static_cast<double>(fileBytes(target)) / 1e6;
    state.counters["baseline_ms"] = 1e3 * yardstickSeconds / iterations;
    state.counters["ratio"] = exportSeconds / yardstickSeconds;
    state.counters["peak_growth_MB"] = peakResidentMegabytes() - peakBefore;
    state.SetLabel("one read+decipher");
    removeIfPresent(target);
}

}  // namespace
}  // namespace stashfolio::bench

int main(int argc, char** argv) {
    using namespace stashfolio::bench;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    BenchContext context;
    if (!context.folder.ok()) {
        std::fprintf(stderr, "cannot make a scratch folder under /tmp\n");
        return 1;
    }
    for (const char* text : {"absent everywhere", "visa", "Card 099999"}) {
        const std::string name = std::string("Search/") + std::string(kHalfProtected.label) + "/" + text;
        benchmark::RegisterBenchmark(name.c_str(), [&context, text](benchmark::State& state) {
            searchWallet(state, context, text);
        })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
    }
    benchmark::RegisterBenchmark(("Export/" + std::string(kHalfProtected.label)).c_str(),
                                 [&context](benchmark::State& state) { exportWallet(state, context); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
