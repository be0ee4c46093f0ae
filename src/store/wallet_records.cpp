#include "store/wallet_records.h"

#include <algorithm>

#include "store/record_walk.h"
#include "store/text.h"
#include "store/wipe.h"

namespace stashfolio::store {
namespace {

// Letters outside A to Z stay as they are, so the order depends on no locale: u'B' (0x42) becomes
// u'b' (0x62), but u'Ä' and u'ä' remain different. The cast is needed because the addition yields
// an int.
char16_t foldAscii(char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
}

// The first differing unit decides; if there is none, the shorter name comes first. "Bank" and
// "bank account" agree over 4 units, so 4 against 12 puts "Bank" first, while "Bank" and "BANK"
// compare equal.
std::strong_ordering compareNames(const std::u16string& a, const std::u16string& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto order = foldAscii(a[i]) <=> foldAscii(b[i]);
        if (order != 0) return order;
    }
    return a.size() <=> b.size();
}

// The first record of the kind with the id, from one walk; none when there is none or the
// walk failed (noted in the wallet).
std::optional<WalkedRecord> findRecord(WalletFile& wallet, RecordWalker& walker, RecordKind kind,
                                       std::uint32_t id) {
    // The walk stops at the first match and leaves the walker usable, which readCard relies on to
    // copy the payload of the found record. The kind is compared as well as the id, so a card is
    // not returned for a category's number.
    while (const auto record = walker.next()) {
        if (record->kind == kind && record->id() == id) return record;
    }
    wallet.walkSucceeded(walker);
    return std::nullopt;
}

// The kind is tested first because the category field belongs to the layout of a card; a category
// record is not asked for it.
bool isCardOf(const WalkedRecord& record, std::uint32_t categoryId) {
    return record.kind == RecordKind::Card && record.cardCategory() == categoryId;
}

}  // namespace

// Reading.

RecordCounts WalletRecords::countRecords() {
    // An earlier operation's failure must not be taken for one of this walk. If the walk breaks
    // off, the counts reached so far are returned, unlike countCardsInCategory, which then gives
    // 0.
    wallet_.clearFailure();
    RecordCounts counts;
    if (!wallet_.file()) return counts;
    RecordWalker walker(*wallet_.file());
    while (const auto record = walker.next()) {
        ++(record->kind == RecordKind::Card ? counts.cards : counts.categories);
    }
    wallet_.walkSucceeded(walker);
    return counts;
}

std::vector<CategoryRecord> WalletRecords::listCategories() {
    wallet_.clearFailure();
    return wallet_.listCategories();
}

WalletListing WalletRecords::listAll() {
    wallet_.clearFailure();
    WalletListing listing;
    if (!wallet_.file()) return listing;
    RecordWalker walker(*wallet_.file());
    // Room for as many records as the file could hold, so the list never moves while it
    // grows; only the memory it fills is ever touched.
    listing.cards.reserve(static_cast<std::size_t>(walker.fileSize() / format::kRecordSize));
    while (const auto record = walker.next()) {
        if (record->kind == RecordKind::Card) {
            // The fixed part is copied straight into the new list element, which saves building a
            // temporary CardRecord for each card. Payloads are not read here.
            std::copy_n(record->bytes, format::kRecordSize, listing.cards.emplace_back().data());
        } else {
            listing.categories.push_back(record->category());
        }
    }
    wallet_.walkSucceeded(walker);
    return listing;
}

std::optional<CategoryRecord> WalletRecords::readCategory(std::uint32_t id) {
    wallet_.clearFailure();
    if (!wallet_.file()) return std::nullopt;
    RecordWalker walker(*wallet_.file());
    const auto found = findRecord(wallet_, walker, RecordKind::Category, id);
    if (!found) return std::nullopt;
    return found->category();
}

// Returns the field as stored, not reduced to 0 or 1, and 0 also when the read failed. Elsewhere
// in this class only the value 1 counts as protected.
std::uint32_t WalletRecords::isCategoryProtected(std::uint32_t id) {
    const auto category = readCategory(id);
    return category ? category->protectedFlag() : 0;
}

