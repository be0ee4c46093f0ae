// What keeping a wallet's earlier version and journalling its records cost, at 1,000,000
// cards (about 550 MB): a hard link where a rewrite replaces the wallet by rename, a clone or
// a copy where it is changed in place, each beside one durable copy of the file; and one
// journal append beside one append to the wallet.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "bench_files.h"
#include "platform/backup_shelf.h"
#include "platform/file_keeper.h"
#include "platform/system_clock.h"
#include "summary_reporter.h"
#include "wallet_maker.h"

namespace stashfolio::bench {
namespace {

constexpr WalletShape kMillion{"1m_cards", 1000000, 0};

struct KeeperContext {
    ScratchFolder folder;
    WalletCache wallets{folder};
    platform::SystemClock clock;
};

const char* keptText(platform::BackupShelf::Kept kept) {
    switch (kept) {
        case platform::BackupShelf::Kept::Linked: return "linked";
        case platform::BackupShelf::Kept::Cloned: return "cloned";
        case platform::BackupShelf::Kept::Copied: return "copied";
        case platform::BackupShelf::Kept::Skipped: return "skipped";
        case platform::BackupShelf::Kept::Failed: return "failed";
    }
    return "";
}

// Keeps the made wallet's content once per iteration, beside one durable copy of it (the
// yardstick). mayLink: as before a rewrite; else as before the first change in place.
void keepVersion(benchmark::State& state, KeeperContext& context, bool mayLink) {
    const MadeWallet* made = context.wallets.find(kMillion);
    if (!made) return state.SkipWithError("the wallet could not be made");
    OpenedWallet opened(made->path);
    if (!opened.ok()) return state.SkipWithError("the wallet does not open");
    platform::BackupShelf shelf(context.folder.file("backups"), 2, context.clock);
    const std::string yardstickCopy = context.folder.file("yardstick.stw");
    double kept = 0;
    double copied = 0;
    platform::BackupShelf::Kept how = platform::BackupShelf::Kept::Skipped;
    for (auto _ : state) {
        removeIfPresent(yardstickCopy);
        copied += secondsOf([&] { copyFile(made->path, yardstickCopy); });
        const double seconds = secondsOf([&] { how = shelf.keep(made->path, *opened.wallet().file(), mayLink, true); });
        if (how == platform::BackupShelf::Kept::Failed) return state.SkipWithError("the version was not kept");
        kept += seconds;
        state.SetIterationTime(seconds);
    }
    removeIfPresent(yardstickCopy);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["MB"] = static_cast<double>(made->bytes) / 1e6;
    state.counters["baseline_ms"] = 1e3 * copied / iterations;
    state.counters["ratio"] = copied > 0 ? kept / copied : 0;
    state.SetLabel(std::string(keptText(how)) + " vs one copy+fsync");
}

// The journal's entry for one card appended to the 1M-card wallet, beside the append itself:
// the ratio is what the journal adds to an addition.
void appendWithJournal(benchmark::State& state, KeeperContext& context) {
    const MadeWallet* made = context.wallets.find(kMillion);
    if (!made) return state.SkipWithError("the wallet could not be made");
    const std::string work = context.folder.file("journal-work.stw");
    removeIfPresent(work);
    if (!copyFile(made->path, work)) return state.SkipWithError("the wallet could not be copied");
    platform::FileKeeper keeper(context.folder.file("data"), {.keptVersions = 0}, context.clock);
    OpenedWallet opened(work);
    if (!opened.ok()) return state.SkipWithError("the wallet does not open");
    const auto record = opened.records().readCardRecord(made->lastCardId);
    if (!record) return state.SkipWithError("the last card is missing");
    const auto payload = cardPayload(1, kMillion.notesUnits);
    const std::string walletPath = work;
    double journal = 0;
    double without = 0;
    for (auto _ : state) {
        store::CardRecord card = *record;
        card.setEnciphered(0);
        card.setPayloadLength(static_cast<std::uint32_t>(payload.size()));
        std::vector<std::uint8_t> bytes(card.kSize + payload.size());
        std::copy(card.bytes().begin(), card.bytes().end(), bytes.begin());
        std::copy(payload.begin(), payload.end(), bytes.begin() + card.kSize);
        bool appended = true;
        without += secondsOf([&] { appended = opened.wallet().appendRecords(bytes); });
        if (!appended) return state.SkipWithError("the append failed");
        const double seconds =
            secondsOf([&] { keeper.recordsWritten(walletPath, opened.wallet().header(), {{std::span(bytes)}}); });
        journal += seconds;
        state.SetIterationTime(seconds);
    }
    removeIfPresent(work);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["MB"] = static_cast<double>(made->bytes) / 1e6;
    state.counters["baseline_ms"] = 1e3 * without / iterations;
    state.counters["ratio"] = without > 0 ? journal / without : 0;
    state.SetLabel("the append to the wallet");
}

void registerAll(KeeperContext& context) {
    benchmark::RegisterBenchmark("KeepVersion_BeforeRewrite/1m_cards",
                                 [&](benchmark::State& state) { keepVersion(state, context, true); })
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("KeepVersion_BeforeChangeInPlace/1m_cards",
                                 [&](benchmark::State& state) { keepVersion(state, context, false); })
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("JournalEntryOfAnAppendedCard/1m_cards",
                                 [&](benchmark::State& state) { appendWithJournal(state, context); })
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
}

}  // namespace
}  // namespace stashfolio::bench

int main(int argc, char** argv) {
    return stashfolio::bench::runWithSummary(argc, argv, &stashfolio::bench::registerAll);
}
