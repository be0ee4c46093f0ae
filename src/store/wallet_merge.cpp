#include "store/wallet_merge.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "store/record_walk.h"
#include "store/text.h"
#include "store/wipe.h"

namespace stashfolio::store {
namespace {

// Wipes the bytes it guards when it goes.
class ScopedWipe {
public:
    explicit ScopedWipe(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    ScopedWipe(const ScopedWipe&) = delete;
    ScopedWipe& operator=(const ScopedWipe&) = delete;
    ~ScopedWipe() { secureWipe(bytes_.data(), bytes_.size()); }

private:
    std::vector<std::uint8_t>& bytes_;
};

// Ids from here up are never kept from the other wallet: the counter must not run out.
constexpr std::uint32_t kHighestKeptId = 0xF0000000;

// A card with its payload made plain, which is wiped when the card goes.
struct HeldCard {
    HeldCard(const CardRecord& r, std::vector<std::uint8_t> p) : record(r), plain(std::move(p)) {}
    HeldCard(const HeldCard&) = default;
    HeldCard(HeldCard&&) = default;
    HeldCard& operator=(const HeldCard&) = default;
    HeldCard& operator=(HeldCard&&) = default;
    ~HeldCard() { secureWipe(plain.data(), plain.size()); }

    CardRecord record;
    std::vector<std::uint8_t> plain;
};

// Every record of one wallet; a deque, so that cards keep their place while more are added.
struct HeldWallet {
    std::vector<CategoryRecord> categories;
    std::deque<HeldCard> cards;
};

enum class ReadResult { Read, Damaged, Locked, Failed };

// Reads the whole wallet. Damage that may hide records behind the data is told apart from a
// torn last record, which an interrupted append leaves and which hides nothing.
ReadResult readWallet(WalletFile& wallet, HeldWallet& held) {
    File* file = wallet.file();
    if (!file) return ReadResult::Failed;
    RecordWalker walker(*file);
    std::vector<std::uint8_t> whole;
    bool locked = false;
    while (const auto record = walker.next()) {
        if (record->kind == RecordKind::Category) {
            held.categories.push_back(record->category());
            continue;
        }
        whole.clear();
        if (!walker.copyWhole(*record, whole)) break;
        HeldCard& card = held.cards.emplace_back(
            record->card(), std::vector<std::uint8_t>(whole.begin() + format::kRecordSize, whole.end()));
        if (card.record.enciphered() != 1) continue;
        if (!wallet.holdsKey()) {
            locked = true;
            break;
        }
        applyWalletCipher(wallet.key(), card.plain.data(), card.plain.size());
    }
    secureWipe(whole.data(), whole.size());
    if (!wallet.walkSucceeded(walker)) return ReadResult::Failed;
    if (locked) return ReadResult::Locked;
    const auto tail = classifyTail(*file, walker.dataEnd(), walker.fileSize());
    if (!tail) {
        wallet.noteFailure(file->lastError());
        return ReadResult::Failed;
    }
    return *tail == Tail::Damaged ? ReadResult::Damaged : ReadResult::Read;
}

// What makes a card what it is: all of it but where and when it was stored.
bool sameContent(const HeldCard& a, const HeldCard& b) {
    const auto content = [](CardRecord record) {
        record.setId(0);
        record.setWrittenAt({});
        record.setEnciphered(0);
        record.setCategory(0);
        record.setPayloadLength(0);
        return record.bytes();
    };
    return a.plain == b.plain && content(a.record) == content(b.record);
}

std::int64_t writtenTime(const CardRecord& card) {
    return toFileTime(card.writtenAt()).value_or(std::numeric_limits<std::int64_t>::min());
}

std::string dateText(const DateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", unsigned{t.year}, unsigned{t.month},
                  unsigned{t.day}, unsigned{t.hour}, unsigned{t.minute});
    return text;
}

// Works out the merged wallet: the records to append, the cards to replace in place and the
// summary, over the wallet's records and those added so far.
class Merger {
public:
    // The other wallet's ids are kept from new ids, so that no card added here takes the id
    // of one the other wallet has yet to bring.
    Merger(WalletFile& wallet, HeldWallet& mine, const HeldWallet& theirs)
        : wallet_(wallet), mine_(mine), counter_(wallet.header().nextRecordId()) {
        for (const auto& category : mine_.categories) used_.insert(category.id());
        for (auto& card : mine_.cards) {
            byId_.emplace(card.record.id(), &card);
            index(card);
        }
        for (const auto& category : theirs.categories) reserved_.insert(category.id());
        for (const auto& card : theirs.cards) reserved_.insert(card.record.id());
    }
    ~Merger() {
        secureWipe(appendedCards_.data(), appendedCards_.size());
        for (auto& [id, bytes] : replacements_) secureWipe(bytes.data(), bytes.size());
    }

