// The card search on a wallet of 100,000 cards, half of them in protected categories, timed
// beside its yardstick in the same iterations: one sequential read of the wallet plus
// deciphering the payload of every protected card, which is the least any search that reads
// every card must do. The "ratio" counter is search time over yardstick time.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <functional>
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

using Operation = std::function<bool(OpenedWallet&)>;

// Times the operation on the opened wallet in each iteration, each time after its yardstick;
// false (and the benchmark stopped) when the wallet or the operation failed.
bool runBesideYardstick(benchmark::State& state, BenchContext& context, const Operation& operation) {
    const MadeWallet* made = context.wallets.find(kHalfProtected);
    if (!made) return state.SkipWithError("the wallet could not be made"), false;
    OpenedWallet opened(made->path);
    if (!opened.ok()) return state.SkipWithError("the wallet does not open"), false;
    const std::vector<std::size_t> sizes = protectedPayloadSizes(opened.wallet());
    std::vector<std::uint8_t> scratch;
    double operationSeconds = 0;
    double yardstickSeconds = 0;
    for (auto _ : state) {
        yardstickSeconds += secondsOf([&] {
            benchmark::DoNotOptimize(readSequentially(made->path));
            decipherAll(opened.wallet().key(), sizes, scratch);
        });
        bool done = false;
        const double seconds = secondsOf([&] { done = operation(opened); });
        if (!done) return state.SkipWithError("the operation failed"), false;
        operationSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["MB"] = static_cast<double>(made->bytes) / 1e6;
    state.counters["baseline_ms"] = 1e3 * yardstickSeconds / iterations;
    state.counters["ratio"] = operationSeconds / yardstickSeconds;
    state.counters["protected"] = static_cast<double>(sizes.size());
    state.SetLabel("one read+decipher");
    return true;
}

// text: found nowhere, so every payload is read, deciphered and scanned to its end (a long
// and a short text), or found in one card's name.
void searchWallet(benchmark::State& state, BenchContext& context, const char* text) {
    forms::CardSearch search;
    const bool ran = runBesideYardstick(state, context, [&](OpenedWallet& opened) {
        benchmark::DoNotOptimize(search.search(text, opened.wallet()));
        return true;
    });
    if (ran) state.counters["hits"] = static_cast<double>(search.resultCount());
}

double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The whole wallet exported into a synced file. The export holds a small index of the cards,
// one category's card records and one payload at a time: "peak_growth_MB" is how much the
// peak resident size of the process grew while it ran.
void exportWallet(benchmark::State& state, BenchContext& context) {
    platform::PosixFileSystem files;
    const forms::FormCatalog forms;
    const std::string target = context.folder.file("export.txt");
    const auto strings = [](std::uint32_t id) { return "text " + std::to_string(id); };
    context.wallets.find(kHalfProtected);  // made before the peak is taken
    const double peakBefore = peakResidentMegabytes();
    const bool ran = runBesideYardstick(state, context, [&](OpenedWallet& opened) {
        return interchange::exportWalletToFile(files, target, opened.wallet(), forms, strings,
                                               {"bench", "Friday, 18 December 2026"}) ==
               interchange::ExportFileResult::Written;
    });
    if (ran) {
        state.counters["export_MB"] = static_cast<double>(fileBytes(target)) / 1e6;
        state.counters["peak_growth_MB"] = peakResidentMegabytes() - peakBefore;
    }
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
