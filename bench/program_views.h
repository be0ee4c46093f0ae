#pragma once
// The program's main window and views over an opened wallet, as the program sets them up,
// without menus, commands or dialogs: what the views benchmarks time.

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
#include "app/settings_store.h"
#include "app/shell_state.h"
#include "app/wallet_views.h"
#include "forms/card_forms.h"
#include "media/media_set.h"
#include "options/font_set.h"
#include "platform/registry_store.h"
#include "platform/system_clock.h"
#include "ui/resource_library.h"
#include "views/notes_editor.h"
#include "wallet_maker.h"

namespace stashfolio::bench {

class SilentPlayer final : public media::SoundPlayer {
public:
    void play(std::span<const std::uint8_t>) override {}
    void stop() override {}
};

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
                                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}),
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

}  // namespace stashfolio::bench