    // The wallet's category of the same name (of the same id too, where several have the
    // name); a new one when there is none.
    std::uint32_t placeCategory(const CategoryRecord& theirs) {
        const std::u16string name = theirs.name();
        CategoryRecord* match = nullptr;
        for (auto& category : mine_.categories) {
            if (category.name() == name && (!match || category.id() == theirs.id())) match = &category;
        }
        if (match) {
            if (theirs.isProtected() && !match->isProtected()) protect(*match);
            return match->id();
        }
        CategoryRecord added = theirs;
        added.setId(takeId(theirs.id()));
        addedCategories_.insert(added.id());
        mine_.categories.push_back(added);
        summary.addedCategories.push_back(utf16ToUtf8(name));
        return added.id();
    }

    void mergeCard(const HeldCard& theirs, std::uint32_t categoryId) {
        HeldCard incoming = theirs;
        incoming.record.setCategory(categoryId);
        HeldCard* existing = sameCard(theirs.record, categoryId);
        if (!existing) {
            if (findEqual(incoming)) return;
            const std::uint32_t id = addCard(std::move(incoming), theirs.record.id());
            summary.addedCards.push_back({categoryName(categoryId), utf16ToUtf8(theirs.record.name()), id});
            return;
        }
        if (sameContent(*existing, incoming)) return;
        keepBoth(*existing, std::move(incoming));
    }

    std::uint32_t counter() const { return counter_; }
    // Whether the wallet's category is to be protected by the merge.
    bool isProtectedNow(std::uint32_t categoryId) const { return protectNow_.contains(categoryId); }
    // The added categories, as they stand once every category is placed, then the added cards.
    std::vector<std::uint8_t> appended() const {
        std::vector<std::uint8_t> bytes;
        for (const auto& category : mine_.categories) {
            if (addedCategories_.contains(category.id())) {
                bytes.insert(bytes.end(), category.bytes().begin(), category.bytes().end());
            }
        }
        bytes.insert(bytes.end(), appendedCards_.begin(), appendedCards_.end());
        return bytes;
    }
    // The new bytes of a card of the wallet replaced in place; none for any other.
    const std::vector<std::uint8_t>* replacementFor(std::uint32_t id) const {
        const auto found = replacements_.find(id);
        return found == replacements_.end() ? nullptr : &found->second;
    }

    MergeSummary summary;

private:
    // Protection wins: a category that the other wallet protects is protected in the merged
    // one too, so that no card of it is stored plain.
    void protect(CategoryRecord& category) {
        category.setProtected(1);
        if (addedCategories_.contains(category.id())) return;  // it is written as it stands now
        protectNow_.insert(category.id());
        summary.protectedCategories.push_back(utf16ToUtf8(category.name()));
    }

    // The later of the two keeps the place and id; the earlier goes beside it renamed, unless
    // a card just like it is there already (from an earlier merge of the same two wallets).
    void keepBoth(HeldCard& existing, HeldCard incoming) {
        const bool otherLater = writtenTime(incoming.record) > writtenTime(existing.record);
        const std::uint32_t id = existing.record.id();
        incoming.record.setCategory(existing.record.category());
        incoming.record.setId(id);
        HeldCard earlier = otherLater ? existing : incoming;
        earlier.record.setName(copyName(earlier.record.name(), earlier.record.writtenAt()));
        const HeldCard* held = findEqual(earlier);
        if (held && !otherLater) return;
        if (otherLater) {
            replacements_[id] = encode(incoming);
            unindex(existing);
            secureWipe(existing.plain.data(), existing.plain.size());
            existing = std::move(incoming);
            index(existing);
        }
        KeptTwiceCard entry{categoryName(existing.record.category()), utf16ToUtf8(existing.record.name()), id,
                            utf16ToUtf8(earlier.record.name()), held ? held->record.id() : 0, otherLater};
        if (!held) entry.copyId = addCard(std::move(earlier), 0);
        summary.keptTwice.push_back(std::move(entry));
    }

