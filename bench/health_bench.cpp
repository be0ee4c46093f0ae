// Wallet health: one lookup in an offline breach list of 1 GB, beside one pread of a page of
// the same file in the same iterations. The list is made in the run's scratch folder (about
// 21 million lines, in hash order by construction) and removed with it. And the whole health
// report over a wallet of 100,000 cards, a third of them protected, each with a password in
// its hidden field, beside the card search over the same wallet (breach lookups left out).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench_files.h"
#include "forms/card_search.h"
#include "health/breach_list.h"
#include "health/wallet_scan.h"
#include "summary_reporter.h"
#include "wallet_maker.h"

namespace stashfolio::bench {
namespace {

constexpr std::uint64_t kListBytes = 1000ull * 1000 * 1000;
constexpr std::size_t kLookupsPerIteration = 1000;
constexpr std::size_t kPage = 4096;

std::uint64_t mixed(std::uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

// The hash of line `index` of `lines`: its first eight bytes rise with the index, the rest
// are made from it, so any line can be named again without keeping the list.
health::Sha1 lineHash(std::uint64_t index, std::uint64_t lines) {
    health::Sha1 hash{};
    const std::uint64_t head = index * (UINT64_MAX / lines);
    for (int i = 0; i < 8; ++i) hash[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(head >> (56 - 8 * i));
    for (std::size_t i = 8; i < hash.size(); i += 8) {
        const std::uint64_t tail = mixed(index * 3 + i);
        for (std::size_t j = 0; j < 8 && i + j < hash.size(); ++j) hash[i + j] = static_cast<std::uint8_t>(tail >> (8 * j));
    }
    return hash;
}

// Each line is 40 hex digits, ':', a count of four digits and "\r\n".
constexpr std::uint64_t kLineBytes = 47;

bool writeList(const std::string& path, std::uint64_t lines) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string block;
    for (std::uint64_t i = 0; i < lines && out; ++i) {
        const health::Sha1 hash = lineHash(i, lines);
        for (const std::uint8_t byte : hash) {
            block += kHex[byte >> 4];
            block += kHex[byte & 15];
        }
        char count[8];
        std::snprintf(count, sizeof count, ":%04u\r\n", static_cast<unsigned>(1000 + mixed(i) % 9000));
        block += count;
        if (block.size() >= kYardstickBlock) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
            block.clear();
        }
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    return static_cast<bool>(out.flush());
}

struct BenchContext {
    ScratchFolder folder;
    std::string list = folder.file("breached.txt");
    std::uint64_t lines = kListBytes / kLineBytes;
    bool made = false;
    WalletCache wallets{folder};
};

// Every third category protected; every card's secret in the bank form's hidden field.
constexpr WalletShape kThirdProtected{"100k_cards_third_protected", 100000, 0, 50, 55, 3, true};

void breachLookup(benchmark::State& state, BenchContext& context) {
    if (!context.made && !(context.made = writeList(context.list, context.lines))) {
        return state.SkipWithError("the list could not be written");
    }
    health::BreachList::Opened opened = health::BreachList::open(context.list);
    if (!opened.list) return state.SkipWithError("the list was refused");
    const int fd = ::open(context.list.c_str(), O_RDONLY | O_CLOEXEC);
    std::mt19937_64 random(7);
    std::vector<char> page(kPage);
    double lookupSeconds = 0;
    double preadSeconds = 0;
    std::size_t wrong = 0;
    for (auto _ : state) {
        std::vector<health::Sha1> hashes;
        std::vector<off_t> offsets;
        for (std::size_t i = 0; i < kLookupsPerIteration; ++i) {
            health::Sha1 hash = lineHash(random() % context.lines, context.lines);
            if (i % 2 == 1) hash[19] ^= 1;  // half of them are not in the list
            hashes.push_back(hash);
            offsets.push_back(static_cast<off_t>(random() % (opened.list->size() / kPage) * kPage));
        }
        preadSeconds += secondsOf([&] {
            for (const off_t offset : offsets) benchmark::DoNotOptimize(::pread(fd, page.data(), kPage, offset));
        });
        const double seconds = secondsOf([&] {
            for (std::size_t i = 0; i < hashes.size(); ++i) {
                const health::BreachAnswer answer = opened.list->lookup(hashes[i]);
                wrong += answer.problem || (answer.count == 0) != (i % 2 == 1);
            }
        });
        lookupSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    ::close(fd);
    if (wrong != 0) return state.SkipWithError("a lookup gave a wrong answer");
    const double lookups = static_cast<double>(state.iterations() * kLookupsPerIteration);
    state.counters["MB"] = static_cast<double>(opened.list->size()) / 1e6;
    state.counters["baseline_ms"] = 1e3 * preadSeconds / static_cast<double>(state.iterations());
    state.counters["ratio"] = lookupSeconds / preadSeconds;
    state.counters["lookup_us"] = 1e6 * lookupSeconds / lookups;
    state.SetLabel("1000 page preads");
}

// The report and, as its yardstick, a search for a text found nowhere, which reads and
// deciphers every card too; both with the wallet's key, in the same iterations. secrets false:
// the dates alone, as the status bar's note needs them.
void healthReport(benchmark::State& state, BenchContext& context, bool secrets) {
    const MadeWallet* made = context.wallets.find(kThirdProtected);
    if (!made) return state.SkipWithError("the wallet could not be made");
    OpenedWallet opened(made->path);
    if (!opened.ok()) return state.SkipWithError("the wallet does not open");
    const forms::FormCatalog forms;
    const health::HealthCheck::Options options{std::chrono::year_month_day{std::chrono::year{2026}, std::chrono::month{1},
                                                                           std::chrono::day{1}},
                                               health::kDefaultDaysAhead, nullptr, secrets};
    forms::CardSearch search;
    double reportSeconds = 0;
    double searchSeconds = 0;
    std::size_t checked = 0;
    for (auto _ : state) {
        searchSeconds += secondsOf([&] { benchmark::DoNotOptimize(search.search("absent everywhere", opened.wallet())); });
        std::optional<health::HealthFindings> findings;
        const double seconds = secondsOf([&] { findings = health::checkWallet(opened.wallet(), forms, options); });
        if (!findings) return state.SkipWithError("the report failed");
        checked = findings->cardsChecked;
        reportSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    if (checked != kThirdProtected.cards) return state.SkipWithError("the report missed cards");
    state.counters["MB"] = static_cast<double>(made->bytes) / 1e6;
    state.counters["baseline_ms"] = 1e3 * searchSeconds / static_cast<double>(state.iterations());
    state.counters["ratio"] = reportSeconds / searchSeconds;
    state.SetLabel("one search");
}

void registerAll(BenchContext& context) {
    for (const bool secrets : {true, false}) {
        const std::string name = std::string(secrets ? "HealthReport/" : "HealthReport_DatesOnly/") +
                                 std::string(kThirdProtected.label);
        benchmark::RegisterBenchmark(name.c_str(),
                                     [&context, secrets](benchmark::State& state) { healthReport(state, context, secrets); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    benchmark::RegisterBenchmark("BreachLookup/1GB_list/1000_lookups",
                                 [&context](benchmark::State& state) { breachLookup(state, context); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
}

}  // namespace
}  // namespace stashfolio::bench

int main(int argc, char** argv) {
    return stashfolio::bench::runWithSummary<stashfolio::bench::BenchContext>(argc, argv, stashfolio::bench::registerAll);
}
