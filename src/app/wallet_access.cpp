#include "app/wallet_access.h"

#include <QTimer>

#include "ui/message_layer.h"
#include "options/start_choice.h"
#include "store/wallet_file.h"
#include "store/wipe.h"

namespace stashfolio::app {
WalletAccess::WalletAccess(WalletAccessServices services) : s_(std::move(services)) {}

bool WalletAccess::open(QString path, std::string password) {
    bool opened = false;
    Intent intent = Intent::OpenExisting;
    if (path.isEmpty() && !chooseWallet(path, password, intent)) {
        post(s_.leave);
    } else {
        opened = openFile(path, password, intent);
    }
    // chooseWallet() and openFile() work on this same string by reference, so one wipe here serves
    // success, failure and a cancelled choice.
    store::wipeString(password);
    return opened;
}

bool WalletAccess::create(const QString& path, std::string password) {
    const bool made = openFile(path, password, Intent::Create);
    store::wipeString(password);
    return made;
}

bool WalletAccess::isNotAWallet(const QString& path) const {
    // Without a probe no path is refused here, and the wallet's own open decides.
    if (!s_.examine) return false;
    const platform::WalletPathKind kind = s_.examine(path.toStdString());
    return kind == platform::WalletPathKind::Empty || kind == platform::WalletPathKind::NotAWallet;
}

void WalletAccess::showNotAWallet() const {
    s_.messages.show(&s_.owner, kNotAWallet, kErrorTitle, {ui::MessageButtons::Ok, ui::MessageIcon::None});
}

bool WalletAccess::refusesAsNotAWallet(const QString& path) const {
    if (!isNotAWallet(path)) return false;
    showNotAWallet();
    return true;
}

// The start choice: a new wallet (its file and password), an existing one, or leaving.
bool WalletAccess::chooseWallet(QString& path, std::string& password, Intent& intent) {
    // A missing callback counts as leaving or as a cancelled dialog, so open() then posts leave.
    const options::StartChoice choice = s_.choices.startChoice ? s_.choices.startChoice() : options::StartChoice::Leave;
    std::optional<QString> chosen;
    if (choice == options::StartChoice::CreateWallet) {
        chosen = s_.choices.newWalletPath ? s_.choices.newWalletPath() : std::nullopt;
        if (!chosen) return false;
        std::optional<std::string> fresh = s_.choices.newPassword ? s_.choices.newPassword() : std::nullopt;
        if (!fresh) return false;
        // Assigning a new value may release the old buffer with its text still in it, so the old
        // password is wiped first.
        store::wipeString(password);
        password = std::move(*fresh);
        store::wipeString(*fresh);
        intent = Intent::Create;
    } else if (choice == options::StartChoice::OpenWallet) {
        chosen = s_.choices.existingWalletPath ? s_.choices.existingWalletPath() : std::nullopt;
        if (!chosen) return false;
    } else {
        return false;
    }
    path = *chosen;
    return true;
}

bool WalletAccess::openFile(const QString& path, std::string& password, Intent intent) {
    using store::OpenResult;
    // The store takes an empty file for a new wallet; one chosen to be opened is left alone.
    if (intent == Intent::OpenExisting && isNotAWallet(path)) {
        showNotAWallet();
        askAgain();
        return false;
    }
    beingOpened_ = path;
    const store::OpenResult result = s_.wallet.open(path.toStdString(), password);
    beingOpened_.clear();
    switch (result) {
        case OpenResult::Opened:
        case OpenResult::Created:
            post(s_.opened);
            return true;
        case OpenResult::NotAWallet:
            showNotAWallet();
            askAgain();
            return false;
        case OpenResult::PasswordNeeded:
            if (s_.askPassword && s_.askPassword()) {
                post(s_.opened);
                return true;
            }
            s_.wallet.close();
            return false;
        case OpenResult::LockedOut:
            s_.messages.show(&s_.owner, kLockedOut, kSecurityTitle, {ui::MessageButtons::Ok, ui::MessageIcon::Information});
            askAgain();
            return false;
        case OpenResult::CannotOpen:
            if (s_.wallet.lastError() == store::FileError::InUse) {
                s_.messages.show(&s_.owner, kInUse, kErrorTitle, {ui::MessageButtons::Ok, ui::MessageIcon::Warning},
                                 {path.toStdString()});
            }
            askAgain();
            return false;
        default:
            askAgain();
            return false;
    }
}

// The user is asked again which wallet to use, once this operation has returned.
void WalletAccess::askAgain() {
    post([this] { open({}, {}); });
}

void WalletAccess::post(std::function<void()> step) {
    // The timer is bound to this object, so a step still waiting when the object is destroyed does
    // not run. An empty function is skipped, which makes opened and leave optional.
    if (step) QTimer::singleShot(0, this, std::move(step));
}

}  // namespace stashfolio::app