    std::uint32_t addCard(HeldCard card, std::uint32_t preferredId) {
        card.record.setId(takeId(preferredId));
        std::vector<std::uint8_t> bytes = encode(card);
        appendedCards_.insert(appendedCards_.end(), bytes.begin(), bytes.end());
        secureWipe(bytes.data(), bytes.size());
        HeldCard& added = mine_.cards.emplace_back(std::move(card));
        index(added);
        return added.record.id();
    }

    // The other wallet's id where the wallet has no record of it, else the next free one.
    std::uint32_t takeId(std::uint32_t preferred) {
        if (preferred != 0 && preferred < kHighestKeptId && used_.insert(preferred).second) {
            counter_ = std::max(counter_, preferred);
            return preferred;
        }
        do {
            ++counter_;
        } while (reserved_.contains(counter_) || !used_.insert(counter_).second);
        return counter_;
    }

    // The card as the wallet stores it: enciphered under its key when its category is protected.
    std::vector<std::uint8_t> encode(const HeldCard& card) const {
        CardRecord record = card.record;
        const bool encipher = isProtected(record.category());
        record.setEnciphered(encipher ? 1 : 0);
        record.setPayloadLength(static_cast<std::uint32_t>(card.plain.size()));
        std::vector<std::uint8_t> bytes(format::kRecordSize + card.plain.size());
        std::copy(record.bytes().begin(), record.bytes().end(), bytes.begin());
        std::copy(card.plain.begin(), card.plain.end(), bytes.begin() + format::kRecordSize);
        if (encipher) applyWalletCipher(wallet_.key(), bytes.data() + format::kRecordSize, card.plain.size());
        return bytes;
    }

    std::u16string copyName(const std::u16string& name, const DateTime& written) const {
        const std::string format = wallet_.services().host.text(WalletMerge::kOtherCopyName);
        const std::string date = dateText(written);
        std::u16string base = name;
        for (;;) {
            std::u16string full = utf8ToUtf16(fillFormat(format, {utf16ToUtf8(base), date}));
            if (full.size() <= format::kMaxNameUnits || base.empty()) return full;
            // The name gives way, so that the words saying it is a copy stay whole.
            const std::size_t over = full.size() - format::kMaxNameUnits;
            base = std::u16string(cutUtf16(base, base.size() > over ? base.size() - over : 0));
        }
    }

    // The wallet's card of the other's card's id, when it lies in a category named as the
    // given one. Both wallets count ids up from where they parted, so a card that each added
    // since may carry the same id: one of another name or form is another card.
    HeldCard* sameCard(const CardRecord& theirs, std::uint32_t categoryId) {
        const auto found = byId_.find(theirs.id());
        if (found == byId_.end()) return nullptr;
        const CardRecord& mineCard = found->second->record;
        if (mineCard.name() != theirs.name() || mineCard.form() != theirs.form()) return nullptr;
        const CategoryRecord* mine = category(mineCard.category());
        const CategoryRecord* target = category(categoryId);
        return mine && target && mine->name() == target->name() ? found->second : nullptr;
    }

    const HeldCard* findEqual(const HeldCard& card) const {
        const auto [begin, end] = byName_.equal_range({card.record.category(), card.record.name()});
        for (auto it = begin; it != end; ++it) {
            if (sameContent(*it->second, card)) return it->second;
        }
        return nullptr;
    }

    void index(HeldCard& card) {
        used_.insert(card.record.id());
        byName_.emplace(std::make_pair(card.record.category(), card.record.name()), &card);
    }

    void unindex(const HeldCard& card) {
        const auto [begin, end] = byName_.equal_range({card.record.category(), card.record.name()});
        for (auto it = begin; it != end; ++it) {
            if (it->second == &card) {
                byName_.erase(it);
                return;
            }
        }
    }

    const CategoryRecord* category(std::uint32_t id) const {
        const auto found = std::find_if(mine_.categories.begin(), mine_.categories.end(),
                                        [id](const CategoryRecord& c) { return c.id() == id; });
        return found == mine_.categories.end() ? nullptr : &*found;
    }
    bool isProtected(std::uint32_t categoryId) const {
        const CategoryRecord* found = category(categoryId);
        return found && found->isProtected();
    }
    std::string categoryName(std::uint32_t id) const {
        const CategoryRecord* found = category(id);
        return found ? utf16ToUtf8(found->name()) : std::string();
    }