std::optional<CardRecord> WalletRecords::readCardRecord(std::uint32_t id) {
    wallet_.clearFailure();
    if (!wallet_.file()) return std::nullopt;
    RecordWalker walker(*wallet_.file());
    const auto found = findRecord(wallet_, walker, RecordKind::Card, id);
    if (!found) return std::nullopt;
    return found->card();
}

std::uint32_t WalletRecords::countCardsInCategory(std::uint32_t categoryId) {
    wallet_.clearFailure();
    std::uint32_t count = 0;
    if (!wallet_.file()) return count;
    RecordWalker walker(*wallet_.file());
    while (const auto record = walker.next()) count += isCardOf(*record, categoryId) ? 1 : 0;
    // A partial count could pass for the true one, so a broken walk gives 0 and leaves the failure
    // noted.
    return wallet_.walkSucceeded(walker) ? count : 0;
}

std::vector<std::uint32_t> WalletRecords::listCardIds(std::uint32_t categoryId) {
    std::vector<std::uint32_t> ids;
    for (const auto& card : listCardRecords(categoryId)) ids.push_back(card.id());
    return ids;
}

// Cards come in file order. When the walk breaks off, those found before that point are still
// returned, and listCardIds passes on the same partial list.
std::vector<CardRecord> WalletRecords::listCardRecords(std::uint32_t categoryId) {
    wallet_.clearFailure();
    std::vector<CardRecord> cards;
    if (!wallet_.file()) return cards;
    RecordWalker walker(*wallet_.file());
    while (const auto record = walker.next()) {
        if (isCardOf(*record, categoryId)) cards.push_back(record->card());
    }
    wallet_.walkSucceeded(walker);
    return cards;
}

std::optional<CardContent> WalletRecords::readCard(std::uint32_t id) {
    wallet_.clearFailure();
    if (!wallet_.file()) return std::nullopt;
    RecordWalker walker(*wallet_.file());
    const auto found = findRecord(wallet_, walker, RecordKind::Card, id);
    if (!found) return std::nullopt;
    // Without the key an enciphered payload would read as noise, and be written back so.
    if (found->card().enciphered() == 1 && !wallet_.holdsKey()) return std::nullopt;
    CardContent content{found->card(), {}};
    std::vector<std::uint8_t> whole;
    if (!walker.copyWhole(*found, whole)) {
        wallet_.walkSucceeded(walker);
        return std::nullopt;
    }
    content.payload.assign(whole.begin() + format::kRecordSize, whole.end());
    secureWipe(whole.data(), whole.size());
    if (content.record.enciphered() == 1) {
        applyWalletCipher(wallet_.key(), content.payload.data(), content.payload.size());
    }
    return content;
}

bool WalletRecords::visitRecords(const std::function<void(const WalkedRecord&)>& visit) {
    wallet_.clearFailure();
    if (!wallet_.file()) return false;
    RecordWalker walker(*wallet_.file());
    while (const auto record = walker.next()) visit(*record);
    return wallet_.walkSucceeded(walker);
}

PickedRecords WalletRecords::pickCards(const std::function<CardPick(const WalkedRecord&)>& picker) {
    wallet_.clearFailure();
    PickedRecords picked;
    if (!wallet_.file()) return picked;
    RecordWalker walker(*wallet_.file());
    std::vector<std::uint8_t> whole;
    while (const auto record = walker.next()) {
        if (record->kind == RecordKind::Category) {
            picked.categories.push_back(record->category());
            continue;
        }
        const CardPick pick = picker(*record);
        if (pick == CardPick::Skip) continue;
        PickedCard& kept = picked.cards.emplace_back(PickedCard{record->card(), std::nullopt});
        if (pick != CardPick::RecordAndPayload) continue;
        whole.clear();
        if (!walker.copyWhole(*record, whole)) break;
        kept.storedPayload.emplace(whole.begin() + format::kRecordSize, whole.end());
        secureWipe(whole.data(), whole.size());
    }
    wallet_.walkSucceeded(walker);
    return picked;
}

