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

std::array<std::uint8_t, 8> keyMarkOf(const store::WalletHeader& header) {
    std::array<std::uint8_t, 8> mark{};
    std::copy_n(header.data() + store::format::header::kVerification, mark.size(), mark.begin());
    return mark;
}

}  // namespace

std::optional<MissingRecords> findMissing(store::WalletFile& wallet, const std::vector<JournalEntry>& journal) {
    if (!wallet.file() || !wallet.validateHeader()) return std::nullopt;
    if (journal.empty()) return MissingRecords{};  // no walk of the wallet for nothing
    std::map<Identity, const JournalEntry*> last;
    for (const auto& entry : journal) last[{entry.kind, entry.id}] = &entry;

    // The wallet's copy of each journalled record: written later, or at the same moment with
    // the same bytes, it is what this machine wrote or what replaced it.
    std::map<Identity, bool> heldAsWritten;
    store::RecordWalker walker(*wallet.file());
    std::vector<std::uint8_t> bytes;
    while (const auto record = walker.next()) {
        const auto found = last.find({record->kind, record->id()});
        if (found == last.end() || found->second->action != JournalEntry::Action::Written ||
            found->second->record.size() < store::format::kRecordSize) {
            continue;
        }
        const std::int64_t held = writtenAt(record->bytes);
        const std::int64_t ours = writtenAt(found->second->record.data());
        bool kept = held > ours;
        if (held == ours) {
            bytes.clear();
            kept = walker.copyWhole(*record, bytes) && bytes == found->second->record;
        }
        heldAsWritten[found->first] = kept;
    }
    if (!wallet.walkSucceeded(walker)) return std::nullopt;
    // Records behind damage cannot be told apart from missing ones: the wallet's own warning
    // asks for a rebuild first, and nothing is offered back over it.
    if (wallet.unreachedBytes()) return MissingRecords{};

    const auto keyMark = keyMarkOf(wallet.header());
    MissingRecords missing;
    for (const auto& [identity, entry] : last) {
        if (entry->action != JournalEntry::Action::Written || !isWholeRecord(*entry)) continue;
        const bool enciphered = entry->kind == store::RecordKind::Card &&
                                store::getU32(entry->record.data() + store::format::card::kEnciphered) == 1;
        if (enciphered && entry->keyMark != keyMark) continue;
        if (const auto held = heldAsWritten.find(identity); held != heldAsWritten.end() && held->second) continue;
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
