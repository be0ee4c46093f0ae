// The desktop program's views at 100,000 and 1,000,000 cards, as the program sets them up:
// opening the wallet to a filled tree, expanding a category that holds every card, and adding,
// renaming and deleting one card. Each is timed beside the plain file work of the same
// iterations: one read of the wallet for opening and expanding, one copy plus fsync for the
// changes, which rewrite the wallet (an added card is appended instead).
//
// For the changes the store's own call and the window's work around it are timed apart: the
// window's part is what the views add to keep themselves in step, and it must stay far below
// what a user notices whatever the size of the wallet.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QTreeView>

#include <string>

#include "program_views.h"
#include "store/wallet_records.h"
#include "views/card_pane.h"
#include "views/wallet_tree_model.h"
#include "views_bench.h"

namespace stashfolio::bench {
namespace {

constexpr WalletShape kHundredThousand{"100k_cards", 100000, 0};
constexpr WalletShape kMillion{"1m_cards", 1000000, 0};
constexpr WalletShape kHundredThousandInOne{"100k_cards_in_one_category", 100000, 100000};
constexpr WalletShape kMillionInOne{"1m_cards_in_one_category", 1000000, 1000000};

void setCounters(benchmark::State& state, const MadeWallet& made, double operation, double yardstick) {
    const double iterations = static_cast<double>(state.iterations());
    state.counters["MB"] = static_cast<double>(made.bytes) / 1e6;
    state.counters["ms"] = 1e3 * operation / iterations;
    state.counters["baseline_ms"] = 1e3 * yardstick / iterations;
    state.counters["ratio"] = yardstick > 0 ? operation / yardstick : 0;
}

// The made wallet opened by the program's window and views, handed to `measure`.
template <typename Measure>
void withProgram(benchmark::State& state, ViewsBenchContext& context, const WalletShape& shape, Measure measure) {
    withWallet(state, context, shape, [&](const MadeWallet& made) {
        OpenedWallet opened(made.path);
        if (!opened.ok()) return state.SkipWithError("the wallet does not open");
        ProgramViews program(opened.wallet());
        if (!program.hasResources()) return state.SkipWithError("the resource library is not beside the benchmark");
        measure(made, opened, program);
    });
}

// Opening: the wallet's file opened with its password, the tree filled and shown with the
// categories listed beside it, up to the paint of both views.
void openToFilledTree(benchmark::State& state, ViewsBenchContext& context, const WalletShape& shape) {
    withProgram(state, context, shape, [&](const MadeWallet& made, OpenedWallet& opened, ProgramViews& program) {
        store::WalletFile& wallet = opened.wallet();
        double opening = 0;
        double reading = 0;
        for (auto _ : state) {
            program.views().clear();
            wallet.close();
            QApplication::processEvents();
            reading += secondsOf([&] { readSequentially(made.path); });
            const double once = secondsOf([&] {
                wallet.open(made.path, kPassword);
                program.views().fill();
                program.paint();
            });
            if (!wallet.isOpen()) return state.SkipWithError("the wallet did not open again");
            opening += once;
            state.SetIterationTime(once);
        }
        setCounters(state, made, opening, reading);
        state.SetLabel("one read");
        state.counters["categories"] = program.views().treeModel().rowCount(program.views().treeModel().rootIndex());
    });
}

// Expanding the one category of every card, up to the tree's paint; then one step to the end
// of what the tree shows, as the user dragging the scroll bar to its end, and a jump to the
// last card.
void expandBigCategory(benchmark::State& state, ViewsBenchContext& context, const WalletShape& shape) {
    withProgram(state, context, shape, [&](const MadeWallet& made, OpenedWallet&, ProgramViews& program) {
        program.views().fill();
        QApplication::processEvents();
        QTreeView& tree = *program.frame().tree();
        double expanding = 0;
        double scrolling = 0;
        double revealing = 0;
        double reading = 0;
        int rows = 0;
        for (auto _ : state) {
            reading += secondsOf([&] { readSequentially(made.path); });
            const QModelIndex category = program.views().treeModel().indexOfId(made.firstCategoryId);
            const double once = secondsOf([&] {
                tree.expand(category);
                program.paint();
            });
            scrolling += secondsOf([&] {
                tree.verticalScrollBar()->setValue(tree.verticalScrollBar()->maximum());
                program.paint();
            });
            rows = program.views().treeModel().rowCount(category);
            revealing += secondsOf([&] {
                tree.scrollTo(program.views().treeModel().revealId(made.lastCardId));
                program.paint();
            });
            expanding += once;
            state.SetIterationTime(once);
            program.views().fill();  // the first rows only again
            QApplication::processEvents();
        }
        setCounters(state, made, expanding, reading);
        state.SetLabel("one read");
        state.counters["scroll_to_end_ms"] = 1e3 * scrolling / static_cast<double>(state.iterations());
        state.counters["rows_shown"] = rows;
        // Selecting the last card (one found, say) fetches every row before it.
        state.counters["reveal_last_ms"] = 1e3 * revealing / static_cast<double>(state.iterations());
    });
}

// Selecting the one category of every card, as a click on its name does: the contents view
// lists its cards beside the tree, up to the paint of both views.
void selectBigCategory(benchmark::State& state, ViewsBenchContext& context, const WalletShape& shape) {
    withProgram(state, context, shape, [&](const MadeWallet& made, OpenedWallet&, ProgramViews& program) {
        program.views().fill();
        QApplication::processEvents();
        double selecting = 0;
        double reading = 0;
        for (auto _ : state) {
            reading += secondsOf([&] { readSequentially(made.path); });
            const double once = secondsOf([&] {
                program.views().selectById(made.firstCategoryId, true);
                program.paint();
            });
            selecting += once;
            state.SetIterationTime(once);
            program.views().selectById(0, false);
            QApplication::processEvents();
        }
        setCounters(state, made, selecting, reading);
        state.SetLabel("one read");
    });
}

// A changed wallet for the change benchmarks: a copy of the made one, opened, its tree filled
// and its first category expanded, as the user sees it before the change.
struct ChangedWallet {
    ChangedWallet(ViewsBenchContext& context, const MadeWallet& made)
        : path(context.folder.file("changed.stw")), copied(copyFile(made.path, path)), opened(path),
          program(opened.wallet()) {
        program.views().fill();
        program.frame().tree()->expand(program.views().treeModel().indexOfId(made.firstCategoryId));
        QApplication::processEvents();
    }
    ~ChangedWallet() { removeIfPresent(path); }
    bool ok() const { return copied && opened.ok() && program.hasResources(); }

