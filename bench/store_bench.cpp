// Benchmarks of the wallet store on real files. Each operation is timed beside the plain
// file work it is judged against, in the same iterations: one sequential read of the wallet
// for operations that only read it, one durable copy of it for operations that write the
// wallet anew. The "ratio" counter is operation time over yardstick time.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench_files.h"
#include "store/rebuild.h"
#include "summary_reporter.h"
#include "wallet_maker.h"

namespace stashfolio::bench {
namespace {

constexpr WalletShape kThousand{"1k_cards", 1000, 0};
constexpr WalletShape kTenThousand{"10k_cards", 10000, 0};
// About 55 MB: the wallet of the front-of-file write.
constexpr WalletShape kHundredThousand{"100k_cards", 100000, 0};
// About 100 MB: the wallet of the large rebuild.
constexpr WalletShape kHundredMegabytes{"180k_cards", 180000, 0};
// About 565 MB: the wallet of a million cards.
constexpr WalletShape kMillion{"1m_cards", 1000000, 0};
// A first category of 10,000 unprotected cards, alone or ahead of 90,000 ordinary cards.
constexpr WalletShape kOneBigCategory{"10k_cards_in_one_category", 10000, 10000};
constexpr WalletShape kBigCategoryAhead{"100k_cards_10k_in_first_category", 100000, 10000};

struct BenchContext {
    ScratchFolder folder;
    WalletCache wallets{folder};

