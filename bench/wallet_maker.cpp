#include "wallet_maker.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "store/payload_buffer.h"
#include "store/text.h"

namespace stashfolio::bench {
namespace {

// Every made card uses this built-in form; its field i has the item id kForm + 1 + i.
constexpr std::uint32_t kForm = 502;
// Directly written records reach the file in appends of about this size.
constexpr std::size_t kBatchBytes = 1 << 20;

// Six digits with leading zeros, so 42 after "Card " gives "Card 000042" and names sort in number
// order up to 999999.
std::string numbered(std::string_view prefix, std::uint32_t number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06u", number);
    return std::string(prefix) + digits;
}

// ASCII text, so its length in UTF-16 units is its length in bytes.
std::string notesText(std::size_t units, bool edited) {
    const std::string_view sentence = edited
        ? "Edited: new branch, new card number, same login as before. "
        : "Renewed every spring; ask the branch about the yearly fee. ";
    std::string notes;
    while (notes.size() < units) notes += sentence;
    // Whole sentences are added until there is enough, then cut to the exact length. Both
    // sentences have 59 characters, so 55 units are one sentence less its last four. Edited notes
    // are therefore as long as the unedited ones.
    notes.resize(units);
    return notes;
}

std::uint32_t formIcon() {
    const forms::CardForm* form = forms::findBuiltInForm(kForm);
    return form ? form->icon : 0;
}

// The sizes of the categories, in order.
std::vector<std::uint32_t> categorySizes(const WalletShape& shape) {
    // The last category takes what is left: 120 cards at 50 each give 50, 50 and 20. A first
    // category of 10,000 out of 100,000 cards is followed by 1,800 categories of 50.
    // cardsPerCategory must be above zero, or the second loop would never end.
    std::vector<std::uint32_t> sizes;
    std::uint32_t left = shape.cards;
    if (shape.firstCategoryCards > 0) {
        sizes.push_back(std::min(shape.firstCategoryCards, left));
        left -= sizes.back();
    }
    while (left > 0) {
        sizes.push_back(std::min(shape.cardsPerCategory, left));
        left -= sizes.back();
    }
    return sizes;
}

// With protectedEvery at 5 the indexes 4, 9, 14 and so on are protected; with 2 it is 1, 3, 5.
bool isProtectedCategory(const WalletShape& shape, std::size_t index) {
    return index % shape.protectedEvery == shape.protectedEvery - 1;
}

// A card as the program's card view would store it, before the store fills in id, flag,
// payload length and time.
store::CardRecord cardRecord(std::uint32_t categoryId, std::uint32_t index) {
    namespace c = store::format::card;
    store::CardRecord record;
    record.setCategory(categoryId);
    record.setForm(kForm);
    record.setIcon(formIcon());
    record.setName(store::utf8ToUtf16(numbered("Card ", index)));
    record.setU32(c::kBackColour, 0xFFFFFF);
    record.setU32(c::kNotesBackColour, 0xFFFFFF);
    record.setU16(c::kZoomChoice, 5);
    record.setU16(c::kZoomInUse, 1);
    record.setU16(c::kFieldLayout, 1);
    return record;
}

std::optional<MadeWallet> makeThroughStore(const WalletShape& shape, const std::string& path) {
    OpenedWallet opened(path);
    if (!opened.ok()) return std::nullopt;
    store::WalletRecords& records = opened.records();
    const std::vector<std::uint32_t> sizes = categorySizes(shape);

    // Categories first: adding a card looks its category up from the front of the file.
    std::vector<std::uint32_t> categoryIds;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::uint32_t id = records.addCategory(numbered("Category ", static_cast<std::uint32_t>(i)),
                                                     kForm, isProtectedCategory(shape, i) ? 1 : 0, formIcon());
        if (id == 0) return std::nullopt;
        categoryIds.push_back(id);
    }

    MadeWallet made{path, 0, categoryIds.front(), 0, 0};
    std::uint32_t index = 0;
    for (std::size_t c = 0; c < sizes.size(); ++c) {
        for (std::uint32_t k = 0; k < sizes[c]; ++k, ++index) {
            store::CardRecord record = cardRecord(categoryIds[c], index);
            const std::uint32_t id = records.writeCard(record, cardPayload(index, shape.notesUnits, false, shape.hiddenSecret));
            if (id == 0) return std::nullopt;
            if (index == 0) made.firstCardId = id;
            made.lastCardId = id;
        }
    }
    return made;
}

// Collects whole records and appends them to the wallet a large block at a time.
class RecordBatch {
public:
    explicit RecordBatch(store::WalletFile& wallet) : wallet_(wallet) {}

