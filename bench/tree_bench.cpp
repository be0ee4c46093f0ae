// Benchmarks of the wallet tree's item model on real wallets: filling it from one listing of
// the wallet, judged against that listing alone, and adding one card to a filled model that a
// tree view shows, which must stay far below what a user notices at any wallet size.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QIcon>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "bench_files.h"
#include "views/wallet_tree_model.h"
#include "views_bench.h"
#include "wallet_maker.h"

namespace stashfolio::bench {
namespace {

constexpr WalletShape kTenThousand{"10k_cards", 10000, 0};
constexpr WalletShape kHundredThousand{"100k_cards", 100000, 0};
// 10,000 cards in the first category: the widest row of siblings an insert shifts.
constexpr WalletShape kBigCategoryAhead{"100k_cards_10k_in_first_category", 100000, 10000};

const QString kWalletName = QStringLiteral("bench.stw");

// Icons are not what is measured; a null icon is what a missing picture gives too.
views::WalletTreeModel::IconSource noIcons() {
    return [](int) { return QIcon(); };
}

// The listing alone: the yardstick of the fill.
void listAll(benchmark::State& state, ViewsBenchContext& context, const WalletShape& shape) {
    withWallet(state, context, shape, [&](const MadeWallet& made) {
        OpenedWallet opened(made.path);
        if (!opened.ok()) return state.SkipWithError("the wallet does not open");
        double seconds = 0;
        for (auto _ : state) {
            const double once = secondsOf([&] { benchmark::DoNotOptimize(opened.records().listAll().cards.data()); });
            seconds += once;
            state.SetIterationTime(once);
        }
        state.counters["MB"] = static_cast<double>(made.bytes) / 1e6;
        state.counters["baseline_ms"] = 1e3 * seconds / static_cast<double>(state.iterations());
        state.counters["ratio"] = 1;
        state.SetLabel("listAll");
    });
}

// The listing and the fill of a fresh model from it, beside the listing alone. The old model
// is freed outside the timing; refilling a model frees its old items inside fill().
void fillTree(benchmark::State& state, ViewsBenchContext& context, const WalletShape& shape) {
    withWallet(state, context, shape, [&](const MadeWallet& made) {
        OpenedWallet opened(made.path);
        if (!opened.ok()) return state.SkipWithError("the wallet does not open");
        double listing = 0;
        double filling = 0;
        int items = 0;
        for (auto _ : state) {
            auto model = std::make_unique<views::WalletTreeModel>(noIcons());
            store::WalletListing walletListing;
            const double listed = secondsOf([&] { walletListing = opened.records().listAll(); });
            const double filled = secondsOf([&] { model->fill(kWalletName, walletListing); });
            listing += listed;
            filling += filled;
            items = model->rowCount(model->rootIndex());
            state.SetIterationTime(listed + filled);
        }
        const double iterations = static_cast<double>(state.iterations());
        state.counters["MB"] = static_cast<double>(made.bytes) / 1e6;
        state.counters["baseline_ms"] = 1e3 * listing / iterations;
        state.counters["fill_ms"] = 1e3 * filling / iterations;
        state.counters["ratio"] = listing > 0 ? (listing + filling) / listing : 0;
        state.counters["fill_vs_list"] = listing > 0 ? filling / listing : 0;
        state.counters["categories"] = items;
        state.SetLabel("listAll");
    });
}

enum class Expanded { RootAndCategory, Everything };

// One new card in the middle of the first category of a filled model shown by a tree view;
// each insert is undone, untimed, so that every iteration meets the same model.
void insertCard(benchmark::State& state, ViewsBenchContext& context, const WalletShape& shape, Expanded expanded) {
    withWallet(state, context, shape, [&](const MadeWallet& made) {
        OpenedWallet opened(made.path);
        if (!opened.ok()) return state.SkipWithError("the wallet does not open");
        views::WalletTreeModel model(noIcons());
        model.fill(kWalletName, opened.records().listAll());
        QTreeView view;
        view.setUniformRowHeights(true);
        view.setModel(&model);
        view.resize(300, 600);
        view.show();
        const QModelIndex category = model.indexOfId(made.firstCategoryId);
        if (!category.isValid()) return state.SkipWithError("the first category is not in the tree");
        if (expanded == Expanded::Everything) {
            view.expandAll();
        } else {
            view.expand(model.rootIndex());
            view.expand(category);
        }
        QApplication::processEvents();

        const int siblings = model.rowCount(category);
        store::CardRecord card;
        card.setId(made.lastCardId + 1);
        card.setCategory(made.firstCategoryId);
        card.setIcon(1);
        card.setName(model.index(siblings / 2, 0, category).data().toString().append(u'x').toStdU16String());
        for (auto _ : state) {
            bool inserted = false;
            state.SetIterationTime(secondsOf([&] { inserted = model.insertCard(card); }));
            if (!inserted) return state.SkipWithError("the card was not inserted");
            model.removeItem(card.id());
            QApplication::processEvents();
        }
        state.counters["siblings"] = siblings;
    });
}

}  // namespace

void registerTreeModelBenchmarks(ViewsBenchContext& context) {
    for (const WalletShape& shape : {kTenThousand, kHundredThousand}) {
        const std::string label(shape.label);
        const int iterations = shape.cards <= 10000 ? 50 : 10;
        add("ListAll/" + label, [&context, shape](benchmark::State& s) { listAll(s, context, shape); }, iterations,
            benchmark::kMillisecond);
        add("FillTree/" + label, [&context, shape](benchmark::State& s) { fillTree(s, context, shape); }, iterations,
            benchmark::kMillisecond);
    }
    for (const WalletShape& shape : {kTenThousand, kHundredThousand, kBigCategoryAhead}) {
        const std::string label(shape.label);
        add("InsertCard/" + label,
            [&context, shape](benchmark::State& s) { insertCard(s, context, shape, Expanded::RootAndCategory); }, 1000,
            benchmark::kMicrosecond);
        add("InsertCard_AllExpanded/" + label,
            [&context, shape](benchmark::State& s) { insertCard(s, context, shape, Expanded::Everything); }, 200,
            benchmark::kMicrosecond);
    }
}

}  // namespace stashfolio::bench
