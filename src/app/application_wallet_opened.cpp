#include "app/application.h"
// The first wallet of the run, and what follows whenever a wallet was opened or created.

#include <QFileInfo>
#include <QTreeView>

#include "ui/commands/command_ids.h"
#include "app/earlier_versions.h"
#include "app/main_frame.h"
#include "app/merge_commands.h"
#include "app/mru_list.h"
#include "app/options_command.h"
#include "app/settings_store.h"
#include "app/wallet_access.h"
#include "app/wallet_file_watch.h"
#include "app/wallet_views.h"
#include "interchange/card_clipboard.h"
#include "store/wallet_file.h"
#include "ui/message_layer.h"

namespace stashfolio::app {
namespace {

namespace c = ui::commands;

constexpr std::uint32_t kErrorTitle = 500;

}  // namespace

// The wallet named on the command line, else the most recent one with its cached password,
// else the user is asked. A name relative to the folder the program started in is made whole,
// so that the recent list finds the wallet from any folder.
void Application::openFirstWallet(const QString& commandLine) {
    if (!commandLine.isEmpty()) {
        access_->open(QFileInfo(commandLine).absoluteFilePath(), {});
        return;
    }
    std::optional<RecentWallet> recent = recent_->entry(0);
    if (recent) {
        access_->open(QString::fromStdString(recent->path), std::string(recent->password.view()));
    } else {
        access_->open({}, {});
    }
}

// After a wallet was opened or created: the window shows it, and it heads the recent wallets.
void Application::walletOpened() {
    lockStateChanged(wallet_->isLocked());
    wallet_->getSettings(&security_, nullptr, nullptr);
    turnOnAutomaticLock();
    const bool cache = !wallet_->isLocked() && settings_->passwordCaching();
    recent_->putInFront(wallet_->path(), cache ? wallet_->passwordText() : std::string_view());
    refreshRecentMenu();
    find_->walletOpened();
    watch_->watch(QString::fromStdString(wallet_->path()));
    clipboard_->endCut();  // a cut from the wallet before stays there
    views_->fill();
    frame_->tree()->setFocus();
    recordActivity();
    offerRebuildOfHiddenRecords();
    merge_->offerConflictCopies();
    earlierVersions_->offerMissingCards();
}

// The first-run guide's offer, taken up: the wallet that opens next locks itself after the
// minutes it keeps (20 for a new one). A wallet that already does is left as it is.
void Application::turnOnAutomaticLock() {
    if (!automaticLockAsked_) return;
    automaticLockAsked_ = false;
    if (security_[store::security::kAutoLockOn] != 0) return;
    store::SecuritySettings wanted = security_;
    wanted[store::security::kAutoLockOn] = 1;
    if (!wallet_->setSettings(&wanted, nullptr, nullptr)) {
        messages_->show(frame_.get(), kSettingsNotWritten, kErrorTitle, {ui::MessageButtons::Ok, ui::MessageIcon::Error});
        return;
    }
    security_ = wanted;
}

// Damage that hides records from the tree is said once for each open, over the tree that
// shows what can be read; yes rebuilds as Tools > Rebuild does.
void Application::offerRebuildOfHiddenRecords() {
    constexpr std::uint32_t kHiddenRecordsText = 25140;
    constexpr std::uint32_t kHiddenRecordsTitle = 501;
    const auto unreached = wallet_->unreachedBytes();
    if (!unreached) return;
    const ui::MessageAnswer answer =
        messages_->show(frame_.get(), kHiddenRecordsText, kHiddenRecordsTitle,
                        {ui::MessageButtons::YesNo, ui::MessageIcon::Warning},
                        {std::to_string(unreached->count), std::to_string(unreached->offset)});
    if (answer == ui::MessageAnswer::Yes) route(c::kRebuild);
}
}  // namespace stashfolio::app
