#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "offscreen.h"
#include "summary_reporter.h"
#include "views_bench.h"

namespace stashfolio::bench {

void withWallet(benchmark::State& state, ViewsBenchContext& context, const WalletShape& shape,
                const std::function<void(const MadeWallet&)>& body) {
    const MadeWallet* made = context.wallets.find(shape);
    if (!made) return state.SkipWithError("the wallet could not be made");
    body(*made);
}

void add(const std::string& name, std::function<void(benchmark::State&)> body, int iterations,
         benchmark::TimeUnit unit) {
    // With manual time, only what the body passes to SetIterationTime counts, so untimed set-up
    // may sit inside the loop.
    benchmark::RegisterBenchmark(name.c_str(), std::move(body))->UseManualTime()->Unit(unit)->Iterations(iterations);
}

}  // namespace stashfolio::bench

int main(int argc, char** argv) {
    stashfolio::bench::useOffscreenPlatformUnlessNamed();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    QApplication app(argc, argv);
    stashfolio::bench::ViewsBenchContext context;
    if (!context.folder.ok()) {
        std::fprintf(stderr, "cannot make a scratch folder under /tmp\n");
        return 1;
    }
    stashfolio::bench::registerTreeModelBenchmarks(context);
    stashfolio::bench::registerWindowViewsBenchmarks(context);
    stashfolio::bench::registerMillionViewsBenchmarks(context);
    stashfolio::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
