#include "app/application.h"
// The main window: its menus and shortcuts, the views in it, and what it shows of the lock.

#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeView>

#include "ui/commands/command_ids.h"
#include "ui/commands/command_tables.h"
#include "app/idle_update.h"
#include "app/main_frame.h"
#include "app/menu_builder.h"
#include "app/mru_list.h"
#include "app/recent_menu.h"
#include "app/shell_commands.h"
#include "app/status_bar.h"
#include "app/toolbar_table.h"
#include "app/wallet_access.h"
#include "app/wallet_commands.h"
#include "app/wallet_health.h"
#include "app/wallet_reload.h"
#include "app/wallet_views.h"
#include "interchange/card_clipboard.h"
#include "media/media_set.h"
#include "store/wallet_file.h"
#include "ui/message_layer.h"
#include "views/notes_editor.h"

namespace stashfolio::app {
namespace {

namespace c = ui::commands;

constexpr int kMainMenu = 101;
constexpr int kCardMenu = 181;
constexpr int kAccelerators = 105;
constexpr int kLockedStatusText = 251;
constexpr int kUnlockedStatusText = 252;
constexpr int kLockStatusPart = 2;

}  // namespace

bool Application::createMainFrame() {
    actions_ = std::make_unique<CommandActions>([this](int id) { return text(id); },
                                                [this](int command) { route(command); });
    media::Artwork& artwork = media_->artwork();
    frame_ = std::make_unique<MainFrame>(MainFrameServices{
        *settings_, [this](int id) { return text(id); },
        [this](int command) { return actions_->action(command); },
        [&artwork](int image) { return artwork.toolbarIcon(image); },
        artwork.programIcon()});

    if (const auto menu = readMenuResource(kMainMenu)) {
        QMenuBar* bar = buildMenuBar(menu->menu, *actions_, frame_.get()).release();
        bar->setAccessibleName(text(MainFrame::kMenuBarName));
        frame_->setMenuBar(bar);
        for (QMenu* popup : bar->findChildren<QMenu*>()) wireMenu(*popup);
        if (!bar->actions().isEmpty()) fileMenu_ = bar->actions().first()->menu();
        refreshRecentMenu();
    }
    if (const auto menu = readMenuResource(kCardMenu)) {
        cardMenu_ = buildPopupMenu(menu->menu, 0, *actions_, frame_.get());
        wireMenu(*cardMenu_);
        for (QMenu* popup : cardMenu_->findChildren<QMenu*>()) wireMenu(*popup);
    }
    if (const auto accelerators = readAcceleratorResource(kAccelerators)) {
        actions_->applyAccelerators(accelerators->accelerators);
    }
    actions_->addShortcutsTo(*frame_);

    notes_ = std::make_unique<views::NotesEditor>(*frame_->notes(), *fonts_,
                                                  [this] { frame_->tree()->setFocus(); });
    // Typing notes is use of the program: the inactivity lock waits.
    QObject::connect(frame_->notes(), &QPlainTextEdit::textChanged, frame_.get(), [this] { recordActivity(); });
    createViews();
    commands_ = std::make_unique<ShellCommands>(ShellCommandServices{
        *frame_, *wallet_, *actions_, panes_, cardMenu_.get(), [this] {
            if (idle_) idle_->run();
        },
        [this] { rebuildWallet(); }, [this] { requestIdleUpdate(); },
        [this](int command) { return notes_->zoomCommand(command) || notes_->textCommand(command); },
        [this] { return notes_->textSizeLevel(); },
        [this](int command) { return walletCommand(command); }, [this] { views_->renameSelection(); },
        [this] {
            if (!letGoOfCard()) return;
            views_->storePendingCard();
            wallet_->lock();
        },
        [this] { confirmPassword(); }, [this] { return deviceManagerFound(); }});
    idle_ = std::make_unique<IdleUpdate>(
        *frame_, *wallet_, *actions_, *commands_, panes_, [this](int id) { return text(id); },
        [this] { return access_ ? access_->pathBeingOpened() : QString(); });
    host_->setOwner(frame_.get());
    frame_->setCloseHandler([this] {
        if (stage_ == Stage::Running && !letGoOfCard()) return false;
        storeAndSave();
        return true;
    });
    frame_->restorePlacement();
    frame_->layOut();
    frame_->activateWindow();
    frame_->tree()->setFocus();
    requestIdleUpdate();
    return true;
}

void Application::createViews() {
    views_ = std::make_unique<WalletViews>(WalletViewsServices{
        *frame_, *wallet_, forms_, *fonts_, *notes_, *media_, *host_, panes_,
        [this](int id) { return text(id); }, [this] { requestIdleUpdate(); }, [this] { recordActivity(); },
        [this] { return confirmPassword(); }, [this](int command) { commands_->route(command); },
        [this](int menuId) { return popupMenu(menuId); },
        [this] {
            if (walletCommands_) walletCommands_->walletInformation();
        },
        [this](const QString& text, bool secret) {
            if (clipboard_) {
                clipboard_->copyText(text, secret ? interchange::TextPrivacy::Secret : interchange::TextPrivacy::Ordinary);
            }
        },
        viewers_.get(),
        [this](const QString& value, const QString& fieldLabel) {
            if (clipboard_) clipboard_->copySecret(value, fieldLabel.toStdString());
        },
        [this](const views::OpenCard& card) {
            if (reload_) reload_->storeRefused(card);
        },
        [this](const QString& fieldLabel) {
            return health_ ? health_->generateSecret(fieldLabel) : std::nullopt;
        }});
    createWalletHealth();
}

// The right-button menus of the tree and the contents view, made once from the resource library.
QMenu* Application::popupMenu(int menuId) {
    auto& made = popupMenus_[menuId];
    if (!made) {
        const auto menu = readMenuResource(menuId);
        if (!menu) return nullptr;
        made = buildPopupMenu(menu->menu, 0, *actions_, frame_.get());
        wireMenu(*made);
        for (QMenu* popup : made->findChildren<QMenu*>()) wireMenu(*popup);
    }
    return made.get();
}

// A menu greys what is not available as it drops down, and the status bar explains the entry
// under the pointer until the menus close.
void Application::wireMenu(QMenu& menu) {
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [this, &menu] {
        applyMenuState(menu, [this](int id) { return commands_->isAvailable(id); },
                       commands_->notesTextLevel());
    });
    QObject::connect(&menu, &QMenu::hovered, &menu, [this](QAction* action) {
        const auto kind = action->menu() ? c::MenuHighlight::SubMenuTitle : c::MenuHighlight::CommandItem;
        frame_->statusPanel()->setPartText(0, text(c::statusHelpFor(kind, action->data().toInt())));
    });
    QObject::connect(&menu, &QMenu::aboutToHide, &menu, [this] {
        frame_->statusPanel()->setPartText(0, text(c::statusHelpFor(c::MenuHighlight::MenuClosed, 0)));
    });
}

