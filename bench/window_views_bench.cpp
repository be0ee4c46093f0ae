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

#include <QAction>
#include <QApplication>
#include <QListView>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/main_frame.h"
#include "app/menu_builder.h"
#include "ui/resource_library.h"
#include "app/settings_store.h"
#include "app/shell_state.h"
#include "app/wallet_views.h"
#include "forms/card_forms.h"
#include "media/media_set.h"
#include "options/font_set.h"
#include "platform/registry_store.h"
#include "platform/system_clock.h"
#include "store/records.h"
#include "views/card_pane.h"
#include "views/notes_editor.h"
#include "views/wallet_tree_model.h"
#include "views_bench.h"

namespace stashfolio::bench {
namespace {

constexpr WalletShape kOneBigCategory{"100k_cards_in_one_category", 100000, 100000};

class SilentPlayer final : public media::SoundPlayer {
public:
    void play(std::span<const std::uint8_t>) override {}
    void stop() override {}
};

// The program's window and views over an opened wallet, without menus, commands or dialogs.
class ProgramViews {
public:
    explicit ProgramViews(store::WalletFile& wallet)
        : library_(ui::ResourceLibrary::load()),
          settings_(registry_, clock_, [](std::uint32_t) { return std::string(); }),
          actions_([this](int id) { return text(id); }, [](int) {}),
          frame_(app::MainFrameServices{settings_, [this](int id) { return text(id); },
                                        [this](int command) { return actions_.action(command); },
                                        [this](int image) { return QIcon(media_.artwork().toolbarImages().image(image)); },
                                        QIcon()}),
          notes_(*frame_.notes(), fonts_, nullptr),
          views_(app::WalletViewsServices{frame_, wallet, forms_, fonts_, notes_, media_, host_, panes_,
                                          [this](int id) { return text(id); }, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}),
          programIcons_(frame_.contents()->itemDelegate()) {
        frame_.resize(1000, 700);
        frame_.show();
        frame_.layOut();
    }

    app::MainFrame& frame() { return frame_; }
    app::WalletViews& views() { return views_; }
    bool hasResources() const { return library_ != nullptr; }

    // The views as the program sets them up, or every item measured on its own; then they lay
    // out and paint again.
    void setUniformSizes(bool uniform) {
        frame_.tree()->setUniformRowHeights(uniform);
        frame_.contents()->setUniformItemSizes(uniform);
        frame_.contents()->setItemDelegate(uniform ? programIcons_ : &measuredIcons_);
        frame_.tree()->doItemsLayout();
        frame_.contents()->doItemsLayout();
        paint();
        QApplication::processEvents();
    }

    // Paints the visible views now, laying them out first where a change left that pending.
    void paint() {
        frame_.tree()->viewport()->repaint();
        if (frame_.contents()->isVisible()) frame_.contents()->viewport()->repaint();
    }

private:
    QString text(int id) const { return library_ ? library_->windowText(static_cast<std::uint32_t>(id)) : QString(); }

    std::unique_ptr<ui::ResourceLibrary> library_;
    platform::MemoryRegistry registry_;
    platform::SystemClock clock_;
    app::SettingsStore settings_;
    app::CommandActions actions_;
    options::FontSet fonts_{std::nullopt};
    media::MediaSet media_{{}, std::make_unique<SilentPlayer>()};
    forms::FormCatalog forms_;
    app::MainFrame frame_;
    views::NotesEditor notes_;
    app::PaneFacts panes_;
    SilentHost host_;
    app::WalletViews views_;
    QAbstractItemDelegate* programIcons_;
    QStyledItemDelegate measuredIcons_;
};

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