    WalletFile& wallet_;
    HeldWallet& mine_;
    std::uint32_t counter_;
    std::set<std::uint32_t> used_;
    std::map<std::uint32_t, HeldCard*> byId_;  // the first card of each id in the wallet's file
    std::set<std::uint32_t> reserved_;
    std::multimap<std::pair<std::uint32_t, std::u16string>, HeldCard*> byName_;
    std::set<std::uint32_t> addedCategories_;
    std::vector<std::uint8_t> appendedCards_;
    std::map<std::uint32_t, std::vector<std::uint8_t>> replacements_;
    std::set<std::uint32_t> protectNow_;
};

std::optional<MergeResult> readFailure(ReadResult read, MergeResult damaged, MergeResult locked) {
    switch (read) {
        case ReadResult::Read: return std::nullopt;
        case ReadResult::Damaged: return damaged;
        case ReadResult::Locked: return locked;
        case ReadResult::Failed: break;
    }
    return MergeResult::ReadFailed;
}

bool writeMerged(WalletFile& wallet, const Merger& merger) {
    WalletHeader header = wallet.header();
    header.setNextRecordId(merger.counter());
    std::set<std::uint32_t> replaced;
    const WalletKey& key = wallet.key();
    std::vector<std::uint8_t> appended = merger.appended();
    const ScopedWipe wipeAppended(appended);
    return wallet.rewrite(header, [&](const WalkedRecord& walked, std::vector<std::uint8_t>& bytes) {
        if (walked.kind == RecordKind::Category) {
            if (merger.isProtectedNow(walked.id())) putU32(bytes.data() + format::category::kProtected, 1);
            return true;
        }
        const auto* replacement = merger.replacementFor(walked.id());
        if (replacement && replaced.insert(walked.id()).second) {
            secureWipe(bytes.data(), bytes.size());
            bytes = *replacement;
        } else if (merger.isProtectedNow(walked.cardCategory()) &&
                   getU32(bytes.data() + format::card::kEnciphered) == 0) {
            applyWalletCipher(key, bytes.data() + format::kRecordSize, bytes.size() - format::kRecordSize);
            putU32(bytes.data() + format::card::kEnciphered, 1);
        }
        return true;
    }, appended);
}

}  // namespace

bool WalletMerge::isWalletItself(WalletFile& wallet, const std::string& otherPath) {
    return wallet.isOpen() && wallet.services().files.sameFile(wallet.path(), otherPath);
}

MergeOutcome WalletMerge::merge(WalletFile& wallet, WalletFile& other, MergeMode mode) {
    wallet.clearFailure();
    other.clearFailure();
    if (!wallet.isOpen() || !other.isOpen()) return {MergeResult::ReadFailed, {}};
    if (isWalletItself(wallet, other.path())) return {MergeResult::SameFile, {}};
    if (!wallet.holdsKey()) return {MergeResult::WalletLocked, {}};
    HeldWallet theirs;
    HeldWallet mine;
    if (auto failed = readFailure(readWallet(other, theirs), MergeResult::OtherDamaged, MergeResult::OtherLocked)) {
        return {*failed, {}};
    }
    if (auto failed = readFailure(readWallet(wallet, mine), MergeResult::WalletDamaged, MergeResult::WalletLocked)) {
        return {*failed, {}};
    }
    if (!wallet.validateHeader()) return {MergeResult::ReadFailed, {}};

    Merger merger(wallet, mine, theirs);
    std::map<std::uint32_t, std::uint32_t> placeOf;  // the other's category id -> the wallet's
    for (const auto& category : theirs.categories) placeOf.emplace(category.id(), merger.placeCategory(category));
    // A card whose category the other wallet lacks belongs nowhere; it is not shown there either.
    for (const auto& card : theirs.cards) {
        const auto place = placeOf.find(card.record.category());
        if (place != placeOf.end()) merger.mergeCard(card, place->second);
    }
    if (mode == MergeMode::DryRun || !merger.summary.changesWallet()) return {MergeResult::Merged, merger.summary};
    if (!writeMerged(wallet, merger)) return {MergeResult::WriteFailed, {}};
    return {MergeResult::Merged, std::move(merger.summary)};
}

}  // namespace stashfolio::store
