// What the check that the wallet's path still names the file the store holds adds to an
// append: the same append timed on a wallet whose file layer tells identities and on one whose
// layer tells none (so the store checks nothing), beside one fstat and one stat of the file.
// Syncs are left out on both sides, so the check is not lost in the disk's time.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "bench_files.h"
#include "store/records.h"
#include "unsynced_file_system.h"
#include "wallet_maker.h"

namespace stashfolio::bench {
namespace {

// The unsynced file layer that cannot tell any file's identity: the store checks nothing.
class IdentityBlindFileSystem final : public UnsyncedFileSystem {
public:
    std::optional<store::FileIdentity> identityOf(const std::string&) override { return std::nullopt; }
};

constexpr int kAppendsPerBatch = 64;

class AppendingWallet {
public:
    AppendingWallet(store::FileSystem& files, const std::string& path) : wallet_({files, clock_, host_}) {
        removeIfPresent(path);
        opened_ = wallet_.open(path, kPassword) == store::OpenResult::Created;
        record_.setId(1);
        record_.setName(u"Appended");
    }
    bool ok() const { return opened_; }
    bool append() { return wallet_.appendRecords({record_.bytes().begin(), record_.bytes().end()}); }
    bool checks() { return !wallet_.changedOnDisk() && wallet_.fileSize() > 0; }

private:
    platform::SystemClock clock_;
    SilentHost host_;
    store::WalletFile wallet_;
    store::CategoryRecord record_;
    bool opened_ = false;
};

// A batch of appends; each followed by one fstat and one stat of the file when a descriptor
// is given, as the check of the store makes them.
bool appendBatch(AppendingWallet& wallet, int fd = -1, const std::string& path = {}) {
    for (int i = 0; i < kAppendsPerBatch; ++i) {
        if (!wallet.append()) return false;
        if (fd < 0) continue;
        struct stat byDescriptor {}, byPath {};
        benchmark::DoNotOptimize(::fstat(fd, &byDescriptor));
        benchmark::DoNotOptimize(::stat(path.c_str(), &byPath));
    }
    return true;
}

// Three ways in each iteration, in turns so that none gains by its place: the append with
// the check, the append without it, and the append without it followed by one fstat and one
// stat made by the benchmark (the yardstick: what the check may cost at most).
void appendIdentityCheck(benchmark::State& state) {
    ScratchFolder folder;
    UnsyncedFileSystem telling;
    IdentityBlindFileSystem blind;
    const std::string uncheckedPath = folder.file("unchecked.stw");
    AppendingWallet checked(telling, folder.file("checked.stw"));
    AppendingWallet unchecked(blind, uncheckedPath);
    const int fd = ::open(uncheckedPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (!checked.ok() || !unchecked.ok() || fd < 0) return state.SkipWithError("the wallets cannot be made");

    double withCheck = 0, withoutCheck = 0, withCalls = 0;
    bool done = true;
    const std::function<void()> ways[] = {
        [&] { withCheck += secondsOf([&] { done = appendBatch(checked) && done; }); },
        [&] { withoutCheck += secondsOf([&] { done = appendBatch(unchecked) && done; }); },
        [&] { withCalls += secondsOf([&] { done = appendBatch(unchecked, fd, uncheckedPath) && done; }); },
    };
    for (auto _ : state) {
        const double before = withCheck;
        const auto turn = static_cast<std::size_t>(state.iterations());
        for (std::size_t i = 0; i < 3; ++i) ways[(turn + i) % 3]();
        if (!done) {
            state.SkipWithError("an append failed");
            break;
        }
        state.SetIterationTime(withCheck - before);
    }
    ::close(fd);
    if (state.error_occurred() || !checked.checks()) return;
    const double appends = static_cast<double>(state.iterations()) * kAppendsPerBatch;
    state.counters["append_us"] = 1e6 * withCheck / appends;
    state.counters["unchecked_us"] = 1e6 * withoutCheck / appends;
    state.counters["fstat_stat_us"] = 1e6 * (withCalls - withoutCheck) / appends;
    // What the check adds over what one fstat and one stat add; at most 1 is the aim.
    state.counters["ratio"] = (withCheck - withoutCheck) / (withCalls - withoutCheck);
    state.SetLabel("check vs one fstat+stat");
}

BENCHMARK(appendIdentityCheck)->Name("AppendIdentityCheck")->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
}  // namespace stashfolio::bench