    // The copy that changing benchmarks work on, made anew for every iteration.
    std::string workPath() const { return folder.file("work.stw"); }
};

// The operation and its yardstick, each summed over the iterations; `copy` only where a copy
// of the file is timed beside a read yardstick.
struct Timings {
    double operation = 0;
    double yardstick = 0;
    double copy = 0;
};

void reportAgainstYardstick(benchmark::State& state, const Timings& timings, std::uint64_t fileBytes,
                            const char* yardstick) {
    if (state.error_occurred()) return;
    const double iterations = static_cast<double>(state.iterations());
    state.counters["MB"] = static_cast<double>(fileBytes) / 1e6;
    state.counters["baseline_ms"] = 1e3 * timings.yardstick / iterations;
    state.counters["ratio"] = timings.yardstick > 0 ? timings.operation / timings.yardstick : 0;
    if (timings.copy > 0) state.counters["vs_copy"] = timings.operation / timings.copy;
    state.SetLabel(yardstick);
}

using Operation = std::function<bool(OpenedWallet&)>;

// Times the operation once; false (and the benchmark stopped) when it failed.
bool timeOperation(benchmark::State& state, const Operation& operation, OpenedWallet& opened,
                   Timings& timings) {
    bool done = false;
    const double seconds = secondsOf([&] { done = operation(opened); });
    if (!done) {
        state.SkipWithError("the store operation failed");
        return false;
    }
    timings.operation += seconds;
    state.SetIterationTime(seconds);
    return true;
}

// An operation that leaves the wallet as it is: it runs on the made wallet itself, each time
// after one sequential read of the file.
void runBesideRead(benchmark::State& state, const MadeWallet& made, const Operation& operation) {
    OpenedWallet opened(made.path);
    if (!opened.ok()) return state.SkipWithError("the wallet does not open");
    Timings timings;
    for (auto _ : state) {
        timings.yardstick += secondsOf([&] { benchmark::DoNotOptimize(readSequentially(made.path)); });
        if (!timeOperation(state, operation, opened, timings)) break;
    }
    reportAgainstYardstick(state, timings, made.bytes, "one read");
}

// An operation that writes the wallet anew: each time the made wallet is copied durably to a
// fresh work file, and the operation runs on that copy. The copy is the yardstick.
void runBesideCopy(benchmark::State& state, const MadeWallet& made, const std::string& workPath,
                   const Operation& operation) {
    Timings timings;
    for (auto _ : state) {
        removeIfPresent(workPath);  // a copy onto a new file, as the rewrite makes one
        bool copied = false;
        timings.yardstick += secondsOf([&] { copied = copyFile(made.path, workPath); });
        if (!copied) {
            state.SkipWithError("the wallet could not be copied");
            break;
        }
        OpenedWallet opened(workPath);
        if (!opened.ok()) {
            state.SkipWithError("the copied wallet does not open");
            break;
        }
        if (!timeOperation(state, operation, opened, timings)) break;
    }
    removeIfPresent(workPath);
    reportAgainstYardstick(state, timings, made.bytes, "one copy+fsync");
}

// Runs `body` on the shape's wallet, made first when this is its first use.
void withWallet(benchmark::State& state, BenchContext& context, const WalletShape& shape,
                const std::function<void(const MadeWallet&)>& body) {
    const MadeWallet* made = context.wallets.find(shape);
    if (!made) return state.SkipWithError("the wallet could not be made");
    body(*made);
}

void listEverything(benchmark::State& state, BenchContext& context, const WalletShape& shape) {
    withWallet(state, context, shape, [&](const MadeWallet& made) {
        runBesideRead(state, made, [](OpenedWallet& opened) {
            const store::WalletListing listing = opened.records().listAll();
            benchmark::DoNotOptimize(listing.cards.data());
            return !listing.cards.empty();
        });
    });
}

// The walk alone, without keeping what it passes: what a listing costs beyond building it.
void countRecords(benchmark::State& state, BenchContext& context, const WalletShape& shape) {
    withWallet(state, context, shape, [&](const MadeWallet& made) {
        runBesideRead(state, made, [](OpenedWallet& opened) {
            const store::RecordCounts counts = opened.records().countRecords();
            benchmark::DoNotOptimize(counts);
            return counts.cards > 0;
        });
    });
}

void readLastCard(benchmark::State& state, BenchContext& context, const WalletShape& shape) {
    withWallet(state, context, shape, [&](const MadeWallet& made) {
        runBesideRead(state, made, [id = made.lastCardId](OpenedWallet& opened) {
            return opened.records().readCard(id).has_value();
        });
    });
}

std::optional<store::CardRecord> storedCardRecord(const MadeWallet& made, std::uint32_t id) {
    OpenedWallet opened(made.path);
    return opened.records().readCardRecord(id);
}

// The first card in the file, stored again with edited notes: it moves to the end.
void writeFirstCard(benchmark::State& state, BenchContext& context, const WalletShape& shape) {
    withWallet(state, context, shape, [&](const MadeWallet& made) {
        const auto record = storedCardRecord(made, made.firstCardId);
        if (!record) return state.SkipWithError("the first card is missing");
        const std::vector<std::uint8_t> edited = cardPayload(0, shape.notesUnits, true);
        runBesideCopy(state, made, context.workPath(), [&](OpenedWallet& opened) {
            store::CardRecord changed = *record;
            return opened.records().writeCard(changed, edited) != 0;
        });
    });
}

// A new card, a copy of the first one, appended behind the data: the walk that finds where the
// data end, and the syncs of the header saves and of the card before it counts as done.
void addCard(benchmark::State& state, BenchContext& context, const WalletShape& shape) {
    withWallet(state, context, shape, [&](const MadeWallet& made) {
        const auto record = storedCardRecord(made, made.firstCardId);
        if (!record) return state.SkipWithError("the first card is missing");
        const std::vector<std::uint8_t> payload = cardPayload(0, shape.notesUnits, true);
        runBesideCopy(state, made, context.workPath(), [&](OpenedWallet& opened) {
            store::CardRecord fresh = *record;
            fresh.setId(0);
            return opened.records().writeCard(fresh, payload) != 0;
        });
    });
}

// Appends as many bytes as a card takes to a file of its own and syncs them: the least an
// addition must cost. False when a call failed.
bool appendSynced(const std::string& path, std::size_t bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::vector<char> data(bytes, 'x');
    const bool done = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size()) && ::fsync(fd) == 0;
    ::close(fd);
    return done;
}

// As the desktop program adds a card: the wallet open and listed (neither is timed), then one
// card added by the same store call, which finds where the data end without a walk.
void addCardAfterListing(benchmark::State& state, BenchContext& context, const WalletShape& shape) {
    withWallet(state, context, shape, [&](const MadeWallet& made) {
        const auto record = storedCardRecord(made, made.firstCardId);
        if (!record) return state.SkipWithError("the first card is missing");
        const std::vector<std::uint8_t> payload = cardPayload(0, shape.notesUnits, true);
        const std::string workPath = context.workPath();
        const std::string appendPath = context.folder.file("append.bin");
        const Operation add = [&](OpenedWallet& opened) {
            store::CardRecord fresh = *record;
            fresh.setId(0);
            return opened.records().writeCard(fresh, payload) != 0;
        };
        Timings timings;
        for (auto _ : state) {
            removeIfPresent(workPath);
            OpenedWallet* listed = nullptr;
            std::optional<OpenedWallet> opened;
            if (copyFile(made.path, workPath)) opened.emplace(workPath);
            if (opened && opened->ok() && !opened->records().listAll().cards.empty()) listed = &*opened;
            if (!listed) {
                state.SkipWithError("the copied wallet does not open and list");
                break;
            }
            if (!timeOperation(state, add, *listed, timings)) break;
            bool appended = false;
            timings.yardstick += secondsOf([&] { appended = appendSynced(appendPath, record->bytes().size() + payload.size()); });
            if (!appended) {
                state.SkipWithError("the yardstick's append failed");
                break;
            }
        }
        removeIfPresent(workPath);
        removeIfPresent(appendPath);
        reportAgainstYardstick(state, timings, made.bytes, "one append+fsync");
    });
}

void deleteFirstCategory(benchmark::State& state, BenchContext& context, const WalletShape& shape) {
    withWallet(state, context, shape, [&](const MadeWallet& made) {
        runBesideCopy(state, made, context.workPath(), [id = made.firstCategoryId](OpenedWallet& opened) {
            return opened.records().deleteCategory(id) > 0;
        });
    });
}

// Enciphers every card of the first category, which holds 10,000 plain cards.
void encipherFirstCategory(benchmark::State& state, BenchContext& context, const WalletShape& shape) {
    withWallet(state, context, shape, [&](const MadeWallet& made) {
        runBesideCopy(state, made, context.workPath(), [id = made.firstCategoryId](OpenedWallet& opened) {
            return opened.wallet().setCardsEncryption(id, 1);
        });
    });
}

// The rebuild only reads the wallet and writes its repaired copy beside it, so it runs on the
// made wallet, beside one read of it. A plain copy of the wallet, synced or not as the
// rebuild's own copy is, is timed too (counter vs_copy); the rebuild's copy is removed,
// untimed, after each run.
void runRebuild(benchmark::State& state, BenchContext& context, const MadeWallet& made,
                Durability durability) {
    OpenedWallet opened(made.path, durability);
    if (!opened.ok()) return state.SkipWithError("the wallet does not open");
    const std::string rebuilt = store::rebuildCopyPath(made.path);
    const std::string plainCopy = context.workPath();
    const Operation operation = [](OpenedWallet& wallet) {
        return store::rebuildWallet(wallet.wallet()).has_value();
    };
    Timings timings;
    for (auto _ : state) {
        timings.yardstick += secondsOf([&] { benchmark::DoNotOptimize(readSequentially(made.path)); });
        if (!timeOperation(state, operation, opened, timings)) break;
        removeIfPresent(rebuilt);
        timings.copy += secondsOf([&] { copyFile(made.path, plainCopy, durability); });
        removeIfPresent(plainCopy);
    }
    reportAgainstYardstick(state, timings, made.bytes, "one read");
}

void rebuild(benchmark::State& state, BenchContext& context, const WalletShape& shape) {
    withWallet(state, context, shape, [&](const MadeWallet& made) {
        runRebuild(state, context, made, Durability::Synced);
    });
}

// The same with the copy never forced to the disk: the scan and the writing alone.
void rebuildUnsynced(benchmark::State& state, BenchContext& context, const WalletShape& shape) {
    withWallet(state, context, shape, [&](const MadeWallet& made) {
        runRebuild(state, context, made, Durability::Unsynced);
    });
}

using BenchmarkBody = void (*)(benchmark::State&, BenchContext&, const WalletShape&);

// Fixed counts keep the whole run to about a minute; files written durably cost the most.
int iterationsFor(const WalletShape& shape, bool writesWallet) {
    if (shape.cards <= 1000) return writesWallet ? 30 : 200;
    if (shape.cards <= 10000) return writesWallet ? 15 : 50;
    if (shape.cards <= 100000) return writesWallet ? 5 : 10;
    return writesWallet ? 3 : 5;
}

void add(BenchContext& context, const char* operation, BenchmarkBody body, const WalletShape& shape,
         bool writesWallet) {
    const std::string name = std::string(operation) + "/" + std::string(shape.label);
    benchmark::RegisterBenchmark(name.c_str(), [&context, body, shape](benchmark::State& state) {
        body(state, context, shape);
    })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterationsFor(shape, writesWallet));
}

