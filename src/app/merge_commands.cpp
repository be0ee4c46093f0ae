#include "app/merge_commands.h"

#include <QStringList>

#include <filesystem>

#include "app/wallet_views.h"
#include "ui/message_layer.h"
#include "store/conflict_copies.h"
#include "store/wallet_file.h"
#include "store/wallet_merge.h"
#include "store/wipe.h"

namespace stashfolio::app {
namespace {

using store::MergeResult;

constexpr ui::MessageStyle kError{ui::MessageButtons::Ok, ui::MessageIcon::Error};

std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

bool isConflictCopyOf(const std::string& wallet, const std::string& other) {
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(wallet, error);
    return store::isConflictCopyName(error ? fileName(wallet) : real.filename().string(), fileName(other));
}

}  // namespace

void MergeCommands::mergeFromWallet() {
    if (!s_.wallet.isOpen() || !s_.otherWalletPath) return;
    const std::optional<QString> path = s_.otherWalletPath();
    if (path) mergeFrom(path->toStdString());
}

void MergeCommands::offerConflictCopies() {
    if (!s_.wallet.isOpen()) return;
    const std::vector<std::string> copies = store::findConflictCopies(s_.wallet.path());
    if (copies.empty()) return;
    std::string names;
    for (const auto& copy : copies) names += (names.empty() ? "" : "\n") + fileName(copy);
    constexpr ui::MessageStyle kQuestion{ui::MessageButtons::YesNo, ui::MessageIcon::Question};
    const ui::MessageAnswer answer =
        copies.size() == 1
            ? s_.messages.show(&s_.owner, kConflictCopyQuestion, kMergeTitle, kQuestion, {names})
            : s_.messages.show(&s_.owner, kConflictCopiesQuestion, kMergeTitle, kQuestion,
                               {static_cast<std::uint32_t>(copies.size()), names});
    if (answer != ui::MessageAnswer::Yes) return;
    for (const auto& copy : copies) {
        if (!mergeFrom(copy)) return;
    }
}

bool MergeCommands::mergeFrom(const std::string& path) {
    // The card being edited goes into the wallet first, so the merge sees it and keeps it.
    s_.views.storePendingCard();
    if (s_.wallet.isLocked() && !(s_.unlock && s_.unlock(s_.wallet))) return false;
    if (store::WalletMerge::isWalletItself(s_.wallet, path)) {
        s_.messages.show(&s_.owner, kSameFile, kMergeTitle, kError);
        return false;
    }
    store::WalletFile other(store::WalletServices{s_.files, s_.clock, s_.host});
    if (!openOther(other, path)) return false;
    const store::MergeOutcome outcome = store::WalletMerge::merge(s_.wallet, other, store::MergeMode::Write);
    other.close();
    switch (outcome.result) {
        case MergeResult::Merged:
            break;
        case MergeResult::SameFile:
            s_.messages.show(&s_.owner, kSameFile, kMergeTitle, kError);
            return false;
        case MergeResult::OtherDamaged:
            s_.messages.show(&s_.owner, kNotAWallet, kErrorTitle, kError);
            return false;
        case MergeResult::WalletDamaged:
            s_.messages.show(&s_.owner, kWalletDamaged, kErrorTitle, kError);
            return false;
        case MergeResult::WriteFailed:
            s_.messages.show(&s_.owner, kChangeNotWritten, kErrorTitle, kError);
            return false;
        case MergeResult::OtherLocked:
        case MergeResult::WalletLocked:
        case MergeResult::ReadFailed:
            s_.messages.show(&s_.owner, kReadFailed, kErrorTitle, kError);
            return false;
    }
    if (outcome.summary.changesWallet()) s_.views.fill();
    showSummary(path, outcome.summary);
    if (isConflictCopyOf(s_.wallet.path(), path)) offerRemoval(path);
    return true;
}

// The other wallet is only read. The open wallet's password is tried on it first; its own is
// asked when that does not open it.
bool MergeCommands::openOther(store::WalletFile& other, const std::string& path) {
    using store::OpenResult;
    std::string walletPassword(s_.wallet.passwordText());
    OpenResult result = other.open(path, walletPassword, nullptr, store::OpenMode::ReadOnly);
    store::wipeString(walletPassword);
    if (result == OpenResult::WrongPassword) result = other.open(path, {}, nullptr, store::OpenMode::ReadOnly);
    switch (result) {
        case OpenResult::Opened:
        case OpenResult::PasswordNeeded:
            break;
        case OpenResult::NotAWallet:
            s_.messages.show(&s_.owner, kNotAWallet, kErrorTitle, kError);
            return false;
        case OpenResult::LockedOut:
            s_.messages.show(&s_.owner, kLockedOut, kSecurityTitle, {ui::MessageButtons::Ok, ui::MessageIcon::Information});
            return false;
        default:
            if (other.lastError() == store::FileError::InUse) {
                s_.messages.show(&s_.owner, kInUse, kErrorTitle, {ui::MessageButtons::Ok, ui::MessageIcon::Warning}, {path});
            } else {
                s_.messages.show(&s_.owner, kCannotOpen, kErrorTitle, kError, {path});
            }
            return false;
    }
    if (!other.isLocked()) return true;
    s_.messages.show(&s_.owner, kOtherPassword, kMergeTitle, {ui::MessageButtons::Ok, ui::MessageIcon::Information},
                     {fileName(path), fileName(path)});
    return s_.unlock && s_.unlock(other);
}

void MergeCommands::showSummary(const std::string& path, const store::MergeSummary& summary) {
    constexpr ui::MessageStyle kInformation{ui::MessageButtons::Ok, ui::MessageIcon::Information};
    if (!summary.changesWallet()) {
        s_.messages.show(&s_.owner, kNothingToMerge, kMergeTitle, kInformation, {fileName(path)});
        return;
    }
    QStringList lines;
    for (const auto& name : summary.addedCategories) lines << s_.messages.text(kAddedCategory, {name});
    for (const auto& name : summary.protectedCategories) lines << s_.messages.text(kProtectedCategory, {name});
    for (const auto& card : summary.addedCards) lines << s_.messages.text(kAddedCard, {card.category, card.name});
    for (const auto& card : summary.keptTwice) {
        lines << s_.messages.text(kKeptTwice, {card.category, card.name, card.copyName});
    }
    if (static_cast<std::size_t>(lines.size()) > kListedChanges) {
        const auto more = static_cast<std::uint32_t>(lines.size() - kListedChanges);
        lines = lines.mid(0, kListedChanges);
        lines << s_.messages.text(kMoreLines, {more});
    }
    const QString text = s_.messages.text(kMerged, {fileName(path), lines.join('\n').toStdString()});
    s_.messages.showText(&s_.owner, kMerged, text, kMergeTitle, kInformation);
}

// Removing the copy cannot be undone: Enter keeps it.
void MergeCommands::offerRemoval(const std::string& path) {
    const ui::MessageAnswer answer = s_.messages.show(&s_.owner, kRemoveCopyQuestion, kMergeTitle,
                                                  {ui::MessageButtons::YesNoDefaultNo, ui::MessageIcon::Question},
                                                  {fileName(path)});
    if (answer != ui::MessageAnswer::Yes) return;
    if (!s_.files.remove(path)) s_.messages.show(&s_.owner, kRemoveFailed, kErrorTitle, kError, {fileName(path)});
}

}  // namespace stashfolio::app