    std::string path;
    bool copied;
    OpenedWallet opened;
    ProgramViews program;
};

// The copy plus fsync of the wallet, the yardstick of a rewrite.
double copyAndSync(ViewsBenchContext& context, const std::string& path) {
    const std::string copy = context.folder.file("yardstick.stw");
    removeIfPresent(copy);
    const double seconds = secondsOf([&] { copyFile(path, copy); });
    removeIfPresent(copy);
    return seconds;
}

void setChangeCounters(benchmark::State& state, const MadeWallet& made, double store, double window,
                       double yardstick) {
    setCounters(state, made, store + window, yardstick);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["store_ms"] = 1e3 * store / iterations;
    state.counters["window_ms"] = 1e3 * window / iterations;
    state.counters["vs_copy"] = yardstick > 0 ? store / yardstick : 0;  // the store's call alone
    state.SetLabel("copy+fsync");
}

// A new card in the first category, made by the store as New card makes it; the window then
// shows it selected and opened for editing, as New card leaves it, up to the paint.
void addCard(benchmark::State& state, ViewsBenchContext& context, const WalletShape& shape) {
    withWallet(state, context, shape, [&](const MadeWallet& made) {
        ChangedWallet changed(context, made);
        if (!changed.ok()) return state.SkipWithError("the copied wallet does not open");
        app::WalletViews& views = changed.program.views();
        double store = 0;
        double window = 0;
        double yardstick = 0;
        for (auto _ : state) {
            yardstick += copyAndSync(context, changed.path);
            std::uint32_t id = 0;
            store::CardRecord created;
            store += secondsOf([&] { id = views.records().createCard(502, made.firstCategoryId, {}, &created); });
            if (id == 0) return state.SkipWithError("the card was not added");
            const double once = secondsOf([&] {
                views.switchRightSide(app::RightSide::Card);
                views.cardPane().requestOpenForEdit();
                views.showCreatedCard(created);
                QApplication::processEvents();  // the selected card opens
                changed.program.paint();
            });
            window += once;
            state.SetIterationTime(once);
        }
        setChangeCounters(state, made, store, window, yardstick);
    });
}

// A card of the first category renamed through the tree's rename box, as the user commits it;
// the store's rename of the same card alone is timed in the same iterations.
void renameCard(benchmark::State& state, ViewsBenchContext& context, const WalletShape& shape) {
    withWallet(state, context, shape, [&](const MadeWallet& made) {
        ChangedWallet changed(context, made);
        if (!changed.ok()) return state.SkipWithError("the copied wallet does not open");
        app::WalletViews& views = changed.program.views();
        views::WalletTreeModel& tree = views.treeModel();
        double store = 0;
        double whole = 0;
        double yardstick = 0;
        int turn = 0;
        for (auto _ : state) {
            yardstick += copyAndSync(context, changed.path);
            const QString name = QStringLiteral("Renamed %1").arg(++turn);
            const QModelIndex card = tree.indexOfId(made.firstCardId);
            bool renamed = true;
            // In turns first, so that neither always meets the disk just after the yardstick.
            const auto storeAlone = [&] {
                store += secondsOf([&] { renamed &= views.records().renameCard(made.firstCardId + 1, name.toStdString()); });
            };
            if (turn % 2 == 0) storeAlone();
            const double once = secondsOf([&] {
                renamed &= tree.setData(card, name, Qt::EditRole);
                changed.program.paint();
            });
            if (turn % 2 == 1) storeAlone();
            if (!renamed) return state.SkipWithError("the card was not renamed");
            whole += once;
            state.SetIterationTime(once);
        }
        // The window's part: the rename box's commit less the store's rename alone.
        setChangeCounters(state, made, store, whole - store, yardstick);
    });
}

// A card of the first category deleted by the store as Delete does; the window then lets go
// of its items, up to the paint.
void deleteCard(benchmark::State& state, ViewsBenchContext& context, const WalletShape& shape) {
    withWallet(state, context, shape, [&](const MadeWallet& made) {
        ChangedWallet changed(context, made);
        if (!changed.ok()) return state.SkipWithError("the copied wallet does not open");
        app::WalletViews& views = changed.program.views();
        double store = 0;
        double window = 0;
        double yardstick = 0;
        std::uint32_t id = made.firstCardId;
        for (auto _ : state) {
            yardstick += copyAndSync(context, changed.path);
            bool deleted = false;
            store += secondsOf([&] { deleted = views.records().deleteCard(id); });
            if (!deleted) return state.SkipWithError("the card was not deleted");
            const double once = secondsOf([&] {
                views.forgetItem(id);
                QApplication::processEvents();
                changed.program.paint();
            });
            window += once;
            state.SetIterationTime(once);
            ++id;
        }
        setChangeCounters(state, made, store, window, yardstick);
    });
}

}  // namespace

void registerMillionViewsBenchmarks(ViewsBenchContext& context) {
    for (const WalletShape& shape : {kHundredThousand, kMillion}) {
        const std::string label(shape.label);
        const int changes = 4;
        add("OpenToFilledTree/" + label, [&context, shape](benchmark::State& s) { openToFilledTree(s, context, shape); },
            3, benchmark::kMillisecond);
        add("AddCard/" + label, [&context, shape](benchmark::State& s) { addCard(s, context, shape); }, changes,
            benchmark::kMillisecond);
        add("RenameCard/" + label, [&context, shape](benchmark::State& s) { renameCard(s, context, shape); }, changes,
            benchmark::kMillisecond);
        add("DeleteCard/" + label, [&context, shape](benchmark::State& s) { deleteCard(s, context, shape); }, changes,
            benchmark::kMillisecond);
    }
    for (const WalletShape& shape : {kHundredThousandInOne, kMillionInOne}) {
        add("ExpandBigCategory/" + std::string(shape.label),
            [&context, shape](benchmark::State& s) { expandBigCategory(s, context, shape); }, 3,
            benchmark::kMillisecond);
        add("SelectBigCategory/" + std::string(shape.label),
            [&context, shape](benchmark::State& s) { selectBigCategory(s, context, shape); }, 3,
            benchmark::kMillisecond);
        // The new card's name sorts behind every other, so the rows up to it are fetched.
        add("AddCard/" + std::string(shape.label), [&context, shape](benchmark::State& s) { addCard(s, context, shape); },
            4, benchmark::kMillisecond);
    }
}

}  // namespace stashfolio::bench
