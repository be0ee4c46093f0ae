#pragma once
// Finding and putting back the records of a wallet's journal that the wallet lacks: the last
// entry of each record in the journal counts, a removal is never undone, and a record the
// wallet holds as written then, or later, is not missing. A protected card written under
// another key than the wallet's present one cannot be read there and is not offered.

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "platform/wallet_journal.h"
#include "store/wallet_file.h"

namespace stashfolio::platform {

struct MissingRecords {
    std::vector<JournalEntry> categories;
    std::vector<JournalEntry> cards;
    // Cards whose id the wallet gives to another card (ids are counted on each computer
    // alone): they come back under new ids instead of replacing it.
    std::set<std::pair<store::RecordKind, std::uint32_t>> renumbered;

    bool empty() const { return categories.empty() && cards.empty(); }
};

// None when the wallet cannot be read; nothing missing when damage hides records behind it.
std::optional<MissingRecords> findMissing(store::WalletFile& wallet, const std::vector<JournalEntry>& journal);

// Puts the records back in one rewrite: an older copy of a record in the wallet is replaced,
// another card under the same id is not, categories go in before cards. False when the wallet could not be written.
bool putBack(store::WalletFile& wallet, const MissingRecords& missing);

}  // namespace stashfolio::platform
