#include "app/application.h"
// The modules over the open wallet, made once the window stands: its access and lock, the
// clipboard, its commands, and what follows another program's changes to its file.

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>

#include "app/earlier_versions.h"
#include "app/held_content_rescue.h"
#include "app/inactivity_lock.h"
#include "app/main_frame.h"
#include "app/merge_commands.h"
#include "app/mru_list.h"
#include "app/password_prompt.h"
#include "app/status_bar.h"
#include "app/wallet_file_watch.h"
#include "app/wallet_reload.h"
#include "app/wallet_views.h"
#include "interchange/card_clipboard.h"
#include "interchange/clipboard_expiry.h"
#include "media/media_set.h"
#include "options/font_set.h"
#include "platform/file_keeper.h"
#include "platform/wallet_path_probe.h"
#include "store/wallet_file.h"
#include "sync/device_sync.h"
#include "sync/linux_device_service.h"
#include "ui/message_layer.h"
#include "ui/resource_library.h"

namespace stashfolio::app {

// Wallets and forms files travel to the devices as they are; the devices are read once now, and
// again whenever they are offered. A device that does not answer holds up start-up no longer
// than the reading's time limit.
void Application::createDeviceSync() {
    sync::DeviceService* service = seams_.devices;
    if (!service) {
        systemDevices_ = std::make_unique<sync::LinuxDeviceService>();
        service = systemDevices_.get();
    }
    const std::optional<std::string>& home = seams_.environment->home;
    devices_ = std::make_unique<sync::DeviceSync>(*service, home ? QString::fromStdString(*home) : QDir::homePath());
    devices_->registerWithService();
    devices_->readProfiles();
}

bool Application::deviceManagerFound() { return devices_ && devices_->findDeviceManager().has_value(); }

std::vector<sync::DeviceProfile> Application::deviceProfiles() {
    if (!devices_) return {};
    devices_->readProfiles();
    return devices_->profiles();
}

// The inactivity lock and the password prompt; every dialog over the wallet registers with the
// lock, which closes it as cancelled when it fires.
void Application::createWalletAccess() {
    dialogs_ = walletDialogs();
    lock_ = std::make_unique<InactivityLock>(InactivityLockServices{
        clock_, security_, [this] { views_->storePendingCard(); },
        [this] {
            if (wallet_->isOpen() && !wallet_->isLocked()) wallet_->lock();
        },
        [this] { QMetaObject::invokeMethod(frame_.get(), &QWidget::close, Qt::QueuedConnection); }});
    prompt_ = std::make_unique<PasswordPrompt>(PasswordPromptServices{
        *library_, *messages_, *settings_, clock_, media_->artwork().icon(media::kPasswordPromptIcon),
        [this](const std::string& path, std::string_view password) {
            recent_->putInFront(path, password);
            refreshRecentMenu();
        },
        registration(), [this] { recent_->forgetPasswords(); }, seams_.milliseconds});
    access_ = std::make_unique<WalletAccess>(WalletAccessServices{
        *frame_, *wallet_, *messages_, [this] { return confirmPassword(); }, dialogs_.choices,
        [this] { walletOpened(); },
        [this] { QMetaObject::invokeMethod(frame_.get(), &QWidget::close, Qt::QueuedConnection); },
        platform::examineWalletPath});
    clipboard_ = std::make_unique<interchange::CardClipboard>(
        *QGuiApplication::clipboard(), forms_,
        [this](std::uint32_t id) { return text(static_cast<int>(id)).toStdString(); });
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, frame_.get(),
                     [this] { clipboardChanged(); });
    clipboardChanged();
    createClipboardExpiry();
    walletCommands_ = std::make_unique<WalletCommands>(WalletCommandServices{
        *frame_, *wallet_, files_, forms_, *messages_, *views_, *access_, *recent_, *clipboard_, dialogs_,
        [this] { return confirmPassword(); }, [this] { refreshRecentMenu(); }, [this] { recordActivity(); },
        [this] { return reload_ && reload_->settleNow(); }});
    merge_ = std::make_unique<MergeCommands>(MergeCommandServices{
        *frame_, *wallet_, files_, clock_, *host_, *messages_, *views_,
        seams_.dialogs.choices.existingWalletPath ? seams_.dialogs.choices.existingWalletPath
                                                  : [this] { return chooseWalletToMerge(); },
        [this](store::WalletFile& wallet) { return unlockWallet(wallet); }});
    // Documents go to the desktop as addresses do, watched, so that no program for them is said.
    FindDialogs findDialogs = seams_.findDialogs;
    if (!findDialogs.opener) findDialogs.opener = urlOpener();
    find_ = std::make_unique<FindCommands>(FindCommandServices{
        *frame_, *wallet_, files_, clock_, forms_, *messages_, *library_, *fonts_, media_->artwork().smallIcons(),
        *views_, *settings_, formsFolder(),
        [this] { return confirmPassword(); }, registration(), std::move(findDialogs)});
    earlierVersions_ = std::make_unique<EarlierVersions>(EarlierVersionsServices{
        *frame_, *wallet_, files_, *keeper_, *messages_, *library_, registration(),
        [this] { views_->storePendingCard(); },
        [this] {
            lockStateChanged(wallet_->isLocked());
            views_->fill();
        }});
    lock_->start();
    lock_->recordActivity();
}

// Paste is offered while the clipboard holds a card. A cut that left the clipboard is over:
// its card stays where it is.
void Application::clipboardChanged() {
    panes_.clipboardCard = clipboard_->hasCardOnClipboard();
    if (clipboard_->cutCardId() == 0) {
        clipboard_->endCut();
        if (views_) views_->setCutCard(0);
    }
    requestIdleUpdate();
}

// A copied value or card leaves the clipboard after 30 seconds; the status bar counts down.
void Application::createClipboardExpiry() {
    clipboardExpiry_ = std::make_unique<interchange::ClipboardExpiry>(
        *QGuiApplication::clipboard(), [this](interchange::ExpiryState state, int secondsLeft) {
            const std::string shown = interchange::expiryStatusText(
                state, secondsLeft, [this](std::uint32_t id) { return text(static_cast<int>(id)).toStdString(); },
                clipboardExpiry_->what());
            frame_->statusPanel()->setPartText(
                0, shown.empty() ? text(MainFrame::kStatusIdleText) : QString::fromStdString(shown));
        },
        kClipboardSeconds, seams_.clipboardTick);
    clipboard_->setExpiry(clipboardExpiry_.get());
}

// A wallet that another program replaces, changes or removes while it is open.
void Application::createWalletReload() {
    reload_ = std::make_unique<WalletReload>(WalletReloadServices{
        *frame_, *wallet_, files_, *messages_, *views_, dialogs_.copyPath, [this] { return confirmPassword(); },
        [this] { walletOpened(); }, [this](const QString& shown) { frame_->statusPanel()->setPartText(0, shown); },
        [this](int command) { route(command); }, [this] { rescue_->beforeReload(); },
        [this] { rescue_->reloaded(); }});
    rescue_ = std::make_unique<HeldContentRescue>(HeldContentRescueServices{
        *frame_, *wallet_, files_, keeper_->backups(), *messages_,
        [this](const std::string& path) { return merge_->mergeFrom(path); }});
    watch_ = std::make_unique<WalletFileWatch>([this] { reload_->fileMayHaveChanged(); });
    wallet_->setReplacedNotice([this] { reload_->writeRefused(); });
}
}  // namespace stashfolio::app
