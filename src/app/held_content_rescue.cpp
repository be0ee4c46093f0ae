#include "app/held_content_rescue.h"

#include <map>
#include <set>

#include "platform/backup_shelf.h"
#include "store/record_walk.h"
#include "store/file_system.h"
#include "store/wallet_file.h"
#include "store/wallet_merge.h"
#include "store/wipe.h"
#include "ui/message_layer.h"

namespace stashfolio::app {
namespace {

// Card ids under each category name; names and ids are never enciphered, so a wallet whose
// password was not given yet is read as well. None when a read fails.
using CardsByCategory = std::map<std::u16string, std::set<std::uint32_t>>;

std::optional<CardsByCategory> cardsByCategory(store::WalletFile& wallet) {
    store::File* file = wallet.file();
    if (!file) return std::nullopt;
    std::map<std::uint32_t, std::u16string> names;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> cards;  // category, id
    store::RecordWalker walker(*file);
    while (const auto record = walker.next()) {
        if (record->kind == store::RecordKind::Category) {
            names[record->id()] = record->category().name();
        } else {
            cards.emplace_back(record->cardCategory(), record->id());
        }
    }
    if (walker.failed()) return std::nullopt;
    CardsByCategory held;
    for (const auto& [id, name] : names) held[name];
    for (const auto& [category, id] : cards) {
        const auto name = names.find(category);
        if (name != names.end()) held[name->second].insert(id);
    }
    return held;
}

}  // namespace

// A file changed in place by another program holds what the window would keep: nothing to do.
bool HeldContentRescue::pathNamesAnotherFile() {
    store::File* held = s_.wallet.file();
    if (!held) return false;
    const auto ours = held->identity();
    const auto there = s_.files.identityOf(s_.wallet.path());
    if (!there) return false;  // gone: nothing is reloaded
    return !ours || ours->device != there->device || ours->inode != there->inode;
}

void HeldContentRescue::beforeReload() {
    kept_.reset();
    if (!s_.wallet.isOpen() || !pathNamesAnotherFile()) return;
    kept_ = s_.shelf.keepHeld(s_.wallet.path(), *s_.wallet.file());
}

// Nothing is said when the new file holds everything the kept version does.
void HeldContentRescue::reloaded() {
    const std::optional<std::string> version = std::move(kept_);
    kept_.reset();
    if (!version || !s_.wallet.isOpen()) return;
    const std::optional<Missing> missing = missingFromWallet(*version);
    if (!missing || (missing->cards == 0 && missing->categories == 0)) return;
    const std::uint32_t text = missing->cards != 0 ? kCardsMissing : kCategoriesMissing;
    const std::uint32_t count = missing->cards != 0 ? missing->cards : missing->categories;
    const ui::MessageAnswer answer =
        s_.messages.show(&s_.owner, text, kTitle, {ui::MessageButtons::YesNo, ui::MessageIcon::Warning}, {count});
    if (answer == ui::MessageAnswer::Yes && s_.merge) s_.merge(*version);
}

// Cards of the version the wallet lacks, and those the wallet holds in an older form than the
// version (a change made here that the sync tool dropped). A card changed later in the new
// file is a change from elsewhere, not a loss.
std::optional<HeldContentRescue::Missing> HeldContentRescue::missingFromWallet(const std::string& versionPath) {
    const store::WalletServices& held = s_.wallet.services();
    store::WalletFile version(store::WalletServices{held.files, held.clock, held.host});
    std::string password(s_.wallet.passwordText());
    const store::OpenResult opened = version.open(versionPath, password, nullptr, store::OpenMode::ReadOnly);
    store::wipeString(password);
    if (opened != store::OpenResult::Opened && opened != store::OpenResult::PasswordNeeded) return std::nullopt;
    const store::MergeOutcome outcome = store::WalletMerge::merge(s_.wallet, version, store::MergeMode::DryRun);
    if (outcome.result == store::MergeResult::WalletLocked) return absentFromWallet(version);
    if (outcome.result != store::MergeResult::Merged) return std::nullopt;
    Missing missing;
    missing.cards = static_cast<std::uint32_t>(outcome.summary.addedCards.size());
    for (const auto& card : outcome.summary.keptTwice) missing.cards += card.otherWasLater ? 1 : 0;
    missing.categories = static_cast<std::uint32_t>(outcome.summary.addedCategories.size());
    return missing;
}

// Without the wallet's password only what is absent can be told: the merge asks for it.
std::optional<HeldContentRescue::Missing> HeldContentRescue::absentFromWallet(store::WalletFile& version) {
    const auto theirs = cardsByCategory(version);
    const auto mine = cardsByCategory(s_.wallet);
    if (!theirs || !mine) return std::nullopt;
    Missing missing;
    for (const auto& [name, ids] : *theirs) {
        const auto here = mine->find(name);
        if (here == mine->end()) ++missing.categories;
        for (const std::uint32_t id : ids) missing.cards += here == mine->end() || !here->second.contains(id) ? 1 : 0;
    }
    return missing;
}

}  // namespace stashfolio::app