void Application::refreshRecentMenu() {
    if (fileMenu_ && recent_) buildRecentMenu(*fileMenu_, recent_->paths(), *actions_);
}

// The wallet reports changes of its lock state; they are handled once the call that caused
// them has returned, as a posted message would be.
void Application::connectWallet() {
    wallet_->setOwner([this](bool locked) {
        QTimer::singleShot(0, frame_.get(), [this, locked] { lockStateChanged(locked); });
    });
    lockStateChanged(wallet_->isLocked());
}

void Application::lockStateChanged(bool locked) {
    if (!frame_) return;
    // The lock button shows whether the wallet is locked.
    const int image = locked ? kLockedImage : kToolbarEntries[4].image;
    actions_->action(c::kLockToggle)->setIcon(media_->artwork().toolbarIcon(image));
    // Locking hides what protected categories hold: back to the root, all collapsed.
    views_->lockStateChanged(locked);
    if (health_) health_->refreshNote();
    if (wallet_->isOpen()) {
        frame_->statusPanel()->setPartText(kLockStatusPart, text(locked ? kLockedStatusText : kUnlockedStatusText));
        frame_->statusPanel()->setPartIcon(kLockStatusPart, media_->artwork().statusIcon(
            locked ? media::StatusIcon::Locked : media::StatusIcon::Unlocked));
    } else {
        frame_->statusPanel()->setPartText(kLockStatusPart, QString());
        frame_->statusPanel()->setPartIcon(kLockStatusPart, QPixmap());
    }
    requestIdleUpdate();
}
}  // namespace stashfolio::app
