#include "platform/journal_recovery.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "store/format.h"
#include "store/record_walk.h"

namespace stashfolio::platform {
namespace {

using Identity = std::pair<store::RecordKind, std::uint32_t>;

std::int64_t writtenAt(const std::uint8_t* fixedPart) {
    return store::toFileTime(store::DateTime::decode(fixedPart + store::format::card::kWrittenAt)).value_or(0);
}

// A journalled record that the store could take back: whole, of the kind and id it claims.
bool isWholeRecord(const JournalEntry& entry) {
    const auto& bytes = entry.record;
    if (bytes.size() < store::format::kRecordSize || store::getU32(bytes.data() + 4) != entry.id) return false;
    const std::uint32_t tag = store::getU32(bytes.data());
    if (entry.kind == store::RecordKind::Category) return tag == store::format::kCategoryTag && bytes.size() == store::format::kRecordSize;
    return tag == store::format::kCardTag &&
           bytes.size() == store::format::kRecordSize + store::getU32(bytes.data() + store::format::card::kPayloadLength);
}

std::array<std::uint8_t, 8> saltOf(const store::WalletHeader& header) {
    std::array<std::uint8_t, 8> salt{};
    std::copy_n(header.data() + store::format::header::kSalt, salt.size(), salt.begin());
    return salt;
}

}  // namespace

std::optional<MissingRecords> findMissing(store::WalletFile& wallet, const std::vector<JournalEntry>& journal) {
    if (!wallet.file() || !wallet.validateHeader()) return std::nullopt;
    std::map<Identity, const JournalEntry*> last;
    for (const auto& entry : journal) last[{entry.kind, entry.id}] = &entry;

    std::map<Identity, std::int64_t> inWallet;
    store::RecordWalker walker(*wallet.file());
    while (const auto record = walker.next()) {
        if (last.contains({record->kind, record->id()})) inWallet[{record->kind, record->id()}] = writtenAt(record->bytes);
    }
    if (!wallet.walkSucceeded(walker)) return std::nullopt;

    const auto salt = saltOf(wallet.header());
    MissingRecords missing;
    for (const auto& [identity, entry] : last) {
        if (entry->action != JournalEntry::Action::Written || !isWholeRecord(*entry)) continue;
        const bool enciphered = entry->kind == store::RecordKind::Card &&
                                store::getU32(entry->record.data() + store::format::card::kEnciphered) == 1;
        if (enciphered && entry->salt != salt) continue;
        const auto held = inWallet.find(identity);
        if (held != inWallet.end() && held->second >= writtenAt(entry->record.data())) continue;
        (entry->kind == store::RecordKind::Category ? missing.categories : missing.cards).push_back(*entry);
    }
    return missing;
}

bool putBack(store::WalletFile& wallet, const MissingRecords& missing) {
    if (missing.empty()) return true;
    if (!wallet.validateHeader()) return false;
    std::set<Identity> replaced;
    std::vector<std::uint8_t> appended;
    std::uint32_t highestId = 0;
    for (const auto* group : {&missing.categories, &missing.cards}) {
        for (const auto& entry : *group) {
            replaced.insert({entry.kind, entry.id});
            appended.insert(appended.end(), entry.record.begin(), entry.record.end());
            highestId = std::max(highestId, entry.id);
        }
    }
    store::WalletHeader header = wallet.header();
    // Ids are never handed out twice: the counter passes every id put back.
    if (header.nextRecordId() < highestId) header.setNextRecordId(highestId);
    return wallet.rewrite(header, [&](const store::WalkedRecord& walked, std::vector<std::uint8_t>&) {
        return !replaced.contains({walked.kind, walked.id()});
    }, appended);
}

}  // namespace stashfolio::platform
