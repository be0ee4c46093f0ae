#include "platform/journal_recovery.h"

#include <algorithm>
#include <map>
#include <set>
#include <span>
#include <utility>

#include "store/format.h"
#include "store/record_walk.h"
#include "store/wipe.h"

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

namespace {

namespace card = store::format::card;
namespace category = store::format::category;
constexpr std::size_t kNameBytes = store::format::kNameUnits * 2;

bool sameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t at, std::size_t length) {
    return std::equal(a + at, a + at + length, b + at);
}

// Two versions of one card as far as its fixed part tells: in the same category, of the same
// form and under the same name.
bool sameCard(const std::uint8_t* a, const std::uint8_t* b) {
    return sameBytes(a, b, card::kCategory, 8) && sameBytes(a, b, card::kName, kNameBytes);
}

// Ids are counted on each computer alone, so two computers can give one id to two different
// cards. A later card under our id is ours changed elsewhere when it kept its name, or its
// values (the same payload enciphered under the same key is the same bytes); an empty payload
// tells nothing.
bool changedElsewhere(const std::vector<std::uint8_t>& held, const std::vector<std::uint8_t>& ours) {
    if (sameCard(held.data(), ours.data())) return true;
    const auto payload = [](const std::vector<std::uint8_t>& record) {
        return std::span(record).subspan(store::format::kRecordSize);
    };
    return !payload(ours).empty() && sameBytes(held.data(), ours.data(), card::kCategory, 8) &&
           std::ranges::equal(payload(held), payload(ours));
}

// What the wallet's record under a journalled id is to the journal's last version of it.
enum class Holding {
    AsWritten,  // the same bytes, or the same card written later (changed elsewhere)
    Older,      // a version this computer wrote before: it gives way to the last one
    Other,      // another card that took the id on another computer
};

class JournalMatch {
public:
    explicit JournalMatch(const std::vector<JournalEntry>& journal) {
        for (const auto& entry : journal) {
            last_[{entry.kind, entry.id}] = &entry;
            if (entry.action == JournalEntry::Action::Written) written_[{entry.kind, entry.id}].push_back(&entry);
        }
    }

    const std::map<Identity, const JournalEntry*>& last() const { return last_; }
    const JournalEntry* lastWritten(const Identity& identity) const {
        const auto found = last_.find(identity);
        if (found == last_.end() || found->second->action != JournalEntry::Action::Written ||
            found->second->record.size() < store::format::kRecordSize) {
            return nullptr;
        }
        return found->second;
    }

    Holding holding(const JournalEntry& ours, const std::vector<std::uint8_t>& held) const {
        if (held == ours.record) return Holding::AsWritten;
        for (const auto* earlier : written_.at({ours.kind, ours.id})) {
            if (earlier->record == held) return Holding::Older;
        }
        if (ours.kind == store::RecordKind::Category) {
            // A category is put back only where the id is free or held by our own older
            // version: its cards name it by id.
            return Holding::AsWritten;
        }
        const bool later = writtenAt(held.data()) > writtenAt(ours.record.data());
        return later && changedElsewhere(held, ours.record) ? Holding::AsWritten : Holding::Other;
    }

private:
    std::map<Identity, const JournalEntry*> last_;
    std::map<Identity, std::vector<const JournalEntry*>> written_;
};

// Whether the wallet holds, under any id, a card with the very bytes of one of these (as a
// merge that gave it a new id leaves it): those are not missing.
bool heldUnderAnotherId(store::WalletFile& wallet, std::vector<const JournalEntry*>& candidates) {
    store::RecordWalker walker(*wallet.file());
    std::vector<std::uint8_t> bytes;
    while (const auto record = walker.next()) {
        if (record->kind != store::RecordKind::Card) continue;
        for (auto it = candidates.begin(); it != candidates.end(); ++it) {
            const auto& ours = (*it)->record;
            if (!sameCard(record->bytes, ours.data()) || !sameBytes(record->bytes, ours.data(), card::kWrittenAt, 16)) continue;
            bytes.clear();
            if (walker.copyWhole(*record, bytes) && bytes.size() == ours.size() &&
                std::equal(bytes.begin() + card::kWrittenAt, bytes.end(), ours.begin() + card::kWrittenAt)) {
                candidates.erase(it);
                break;
            }
        }
    }
    return wallet.walkSucceeded(walker);
}

}  // namespace

