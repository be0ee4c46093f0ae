#pragma once
// The benchmarks of the views: one run shares a scratch folder and the wallets made in it.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "bench_files.h"
#include "wallet_maker.h"

namespace stashfolio::bench {

struct ViewsBenchContext {
    ScratchFolder folder;
    WalletCache wallets{folder};
};

// Runs body on the made wallet of that shape; the benchmark fails when it cannot be made.
void withWallet(benchmark::State& state, ViewsBenchContext& context, const WalletShape& shape,
                const std::function<void(const MadeWallet&)>& body);

// A benchmark that times itself, run a fixed number of iterations.
void add(const std::string& name, std::function<void(benchmark::State&)> body, int iterations,
         benchmark::TimeUnit unit);

// The tree's item model on its own (tree_bench.cpp).
void registerTreeModelBenchmarks(ViewsBenchContext& context);
// The main window's views as the program sets them up (window_views_bench.cpp).
void registerWindowViewsBenchmarks(ViewsBenchContext& context);
// Opening, expanding and changing at 100,000 and 1,000,000 cards (million_views_bench.cpp).
void registerMillionViewsBenchmarks(ViewsBenchContext& context);

}  // namespace stashfolio::bench
