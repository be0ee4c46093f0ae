// Benchmarks of the main window's views as the program sets them up: the real main window with
// its wallet tree and contents view, and the program's view logic that fills them from an
// opened wallet and keeps them in step. One card is added to an expanded category of 100,000
// cards and selected, as the New card and Paste commands do once the card is in the file, and
// the views lay out and paint.
//
// The same views as they were before they took uniform sizes, every row and icon measured on
// its own (the icons by their names, as a plain item delegate measures them), are timed in the
// same iterations: that is the yardstick, and the ratio says how much of it is left.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QTreeView>

#include <memory>
#include <optional>
#include <string>

#include "app/wallet_views.h"
#include "store/records.h"
#include "views/card_pane.h"
#include "program_views.h"
#include "views/wallet_tree_model.h"
#include "views_bench.h"

namespace stashfolio::bench {
namespace {

constexpr WalletShape kOneBigCategory{"100k_cards_in_one_category", 100000, 100000};

enum class RightSide { CardPane, ListedCards };

// The record of a card not yet shown, named to land among the middle of its siblings.
store::CardRecord newCardRecord(const MadeWallet& made, ProgramViews& program) {
    const views::WalletTreeModel& tree = program.views().treeModel();
    const QModelIndex category = tree.indexOfId(made.firstCategoryId);
    const QString middle = tree.index(tree.rowCount(category) / 2, 0, category).data().toString();
    store::CardRecord card;
    card.setId(made.lastCardId + 1);
    card.setCategory(made.firstCategoryId);
    card.setForm(502);
    card.setIcon(1);
    card.setName((middle + u'x').toStdU16String());
    return card;
}

// One added and selected card, timed up to the views' next paint; then it goes again, untimed.
double addAndSelect(ProgramViews& program, const store::CardRecord& card, RightSide side) {
    app::WalletViews& views = program.views();
    if (side == RightSide::CardPane) {
        views.cardPane().clear();
        views.switchRightSide(app::RightSide::Card);  // as New card leaves it
    }
    QApplication::processEvents();
    const double seconds = secondsOf([&] {
        views.showStoredCard(card, true, true);
        program.paint();
    });
    QApplication::processEvents();  // the selected card is opened, and found missing
    views.forgetItem(card.id());
    QApplication::processEvents();
    return seconds;
}

void addAndSelectCard(benchmark::State& state, ViewsBenchContext& context, RightSide side) {
    withWallet(state, context, kOneBigCategory, [&](const MadeWallet& made) {
        OpenedWallet opened(made.path);
        if (!opened.ok()) return state.SkipWithError("the wallet does not open");
        ProgramViews program(opened.wallet());
        if (!program.hasResources()) return state.SkipWithError("the resource library is not beside the benchmark");
        app::WalletViews& views = program.views();
        views.fill();
        const QModelIndex category = views.treeModel().indexOfId(made.firstCategoryId);
        program.frame().tree()->expand(category);
        views.selectById(made.firstCategoryId, true);  // the contents view lists its cards
        QApplication::processEvents();
        const store::CardRecord card = newCardRecord(made, program);

        double uniform = 0;
        double measured = 0;
        for (auto _ : state) {
            program.setUniformSizes(false);
            const double without = addAndSelect(program, card, side);
            program.setUniformSizes(true);
            const double with = addAndSelect(program, card, side);
            measured += without;
            uniform += with;
            state.SetIterationTime(with);
        }
        const double iterations = static_cast<double>(state.iterations());
        state.counters["baseline_ms"] = 1e3 * measured / iterations;
        state.counters["ratio"] = measured > 0 ? uniform / measured : 0;
        state.counters["before_vs_after"] = uniform > 0 ? measured / uniform : 0;
        state.counters["siblings"] = views.treeModel().rowCount(category);
        state.SetLabel("no uniform sizes");
    });
}

}  // namespace

void registerWindowViewsBenchmarks(ViewsBenchContext& context) {
    add("AddAndSelectCard_Tree/" + std::string(kOneBigCategory.label),
        [&context](benchmark::State& s) { addAndSelectCard(s, context, RightSide::CardPane); }, 10,
        benchmark::kMillisecond);
    add("AddAndSelectCard_TreeAndContents/" + std::string(kOneBigCategory.label),
        [&context](benchmark::State& s) { addAndSelectCard(s, context, RightSide::ListedCards); }, 10,
        benchmark::kMillisecond);
}

}  // namespace stashfolio::bench