// The payload is taken by value and changed in place, so a caller that moves it in avoids a second
// copy. The record must be the one the payload was stored with, because its flag decides whether
// the cipher is applied.
std::vector<std::uint8_t> WalletRecords::plainPayload(const CardRecord& record,
                                                      std::vector<std::uint8_t> stored) const {
    if (record.enciphered() == 1) applyWalletCipher(wallet_.key(), stored.data(), stored.size());
    return stored;
}

std::strong_ordering WalletRecords::compareCategoryNames(const CategoryRecord& a, const CategoryRecord& b) {
    return compareNames(a.name(), b.name());
}

std::strong_ordering WalletRecords::compareCardNames(const CardRecord& a, const CardRecord& b) {
    return compareNames(a.name(), b.name());
}

// Changing.

std::uint32_t WalletRecords::addCategory(std::string_view name, std::uint32_t defaultForm,
                                         std::uint32_t protectedFlag, std::uint32_t icon) {
    wallet_.clearFailure();
    if (!wallet_.file()) return 0;
    return wallet_.addCategory(utf8ToUtf16(name), defaultForm, protectedFlag, icon);
}

// A change that writes the wallet anew validates the header and saves none in the old file:
// the new file's header is stamped with the time of the change, and the old file is gone.
bool WalletRecords::updateCategory(CategoryRecord& record) {
    wallet_.clearFailure();
    if (!wallet_.validateHeader()) return false;
    const auto old = readCategory(record.id());
    if (!old) return false;
    record.setWrittenAt(wallet_.services().clock.localNow());
    const bool reciphered = record.protectedFlag() != old->protectedFlag();
    // Without the key the cards would be enciphered into bytes no password opens.
    if (reciphered && !wallet_.holdsKey()) return false;
    const std::uint32_t target = record.protectedFlag() == 1 ? 1 : 0;
    const WalletCipher cipher(wallet_.key());
    // The record and, when its protection changes, its cards' enciphering change together.
    return wallet_.rewrite(wallet_.header(), [&](const WalkedRecord& walked, std::vector<std::uint8_t>& bytes) {
        if (walked.kind == RecordKind::Category && walked.id() == record.id()) {
            std::copy(record.bytes().begin(), record.bytes().end(), bytes.begin());
        } else if (reciphered && isCardOf(walked, record.id()) &&
                   getU32(bytes.data() + format::card::kEnciphered) != target) {
            cipher.apply(bytes.data() + format::kRecordSize, bytes.size() - format::kRecordSize);
            putU32(bytes.data() + format::card::kEnciphered, target);
        }
        return true;
    });
}

namespace {

// A rename rewrites the wallet too: a record written over in place could be left half old,
// half new by a failing write.
template <typename Record>
bool renameRecord(WalletFile& wallet, RecordKind kind, std::uint32_t id, std::string_view name) {
    if (!wallet.validateHeader()) return false;
    bool found = false;
    const std::u16string newName = utf8ToUtf16(name);
    const DateTime now = wallet.services().clock.localNow();
    const bool written = wallet.rewrite(wallet.header(), [&](const WalkedRecord& walked, std::vector<std::uint8_t>& bytes) {
        if (walked.kind != kind || walked.id() != id || found) return true;
        found = true;
        Record record;
        std::copy_n(bytes.begin(), format::kRecordSize, record.data());
        record.setWrittenAt(now);
        record.setName(newName);
        std::copy(record.bytes().begin(), record.bytes().end(), bytes.begin());
        return true;
    });
    return written && found;
}

}  // namespace

// The lookup comes first so that an unknown id does not cause the whole wallet to be rewritten for
// nothing.
bool WalletRecords::renameCategory(std::uint32_t id, std::string_view name) {
    return readCategory(id) && renameRecord<CategoryRecord>(wallet_, RecordKind::Category, id, name);
}

bool WalletRecords::renameCard(std::uint32_t id, std::string_view name) {
    return readCardRecord(id) && renameRecord<CardRecord>(wallet_, RecordKind::Card, id, name);
}