void registerAll(BenchContext& context) {
    constexpr bool kReads = false;
    constexpr bool kWrites = true;
    for (const WalletShape& shape : {kThousand, kTenThousand, kHundredThousand, kMillion}) {
        add(context, "ListAll", listEverything, shape, kReads);
    }
    for (const WalletShape& shape : {kThousand, kTenThousand, kHundredThousand, kMillion}) {
        add(context, "CountRecords", countRecords, shape, kReads);
    }
    for (const WalletShape& shape : {kThousand, kTenThousand, kHundredThousand, kMillion}) {
        add(context, "ReadLastCard", readLastCard, shape, kReads);
    }
    for (const WalletShape& shape : {kThousand, kTenThousand, kHundredThousand, kMillion}) {
        add(context, "WriteFirstCard", writeFirstCard, shape, kWrites);
    }
    for (const WalletShape& shape : {kThousand, kTenThousand, kHundredThousand, kMillion}) {
        add(context, "AddCard", addCard, shape, kWrites);
    }
    for (const WalletShape& shape : {kThousand, kTenThousand, kHundredThousand, kMillion}) {
        add(context, "DeleteCategory", deleteFirstCategory, shape, kWrites);
    }
    for (const WalletShape& shape : {kHundredThousand, kMillion}) {
        add(context, "AddCardAfterListing", addCardAfterListing, shape, kWrites);
    }
    for (const WalletShape& shape : {kOneBigCategory, kBigCategoryAhead}) {
        add(context, "SetCardsEncryption", encipherFirstCategory, shape, kWrites);
    }
    for (const WalletShape& shape : {kThousand, kTenThousand, kHundredThousand, kHundredMegabytes}) {
        add(context, "RebuildWallet", rebuild, shape, kWrites);
    }
    for (const WalletShape& shape : {kHundredThousand, kHundredMegabytes}) {
        add(context, "RebuildWallet_NoFsync", rebuildUnsynced, shape, kWrites);
    }
}

}  // namespace
}  // namespace stashfolio::bench

int main(int argc, char** argv) {
    return stashfolio::bench::runWithSummary(argc, argv, &stashfolio::bench::registerAll);
}
