#include "app/wallet_reload.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include "app/wallet_views.h"
#include "store/file_system.h"
#include "store/wallet_file.h"
#include "store/wallet_records.h"
#include "store/wipe.h"
#include "ui/message_layer.h"
#include "views/card_pane.h"

namespace stashfolio::app {
namespace {

using views::ItemRef;

constexpr ui::MessageStyle kChoiceStyle{ui::MessageButtons::YesNo, ui::MessageIcon::Warning};
constexpr ui::MessageStyle kCardQuestionStyle{ui::MessageButtons::YesNo, ui::MessageIcon::Question};
constexpr ui::MessageStyle kNoticeStyle{ui::MessageButtons::Ok, ui::MessageIcon::Warning};
// A user who keeps cancelling the save dialog is asked this often before the change is left
// in the window, unwritten, for the next store to ask again.
constexpr int kMaxRounds = 5;

QString fileNameOf(const std::string& path) { return QFileInfo(QString::fromStdString(path)).fileName(); }

// Selects the item again after the tree was filled anew: the card, else its category, else
// the root (which the fill selected).
void selectAgain(WalletViews& views, ItemRef selected, std::uint32_t parent) {
    if (selected.isRoot()) return;
    views.selectById(selected.id(), false);
    if (views.treeSelection().id() != selected.id() && selected.isCard()) views.selectById(parent, false);
}

}  // namespace

bool WalletReload::refusedAsReplaced() {
    return s_.wallet.isOpen() && s_.wallet.lastError() == store::FileError::Replaced && s_.wallet.changedOnDisk();
}

// A dialog that is open may hold what the user is changing: the next check comes after it.
void WalletReload::fileMayHaveChanged() {
    if (!s_.wallet.isOpen() || asked_ || QApplication::activeModalWidget()) return;
    if (!s_.files.identityOf(s_.wallet.path())) {
        sayGone();
        return;
    }
    goneSaid_ = false;
    if (!s_.wallet.changedOnDisk()) return;
    views::CardPane& pane = s_.views.cardPane();
    if (!pane.isEditMode()) {
        reloadQuietly();
        return;
    }
    // The card being edited goes to the question; a store of it is refused as the file changed.
    pane.storeCard();
    if (!pendingCard_ && pane.card()) pendingCard_ = *pane.card();
    askLater();
}

// Said once for each time the file goes; the window keeps what it shows.
void WalletReload::sayGone() {
    if (goneSaid_) return;
    goneSaid_ = true;
    s_.status(s_.messages.text(kGoneStatus));
    s_.messages.show(&s_.owner, kGone, kTitle, kNoticeStyle, {s_.wallet.path()});
}

void WalletReload::storeRefused(const views::OpenCard& card) {
    if (!refusedAsReplaced()) return;
    pendingCard_ = card;
    askLater();
}

void WalletReload::commandDone(int command) {
    if (!refusedAsReplaced()) return;
    if (!pendingCard_ && !pendingCommand_) pendingCommand_ = command;
    askLater();
}

// The question comes once the operation that was refused has returned.
void WalletReload::askLater() {
    if (asked_) return;
    asked_ = true;
    QTimer::singleShot(0, this, [this] { askAndResolve(); });
}

// A replacement settled meanwhile (by a command that asked itself) is not asked about again.
void WalletReload::askAndResolve() {
    const bool resolved = !s_.wallet.changedOnDisk() || resolve();
    asked_ = false;
    if (resolved) QTimer::singleShot(0, this, [this] { applyPending(); });
}

bool WalletReload::settleNow() {
    if (!s_.wallet.changedOnDisk()) return true;
    const bool wasAsked = asked_;
    asked_ = true;
    const bool resolved = resolve();
    asked_ = wasAsked;
    return resolved;
}

bool WalletReload::resolve() {
    bool resolved = false;
    for (int round = 0; round < kMaxRounds && !resolved && s_.wallet.isOpen(); ++round) {
        const ui::MessageAnswer answer = s_.messages.showNamed(&s_.owner, kReplacedQuestion, kTitle, kChoiceStyle,
                                                           {s_.wallet.path()}, {kReloadButton, kSaveCopyButton});
        resolved = answer == ui::MessageAnswer::Yes ? reload() : saveCopy();
    }
    return resolved;
}

// A file that cannot be taken is said once, not at every check, until it changes again.
void WalletReload::reloadQuietly() {
    const std::string path = s_.wallet.path();
    const auto now = s_.files.identityOf(path);
    if (now && now == unopenable_) return;
    if (!opensAsWallet(path)) {
        unopenable_ = now;
        s_.messages.show(&s_.owner, kCannotReload, kTitle, kNoticeStyle, {path});
        return;
    }
    if (!reload()) return;
    s_.status(s_.messages.text(kReloadedStatus, {fileNameOf(path).toStdString()}));
}

// Looked at through a reader of its own while the held file stays open, so that a damaged or
// foreign file (or none) is never taken in its place.
bool WalletReload::opensAsWallet(const std::string& path) {
    const store::WalletServices& held = s_.wallet.services();
    store::WalletFile probe(store::WalletServices{held.files, held.clock, held.host});  // keeps and tells nothing
    const store::OpenResult result = probe.open(path, {}, nullptr, store::OpenMode::ReadOnly);
    return result == store::OpenResult::Opened || result == store::OpenResult::PasswordNeeded;
}

// The wallet is opened again at path with the password it was unlocked with, the tree's
// selection kept where it still exists.
bool WalletReload::reopen(const std::string& path) {
    const ItemRef selected = s_.views.treeSelection();
    const std::uint32_t parent = s_.views.treeParentId();
    std::string password = s_.wallet.isLocked() ? std::string() : std::string(s_.wallet.passwordText());
    const bool wasUnlocked = !password.empty();
    s_.views.cardPane().clear();  // without storing: what it held is pending, or unchanged
    s_.wallet.close();
    const store::OpenResult result = s_.wallet.open(path, password);
    store::wipeString(password);
    bool opened = result == store::OpenResult::Opened;
    if (result == store::OpenResult::PasswordNeeded) opened = s_.askPassword && s_.askPassword();
    if (!opened) {
        s_.wallet.close();
        s_.views.clear();
        return false;
    }
    // A file whose password was changed elsewhere asks for the new one.
    if (wasUnlocked && s_.wallet.isLocked() && s_.askPassword) s_.askPassword();
    if (s_.opened) s_.opened();
    // After the lock state changes that the close and the open posted, which select the root.
    QTimer::singleShot(0, this, [this, selected, parent] { selectAgain(s_.views, selected, parent); });
    return true;
}

// A file that is no wallet (or none at all) is not opened in place of the one held.
bool WalletReload::reload() {
    const std::string path = s_.wallet.path();
    if (!opensAsWallet(path)) {
        s_.messages.show(&s_.owner, kCannotReload, kTitle, kNoticeStyle, {path});
        return false;
    }
    if (s_.beforeReload) s_.beforeReload();
    if (reopen(path)) {
        if (s_.reloaded) s_.reloaded();
        return true;
    }
    s_.messages.show(&s_.owner, kCannotReload, kTitle, kNoticeStyle, {path});
    return false;
}

bool WalletReload::saveCopy() {
    const std::optional<QString> chosen = s_.copyPath ? s_.copyPath() : std::nullopt;
    if (!chosen) return false;
    const std::string target = chosen->toStdString();
    if (s_.files.sameFile(s_.wallet.path(), target) || !s_.wallet.copyTo(target)) return false;
    if (!reopen(target)) return false;
    s_.status(s_.messages.text(kCopySavedStatus, {target}));
    return true;
}

void WalletReload::applyPending() {
    std::optional<views::OpenCard> card = std::move(pendingCard_);
    const std::optional<int> command = pendingCommand_;
    pendingCard_.reset();
    pendingCommand_.reset();
    if (card) {
        applyCard(std::move(*card));
    } else if (command && s_.route) {
        s_.route(*command);
    }
}

// The card as the user left it goes into the wallet now open; where the file holds another
// version of it, or none, the user says what becomes of it.
void WalletReload::applyCard(views::OpenCard card) {
    store::WalletRecords& records = s_.views.records();
    if (card.id != 0) {
        const auto onDisk = records.readCardRecord(card.id);
        const std::vector<store::MessageArg> name{card.name};
        if (!onDisk) {
            if (s_.messages.show(&s_.owner, kCardGoneThere, kTitle, kCardQuestionStyle, name) != ui::MessageAnswer::Yes) {
                return;
            }
            card.id = 0;
        } else if (!(*onDisk == card.record) &&
                   s_.messages.show(&s_.owner, kCardChangedThere, kTitle, kCardQuestionStyle, name) != ui::MessageAnswer::Yes) {
            card.id = 0;  // both kept: the user's version as a new card beside the other
        }
    }
    const views::CardStoreResult result = views::storeCard(records, card);
    if (!result.stored || result.id == 0) return;
    s_.views.showStoredCard(result.id, result.isNew, true);
}

}  // namespace stashfolio::app