std::optional<MissingRecords> findMissing(store::WalletFile& wallet, const std::vector<JournalEntry>& journal) {
    if (!wallet.file() || !wallet.validateHeader()) return std::nullopt;
    if (journal.empty()) return MissingRecords{};  // no walk of the wallet for nothing
    const JournalMatch match(journal);

    std::map<Identity, Holding> held;
    store::RecordWalker walker(*wallet.file());
    std::vector<std::uint8_t> bytes;
    while (const auto record = walker.next()) {
        const JournalEntry* ours = match.lastWritten({record->kind, record->id()});
        if (!ours) continue;
        bytes.clear();
        if (!walker.copyWhole(*record, bytes)) break;
        held[{record->kind, record->id()}] = match.holding(*ours, bytes);
    }
    store::secureWipe(bytes.data(), bytes.size());
    if (!wallet.walkSucceeded(walker)) return std::nullopt;
    // Records behind damage cannot be told apart from missing ones: the wallet's own warning
    // asks for a rebuild first, and nothing is offered back over it.
    if (wallet.unreachedBytes()) return MissingRecords{};

    const auto keyMark = keyMarkOf(wallet.header());
    std::vector<const JournalEntry*> candidates;
    for (const auto& [identity, entry] : match.last()) {
        if (entry->action != JournalEntry::Action::Written || !isWholeRecord(*entry)) continue;
        const bool enciphered = entry->kind == store::RecordKind::Card &&
                                store::getU32(entry->record.data() + card::kEnciphered) == 1;
        if (enciphered && entry->keyMark != keyMark) continue;
        const auto holding = held.find(identity);
        if (holding != held.end() && holding->second == Holding::AsWritten) continue;
        candidates.push_back(entry);
    }
    if (!candidates.empty() && !heldUnderAnotherId(wallet, candidates)) return std::nullopt;

    MissingRecords missing;
    for (const auto* entry : candidates) {
        const Identity identity{entry->kind, entry->id};
        const auto holding = held.find(identity);
        if (holding != held.end() && holding->second == Holding::Other) missing.renumbered.insert(identity);
        (entry->kind == store::RecordKind::Category ? missing.categories : missing.cards).push_back(*entry);
    }
    return missing;
}

bool putBack(store::WalletFile& wallet, const MissingRecords& missing) {
    if (missing.empty()) return true;
    if (!wallet.validateHeader()) return false;
    store::WalletHeader header = wallet.header();
    std::uint32_t highestId = header.nextRecordId();
    for (const auto* group : {&missing.categories, &missing.cards}) {
        for (const auto& entry : *group) highestId = std::max(highestId, entry.id);
    }
    std::set<Identity> replaced;
    std::vector<std::uint8_t> appended;
    for (const auto* group : {&missing.categories, &missing.cards}) {
        for (const auto& entry : *group) {
            const std::size_t at = appended.size();
            appended.insert(appended.end(), entry.record.begin(), entry.record.end());
            // A card whose id another card took on another computer comes back under a new one.
            if (missing.renumbered.contains({entry.kind, entry.id})) {
                store::putU32(appended.data() + at + card::kId, ++highestId);
            } else {
                replaced.insert({entry.kind, entry.id});
            }
        }
    }
    // Ids are never handed out twice: the counter passes every id put back.
    header.setNextRecordId(highestId);
    const bool written = wallet.rewrite(header, [&](const store::WalkedRecord& walked, std::vector<std::uint8_t>&) {
        return !replaced.contains({walked.kind, walked.id()});
    }, appended);
    store::secureWipe(appended.data(), appended.size());
    return written;
}

}  // namespace stashfolio::platform
