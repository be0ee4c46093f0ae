#pragma once
// The operations by which the program reads and changes the categories and cards of the open
// wallet. There is no model of the wallet in memory: every operation walks the file, and every
// change is in the file when the operation returns.
//
// Safety of changes: an addition is appended behind the data, where a write cut short leaves
// only a fragment that no walk takes; every other change writes the wallet anew and puts it
// in place in one step. An interrupted change therefore leaves every card in
// its old or its new form, once.

#include <compare>
#include <functional>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "store/form_icons.h"
#include "store/record_walk.h"
#include "store/records.h"
#include "store/settings_blocks.h"
#include "store/wallet_file.h"

namespace stashfolio::store {

struct RecordCounts {
    std::uint32_t categories = 0;
    std::uint32_t cards = 0;
};

// Everything a tree needs, from one walk: the categories and every card record, in file order.
struct WalletListing {
    std::vector<CategoryRecord> categories;
    std::vector<CardRecord> cards;
};

struct CardContent {
    CardRecord record;
    std::vector<std::uint8_t> payload;  // deciphered when the card's flag is 1
};

// What a picking walk keeps of a card.
enum class CardPick { Skip, Record, RecordAndPayload };

struct PickedCard {
    CardRecord record;
    std::optional<std::vector<std::uint8_t>> storedPayload;  // as in the file: enciphered when flagged
};

// From one walk: every category, and the cards a picker kept, in file order.
struct PickedRecords {
    std::vector<CategoryRecord> categories;
    std::vector<PickedCard> cards;
};

class WalletRecords {
public:
    static constexpr std::uint32_t kNewCardNameString = 102;
    static constexpr std::uint32_t kUnknownFormText = 517;

    // forms gives a new card its form's icon; it must outlive the records.
    WalletRecords(WalletFile& wallet, const FormIcons& forms) : wallet_(wallet), forms_(forms) {}

    // Reading; none of these changes the file.
    RecordCounts countRecords();
    std::uint32_t categoryCount() { return countRecords().categories; }
    std::uint32_t cardCount() { return countRecords().cards; }
    std::vector<CategoryRecord> listCategories();
    std::optional<CategoryRecord> readCategory(std::uint32_t id);
    // The category's protected field; 0 when there is no such category.
    std::uint32_t isCategoryProtected(std::uint32_t id);
    std::optional<CardRecord> readCardRecord(std::uint32_t id);
    std::uint32_t countCardsInCategory(std::uint32_t categoryId);
    std::vector<std::uint32_t> listCardIds(std::uint32_t categoryId);
    std::vector<CardRecord> listCardRecords(std::uint32_t categoryId);
    WalletListing listAll();
    // The card and its payload; none when there is no such card, it cannot be read, or it is
    // enciphered while the wallet holds no key.
    std::optional<CardContent> readCard(std::uint32_t id);

    // One walk that shows the visitor the fixed part of every record as it comes, in file
    // order; false when the walk failed (the cause is noted).
    bool visitRecords(const std::function<void(const WalkedRecord&)>& visit);
    // One walk that finds cards by what their records say and reads the payloads of those
    // the picker asks for, so that a lookup by name holds only what it may show.
    // The picker sees each card's fixed part where it lies, so cards skipped cost no copy.
    PickedRecords pickCards(const std::function<CardPick(const WalkedRecord&)>& picker);
    // A payload read as stored, made plain; the key must be held for an enciphered card.
    std::vector<std::uint8_t> plainPayload(const CardRecord& record, std::vector<std::uint8_t> stored) const;

    // Orders of names: UTF-16 code unit by code unit, ASCII letters folded to lower case.
    static std::strong_ordering compareCategoryNames(const CategoryRecord& a, const CategoryRecord& b);
    static std::strong_ordering compareCardNames(const CardRecord& a, const CardRecord& b);

    // Changing. Names are UTF-8 and are stored cut to 63 UTF-16 units.
    // The new category's id, 0 on failure (the id is used up all the same).
    std::uint32_t addCategory(std::string_view name, std::uint32_t defaultForm,
                              std::uint32_t protectedFlag, std::uint32_t icon);
    // Rewrites the category named by the record's id (its written-at is set to now, in the
    // caller's record too); a change of protection enciphers or deciphers its cards with it,
    // and is refused while the wallet holds no key.
    bool updateCategory(CategoryRecord& record);
    bool renameCategory(std::uint32_t id, std::string_view name);
    bool renameCard(std::uint32_t id, std::string_view name);
    // Number of records removed (the category's cards and the category); 0 when nothing was.
    std::uint32_t deleteCategory(std::uint32_t id);
    bool deleteCard(std::uint32_t id);
    // Stores the card at the end of the wallet: a new card (id 0) gets a new id, an existing
    // one replaces its old copy. The payload is plain; it is enciphered on the way when the
    // category is protected. The caller's record receives the id, flags, length and time
    // written. The card's id, or 0 on failure (nothing changed then).
    std::uint32_t writeCard(CardRecord& record, const std::vector<std::uint8_t>& payload);
    // A new card of the form with default values and no payload; 0 when the form is unknown
    // (the user is told) or on failure. `created`, when given, receives the record as written.
    std::uint32_t createCard(std::uint32_t formId, std::uint32_t categoryId,
                             const CardViewDefaults& defaults, CardRecord* created = nullptr);

private:
    WalletFile& wallet_;
    const FormIcons& forms_;
};

}  // namespace stashfolio::store