    void add(std::span<const std::uint8_t> bytes) {
        pending_.insert(pending_.end(), bytes.begin(), bytes.end());
        if (pending_.size() >= kBatchBytes) flush();
    }
    // False once any append has failed.
    bool flush() {
        // A failure sticks: later blocks are dropped unwritten, and each later flush() returns
        // false. That is why add() can ignore the result.
        if (!failed_ && !pending_.empty()) failed_ = !wallet_.appendRecords(pending_);
        pending_.clear();
        return !failed_;
    }

private:
    store::WalletFile& wallet_;
    std::vector<std::uint8_t> pending_;
    bool failed_ = false;
};

// Hands out `count` ids in one header save, as that many single hand-outs would leave it. The
// header is written past the store, so the wallet is opened again to hold the file as it is now
// (else its identity check would take the file for one another program replaced).
bool reserveIds(store::WalletFile& wallet, const std::string& path, std::size_t count) {
    store::WalletHeader header = wallet.header();
    header.setNextRecordId(header.nextRecordId() + static_cast<std::uint32_t>(count));
    if (!wallet.file()->writeAt(0, header.bytes()) || !wallet.file()->sync()) return false;
    wallet.close();
    return wallet.open(path, kPassword) == store::OpenResult::Opened;
}

std::optional<MadeWallet> writeRecordsDirectly(const WalletShape& shape, const std::string& path) {
    OpenedWallet opened(path);
    if (!opened.ok()) return std::nullopt;
    store::WalletFile& wallet = opened.wallet();
    const std::vector<std::uint32_t> sizes = categorySizes(shape);
    std::uint32_t lastId = wallet.header().nextRecordId();
    if (!reserveIds(wallet, path, sizes.size() + shape.cards)) return std::nullopt;
    const store::DateTime now = platform::SystemClock().localNow();
    RecordBatch batch(wallet);

    const std::uint32_t firstCategoryId = lastId + 1;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        store::CategoryRecord category;
        category.setId(++lastId);
        category.setWrittenAt(now);
        category.setProtected(isProtectedCategory(shape, i) ? 1 : 0);
        category.setDefaultForm(kForm);
        category.setIcon(formIcon());
        category.setName(store::utf8ToUtf16(numbered("Category ", static_cast<std::uint32_t>(i))));
        batch.add(category.bytes());
    }

    MadeWallet made{path, 0, firstCategoryId, lastId + 1, 0};
    std::uint32_t index = 0;
    for (std::size_t c = 0; c < sizes.size(); ++c) {
        const bool encipher = isProtectedCategory(shape, c);
        for (std::uint32_t k = 0; k < sizes[c]; ++k, ++index) {
            store::CardRecord record = cardRecord(firstCategoryId + static_cast<std::uint32_t>(c), index);
            std::vector<std::uint8_t> payload = cardPayload(index, shape.notesUnits, false, shape.hiddenSecret);
            record.setId(++lastId);
            record.setWrittenAt(now);
            record.setPayloadLength(static_cast<std::uint32_t>(payload.size()));
            record.setEnciphered(encipher ? 1 : 0);
            if (encipher) store::applyWalletCipher(wallet.key(), payload.data(), payload.size());
            batch.add(record.bytes());
            batch.add(payload);
        }
    }
    made.lastCardId = lastId;
    if (!batch.flush()) return std::nullopt;
    return made;
}

// The last card reads back as it was made: the walk reaches the end of the data and the
// protected payloads decipher with the wallet's key.
bool readsBack(const MadeWallet& made, const WalletShape& shape) {
    OpenedWallet opened(made.path);
    if (!opened.ok()) return false;
    const auto last = opened.records().readCard(made.lastCardId);
    return last && last->payload == cardPayload(shape.cards - 1, shape.notesUnits, false, shape.hiddenSecret);
}

}  // namespace

std::vector<std::uint8_t> cardPayload(std::uint32_t index, std::size_t notesUnits, bool edited, bool hiddenSecret) {
    char secret[16];
    std::snprintf(secret, sizeof secret, "P4ss-%06x-x", index * 2654435761u >> 8);
    store::PayloadBuffer payload;
    payload.addText(kForm + 1, numbered("member", index));
    payload.addText(kForm + 2, numbered("https://accounts.example.net/", index));
    if (!hiddenSecret) payload.addText(kForm + 3, secret);
    payload.addText(kForm + 4, numbered("Branch ", index % 97));
    if (hiddenSecret) payload.addText(kForm + 5, secret);
    payload.addLongText(store::item_id::kNotes, notesText(notesUnits, edited));
    return {payload.data().begin(), payload.data().end()};
}

// Members are initialised in the order the class declares them: the file systems, clock and host
// come before wallet_, which uses them, and result_ comes last, so open() runs on a complete
// wallet. Keep that order when adding members.
OpenedWallet::OpenedWallet(const std::string& path, Durability durability)
    : wallet_({filesFor(durability), clock_, host_}), result_(wallet_.open(path, kPassword)) {}

store::FileSystem& OpenedWallet::filesFor(Durability durability) {
    if (durability == Durability::Unsynced) return unsyncedFiles_;
    return files_;
}

const MadeWallet* WalletCache::find(const WalletShape& shape) {
    // The label alone is the key, so two different shapes must not share one.
    if (const auto known = made_.find(shape.label); known != made_.end()) return &known->second;
    const std::string path = folder_.file(std::string(shape.label) + ".stw");
    // OpenedWallet would open a file left at this path and the cards would be added to it.
    removeIfPresent(path);
    std::optional<MadeWallet> made = shape.cards <= kMadeThroughStore ? makeThroughStore(shape, path)
                                                                      : writeRecordsDirectly(shape, path);
    // A failure is not remembered, so the next request for the shape tries again from the start.
    if (!made || !readsBack(*made, shape)) return nullptr;
    made->bytes = fileBytes(path);
    // Map entries do not move when others are added, so the pointer stays good as long as the
    // cache does.
    return &made_.emplace(std::string(shape.label), *made).first->second;
}

}  // namespace stashfolio::bench