std::uint32_t WalletRecords::deleteCategory(std::uint32_t id) {
    wallet_.clearFailure();
    if (!wallet_.validateHeader()) return 0;
    const auto isRemoved = [id](const WalkedRecord& walked) {
        return isCardOf(walked, id) || (walked.kind == RecordKind::Category && walked.id() == id);
    };
    std::uint32_t removed = 0;
    RecordWalker walker(*wallet_.file());
    while (const auto record = walker.next()) removed += isRemoved(*record) ? 1 : 0;
    if (!wallet_.walkSucceeded(walker) || removed == 0) return 0;
    const bool written = wallet_.rewrite(wallet_.header(), [&](const WalkedRecord& walked, auto&) {
        return !isRemoved(walked);
    });
    return written ? removed : 0;
}

bool WalletRecords::deleteCard(std::uint32_t id) {
    wallet_.clearFailure();
    if (!wallet_.validateHeader()) return false;
    if (!readCardRecord(id)) return false;
    return wallet_.rewrite(wallet_.header(), [id](const WalkedRecord& walked, auto&) {
        return !(walked.kind == RecordKind::Card && walked.id() == id);
    });
}

std::uint32_t WalletRecords::writeCard(CardRecord& record, const std::vector<std::uint8_t>& payload) {
    wallet_.clearFailure();
    if (!wallet_.file() || record.category() == 0 || record.form() == 0) return 0;
    record.setU32(format::card::kTag, format::kCardTag);
    const auto category = readCategory(record.category());
    if (!category) return 0;
    const bool encipher = category->protectedFlag() == 1;
    // A protected category of a wallet whose password was never given cannot take a card.
    if (encipher && !wallet_.holdsKey()) return 0;
    const bool isNew = record.id() == 0;
    if (isNew && !wallet_.canAppend()) return 0;
    if (isNew) record.setId(wallet_.nextRecordId());
    if (record.id() == 0) return 0;

    record.setEnciphered(encipher ? 1 : 0);
    record.setPayloadLength(static_cast<std::uint32_t>(payload.size()));
    record.setWrittenAt(wallet_.services().clock.localNow());
    std::vector<std::uint8_t> bytes(record.bytes().begin(), record.bytes().end());
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    if (encipher) applyWalletCipher(wallet_.key(), bytes.data() + format::kRecordSize, payload.size());

    // A new card's id was just saved with the header, which was validated then.
    bool written;
    if (!isNew && !wallet_.validateHeader()) {
        written = false;
    } else if (isNew) {
        written = wallet_.appendRecords(bytes);
    } else {
        // The new copy and the removal of the old one land together, so no interruption can
        // leave the card twice or not at all.
        const std::uint32_t id = record.id();
        written = wallet_.rewrite(wallet_.header(), [id](const WalkedRecord& walked, auto&) {
            return !(walked.kind == RecordKind::Card && walked.id() == id);
        }, bytes);
    }
    secureWipe(bytes.data(), bytes.size());
    return written ? record.id() : 0;
}

std::uint32_t WalletRecords::createCard(std::uint32_t formId, std::uint32_t categoryId,
                                        const CardViewDefaults& defaults, CardRecord* created) {
    const std::optional<std::uint32_t> icon = forms_.iconOf(formId);
    if (!icon) {
        wallet_.services().host.show(
            {kUnknownFormText, WalletFile::kErrorTitle, MessageIcon::Error, {formId}});
        return 0;
    }
    namespace c = format::card;
    CardRecord record;
    record.setCategory(categoryId);
    record.setForm(formId);
    record.setIcon(*icon);
    record.setName(utf8ToUtf16(wallet_.services().host.text(kNewCardNameString)));
    record.setU32(c::kTextColour, defaults[cardview::kTextColour]);
    record.setU32(c::kNotesTextColour, defaults[cardview::kNotesTextColour]);
    record.setU32(c::kBackColour, defaults[cardview::kBackColour]);
    record.setU32(c::kNotesBackColour, defaults[cardview::kNotesBackColour]);
    record.setU16(c::kZoomChoice, 5);
    record.setU16(c::kZoomInUse, 1);
    record.setU16(c::kFieldLayout, static_cast<std::uint16_t>(defaults[cardview::kFieldLayoutWord]));
    const std::uint32_t id = writeCard(record, {});
    if (id != 0 && created != nullptr) *created = record;
    return id;
}

}  // namespace stashfolio::store
